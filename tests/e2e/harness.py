"""Runs copies of Tessaro on a private X server and drives them as a user and a
screen reader do.

A Desktop is a private X server (Xvfb) with a D-Bus session bus, the
accessibility (AT-SPI) bus and, when asked, the openbox window manager. A
Session is one run of the program on a desktop, in a folder of its own with a
copy of the executable and its settings files, with accessibility switched on.
A Session made without a desktop brings its own. Both are context managers:
leaving the block ends what they started, also after a failure, and a failure
leaves a screenshot in $E2E_ARTIFACTS or the current folder.

A Session finds the program's windows and controls by role and accessible
name, does their actions through the AT-SPI Action interface as a screen
reader does, reads their place and size, and types and clicks with xdotool.
A Picture, a capture of the screen, is read where what is drawn is itself
the point: colours, lines of text, what moved. Every wait has a time limit.

pyatspi binds itself to the buses it finds in the environment when it is
first used, so a process holds one Desktop in its life; each journey runs in a
process of its own (see main), and the program runs of a journey share its
desktop.

Needs Debian's /usr/bin/python3 with python3-pyatspi, and xvfb, xdotool,
imagemagick, openbox, dbus and at-spi2-core.
"""

import contextlib
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
DATA_FILES = ("horse.dat", "speed.dat", "agree.dat", "license.txt")
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# Roles a screen reader announces as a window.
WINDOW_ROLES = ("frame", "dialog", "window", "internal frame", "alert")

# What a screen reader such as Orca listens to. The program sends most of its
# accessibility events only while someone listens to them.
SCREEN_READER_EVENTS = (
    "object:state-changed", "object:children-changed", "object:property-change",
    "object:text-changed", "object:text-caret-moved", "object:active-descendant-changed",
    "object:selection-changed", "window", "focus")

# Names of the default action, as toolkits spell them.
DEFAULT_ACTIONS = ("press", "click", "activate", "toggle", "jump")

# Every wait and every helper process is bounded by these. The limits are
# generous: a wait ends as soon as what it waits for holds, so a limit costs
# time only when something is wrong, and a busy machine (builds running beside
# the journeys) is not taken for a fault.
STARTUP_SECONDS = 90
STEP_SECONDS = 60
# A call on the accessibility bus. The program answers between its events, so
# a slow answer only means a busy machine.
AT_SPI_CALL_MS = 30000
# An action is answered once its handler returns, which for a handler that
# opens a modal message box is when the box closes: that call gives up sooner,
# and the journey then waits for what the action brings.
ACTION_CALL_MS = 3000
# A whole journey, past which the runner stops it and it says where it stood.
JOURNEY_SECONDS = 600
PROCESS_GRACE_SECONDS = 3

PR_SET_CHILD_SUBREAPER = 36

# What the program, Qt or a sanitizer write to the standard error only when
# something went wrong.
FAULT_PATTERN = re.compile(
    r"QObject|QWidget|QPainter|QBackingStore|QXcb|Segmentation|Sanitizer|runtime error|"
    r"terminate called|Aborted|ASSERT", re.IGNORECASE)

# A pixel counts as ink (text, a drawn line) when none of its channels is
# brighter than this.
INK_LEVEL = 110
WHITE = (255, 255, 255)

# The program's menus, captions and options, as a player reads them.
FRAME_MENU = ["Help", "Start", "SetUp", "About", "Exit"]
SETUP_MENU = ["Help", "Exit"]
CHILD_MENU = ["Exit"]
HELP_CAPTION = "Help 1 -- General Information"
ABOUT_CAPTION = "About Tessaro"
ACCEPT_OPTION = "I accept terms of the  License."


class JourneyError(AssertionError):
    """A step of a journey could not be done: the journey stops there."""


class ProgramEnded(JourneyError):
    """The program ended while the journey still needed it."""


# -- processes -------------------------------------------------------------------

def become_subreaper():
    """Makes this process adopt the daemons its children leave behind (the
    accessibility bus and its registry are started by D-Bus and outlive their
    parents), so that they can be ended and reaped by their ids."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def child_pids(parent):
    """The ids of the live processes whose parent is the given one."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        # fields[0] is the state, fields[1] the parent's id.
        if int(fields[1]) == parent and fields[0] != b"Z":
            found.append(int(entry))
    return found


