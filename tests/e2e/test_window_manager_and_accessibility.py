#!/usr/bin/python3
"""Journeys through Tessaro under a real window manager (openbox) and through
the accessibility bus (AT-SPI), as keyboard and screen reader users go: every
window is announced as a window under its caption; a child window's Exit,
reached by a screen reader while a message box of that window is open, does
not bring the program down; the frame's child windows keep usable sizes as
they are restored, minimised and dragged; the licence window and the frame
answer the keyboard; F11 shows the frame full screen and the race course,
fitted to its window, follows it.

Usage:
    /usr/bin/python3 tests/e2e/test_window_manager_and_accessibility.py \\
        <tessaro executable> <folder with the shipped data files> [journey ...]

Each journey runs in a process of its own, on an X server and buses of its
own. Screenshots of failures go to $E2E_ARTIFACTS, or the current folder. The
last line printed is "N passed, M failed"; the exit status is 0 only when
every check passed.
"""

import os
import re
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import (STARTUP_SECONDS, STEP_SECONDS, WINDOW_ROLES, JourneyError,  # noqa: E402
                     settle, wait_until)
from harness import (ABOUT_CAPTION, ACCEPT_OPTION, CHILD_MENU, FRAME_MENU,  # noqa: E402
                     HELP_CAPTION, SETUP_MENU)

# The frame's caption, alone or naming its maximised active child.
FRAME_CAPTION = re.compile(r"^Tessaro( - \[(?P<child>.+)\])?$")

# A child window restored from maximised or minimised must be at least this
# big to be usable; a minimised one is a title bar stub lower than this.
USABLE_SIZE = (300, 200)
STUB_HEIGHT = 60
# How far the About box's bottom right corner is dragged.
DRAG = (150, 150)
# How long the program is watched for a late crash or change after a step.
SETTLE_SECONDS = 1.5


# -- helpers of these journeys --------------------------------------------------

def track_name(session):
    """The race window's caption: the track name, line 9 of horse.dat."""
    line = session.read_file("horse.dat").split(b"\r\n")[8].decode("cp1252")
    return line[1:-1] if line.startswith('"') and line.endswith('"') else line


def x_titles(session):
    """The titles of the program's top-level windows, as the X server has them."""
    return [session.xdotool("getwindowname", window, check=False).strip()
            for window in session.program_windows()]


def check_window(journey, session, kind, caption, node):
    """A window must be announced as a window, under its caption."""
    what = f'the {kind} "{caption}" is announced as a window named by its caption'
    if node is None:
        seen = [(child.getRoleName(), child.name)
                for child in session.top_levels() + session.mdi_children()]
        journey.check(what, False, f"no window of that name; windows seen: {seen}")
        return
    role = node.getRoleName()
    journey.note(f'{kind} "{node.name}": role "{role}"')
    journey.check(what, role in WINDOW_ROLES, f'role "{role}"')


def watch_alive(session, seconds=SETTLE_SECONDS):
    """Whether the program still runs after watching it for a while."""
    return session.wait_exit(seconds) is None


def end_by_frame_exit(journey, session, case=None):
    """The frame's Exit ends the program with status 0."""
    session.wait_menu(FRAME_MENU)
    session.press_menu("Exit")
    status = session.wait_exit()
    journey.check(f"{case + ': ' if case else ''}the frame's Exit ends the program with exit "
                  "status 0", status == 0, session.describe_exit())


def extents_of(session, node):
    return None if node is None else session.extents(node)


def fills(inner, outer, slack=2):
    """Whether a rectangle (x, y, width, height) covers another, to a few pixels."""
    return inner is not None and outer is not None and all(
        abs(a - b) <= slack for a, b in zip(inner, outer))


def usable(extents):
    return extents is not None and extents[2] >= USABLE_SIZE[0] and extents[3] >= USABLE_SIZE[1]


def active_child_name(session):
    """The child the frame's caption names: the active one, when maximised."""
    frame = session.frame()
    match = FRAME_CAPTION.match(frame.name) if frame is not None else None
    return match.group("child") if match else None


