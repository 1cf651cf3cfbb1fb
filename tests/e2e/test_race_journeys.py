#!/usr/bin/python3
"""Journeys through Tessaro as a user plays it, on a screen without a window
manager: the first start through the licence agreement; the setup window's
odds and track name typed, filed, read back and carried to the next race,
with the setup help on the way; a race from the last call for bets to the
winner; the general help window and the About box; the licence refused in
three ways; the frame's Exit; and settings saved later in the user's own
folder pointed out at start.

Usage:
    /usr/bin/python3 tests/e2e/test_race_journeys.py \\
        <tessaro executable> <folder with the shipped data files> [journey ...]

Controls are found by their accessible role and name and used either through
the accessibility bus or with the real mouse and keyboard, where the keys and
the focus are what is checked. Pixels are read only where what is drawn is
the point: the horses on the track, the finishing line, colours, links, and
text shown whole where the window places it. Places are in pixels at the 96
dots per inch Qt takes on Xvfb, relative to a window's client area.

Each journey runs in a process of its own, on an X server and buses of its
own. Screenshots of failures go to $E2E_ARTIFACTS, or the current folder. The
last line printed is "N passed, M failed"; the exit status is 0 only when
every check passed.
"""

import os
import re
import sys
import time

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import STEP_SECONDS, WHITE, JourneyError, settle, wait_until  # noqa: E402
from harness import (ABOUT_CAPTION, ACCEPT_OPTION, CHILD_MENU, FRAME_MENU,  # noqa: E402
                     HELP_CAPTION, SETUP_MENU)

FRAME_CAPTION = "Tessaro"
LICENCE_CAPTION = "License"
DECLINE_OPTION = "I do not accept terms of the  License."
LAST_CALL = "Last Call for Bets!"
# The number comes after two blanks: one of the text, one for its sign.
WINNER = re.compile(r"The winner is  ([1-8])")
NO_SYSTEM_INFORMATION = "System Information Is Unavailable At This Time"
HORSES = 8

TRACK_NAME = "E2E Test Downs"
OLD_ODDS = ["4", "3", "2", "2", "1", "1", "1", "1"]
# None among the old odds and each a different number, so that a box read
# after a race names the odds it was dealt.
NEW_ODDS = ["11", "12", "13", "14", "15", "16", "17", "18"]
NEW_TRACK_NAME = "Setup E2E Park"
STEP_DELAY = ".002"


def horse_file(odds, track):
    return "".join(f"{line}\r\n" for line in [*odds, track]).encode("cp1252")


# The settings of a program that was played before: the licence accepted, a
# short step delay so that a race takes seconds.
PLAYED = {"horse.dat": horse_file(OLD_ODDS, TRACK_NAME), "speed.dat": f"{STEP_DELAY}\r\n".encode(),
          "agree.dat": b"yes\r\n"}
# As on a first start: the licence still waits for an answer.
FIRST_START = {**PLAYED, "agree.dat": b"no\r\n"}
# Every odds value different, for the race.
RACE = {**PLAYED, "horse.dat": horse_file(NEW_ODDS, TRACK_NAME)}

LICENCE_SIZE = (628, 566)
ABOUT_CLIENT_SIZE = (391, 275)
WELCOME_CYAN = (192, 255, 255)
LINK_BLUE = (0, 0, 255)
FINISH_RED = (255, 0, 0)

# Where the setup window's text boxes stand, by name: the odds boxes in a row,
# the first two further apart than the others.
SETUP_ODDS_LEFTS = (160, 216, 264, 312, 360, 408, 456, 504)
SETUP_BOXES = [*((f"Odds entry {n}", (left, 96, 33, 25))
                 for n, left in enumerate(SETUP_ODDS_LEFTS, 1)),
               ("Race Track Name", (192, 176, 337, 33)), ("Horse Speed", (296, 280, 73, 33))]
# Where the race window's odds boxes stand, below the lanes.
RACE_ODDS_BOXES = [(f"Odds of horse {n}", (256 + 40 * (n - 1), 496, 33, 25))
                   for n in range(1, HORSES + 1)]

# The texts of a window: what each is, its accessible role and name (a
# pattern; None for a block of several labels), the rectangle it is shown in,
# and the least and the most lines of text it shows there.
GENERAL_HELP_TEXTS = [
    ("the line on other software", "label", r"2\. Other software is available at: *",
     (48, 80, 281, 25), 1, 1),
    ("the line on the designer", "label", r"3\. This program was designed by .+",
     (48, 120, 537, 25), 1, 1),
    ("the line on questions", "label", r"4\. Direct all questions to:", (48, 160, 361, 17), 1, 1),
    ("the publisher's name, street, city and telephone", None, None, (136, 232, 281, 97), 4, 4),
]
SETUP_HELP_TEXTS = [
    ("the heading", "label", r"SetUp Help", (264, 32, 193, 41), 1, 1),
    ("the paragraph on the odds", "label", r"1\. You may set the odds .+",
     (104, 96, 561, 65), 2, 3),
    ("the paragraph on the track name", "label", r"2\.You may select any name .+",
     (104, 176, 569, 49), 1, 2),
    ("the paragraph on the horse speed", "label", r"3\. The speed of the horse race .+",
     (104, 240, 625, 57), 2, 3),
    ("the publisher's name, street, city and telephone", None, None, (192, 448, 281, 113), 4, 4),
]
ABOUT_TEXTS = [
    ("the program's name", "label", FRAME_CAPTION, (110, 16, 209, 32), 1, 1),
    ("the version", "label", r"Version .+", (110, 52, 273, 15), 1, 1),
    ("the copyright and the publisher's name, street and city", "label", r"Copyright .+",
     (110, 75, 193, 70), 4, 4),
    ('the button "OK"', "push button", "OK", (283, 192, 98, 23), 1, 1),
    ('the button "System Info..."', "push button", r"System Info\.\.\.", (284, 221, 97, 23), 1, 1),
]
# The sample speeds table of the setup help: its heading, the column headings
# and three rows.
SAMPLE_SPEEDS_LINES = 5
# The links: their accessible name (the address) and where they start.
CATALOGUE_LINK = (r"http://\S+/orlevant/educat\.php", (328, 80))
HOME_PAGE_LINK = (r"http://[^/\s]+", (104, 160))
# The About box's picture shows at least this many colours.
PICTURE_COLOURS = 8

