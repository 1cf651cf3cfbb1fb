"""Runs a copy of Tessaro on a private X server and drives it as a user and a
screen reader do.

A Session, used as a context manager, makes a folder of its own with a copy of
the program and its settings files, starts Xvfb, a private D-Bus session bus,
the accessibility (AT-SPI) bus and, when asked, the openbox window manager, and
starts the program with accessibility switched on. It offers helpers to find
the program's windows and controls by role and accessible name, to do their
default action through the AT-SPI Action interface as a screen reader does, to
read geometry, to type and click with xdotool and to wait with a time limit.
Leaving the block ends every process the session started, also after a failure,
and keeps a screenshot of the failure in $E2E_ARTIFACTS or the current folder.

pyatspi binds itself to the session bus it finds in the environment when it is
first imported, so a process can hold one Session at a time; the journeys run
each in a process of its own (see run_isolated).

Needs Debian's /usr/bin/python3 with python3-pyatspi, and xvfb, xdotool,
imagemagick, openbox, dbus and at-spi2-core.
"""

import contextlib
import ctypes
import os
import re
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

# What a screen reader such as Orca listens to.
SCREEN_READER_EVENTS = (
    "object:state-changed", "object:children-changed", "object:property-change",
    "object:text-changed", "object:text-caret-moved", "object:active-descendant-changed",
    "object:selection-changed", "window", "focus")

# Names of the default action, as toolkits spell them.
DEFAULT_ACTIONS = ("press", "click", "activate", "toggle", "jump", "showmenu")

# Every wait and every helper process is bounded by these.
STARTUP_SECONDS = 15
STEP_SECONDS = 10
AT_SPI_CALL_MS = 3000
PROCESS_GRACE_SECONDS = 3

PR_SET_CHILD_SUBREAPER = 36


class JourneyError(AssertionError):
    """A step of a journey could not be done: the journey stops there."""


class ProgramEnded(JourneyError):
    """The program ended while the journey still needed it."""


def become_subreaper():
    """Makes this process adopt the daemons its children leave behind (the
    accessibility bus and its registry are started by D-Bus activation and
    outlive their parents), so that they can be ended and reaped by id."""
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


