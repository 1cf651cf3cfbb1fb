#!/usr/bin/env bash
# Plays the program from its first start to its end on a private X server, the
# way a user does: the licence gate comes up, the accept option and "Next >"
# open the frame; the frame's "Help" opens the general help window, whose
# "Exit" brings the welcome screen back; the frame's "SetUp" opens the setup
# window, where new odds and a new track name are typed and filed, and whose
# "Help" opens the setup help window, whose "Exit" leaves the setup window
# active again; the frame's "Start" opens the race window under the new track
# name, "Start Race" calls the last bets, the horses run until one passes the
# line, the winner is named, and the race window's "Exit" closes it; the
# frame's "About" opens the About box three times, closed by Escape once its
# "System Info..." message was answered, by Return and by its "OK"; and the
# frame's "Exit" ends the program. Three short runs after it answer
# the licence gate with "Cancel", with "Next >" and no option chosen, and with
# "Next >" once "I do not accept" was chosen after the accept option: each time
# the program ends at once and agree.dat stays as it was.
#
# Usage: race_e2e.sh <tessaro executable> <folder with the shipped data files>
#
# The program reads its settings beside its executable, so a copy of it runs in
# a fresh folder with settings of our own: a short step delay and a track name
# the setup window must show. Screenshots of a failure are kept in the current
# folder (CTest's working folder) or in $RACE_E2E_ARTIFACTS.
#
# Positions inside the windows are their designed ones in pixels at 96 dots per
# inch, the resolution Qt takes on Xvfb.
set -Eeuo pipefail

readonly TRACK_NAME="E2E Test Downs"
readonly OLD_ODDS=(4 3 2 2 1 1 1 1)
# What the setup window files instead: odds none of which is among the old ones,
# each a different number, so that a box read after the race names its odds.
readonly NEW_ODDS=(11 12 13 14 15 16 17 18)
readonly NEW_TRACK_NAME="Setup E2E Park"
readonly STEP_DELAY=".002"
readonly SCREEN_SIZE="1280x1024x24"
readonly FRAME_MENU=(Help Start SetUp About Exit)
# The whole run stays under this, so the script cleans up after itself before
# CTest's own timeout would cut it off.
readonly RUN_BUDGET_SECONDS=90

# The licence gate: its client area, and its controls as x y width height
# (read by name, through choose_option and press_gate_button).
readonly GATE_SIZE=(628 566)
# shellcheck disable=SC2034
{
    readonly GATE_ACCEPT=(232 424 177 17)
    readonly GATE_DECLINE=(232 448 217 17)
    readonly GATE_NEXT=(176 480 121 41)
    readonly GATE_CANCEL=(328 480 105 41)
}
# The setup window: the eight odds boxes, the track name and the horse speed
# boxes, and the button that files them.
readonly SETUP_ODDS_X=(160 216 264 312 360 408 456 504)
readonly SETUP_ODDS_Y=96
readonly SETUP_ODDS_SIZE=(33 25)
readonly SETUP_TRACK=(192 176 337 33)
readonly SETUP_SPEED=(296 280 73 33)
readonly SETUP_FILE=(288 392 145 49)
# The race window's odds boxes, below the lanes: box n at x 256 + 40 (n - 1).
readonly RACE_ODDS_X0=256
readonly RACE_ODDS_STEP=40
readonly RACE_ODDS_Y=496
readonly RACE_ODDS_SIZE=(33 25)
# The help windows: both open maximised under one caption, white, with "Exit"
# as their only menu item. Their text, as rectangles of the client area, each
# with the least and the most lines of text it shows and what it holds.
readonly HELP_CAPTION="Help 1 -- General Information"
readonly GENERAL_HELP_TEXT=(
    "48 80 281 25 1 1 the line \"2. Other software is available at:\""
    "48 120 537 25 1 1 the line \"3. This program was designed by ...\""
    "48 160 361 17 1 1 the line \"4. Direct all questions to:\""
    "136 232 281 97 4 4 the publisher's name, street, city and telephone"
)
# The link beside the second line: its left and top, and the height of its row,
# which reaches to the window's right edge.
readonly GENERAL_HELP_LINK=(328 80 25)
readonly SETUP_HELP_TEXT=(
    "264 32 193 41 1 1 the heading \"SetUp Help\""
    "104 96 561 65 2 3 the paragraph on the odds"
    "104 176 569 49 1 2 the paragraph on the track name"
    "104 240 625 57 2 3 the paragraph on the horse speed"
    "192 448 281 113 4 4 the publisher's name, street, city and telephone"
)
# The left column of the sample speeds table, up to the publisher's lines: its
# heading, the column headings and three rows, the last two of which start with
# the same "2.0 GHz".
readonly SETUP_HELP_TABLE=(104 320 84 241)
readonly SETUP_HELP_TABLE_LINES=5
# The minimise, restore and close buttons of a maximised child with a control
# box stand within this many pixels of the menu bar's right end.
readonly CONTROL_BOX_WIDTH=64
# The About box: its fixed client size, its text, its picture (the area left of
# the text and above the link) and its link, its buttons, and the blank corner
# a user clicks to bring the focus back to it.
readonly ABOUT_SIZE=(391 275)
readonly ABOUT_TEXT=(
    "110 16 209 32 1 1 the program's name"
    "110 52 273 15 1 1 the version"
    "110 75 193 70 4 4 the copyright and the publisher's name, street and city"
    "283 192 98 23 1 1 the button \"OK\""
    "284 221 97 23 1 1 the button \"System Info...\""
)
readonly ABOUT_PICTURE=(8 16 96 144)
readonly ABOUT_LINK=(104 160 17)
readonly ABOUT_OK=(283 192 98 23)
readonly ABOUT_BUTTONS=(280 189 104 58)
readonly ABOUT_BLANK=(8 266)
# The ways the About box is closed, one for each time it is opened: Escape
# (after "System Info..." was tried), Return (OK has the focus) and a click on OK.
readonly ABOUT_CLOSERS=(Escape Return click)
readonly WHITE=(255 255 255)
readonly LINK_BLUE=(0 0 255)