# How long the program is watched after a step for something that must not
# happen (a message box, a late change).
SETTLE_SECONDS = 0.5
# A race at the journeys' pace, to its winner, on a busy machine.
RACE_SECONDS = 180


# -- geometry ------------------------------------------------------------------

def relative(rect, origin):
    """A screen rectangle relative to a client area's top left corner."""
    return (rect[0] - origin[0], rect[1] - origin[1], rect[2], rect[3])


def absolute(rect, origin):
    return (rect[0] + origin[0], rect[1] + origin[1], rect[2], rect[3])


def inside(inner, outer, slack=1):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack
            and inner[0] + inner[2] <= outer[0] + outer[2] + slack
            and inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def fills(inner, outer, slack=2):
    return all(abs(a - b) <= slack for a, b in zip(inner, outer))


def grown(rect, by):
    return (rect[0] - by, rect[1] - by, rect[2] + 2 * by, rect[3] + 2 * by)


def union(*rects):
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[0] + r[2] for r in rects)
    bottom = max(r[1] + r[3] for r in rects)
    return (left, top, right - left, bottom - top)


# -- the frame -------------------------------------------------------------------

class FrameAtStart:
    """How the frame looked with the welcome screen, to compare with later."""

    def __init__(self, session):
        session.wait_menu(FRAME_MENU)
        session.wait_mdi_child("Welcome")
        self.title = session.frame().name
        self.menu_places = menu_places(session)
        self.area = session.extents(session.mdi_area())


def menu_places(session):
    return [session.extents(item) for item in session.find_all("menu item",
                                                                root=session.menu_bar())]


def wait_frame_title(session, title, seconds=STEP_SECONDS):
    wait_until(lambda: session.frame() is not None and session.frame().name == title, seconds,
               f'the frame\'s title reads "{title}"', session=session)


def press_menu_item(session, caption):
    """Clicks an item of the menu bar with the mouse."""
    def item():
        bar = session.menu_bar()
        return None if bar is None else session.find("menu item", caption, root=bar, showing=True)

    session.click_node(wait_until(item, what=f"the menu bar shows {caption!r}", session=session))


def welcome_drawn(session, area):
    return session.capture().share(area, WELCOME_CYAN) >= 0.5


def check_welcome_back(journey, session, start, after):
    """The frame's own menu is back at its places, the welcome screen fills
    the frame again in its light cyan, and the frame's title is the one it
    had at the start."""
    session.wait_menu(FRAME_MENU)
    settle(lambda: session.frame().name == start.title and welcome_drawn(session, start.area))
    welcome = session.mdi_child("Welcome")
    journey.check(f"after {after}, the frame's own menu is back at its places",
                  menu_places(session) == start.menu_places, menu_places(session))
    cyan = session.capture().share(start.area, WELCOME_CYAN)
    journey.check(f"after {after}, the welcome screen fills the frame again in light cyan",
                  welcome is not None and fills(session.extents(welcome), start.area)
                  and cyan >= 0.5,
                  f"welcome {None if welcome is None else session.extents(welcome)} in "
                  f"{start.area}, cyan share {cyan:.2f}")
    journey.check(f'after {after}, the frame\'s title is back to "{start.title}"',
                  session.frame().name == start.title, session.frame().name)


def check_no_message_box(journey, session, when):
    session.pause(SETTLE_SECONDS)
    boxes = [text for _, text in session.message_boxes()]
    journey.check(f"no message box comes up {when}", not boxes, boxes)


def end_by_frame_exit(journey, session, by_mouse=False):
    """The frame's Exit ends the program at once with status 0, with nothing
    reported on its standard error and no window of it left on the screen."""
    session.wait_menu(FRAME_MENU)
    if by_mouse:
        press_menu_item(session, "Exit")
    else:
        session.press_menu("Exit")
    status = session.wait_exit()
    journey.check("the frame's Exit ends the program with exit status 0", status == 0,
                  session.describe_exit())
    check_clean_end(journey, session, "after the frame's Exit")


def check_clean_end(journey, session, when):
    journey.check(f"{when}, the program has reported no fault on its standard error",
                  not session.stderr_faults(), session.stderr_faults()[:5])
    journey.check(f"{when}, no window of the program stays on the screen",
                  not session.visible_windows(f"^({FRAME_CAPTION}|{LICENCE_CAPTION}$)"))


# -- what windows show -----------------------------------------------------------

