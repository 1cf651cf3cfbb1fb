#!/usr/bin/python3
"""The Windows game played under Wine on a private X server, as a player goes:
a first start with agree.dat "no" shows the licence window; the accept option
and "Next >" write exactly "yes" CR LF to agree.dat and open the frame;
"Start" opens the race window; "Start Race" calls the last bets; the race
names its winner; the race window's Exit and the frame's Exit end the program
with status 0.

Wine's windows are X windows, but they do not reach the accessibility bus, so
the journey drives the program with the keyboard through xdotool, as a player
without a mouse does, and reads each message box by copying it (Ctrl+C, which
Qt's message box supports) and reading the clipboard that Wine shares with X.

Usage:
    /usr/bin/python3 tests/windows/test_wine_journey.py <tessaro.exe> \\
        <folder with the shipped data files> [<linux tessaro>]

With a Linux build as the third argument it also times that build's start on
the same screen. It prints PASS and FAIL lines, the start-up times, and ends
with "N passed, M failed"; the exit status is 0 only when every check passed.
A screenshot of the race window goes to $E2E_ARTIFACTS (or the current
folder) as wine-race-window.png.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
from harness import DATA_FILES, JourneyError, end_process, wait_until  # noqa: E402

WINNER = re.compile(r"The winner is  ([1-8])")
LAST_CALL = "Last Call for Bets!"
TRACK_NAME = "Wine Downs"


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, what, passed, observed=None):
        line = f"{'PASS' if passed else 'FAIL'} wine: {what}"
        if observed not in (None, ""):
            line += f"  [{observed}]"
        print(line, flush=True)
        if passed:
            self.passed += 1
        else:
            self.failed += 1
        return passed


class WineProgram:
    """tessaro.exe in a folder of its own, run by Wine on the desktop."""

    def __init__(self, desktop, exe, data_dir, files):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="tessaro-wine-")
        shutil.copy2(exe, os.path.join(self.folder, "tessaro.exe"))
        for name in DATA_FILES:
            shutil.copy2(os.path.join(data_dir, name), os.path.join(self.folder, name))
        for name, content in files.items():
            with open(os.path.join(self.folder, name), "wb") as file:
                file.write(content)
        prefix = os.environ.get("TESSARO_WINE_PREFIX") or os.path.join(
            os.path.expanduser("~"), ".cache", "tessaro", "wine-prefix")
        self.env = dict(desktop.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            ["wine", os.path.join(self.folder, "tessaro.exe")], cwd=self.folder, env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def close(self):
        end_process(self.process)
        subprocess.run(["wineserver", "--kill"], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)


def window_named(desktop, pattern):
    out = desktop.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
    ids = [line for line in out.split() if line.isdigit()]
    return int(ids[-1]) if ids else None


def wait_window(desktop, pattern, seconds=30):
    return wait_until(lambda: window_named(desktop, pattern), seconds,
                      f"a window named {pattern!r} shows")


def clipboard(desktop):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                            capture_output=True, timeout=5, check=False)
    return result.stdout.decode("utf-8", errors="replace") if result.returncode == 0 else ""


def message_text(desktop, box):
    """The text of a message box, copied as Qt's message box copies it."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard", "/dev/null"], env=desktop.env,
                   check=False, timeout=5)
    desktop.xdotool("windowactivate", "--sync", str(box), check=False)
    desktop.xdotool("windowfocus", "--sync", str(box), check=False)
    desktop.key("ctrl+c")
    return wait_until(lambda: clipboard(desktop) or None, 5, "the message box is copied")


def wait_message(desktop, frame_name, seconds):
    """A message box: a visible window named like the program that is neither
    the frame nor the licence window."""
    def find():
        out = desktop.xdotool("search", "--onlyvisible", "--name", "^Tessaro$", check=False)
        ids = [int(line) for line in out.split() if line.isdigit()]
        return ids[-1] if ids else None
    return wait_until(find, seconds, f"a message box over {frame_name!r} shows")


def answer(desktop, box):
    """Presses Enter (OK) on a message box and waits until it has gone."""
    press(desktop, box, "Return")

    def gone():
        out = desktop.xdotool("search", "--onlyvisible", "--name", "^Tessaro$", check=False)
        return str(box) not in out.split()
    wait_until(gone, 10, "the message box closes")


def press(desktop, window, *keys):
    desktop.xdotool("windowfocus", "--sync", str(window), check=False)
    desktop.key(*keys)


