#!/usr/bin/env bash
# tessaro-rng-stream writes exactly the bytes asked for, and ends quietly, with
# status 0, when its reader closes the pipe.
#   rng_stream_pipe_test.sh <tessaro-rng-stream>
set -euo pipefail
stream="$1"

for bytes in 0 1 4097; do
    got=$("$stream" --bytes "$bytes" | wc -c)
    [ "$got" -eq "$bytes" ] || { echo "--bytes $bytes wrote $got bytes"; exit 1; }
done
got=$("$stream" --full --bytes 800 | wc -c)
[ "$got" -eq 800 ] || { echo "--full --bytes 800 wrote $got bytes"; exit 1; }

# The reader leaves after 1 MiB; the stream must notice and end without a word.
said=$({ "$stream" | head -c 1048576 | wc -c; } 2>&1)
[ "$said" = 1048576 ] || { echo "unbounded stream into head: '$said'"; exit 1; }

if "$stream" --bytes -5 >/dev/null 2>&1; then
    echo "a negative count was accepted"
    exit 1
fi
echo "the stream ends where it should"