def check_texts(journey, session, window_name, client, table):
    """Each text of the table shows inside its rectangle, on as many lines as
    the table gives: whole, not wrapped further, cut or drawn elsewhere."""
    picture = session.capture()
    origin = client[:2]
    for what, role, pattern, rect, least, most in table:
        place = absolute(rect, origin)
        found = "a block of labels"
        placed = True
        if role is not None:
            nodes = [node for node in session.find_all(role, showing=True)
                     if re.fullmatch(pattern, node.name or "", re.DOTALL)
                     and inside(session.extents(node), client)]
            found = f"found at {[relative(session.extents(node), origin) for node in nodes]}"
            placed = len(nodes) == 1 and inside(session.extents(nodes[0]), place)
        lines = len(picture.text_lines(place))
        wanted = f"{least} line{'s' * (most > 1)}" if least == most else f"{least} to {most} lines"
        journey.check(f"the {window_name} shows {what} where designed, on {wanted} of text",
                      placed and least <= lines <= most,
                      f"{found}, {lines} lines of text in the designed {rect}")


def check_link(journey, session, window_name, client, link):
    """A link is a label named by its address, blue, starting where designed and
    underlined along its whole length."""
    pattern, start = link
    labels = [node for node in session.find_all("label", showing=True)
              if re.fullmatch(pattern, node.name or "") and inside(session.extents(node), client)]
    if not journey.check(f"the {window_name} shows its link, named by its address",
                         len(labels) == 1, [label.name for label in labels]):
        return
    place = session.extents(labels[0])
    journey.note(f"{window_name} link {labels[0].name!r} at {relative(place, client[:2])}")
    journey.check(f"the {window_name}'s link starts where designed",
                  relative(place, client[:2])[:2] == start, relative(place, client[:2]))
    runs = session.capture().colour_runs(place, LINK_BLUE)
    journey.check(f"the {window_name}'s link is blue, from its left edge, and underlined along "
                  "its whole length",
                  runs is not None and place[0] <= runs[0] <= place[0] + 2
                  and runs[2] == runs[1] - runs[0] + 1,
                  f"blue from x {runs[0]} to {runs[1]}, longest run {runs[2]}, label at "
                  f"x {place[0]}" if runs else "no blue")


def check_message_box(journey, session, what, says):
    """Waits for the one message box, which must have the keyboard focus and
    say exactly what is given (a text, or a compiled pattern); returns it and
    its text."""
    box, text = session.wait_message_box(RACE_SECONDS)
    session.pause(0.2)
    count = len(session.message_boxes())
    said = says.fullmatch(text) if isinstance(says, re.Pattern) else text == says
    shown = says.pattern if isinstance(says, re.Pattern) else says
    journey.check(f"{what}: one message box, saying {shown!r}", count == 1 and said,
                  f"{count} open, saying {text!r}")
    settle(lambda: session.has_input_focus(box))
    journey.check(f"{what}: the message box has the keyboard focus",
                  session.has_input_focus(box), f"focus on {session.input_focus()}")
    return box, text


def answer_by_return(session, what):
    session.key("Return")
    wait_until(lambda: not session.message_boxes(), STEP_SECONDS, f"Return closes {what}",
               session=session)


# -- the licence agreement ---------------------------------------------------------

def await_licence(journey, session, case):
    """Waits for the licence window and checks where it stands, that it is
    drawn and that nothing else has opened."""
    licence = wait_until(lambda: session.top_level(LICENCE_CAPTION), STEP_SECONDS,
                         f'the licence window "{LICENCE_CAPTION}" shows', session=session)
    place = session.extents(licence)
    width, height = session.screen_size()
    journey.check(f"{case}: the licence window is {LICENCE_SIZE[0]}x{LICENCE_SIZE[1]}, centred "
                  "on the screen",
                  tuple(place[2:]) == LICENCE_SIZE and abs(2 * place[0] + place[2] - width) <= 1
                  and abs(2 * place[1] + place[3] - height) <= 1, place)
    # Painted, and steady but for the caret blinking in the licence text.
    text = session.extents(session.wait_for("text", "License text", root=licence))

    def drawn():
        first = session.capture()
        second = session.capture()
        return first.share(place, (0, 0, 0)) < 0.5 and \
            first.changed_rows(second, place, mask=text) == 0

    settle(drawn)
    journey.check(f"{case}: the licence window is drawn", drawn())
    journey.check(f"{case}: nothing but the licence window shows",
                  [top.name for top in session.top_levels()] == [LICENCE_CAPTION]
                  and not session.visible_windows(f"^{FRAME_CAPTION}"),
                  [top.name for top in session.top_levels()])
    journey.check(f"{case}: agree.dat still holds \"no\" with the licence window open",
                  session.read_file("agree.dat") == b"no\r\n", session.read_file("agree.dat"))
    return licence


def choose_option(journey, session, licence, caption, case):
    """Clicks an option of the licence window; it must show as chosen."""
    option = session.wait_for("radio button", caption, root=licence)
    place = session.extents(option)
    before = session.capture()
    session.click_node(option)
    settle(lambda: "checked" in session.states(option)
           and session.capture().changed_rows(before, place) > 0)
    journey.check(f'{case}: the option "{caption}" shows as chosen',
                  "checked" in session.states(option)
                  and session.capture().changed_rows(before, place) > 0,
                  sorted(session.states(option)))


# -- journeys ------------------------------------------------------------------------

