#!/usr/bin/env bash
# Plays one race from start to end on a private X server, the way a user does:
# the frame's "Start" opens the race window, "Start Race" calls the last bets,
# the horses run until one passes the line, the winner is named, and the two
# "Exit" items close the race window and then the program.
#
# Usage: race_e2e.sh <tessaro executable> <folder with the shipped data files>
#
# The program reads its settings beside its executable, so a copy of it runs in
# a fresh folder with settings of our own: a short step delay and a track name
# the frame's title must show. Screenshots of a failure are kept in the current
# folder (CTest's working folder) or in $RACE_E2E_ARTIFACTS.
set -Eeuo pipefail

readonly TRACK_NAME="E2E Test Downs"
readonly STEP_DELAY=".002"
readonly SCREEN_SIZE="1280x1024x24"
readonly FRAME_MENU=(Help Start SetUp About Exit)
# The whole run stays under this, so the script cleans up after itself before
# CTest's own timeout would cut it off.
readonly RUN_BUDGET_SECONDS=90

step="checking the arguments"
work=""
xvfb_pid=""
game_pid=""
game_status=""

log() { printf '[race_e2e %5.1fs] %s\n' "$(elapsed)" "$*"; }

elapsed() {
    local now
    now=$(date +%s.%N)
    awk -v a="$now" -v b="$started_at" 'BEGIN { printf "%.1f", a - b }'
}

started_at=$(date +%s.%N)

# Stops the run: names the step, keeps a screenshot and shows the program's output.
fail() {
    trap - ERR
    echo "race_e2e: FAILED while $step: $*" >&2
    if [[ "$BASHPID" != "$$" ]]; then
        exit 1  # in a subshell: the main shell reports the rest
    fi
    if [[ -n "${DISPLAY:-}" && -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        local shot
        shot="$artifacts/race_e2e-failure-$(date +%H%M%S)-${step//[^A-Za-z0-9]/_}.png"
        if import -window root "$shot" 2>/dev/null; then
            echo "race_e2e: screenshot of the screen at the failure: $shot" >&2
        fi
        echo "race_e2e: windows on the screen:" >&2
        list_windows >&2 || true
    fi
    if [[ -n "$work" && -f "$work/game.err" ]]; then
        echo "race_e2e: the program's standard error:" >&2
        sed 's/^/    /' "$work/game.err" >&2
    fi
    exit 1
}
trap 'fail "unexpected error in line $LINENO: $BASH_COMMAND"' ERR

cleanup() {
    local status=$?
    trap - ERR
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -n "$work" ]]; then
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

(($# == 2)) || fail "usage: race_e2e.sh <tessaro executable> <data folder>"
executable=$1
data_dir=$2
artifacts=${RACE_E2E_ARTIFACTS:-$PWD}
[[ -x "$executable" ]] || fail "no executable at $executable"
[[ -d "$data_dir" ]] || fail "no data folder at $data_dir"
for tool in Xvfb xdotool import python3 timeout; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing; tools/install-deps.sh installs it"
done
rm -f "$artifacts"/race_e2e-failure-*.png
# The interpreter itself, not a version manager's launcher that would cost a
# second or more on each of the many calls.
python=$(python3 -c 'import sys; print(sys.executable)')

# ---------------------------------------------------------------------------
# Helpers

# True while there is time left in the run's budget and in the given deadline.
before() {
    local deadline=$1 now
    now=$(date +%s.%N)
    awk -v now="$now" -v d="$deadline" -v end="$run_deadline" \
        'BEGIN { exit !(now < d && now < end) }'
}

deadline_in() {
    awk -v now="$(date +%s.%N)" -v s="$1" 'BEGIN { printf "%.3f", now + s }'
}

run_deadline=$(deadline_in "$RUN_BUDGET_SECONDS")

game_alive() { [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; }

# Fails when the program has gone, giving its exit status.
require_game() {
    if ! game_alive; then
        local status=0
        wait "$game_pid" || status=$?
        game_pid=""
        fail "the program ended unexpectedly with exit status $status"
    fi
}

# Polls a command until it succeeds, for at most the given number of seconds.
# The program must stay alive meanwhile.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline
    deadline=$(deadline_in "$seconds")
    while before "$deadline"; do
        require_game
        if "$@"; then
            return 0
        fi
        sleep 0.05
    done
    require_game
    fail "timed out after ${seconds}s waiting until $what"
}

list_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        printf '    %s "%s" %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
    done
}

# Message boxes: the visible top-level windows captioned with the program's
# name alone, other than the frame.
message_boxes() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Tessaro$' 2>/dev/null || true); do
        [[ "$id" == "$frame" ]] || echo "$id"
    done
}

box_count_is() { (($(message_boxes | wc -l) == $1)); }

focus_is() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }

