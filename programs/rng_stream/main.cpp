// tessaro-rng-stream: writes the race generator's output to standard output,
// drawn as play draws it, for statistical test batteries such as dieharder.
//
//   tessaro-rng-stream [--bytes N] [--full]
//   tessaro-rng-stream | dieharder -a -g 200
//
// The engine runs headless at a step delay of 0, race after race: the horses
// at the start, the deal of twenty rounds, the race. The generator is keyed
// from the system's entropy and re-seeded from the time of day at the cadence
// of play: twice per deal round and once per move. Each draw is written as it
// is made, as the top 32 bits of its 64 (the bits that decide every draw of a
// race), one little-endian 32-bit word per draw, the unit that dieharder's raw
// input reads; --full writes all 64 bits as a little-endian 64-bit word.
// --bytes N stops after N bytes; otherwise the stream goes on until its reader
// closes it, and then the tool ends quietly.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/system/clock.h"
#include "platform/system/event_pump.h"
#include "platform/system/generator.h"
#include "programs/rng_stream/recording_generator.h"
#include "race/headless_track.h"
#include "race/race_engine.h"
#include "settings/race_settings.h"

namespace {

using namespace tessaro;

int Usage() {
    std::fprintf(stderr, "usage: tessaro-rng-stream [--bytes N] [--full]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint64_t> limit;
    DrawWriter::Width width = DrawWriter::Width::Top32;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bytes" && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            errno = 0;
            const unsigned long long bytes = std::strtoull(text, &end, 10);
            if (end == text || *end != '\0' || errno != 0 || text[0] == '-') {
                return Usage();
            }
            limit = bytes;
        } else if (arg == "--full") {
            width = DrawWriter::Width::Full64;
        } else {
            return Usage();
        }
    }

#ifdef SIGPIPE
    // A reader that closes the pipe ends the stream through a failed write.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    RaceSettings settings;
    for (int k = 0; k < kHorses; ++k) {
        settings.Odds[k] = Value(std::to_string(k + 1));
    }
    settings.StepDelay = Value("0");
    HeadlessTrack track;
    IdlePump pump;
    SystemClock clock;
    try {
        ChaChaGenerator generator = ChaChaGenerator::FromSystemEntropy();
        DrawWriter writer(stdout, width, limit);
        RecordingGenerator recording(generator, writer);
        RaceEngine engine(settings, track, pump, clock, recording);
        while (!writer.Done()) {
            track.ReturnToStart();
            engine.DealOdds();
            engine.RunRace();
        }
        int error = writer.Error();
        if (error == 0 && std::fflush(stdout) != 0) {
            error = errno;
        }
        if (error == EPIPE) {
            return 0;  // the reader has all it wanted
        }
        if (error != 0) {
            std::fprintf(stderr, "tessaro-rng-stream: writing failed: %s\n", std::strerror(error));
            return 1;
        }
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "tessaro-rng-stream: %s\n", error.what());
        return 1;
    }
    return 0;
}