def journey_first_start(journey):
    """On a first start the licence agreement opens alone; the accept option
    and "Next >" record the acceptance and open the frame with its menu over
    the welcome screen."""
    with journey.session(files=FIRST_START, window_manager=False) as session:
        case = "first start"
        licence = await_licence(journey, session, case)
        choose_option(journey, session, licence, ACCEPT_OPTION, case)
        journey.check("choosing the accept option records nothing yet",
                      session.read_file("agree.dat") == b"no\r\n", session.read_file("agree.dat"))
        session.click_node(session.wait_for("push button", "Next >", root=licence))
        wait_until(lambda: session.top_level(LICENCE_CAPTION) is None, STEP_SECONDS,
                   "the licence window closes", session=session)

        wait_until(lambda: session.frame() is not None or session.message_box() is not None,
                   20, "the frame shows", session=session)
        journey.check('"Next >" opens the frame, not a message box',
                      session.frame() is not None and session.message_box() is None,
                      session.message_box())
        session.require_alive("after the licence was accepted")
        journey.check('"Next >" with the accept option writes exactly "yes" to agree.dat',
                      session.read_file("agree.dat") == b"yes\r\n", session.read_file("agree.dat"))
        settle(lambda: session.menu() == FRAME_MENU)
        journey.check("the frame shows its menu", session.menu() == FRAME_MENU, session.menu())
        welcome = session.wait_mdi_child("Welcome")
        area = session.extents(session.mdi_area())
        settle(lambda: welcome_drawn(session, area))
        journey.check("the light cyan welcome screen fills the frame",
                      fills(session.extents(welcome), area) and welcome_drawn(session, area),
                      f"welcome at {session.extents(welcome)} in {area}")
        check_no_message_box(journey, session, "before anything was clicked")
        end_by_frame_exit(journey, session)
        journey.check("agree.dat still holds \"yes\" after the program ended",
                      session.read_file("agree.dat") == b"yes\r\n", session.read_file("agree.dat"))


def type_over_focused(journey, session, box, old, new, what):
    """The box has the focus and holds the old text; ctrl+a and typing put
    the new one in its place."""
    settle(lambda: "focused" in session.states(box))
    journey.check(f"{what} has the focus and holds {old!r}",
                  "focused" in session.states(box) and session.text_of(box) == old,
                  f"{sorted(session.states(box))}, {session.text_of(box)!r}")
    if new is None:
        return
    session.key("ctrl+a")
    session.type_text(new)
    settle(lambda: session.text_of(box) == new)
    journey.check(f"{what} holds {new!r} once typed over", session.text_of(box) == new,
                  session.text_of(box))


def open_setup(journey, session):
    press_menu_item(session, "SetUp")
    setup = session.wait_mdi_child("SetUp")
    settle(lambda: session.menu() == SETUP_MENU)
    journey.check("the setup window's Help and Exit replace the frame's menu",
                  session.menu() == SETUP_MENU, session.menu())
    return setup


def check_setup_help(journey, session):
    """The setup help window: maximised under the help caption, its Exit
    alone in the menu bar and no control box, over white, its texts where
    designed and its sample speeds table whole."""
    frame_title = f"{FRAME_CAPTION} - [{HELP_CAPTION}]"
    window = session.wait_mdi_child(HELP_CAPTION)
    settle(lambda: session.frame().name == frame_title and session.menu() == CHILD_MENU)
    journey.check("the frame's title names the maximised setup help window",
                  session.frame().name == frame_title, session.frame().name)
    journey.check("the setup help window's Exit alone shows in the menu bar",
                  session.menu() == CHILD_MENU, session.menu())
    journey.check("the setup help window has no control box in the menu bar",
                  session.mdi_buttons() == [], session.mdi_buttons())
    area = session.extents(session.mdi_area())
    share = session.capture().share(area, WHITE)
    journey.check("the setup help window fills the frame in white", share >= 0.9,
                  f"white share {share:.2f}")
    client = session.client_area(window)
    check_texts(journey, session, "setup help window", client, SETUP_HELP_TEXTS)

    table = next((label for label in session.find_all("label", root=window)
                  if (label.name or "").startswith("4. Sample Speeds:")), None)
    if not journey.check("the setup help window shows the sample speeds table", table is not None):
        return
    place = session.extents(table)
    lines = session.capture().text_lines(place)
    journey.check("the sample speeds table shows its heading, its column headings and its three "
                  "rows", len(lines) == SAMPLE_SPEEDS_LINES, f"{len(lines)} lines at {place}")
    # The last two rows both start with "2.0 GHz": the last one reads as the
    # one above it there unless it is cut or overdrawn.
    journey.check("the sample speeds table's last row is whole",
                  len(lines) >= 2 and first_word(lines[-1]) == first_word(lines[-2]))
    below = [session.extents(label) for label in session.find_all("label", root=window)
             if label.name and session.extents(label)[1] > place[1]]
    journey.check("the sample speeds table ends above the publisher's lines",
                  len(below) == 4 and all(rect[1] >= place[1] + place[3] for rect in below),
                  f"table {place}, below it {below}")
    check_no_message_box(journey, session, "with the setup help window")


def first_word(line):
    """A line's ink (rows of column masks) from its left end up to the first
    gap wider than a few blanks: the first word or number of a table row."""
    width = len(line[0])
    inked = [any(row[x] for row in line) for x in range(width)]
    start = inked.index(True)
    end, gap = start, 0
    for x in range(start, width):
        if inked[x]:
            end, gap = x, 0
        else:
            gap += 1
            if gap > 12:
                break
    return [row[start:end + 1] for row in line]