step="checking the arguments"
work=""
xvfb_pid=""
game_pid=""
game_status=""
game_err=""  # the standard error of the program's current run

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
    if [[ -n "$game_err" && -f "$game_err" ]]; then
        echo "race_e2e: the program's standard error:" >&2
        sed 's/^/    /' "$game_err" >&2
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
    eventually "$seconds" "$@" || fail "timed out after ${seconds}s waiting until $what"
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

window_title_is() { [[ "$(window_title "$frame")" == "$1" ]]; }

# Finds the client area of a window inside the frame that shows text boxes at
# the given rectangles (x y width height, in its client area), near the top
# left of the frame's client area; sets origin_x and origin_y.
locate_boxes() {
    local shot=$1 found
    shift
    found=$(pixels boxes "$shot" $((client[0] - 2)) $((client[1] - 2)) 124 124 "$@") || return 1
    read -r origin_x origin_y <<<"$found"
}

# Clicks the middle of a rectangle (x y width height) of a client area.
click_rect() {
    local x=$1 y=$2
    shift 2
    click $((x + $1 + $3 / 2)) $((y + $2 + $4 / 2))
}

# Copies the text of the box that has the keyboard focus, with ctrl+a ctrl+c,
# and prints it.
copy_box() { "$python" -I "$work/clipboard.py" xdotool key ctrl+a ctrl+c; }

# Fails unless the box that has the keyboard focus holds the text.
expect_box() {
    local expected=$1 what=$2 held
    held=$(copy_box) || fail "nothing could be copied from $what: is the focus elsewhere?"
    [[ "$held" == "$expected" ]] || fail "$what holds \"$held\", expected \"$expected\""
}

# Types over the whole text of the box that has the keyboard focus.
type_into_box() {
    xdotool key ctrl+a
    xdotool type --delay 20 -- "$1"
}

show_bytes() { od -An -c "$1" 2>&1 | tr -s ' \n' ' '; }

# Fails unless a settings file holds exactly the bytes of the expected one.
expect_file() {
    local file=$1 expected=$2 when=$3
    cmp -s "$file" "$expected" ||
        fail "$when, $(basename "$file") holds [$(show_bytes "$file")], expected [$(show_bytes "$expected")]"
}

# Waits up to the given seconds until a file holds the expected bytes, then
# checks it as expect_file does.
await_file() {
    local seconds=$1 deadline
    shift
    deadline=$(deadline_in "$seconds")
    until cmp -s "$1" "$2"; do
        require_game
        before "$deadline" || break
        sleep 0.05
    done
    expect_file "$@"
}

# Starts the program in its folder; its standard error goes to the file named.
start_game() {
    game_err=$1
    (
        cd "$work/game"
        export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
        unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE
        exec ./tessaro >"$work/game.out" 2>"$game_err"
    ) &
    game_pid=$!
}

# Waits until the program has ended by itself after the action named, and
# checks that it did so with exit status 0 and nothing reported. With a third
# argument "no-frame", the frame must not open meanwhile.
expect_clean_end() {
    local seconds=$1 action=$2 frame_allowed=${3:-yes} deadline
    deadline=$(deadline_in "$seconds")
    while game_alive && before "$deadline"; do
        if [[ "$frame_allowed" == no-frame &&
            -n "$(xdotool search --onlyvisible --name '^Tessaro' 2>/dev/null || true)" ]]; then
            fail "the frame opened after $action"
        fi
        sleep 0.05
    done
    if game_alive; then
        fail "the program still runs ${seconds}s after $action"
    fi
    game_status=0
    wait "$game_pid" || game_status=$?
    game_pid=""
    ((game_status == 0)) || fail "the program ended with exit status $game_status after $action"
    if grep -Ei 'QObject|QWidget|QPainter|QBackingStore|QXcb|Segmentation|Sanitizer|runtime error|terminate called|Aborted|ASSERT' \
        "$game_err" >&2; then
        fail "the program reported faults on its standard error"
    fi
    # No window of the program outlives it.
    [[ -z "$(xdotool search --onlyvisible --name '^(Tessaro|License$)' 2>/dev/null || true)" ]] ||
        fail "a window of the program is still on the screen after it ended"
}