def reap_children():
    """Collects the exit status of every child that has ended."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_process(process, grace=PROCESS_GRACE_SECONDS):
    """Ends a process started by subprocess: SIGTERM, then SIGKILL after the grace."""
    if process is None or process.poll() is not None:
        return
    with contextlib.suppress(ProcessLookupError):
        process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            process.kill()
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(grace)


def end_adopted_children():
    """Ends the processes left to this one by its children, each by its id."""
    for pid in child_pids(os.getpid()):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + PROCESS_GRACE_SECONDS
    while time.monotonic() < deadline and child_pids(os.getpid()):
        reap_children()
        time.sleep(0.05)
    for pid in child_pids(os.getpid()):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)
    time.sleep(0.05)
    reap_children()


def start_announcing(command, env, log, what):
    """Starts a daemon that writes one line (its display or address) to the
    file descriptor named on its command line as {fd}; returns the process and
    that line."""
    read_end, write_end = os.pipe()
    try:
        process = subprocess.Popen(
            [part.replace("{fd}", str(write_end)) for part in command], pass_fds=[write_end],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        write_end = None
        deadline = time.monotonic() + STARTUP_SECONDS
        data = b""
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                end_process(process)
                raise JourneyError(f"{what} did not start within {STARTUP_SECONDS}s")
            chunk = os.read(read_end, 256)
            if not chunk:
                raise JourneyError(f"{what} ended before it was ready")
            data += chunk
        return process, data.decode().strip()
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)


def wait_until(predicate, seconds=STEP_SECONDS, what="the condition holds", interval=0.1,
               session=None):
    """Polls the predicate until it returns something true, which is returned.
    Raises JourneyError naming `what` after the time limit. With a session, takes
    in the program's accessibility events meanwhile and stops at once when the
    program has ended."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except JourneyError:
            raise
        except Exception as error:  # an AT-SPI node may vanish between two calls
            last_error = error
        if session is not None:
            session.pump()
            if not session.alive():
                raise ProgramEnded(f"the program ended ({session.describe_exit()}) while "
                                   f"waiting until {what}")
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise JourneyError(f"timed out after {seconds}s waiting until {what}{detail}")
        time.sleep(interval)


def settle(predicate, seconds=STEP_SECONDS):
    """Waits until the predicate holds or the time is up, without failing: the
    check that follows says what was seen."""
    with contextlib.suppress(JourneyError):
        wait_until(predicate, seconds)


# -- the desktop -------------------------------------------------------------------