def tab_until_focused(session, node, what, presses=8):
    """Presses Tab until the node has the keyboard focus; returns how many
    presses it took."""
    for count in range(presses + 1):
        if "focused" in session.states(node):
            return count
        session.key("Tab")
        session.pause(0.2)
    raise JourneyError(f"{what} did not get the focus after {presses} presses of Tab")


# -- journeys ------------------------------------------------------------------

def journey_accessibility_roles(journey):
    """Every window of the program, the licence window, the frame and each of
    the frame's child windows, is announced as a window under its caption."""
    with journey.session(files={"agree.dat": b"no\r\n"}) as session:
        licence = wait_until(lambda: session.top_level("License"), STARTUP_SECONDS,
                             'a window named "License" shows', session=session)
        check_window(journey, session, "licence window", "License", licence)
        journey.check("the licence window's accessible name is its title on the screen",
                      licence.name in x_titles(session), x_titles(session))
        session.do_action(session.wait_for("radio button", ACCEPT_OPTION, root=licence))
        session.press("push button", "Next >", root=licence)

        session.wait_frame()
        welcome = session.wait_mdi_child("Welcome")
        frame = session.frame()
        journey.note(f'frame "{frame.name}": role "{frame.getRoleName()}"')
        journey.check("the frame is announced as a window named by its caption",
                      frame.getRoleName() in WINDOW_ROLES and FRAME_CAPTION.match(frame.name)
                      and frame.name in x_titles(session),
                      f'role "{frame.getRoleName()}", name "{frame.name}", '
                      f"titles on the screen {x_titles(session)}")
        check_window(journey, session, "welcome screen", "Welcome", welcome)

        def open_child(kind, caption, menu_showing, opener):
            session.wait_menu(menu_showing)
            session.press_menu(opener)
            check_window(journey, session, kind, caption, session.wait_mdi_child(caption))

        def close_child(caption, own_menu):
            session.wait_menu(own_menu)
            session.press_menu("Exit")
            session.wait_mdi_child_gone(caption)

        track = track_name(session)
        open_child("race window", track, FRAME_MENU, "Start")
        close_child(track, CHILD_MENU)
        open_child("setup window", "SetUp", FRAME_MENU, "SetUp")
        open_child("setup help window", HELP_CAPTION, SETUP_MENU, "Help")
        close_child(HELP_CAPTION, CHILD_MENU)
        close_child("SetUp", SETUP_MENU)
        open_child("general help window", HELP_CAPTION, FRAME_MENU, "Help")
        close_child(HELP_CAPTION, CHILD_MENU)

        session.wait_menu(FRAME_MENU)
        session.press_menu("About")
        about = session.wait_mdi_child(ABOUT_CAPTION)
        check_window(journey, session, "About box", ABOUT_CAPTION, about)
        session.press("push button", "OK", root=about)
        session.wait_mdi_child_gone(ABOUT_CAPTION)

        end_by_frame_exit(journey, session)


def refuse_a_horse_speed(session, window):
    """Types a horse speed that is not a number and files it."""
    speed = session.wait_for("text", "Horse Speed", root=window)
    session.focus(speed)
    wait_until(lambda: "focused" in session.states(speed),
               what="the Horse Speed box has the keyboard focus", session=session)
    session.key("ctrl+a")
    session.type_text("fast")
    wait_until(lambda: session.text_of(speed) == "fast", what='the Horse Speed box holds "fast"',
               session=session)
    session.press("push button", "File SetUp Information", root=window)


def start_a_race(session, window):
    session.press("push button", "Start Race", root=window)


def race_to_the_finish(session, window):
    """Starts a race and answers the last call; the race runs to its winner."""
    session.press("push button", "Start Race", root=window)
    session.answer_message_box()