def journey_setup_round_trip(journey):
    """The setup window shows what the files hold; odds and a track name typed
    over them are filed into horse.dat as typed, the horse speed kept; the
    setup help window opens over it and its Exit brings the setup window back
    as it was; the setup window opened again shows what was filed; and the
    next race window carries the new track name and deals the new odds."""
    with journey.session(files=PLAYED, window_manager=False) as session:
        start = FrameAtStart(session)
        setup = open_setup(journey, session)
        if start.title.endswith("[Welcome]"):
            # Over the maximised welcome screen the setup window opens maximised.
            settle(lambda: session.frame().name == f"{FRAME_CAPTION} - [SetUp]")
            journey.check("the frame's title names the maximised setup window",
                          session.frame().name == f"{FRAME_CAPTION} - [SetUp]",
                          session.frame().name)
        client = session.client_area(setup)
        places = {name: relative(session.extents(session.wait_for("text", name, root=setup)),
                                 client[:2]) for name, _ in SETUP_BOXES}
        journey.check("the setup window shows its ten text boxes where designed",
                      all(places[name] == rect for name, rect in SETUP_BOXES),
                      [(name, places[name]) for name, rect in SETUP_BOXES if places[name] != rect])
        setup_title = session.frame().name

        # The focus starts in the first odds box and Tab goes through the
        # eight, then passes the button to the track name and the horse speed.
        session.wait_input_focus(session.frame(), "the frame")
        for k in range(HORSES):
            if k:
                session.key("Tab")
            box = session.find("text", f"Odds entry {k + 1}", root=setup)
            type_over_focused(journey, session, box, OLD_ODDS[k], NEW_ODDS[k],
                              f"odds box {k + 1}")
        session.key("Tab", "Tab")
        type_over_focused(journey, session, session.find("text", "Race Track Name", root=setup),
                          TRACK_NAME, NEW_TRACK_NAME, "the track name box")
        session.key("Tab")
        type_over_focused(journey, session, session.find("text", "Horse Speed", root=setup),
                          STEP_DELAY, None, "the horse speed box")
        journey.check("nothing is written before the setup is filed",
                      session.read_file("horse.dat") == PLAYED["horse.dat"],
                      session.read_file("horse.dat"))

        session.click_node(session.find("push button", "File SetUp Information", root=setup))
        new_horse_file = horse_file(NEW_ODDS, NEW_TRACK_NAME)
        settle(lambda: session.read_file("horse.dat") == new_horse_file)
        journey.check('"File SetUp Information" writes the typed odds and track name to '
                      "horse.dat", session.read_file("horse.dat") == new_horse_file,
                      session.read_file("horse.dat"))
        journey.check("speed.dat holds the horse speed kept",
                      session.read_file("speed.dat") == PLAYED["speed.dat"],
                      session.read_file("speed.dat"))
        check_no_message_box(journey, session, "on filing the setup")
        journey.check("the setup window stays where it was, its menu showing, after filing",
                      session.client_area(setup) == client and session.menu() == SETUP_MENU,
                      f"{session.client_area(setup)}, menu {session.menu()}")

        press_menu_item(session, "Help")
        check_setup_help(journey, session)
        press_menu_item(session, "Exit")
        session.wait_mdi_child_gone(HELP_CAPTION)
        settle(lambda: session.menu() == SETUP_MENU and session.frame().name == setup_title
               and session.client_area(setup) == client)
        journey.check("the setup help window's Exit brings the setup window back as it was",
                      session.menu() == SETUP_MENU and session.frame().name == setup_title
                      and session.client_area(setup) == client,
                      f'menu {session.menu()}, title "{session.frame().name}", client area '
                      f"{session.client_area(setup)} (was {client})")

        press_menu_item(session, "Exit")
        session.wait_mdi_child_gone("SetUp")
        check_welcome_back(journey, session, start, "the setup window's Exit")

        setup = open_setup(journey, session)
        shown = [session.text_of(session.wait_for("text", name, root=setup))
                 for name, _ in SETUP_BOXES]
        journey.check("the setup window opened again shows what was filed",
                      shown == [*NEW_ODDS, NEW_TRACK_NAME, STEP_DELAY], shown)
        press_menu_item(session, "Exit")
        session.wait_mdi_child_gone("SetUp")
        check_welcome_back(journey, session, start, "the setup window's Exit")

        press_menu_item(session, "Start")
        race = wait_until(lambda: session.mdi_child(NEW_TRACK_NAME), STEP_SECONDS,
                          f"a race window named {NEW_TRACK_NAME!r} shows", session=session)
        journey.check("the race window is captioned with the filed track name",
                      f"[{NEW_TRACK_NAME}]" in session.frame().name, session.frame().name)
        journey.check("the race window shows the filed odds in their order",
                      odds_shown(session, race) == NEW_ODDS, odds_shown(session, race))
        session.click_node(session.find("push button", "Start Race", root=race))
        session.answer_message_box()  # the last call for bets
        _, text = session.wait_message_box(RACE_SECONDS)
        journey.check("the race names a winner", WINNER.fullmatch(text), text)
        session.answer_message_box()
        journey.check("the race deals each of the filed odds once",
                      sorted(odds_shown(session, race)) == sorted(NEW_ODDS),
                      odds_shown(session, race))
        session.press_menu("Exit")
        session.wait_mdi_child_gone(NEW_TRACK_NAME)
        end_by_frame_exit(journey, session)