class Desktop:
    """A private X server with its own D-Bus session bus, accessibility bus
    and, with window_manager, openbox. With screen_reader, it listens to the
    accessibility events of the programs on it, as a screen reader does."""

    def __init__(self, window_manager=True, screen_reader=True, name="desktop"):
        self.window_manager = window_manager
        self.screen_reader = screen_reader
        self.name = name
        self.artifacts = os.environ.get("E2E_ARTIFACTS") or os.getcwd()
        self.work = None
        self.env = None
        self.xvfb = self.bus = self.at_spi = self.openbox = None
        self.pyatspi = self.atspi = None
        self.events_heard = 0

    def __enter__(self):
        try:
            become_subreaper()
            self._make_home()
            self.xvfb, display = start_announcing(
                ["Xvfb", "-displayfd", "{fd}", "-screen", "0", SCREEN, "-nolisten", "tcp",
                 "-noreset"], self.env, self._log("xvfb"), "Xvfb")
            self.env["DISPLAY"] = ":" + display
            self.bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_announcing(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
                self.env, self._log("dbus"), "the D-Bus session bus")
            self._start_accessibility_bus()
            if self.window_manager:
                self._start_window_manager()
            self._bind_pyatspi()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, error, trace):
        self.close()
        return False

    def close(self):
        """Ends openbox, the buses and the X server, and removes the home folder."""
        for process in (self.openbox, self.at_spi, self.bus, self.xvfb):
            end_process(process)
        self.xvfb = None
        end_adopted_children()
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None

    def _make_home(self):
        # Short: the buses' sockets go below it.
        self.work = tempfile.mkdtemp(prefix="tessaro-e2e-desktop-")
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "run")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        self.env = {
            "PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "LANG": "C.UTF-8",
        }

    def _log(self, name):
        return open(os.path.join(self.work, f"{name}.log"), "wb")

    def _start_accessibility_bus(self):
        # The launcher starts the accessibility bus's own dbus-daemon and
        # registers it on the session bus as org.a11y.Bus, where Qt and
        # pyatspi look for it.
        self.at_spi = subprocess.Popen(
            [AT_SPI_LAUNCHER, "--launch-immediately"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._log("at-spi"))

        def registered():
            if self.at_spi.poll() is not None:
                raise JourneyError(f"the AT-SPI bus launcher ended with status "
                                   f"{self.at_spi.returncode}")
            answer = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--reply-timeout=1000",
                 "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=self.env, capture_output=True, text=True, timeout=5)
            return answer.returncode == 0 and "unix:" in answer.stdout

        wait_until(registered, STARTUP_SECONDS, "the accessibility bus is on the session bus")

    def _start_window_manager(self):
        self.openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._log("openbox"))
        # openbox announces the desktops once it manages the screen.
        wait_until(lambda: self.xdotool("get_num_desktops", check=False).strip() not in ("", "0"),
                   STARTUP_SECONDS, "openbox manages the screen")

    def _bind_pyatspi(self):
        if "pyatspi" in sys.modules:
            raise JourneyError("pyatspi is bound to an earlier desktop of this process")
        os.environ.update({key: self.env[key] for key in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        import pyatspi
        from gi.repository import Atspi

        # A call the program cannot answer at once (an action whose handler opens
        # a modal message box answers only when the box closes) gives up after this.
        Atspi.set_timeout(AT_SPI_CALL_MS, STARTUP_SECONDS * 1000)
        self.pyatspi = pyatspi
        self.atspi = Atspi
        if self.screen_reader:
            pyatspi.Registry.registerEventListener(self._hear, *SCREEN_READER_EVENTS)

    def _hear(self, event):
        self.events_heard += 1

    def pump(self):
        """Takes in the accessibility events sent meanwhile."""
        if self.pyatspi is None:
            return
        from gi.repository import GLib

        context = GLib.MainContext.default()
        for _ in range(1000):
            if not context.pending():
                break
            context.iteration(False)

    def pause(self, seconds):
        """Waits, taking in events meanwhile."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.pump()
            time.sleep(0.02)

    # -- keyboard, mouse, geometry, pixels --------------------------------------

    def xdotool(self, *args, check=True):
        answer = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=STEP_SECONDS)
        if check and answer.returncode != 0:
            raise JourneyError(f"xdotool {' '.join(args)} failed: {answer.stderr.strip()}")
        return answer.stdout

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "30", "--", text)

    def pointer(self):
        """Where the mouse pointer stands: (x, y)."""
        values = dict(part.split(":", 1) for part in
                      self.xdotool("getmouselocation").split() if ":" in part)
        return int(values["x"]), int(values["y"])

    def move_pointer(self, x, y):
        """Moves the mouse pointer and waits until it is there. (xdotool's
        --sync waits for a motion event, which never comes when the pointer
        already stands there.)"""
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1, repeat=1):
        self.move_pointer(x, y)
        self.xdotool("click", "--repeat", str(repeat), "--delay", "80", str(button))

    def drag(self, start, end, steps=10):
        """Presses the left button at start, moves to end in steps and lets go."""
        self.move_pointer(*start)
        self.xdotool("mousedown", "1")
        try:
            for step in range(1, steps + 1):
                x = start[0] + (end[0] - start[0]) * step // steps
                y = start[1] + (end[1] - start[1]) * step // steps
                self.move_pointer(x, y)
                time.sleep(0.03)
        finally:
            self.xdotool("mouseup", "1")

    def window_geometry(self, window_id):
        """An X window's place and size (x, y, width, height), as xdotool reads it."""
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", str(window_id)).split()
                      if "=" in line)
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def screen_size(self):
        width, height = self.xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def screenshot(self, label):
        """Saves the whole screen into the artifacts folder; returns the path."""
        if self.xvfb is None or self.xvfb.poll() is not None:
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        safe = re.sub(r"[^A-Za-z0-9_-]+", "_", f"{self.name}-{label}")
        path = os.path.join(self.artifacts, f"e2e-{safe}-{time.strftime('%H%M%S')}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, timeout=STEP_SECONDS,
                       capture_output=True, check=True)
        return path

    def grab(self):
        """The screen as (width, height, rgb bytes, row by row)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=STEP_SECONDS, check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width, height = int(header.group(1)), int(header.group(2))
        return width, height, data[header.end():]

    def capture(self):
        """The screen as a Picture."""
        return Picture(*self.grab())

    def input_focus(self):
        """The X window that has the keyboard focus, or None (no window, or
        the focus follows the pointer)."""
        answer = self.xdotool("getwindowfocus", check=False).strip()
        return int(answer) if answer.isdigit() else None

    def visible_windows(self, title_pattern):
        """Ids of the visible X windows, of any program, whose title matches
        the pattern (a regular expression, as xdotool reads it)."""
        out = self.xdotool("search", "--onlyvisible", "--name", title_pattern, check=False)
        return [int(line) for line in out.split() if line.isdigit()]

    # -- what the window manager knows of a window, through xprop --------------

    def xprop(self, window, name):
        """A property of an X window as xprop prints it, value lines joined;
        empty when the window lacks it."""
        answer = subprocess.run(["xprop", "-id", str(window), name], env=self.env,
                                capture_output=True, text=True, timeout=STEP_SECONDS)
        text = answer.stdout.strip()
        if answer.returncode != 0 or "not found" in text or "no such atom" in text:
            return ""
        first, _, rest = text.partition("\n")
        value = first.split("=", 1)[1] if "=" in first else rest
        return " ".join(value.split())

    def atoms(self, window, name):
        """The atoms of a property that lists them (_NET_WM_WINDOW_TYPE,
        _NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS), in order."""
        return [atom.strip() for atom in self.xprop(window, name).split(",") if atom.strip()]

    def wm_state(self, window):
        """The ICCCM state the window manager gives the window: Normal,
        Iconic or Withdrawn; None without one."""
        found = re.search(r"window state: (\w+)", self.xprop(window, "WM_STATE"))
        return found.group(1) if found else None

    def frame_extents(self, window):
        """The window manager's frame around a window: (left, right, top,
        bottom) in pixels; zeros without a frame."""
        numbers = [int(part) for part in re.findall(r"\d+", self.xprop(window,
                                                                        "_NET_FRAME_EXTENTS"))]
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)


# -- pixels ---------------------------------------------------------------------

class Picture:
    """A capture of the screen, read where the pixels themselves are the point:
    what is drawn, and in which colour. Rectangles are (x, y, width, height) in
    screen pixels; a mask is a rectangle left out."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def _rows(self, rect, mask=None):
        """Each row of the rectangle, clipped to the screen, as (y, [byte
        strings of the pixels left and right of the mask])."""
        x, y, width, height = rect
        x0, x1 = max(x, 0), min(x + width, self.width)
        for row in range(max(y, 0), min(y + height, self.height)):
            spans = [(x0, x1)]
            if mask is not None and mask[1] <= row < mask[1] + mask[3]:
                spans = [(x0, min(x1, mask[0])), (max(x0, mask[0] + mask[2]), x1)]
            yield row, [self.rgb[(row * self.width + a) * 3:(row * self.width + b) * 3]
                        for a, b in spans if a < b]

    def changed_rows(self, other, rect, mask=None):
        """How many rows of the rectangle differ from the other capture."""
        return sum(1 for (_, mine), (_, theirs) in zip(self._rows(rect, mask),
                                                       other._rows(rect, mask))
                   if mine != theirs)

    def inked_rows(self, rect, mask=None):
        """How many rows of the rectangle hold a pixel that is not white."""
        return sum(1 for _, spans in self._rows(rect, mask)
                   if any(span.strip(b"\xff") for span in spans))

    def share(self, rect, colour):
        """The share, 0 to 1, of the rectangle's pixels that have the colour."""
        wanted = bytes(colour)
        hits = total = 0
        for _, spans in self._rows(rect):
            for span in spans:
                total += len(span) // 3
                hits += sum(1 for i in range(0, len(span), 3) if span[i:i + 3] == wanted)
        return hits / max(total, 1)

    def commonest(self, rect):
        """The rectangle's commonest colour and its share, 0 to 1."""
        counts = {}
        for _, spans in self._rows(rect):
            for span in spans:
                for i in range(0, len(span), 3):
                    counts[span[i:i + 3]] = counts.get(span[i:i + 3], 0) + 1
        if not counts:
            return None, 0
        colour = max(counts, key=counts.get)
        return tuple(colour), counts[colour] / sum(counts.values())

    def colours(self, rect):
        """How many different colours the rectangle holds."""
        seen = set()
        for _, spans in self._rows(rect):
            for span in spans:
                seen.update(span[i:i + 3] for i in range(0, len(span), 3))
        return len(seen)

    def text_lines(self, rect):
        """The lines of text in the rectangle: the runs of rows holding ink,
        each as its ink pattern (rows of 0 and 1 per column), which reads the
        same wherever the same text is drawn at the same columns."""
        lines, current = [], []
        for _, spans in self._rows(rect):
            row = b"".join(spans)
            mask = bytes(1 if max(row[i:i + 3]) <= INK_LEVEL else 0 for i in range(0, len(row), 3))
            if any(mask):
                current.append(mask)
            elif current:
                lines.append(current)
                current = []
        if current:
            lines.append(current)
        return lines

    def colour_runs(self, rect, colour):
        """Where the colour stands in the rectangle: (its leftmost column, its
        rightmost column, its longest run along one row), or None."""
        wanted = bytes(colour)
        left = right = None
        longest = 0
        for _, spans in self._rows(rect):
            row = spans[0] if spans else b""
            run = 0
            for i in range(0, len(row), 3):
                if row[i:i + 3] == wanted:
                    x = max(rect[0], 0) + i // 3
                    left = x if left is None else min(left, x)
                    right = x if right is None else max(right, x)
                    run += 1
                    longest = max(longest, run)
                else:
                    run = 0
        return None if left is None else (left, right, longest)

    def vertical_run(self, x, top, bottom, colour):
        """The longest run of the colour down column x between the rows."""
        longest = run = 0
        for y in range(max(top, 0), min(bottom, self.height)):
            run = run + 1 if self.pixel(x, y) == tuple(colour) else 0
            longest = max(longest, run)
        return longest