# The message boxes of child windows: what the case is, the frame's menu item
# that opens the window, the window's own menu, what opens the box, what the
# box says, and the settings files of the run.
MESSAGE_BOX_CASES = [
    ("the setup window's refusal of a horse speed", "SetUp", SETUP_MENU, refuse_a_horse_speed,
     "Horse Speed", {}),
    ("the race window's last call for bets", "Start", CHILD_MENU, start_a_race,
     "Last Call for Bets!", {"speed.dat": b".002\r\n"}),
    ("the race window's winner", "Start", CHILD_MENU, race_to_the_finish, "The winner is",
     {"speed.dat": b".002\r\n"}),
]


def journey_child_exit_while_message_box_open(journey):
    """A screen reader reaches a child window's menu while a message box of
    that window is open, where a mouse or keyboard user cannot: the window's
    "Exit" there, then OK on the box, must leave the program running with the
    window closed and the welcome screen showing, and the frame's Exit must
    still end it cleanly. Each case runs the program afresh."""
    for case, opener, own_menu, open_box, message_part, files in MESSAGE_BOX_CASES:
        with journey.session(files=files) as session:
            session.wait_mdi_child("Welcome")
            caption = track_name(session) if opener == "Start" else opener
            session.press_menu(opener)
            open_box(session, session.wait_mdi_child(caption))
            _, message = session.wait_message_box()
            journey.check(f"{case}: the message box says {message_part!r}",
                          message_part in message, message)

            session.wait_menu(own_menu)
            session.press_menu("Exit")
            journey.check(f"{case}: the program runs on after the window's Exit with the box "
                          "open", watch_alive(session), session.describe_exit())
            box = session.message_box()
            if box is not None:
                session.do_action(session.find("push button", "OK", root=box[0]))
            survived = watch_alive(session)
            journey.check(f"{case}: the program runs on after OK on the box", survived,
                          session.describe_exit())
            if not survived:
                continue
            children = [child.name for child in session.mdi_children()]
            journey.check(f"{case}: the window is closed, the welcome screen shows and no "
                          "message box follows",
                          caption not in children and "Welcome" in children
                          and session.message_box() is None,
                          f"children {children}, message box {session.message_box()}")
            end_by_frame_exit(journey, session, case)