def odds_shown(session, race):
    return [session.text_of(session.wait_for("text", name, root=race))
            for name, _ in RACE_ODDS_BOXES]


def horse_places(session, race):
    return [session.extents(session.wait_for("image", f"Horse {n}", root=race))
            for n in range(1, HORSES + 1)]


def journey_race_to_the_winner(journey):
    """The race window opens under the track name with the odds in list order;
    "Start Race" calls the last bets, during which no horse moves; the horses
    then run until one passes the finishing line; the winner is named, and it
    is the horse past the line; the odds boxes show the odds dealt, each once;
    after OK the horses stand at the start again; the race window's Exit
    brings the welcome screen back."""
    with journey.session(files=RACE, window_manager=False) as session:
        start = FrameAtStart(session)
        press_menu_item(session, "Start")
        race = wait_until(lambda: session.mdi_child(TRACK_NAME), STEP_SECONDS,
                          f"a race window named {TRACK_NAME!r} shows", session=session)
        wait_frame_title(session, f"{FRAME_CAPTION} - [{TRACK_NAME}]")
        client = session.client_area(race)

        line = session.extents(session.wait_for("image", "Finishing line", root=race))
        # The lanes: across the window, from the top of the finishing line to
        # its bottom.
        lanes = (client[0], line[1], client[2], line[3])
        past_line = (line[0] + 2, line[1], client[0] + client[2] - line[0] - 2, line[3])

        def steady():
            first, second = session.capture(), session.capture()
            return second if first.changed_rows(second, lanes) == 0 else None

        at_start = wait_until(steady, STEP_SECONDS, "the race window is drawn", session=session)
        journey.check("the finishing line is drawn in red down the lanes",
                      at_start.vertical_run(line[0], line[1], line[1] + line[3], FINISH_RED)
                      >= min(line[3], 100) and line[3] >= 100, line)
        journey.check("nothing stands right of the finishing line before the race",
                      at_start.inked_rows(past_line) == 0)
        journey.check("the race window's Exit alone shows in the menu bar",
                      session.menu() == CHILD_MENU, session.menu())

        places = {name: relative(session.extents(session.wait_for("text", name, root=race)),
                                 client[:2]) for name, _ in RACE_ODDS_BOXES}
        journey.check("the race window shows its eight odds boxes where designed",
                      all(places[name] == rect for name, rect in RACE_ODDS_BOXES),
                      [(name, places[name]) for name, rect in RACE_ODDS_BOXES
                       if places[name] != rect])
        journey.check("the odds boxes show the odds in list order",
                      odds_shown(session, race) == NEW_ODDS, odds_shown(session, race))
        start_lefts = [place[0] for place in horse_places(session, race)]

        # "Start Race" comes just before the first odds box in the tab order.
        session.click_node(session.find("text", "Odds of horse 1", root=race))
        session.key("shift+Tab")
        button = session.find("push button", "Start Race", root=race)
        settle(lambda: "focused" in session.states(button))
        journey.check('Shift+Tab from the first odds box goes to "Start Race"',
                      "focused" in session.states(button), sorted(session.states(button)))
        check_no_message_box(journey, session, "before the race was started")
        session.wait_input_focus(session.frame(), "the frame")
        session.key("Return")

        box, _ = check_message_box(journey, session, "the last call", LAST_CALL)
        mask = session.extents(box)
        session.pause(0.3)
        journey.check("no horse moves while the last call for bets is open",
                      session.capture().changed_rows(at_start, lanes, mask) == 0
                      and [place[0] for place in horse_places(session, race)] == start_lefts)
        answer_by_return(session, "the last call")

        # Captures taken while no message box shows: the lanes differ from the
        # start, and from each other as the horses go on.
        moved = progressed = 0
        previous = None

        def watch():
            nonlocal moved, progressed, previous
            if session.message_boxes():
                return True
            picture = session.capture()
            if session.message_boxes():
                return True
            if picture.changed_rows(at_start, lanes) > 0:
                moved += 1
                if previous is not None and picture.changed_rows(previous, lanes) > 0:
                    progressed += 1
                previous = picture
            return False

        wait_until(watch, RACE_SECONDS, "a winner is named", interval=0.05, session=session)
        journey.note(f"the race seen in {moved} captures, {progressed} of them showing progress")
        journey.check("the lanes change during the race", moved > 0)
        journey.check("the horses go on moving during the race", progressed > 0)

        box, text = check_message_box(journey, session, "the finish", WINNER)
        winner = int(WINNER.fullmatch(text).group(1)) if WINNER.fullmatch(text) else None
        mask = session.extents(box)
        at_finish = session.capture()
        journey.check("the lanes at the finish differ from the start",
                      at_finish.changed_rows(at_start, lanes, mask) > 0)
        journey.check("a horse has passed the finishing line when the winner is named",
                      at_finish.inked_rows(past_line, mask) > 0)
        # A picture can reach past the line before its horse wins: the winner
        # is the one furthest along.
        places = horse_places(session, race)
        lefts = [place[0] for place in places]
        journey.check("the horse named the winner has passed the finishing line, and no horse "
                      "is further along",
                      winner is not None and places[winner - 1][0] + places[winner - 1][2] > line[0]
                      and lefts[winner - 1] == max(lefts),
                      f"winner {winner}, left edges {lefts}, finishing line at x {line[0]}")
        odds = odds_shown(session, race)
        journey.check("the odds boxes show the odds dealt, each of the filed odds once",
                      sorted(odds) == sorted(NEW_ODDS), odds)
        journey.note(f"odds dealt to horses 1 to 8: {odds}")

        answer_by_return(session, "the winner box")
        settle(lambda: session.capture().changed_rows(at_start, lanes) == 0)
        journey.check("after OK the horses stand at the start again, as drawn before the race",
                      session.capture().changed_rows(at_start, lanes) == 0
                      and [place[0] for place in horse_places(session, race)] == start_lefts,
                      [place[0] for place in horse_places(session, race)])
        check_no_message_box(journey, session, "after the race")

        press_menu_item(session, "Exit")
        session.wait_mdi_child_gone(TRACK_NAME)
        journey.check("the frame's title no longer names the track",
                      TRACK_NAME not in session.frame().name, session.frame().name)
        check_welcome_back(journey, session, start, "the race window's Exit")
        journey.check("the finishing line is gone with the race window",
                      session.find("image", "Finishing line", showing=True) is None
                      and session.capture().vertical_run(line[0], line[1], line[1] + line[3],
                                                         FINISH_RED) == 0)
        end_by_frame_exit(journey, session)