# -- a run of the program --------------------------------------------------------

class Session:
    """One run of the program, on the desktop given or on one of its own.

    files: settings file contents to use instead of the shipped ones, by file
    name (bytes, or text written in Windows-1252). By default agree.dat holds
    "yes" so that the frame opens directly.

    The desktop's keyboard, mouse and screen helpers (key, click, drag,
    screenshot, grab, ...) are the session's too.
    """

    def __init__(self, executable, data_dir, files=None, desktop=None, window_manager=True,
                 screen_reader=True, name="session", env=None):
        self.executable = os.path.abspath(executable)
        self.data_dir = os.path.abspath(data_dir)
        self.files = {"agree.dat": b"yes\r\n", **(files or {})}
        self.name = name
        self.program_env = dict(env or {})
        self.desktop = desktop
        self._own_desktop = desktop is None
        if self._own_desktop:
            self.desktop = Desktop(window_manager, screen_reader, name)
        self.folder = None
        self.program = None
        self._application = None
        self._stderr_text = ""

    def __getattr__(self, name):
        # Only reached for what the session itself lacks: the desktop's helpers.
        if name == "desktop":
            raise AttributeError(name)
        return getattr(self.desktop, name)

    def __enter__(self):
        try:
            if self._own_desktop:
                self.desktop.__enter__()
            self._make_folder()
            self._start_program()
        except BaseException:
            self._on_failure()
            self.close()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None:
            self._on_failure()
        self.close()
        return False

    def _make_folder(self):
        self.folder = tempfile.mkdtemp(prefix="tessaro-e2e-")
        shutil.copy2(self.executable, os.path.join(self.folder, "tessaro"))
        for name in DATA_FILES:
            shutil.copy2(os.path.join(self.data_dir, name), os.path.join(self.folder, name))
        for name, content in self.files.items():
            self.write_file(name, content)

    def _start_program(self):
        env = dict(self.desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb", **self.program_env)
        with open(os.path.join(self.folder, "tessaro.stderr"), "wb") as err:
            self.program = subprocess.Popen(
                ["./tessaro"], cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=err)

    def close(self):
        """Ends the program and removes its folder; ends an own desktop. What
        a program that failed wrote to its standard error is shown."""
        status = None if self.program is None else self.program.poll()
        if status not in (None, 0):
            self._show_stderr(f"the program ended with {self.describe_exit()}")
        end_process(self.program)
        if self.folder:
            self._stderr_text = self.stderr_text()
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None
        if self._own_desktop:
            self.desktop.close()

    def _on_failure(self):
        with contextlib.suppress(Exception):
            shot = self.desktop.screenshot("failure")
            if shot:
                print(f"    screenshot: {shot}", flush=True)
        self._show_stderr("the journey failed")

    def _show_stderr(self, why):
        text = self.stderr_text().strip()
        if text:
            print(f"    {why}; the program's standard error ends:", flush=True)
            for line in text.splitlines()[-20:]:
                print(f"      {line}", flush=True)

    # -- the program --------------------------------------------------------

    def alive(self):
        return self.program is not None and self.program.poll() is None

    def describe_exit(self):
        status = None if self.program is None else self.program.poll()
        if status is None:
            return "still running"
        if status < 0:
            return f"killed by {signal.Signals(-status).name}"
        return f"exit status {status}"

    def wait_exit(self, seconds=STEP_SECONDS):
        """Waits until the program ends and returns its exit status (minus the
        signal's number when a signal ended it), or None while it still runs
        after the time limit."""
        deadline = time.monotonic() + seconds
        while self.program.poll() is None and time.monotonic() < deadline:
            self.pump()
            time.sleep(0.05)
        return self.program.poll()

    def require_alive(self, when):
        if not self.alive():
            raise ProgramEnded(f"the program ended ({self.describe_exit()}) {when}")

    def stderr_faults(self):
        """The lines of the program's standard error that tell of a fault."""
        return [line for line in self.stderr_text().splitlines() if FAULT_PATTERN.search(line)]

    def stderr_text(self):
        if self.folder:
            with contextlib.suppress(OSError), \
                    open(os.path.join(self.folder, "tessaro.stderr"), "rb") as err:
                return err.read().decode(errors="replace")
        return self._stderr_text

    def read_file(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def write_file(self, name, content):
        if isinstance(content, str):
            content = content.encode("cp1252")
        with open(os.path.join(self.folder, name), "wb") as file:
            file.write(content)

    # -- AT-SPI -------------------------------------------------------------

    def application(self):
        """The program's application node on the AT-SPI desktop, found by its
        process id (its name changes once the frame opens)."""
        def find():
            self.require_alive("before it showed on the accessibility bus")
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == self.program.pid:
                    # The tree changes under the journey: read it afresh each
                    # time instead of from libatspi's cache.
                    with contextlib.suppress(Exception):
                        app.set_cache_mask(self.atspi.Cache.NONE)
                    return app
            return None

        if self._application is None:
            self._application = wait_until(find, STARTUP_SECONDS,
                                           "the program shows on the accessibility bus",
                                           interval=0.2)
        return self._application

    def nodes(self, root=None):
        """Every node below root (the application by default), depth first."""
        stack = [root if root is not None else self.application()]
        while stack:
            node = stack.pop()
            yield node
            children = []
            with contextlib.suppress(Exception):
                for index in range(node.childCount):
                    child = node.getChildAtIndex(index)
                    if child is not None:
                        children.append(child)
            stack.extend(reversed(children))

    def find_all(self, role=None, name=None, root=None, showing=False):
        """The nodes below root with the role and accessible name given; with
        showing, only those on the screen."""
        found = []
        for node in self.nodes(root):
            with contextlib.suppress(Exception):
                if ((role is None or node.getRoleName() == role)
                        and (name is None or node.name == name)
                        and (not showing
                             or node.getState().contains(self.pyatspi.STATE_SHOWING))):
                    found.append(node)
        return found

    def find(self, role=None, name=None, root=None, showing=False):
        found = self.find_all(role, name, root, showing)
        return found[0] if found else None

    def wait_for(self, role=None, name=None, root=None, seconds=STEP_SECONDS):
        """Waits until a node with the role and name shows, and returns it."""
        return wait_until(lambda: self.find(role, name, root, showing=True), seconds,
                          f"a {role or 'node'} named {name!r} shows", session=self)

    def do_action(self, node, action=None):
        """Does a node's action through the Action interface, as a screen
        reader does: the one named, or its default one. The program answers
        only once the action's handler returns, so a call that times out
        (a handler that opens a modal message box) counts as done."""
        self.require_alive(f"before the action on {self.describe(node)}")
        actions = node.queryAction()
        names = [actions.getName(index).lower() for index in range(actions.nActions)]
        wanted = [action.lower()] if action else DEFAULT_ACTIONS
        index = next((names.index(name) for name in wanted if name in names), None)
        if index is None:
            raise JourneyError(f"{self.describe(node)} offers no action among {wanted}: {names}")
        self.atspi.set_timeout(ACTION_CALL_MS, STARTUP_SECONDS * 1000)
        try:
            actions.doAction(index)
        except Exception as error:
            if "timeout" not in str(error).lower() and "noreply" not in str(error).lower():
                raise
        finally:
            self.atspi.set_timeout(AT_SPI_CALL_MS, STARTUP_SECONDS * 1000)

    def press(self, role, name, root=None, seconds=STEP_SECONDS):
        """Finds the control by role and name and does its default action."""
        node = self.wait_for(role, name, root, seconds)
        self.do_action(node)
        return node

    def extents(self, node):
        """A node's place and size on the screen: (x, y, width, height)."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)

    def states(self, node):
        return {self.pyatspi.stateToString(state) for state in node.getState().getStates()}

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def focus(self, node):
        """Gives a control the keyboard focus, as a screen reader does."""
        return node.queryComponent().grabFocus()

    @staticmethod
    def describe(node):
        try:
            return f"{node.getRoleName()} {node.name!r}"
        except Exception:
            return "a node that has gone"

    # -- this program's windows -------------------------------------------------

    def top_levels(self):
        """The program's top-level windows that show."""
        app = self.application()
        found = []
        for index in range(app.childCount):
            with contextlib.suppress(Exception):
                top = app.getChildAtIndex(index)
                if top is not None and top.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append(top)
        return found

    def top_level(self, name):
        """The top-level window of that accessible name that shows, or None."""
        return next((top for top in self.top_levels() if top.name == name), None)

    def frame(self):
        """The frame: the top-level window that holds the menu bar."""
        for top in self.top_levels():
            if self.find("menu bar", root=top) is not None:
                return top
        return None

    def wait_frame(self, seconds=STARTUP_SECONDS):
        return wait_until(self.frame, seconds, "the frame shows", session=self)

    def mdi_area(self):
        """The frame's area of child windows."""
        frame = self.frame()
        return None if frame is None else self.find("layered pane", root=frame)

    def mdi_children(self):
        """The frame's child windows that show."""
        area = self.mdi_area()
        found = []
        with contextlib.suppress(Exception):
            for index in range(area.childCount):
                child = area.getChildAtIndex(index)
                if child is not None and child.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append(child)
        return found

    def mdi_child(self, name):
        """The frame's child window of that name that shows, or None."""
        return next((child for child in self.mdi_children() if child.name == name), None)

    def wait_mdi_child(self, name, seconds=STEP_SECONDS):
        return wait_until(lambda: self.mdi_child(name), seconds,
                          f"the child window {name!r} shows", session=self)

    def wait_mdi_child_gone(self, name, seconds=STEP_SECONDS):
        wait_until(lambda: self.mdi_child(name) is None, seconds,
                   f"the child window {name!r} is gone", session=self)

    def menu_bar(self):
        frame = self.frame()
        return None if frame is None else self.find("menu bar", root=frame)

    def menu(self):
        """The captions of the items the frame's menu bar shows."""
        bar = self.menu_bar()
        return [] if bar is None else [item.name for item in self.find_all("menu item", root=bar)]

    def wait_menu(self, captions, seconds=STEP_SECONDS):
        """Waits until the menu bar shows exactly these items (the frame's own,
        or the active child's)."""
        wait_until(lambda: self.menu() == captions, seconds, f"the menu bar shows {captions}",
                   session=self)

    def press_menu(self, caption, seconds=STEP_SECONDS):
        """Does the action of an item of the frame's menu bar."""
        def item():
            bar = self.menu_bar()
            return None if bar is None else self.find("menu item", caption, root=bar)

        self.do_action(wait_until(item, seconds, f"the menu bar shows {caption!r}", session=self))

    def message_boxes(self):
        """The open message boxes, top-level windows other than the frame that
        hold an OK button, each as (window, its text)."""
        found = []
        for top in self.top_levels():
            with contextlib.suppress(Exception):
                if self.find("menu bar", root=top) is None and \
                        self.find("push button", "OK", root=top) is not None:
                    texts = [label.name for label in self.find_all("label", root=top)
                             if label.name]
                    found.append((top, "\n".join(texts)))
        return found

    def message_box(self):
        """The open message box as (window, its text), or None."""
        boxes = self.message_boxes()
        return boxes[0] if boxes else None

    def wait_message_box(self, seconds=STEP_SECONDS):
        return wait_until(self.message_box, seconds, "a message box shows", session=self)

    def answer_message_box(self, seconds=STEP_SECONDS):
        """Presses OK on the open message box and waits until it closes."""
        box, _ = self.wait_message_box(seconds)
        self.do_action(self.find("push button", "OK", root=box))
        wait_until(lambda: self.message_box() is None, seconds, "the message box closes",
                   session=self)

    def program_windows(self):
        """Ids of the program's visible X windows."""
        out = self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid), check=False)
        return [line for line in out.split() if line.isdigit()]

    def x_window(self, top):
        """The id of the X window of one of the program's top-level windows:
        the visible one at the same place and of the same size, or, under a
        window manager (whose frame xdotool may count into the place), the
        one of the same size and title."""
        place = self.extents(top)
        by_title = None
        for window in self.program_windows():
            with contextlib.suppress(JourneyError, KeyError, ValueError):
                geometry = self.window_geometry(window)
                if geometry == place:
                    return int(window)
                if geometry[2:] == place[2:] and \
                        self.xdotool("getwindowname", window, check=False).strip() == top.name:
                    by_title = int(window)
        return by_title

    def has_input_focus(self, top):
        """Whether the X server sends the keys to this top-level window."""
        window = self.x_window(top)
        return window is not None and self.input_focus() == window

    def wait_input_focus(self, top, what, seconds=STEP_SECONDS):
        wait_until(lambda: self.has_input_focus(top), seconds, f"{what} has the keyboard focus",
                   session=self)

    def click_node(self, node, repeat=1):
        """Clicks the middle of a control with the mouse, as a user does."""
        x, y, width, height = self.extents(node)
        self.click(x + width // 2, y + height // 2, repeat=repeat)

    def client_area(self, window):
        """A child window's client area (x, y, width, height): its one child,
        inside its border and title bar."""
        return self.extents(window.getChildAtIndex(0))

    def mdi_buttons(self):
        """The centres of the minimise, restore and close buttons that a
        maximised child with a control box puts at the right end of the frame's
        menu bar. They are painted into the menu bar without accessible nodes
        of their own, so they are found by their ink: three buttons of one
        width, side by side, ending at the bar's right end. Returns no centres
        when the bar's right end is blank."""
        x0, y0, width, height = self.extents(self.menu_bar())
        picture = self.capture()

        def inked(x):
            for y in range(y0 + 2, y0 + height - 2):
                red, green, blue = picture.pixel(x, y)
                if red * 299 + green * 587 + blue * 114 < 200 * 1000:
                    return True
            return False

        right = next((x for x in range(x0 + width - 1, x0 + width - 20, -1) if inked(x)), None)
        if right is None:
            return []
        # Leftwards over the buttons, up to the first wide blank gap.
        left, blank = right, 0
        for x in range(right, max(x0, right - 150), -1):
            if inked(x):
                left, blank = x, 0
            else:
                blank += 1
                if blank > 8:
                    break
        step = (right - left + 1) / 3
        if not 10 <= step <= 40:
            return []
        return [(round(left + step * (k + 0.5)), y0 + height // 2) for k in range(3)]


# -- journeys ------------------------------------------------------------------------

class InstalledSession(Session):
    """A run of an installed program as it is: started from where it is
    installed, in the desktop's fresh home, keeping its files wherever it
    chooses. `folder` is where it should choose for a user: the per-user
    settings folder below the desktop's XDG_CONFIG_HOME."""

    def __init__(self, executable, desktop, name="installed"):
        super().__init__(executable, os.path.dirname(executable), desktop=desktop, name=name)
        self.files = {}
        self._stderr_path = None

    def _make_folder(self):
        self.folder = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "tessaro")
        self._stderr_path = os.path.join(self.desktop.work, f"{self.name}.stderr")

    def _start_program(self):
        env = dict(self.desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb")
        with open(self._stderr_path, "wb") as err:
            self.program = subprocess.Popen(
                [self.executable], cwd=self.desktop.env["HOME"], env=env,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)

    def close(self):
        """Ends the program; the settings folder stays until the desktop's home
        goes."""
        status = None if self.program is None else self.program.poll()
        if status not in (None, 0):
            self._show_stderr(f"the program ended with {self.describe_exit()}")
        end_process(self.program)
        self._stderr_text = self.stderr_text()

    def stderr_text(self):
        if self._stderr_path:
            with contextlib.suppress(OSError), open(self._stderr_path, "rb") as err:
                return err.read().decode(errors="replace")
        return self._stderr_text


class Journey:
    """One journey: its program runs share a desktop, and its checks are
    printed as they are made, each on a line that starts with PASS or FAIL,
    which the runner counts."""

    def __init__(self, name, executable, data_dir):
        self.name = name
        self.executable = executable
        self.data_dir = data_dir
        self.desktop = None
        self.current = None
        self.failures = 0

    def session(self, files=None, window_manager=True, env=None):
        """A new run of the program, on the journey's desktop, with the
        environment's variables given added to the desktop's."""
        self._desktop(window_manager)
        self.current = Session(self.executable, self.data_dir, files, self.desktop,
                               name=self.name, env=env)
        return self.current

    def installed_session(self, window_manager=False):
        """A new run of the installed program, on the journey's desktop."""
        self._desktop(window_manager)
        self.current = InstalledSession(self.executable, self.desktop, name=self.name)
        return self.current

    def desktop_env(self, window_manager=False):
        """The environment of the journey's desktop, made now if need be: its
        fresh home and XDG folders, for files a journey prepares there."""
        self._desktop(window_manager)
        return self.desktop.env

    def _desktop(self, window_manager):
        if self.desktop is None:
            self.desktop = Desktop(window_manager, name=self.name).__enter__()
        elif self.desktop.window_manager != window_manager:
            raise JourneyError("the program runs of one journey share one desktop")

    def close(self):
        if self.desktop is not None:
            self.desktop.close()

    def check(self, what, passed, observed=None):
        """Prints the check's result with what was observed, and keeps a
        screenshot of a failure. Returns whether it passed."""
        line = f"{'PASS' if passed else 'FAIL'} {self.name}: {what}"
        if observed not in (None, ""):
            line += f"  [{observed}]"
        print(line, flush=True)
        if not passed:
            self.failures += 1
            with contextlib.suppress(Exception):
                shot = self.desktop.screenshot(f"check{self.failures}")
                if shot:
                    self.note(f"screenshot: {shot}")
        return bool(passed)

    def note(self, text):
        print(f"    {self.name}: {text}", flush=True)


def _stop_on_sigterm(signum, frame):
    raise JourneyError("stopped by the runner at its time limit")


def run_one(function, executable, data_dir):
    """Runs a journey in this process. A step that cannot be done is one
    failed check, which names it, and ends the journey."""
    signal.signal(signal.SIGTERM, _stop_on_sigterm)
    journey = Journey(function.__name__.removeprefix("journey_"), executable, data_dir)
    started = time.monotonic()
    try:
        function(journey)
    except JourneyError as error:
        journey.check("the journey could be completed", False, str(error))
    except Exception as error:
        session = journey.current
        if session is not None and session.program is not None and not session.alive():
            # An AT-SPI call to a program that has gone.
            journey.check("the journey could be completed", False,
                          f"the program ended ({session.describe_exit()}): {error}")
        else:  # a fault of the journey itself
            import traceback

            traceback.print_exc(file=sys.stdout)
            journey.check("the journey could be completed", False,
                          f"{type(error).__name__}: {error}")
    finally:
        journey.close()
    journey.note(f"took {time.monotonic() - started:.1f}s")


def run_isolated(function_name, argv, seconds):
    """Runs one journey of the calling script in a process of its own, with its
    own desktop, within a time limit. Returns (status, output)."""
    become_subreaper()
    command = [sys.executable, sys.argv[0], *argv, "--journey", function_name]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    try:
        output, _ = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        # SIGTERM lets the journey report where it stood and end what it started.
        process.terminate()
        try:
            output, _ = process.communicate(timeout=PROCESS_GRACE_SECONDS * 4)
        except subprocess.TimeoutExpired:
            process.kill()
            output, _ = process.communicate()
            output += (f"FAIL {function_name.removeprefix('journey_')}: the journey could be "
                       f"completed  [killed after its time limit of {seconds}s]\n")
    end_adopted_children()
    return process.returncode, output


def main(journeys, seconds_per_journey=JOURNEY_SECONDS):
    """The command line of a journey script:
        script.py <tessaro executable> <data folder> [journey ...]
    runs every journey (or those named), each in a process of its own, and
    ends with "N passed, M failed"; the status is 0 only when nothing failed.
        script.py --list
    prints the journeys' names, one a line, for a test runner to run each as a
    test of its own."""
    args = sys.argv[1:]
    if args == ["--list"]:
        for function in journeys:
            print(function.__name__.removeprefix("journey_"))
        return 0
    if "--journey" in args:
        wanted = args[args.index("--journey") + 1]
        function = next(f for f in journeys if f.__name__ == wanted)
        run_one(function, args[0], args[1])
        return 0
    if len(args) < 2:
        print(f"usage: {sys.argv[0]} <tessaro executable> <data folder> [journey ...]",
              file=sys.stderr)
        return 2
    executable, data_dir, chosen = args[0], args[1], args[2:]
    if not os.access(executable, os.X_OK):
        print(f"no executable at {executable}", file=sys.stderr)
        return 2
    passed = failed = 0
    for function in journeys:
        short = function.__name__.removeprefix("journey_")
        if chosen and short not in chosen and function.__name__ not in chosen:
            continue
        print(f"== {short}", flush=True)
        status, output = run_isolated(function.__name__, [executable, data_dir],
                                      seconds_per_journey)
        print(output, end="" if output.endswith("\n") else "\n", flush=True)
        results = [line.split(" ", 1)[0] for line in output.splitlines()
                   if line.startswith(("PASS ", "FAIL "))]
        passed += results.count("PASS")
        failed += results.count("FAIL")
        if status != 0 and "FAIL" not in results:
            print(f"FAIL {short}: the journey ended with status {status}")
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1