def journey_child_window_sizes_under_window_manager(journey):
    """Under openbox the frame opens maximised; the race window's restore
    button gives it a usable size while the welcome screen stays maximised
    behind it; a minimised race window comes back by a double click on its
    title bar; the welcome screen fills the frame again once the race window
    is gone; the About box keeps its size when its corner is dragged."""
    with journey.session() as session:
        session.wait_mdi_child("Welcome")
        width, height = session.screen_size()

        def frame_maximised():
            x, y, w, h = session.extents(session.frame())
            return x == 0 and w == width and y + h == height and h >= height - STUB_HEIGHT

        settle(frame_maximised)
        journey.check("the frame opens maximised", frame_maximised(),
                      f"frame at {extents_of(session, session.frame())} on a {width}x{height} "
                      f"screen; its X window at "
                      f"{[session.window_geometry(w) for w in session.program_windows()]}")

        area = session.extents(session.mdi_area())
        track = track_name(session)

        def welcome():
            return extents_of(session, session.mdi_child("Welcome"))

        def race():
            return extents_of(session, session.mdi_child(track))

        def open_race_window_maximised():
            session.wait_menu(FRAME_MENU)
            session.press_menu("Start")
            session.wait_mdi_child(track)
            wait_until(lambda: fills(race(), area), STEP_SECONDS,
                       "the race window opens maximised", session=session)
            buttons = session.mdi_buttons()
            journey.check("the maximised race window puts its minimise, restore and close "
                          "buttons at the right end of the menu bar", len(buttons) == 3, buttons)
            return buttons

        def close_race_window(when):
            session.wait_menu(CHILD_MENU)
            session.press_menu("Exit")
            session.wait_mdi_child_gone(track)
            settle(lambda: fills(welcome(), area))
            journey.check(f"the welcome screen fills the frame after the race window's Exit "
                          f"{when}", fills(welcome(), area), f"{welcome()} in the area {area}")

        buttons = open_race_window_maximised()
        if buttons:
            session.click(*buttons[1])
            settle(lambda: not fills(race(), area))
            journey.note(f"race window restored: {race()} in the area {area}")
            journey.check("the restore button gives the race window a usable size",
                          usable(race()) and not fills(race(), area), race())
            journey.check("the welcome screen stays maximised behind the restored race window",
                          fills(welcome(), area), welcome())
        close_race_window("once restored")

        buttons = open_race_window_maximised()
        if buttons:
            session.click(*buttons[0])
            settle(lambda: race()[3] < STUB_HEIGHT)
            stub = race()
            journey.note(f"race window minimised: {stub}")
            if journey.check("the minimise button leaves a title bar stub",
                             stub is not None and stub[3] < STUB_HEIGHT, stub):
                session.click(stub[0] + stub[2] // 2, stub[1] + stub[3] // 2, repeat=2)
                settle(lambda: usable(race()))
                journey.check("a double click on the stub's title bar brings the race window "
                              "back at a usable size", usable(race()), race())
        close_race_window("once minimised and brought back")

        session.wait_menu(FRAME_MENU)
        session.press_menu("About")
        before = session.extents(session.wait_mdi_child(ABOUT_CAPTION))
        corner = (before[0] + before[2] - 2, before[1] + before[3] - 2)
        session.drag(corner, (corner[0] + DRAG[0], corner[1] + DRAG[1]))
        session.pause(0.5)
        after = session.extents(session.wait_mdi_child(ABOUT_CAPTION))
        journey.note(f"About box before the drag {before}, after {after}")
        journey.check("dragging the About box's corner does not resize it",
                      after[2:] == before[2:], f"{before[2]}x{before[3]} -> {after[2]}x{after[3]}")


def journey_licence_keyboard(journey):
    """In the licence window, Return and Escape in the licence text do
    nothing; once the accept option is chosen and "Next >" reached by Tab,
    Return accepts as a click does."""
    with journey.session(files={"agree.dat": b"no\r\n"}) as session:
        licence = wait_until(lambda: session.top_level("License"), STARTUP_SECONDS,
                             'a window named "License" shows', session=session)
        text = session.wait_for("text", "License text", root=licence)
        wait_until(lambda: "focused" in session.states(text), STEP_SECONDS,
                   "the licence text has the keyboard focus", session=session)
        for key in ("Return", "Escape"):
            session.key(key)
            alive = watch_alive(session, 1.0)
            still_open = alive and session.top_level("License") is not None \
                and session.frame() is None
            journey.check(f"{key} in the licence text leaves the licence window open",
                          still_open and session.read_file("agree.dat") == b"no\r\n",
                          f"{session.describe_exit()}, agree.dat {session.read_file('agree.dat')}")
            if not alive:
                return

        accept = session.wait_for("radio button", ACCEPT_OPTION, root=licence)
        presses = tab_until_focused(session, accept, "the accept option")
        journey.check("Tab from the licence text goes to the accept option first", presses == 1,
                      f"{presses} presses")
        session.key("space")
        settle(lambda: "checked" in session.states(accept))
        journey.check("Space chooses the focused accept option",
                      "checked" in session.states(accept), sorted(session.states(accept)))
        next_button = session.wait_for("push button", "Next >", root=licence)
        presses = tab_until_focused(session, next_button, '"Next >"')
        journey.note(f'"Next >" reached by {presses} presses of Tab from the accept option')
        session.key("Return")
        settle(lambda: session.read_file("agree.dat") == b"yes\r\n")
        journey.check('Return on "Next >" records the acceptance in agree.dat',
                      session.read_file("agree.dat") == b"yes\r\n",
                      session.read_file("agree.dat"))
        settle(lambda: session.alive() and session.frame() is not None)
        journey.check('Return on "Next >" opens the frame',
                      session.alive() and session.frame() is not None, session.describe_exit())


def journey_frame_keyboard(journey):
    """Ctrl+F4 closes the active child window that has a close box and leaves
    the welcome screen alone; Ctrl+F6 activates the next child window."""
    with journey.session() as session:
        session.wait_mdi_child("Welcome")
        session.wait_menu(FRAME_MENU)
        session.key("ctrl+F4")
        alive = watch_alive(session, 1.0)
        journey.check("Ctrl+F4 leaves the welcome screen and the program alone",
                      alive and session.mdi_child("Welcome") is not None,
                      session.describe_exit())
        session.require_alive("after Ctrl+F4 on the welcome screen")

        session.press_menu("Help")
        session.wait_mdi_child(HELP_CAPTION)
        session.wait_menu(CHILD_MENU)
        session.key("ctrl+F4")
        settle(lambda: session.mdi_child(HELP_CAPTION) is None)
        children = [child.name for child in session.mdi_children()]
        journey.check("Ctrl+F4 closes the general help window and only it",
                      children == ["Welcome"], f"children {children}")
        session.require_alive("after Ctrl+F4 on the general help window")

        if session.mdi_child(HELP_CAPTION) is None:
            session.wait_menu(FRAME_MENU)
            session.press_menu("Help")
            session.wait_mdi_child(HELP_CAPTION)
        wait_until(lambda: active_child_name(session) == HELP_CAPTION, STEP_SECONDS,
                   "the general help window is the active child", session=session)
        session.key("ctrl+F6")
        settle(lambda: active_child_name(session) != HELP_CAPTION)
        journey.check("Ctrl+F6 activates the next child window",
                      active_child_name(session) not in (None, HELP_CAPTION),
                      f'frame caption "{session.frame().name}"')


def journey_big_screen(journey):
    """On a TV: F11 shows the frame full screen, Ctrl+F fits the race course
    to its window, and the course follows the window as F11 brings the frame
    back to maximised; Ctrl+0 returns to the design's size."""
    with journey.session() as session:
        session.wait_mdi_child("Welcome")
        width, height = session.screen_size()
        session.wait_menu(FRAME_MENU)
        session.press_menu("Start")
        race = session.wait_mdi_child(track_name(session))
        button = session.wait_for("push button", "Start Race", root=race)
        odds = session.wait_for("text", "Odds of horse 8", root=race)
        designed = session.extents(button)

        session.key("F11")
        settle(lambda: session.extents(session.frame()) == (0, 0, width, height))
        journey.check("F11 shows the frame over the whole screen",
                      session.extents(session.frame()) == (0, 0, width, height),
                      f"{extents_of(session, session.frame())} on a {width}x{height} screen")

        def fitted():
            x, y, w, h = session.extents(odds)
            return session.extents(button)[2] > designed[2] * 1.5 and y + h <= height

        session.key("ctrl+f")
        settle(fitted)
        journey.check("Ctrl+F fits the course to the full screen: bigger, the odds in sight",
                      fitted(), f"Start Race {designed} -> {session.extents(button)}, "
                      f"last odds box at {session.extents(odds)}")
        full = session.extents(button)

        session.key("F11")
        settle(lambda: session.extents(session.frame())[1] > 0)
        settle(lambda: session.extents(button) != full)
        x, y, w, h = session.extents(odds)
        area = session.extents(session.mdi_area())
        journey.check("F11 again brings the frame back, and the fitted course follows it",
                      session.extents(session.frame()) != (0, 0, width, height)
                      and y + h <= area[1] + area[3] and session.extents(button)[2] <= full[2],
                      f"frame {extents_of(session, session.frame())}, area {area}, "
                      f"last odds box at {(x, y, w, h)}, Start Race {session.extents(button)}")

        session.key("ctrl+0")
        settle(lambda: session.extents(button)[2:] == designed[2:])
        journey.check("Ctrl+0 returns to the design's size",
                      session.extents(button)[2:] == designed[2:],
                      f"{designed} -> {session.extents(button)}")


JOURNEYS = [
    journey_accessibility_roles,
    journey_child_exit_while_message_box_open,
    journey_child_window_sizes_under_window_manager,
    journey_licence_keyboard,
    journey_frame_keyboard,
    journey_big_screen,
]

if __name__ == "__main__":
    sys.exit(harness.main(JOURNEYS))
