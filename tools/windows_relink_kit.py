#!/usr/bin/python3
"""Makes the relink kit of the Windows game: Tessaro's own objects and static
libraries as they went into tessaro.exe, and the exact command that linked it,
with the Qt folder and the compiler left to the user, so that tessaro.exe can
be linked again against a modified Qt (what the GNU LGPL asks of a program
linked statically with Qt).

    tools/windows_relink_kit.py --build build-windows-game --qt QT_PREFIX --out KIT

It links bin/tessaro.exe of the build once more through Ninja, keeping the
response file that holds the linker's inputs where Ninja uses one, and copies
every input that the build made into KIT/objects/. Inputs from the Qt folder become $QT/...; the
compiler's own libraries stay as they are. KIT gets relink.sh, README.txt, and
the recipe of this Qt (tools/build-qt-windows.sh, cmake/mingw-w64.cmake).
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys

TARGET = "bin/tessaro.exe"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class KitError(Exception):
    pass


def link_command(build):
    """The link command of the target and the tokens of its response file."""
    target = os.path.join(build, TARGET)
    if os.path.exists(target):
        os.remove(target)
    result = subprocess.run(["ninja", "-C", build, "-d", "keeprsp", TARGET],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise KitError(f"linking {TARGET} failed:\n{result.stdout}{result.stderr}")
    commands = subprocess.run(["ninja", "-C", build, "-t", "commands", TARGET],
                              capture_output=True, text=True, check=True).stdout
    last = commands.strip().split("\n")[-1]
    # ": && g++ ... && :", with the build's own steps around the link.
    link = next((part for part in last.split(" && ") if " -o " + TARGET in part), None)
    if link is None:
        raise KitError(f"no link command for {TARGET} in: {last}")
    words = shlex.split(link)
    # Ninja hands the inputs over in a response file only where the command
    # would be too long for the system; otherwise they are in the command.
    response = next((w for w in words if w.startswith("@")), None)
    if response is None:
        return words, None, []
    with open(os.path.join(build, response[1:]), encoding="utf-8") as file:
        inputs = shlex.split(file.read())
    os.remove(os.path.join(build, response[1:]))
    return words, response, inputs


def within(path, folder):
    return os.path.commonpath([os.path.abspath(path), os.path.abspath(folder)]) == \
        os.path.abspath(folder)


def make_kit(build, qt, out):
    words, response, inputs = link_command(build)
    if os.path.exists(out):
        shutil.rmtree(out)
    objects = os.path.join(out, "objects")
    os.makedirs(objects)

    def place(token):
        """The token as relink.sh writes it, copying the build's own files."""
        path = token if os.path.isabs(token) else os.path.join(build, token)
        if token.startswith("-") or not os.path.exists(path):
            return shlex.quote(token)
        if within(path, qt):
            return '"$QT"/' + shlex.quote(os.path.relpath(path, qt))
        if within(path, build):
            relative = os.path.relpath(path, build)
            os.makedirs(os.path.dirname(os.path.join(objects, relative)), exist_ok=True)
            shutil.copy2(path, os.path.join(objects, relative))
            return '"$kit"/objects/' + shlex.quote(relative)
        return shlex.quote(token)  # the compiler's own libraries

    flags = []
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word == "-o":
            skip = True
            continue
        if word == response or word.startswith("-Wl,--out-implib"):
            continue
        flags.append(place(word))
    placed = [place(token) for token in inputs]
    qt_uses = sum(1 for token in flags + placed if token.startswith('"$QT"'))
    if qt_uses == 0:
        raise KitError(f"the link of {TARGET} names nothing of {qt}")

    script = os.path.join(out, "relink.sh")
    with open(script, "w", encoding="utf-8", newline="\n") as file:
        file.write("#!/bin/sh\n")
        file.write("# Links tessaro.exe again from the objects in this folder, against the Qt\n")
        file.write("# for Windows that QT names, with the MinGW-w64 compiler that CXX names:\n")
        file.write("#   QT=/path/to/qt CXX=x86_64-w64-mingw32-g++-posix sh relink.sh [out.exe]\n")
        file.write("# This is the command that linked the distributed tessaro.exe.\n")
        file.write("set -eu\n")
        file.write('kit="$(cd "$(dirname "$0")" && pwd)"\n')
        file.write(': "${QT:?set QT to the folder of your Qt for Windows, the one whose lib/ '
                   'holds libQt6Core.a}"\n')
        file.write(': "${CXX:=x86_64-w64-mingw32-g++-posix}"\n')
        file.write('out="${1:-$kit/tessaro.exe}"\n')
        file.write('exec "$CXX" \\\n')
        for token in flags + placed:
            file.write(f"    {token} \\\n")
        file.write('    -o "$out"\n')
    os.chmod(script, 0o755)

    shutil.copy2(os.path.join(ROOT, "tools", "build-qt-windows.sh"), out)
    shutil.copy2(os.path.join(ROOT, "cmake", "mingw-w64.cmake"), out)
    with open(os.path.join(out, "README.txt"), "w", encoding="utf-8", newline="\r\n") as file:
        file.write(README)
    return len(flags) + len(placed), qt_uses


README = """Relinking Tessaro with a modified Qt
====================================

tessaro.exe is linked statically with Qt. This folder lets you link it again
with a Qt of your own, as the GNU Lesser General Public License allows (see
NOTICES.txt beside the program).

  objects\\              Tessaro's own code: the object files and static
                        libraries that went into the distributed tessaro.exe
  relink.sh             the exact command that linked it
  build-qt-windows.sh   how that Qt was configured and built (from Debian's
  mingw-w64.cmake       qt6-base source package; see NOTICES.txt)

What you need: the MinGW-w64 compiler for 64-bit Windows with POSIX threads
(on Debian: g++-mingw-w64-x86-64-posix; on Windows: the same compiler under
MSYS2 or Cygwin), and your Qt built as a static library for Windows the way
build-qt-windows.sh builds it (Qt Core, Gui and Widgets, the "windows" and
"offscreen" platform plugins and the "jpeg" image plugin).

Steps:

  1. Build your modified Qt, for instance by changing the source that
     build-qt-windows.sh fetches and running it; note the folder it installs
     into.
  2. In a shell, in this folder:

        QT=/path/to/your/qt sh relink.sh

     (CXX=... names another compiler command.) This writes tessaro.exe here;
     a file name as the first argument writes it there instead.
  3. Put the new tessaro.exe where the old one was.

Tessaro's objects were compiled against the headers of the Qt version named in
NOTICES.txt; your Qt must keep that version's interface.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the Windows game's build folder")
    parser.add_argument("--qt", required=True, help="the Qt for Windows prefix it was built with")
    parser.add_argument("--out", required=True, help="the kit's folder, made afresh")
    args = parser.parse_args()
    try:
        inputs, qt_uses = make_kit(os.path.abspath(args.build), os.path.abspath(args.qt),
                                   os.path.abspath(args.out))
    except (KitError, OSError, subprocess.CalledProcessError) as error:
        print(f"windows_relink_kit.py: {error}", file=sys.stderr)
        return 1
    print(f"{args.out}: a link command of {inputs} words, {qt_uses} of them from Qt",
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