def check_about_box(journey, session, start, about):
    """The About box: over the frame's grey workspace instead of the welcome
    screen, of its fixed size and not maximised, its texts, picture and link
    where designed."""
    area = start.area
    settle(lambda: session.mdi_child("Welcome") is None)
    colour, share = session.capture().commonest(area)
    journey.check("the About box puts the welcome screen away, over the grey workspace",
                  session.mdi_child("Welcome") is None and colour is not None
                  and colour[0] == colour[1] == colour[2] < 255 and share >= 0.5,
                  f"commonest colour {colour}, share {share:.2f}")
    outer, client = session.extents(about), session.client_area(about)
    left, top = client[0] - outer[0], client[1] - outer[1]
    right = outer[0] + outer[2] - client[0] - client[2]
    bottom = outer[1] + outer[3] - client[1] - client[3]
    journey.check(f"the About box keeps its size, {ABOUT_CLIENT_SIZE[0]}x{ABOUT_CLIENT_SIZE[1]}, "
                  "inside a border and under a title bar",
                  tuple(client[2:]) == ABOUT_CLIENT_SIZE and left == right == bottom
                  and 0 <= left <= 8 and left < top <= left + 40,
                  f"window {outer}, client area {client}")
    journey.check("the About box is not maximised: the frame keeps its own caption and menu",
                  session.frame().name == FRAME_CAPTION
                  and menu_places(session) == start.menu_places
                  and session.menu() == FRAME_MENU,
                  f'"{session.frame().name}", {session.menu()}')
    check_texts(journey, session, "About box", client, ABOUT_TEXTS)
    picture = session.find("image", "Program picture", root=about, showing=True)
    colours = 0 if picture is None else session.capture().colours(session.extents(picture))
    journey.check("the About box shows its picture", colours >= PICTURE_COLOURS,
                  f"{colours} colours")
    check_link(journey, session, "About box", client, HOME_PAGE_LINK)
    check_no_message_box(journey, session, "with the About box")
    return client


def ask_for_system_information(journey, session, about, client):
    """Alt+S presses "System Info...", which says that there is none here;
    once that box is answered, the About box is still there as it was."""
    before = session.capture()
    buttons = grown(union(*(session.extents(session.find("push button", name, root=about))
                            for name in ("OK", "System Info..."))), 4)
    session.key("alt+s")
    box, _ = check_message_box(journey, session, "system information",
                               NO_SYSTEM_INFORMATION)
    lines = len(session.capture().text_lines(session.extents(box)))
    journey.check("the system information box shows its message and its button", lines >= 2,
                  f"{lines} lines of text")
    answer_by_return(session, "the system information box")
    check_no_message_box(journey, session, "after the system information box")
    journey.check("the About box is unchanged after the system information box, but for the "
                  "buttons' focus",
                  session.mdi_child(ABOUT_CAPTION) is not None
                  and session.capture().changed_rows(before, session.extents(about),
                                                     buttons) == 0)
    # Without a window manager nothing gives the focus back to the frame; a
    # click on a blank corner of the box does, as for a user.
    session.click(client[0] + 8, client[1] + client[3] - 9)