window_title() { xdotool getwindowname "$1" 2>/dev/null; }

# Prints a window's position and size: x y width height.
window_geometry() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# Captures the whole screen into the work folder's <name>.ppm.
capture() { import -window root -depth 8 "$work/$1.ppm"; }
shot() { echo "$work/$1.ppm"; }

pixels() { "$python" -I "$work/pixels.py" "$@"; }

# Parks the pointer off the frame, so that no hover highlight shows in captures.
park_pointer() { xdotool mousemove "$screen_width" "$screen_height"; }

# Reads the menu bar at the top of the frame into the globals bar_y (its
# middle), bar_bottom (the first row below it), item_x (the middle of each
# caption) and item_sig (each caption's ink pattern, the same wherever the
# same word is drawn).
read_menu_bar() {
    local shot=$1 kind value extra
    item_x=()
    item_sig=()
    bar_y=""
    while read -r kind value extra; do
        case $kind in
            bar)
                bar_y=$value
                bar_bottom=$extra
                ;;
            item)
                item_x+=("$value")
                item_sig+=("$extra")
                ;;
        esac
    done < <(pixels menu "$shot" "${frame_geom[@]}")
    [[ -n "$bar_y" ]] || fail "no menu bar found at the top of the frame in $shot"
}

frame_menu_shows() {
    capture menu
    read_menu_bar "$(shot menu)"
    [[ "${item_sig[*]}" == "${frame_menu_sig[*]}" ]]
}

click() {
    xdotool mousemove "$1" "$2" click 1
    park_pointer
}