def read_line_from(fd, seconds, what):
    """Reads one line that a starting process writes to a pipe, within a time limit."""
    import select

    deadline = time.monotonic() + seconds
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise JourneyError(f"{what} did not start within {seconds}s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise JourneyError(f"{what} ended before it was ready")
        data += chunk
    return data.decode().strip()


def wait_until(predicate, seconds=STEP_SECONDS, what="the condition holds", interval=0.1,
               session=None):
    """Polls the predicate until it returns something true, which is returned.
    Raises JourneyError naming `what` after the time limit; with a session, also
    stops at once when its program has ended."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except JourneyError:
            raise
        except Exception as error:  # an AT-SPI object may vanish between two calls
            last_error = error
        if session is not None:
            session.pump()
        if session is not None and not session.alive():
            raise ProgramEnded(f"the program ended ({session.describe_exit()}) while waiting "
                               f"until {what}")
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise JourneyError(f"timed out after {seconds}s waiting until {what}{detail}")
        time.sleep(interval)


class Session:
    """One run of the program on a private X server with its own buses.

    files: settings file contents to use instead of the shipped ones, by file
    name (bytes or str). By default agree.dat holds "yes" so that the frame opens
    directly. window_manager: whether openbox manages the windows.
    screen_reader: whether to listen to the program's accessibility events as
    a screen reader does; the program sends most of them only to listeners.
    """

    def __init__(self, executable, data_dir, files=None, window_manager=True, name="session",
                 screen_reader=True):
        self.executable = os.path.abspath(executable)
        self.data_dir = os.path.abspath(data_dir)
        self.files = {"agree.dat": b"yes\r\n"}
        self.files.update(files or {})
        self.window_manager = window_manager
        self.screen_reader = screen_reader
        self.events_heard = 0
        self.name = name
        self.artifacts = os.environ.get("E2E_ARTIFACTS") or os.getcwd()
        self.work = None
        self.env = None
        self.display = None
        self.xvfb = self.bus = self.at_spi = self.openbox = self.program = None
        self.pyatspi = None
        self._stderr = None

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        try:
            become_subreaper()
            self._make_folder()
            self._start_x_server()
            self._start_buses()
            if self.window_manager:
                self._start_window_manager()
            self._bind_pyatspi()
            self.start_program()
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
        self.work = tempfile.mkdtemp(prefix="tessaro-e2e-")
        self.game_dir = os.path.join(self.work, "game")
        os.mkdir(self.game_dir)
        shutil.copy2(self.executable, os.path.join(self.game_dir, "tessaro"))
        for name in DATA_FILES:
            shutil.copy2(os.path.join(self.data_dir, name), os.path.join(self.game_dir, name))
        for name, content in self.files.items():
            self.write_file(name, content)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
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
            "NO_AT_BRIDGE": "0",
        }

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=[write_end], env=self.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._log("xvfb"))
            os.close(write_end)
            write_end = None
            self.display = ":" + read_line_from(read_end, STARTUP_SECONDS, "Xvfb")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DISPLAY"] = self.display

    def _start_buses(self):
        read_end, write_end = os.pipe()
        try:
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--print-address={write_end}"],
                pass_fds=[write_end], env=self.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._log("dbus"))
            os.close(write_end)
            write_end = None
            self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line_from(
                read_end, STARTUP_SECONDS, "the D-Bus session bus")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        # The accessibility bus: the launcher starts its own dbus-daemon and
        # registers it on the session bus as org.a11y.Bus, where Qt and
        # pyatspi look for it.
        self.at_spi = subprocess.Popen(
            [AT_SPI_LAUNCHER, "--launch-immediately"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._log("at-spi"))
        wait_until(self._accessibility_bus_ready, STARTUP_SECONDS,
                   "the accessibility bus is registered on the session bus")

    def _accessibility_bus_ready(self):
        if self.at_spi.poll() is not None:
            raise JourneyError(f"the AT-SPI bus launcher ended with status {self.at_spi.returncode}")
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=1000", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, timeout=5)
        return answer.returncode == 0 and "unix:" in answer.stdout

    def _start_window_manager(self):
        self.openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._log("openbox"))
        # openbox announces the desktops once it manages the screen.
        wait_until(lambda: self.xdotool("get_num_desktops", check=False).strip() not in ("", "0"),
                   STARTUP_SECONDS, "openbox manages the screen")

    def _bind_pyatspi(self):
        os.environ.update({key: self.env[key] for key in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        import pyatspi
        from gi.repository import Atspi

        # Calls that the program cannot answer at once (an action that opens a
        # modal message box answers only when the box closes) give up after this.
        Atspi.set_timeout(AT_SPI_CALL_MS, STARTUP_SECONDS * 1000)
        self.pyatspi = pyatspi
        self.atspi = Atspi
        if self.screen_reader:
            pyatspi.Registry.registerEventListener(self._hear, *SCREEN_READER_EVENTS)

    def _hear(self, event):
        self.events_heard += 1

    def pump(self):
        """Lets pyatspi take in the events the program has sent meanwhile."""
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

    def start_program(self):
        """Starts the program in its folder; its standard error goes to a log."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb")
        self._stderr = os.path.join(self.work, "tessaro.stderr")
        with open(self._stderr, "wb") as err:
            self.program = subprocess.Popen(
                ["./tessaro"], cwd=self.game_dir, env=env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=err)
        self._application = None

    def close(self):
        """Ends the program, openbox, the buses and the X server; removes the folder."""
        for process in (self.program, self.openbox, self.at_spi, self.bus, self.xvfb):
            end_process(process)
        end_adopted_children()
        if self.work and os.path.isdir(self.work):
            if self._stderr and os.path.exists(self._stderr):
                with open(self._stderr, "rb") as err:
                    self._stderr_text = err.read().decode(errors="replace")
            shutil.rmtree(self.work, ignore_errors=True)

    def _log(self, name):
        return open(os.path.join(self.work, f"{name}.log"), "wb")

    def _on_failure(self):
        with contextlib.suppress(Exception):
            shot = self.screenshot("failure")
            if shot:
                print(f"    screenshot: {shot}", file=sys.stderr)
        with contextlib.suppress(Exception):
            text = self.stderr_text().strip()
            if text:
                print("    the program's standard error:", file=sys.stderr)
                for line in text.splitlines()[-20:]:
                    print(f"      {line}", file=sys.stderr)

    # -- the program --------------------------------------------------------

    def alive(self):
        return self.program is not None and self.program.poll() is None

    def exit_status(self):
        """The program's exit status, None while it runs; a negative value
        is the number of the signal that ended it."""
        return None if self.program is None else self.program.poll()

    def describe_exit(self):
        status = self.exit_status()
        if status is None:
            return "still running"
        if status < 0:
            return f"killed by {signal.Signals(-status).name}"
        return f"exit status {status}"

    def wait_exit(self, seconds=STEP_SECONDS):
        """Waits until the program ends and returns its exit status, or None
        when it still runs after the time limit."""
        deadline = time.monotonic() + seconds
        while self.program.poll() is None and time.monotonic() < deadline:
            self.pump()
            time.sleep(0.05)
        return self.program.poll()

    def require_alive(self, when):
        if not self.alive():
            raise ProgramEnded(f"the program ended ({self.describe_exit()}) {when}")

    def stderr_text(self):
        if self._stderr and os.path.exists(self._stderr):
            with open(self._stderr, "rb") as err:
                return err.read().decode(errors="replace")
        return getattr(self, "_stderr_text", "")

    def game_file(self, name):
        return os.path.join(self.game_dir, name)

    def read_file(self, name):
        with open(self.game_file(name), "rb") as file:
            return file.read()

    def write_file(self, name, content):
        if isinstance(content, str):
            content = content.encode("cp1252")
        with open(self.game_file(name), "wb") as file:
            file.write(content)

    # -- AT-SPI -------------------------------------------------------------

    def application(self, seconds=STARTUP_SECONDS):
        """The program's application node on the AT-SPI desktop, found by its
        process id (its name changes once the frame opens)."""
        def find():
            self.require_alive("before it showed on the accessibility bus")
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == self.program.pid:
                    # The program's tree changes under the journey: read it
                    # fresh each time instead of from libatspi's cache.
                    with contextlib.suppress(Exception):
                        app.set_cache_mask(self.atspi.Cache.NONE)
                    return app
            return None

        if self._application is None:
            self._application = wait_until(find, seconds, "the program shows on the "
                                           "accessibility bus", interval=0.2)
        return self._application

    @staticmethod
    def role(node):
        return node.getRoleName()

    def nodes(self, root=None, depth=40):
        """Every node below root (the application by default), depth first."""
        root = root if root is not None else self.application()
        stack = [(root, 0)]
        while stack:
            node, level = stack.pop()
            yield node
            if level >= depth:
                continue
            try:
                count = node.childCount
            except Exception:
                continue
            children = []
            for index in range(count):
                with contextlib.suppress(Exception):
                    child = node.getChildAtIndex(index)
                    if child is not None:
                        children.append(child)
            stack.extend((child, level + 1) for child in reversed(children))

    def find_all(self, role=None, name=None, root=None, showing=False):
        """The nodes with the role name and accessible name given (a compiled
        pattern matches names by search); showing: only those on the screen."""
        found = []
        for node in self.nodes(root):
            try:
                if role is not None and node.getRoleName() != role:
                    continue
                if name is not None:
                    if isinstance(name, re.Pattern):
                        if not name.search(node.name or ""):
                            continue
                    elif node.name != name:
                        continue
                if showing and not node.getState().contains(self.pyatspi.STATE_SHOWING):
                    continue
            except Exception:
                continue
            found.append(node)
        return found

    def find(self, role=None, name=None, root=None, showing=False):
        found = self.find_all(role, name, root, showing)
        return found[0] if found else None

    def wait_for(self, role=None, name=None, root=None, seconds=STEP_SECONDS, showing=True):
        """Waits until a node with the role and name shows, and returns it."""
        what = f"a {role or 'node'} named {name!r} shows"
        return wait_until(lambda: self.find(role, name, root, showing), seconds, what, session=self)

    def wait_gone(self, role=None, name=None, root=None, seconds=STEP_SECONDS):
        what = f"no {role or 'node'} named {name!r} shows any more"
        wait_until(lambda: self.find(role, name, root, showing=True) is None, seconds, what,
                   session=self)

    def do_action(self, node, action=None):
        """Does a node's action through the Action interface, as a screen reader
        does: the named one, or the first default one it offers. An action that
        opens a modal message box is answered only when the box closes, so a
        call that times out counts as done."""
        self.require_alive(f"before the action on {self.describe(node)}")
        actions = node.queryAction()
        names = [actions.getName(index) for index in range(actions.nActions)]
        wanted = [action] if action else DEFAULT_ACTIONS
        index = next((names.index(n) for w in wanted for n in names if n.lower() == w.lower()),
                     None)
        if index is None:
            raise JourneyError(f"{self.describe(node)} offers no action among {wanted}: {names}")
        try:
            actions.doAction(index)
        except Exception as error:
            if "timeout" not in str(error).lower() and "noreply" not in str(error).lower():
                raise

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

    def set_text(self, node, value):
        """Replaces a text box's contents through the EditableText interface."""
        node.queryEditableText().setTextContents(value)

    def focus(self, node):
        return node.queryComponent().grabFocus()

    @staticmethod
    def describe(node):
        try:
            return f"{node.getRoleName()} {node.name!r}"
        except Exception:
            return "a node that has gone"

    def windows(self):
        """(role, name, extents) of every window-like node of the program that
        shows: its top-level windows, the frame's child windows and any node
        whose role says window."""
        seen = []
        app = self.application()
        for index in range(app.childCount):
            top = app.getChildAtIndex(index)
            if top is None:
                continue
            for node in self.nodes(top, depth=3):
                try:
                    if node is not top and node.getRoleName() not in WINDOW_ROLES:
                        continue
                    seen.append((node.getRoleName(), node.name, self.extents(node)))
                except Exception:
                    continue
        return seen

    # -- this program's windows -------------------------------------------------

    def top_levels(self):
        """The program's top-level windows that show, as AT-SPI nodes."""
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
        if area is None:
            return []
        found = []
        for index in range(area.childCount):
            with contextlib.suppress(Exception):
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

    def menu(self):
        """The captions of the items the frame's menu bar shows."""
        frame = self.frame()
        bar = None if frame is None else self.find("menu bar", root=frame)
        return [] if bar is None else [item.name for item in self.find_all("menu item", root=bar)]

    def press_menu(self, caption, seconds=STEP_SECONDS):
        """Does the action of an item of the frame's menu bar."""
        def item():
            frame = self.frame()
            bar = None if frame is None else self.find("menu bar", root=frame)
            return None if bar is None else self.find("menu item", caption, root=bar)

        self.do_action(wait_until(item, seconds, f"the menu bar shows {caption!r}", session=self))

    def message_box(self):
        """An open message box: a top-level window, not the frame, that holds
        an OK button. Returns (window, its text) or None."""
        for top in self.top_levels():
            if self.find("menu bar", root=top) is not None:
                continue
            if self.find("push button", "OK", root=top) is not None:
                texts = [label.name for label in self.find_all("label", root=top) if label.name]
                return top, "\n".join(texts)
        return None

    def wait_message_box(self, seconds=STEP_SECONDS):
        return wait_until(self.message_box, seconds, "a message box shows", session=self)

    def answer_message_box(self, seconds=STEP_SECONDS):
        """Presses the OK button of the open message box and waits until it closes."""
        box, _ = self.wait_message_box(seconds)
        self.do_action(self.find("push button", "OK", root=box))
        wait_until(lambda: self.message_box() is None, seconds, "the message box closes",
                   session=self)

    # -- X: keyboard, mouse, geometry, pixels ----------------------------------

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

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "--repeat", str(repeat), "--delay", "80", str(button))

    def drag(self, start, end, steps=10):
        """Presses the left button at start, moves to end in steps and lets go."""
        self.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
        self.xdotool("mousedown", "1")
        try:
            for step in range(1, steps + 1):
                x = start[0] + (end[0] - start[0]) * step // steps
                y = start[1] + (end[1] - start[1]) * step // steps
                self.xdotool("mousemove", "--sync", str(x), str(y))
                time.sleep(0.03)
        finally:
            self.xdotool("mouseup", "1")

    def x_windows(self, name_pattern):
        """Ids of the visible X windows whose name matches the pattern."""
        out = self.xdotool("search", "--onlyvisible", "--name", name_pattern, check=False)
        return [line for line in out.split() if line.isdigit()]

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
        if self.display is None or self.xvfb is None or self.xvfb.poll() is not None:
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        safe = re.sub(r"[^A-Za-z0-9_-]+", "_", f"{self.name}-{label}")
        path = os.path.join(self.artifacts, f"e2e-{safe}-{time.strftime('%H%M%S')}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, timeout=STEP_SECONDS,
                       capture_output=True, check=True)
        return path

    def grab(self):
        """The screen as (width, height, rgb bytes)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=STEP_SECONDS, check=True).stdout
        # P6 <width> <height> <max>\n<pixels>
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width, height = int(header.group(1)), int(header.group(2))
        return width, height, data[header.end():]


class Journey:
    """The checks of one journey: each is printed as it is made, as a line
    that starts with PASS or FAIL, which the runner counts."""

    def __init__(self, name, executable, data_dir):
        self.name = name
        self.executable = executable
        self.data_dir = data_dir
        self.current = None
        self.failures = 0

    def session(self, **options):
        self.current = Session(self.executable, self.data_dir, name=self.name, **options)
        return self.current

    def check(self, what, passed, observed=None):
        """Prints the check's result, with what was observed; keeps a
        screenshot of a failure. Returns whether it passed."""
        line = f"{'PASS' if passed else 'FAIL'} {self.name}: {what}"
        if observed not in (None, ""):
            line += f"  [{observed}]"
        print(line, flush=True)
        if not passed:
            self.failures += 1
            with contextlib.suppress(Exception):
                shot = self.current.screenshot(f"check{self.failures}")
                if shot:
                    self.note(f"screenshot: {shot}")
        return bool(passed)

    def note(self, text):
        print(f"    {self.name}: {text}", flush=True)


def _stop_on_sigterm(signum, frame):
    raise JourneyError("stopped by the runner")


def run_one(function, executable, data_dir):
    """Runs a journey in this process; a step that cannot be done is one
    failed check that names it, and ends the journey."""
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
    journey.note(f"took {time.monotonic() - started:.1f}s")


def run_isolated(function_name, argv, seconds):
    """Runs one journey of the calling script in a process of its own, with its
    own X server and buses, within a time limit. Returns (status, output)."""
    become_subreaper()
    command = [sys.executable, sys.argv[0], *argv, "--journey", function_name]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    try:
        output, _ = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        # SIGTERM lets the journey's session end what it started.
        process.terminate()
        try:
            output, _ = process.communicate(timeout=PROCESS_GRACE_SECONDS * 4)
        except subprocess.TimeoutExpired:
            process.kill()
            output, _ = process.communicate()
        output += f"FAIL {function_name}: finished within {seconds}s  [stopped]\n"
        end_adopted_children()
        return 1, output
    end_adopted_children()
    return process.returncode, output


def main(journeys, seconds_per_journey=60):
    """The command line of a journey script:
        script.py <tessaro executable> <data folder> [journey name ...]
    runs every journey (or the ones named), each in a process of its own, and
    ends with "N passed, M failed"; the status is 0 only when nothing failed."""
    args = sys.argv[1:]
    if "--journey" in args:
        position = args.index("--journey")
        wanted = args[position + 1]
        executable, data_dir = args[:2]
        function = next(f for f in journeys if f.__name__ == wanted)
        run_one(function, executable, data_dir)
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
