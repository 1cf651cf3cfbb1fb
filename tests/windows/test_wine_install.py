#!/usr/bin/python3
"""The Windows game delivered as Windows users get programs, under Wine on a
private X server:

- tessaro.exe copied alone into an empty folder (as Explorer's "Run" from
  inside the zip does) starts to its licence window, with the four files made
  in %APPDATA%\\Tessaro from the copies built into it and nothing beside it;
- the installer upgrades an older version silently (/S): one Add/Remove
  Programs entry, of the new version, with its name, version, publisher, icon,
  size and (quiet) uninstall commands; the Start-menu entry names the
  installed program and its icon; the program folder holds no settings file;
- the Start-menu entry starts the installed game to its licence window;
  accepting it writes "yes" to %APPDATA%\\Tessaro\\agree.dat, and nothing is
  written into the program folder;
- the quiet uninstall removes the program, its folder, the Start-menu entry
  and the Add/Remove Programs entry, and keeps %APPDATA%\\Tessaro.

Usage:
    /usr/bin/python3 tests/windows/test_wine_install.py <setup.exe> <stage folder> <version>

The stage folder is what the installer was made from (tessaro.exe, NOTICES.txt,
README.txt, relink\\); the test makes the older installer (version 0.9.0) from
it with makensis and packaging/windows/tessaro.nsi. It prints PASS and FAIL
lines and the start-up times, and ends with "N passed, M failed"; the exit
status is 0 only when every check passed. It uses the Wine prefix that
TESSARO_WINE_PREFIX names and leaves no Tessaro installed in it.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402
from harness import DATA_FILES, JourneyError, end_process, wait_until  # noqa: E402
from test_wine_journey import Checks, press, wait_window, window_named  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaro"
PUBLISHER = "Orlevant Associates"
OLDER_VERSION = "0.9.0"
INSTALLED = ("tessaro.exe", "NOTICES.txt", "README.txt", "uninstall.exe", "relink")


class Wine:
    """Runs Windows programs in the test's Wine prefix, on the desktop."""

    def __init__(self, desktop):
        self.prefix = os.environ.get("TESSARO_WINE_PREFIX") or os.path.join(
            os.path.expanduser("~"), ".cache", "tessaro", "wine-prefix")
        # No menu entries of the host's desktop from the Start menu's.
        self.env = dict(desktop.env, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        LC_ALL="C.UTF-8")

    def run(self, *args, timeout=600):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True,
                              timeout=timeout, check=False)

    def start(self, *args):
        return subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def unix_path(self, windows_path):
        result = subprocess.run(["winepath", "-u", windows_path], env=self.env,
                                capture_output=True, text=True, timeout=120, check=True)
        return result.stdout.strip()

    def expand(self, variable):
        result = self.run("cmd", "/c", f"echo %{variable}%", timeout=120)
        return result.stdout.decode("utf-8", errors="replace").strip()

    def registry(self, key):
        """The values of a registry key as {name: (type, data)}; None when the
        key is missing."""
        result = self.run("reg", "query", key, timeout=120)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", errors="replace").splitlines():
            match = re.match(r"^\s+(\S+)\s+(REG_\w+)\s*(.*)$", line)
            if match:
                values[match.group(1)] = (match.group(2), match.group(3).strip())
        return values

    def end_all(self):
        subprocess.run(["wineserver", "--kill"], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def shortcut(path):
    """The target path and icon location of a Windows shortcut (.lnk)."""
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < 0x4C or data[:4] != b"\x4c\0\0\0":
        raise JourneyError(f"{path} is not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x1:  # an ID list
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x2:  # link information
        size, header = struct.unpack_from("<II", data, offset)
        base = struct.unpack_from("<I", data, offset + 16)[0]
        if header >= 0x24:
            start = offset + struct.unpack_from("<I", data, offset + 28)[0]
            end = start
            while data[end:end + 2] != b"\0\0":
                end += 2
            target = data[start:end].decode("utf-16-le")
        elif base:
            end = data.index(b"\0", offset + base)
            target = data[offset + base:end].decode("cp1252")
        offset += size
    strings = {}
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            offset += 2
            width = 2 if unicode else 1
            raw = data[offset:offset + count * width]
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            offset += count * width
    return target, strings.get("icon"), strings


def folder_size_kib(folder):
    total = 0
    for place, _, files in os.walk(folder):
        total += sum(os.path.getsize(os.path.join(place, name)) for name in files)
    return total / 1024


def settings_in(folder):
    return sorted(name for name in DATA_FILES if os.path.lexists(os.path.join(folder, name)))


def read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return None


def wait_gone(desktop, pattern, seconds=30):
    wait_until(lambda: window_named(desktop, pattern) is None, seconds,
               f"no window named {pattern!r} shows")


def exe_alone(desktop, wine, checks, stage, appdata):
    """tessaro.exe alone in an empty folder starts to its licence."""
    folder = tempfile.mkdtemp(prefix="tessaro-alone-")
    try:
        shutil.copy2(os.path.join(stage, "tessaro.exe"), os.path.join(folder, "tessaro.exe"))
        started = time.monotonic()
        process = wine.start(os.path.join(folder, "tessaro.exe"))
        try:
            licence = wait_window(desktop, "^License$", 90)
            seconds = time.monotonic() - started
            checks.check("tessaro.exe alone in an empty folder starts to its licence window",
                         licence is not None)
            print(f"    start-up under Wine, the exe alone: {seconds:.2f} s to the licence "
                  "window", flush=True)
            checks.check("the four files are made in %APPDATA%\\Tessaro",
                         settings_in(appdata) == sorted(DATA_FILES), settings_in(appdata))
            shipped = os.path.join(ROOT, "resources", "data")
            same = [name for name in DATA_FILES
                    if read(os.path.join(appdata, name)) == read(os.path.join(shipped, name))]
            checks.check("they are the copies built into the program (the shipped files)",
                         sorted(same) == sorted(DATA_FILES), same)
            checks.check("nothing is made beside the exe",
                         os.listdir(folder) == ["tessaro.exe"], os.listdir(folder))
        finally:
            end_process(process)
            wine.end_all()
            wait_gone(desktop, "^License$")
        return seconds
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def make_older_installer(stage, work):
    older = os.path.join(work, f"tessaro-{OLDER_VERSION}-setup.exe")
    result = subprocess.run(
        ["makensis", "-V2", f"-DVERSION={OLDER_VERSION}", f"-DSTAGE={stage}", f"-DOUTFILE={older}",
         f"-DICON={os.path.join(ROOT, 'resources', 'images', 'tessaro.ico')}",
         f"-DPUBLISHER={PUBLISHER}", "-DURL=https://www.orlevant.example/",
         os.path.join(ROOT, "packaging", "windows", "tessaro.nsi")],
        capture_output=True, text=True, timeout=600, check=False)
    if result.returncode != 0:
        raise JourneyError(f"makensis failed: {result.stdout}{result.stderr}")
    return older


def install(desktop, wine, checks, setup, stage, version, work):
    """An older version first, then this one over it, both silently."""
    older = make_older_installer(stage, work)
    result = wine.run(older, "/S")
    values = wine.registry(UNINSTALL_KEY) or {}
    checks.check(f"the older installer ({OLDER_VERSION}) installs silently",
                 result.returncode == 0 and values.get("DisplayVersion", ("", ""))[1] ==
                 OLDER_VERSION, (result.returncode, values.get("DisplayVersion")))

    result = wine.run(setup, "/S")
    checks.check("the installer runs silently (/S) over it", result.returncode == 0,
                  result.returncode)
    values = wine.registry(UNINSTALL_KEY)
    checks.check("the Add/Remove Programs entry is there", values is not None)
    values = values or {}

    def value(name):
        return values.get(name, ("", ""))[1]
    location = value("InstallLocation")
    program_dir = wine.unix_path(location) if location else ""
    expected = {
        "DisplayName": "Tessaro",
        "DisplayVersion": version,
        "Publisher": PUBLISHER,
    }
    for name, want in expected.items():
        checks.check(f"its {name} is {want!r}", value(name) == want, value(name))
    program_files = wine.expand("ProgramW6432") or wine.expand("ProgramFiles")
    checks.check("it is installed in Program Files\\Tessaro",
                 location.lower() == (program_files + "\\Tessaro").lower(), location)
    checks.check("its icon is the program's",
                 value("DisplayIcon").lower() == (location + "\\tessaro.exe,0").lower(),
                 value("DisplayIcon"))
    checks.check("its uninstall command is the uninstaller",
                 value("UninstallString").lower() == f'"{location}\\uninstall.exe"'.lower(),
                 value("UninstallString"))
    checks.check("its quiet uninstall command adds /S",
                 value("QuietUninstallString").lower() ==
                 f'"{location}\\uninstall.exe" /S'.lower(), value("QuietUninstallString"))
    size_type, size = values.get("EstimatedSize", ("", "0"))
    measured = folder_size_kib(program_dir) if program_dir else 0
    stated = int(size, 16) if size.startswith("0x") else int(size or 0)
    checks.check("its EstimatedSize is the folder's size in KiB",
                 size_type == "REG_DWORD" and measured > 0 and
                 abs(stated - measured) <= 0.05 * measured + 8,
                 f"{stated} stated, {measured:.0f} measured")
    # The older version's files went with its own uninstaller: what is there
    # is what this version installs.
    present = sorted(os.listdir(program_dir)) if os.path.isdir(program_dir) else []
    checks.check("the program folder holds the program, the notices, the relink kit and the "
                 "uninstaller", present == sorted(INSTALLED), present)
    checks.check("the program folder holds no settings file", settings_in(program_dir) == [],
                 settings_in(program_dir))

    start_menu = wine.unix_path(wine.expand("ProgramData") +
                                "\\Microsoft\\Windows\\Start Menu\\Programs")
    lnk = os.path.join(start_menu, "Tessaro.lnk")
    checks.check("the Start-menu entry is there", os.path.isfile(lnk), lnk)
    if os.path.isfile(lnk):
        target, icon, _ = shortcut(lnk)
        exe = location + "\\tessaro.exe"
        checks.check("it starts the installed program", (target or "").lower() == exe.lower(),
                     target)
        checks.check("it shows the program's icon",
                     (icon or "").lower() == exe.lower(), icon)
    return program_dir, lnk, start_menu


def play_installed(desktop, wine, checks, program_dir, lnk, appdata):
    """The Start-menu entry starts the game to its licence; accepting it writes
    to the user's folder only."""
    windows_lnk = wine.expand("ProgramData") + "\\Microsoft\\Windows\\Start Menu\\Programs" \
        "\\Tessaro.lnk"
    started = time.monotonic()
    launcher = wine.start("start", windows_lnk)
    try:
        licence = wait_window(desktop, "^License$", 90)
        seconds = time.monotonic() - started
        checks.check("the Start-menu entry starts the installed game to its licence window",
                     licence is not None)
        print(f"    start-up under Wine, installed: {seconds:.2f} s from the Start-menu entry "
              "to the licence window", flush=True)
        checks.check("the first start fills %APPDATA%\\Tessaro",
                     settings_in(appdata) == sorted(DATA_FILES), settings_in(appdata))
        press(desktop, licence, "Tab", "space")
        desktop.pause(0.3)
        press(desktop, licence, "Tab", "space")
        frame = wait_window(desktop, "^Tessaro", 30)
        wait_gone(desktop, "^License$")
        checks.check('accepting the licence writes "yes" to %APPDATA%\\Tessaro\\agree.dat',
                     read(os.path.join(appdata, "agree.dat")) == b"yes\r\n",
                     read(os.path.join(appdata, "agree.dat")))
        checks.check("nothing is written into the program folder",
                     sorted(os.listdir(program_dir)) == sorted(INSTALLED),
                     sorted(os.listdir(program_dir)))
        # The frame's Exit, the last menu.
        desktop.pause(0.5)
        press(desktop, frame, "alt")
        desktop.key("Left", "Return")
        wait_gone(desktop, "^Tessaro", 30)
        checks.check("the frame's Exit ends the installed game", True)
        return seconds
    finally:
        end_process(launcher)


def uninstall(desktop, wine, checks, program_dir, lnk, appdata):
    values = wine.registry(UNINSTALL_KEY) or {}
    command = values.get("QuietUninstallString", ("", ""))[1]
    match = re.match(r'^"([^"]+)"\s+(.*)$', command)
    if not match:
        checks.check("the quiet uninstall command can be run", False, command)
        return
    # The uninstaller copies itself to a temporary folder and returns at once.
    wine.run(match.group(1), *match.group(2).split())
    try:
        wait_until(lambda: not os.path.exists(program_dir), 120, "the program folder goes")
        gone = True
    except JourneyError:
        gone = False
    checks.check("the quiet uninstall removes the program and its folder", gone,
                 os.listdir(program_dir) if os.path.isdir(program_dir) else None)
    checks.check("it removes the Start-menu entry", not os.path.exists(lnk))
    checks.check("it removes the Add/Remove Programs entry",
                 wine.registry(UNINSTALL_KEY) is None)
    checks.check("it keeps the user's settings in %APPDATA%\\Tessaro",
                 settings_in(appdata) == sorted(DATA_FILES) and
                 read(os.path.join(appdata, "agree.dat")) == b"yes\r\n", settings_in(appdata))


def remove_any_install(wine):
    """A Tessaro left installed by an earlier, stopped run goes first."""
    values = wine.registry(UNINSTALL_KEY)
    if values and "InstallLocation" in values:
        location = values["InstallLocation"][1]
        wine.run(location + "\\uninstall.exe", "/S", "_?=" + location)
        shutil.rmtree(wine.unix_path(location), ignore_errors=True)
        wine.run("reg", "delete", UNINSTALL_KEY, "/f")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    setup, stage, version = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), \
        sys.argv[3]
    checks = Checks()
    work = tempfile.mkdtemp(prefix="tessaro-install-")
    with harness.Desktop(window_manager=False, screen_reader=False, name="wine-install") \
            as desktop:
        wine = Wine(desktop)
        appdata = None
        try:
            remove_any_install(wine)
            appdata = os.path.join(wine.unix_path(wine.expand("APPDATA")), "Tessaro")
            shutil.rmtree(appdata, ignore_errors=True)
            alone = exe_alone(desktop, wine, checks, stage, appdata)
            shutil.rmtree(appdata, ignore_errors=True)
            program_dir, lnk, _ = install(desktop, wine, checks, setup, stage, version, work)
            installed = play_installed(desktop, wine, checks, program_dir, lnk, appdata)
            wine.end_all()
            uninstall(desktop, wine, checks, program_dir, lnk, appdata)
            print(f"    start-up under Wine: exe alone {alone:.2f} s, installed {installed:.2f} s",
                  flush=True)
        except (JourneyError, subprocess.SubprocessError) as error:
            checks.check("the install journey could be completed", False, str(error))
            shot = desktop.screenshot("wine-install-failure")
            if shot:
                print(f"    screenshot: {shot}", flush=True)
        finally:
            wine.end_all()
            remove_any_install(wine)
            if appdata:
                shutil.rmtree(appdata, ignore_errors=True)
            shutil.rmtree(work, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
