#!/usr/bin/python3
"""Journeys through Tessaro as a person used to desktop programs goes, under a
real window manager (openbox), with the keyboard through xdotool, window states
through xprop and the program through the accessibility bus (AT-SPI): Ctrl+F6
brings forward the window it activates, the welcome screen too; at any zoom
every control stays within reach; the licence window is a dialog of fixed size
to the window manager; message boxes show their caption whole; a dark desktop
theme leaves no light patches and keeps the option circles visible; both links
open their address for a screen reader as a button does.

Usage:
    /usr/bin/python3 tests/e2e/test_desktop_habits.py \\
        <tessaro executable> <folder with the shipped data files> [journey ...]

Each journey runs in a process of its own, on an X server and buses of its
own. Screenshots of failures go to $E2E_ARTIFACTS, or the current folder. The
last line printed is "N passed, M failed"; the exit status is 0 only when
every check passed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import (STARTUP_SECONDS, ABOUT_CAPTION, ACCEPT_OPTION, CHILD_MENU,  # noqa: E402
                     FRAME_MENU, HELP_CAPTION, SETUP_MENU, JourneyError, settle, wait_until)
from test_window_manager_and_accessibility import (SETTLE_SECONDS,  # noqa: E402
                                                   active_child_name, track_name)

WELCOME_CYAN = (192, 255, 255)
DECLINE_OPTION = "I do not accept terms of the  License."
NO_SYSTEM_INFORMATION = "System Information Is Unavailable At This Time"
WINNER = re.compile(r"The winner is  [1-8]")
# A race at the journeys' pace, to its winner, on a busy machine.
RACE_SECONDS = 180
# The links, by the address they show.
CATALOGUE_LINK = r"http://\S+/orlevant/educat\.php"
HOME_PAGE_LINK = r"http://[^/\s]+"

# A dark desktop theme: GTK's Adwaita in its dark variant, which Qt takes
# through its GTK platform theme. GTK's own accessibility bridge stays out, so
# that the program reaches the bus through Qt's alone.
DARK_THEME = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "NO_AT_BRIDGE": "1"}
# The contrast that the parts of a control need against what is around them,
# by the accessibility guidelines.
PARTS_CONTRAST = 3.0
# A pixel is part of something drawn on a title bar when its channels differ
# from the bar's own colour by this much in all.
DRAWN_DIFFERENCE = 60


# -- colours --------------------------------------------------------------------

def luminance(colour):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4

    red, green, blue = colour
    return 0.2126 * channel(red) + 0.7152 * channel(green) + 0.0722 * channel(blue)


def contrast(first, second):
    """The contrast ratio of two colours, as the accessibility guidelines count it."""
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


# -- what the window manager draws ---------------------------------------------------

def title_bar(session, top):
    """The window manager's title bar over one of the program's top-level
    windows: (x, y, width, height) on the screen, its frame's top edge
    included."""
    window = wait_until(lambda: session.x_window(top), what=f"{session.describe(top)} has an "
                        "X window", session=session)
    left, right, height, _ = session.frame_extents(window)
    x, y, width, _ = session.extents(top)
    return (x - left, y - height, width + left + right, height)


def drawn_columns(picture, rect):
    """What is drawn on a title bar, column by column: for each column of the
    rectangle, a tuple of the rows whose pixel differs from the commonest colour
    of its row, which is the bar's own."""
    x0, y0, width, height = rect
    rows = []
    for y in range(y0, y0 + height):
        colours = [picture.pixel(x, y) for x in range(x0, x0 + width)]
        bar = max(set(colours), key=colours.count)
        rows.append([sum(abs(a - b) for a, b in zip(colour, bar)) > DRAWN_DIFFERENCE
                     for colour in colours])
    return [tuple(row[x] for row in rows) for x in range(width)]


