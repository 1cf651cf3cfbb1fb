#!/usr/bin/python3
"""The installed program as a new user meets it: started from where the
package put it, with a fresh home, it fills the user's settings folder from
the installed defaults, shows the licence gate, records the acceptance
there, saves the setup there and runs a race to its winner. And as a user
who protected a settings file: made read-only, or a link to the installed
default, which the user may read but not write, horse.dat never keeps the
game from starting or racing with its settings, and "File SetUp Information"
says which file cannot be written and why.

Usage, as the user (not root), after the package is installed:
    /usr/bin/python3 tests/e2e/test_installed_package.py /usr/bin/tessaro \\
        /usr/share/tessaro

The last line printed is "N passed, M failed"; the exit status is 0 only when
every check passed.
"""

import os
import re
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import (ACCEPT_OPTION, DATA_FILES, FRAME_MENU, STEP_SECONDS, settle,  # noqa: E402
                     wait_until)

TRACK_NAME = "Installed Downs"
STEP_DELAY = ".002"
WINNER = re.compile(r"The winner is  ([1-8])")
ENTRY = "/usr/share/applications/example.orlevant.Tessaro.desktop"


def desktop_entry_key(key):
    """A key of the installed desktop entry."""
    with open(ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(f"{key}="):
                return line.strip().split("=", 1)[1]
    return None


def read(path):
    with open(path, "rb") as file:
        return file.read()


def type_into(session, box, text):
    session.click_node(box)
    settle(lambda: "focused" in session.states(box))
    session.key("ctrl+a")
    session.type_text(text)
    settle(lambda: session.text_of(box) == text)


def journey_installed_for_a_new_user(journey):
    defaults = journey.data_dir
    with journey.installed_session() as session:
        folder = session.folder
        licence = wait_until(lambda: session.top_level("License"), STEP_SECONDS,
                             "the licence window shows", session=session)
        journey.check("the first start shows the licence gate", licence is not None)
        journey.check("it made the user's settings folder with the four files",
                      os.path.isdir(folder) and sorted(os.listdir(folder)) == sorted(DATA_FILES),
                      os.listdir(folder) if os.path.isdir(folder) else "no folder")
        journey.check("each is a copy of the installed default",
                      all(read(os.path.join(folder, name)) == read(os.path.join(defaults, name))
                          for name in DATA_FILES))

        session.click_node(session.wait_for("radio button", ACCEPT_OPTION, root=licence))
        session.click_node(session.wait_for("push button", "Next >", root=licence))
        wait_until(lambda: session.frame() is not None, STEP_SECONDS, "the frame shows",
                   session=session)
        session.wait_menu(FRAME_MENU)
        wm_class = desktop_entry_key("StartupWMClass")
        frame_window = session.x_window(session.frame())
        with_class = session.xdotool("search", "--class", f"^{wm_class}$", check=False).split()
        journey.check("the frame's window class is the desktop entry's StartupWMClass",
                      frame_window is not None and str(frame_window) in with_class,
                      f"{wm_class}: {with_class}, frame {frame_window}")
        journey.check('accepting writes "yes" to the user\'s agree.dat',
                      read(os.path.join(folder, "agree.dat")) == b"yes\r\n",
                      read(os.path.join(folder, "agree.dat")))

        session.press_menu("SetUp")
        setup = session.wait_mdi_child("SetUp")
        type_into(session, session.wait_for("text", "Race Track Name", root=setup), TRACK_NAME)
        type_into(session, session.wait_for("text", "Horse Speed", root=setup), STEP_DELAY)
        session.click_node(session.find("push button", "File SetUp Information", root=setup))
        horse = os.path.join(folder, "horse.dat")
        settle(lambda: read(horse).endswith(f"{TRACK_NAME}\r\n".encode()))
        journey.check("the setup's save changes the user's horse.dat",
                      read(horse).endswith(f"{TRACK_NAME}\r\n".encode()), read(horse))
        journey.check("and the user's speed.dat",
                      read(os.path.join(folder, "speed.dat")) == f"{STEP_DELAY}\r\n".encode(),
                      read(os.path.join(folder, "speed.dat")))
        session.press_menu("Exit")
        session.wait_mdi_child_gone("SetUp")

        session.press_menu("Start")
        race = session.wait_mdi_child(TRACK_NAME)
        session.do_action(session.wait_for("push button", "Start Race", root=race))
        _, text = session.wait_message_box()
        journey.check('"Start Race" calls the last bets', "Last Call for Bets!" in text, text)
        session.answer_message_box()
        _, text = wait_until(
            lambda: (box := session.message_box()) and WINNER.search(box[1]) and box, 60,
            "the winner is named", session=session)
        journey.check("the race runs to its winner", WINNER.search(text) is not None, text)
        session.answer_message_box()
        session.press_menu("Exit")
        session.wait_mdi_child_gone(TRACK_NAME)
        session.wait_menu(FRAME_MENU)
        session.press_menu("Exit")
        status = session.wait_exit()
        journey.check("the frame's Exit ends the program with status 0", status == 0,
                      session.describe_exit())
        journey.check("nothing is reported on the standard error", not session.stderr_faults(),
                      session.stderr_faults())


def prepare_settings(folder, defaults, track):
    """The user's settings folder as a user who edited it leaves it: the
    licence accepted, a track name of the user's own and a quick pace."""
    os.makedirs(folder, exist_ok=True)
    for name in DATA_FILES:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(read(os.path.join(defaults, name)))
    with open(os.path.join(folder, "agree.dat"), "wb") as file:
        file.write(b"yes\r\n")
    with open(os.path.join(folder, "horse.dat"), "wb") as file:
        file.write(b"4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n" + track.encode() + b"\r\n")
    with open(os.path.join(folder, "speed.dat"), "wb") as file:
        file.write(f"{STEP_DELAY}\r\n".encode())


def race_and_save_refused(journey, session, track, says):
    """Races in the window captioned `track` to its winner, then tries to save
    a new track name in the setup: the refusal must say `says`."""
    folder = session.folder
    horse = os.path.join(folder, "horse.dat")
    before = read(horse)
    wait_until(lambda: session.frame() is not None, STEP_SECONDS, "the frame shows", session=session)
    journey.check("the game starts to its frame, with no message", session.message_box() is None,
                  session.message_box())
    session.wait_menu(FRAME_MENU)

    session.press_menu("Start")
    race = session.wait_mdi_child(track)
    journey.check("the race window carries the track name of horse.dat", race is not None, track)
    session.do_action(session.wait_for("push button", "Start Race", root=race))
    session.answer_message_box()  # the last call for bets
    _, text = wait_until(
        lambda: (box := session.message_box()) and WINNER.search(box[1]) and box, 60,
        "the winner is named", session=session)
    journey.check("the race runs to its winner at the pace of speed.dat",
                  WINNER.search(text) is not None, text)
    session.answer_message_box()
    session.press_menu("Exit")
    session.wait_mdi_child_gone(track)

    session.press_menu("SetUp")
    setup = session.wait_mdi_child("SetUp")
    type_into(session, session.wait_for("text", "Race Track Name", root=setup), "Renamed Downs")
    session.click_node(session.find("push button", "File SetUp Information", root=setup))
    _, text = session.wait_message_box()
    journey.check('"File SetUp Information" names the file and why it cannot be written',
                  says in text and "Nothing was saved." in text, text)
    session.answer_message_box()
    journey.check("the entries stay in the setup window",
                  session.text_of(session.find("text", "Race Track Name", root=setup))
                  == "Renamed Downs")
    journey.check("horse.dat is as it was", read(horse) == before, read(horse))
    session.press_menu("Exit")
    session.wait_mdi_child_gone("SetUp")
    session.press_menu("Exit")
    status = session.wait_exit(STEP_SECONDS)
    journey.check("the frame's Exit ends the program with status 0", status == 0,
                  session.describe_exit())


def journey_installed_with_a_read_only_horse_file(journey):
    folder = os.path.join(journey.desktop_env()["XDG_CONFIG_HOME"], "tessaro")
    prepare_settings(folder, journey.data_dir, "Guarded Downs")
    os.chmod(os.path.join(folder, "horse.dat"), 0o444)
    with journey.installed_session() as session:
        race_and_save_refused(
            journey, session, "Guarded Downs",
            f"File cannot be opened for writing: {folder}/horse.dat (the file is read-only)")


def journey_installed_with_horse_file_a_link_to_the_default(journey):
    folder = os.path.join(journey.desktop_env()["XDG_CONFIG_HOME"], "tessaro")
    prepare_settings(folder, journey.data_dir, "unused")
    installed = os.path.join(journey.data_dir, "horse.dat")
    os.remove(os.path.join(folder, "horse.dat"))
    os.symlink(installed, os.path.join(folder, "horse.dat"))
    with journey.installed_session() as session:
        race_and_save_refused(
            journey, session, "Our Race Track",
            f"File cannot be opened for writing: {folder}/horse.dat "
            f'(a link to "{installed}": permission denied)')
        journey.check("the link is still a link to the installed default",
                      os.readlink(os.path.join(folder, "horse.dat")) == installed)


if __name__ == "__main__":
    sys.exit(harness.main([journey_installed_for_a_new_user,
                           journey_installed_with_a_read_only_horse_file,
                           journey_installed_with_horse_file_a_link_to_the_default]))