# The licence gate: the one visible window titled "License". Sets gate and
# gate_geom.
find_gate() {
    local ids
    ids=$(xdotool search --onlyvisible --name '^License$' 2>/dev/null || true)
    (($(wc -w <<<"$ids") == 1)) || return 1
    gate=$ids
    read -r -a gate_geom < <(window_geometry "$gate")
    ((${#gate_geom[@]} == 4))
}

gate_gone() { [[ -z "$(xdotool search --onlyvisible --name '^License$' 2>/dev/null || true)" ]]; }

# The gate is drawn: it is not the screen's black, and two captures in a row
# agree (leaving out the licence text, where the caret blinks).
gate_drawn() {
    local text=($((gate_geom[0] + 80)) $((gate_geom[1] + 96)) 473 313)
    capture gate-a
    (($(pixels share "$(shot gate-a)" "${gate_geom[@]}" 0 0 0) < 50)) || return 1
    capture gate-b
    (($(pixels diff "$(shot gate-a)" "$(shot gate-b)" "${gate_geom[@]}" "${text[@]}") == 0))
}

# Waits for the licence gate and checks where it stands.
await_gate() {
    wait_until 20 "the licence gate \"License\" is on the screen" find_gate
    ((gate_geom[2] == GATE_SIZE[0] && gate_geom[3] == GATE_SIZE[1])) ||
        fail "the licence gate is ${gate_geom[2]}x${gate_geom[3]}, not ${GATE_SIZE[0]}x${GATE_SIZE[1]}"
    local off_x=$((2 * gate_geom[0] + gate_geom[2] - screen_width - 1))
    local off_y=$((2 * gate_geom[1] + gate_geom[3] - screen_height - 1))
    ((off_x >= -1 && off_x <= 1 && off_y >= -1 && off_y <= 1)) ||
        fail "the licence gate at ${gate_geom[*]} is not centred on the screen"
    wait_until 10 "the licence gate is drawn" gate_drawn
}

option_changed() {
    capture option-after
    (($(pixels diff "$(shot option-before)" "$(shot option-after)" "${option_area[@]}") > 0))
}

# Clicks an option of the gate (the name of its rectangle) on its round mark,
# and waits until the option shows the change.
choose_option() {
    local -n option=$1
    local caption="I accept terms of the  License."
    [[ $1 != GATE_DECLINE ]] || caption="I do not accept terms of the  License."
    option_area=($((gate_geom[0] + option[0])) $((gate_geom[1] + option[1])) "${option[2]}" "${option[3]}")
    capture option-before
    click $((option_area[0] + 8)) $((option_area[1] + option_area[3] / 2))
    wait_until 5 "the option \"$caption\" shows as chosen" option_changed
}

# Clicks a button of the gate (its rectangle's name).
press_gate_button() {
    local -n button=$1
    click_rect "${gate_geom[0]}" "${gate_geom[1]}" "${button[@]}"
}

# Like wait_until, but answers false when the time is up instead of failing.
eventually() {
    local seconds=$1 deadline
    shift
    deadline=$(deadline_in "$seconds")
    while before "$deadline"; do
        require_game
        if "$@"; then
            return 0
        fi
        sleep 0.05
    done
    require_game
    "$@"
}

# Checks the text of a window whose client area starts at x y against a table
# of rows "x y width height least most what": each rectangle must show from
# least to most lines of text.
expect_text() {
    local shot=$1 window=$2 x=$3 y=$4
    shift 4
    local row areas=() counts=() i=0 rx ry rw rh least most what
    for row in "$@"; do
        read -r rx ry rw rh least most what <<<"$row"
        areas+=($((x + rx)) $((y + ry)) "$rw" "$rh")
    done
    mapfile -t counts < <(pixels lines "$shot" "${areas[@]}" | cut -d' ' -f1)
    for row in "$@"; do
        read -r rx ry rw rh least most what <<<"$row"
        local count=${counts[$i]:-0} wanted=$least
        ((least == most)) || wanted="$least to $most"
        ((count >= least && count <= most)) ||
            fail "$window shows $count lines of text where $what should stand ($rx $ry $rw $rh), not $wanted"
        i=$((i + 1))
    done
}

# Checks a link that starts at x y of the screen, in a row of the given width
# and height: it is blue, starts there and is underlined along its whole length.
expect_link() {
    local shot=$1 what=$2 x=$3 y=$4 width=$5 height=$6 found left right longest
    found=$(pixels underline "$shot" "$x" "$y" "$width" "$height" "${LINK_BLUE[@]}") ||
        fail "$what shows no blue link at $x $y"
    read -r left right longest <<<"$found"
    ((left >= x && left <= x + 2)) || fail "$what's link starts at x $left, not at $x"
    ((longest == right - left + 1)) ||
        fail "$what's link runs from x $left to $right, but its longest underline is $longest pixels"
}

# A help window shows in the capture kept as <name>: the menu bar holds
# "Exit" once and no other caption, and at its right end as many buttons as
# given (three for a maximised child with a control box); white fills the
# frame's workspace. Sets child_exit_x.
help_shows() {
    local buttons=$1 name=$2 i others=0 right=0
    capture "$name"
    read_menu_bar "$(shot "$name")"
    child_exit_x=""
    for i in "${!item_sig[@]}"; do
        if [[ "${item_sig[$i]}" == "$exit_sig" && -z "$child_exit_x" ]]; then
            child_exit_x=${item_x[$i]}
        elif ((item_x[i] >= frame_geom[0] + frame_geom[2] - CONTROL_BOX_WIDTH)); then
            right=$((right + 1))
        else
            others=$((others + 1))
        fi
    done
    [[ -n "$child_exit_x" ]] && ((others == 0 && right == buttons)) &&
        (($(pixels share "$(shot "$name")" "${workspace[@]}" "${WHITE[@]}") >= 90))
}

# The frame's own menu shows over the welcome screen.
welcome_back() {
    capture back
    read_menu_bar "$(shot back)"
    [[ "${item_sig[*]}" == "${frame_menu_sig[*]}" ]] &&
        (($(pixels share "$(shot back)" "${client[@]}" "${WELCOME_CYAN[@]}") >= 50))
}
# The frame's own menu is back at its places, the welcome screen fills the
# frame again and the frame's title is the one it had at the start.
expect_welcome_back() {
    wait_until 10 "the frame's own menu is back over the welcome screen" welcome_back
    [[ "${item_x[*]}" == "${frame_menu_x[*]}" ]] ||
        fail "the frame's menu came back at other places: ${item_x[*]}"
    wait_until 5 "the frame's title is back to \"$welcome_title\"" window_title_is "$welcome_title"
}

# ---------------------------------------------------------------------------
step="preparing the program's folder"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-e2e.XXXXXX")
mkdir -p "$work/game" "$work/runtime"
chmod 700 "$work/runtime"
cp "$executable" "$work/game/tessaro"
cp "$data_dir"/* "$work/game/"
printf '%s\r\n' "${OLD_ODDS[@]}" "$TRACK_NAME" >"$work/game/horse.dat"
printf '%s\r\n' "$STEP_DELAY" >"$work/game/speed.dat"
# The licence still waits for an answer, as on a first start.
printf 'no\r\n' >"$work/game/agree.dat"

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


WHITE = (255, 255, 255)


def is_text_box(shot, x, y, w, h):
    """A text box at exactly x y w h: white inside, its border in another colour
    on all four sides."""
    if x < 0 or y < 0 or x + w > shot.width or y + h > shot.height:
        return False
    inside = ((x + w - 4, y + h // 2), (x + w // 2, y + 2), (x + w // 2, y + h - 3))
    border = ((x, y + h // 2), (x + w - 1, y + h // 2), (x + w // 2, y), (x + w // 2, y + h - 1))
    return (all(shot.pixel(px, py) == WHITE for px, py in inside)
            and all(shot.pixel(px, py) != WHITE for px, py in border))


def boxes(shot, search, rects):
    """The client area's top left corner, within the search area, of a window
    with a text box at each of the rectangles (in its client coordinates)."""
    x0, y0, x1, y1 = search
    for oy in range(y0, y1):
        for ox in range(x0, x1):
            if all(is_text_box(shot, ox + x, oy + y, w, h) for x, y, w, h in rects):
                print(ox, oy)
                return
    sys.exit(1)


def text_lines(shot, area):
    """The lines of text in the area: the runs of rows holding dark pixels. Prints
    their number, then each one's ink pattern (the same wherever the same text
    stands at the same columns)."""
    x0, y0, x1, y1 = area
    lines, current = [], []
    for y in range(max(y0, 0), min(y1, shot.height)):
        row = shot.row(y, x0, x1)
        mask = bytes(1 if max(row[i:i + 3]) < 110 else 0 for i in range(0, len(row), 3))
        if any(mask):
            current.append(mask)
        elif current:
            lines.append(current)
            current = []
    if current:
        lines.append(current)
    sigs = [hashlib.sha1(b"|".join(line)).hexdigest()[:12] for line in lines]
    print(len(lines), *sigs)


def underline(shot, area, colour):
    """Where the colour stands in the area: its leftmost and rightmost column,
    and its longest run along one row."""
    x0, y0, x1, y1 = area
    wanted = bytes(colour)
    left = right = None
    longest = 0
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        run = 0
        for i in range(0, len(row), 3):
            if row[i:i + 3] == wanted:
                x = x0 + i // 3
                left = x if left is None else min(left, x)
                right = x if right is None else max(right, x)
                run += 1
                longest = max(longest, run)
            else:
                run = 0
    if left is None:
        sys.exit(1)
    print(left, right, longest)


def backdrop(shot, area):
    """The colour at the area's bottom right corner, the percentage of the area
    it fills, and the smallest rectangle (x y width height) holding all the
    area's pixels of other colours, or nothing when there are none."""
    x0, y0, x1, y1 = area
    colour = bytes(shot.pixel(x1 - 1, y1 - 1))
    hits = total = 0
    left = top = right = bottom = None
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        total += len(row) // 3
        others = [i // 3 for i in range(0, len(row), 3) if row[i:i + 3] != colour]
        hits += len(row) // 3 - len(others)
        if others:
            left = others[0] if left is None else min(left, others[0])
            right = others[-1] if right is None else max(right, others[-1])
            top = y if top is None else top
            bottom = y
    print(*colour, hits * 100 // max(total, 1), end="")
    if left is not None:
        print("", x0 + left, top, right - left + 1, bottom - top + 1, end="")
    print()


def colours(shot, area):
    """How many different colours the area holds."""
    x0, y0, x1, y1 = area
    seen = set()
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        seen.update(row[i:i + 3] for i in range(0, len(row), 3))
    print(len(seen))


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
    elif command == "boxes":
        values = [int(v) for v in argv[7:]]
        rects = [values[i:i + 4] for i in range(0, len(values), 4)]
        boxes(Shot(argv[2]), rect(argv[3:7]), rects)
    elif command == "share":
        share(Shot(argv[2]), rect(argv[3:7]), [int(v) for v in argv[7:10]])
    elif command == "lines":
        shot = Shot(argv[2])
        for i in range(3, len(argv), 4):
            text_lines(shot, rect(argv[i:i + 4]))
    elif command == "underline":
        underline(Shot(argv[2]), rect(argv[3:7]), [int(v) for v in argv[7:10]])
    elif command == "backdrop":
        backdrop(Shot(argv[2]), rect(argv[3:7]))
    elif command == "colours":
        colours(Shot(argv[2]), rect(argv[3:7]))
    else:
        sys.exit(f"unknown command {command}")


main(sys.argv)
PYTHON

# Reading a text box the way a user does: ctrl+a ctrl+c, then what the clipboard
# holds. The reader takes the clipboard for itself first, so what it reads
# afterwards is what the program copied, never an older copy. It speaks to the
# X server through libX11, which xdotool uses too.
cat >"$work/clipboard.py" <<'PYTHON'
import ctypes
import subprocess
import sys
import time

SELECTION_CLEAR, SELECTION_NOTIFY = 29, 31
c_display, c_window, c_atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong


class SelectionEvent(ctypes.Structure):
    # XSelectionEvent; XSelectionClearEvent matches it up to `selection`.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", c_display),
                ("window", c_window), ("selection", c_atom), ("target", c_atom),
                ("property", c_atom), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("selection", SelectionEvent),
                ("pad", ctypes.c_long * 24)]


def load():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = c_display
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = c_window
    x.XDefaultRootWindow.argtypes = [c_display]
    x.XCreateSimpleWindow.restype = c_window
    x.XCreateSimpleWindow.argtypes = [c_display, c_window, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_ulong]
    x.XInternAtom.restype = c_atom
    x.XInternAtom.argtypes = [c_display, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [c_display, c_atom, c_window, ctypes.c_ulong]
    x.XGetSelectionOwner.restype = c_window
    x.XGetSelectionOwner.argtypes = [c_display, c_atom]
    x.XConvertSelection.argtypes = [c_display, c_atom, c_atom, c_atom, c_window,
                                    ctypes.c_ulong]
    x.XSync.argtypes = [c_display, ctypes.c_int]
    x.XPending.argtypes = [c_display]
    x.XNextEvent.argtypes = [c_display, ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [
        c_display, c_window, c_atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, c_atom,
        ctypes.POINTER(c_atom), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [c_display]
    return x


def next_event(x, display, wanted, deadline):
    event = Event()
    while time.monotonic() < deadline:
        if x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            if event.type == wanted:
                return event.selection
        else:
            time.sleep(0.005)
    return None


def main(command):
    x = load()
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
    utf8 = x.XInternAtom(display, b"UTF8_STRING", 0)
    landing = x.XInternAtom(display, b"RACE_E2E_CLIPBOARD", 0)
    x.XSetSelectionOwner(display, clipboard, window, 0)
    x.XSync(display, 0)
    if x.XGetSelectionOwner(display, clipboard) != window:
        sys.exit("cannot take the clipboard")

    subprocess.run(command, check=True)
    # The program's copy takes the clipboard away from us.
    if next_event(x, display, SELECTION_CLEAR, time.monotonic() + 3) is None:
        sys.exit("nothing was copied within 3s")
    x.XConvertSelection(display, clipboard, utf8, landing, window, 0)
    x.XSync(display, 0)
    answer = next_event(x, display, SELECTION_NOTIFY, time.monotonic() + 3)
    if answer is None or answer.property == 0:
        sys.exit("the clipboard gave no text")
    kind, unit, count, left = c_atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    x.XGetWindowProperty(display, window, landing, 0, 1 << 16, 1, 0, ctypes.byref(kind),
                         ctypes.byref(unit), ctypes.byref(count), ctypes.byref(left),
                         ctypes.byref(data))
    text = ctypes.string_at(data, count.value) if data.value else b""
    if data.value:
        x.XFree(data)
    x.XCloseDisplay(display)
    sys.stdout.write(text.decode("utf-8"))


main(sys.argv[1:])
PYTHON

# The settings files as they must read, byte for byte.
printf 'no\r\n' >"$work/agree-no.dat"
printf 'yes\r\n' >"$work/agree-yes.dat"
cp "$work/game/horse.dat" "$work/horse-old.dat"
printf '%s\r\n' "${NEW_ODDS[@]}" "$NEW_TRACK_NAME" >"$work/horse-new.dat"
cp "$work/game/speed.dat" "$work/speed.dat"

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
step="starting the program with the licence unanswered"
start_game "$work/game.err"
await_gate
log "licence gate $gate at ${gate_geom[*]}"
[[ -z "$(xdotool search --onlyvisible --name '^Tessaro' 2>/dev/null || true)" ]] ||
    fail "the frame is on the screen before the licence was accepted"
expect_file "$work/game/agree.dat" "$work/agree-no.dat" "with the licence gate open"

step="accepting the licence"
choose_option GATE_ACCEPT
# Only "Next >" records the answer.
expect_file "$work/game/agree.dat" "$work/agree-no.dat" "once the accept option was chosen"
press_gate_button GATE_NEXT
wait_until 10 "the licence gate closes" gate_gone

# ---------------------------------------------------------------------------
step="waiting for the frame"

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
expect_file "$work/game/agree.dat" "$work/agree-yes.dat" "once the licence was accepted"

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
# The frame's workspace: its client area below the menu bar's bottom line. A
# maximised child's client area starts at its top left corner.
workspace=("${client[0]}" $((client[1] + 1)) "${client[2]}" $((client[3] - 1)))
# The frame's own caption, without the name of a maximised child.
frame_caption=${welcome_title%% - \[*}

# ---------------------------------------------------------------------------
step="opening the general help window from the Help menu item"
click "${frame_menu_x[0]}" "$frame_bar_y"
wait_until 10 "the frame's title names the maximised help window" \
    window_title_is "$frame_caption - [$HELP_CAPTION]"
wait_until 10 "the menu bar shows the help window's \"Exit\" alone, with the buttons of its control box, over white" \
    help_shows 3 help
help_exit_x=$child_exit_x
help_bar_y=$bar_y
expect_text "$(shot help)" "the general help window" "${workspace[@]:0:2}" "${GENERAL_HELP_TEXT[@]}"
expect_link "$(shot help)" "the general help window" \
    $((workspace[0] + GENERAL_HELP_LINK[0])) $((workspace[1] + GENERAL_HELP_LINK[1])) \
    $((workspace[2] - GENERAL_HELP_LINK[0])) "${GENERAL_HELP_LINK[2]}"
box_count_is 0 || fail "a message box came up with the general help window"
log "general help window shown, its Exit at x $help_exit_x"

step="closing the general help window by its Exit menu item"
click "$help_exit_x" "$help_bar_y"
expect_welcome_back

# ---------------------------------------------------------------------------
step="opening the setup window from the SetUp menu item"
# The setup window's menu replaces the frame's: its "Help" and "Exit", and no
# other caption of the frame's menu. Sets setup_help_x and setup_exit_x.
setup_menu_shows() {
    capture menu
    read_menu_bar "$(shot menu)"
    local i others=0
    setup_help_x=""
    setup_exit_x=""
    for i in "${!item_sig[@]}"; do
        case ${item_sig[$i]} in
            "${frame_menu_sig[0]}") [[ -n "$setup_help_x" ]] && others=1 || setup_help_x=${item_x[$i]} ;;
            "$exit_sig") [[ -n "$setup_exit_x" ]] && others=1 || setup_exit_x=${item_x[$i]} ;;
            "${frame_menu_sig[1]}" | "${frame_menu_sig[2]}" | "${frame_menu_sig[3]}") others=1 ;;
        esac
    done
    ((others == 0)) && [[ -n "$setup_help_x" && -n "$setup_exit_x" ]] && ((setup_help_x < setup_exit_x))
}
setup_rects=()
for x in "${SETUP_ODDS_X[@]}"; do
    setup_rects+=("$x" "$SETUP_ODDS_Y" "${SETUP_ODDS_SIZE[@]}")
done
setup_rects+=("${SETUP_TRACK[@]}" "${SETUP_SPEED[@]}")
find_setup() {
    capture setup
    locate_boxes "$(shot setup)" "${setup_rects[@]}"
}
click "${frame_menu_x[2]}" "$frame_bar_y"
wait_until 10 "the menu bar shows the setup window's \"Help\" and \"Exit\" alone" setup_menu_shows
setup_bar_y=$bar_y
if [[ "$welcome_title" == *"[Welcome]" ]]; then
    # Over the maximised welcome screen, the setup window opens maximised too.
    wait_until 5 "the frame's title names the maximised setup window" \
        window_title_is "${welcome_title%\[Welcome\]}[SetUp]"
fi
wait_until 10 "the setup window shows its ten text boxes where designed" find_setup
setup_origin=("$origin_x" "$origin_y")
setup_title=$(window_title "$frame")
log "setup window's client area at ${setup_origin[*]}, its Exit at x $setup_exit_x; frame title: $(window_title "$frame")"

step="typing new odds into the setup window"
# The focus starts in the first odds box, and Tab goes through the eight. Each
# box shows what horse.dat holds.
for k in "${!NEW_ODDS[@]}"; do
    ((k == 0)) || xdotool key Tab
    expect_box "${OLD_ODDS[$k]}" "odds box $((k + 1)) of the setup window"
    type_into_box "${NEW_ODDS[$k]}"
    expect_box "${NEW_ODDS[$k]}" "odds box $((k + 1)) once typed over"
done

step="typing a new track name into the setup window"
# After the odds, Tab passes the button and comes to the track name, then to the
# horse speed.
xdotool key Tab Tab
expect_box "$TRACK_NAME" "the setup window's track name box"
type_into_box "$NEW_TRACK_NAME"
expect_box "$NEW_TRACK_NAME" "the track name box once typed over"
xdotool key Tab
expect_box "$STEP_DELAY" "the setup window's horse speed box"
expect_file "$work/game/horse.dat" "$work/horse-old.dat" "before anything was filed"

step="filing the setup"
click_rect "${setup_origin[@]}" "${SETUP_FILE[@]}"
await_file 5 "$work/game/horse.dat" "$work/horse-new.dat" "once \"File SetUp Information\" was clicked"
expect_file "$work/game/speed.dat" "$work/speed.dat" "once the setup was filed with the speed kept"
# No message, and the window stays where it was.
find_setup || fail "the setup window's boxes are gone after filing"
[[ "$origin_x $origin_y" == "${setup_origin[*]}" ]] ||
    fail "the setup window moved from ${setup_origin[*]} to $origin_x $origin_y on filing"
setup_menu_shows || fail "the setup window's menu is gone after filing"
box_count_is 0 || fail "a message box came up on filing the setup"
log "horse.dat holds the new odds and track name"

step="opening the setup help window from the setup window's Help menu item"
click "$setup_help_x" "$setup_bar_y"
wait_until 10 "the frame's title names the maximised setup help window" \
    window_title_is "$frame_caption - [$HELP_CAPTION]"
# No control box: no buttons at the bar's right end.
wait_until 10 "the menu bar shows the setup help window's \"Exit\" alone, over white" help_shows 0 setup-help
help_exit_x=$child_exit_x
help_bar_y=$bar_y
expect_text "$(shot setup-help)" "the setup help window" "${workspace[@]:0:2}" "${SETUP_HELP_TEXT[@]}"
# The sample speeds table shows all its lines, the last one whole: it reads
# as the one above it.
read -r -a table < <(pixels lines "$(shot setup-help)" \
    $((workspace[0] + SETUP_HELP_TABLE[0])) $((workspace[1] + SETUP_HELP_TABLE[1])) \
    "${SETUP_HELP_TABLE[@]:2}")
((table[0] == SETUP_HELP_TABLE_LINES)) ||
    fail "the sample speeds table shows ${table[0]} lines of text, not $SETUP_HELP_TABLE_LINES"
[[ "${table[-1]}" == "${table[-2]}" ]] ||
    fail "the sample speeds table's last row does not read as the one above it: it is cut or overdrawn"
box_count_is 0 || fail "a message box came up with the setup help window"
log "setup help window shown, its Exit at x $help_exit_x"

step="closing the setup help window by its Exit menu item"
click "$help_exit_x" "$help_bar_y"
# The setup window is active again, as it was: not the welcome screen behind it.
eventually 10 setup_menu_shows ||
    fail "the setup window's \"Help\" and \"Exit\" are not back in the menu bar; the frame's title reads \"$(window_title "$frame")\""
wait_until 5 "the frame's title is back to \"$setup_title\"" window_title_is "$setup_title"
wait_until 5 "the setup window shows its ten text boxes again" find_setup
[[ "$origin_x $origin_y" == "${setup_origin[*]}" ]] ||
    fail "the setup window came back at $origin_x $origin_y, not at ${setup_origin[*]}"

step="closing the setup window by its Exit menu item"
click "$setup_exit_x" "$setup_bar_y"
expect_welcome_back

# ---------------------------------------------------------------------------
step="opening the race window from the Start menu item"
click "$start_x" "$frame_bar_y"
# The race window takes the track name filed by the setup window as its caption.
title_names_track() { [[ "$(window_title "$frame")" == *"[$NEW_TRACK_NAME]"* ]]; }
wait_until 10 "the frame's title names the track \"$NEW_TRACK_NAME\"" title_names_track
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

step="reading the race window's odds boxes"
race_rects=()
for k in "${!NEW_ODDS[@]}"; do
    race_rects+=($((RACE_ODDS_X0 + RACE_ODDS_STEP * k)) "$RACE_ODDS_Y" "${RACE_ODDS_SIZE[@]}")
done
find_race_boxes() {
    capture race-boxes
    locate_boxes "$(shot race-boxes)" "${race_rects[@]}"
}
# Copies the eight odds boxes into race_odds, clicking each in turn.
read_race_odds() {
    local k held
    race_odds=()
    for k in "${!NEW_ODDS[@]}"; do
        click_rect "${race_origin[@]}" "${race_rects[@]:$((4 * k)):4}"
        held=$(copy_box) || fail "nothing could be copied from the race window's odds box $((k + 1))"
        race_odds+=("$held")
    done
}
wait_until 5 "the race window shows its eight odds boxes where designed" find_race_boxes
race_origin=("$origin_x" "$origin_y")
read_race_odds
# Before the first race they show the filed odds in their order.
[[ "${race_odds[*]}" == "${NEW_ODDS[*]}" ]] ||
    fail "the race window's odds boxes show ${race_odds[*]}, expected the filed ${NEW_ODDS[*]}"
log "race window's client area at ${race_origin[*]}; odds boxes show ${race_odds[*]}"
# Back to the button: it comes just before the first odds box in the tab order.
click_rect "${race_origin[@]}" "${race_rects[@]:0:4}"
xdotool key shift+Tab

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

step="reading the odds the horses carried"
read_race_odds
dealt=$(printf '%s\n' "${race_odds[@]}" | sort -n | tr '\n' ' ')
filed=$(printf '%s\n' "${NEW_ODDS[@]}" | sort -n | tr '\n' ' ')
[[ "$dealt" == "$filed" ]] ||
    fail "after the race the odds boxes show ${race_odds[*]}, not each of the filed ${NEW_ODDS[*]} once"
log "odds dealt to horses 1 to 8: ${race_odds[*]}"

# ---------------------------------------------------------------------------
step="leaving the race window by its Exit menu item"
click "$race_exit_x" "$race_bar_y"
title_leaves_track() { [[ "$(window_title "$frame")" != *"$NEW_TRACK_NAME"* ]]; }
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
# The About box stands over the frame's grey workspace, where the welcome
# screen was. Sets about_box (x y width height) and about_origin, its client
# area's top left corner, from the capture "about".
about_shows() {
    local found=()
    capture about
    read -r -a found < <(pixels backdrop "$(shot about)" "${workspace[@]}")
    # The backdrop is one grey filling most of the workspace, around a box.
    ((${#found[@]} == 8 && found[0] == found[1] && found[1] == found[2] && found[0] < 255 &&
        found[3] >= 50)) ||
        return 1
    about_box=("${found[@]:4}")
    local side=$(((about_box[2] - ABOUT_SIZE[0]) / 2))
    about_origin=($((about_box[0] + side)) $((about_box[1] + about_box[3] - side - ABOUT_SIZE[1])))
}

# Opens the About box from the frame's "About" and checks what it shows.
open_about() {
    click "${frame_menu_x[3]}" "$frame_bar_y"
    wait_until 10 "the About box stands over the grey workspace" about_shows
    # A fixed client size, a border alike on three sides and a caption above.
    local border=$((about_box[2] - ABOUT_SIZE[0])) caption=$((about_box[3] - ABOUT_SIZE[1]))
    ((border >= 0 && border <= 16 && border % 2 == 0 && caption >= border && caption <= border / 2 + 40)) ||
        fail "the About box is ${about_box[2]}x${about_box[3]}, not a box of ${ABOUT_SIZE[*]} with a border and a caption"
    # Not maximised: the frame keeps its own caption, and its own menu shows.
    window_title_is "$frame_caption" ||
        fail "the frame's title reads \"$(window_title "$frame")\" with the About box open, not \"$frame_caption\""
    read_menu_bar "$(shot about)"
    [[ "${item_sig[*]}" == "${frame_menu_sig[*]}" ]] ||
        fail "the frame's own menu does not show with the About box active"
    [[ "${item_x[*]}" == "${frame_menu_x[*]}" ]] ||
        fail "the frame's menu stands at other places with the About box active: ${item_x[*]}"
    expect_text "$(shot about)" "the About box" "${about_origin[@]}" "${ABOUT_TEXT[@]}"
    local picture=($((about_origin[0] + ABOUT_PICTURE[0])) $((about_origin[1] + ABOUT_PICTURE[1]))
        "${ABOUT_PICTURE[@]:2}")
    (($(pixels colours "$(shot about)" "${picture[@]}") >= 8)) ||
        fail "the About box shows no picture at ${ABOUT_PICTURE[*]}"
    expect_link "$(shot about)" "the About box" \
        $((about_origin[0] + ABOUT_LINK[0])) $((about_origin[1] + ABOUT_LINK[1])) \
        $((ABOUT_SIZE[0] - ABOUT_LINK[0])) "${ABOUT_LINK[2]}"
    box_count_is 0 || fail "a message box came up with the About box"
}

for closer in "${ABOUT_CLOSERS[@]}"; do
    step="opening the About box from the About menu item, to close it by $closer"
    open_about
    log "About box at ${about_box[*]}, its client area at ${about_origin[*]}; closing it by $closer"
    if [[ "$closer" == Escape ]]; then
        step="asking the About box for system information"
        wait_until 5 "the frame has the keyboard focus" focus_is "$frame"
        xdotool key alt+s
        wait_until 5 "a message box appears" box_count_is 1
        info_box=$(message_boxes)
        wait_until 5 "the message box has the keyboard focus" focus_is "$info_box"
        read -r -a info_geom < <(window_geometry "$info_box")
        capture info
        read -r info_lines _ < <(pixels lines "$(shot info)" "${info_geom[@]}")
        ((info_lines >= 2)) ||
            fail "the system information message box shows $info_lines lines of text, not its message and its button"
        xdotool key Return
        wait_until 5 "the system information message box closes" box_gone "$info_box"
        box_count_is 0 || fail "a message box is still open after the system information one"
        # The About box is still there as it was, but for the buttons' focus marks.
        capture about-after
        buttons=($((about_origin[0] + ABOUT_BUTTONS[0])) $((about_origin[1] + ABOUT_BUTTONS[1]))
            "${ABOUT_BUTTONS[@]:2}")
        (($(pixels diff "$(shot about)" "$(shot about-after)" "${about_box[@]}" "${buttons[@]}") == 0)) ||
            fail "the About box changed after the system information message box closed"
        # Without a window manager nothing gives the focus back to the frame; a
        # click on a blank corner of the box does, as for a user.
        click $((about_origin[0] + ABOUT_BLANK[0])) $((about_origin[1] + ABOUT_BLANK[1]))
    fi
    step="closing the About box by $closer"
    case $closer in
        click) click_rect "${about_origin[@]}" "${ABOUT_OK[@]}" ;;
        *)
            wait_until 5 "the frame has the keyboard focus" focus_is "$frame"
            xdotool key "$closer"
            ;;
    esac
    expect_welcome_back
done
log "the About box closed by each of ${ABOUT_CLOSERS[*]}"

# ---------------------------------------------------------------------------
step="ending the program by the frame's Exit menu item"
click "$frame_exit_x" "$frame_bar_y"
expect_clean_end 10 "the frame's Exit"
expect_file "$work/game/agree.dat" "$work/agree-yes.dat" "after the program ended"
log "the program ended with exit status 0"

# ---------------------------------------------------------------------------
# The licence refused: each of these starts the program with the licence
# unanswered again; it must end at once with status 0, write nothing and not
# open the frame.
refuse_licence() {
    local run=$1 button=$2 action=$3
    shift 3
    step="refusing the licence by $action"
    printf 'no\r\n' >"$work/game/agree.dat"
    start_game "$work/game-$run.err"
    await_gate
    local option
    for option in "$@"; do
        choose_option "$option"
    done
    press_gate_button "$button"
    expect_clean_end 10 "$action" no-frame
    expect_file "$work/game/agree.dat" "$work/agree-no.dat" "after $action"
    expect_file "$work/game/horse.dat" "$work/horse-new.dat" "after $action"
    log "the program ended with exit status 0 after $action"
}
refuse_licence cancel GATE_CANCEL "\"Cancel\""
refuse_licence no-option GATE_NEXT "\"Next >\" with no option chosen"
# The option chosen last counts, not the first one.
refuse_licence decline GATE_NEXT "\"Next >\" with the accept option and then the other chosen" \
    GATE_ACCEPT GATE_DECLINE

log "passed"