def journey_help_and_about(journey):
    """The general help window opens maximised over white with its texts and
    its blue link, and its Exit brings the welcome screen back. The About box
    opens three times and closes by Escape once "System Info..." was
    answered, by Return, and by its OK; each time the welcome screen comes
    back."""
    with journey.session(files=PLAYED, window_manager=False) as session:
        start = FrameAtStart(session)
        press_menu_item(session, "Help")
        window = session.wait_mdi_child(HELP_CAPTION)
        frame_title = f"{FRAME_CAPTION} - [{HELP_CAPTION}]"
        settle(lambda: session.frame().name == frame_title and session.menu() == CHILD_MENU)
        journey.check("the frame's title names the maximised general help window",
                      session.frame().name == frame_title, session.frame().name)
        journey.check("the general help window's Exit alone shows in the menu bar",
                      session.menu() == CHILD_MENU, session.menu())
        settle(lambda: len(session.mdi_buttons()) == 3)
        journey.check("the general help window's control box shows at the right end of the "
                      "menu bar", len(session.mdi_buttons()) == 3, session.mdi_buttons())
        share = session.capture().share(start.area, WHITE)
        journey.check("the general help window fills the frame in white", share >= 0.9,
                      f"white share {share:.2f}")
        client = session.client_area(window)
        check_texts(journey, session, "general help window", client, GENERAL_HELP_TEXTS)
        check_link(journey, session, "general help window", client, CATALOGUE_LINK)
        check_no_message_box(journey, session, "with the general help window")
        press_menu_item(session, "Exit")
        session.wait_mdi_child_gone(HELP_CAPTION)
        check_welcome_back(journey, session, start, "the general help window's Exit")

        for closer in ("Escape", "Return", "OK"):
            press_menu_item(session, "About")
            about = session.wait_mdi_child(ABOUT_CAPTION)
            client = check_about_box(journey, session, start, about)
            if closer == "Escape":
                session.wait_input_focus(session.frame(), "the frame")
                ask_for_system_information(journey, session, about, client)
            if closer == "OK":
                session.click_node(session.find("push button", "OK", root=about))
            else:
                session.wait_input_focus(session.frame(), "the frame")
                session.key(closer)
            settle(lambda: session.mdi_child(ABOUT_CAPTION) is None)
            journey.check(f"{closer} closes the About box",
                          session.mdi_child(ABOUT_CAPTION) is None)
            check_welcome_back(journey, session, start, f"the About box closed by {closer}")
        end_by_frame_exit(journey, session)


# The ways the licence is refused: the options chosen, in turn, and the
# button pressed.
REFUSALS = [
    ('"Cancel"', [], "Cancel"),
    ('"Next >" with no option chosen', [], "Next >"),
    # The option chosen last counts, not the first one.
    ('"Next >" once the accept option and then the other were chosen',
     [ACCEPT_OPTION, DECLINE_OPTION], "Next >"),
]


def journey_licence_refused(journey):
    """Each way of refusing the licence ends the program at once with status
    0, without opening the frame and without writing to any file."""
    for case, options, button in REFUSALS:
        with journey.session(files=FIRST_START, window_manager=False) as session:
            licence = await_licence(journey, session, case)
            for option in options:
                choose_option(journey, session, licence, option, case)
            session.click_node(session.wait_for("push button", button, root=licence))

            def frame_or_end():
                if session.visible_windows(f"^{FRAME_CAPTION}"):
                    return "the frame opened"
                return None if session.alive() else "ended"

            try:
                outcome = wait_until(frame_or_end, STEP_SECONDS, "the program ends",
                                     interval=0.05)
            except JourneyError:
                outcome = f"still running after {STEP_SECONDS}s"
            journey.check(f"{case}: the program ends at once without opening the frame",
                          outcome == "ended", outcome or session.describe_exit())
            status = session.wait_exit()
            journey.check(f"{case}: the program ends with exit status 0", status == 0,
                          session.describe_exit())
            check_clean_end(journey, session, f"after {case}")
            changed = [name for name, content in FIRST_START.items()
                       if session.read_file(name) != content]
            journey.check(f"{case}: agree.dat still holds \"no\" and no settings file has "
                          "changed", not changed, changed)


def journey_frame_exit(journey):
    """A click on the frame's Exit ends the program at once with status 0 and
    leaves the settings files as they were."""
    with journey.session(files=PLAYED, window_manager=False) as session:
        FrameAtStart(session)
        end_by_frame_exit(journey, session, by_mouse=True)
        changed = [name for name, content in PLAYED.items() if session.read_file(name) != content]
        journey.check("the settings files are as they were", not changed, changed)


def journey_settings_saved_later_elsewhere(journey):
    """Beside the program, with a horse.dat saved later in the user's own
    settings folder: one message at start names both folders, the later file
    and what to do, as plain text; after OK the game goes on with the
    settings beside the program, and the later file stays as it was."""
    folder = os.path.join(journey.desktop_env()["XDG_CONFIG_HOME"], "tessaro")
    os.makedirs(folder)
    later = os.path.join(folder, "horse.dat")
    saved = horse_file(NEW_ODDS, NEW_TRACK_NAME)
    with open(later, "wb") as file:
        file.write(saved)
    # Saved an hour after the files the program will find beside itself.
    when = time.time() + 3600
    os.utime(later, (when, when))
    with journey.session(files=PLAYED, window_manager=False) as session:
        _, text = session.wait_message_box(20)
        journey.check("the message names both folders and the later file",
                      f'"{session.folder}"' in text and f'"{folder}"' in text
                      and "holds horse.dat saved later" in text, text)
        journey.check("and says what to do", "copy horse.dat from" in text
                      and '"File SetUp Information"' in text, text)
        journey.check("before the frame opens", session.frame() is None)
        session.answer_message_box()
        FrameAtStart(session)
        check_no_message_box(journey, session, "after the message")
        session.press_menu("Start")
        race = session.wait_mdi_child(TRACK_NAME)
        journey.check("the race takes the track name beside the program", race is not None)
        session.press_menu("Exit")
        session.wait_mdi_child_gone(TRACK_NAME)
        end_by_frame_exit(journey, session)
    with open(later, "rb") as file:
        journey.check("the later horse.dat stays as it was", file.read() == saved)


JOURNEYS = [
    journey_first_start,
    journey_setup_round_trip,
    journey_race_to_the_winner,
    journey_help_and_about,
    journey_licence_refused,
    journey_frame_exit,
    journey_settings_saved_later_elsewhere,
]

if __name__ == "__main__":
    sys.exit(harness.main(JOURNEYS))