def drawn_runs(columns, gap=2):
    """The runs of columns with something drawn, joined across gaps of up to
    `gap` blank columns: [(first, last)]."""
    runs = []
    for x, column in enumerate(columns):
        if any(column):
            if runs and x - runs[-1][1] <= gap + 1:
                runs[-1][1] = x
            else:
                runs.append([x, x])
    return [tuple(run) for run in runs]


def title_bar_buttons(session, top):
    """The centres of the buttons at the right end of a window's title bar,
    left to right: openbox ends its title bar in the minimise, maximise and
    close buttons, each a square drawn in a frame of its own."""
    rect = title_bar(session, top)
    runs = [run for run in drawn_runs(drawn_columns(session.capture(), rect))
            if run[1] - run[0] >= 7]
    return [(rect[0] + (first + last) // 2, rect[1] + rect[3] // 2) for first, last in runs[-3:]]


def caption_drawn(session, box):
    """A window's caption as its title bar shows it: the widest thing drawn
    there, as its columns."""
    columns = drawn_columns(session.capture(), title_bar(session, box))
    first, last = max(drawn_runs(columns), key=lambda run: run[1] - run[0])
    return columns[first:last + 1]


class StateSpy:
    """Watches the ICCCM states (Normal, Iconic, Withdrawn) that the window
    manager gives a window, as xprop -spy reports them, however briefly each
    lasts. A context manager: leaving the block ends the watch."""

    def __init__(self, session, window):
        self.log = tempfile.TemporaryFile()
        self.spy = subprocess.Popen(["xprop", "-spy", "-id", str(window), "WM_STATE"],
                                    env=session.desktop.env, stdout=self.log,
                                    stderr=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        harness.end_process(self.spy)
        self.log.close()
        return False

    def states(self):
        """The states seen so far, in order."""
        self.log.seek(0)
        return re.findall(r"window state: (\w+)", self.log.read().decode(errors="replace"))


# -- the program's windows ---------------------------------------------------------

def welcome_in_front(session, area):
    """Whether the welcome screen's light cyan fills the frame's area, but for
    its lines of text."""
    return session.capture().share(area, WELCOME_CYAN) >= 0.95


def fills(inner, outer, slack=2):
    return inner is not None and all(abs(a - b) <= slack for a, b in zip(inner, outer))


def press_ctrl_f6_until(session, name, presses):
    """Presses Ctrl+F6 until the frame's caption names the child `name`, at
    most `presses` times; returns whether it came."""
    for _ in range(presses):
        before = session.frame().name
        session.key("ctrl+F6")
        settle(lambda: session.frame().name != before)
        if active_child_name(session) == name:
            return True
    return False


def focused_control(session, window):
    """The control of a window that has the keyboard focus, or None."""
    return next((node for node in session.find_all(root=window, showing=True)
                 if node is not window and "focused" in session.states(node)), None)


def focused_name(session, window):
    """The accessible name of the control with the focus, or None."""
    control = focused_control(session, window)
    return None if control is None else control.name


def viewport(session, window):
    """The part of a window's client area that shows its design: the client
    area but for the scroll bars that show."""
    x, y, width, height = session.client_area(window)
    for bar in session.find_all("scroll bar", root=window, showing=True):
        _, _, bar_width, bar_height = session.extents(bar)
        if bar_height > bar_width:
            width -= bar_width
        else:
            height -= bar_height
    return (x, y, width, height)


def in_view(place, view):
    """Whether a control is in view: whole where it fits, else from its top
    left corner."""
    x, y, width, height = place
    vx, vy, vwidth, vheight = view
    right = x + min(width, vwidth)
    bottom = y + min(height, vheight)
    return vx <= x and vy <= y and right <= vx + vwidth and bottom <= vy + vheight


def accept_licence(session, licence):
    session.do_action(session.wait_for("radio button", ACCEPT_OPTION, root=licence))
    session.press("push button", "Next >", root=licence)
    session.wait_mdi_child("Welcome", STARTUP_SECONDS)


# -- journeys ------------------------------------------------------------------------

def open_race_window(session):
    session.press_menu("Start")
    return track_name(session), 2


def open_general_help(session):
    session.press_menu("Help")
    return HELP_CAPTION, 2


def open_setup_help(session):
    session.press_menu("SetUp")
    session.wait_mdi_child("SetUp")
    session.wait_menu(SETUP_MENU)
    session.press_menu("Help")
    return HELP_CAPTION, 3


def close_all_but_the_welcome_screen(session):
    while [child for child in session.mdi_children() if child.name != "Welcome"]:
        settle(lambda: session.menu() in (CHILD_MENU, SETUP_MENU))
        if session.menu() not in (CHILD_MENU, SETUP_MENU):
            raise JourneyError(f"no Exit to close the windows left: {session.menu()}")
        count = len(session.mdi_children())
        session.press_menu("Exit")
        wait_until(lambda: len(session.mdi_children()) < count, what="a window closes",
                   session=session)


# What Ctrl+F6 goes round: the window opened over the welcome screen, how it is
# opened, and the case.
CTRL_F6_CASES = [
    ("the race window", open_race_window),
    ("the general help window", open_general_help),
    ("the setup help window, which has no control box", open_setup_help),
]


def journey_ctrl_f6_brings_forward_what_it_activates(journey):
    """From a maximised window, Ctrl+F6 to the welcome screen shows the welcome
    screen, maximised, with its caption and the frame's menu; Ctrl+F6 back
    brings the window forward again, maximised, with its own menu."""
    with journey.session() as session:
        session.wait_mdi_child("Welcome")
        area = session.extents(session.mdi_area())
        for case, opener in CTRL_F6_CASES:
            session.wait_menu(FRAME_MENU)
            name, windows = opener(session)
            window = session.wait_mdi_child(name)
            wait_until(lambda: fills(session.extents(window), area), what=f"{case} opens "
                       "maximised", session=session)
            own_menu = session.menu()
            session.wait_input_focus(session.frame(), "the frame")

            reached = press_ctrl_f6_until(session, "Welcome", windows)
            settle(lambda: welcome_in_front(session, area))
            journey.check(f"from {case}, Ctrl+F6 to the welcome screen shows it in front, "
                          "maximised, with its caption and the frame's menu",
                          reached and welcome_in_front(session, area)
                          and session.menu() == FRAME_MENU,
                          f'caption "{session.frame().name}", menu {session.menu()}, cyan '
                          f"share {session.capture().share(area, WELCOME_CYAN):.2f}")

            reached = press_ctrl_f6_until(session, name, windows)
            window = session.mdi_child(name)
            settle(lambda: window is not None and fills(session.extents(window), area)
                   and session.capture().share(area, WELCOME_CYAN) < 0.1)
            journey.check(f"Ctrl+F6 back to {case} brings it forward, maximised, with its own "
                          "menu",
                          reached and window is not None and fills(session.extents(window), area)
                          and session.capture().share(area, WELCOME_CYAN) < 0.1
                          and session.menu() == own_menu,
                          f'caption "{session.frame().name}", menu {session.menu()}, window at '
                          f"{None if window is None else session.extents(window)} in {area}")
            close_all_but_the_welcome_screen(session)


# The windows zoomed: how each opens, the zoom steps, and the case.
ZOOM_CASES = [
    ("the race window at 200 %", "Start", 3),
    ("the setup window at 250 %", "SetUp", 4),
]


def journey_every_control_within_reach_at_any_zoom(journey):
    """Zoomed in until its design no longer fits, a window shows scroll bars,
    and every control that Tab reaches comes into view; Ctrl+0 brings the
    design back as it was, without scroll bars; Ctrl+F fits the race course
    again."""
    with journey.session() as session:
        session.wait_mdi_child("Welcome")
        for case, opener, steps in ZOOM_CASES:
            session.wait_menu(FRAME_MENU)
            session.press_menu(opener)
            name = track_name(session) if opener == "Start" else opener
            window = session.wait_mdi_child(name)
            first = wait_until(lambda: focused_control(session, window),
                               what=f"a control of {case} has the focus", session=session)
            designed = session.extents(first)
            session.wait_input_focus(session.frame(), "the frame")
            for _ in range(steps):
                session.key("ctrl+equal")
            settle(lambda: session.find("scroll bar", root=window, showing=True) is not None)
            view = viewport(session, window)
            journey.check(f"{case}: what no longer fits can be scrolled to",
                          session.find("scroll bar", root=window, showing=True) is not None,
                          f"{session.describe(first)} from {designed} to "
                          f"{session.extents(first)}, the design shown at {view}")

            out_of_view = []
            stops = 0
            while stops == 0 or focused_name(session, window) != first.name:
                control = focused_control(session, window)
                if control is None or stops > 20:
                    raise JourneyError(f"Tab lost the focus in {case} after {stops} presses")
                view = viewport(session, window)
                if not in_view(session.extents(control), view):
                    out_of_view.append((control.name, session.extents(control), view))
                session.key("Tab")
                stops += 1
                settle(lambda: focused_name(session, window) != control.name)
            journey.check(f"{case}: each of the {stops} controls that Tab reaches comes into view",
                          not out_of_view, f"out of view in {view}: {out_of_view}")

            session.key("ctrl+0")
            settle(lambda: session.find("scroll bar", root=window, showing=True) is None
                   and session.extents(first) == designed)
            journey.check(f"{case}: Ctrl+0 brings the design back as it was, without scroll bars",
                          session.find("scroll bar", root=window, showing=True) is None
                          and session.extents(first) == designed,
                          f"{session.describe(first)} at {session.extents(first)}, designed at "
                          f"{designed}")
            if opener == "Start":
                for _ in range(steps):
                    session.key("ctrl+equal")
                session.key("ctrl+f")
                last = session.wait_for("text", "Odds of horse 8", root=window)
                view = session.client_area(window)
                settle(lambda: session.find("scroll bar", root=window, showing=True) is None
                       and in_view(session.extents(last), view))
                journey.check(f"{case}: Ctrl+F fits the whole course to the window again",
                              session.find("scroll bar", root=window, showing=True) is None
                              and in_view(session.extents(last), view),
                              f"last odds box at {session.extents(last)} in {view}")
            close_all_but_the_welcome_screen(session)


def journey_licence_is_a_fixed_dialog(journey):
    """The licence window reaches the window manager as a dialog that cannot
    be maximised or resized; its maximise button does nothing, and minimised
    it comes straight back, for it is the program's only window."""
    with journey.session(files={"agree.dat": b"no\r\n"}) as session:
        licence = wait_until(lambda: session.top_level("License"), STARTUP_SECONDS,
                             'a window named "License" shows', session=session)
        window = wait_until(lambda: session.x_window(licence), what="the licence window is "
                            "on the screen", session=session)
        place = session.extents(licence)
        types = session.atoms(window, "_NET_WM_WINDOW_TYPE")
        journey.check("the licence window is a dialog to the window manager",
                      types[:1] == ["_NET_WM_WINDOW_TYPE_DIALOG"], types)
        actions = session.atoms(window, "_NET_WM_ALLOWED_ACTIONS")
        journey.note(f"the window manager allows {actions}")
        offered = [action for action in actions if action in (
            "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
            "_NET_WM_ACTION_RESIZE")]
        journey.check("the window manager offers neither to maximise nor to resize it",
                      not offered, offered)

        def buttons():
            found = title_bar_buttons(session, licence)
            journey.check("the title bar ends in three buttons", len(found) == 3, found)
            return found if len(found) == 3 else None

        def back():
            return (session.wm_state(window) == "Normal"
                    and "_NET_WM_STATE_HIDDEN" not in session.atoms(window, "_NET_WM_STATE")
                    and session.top_level("License") is not None)

        found = buttons()
        if found is None:
            return
        with StateSpy(session, window) as spy:
            session.click(*found[0])
            settle(lambda: "Iconic" in spy.states())
            settle(back)
            seen = spy.states()
        journey.check("its minimise button minimises it, and it comes straight back where it "
                      "was: it is the program's only window",
                      "Iconic" in seen and back() and session.extents(licence) == place
                      and session.alive() and session.frame() is None,
                      f"states seen {seen}, now {session.wm_state(window)} "
                      f"{session.atoms(window, '_NET_WM_STATE')} at {session.extents(licence)}, "
                      f"{session.describe_exit()}")
        if not back():
            return

        found = buttons()
        if found is None:
            return
        session.click(*found[1])
        session.pause(SETTLE_SECONDS)
        state = session.atoms(window, "_NET_WM_STATE")
        journey.check("its maximise button leaves it as it was",
                      not [atom for atom in state if "MAXIMIZED" in atom]
                      and session.extents(licence) == place,
                      f"state {state}, at {session.extents(licence)} (was {place})")


def journey_message_boxes_show_their_caption_whole(journey):
    """The last call for bets and the winner's message show their caption
    "Tessaro" in the title bar as whole as the wide message of the About box's
    "System Info..." does."""
    with journey.session(files={"speed.dat": b".002\r\n"}) as session:
        session.wait_mdi_child("Welcome")
        session.press_menu("About")
        about = session.wait_mdi_child(ABOUT_CAPTION)
        session.press("push button", "System Info...", root=about)
        box, text = session.wait_message_box()
        settle(lambda: session.has_input_focus(box))
        whole = caption_drawn(session, box)
        journey.note(f"the caption drawn whole in the box {text!r} at {session.extents(box)}: "
                     f"{len(whole)} columns")
        session.answer_message_box()
        session.press("push button", "OK", root=about)
        session.wait_mdi_child_gone(ABOUT_CAPTION)

        session.wait_menu(FRAME_MENU)
        session.press_menu("Start")
        race = session.wait_mdi_child(track_name(session))
        session.press("push button", "Start Race", root=race)
        for message in ("Last Call for Bets!", WINNER):
            box, text = session.wait_message_box(RACE_SECONDS)
            settle(lambda: session.has_input_focus(box))
            drawn = caption_drawn(session, box)
            said = message.fullmatch(text) if isinstance(message, re.Pattern) else text == message
            journey.check(f'the box "{text}" shows its caption whole',
                          said and drawn == whole,
                          f"box at {session.extents(box)}, caption drawn {len(drawn)} columns "
                          f"wide, whole it is {len(whole)}")
            session.answer_message_box()


def journey_dark_theme_without_patches(journey):
    """Under a dark desktop theme the licence window's option circles stand
    out from the window, and the About box's labels, the empty one among them,
    stand on the box's own face, without patches of another colour."""
    with journey.session(files={"agree.dat": b"no\r\n"}, env=DARK_THEME) as session:
        licence = wait_until(lambda: session.top_level("License"), STARTUP_SECONDS,
                             'a window named "License" shows', session=session)
        place = session.extents(licence)
        accept = session.wait_for("radio button", ACCEPT_OPTION, root=licence)
        settle(lambda: session.capture().pixel(place[0] + 4, place[1] + place[3] - 4)
               != (0, 0, 0))
        picture = session.capture()
        face = picture.pixel(place[0] + 4, place[1] + place[3] - 4)
        if not journey.check("the desktop's theme is dark", luminance(face) < 0.2, face):
            return
        for option in (ACCEPT_OPTION, DECLINE_OPTION):
            x, y, width, height = session.extents(session.wait_for("radio button", option,
                                                                   root=licence))
            # The circle stands at the button's left end, as high as the button.
            most = max(contrast(picture.pixel(px, py), face)
                       for px in range(x, x + height) for py in range(y, y + height))
            journey.check(f'the circle of the option "{option}" stands out from the dark window',
                          most >= PARTS_CONTRAST, f"at most {most:.2f} to 1 against {face}")

        accept_licence(session, licence)
        session.wait_menu(FRAME_MENU)
        session.press_menu("About")
        about = session.wait_mdi_child(ABOUT_CAPTION)
        client = session.client_area(about)
        settle(lambda: session.capture().pixel(client[0] + 3, client[1] + client[3] - 3)
               != (0, 0, 0))
        picture = session.capture()
        face = picture.pixel(client[0] + 3, client[1] + client[3] - 3)
        for label in session.find_all("label", root=about, showing=True):
            rect = session.extents(label)
            colour, share = picture.commonest(rect)
            what = repr(label.name) if label.name else f"the empty label at {rect}"
            journey.check(f"the About box's label {what} stands on the box's face",
                          colour == face,
                          f"commonest colour {colour} ({share:.0%}), the box's face {face}")


def press_link(journey, session, window, link, asked):
    """Presses a link as a screen reader does: the desktop is asked to open
    exactly its address, and the window's focus stays where it was."""
    focus = focused_name(session, window)
    before = len(asked())
    session.do_action(link, "press")
    wait_until(lambda: len(asked()) > before, what=f"the desktop is asked to open {link.name}",
               session=session)
    journey.check(f"pressing the link {link.name!r} opens exactly its address",
                  asked()[before:] == [link.name], asked()[before:])
    journey.check(f"the link {link.name!r} takes no focus: the window's focus stays where it "
                  "was",
                  "focusable" not in session.states(link)
                  and focused_name(session, window) == focus,
                  f"{sorted(session.states(link))}, focus on {focused_name(session, window)!r} "
                  f"(was {focus!r})")


def journey_links_open_for_a_screen_reader(journey):
    """Each blue link offers a screen reader the press action that a button
    has, and pressing it opens exactly the address it shows; the link takes
    no focus, so the window's focus stays where it was."""
    browser = tempfile.mkdtemp(prefix="tessaro-e2e-browser-")
    opened = os.path.join(browser, "opened")
    # A stand-in for the desktop's opener of web addresses, which writes down
    # what it was asked to open.
    with open(os.path.join(browser, "xdg-open"), "w") as script:
        script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{opened}'\n")
    os.chmod(os.path.join(browser, "xdg-open"), 0o755)

    def asked():
        if not os.path.exists(opened):
            return []
        with open(opened) as lines:
            return lines.read().splitlines()

    try:
        path = browser + ":/usr/local/bin:/usr/bin:/bin"
        with journey.session(env={"PATH": path}) as session:
            session.wait_mdi_child("Welcome")
            for caption, opener, address, closer in (
                    (HELP_CAPTION, "Help", CATALOGUE_LINK, "Exit"),
                    (ABOUT_CAPTION, "About", HOME_PAGE_LINK, "OK")):
                session.wait_menu(FRAME_MENU)
                session.press_menu(opener)
                window = session.wait_mdi_child(caption)
                link = wait_until(lambda: next((node for node in session.find_all(
                    "label", root=window, showing=True)
                    if re.fullmatch(address, node.name or "")), None),
                    what=f"the link of the window {caption!r} shows", session=session)
                actions = link.queryAction()
                names = [actions.getName(index).lower() for index in range(actions.nActions)]
                if journey.check(f"the link {link.name!r} offers a screen reader the press "
                                 "action of a button", "press" in names, names):
                    press_link(journey, session, window, link, asked)
                if closer == "OK":
                    session.press("push button", "OK", root=window)
                else:
                    session.wait_menu(CHILD_MENU)
                    session.press_menu("Exit")
                session.wait_mdi_child_gone(caption)
    finally:
        shutil.rmtree(browser, ignore_errors=True)


JOURNEYS = [
    journey_ctrl_f6_brings_forward_what_it_activates,
    journey_every_control_within_reach_at_any_zoom,
    journey_licence_is_a_fixed_dialog,
    journey_message_boxes_show_their_caption_whole,
    journey_dark_theme_without_patches,
    journey_links_open_for_a_screen_reader,
]

if __name__ == "__main__":
    sys.exit(harness.main(JOURNEYS))