# ---------------------------------------------------------------------------
step="preparing the program's folder"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-e2e.XXXXXX")
mkdir -p "$work/game" "$work/runtime"
chmod 700 "$work/runtime"
cp "$executable" "$work/game/tessaro"
cp "$data_dir"/* "$work/game/"
printf '%s\r\n' 4 3 2 2 1 1 1 1 "$TRACK_NAME" >"$work/game/horse.dat"
printf '%s\r\n' "$STEP_DELAY" >"$work/game/speed.dat"

# Screen reading, on the standard library alone. Captures are binary PPM files.
cat >"$work/pixels.py" <<'PYTHON'
import hashlib
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM file")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


class Shot:
    def __init__(self, path):
        self.width, self.height, self.data = read_ppm(path)

    def row(self, y, x0, x1):
        x0, x1 = max(x0, 0), min(x1, self.width)
        start = (y * self.width + x0) * 3
        return self.data[start:start + (x1 - x0) * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def dark(rgb):
    return max(rgb) < 110


def rect(args):
    x, y, w, h = map(int, args[:4])
    return x, y, x + w, y + h


def segments(shot, area, mask, y):
    """Row y of the area, as the byte strings left and right of the mask."""
    x0, _, x1, _ = area
    if mask is None or not mask[1] <= y < mask[3]:
        return [shot.row(y, x0, x1)]
    return [shot.row(y, x0, min(x1, mask[0])), shot.row(y, max(x0, mask[2]), x1)]


def menu(shot, frame):
    """The menu bar: the band at the frame's top in one colour across its
    middle, and in it the runs of columns holding dark (text) pixels."""
    x0, y0, x1, y1 = frame
    middle = (x0 + x1) // 2
    background = shot.pixel(middle, y0 + 1)
    bottom = y0 + 1
    while bottom < y1 and shot.pixel(middle, bottom) == background:
        bottom += 1
    if bottom - y0 < 8:
        return
    print("bar", (y0 + bottom) // 2, bottom)
    columns = []
    for x in range(x0, x1):
        ink = [y for y in range(y0, bottom) if dark(shot.pixel(x, y))]
        columns.append((x, ink))
    runs, current, gap = [], [], 0
    for x, ink in columns:
        if ink:
            current.append((x, ink))
            gap = 0
        elif current:
            gap += 1
            if gap > 4:
                runs.append(current)
                current = []
    if current:
        runs.append(current)
    for run in runs:
        left, right = run[0][0], run[-1][0]
        top = min(min(ink) for _, ink in run)
        low = max(max(ink) for _, ink in run)
        pattern = []
        for x in range(left, right + 1):
            pattern.append(bytes(1 if dark(shot.pixel(x, y)) else 0 for y in range(top, low + 1)))
        sig = hashlib.sha1(b"|".join(pattern)).hexdigest()[:12]
        print("item", (left + right) // 2, sig)


def red_line(shot, area):
    """The longest vertical run of pure red pixels: the finishing line."""
    x0, y0, x1, y1 = area
    red = b"\xff\x00\x00"
    runs = {}  # column: (top of the current run, its length)
    best = None
    for y in range(max(y0, 0), min(y1, shot.height)):
        row = shot.row(y, x0, x1)
        found = set()
        i = row.find(red)
        while i >= 0:
            if i % 3 == 0:
                found.add(x0 + i // 3)
            i = row.find(red, i + 1)
        runs = {x: (runs[x][0], runs[x][1] + 1) if x in runs else (y, 1) for x in found}
        for x, (top, length) in runs.items():
            if best is None or length > best[2]:
                best = (x, top, length)
    if best is None or best[2] < 100:
        sys.exit(1)
    x, top, length = best
    print(x, top, top + length - 1)


def diff(a, b, area, mask):
    """How many rows of the area differ between two captures, leaving out
    the mask."""
    count = 0
    for y in range(area[1], area[3]):
        if segments(a, area, mask, y) != segments(b, area, mask, y):
            count += 1
    print(count)


def ink(shot, area, mask):
    """How many rows of the area hold a pixel that is not white, leaving out
    the mask."""
    count = 0
    for y in range(area[1], area[3]):
        if any(s.strip(b"\xff") for s in segments(shot, area, mask, y)):
            count += 1
    print(count)


def share(shot, area, colour):
    """The percentage of the area's pixels that have the colour."""
    x0, y0, x1, y1 = area
    wanted = bytes(colour)
    hits = total = 0
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        total += len(row) // 3
        hits += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == wanted)
    print(hits * 100 // max(total, 1))


def main(argv):
    command = argv[1]
    if command == "menu":
        menu(Shot(argv[2]), rect(argv[3:7]))
    elif command == "line":
        red_line(Shot(argv[2]), rect(argv[3:7]))
    elif command == "diff":
        mask = rect(argv[8:12]) if len(argv) > 8 else None
        diff(Shot(argv[2]), Shot(argv[3]), rect(argv[4:8]), mask)
    elif command == "ink":
        mask = rect(argv[7:11]) if len(argv) > 7 else None
        ink(Shot(argv[2]), rect(argv[3:7]), mask)
    elif command == "share":
        share(Shot(argv[2]), rect(argv[3:7]), [int(v) for v in argv[7:10]])
    else:
        sys.exit(f"unknown command {command}")


main(sys.argv)
PYTHON

# ---------------------------------------------------------------------------
step="starting the X server"
# -displayfd picks a free display number and writes it once the server takes
# connections. The time limit ends a server left behind by a killed run.
timeout --kill-after=5 $((RUN_BUDGET_SECONDS + 20)) \
    Xvfb -displayfd 3 -screen 0 "$SCREEN_SIZE" -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb stopped: $(cat "$work/xvfb.log")"
    grep -q '[0-9]' "$work/display"
}
deadline=$(deadline_in 15)
until display_ready; do
    before "$deadline" || fail "Xvfb gave no display number within 15s"
    sleep 0.05
done
DISPLAY=":$(tr -dc '0-9' <"$work/display")"
export DISPLAY
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
screen_width=$((screen_width - 1))
screen_height=$((screen_height - 1))
log "X server on $DISPLAY"

# ---------------------------------------------------------------------------
step="starting the program"
(
    cd "$work/game"
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE
    exec ./tessaro >"$work/game.out" 2>"$work/game.err"
) &
game_pid=$!

# The frame: a visible window titled "Tessaro" or "Tessaro - [...]" that is far
# larger than a message box.
find_frame() {
    local id
    frame=""
    for id in $(xdotool search --onlyvisible --name '^Tessaro' 2>/dev/null || true); do
        local geometry=()
        read -r -a geometry < <(window_geometry "$id" 2>/dev/null) || continue
        if ((${#geometry[@]} == 4 && geometry[2] >= 400 && geometry[3] >= 300)); then
            frame=$id
            frame_geom=("${geometry[@]}")
            return 0
        fi
    done
    if [[ -n "$(message_boxes)" ]]; then
        fail "a message box came up instead of the frame"
    fi
    return 1
}
wait_until 20 "the frame window is on the screen" find_frame
log "frame $frame at ${frame_geom[*]}: $(window_title "$frame")"
park_pointer

step="reading the frame's menu bar"
# Waits until the menu bar is drawn and reads the same twice in a row.
stable_menu() {
    capture menu
    read_menu_bar "$(shot menu)"
    local first="${item_sig[*]}"
    [[ -n "$first" ]] || return 1
    capture menu
    read_menu_bar "$(shot menu)"
    [[ "${item_sig[*]}" == "$first" ]]
}
wait_until 10 "the menu bar is drawn" stable_menu
((${#item_x[@]} == ${#FRAME_MENU[@]})) ||
    fail "expected the menu items ${FRAME_MENU[*]}, found ${#item_x[@]} captions"
frame_menu_x=("${item_x[@]}")
frame_menu_sig=("${item_sig[@]}")
frame_bar_y=$bar_y
start_x=${frame_menu_x[1]}
frame_exit_x=${frame_menu_x[4]}
exit_sig=${frame_menu_sig[4]}
welcome_title=$(window_title "$frame")
log "menu captions at x ${frame_menu_x[*]} (y $frame_bar_y)"
# The frame below its menu bar.
client=("${frame_geom[0]}" "$bar_bottom" "${frame_geom[2]}"
    $((frame_geom[1] + frame_geom[3] - bar_bottom)))
readonly WELCOME_CYAN=(192 255 255)
welcome_fills_frame() {
    capture welcome
    (($(pixels share "$(shot welcome)" "${client[@]}" "${WELCOME_CYAN[@]}") >= 50))
}
wait_until 10 "the light cyan welcome screen fills the frame" welcome_fills_frame
box_count_is 0 || fail "a message box is open before anything was clicked"

# ---------------------------------------------------------------------------
step="opening the race window from the Start menu item"
click "$start_x" "$frame_bar_y"
title_names_track() { [[ "$(window_title "$frame")" == *"$TRACK_NAME"* ]]; }
wait_until 10 "the frame's title names the track \"$TRACK_NAME\"" title_names_track
log "frame title: $(window_title "$frame")"

# The lane area runs across the frame from the top of the finishing line to
# its bottom; the odds boxes below it change with every race, the lanes not.
find_lanes() {
    local line
    capture first
    line=$(pixels line "$(shot first)" "${frame_geom[@]}") || return 1
    read -r line_x line_top line_bottom <<<"$line"
    lanes=("${frame_geom[0]}" "$line_top" "${frame_geom[2]}" $((line_bottom - line_top + 1)))
    # Drawn completely: two captures in a row agree.
    capture start
    (($(pixels diff "$(shot first)" "$(shot start)" "${lanes[@]}") == 0))
}
wait_until 10 "the race window shows its finishing line" find_lanes
log "finishing line at x $line_x, lanes ${lanes[*]}"

step="reading the race window's menu bar"
read_menu_bar "$(shot start)"
race_exit_x=""
for i in "${!item_sig[@]}"; do
    for j in 0 1 2 3; do
        [[ "${item_sig[$i]}" != "${frame_menu_sig[$j]}" ]] ||
            fail "the frame's menu item ${FRAME_MENU[$j]} still shows beside the race window"
    done
    if [[ "${item_sig[$i]}" == "$exit_sig" ]]; then
        [[ -z "$race_exit_x" ]] || fail "\"Exit\" shows twice in the menu bar"
        race_exit_x=${item_x[$i]}
    fi
done
[[ -n "$race_exit_x" ]] || fail "the menu bar shows no \"Exit\" while the race window is open"
race_bar_y=$bar_y
log "race window's Exit at x $race_exit_x"

# ---------------------------------------------------------------------------
step="pressing Start Race"
box_count_is 0 || fail "a message box is open before the race was started"
wait_until 5 "the frame has the keyboard focus" focus_is "$frame"
xdotool key Return

step="waiting for the \"Last Call for Bets!\" box"
wait_until 10 "a message box appears" box_count_is 1
bets_box=$(message_boxes)
wait_until 5 "the message box has the keyboard focus" focus_is "$bets_box"
log "last call box $bets_box"
# No horse moves before the bets are closed.
read -r -a bets_box_geom < <(window_geometry "$bets_box")
capture bets
(($(pixels diff "$(shot start)" "$(shot bets)" "${lanes[@]}" "${bets_box_geom[@]}") == 0)) ||
    fail "horses moved while the last call for bets was open"

step="answering \"Last Call for Bets!\""
xdotool key Return
box_gone() {
    local open
    open=$(message_boxes)
    [[ $'\n'"$open"$'\n' != *$'\n'"$1"$'\n'* ]]
}
wait_until 5 "the last call box closes" box_gone "$bets_box"

# ---------------------------------------------------------------------------
step="watching the race"
# Captures taken while no message box is up show the lanes mid-race: they
# must differ from the start, and from each other as the horses go on.
moved=0
progressed=0
previous=""
current=race-a
winner_box=""
race_deadline=$(deadline_in 45)
while before "$race_deadline"; do
    require_game
    boxes_before=$(message_boxes)
    if [[ -n "$boxes_before" ]]; then
        winner_box=$boxes_before
        break
    fi
    capture "$current"
    [[ -z "$(message_boxes)" ]] || continue
    if (($(pixels diff "$(shot start)" "$(shot "$current")" "${lanes[@]}") > 0)); then
        moved=$((moved + 1))
        if [[ -n "$previous" ]] &&
            (($(pixels diff "$(shot "$previous")" "$(shot "$current")" "${lanes[@]}") > 0)); then
            progressed=$((progressed + 1))
        fi
        previous=$current
        [[ "$current" == race-a ]] && current=race-b || current=race-a
    fi
done
[[ -n "$winner_box" ]] || fail "no winner was named within 45s of the start"
((moved > 0)) || fail "the lanes never changed before the winner was named"
((progressed > 0)) || fail "the horses did not go on moving during the race"
((${#winner_box} > 0 && $(wc -w <<<"$winner_box") == 1)) ||
    fail "more than one message box at the finish: $winner_box"
log "race seen in $moved captures ($progressed showing progress); winner box $winner_box"

step="checking the finish"
wait_until 5 "the winner box has the keyboard focus" focus_is "$winner_box"
read -r -a box < <(window_geometry "$winner_box")
capture finish
(($(pixels diff "$(shot start)" "$(shot finish)" "${lanes[@]}" "${box[@]}") > 0)) ||
    fail "the lanes at the finish look as at the start"
# The winner's picture reaches past the finishing line; at the start nothing
# stands right of it.
past_line=("$((line_x + 2))" "${lanes[1]}" "$((frame_geom[0] + frame_geom[2] - line_x - 2))" "${lanes[3]}")
(($(pixels ink "$(shot start)" "${past_line[@]}") == 0)) ||
    fail "something stands right of the finishing line before the race"
(($(pixels ink "$(shot finish)" "${past_line[@]}" "${box[@]}") > 0)) ||
    fail "no horse has passed the finishing line when the winner is named"

step="answering the winner box"
xdotool key Return
wait_until 5 "the winner box closes" box_gone "$winner_box"
back_at_start() {
    capture after
    (($(pixels diff "$(shot start)" "$(shot after)" "${lanes[@]}") == 0))
}
wait_until 5 "the horses are back at the start" back_at_start
box_count_is 0 || fail "a message box is still open after the race"

# ---------------------------------------------------------------------------
step="leaving the race window by its Exit menu item"
click "$race_exit_x" "$race_bar_y"
title_leaves_track() { [[ "$(window_title "$frame")" != *"$TRACK_NAME"* ]]; }
wait_until 10 "the frame's title no longer names the track" title_leaves_track
wait_until 10 "the frame's own menu is back" frame_menu_shows
[[ "${item_x[*]}" == "${frame_menu_x[*]}" ]] ||
    fail "the frame's menu came back at other places: ${item_x[*]}"
line_gone() {
    capture closed
    ! pixels line "$(shot closed)" "${frame_geom[@]}" >/dev/null
}
wait_until 5 "the race window's finishing line is gone" line_gone
wait_until 5 "the welcome screen fills the frame again" welcome_fills_frame
log "frame title after the race window closed: \"$(window_title "$frame")\" (was \"$welcome_title\" at the start)"

# ---------------------------------------------------------------------------
step="ending the program by the frame's Exit menu item"
click "$frame_exit_x" "$frame_bar_y"
deadline=$(deadline_in 10)
while game_alive && before "$deadline"; do
    sleep 0.05
done
if game_alive; then
    fail "the program still runs 10s after Exit"
fi
game_status=0
wait "$game_pid" || game_status=$?
game_pid=""
((game_status == 0)) || fail "the program ended with exit status $game_status"

step="checking the program's output"
if grep -Ei 'QObject|QWidget|QPainter|QBackingStore|Segmentation|Sanitizer|runtime error|terminate called|Aborted|ASSERT' \
    "$work/game.err" >&2; then
    fail "the program reported faults on its standard error"
fi
# No window of the program outlives it.
[[ -z "$(xdotool search --onlyvisible --name '^Tessaro' 2>/dev/null || true)" ]] ||
    fail "a Tessaro window is still on the screen after the program ended"

log "passed"