def time_linux_start(desktop, executable, data_dir):
    """Seconds from starting the Linux build to its licence window."""
    folder = tempfile.mkdtemp(prefix="tessaro-linux-")
    try:
        shutil.copy2(executable, os.path.join(folder, "tessaro"))
        for name in DATA_FILES:
            shutil.copy2(os.path.join(data_dir, name), os.path.join(folder, name))
        with open(os.path.join(folder, "agree.dat"), "wb") as file:
            file.write(b"no\r\n")
        started = time.monotonic()
        process = subprocess.Popen([os.path.join(folder, "tessaro")], cwd=folder,
                                   env=dict(desktop.env, QT_QPA_PLATFORM="xcb"),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_window(desktop, "^License$")
            return time.monotonic() - started
        finally:
            end_process(process)
            wait_until(lambda: window_named(desktop, "^License$") is None, 10,
                       "the Linux licence window closes")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def journey(desktop, checks, exe, data_dir):
    horse = "".join(f"{v}\r\n" for v in ["4", "3", "2", "2", "1", "1", "1", "1", TRACK_NAME])
    files = {"agree.dat": b"no\r\n", "horse.dat": horse.encode("cp1252"),
             "speed.dat": b".001\r\n"}
    program = WineProgram(desktop, exe, data_dir, files)
    try:
        # A first start of Wine's own services is not the program's cost: the
        # prefix is ready (see tools/wine-run.sh) before the clock starts.
        started = time.monotonic()
        program.start()
        licence = wait_window(desktop, "^License$", 60)
        seconds = time.monotonic() - started
        checks.check("the first start shows the licence window", licence is not None)
        print(f"    start-up under Wine: {seconds:.2f} s to the licence window", flush=True)
        checks.check("nothing is written before the licence is answered",
                     program.read("agree.dat") == b"no\r\n", program.read("agree.dat"))

        # The focus starts in the licence text; Tab reaches the accept option,
        # the space bar chooses it, and Tab goes on to "Next >".
        press(desktop, licence, "Tab", "space")
        desktop.pause(0.3)
        checks.check("choosing the option writes nothing yet",
                     program.read("agree.dat") == b"no\r\n", program.read("agree.dat"))
        press(desktop, licence, "Tab", "space")
        frame = wait_window(desktop, "^Tessaro", 30)
        wait_until(lambda: window_named(desktop, "^License$") is None, 10,
                   "the licence window closes")
        checks.check('"Next >" with the accept option writes exactly "yes" CR LF to agree.dat',
                     program.read("agree.dat") == b"yes\r\n", program.read("agree.dat"))
        checks.check("the frame opens", frame is not None)

        # "Start": Alt takes the keys to the frame's menu bar (Help, Start, ...).
        desktop.pause(0.5)
        press(desktop, frame, "alt")
        desktop.key("Right", "Return")
        race_title = f"Tessaro - [{TRACK_NAME}]"
        wait_until(lambda: window_named(desktop, re.escape(race_title)), 20,
                   "the race window opens maximised in the frame")
        checks.check("\"Start\" opens the race window under the track's name", True)

        # The race window's focus is on "Start Race".
        desktop.pause(0.5)
        press(desktop, frame, "space")
        box = wait_message(desktop, race_title, 20)
        text = message_text(desktop, box)
        checks.check('"Start Race" calls the last bets', LAST_CALL in text,
                     text.strip().replace("\n", " "))
        answer(desktop, box)

        box = wait_message(desktop, race_title, 120)
        shot = desktop.screenshot("wine-race-window")
        if shot:
            final = os.path.join(desktop.artifacts, "wine-race-window.png")
            shutil.move(shot, final)
            print(f"    screenshot: {final}", flush=True)
        text = message_text(desktop, box)
        winner = WINNER.search(text)
        checks.check('the race names its winner: "The winner is  n"', winner is not None,
                     text.strip().replace("\n", " "))
        answer(desktop, box)

        # The race window's Exit (its only menu item), then the frame's (the last).
        desktop.pause(0.5)
        press(desktop, frame, "alt")
        desktop.key("Return")
        wait_until(lambda: window_named(desktop, re.escape(race_title)) is None, 10,
                   "the race window closes")
        desktop.pause(0.5)
        press(desktop, frame, "alt")
        desktop.key("Left", "Return")
        status = wait_until(lambda: program.process.poll() is not None or None, 20,
                            "the program ends") and program.process.returncode
        checks.check("the frame's Exit ends the program with exit status 0", status == 0, status)
        return seconds
    finally:
        program.close()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    exe, data_dir = sys.argv[1], sys.argv[2]
    linux = sys.argv[3] if len(sys.argv) > 3 else None
    checks = Checks()
    with harness.Desktop(window_manager=False, screen_reader=False, name="wine") as desktop:
        try:
            wine_seconds = journey(desktop, checks, exe, data_dir)
            if linux:
                linux_seconds = time_linux_start(desktop, linux, data_dir)
                print(f"    start-up on Linux: {linux_seconds:.2f} s to the licence window; "
                      f"under Wine {wine_seconds:.2f} s", flush=True)
        except JourneyError as error:
            checks.check("the journey could be completed", False, str(error))
            shot = desktop.screenshot("wine-failure")
            if shot:
                print(f"    screenshot: {shot}", flush=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
