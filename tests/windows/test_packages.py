#!/usr/bin/python3
"""What the Windows zip carries besides the game: the notices that the
licences of the libraries inside tessaro.exe ask for, and a relink kit that
links the very same program again against Qt.

- the zip holds tessaro.exe, the four data files, README.txt, NOTICES.txt and
  the relink kit;
- NOTICES.txt holds the whole GNU LGPL and GPL version 3, Qt's notice, the
  notice of each library that Qt for Windows bundles, and says where the
  relink kit is and where Qt's source is;
- every file that relink.sh names in the kit is in the zip, and, given the
  Qt that the game was built with, relink.sh links a tessaro.exe that,
  stripped, is the zip's tessaro.exe byte for byte but for the time of the
  link.

Usage:
    /usr/bin/python3 tests/windows/test_packages.py <zip> [<Qt for Windows prefix>]

Without the Qt prefix the kit is not linked. It prints PASS and FAIL lines and
ends with "N passed, M failed"; the exit status is 0 only when every check
passed.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

PROGRAM_FILES = ("tessaro.exe", "NOTICES.txt", "README.txt", "license.txt", "agree.dat",
                 "horse.dat", "speed.dat", "relink/relink.sh", "relink/README.txt",
                 "relink/build-qt-windows.sh", "relink/mingw-w64.cmake")

# Each library that Qt for Windows brings inside the program, as its notice
# names it.
LIBRARIES = ("Freetype 2", "LibJPEG-turbo", "LibPNG", "Data Compression Library (zlib)",
             "PCRE2", "HarfBuzz-NG",
             "Efficient Binary-Decimal and Decimal-Binary Conversion Routines for IEEE Doubles",
             "MD4C", "Unicode Character Database (UCD)")

# The beginnings and ends of the two licences' full texts.
LICENCE_MARKS = (
    ("the GNU LGPL version 3, whole",
     ("GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
      "0. Additional Definitions.", "6. Revised Versions of the GNU Lesser General Public",
      "apply, that proxy's public statement of acceptance of any version is\n"
      "permanent authorization for you to choose that version for the\nLibrary.")),
    ("the GNU GPL version 3, whole",
     ("GNU GENERAL PUBLIC LICENSE", "TERMS AND CONDITIONS", "END OF TERMS AND CONDITIONS",
      "How to Apply These Terms to Your New Programs",
      "Public License instead of this License.  But first, please read")),
)


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, what, passed, observed=None):
        line = f"{'PASS' if passed else 'FAIL'} packages: {what}"
        if observed not in (None, ""):
            line += f"  [{observed}]"
        print(line, flush=True)
        if passed:
            self.passed += 1
        else:
            self.failed += 1
        return passed


def without_link_time(exe):
    """The program's bytes with what the time of the link writes blanked: the
    COFF header's time stamp, the checksum over the file, and the export
    directory's time stamp."""
    data = bytearray(exe)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    data[pe + 8:pe + 12] = b"\0\0\0\0"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    data[optional + 64:optional + 68] = b"\0\0\0\0"
    # The export directory: data directory 0, 112 bytes into a PE32+ header.
    export_rva = struct.unpack_from("<I", data, optional + 112)[0]
    table = optional + optional_size
    for index in range(sections):
        size, rva, _, offset = struct.unpack_from("<4I", data, table + 40 * index + 8)
        if export_rva and rva <= export_rva < rva + size:
            stamp = export_rva - rva + offset + 4
            data[stamp:stamp + 4] = b"\0\0\0\0"
    return bytes(data)


def relink(checks, archive, folder, qt):
    archive.extractall(folder)
    kit = os.path.join(folder, prefix_of(archive), "relink")
    # The program's own name: the export directory holds it.
    out = os.path.join(folder, "relinked", "tessaro.exe")
    os.makedirs(os.path.dirname(out))
    result = subprocess.run(["sh", os.path.join(kit, "relink.sh"), out],
                            env=dict(os.environ, QT=qt), capture_output=True, text=True,
                            timeout=1800, check=False)
    if not checks.check("relink.sh links tessaro.exe against the given Qt",
                        result.returncode == 0 and os.path.isfile(out),
                        (result.stdout + result.stderr)[-2000:]):
        return
    subprocess.run(["x86_64-w64-mingw32-strip", out], check=True)
    with open(out, "rb") as file:
        relinked = file.read()
    shipped = archive.read(f"{prefix_of(archive)}tessaro.exe")
    checks.check("stripped, it is the shipped tessaro.exe but for the time of the link",
                 without_link_time(relinked) == without_link_time(shipped),
                 f"{len(relinked)} bytes against {len(shipped)}")


def prefix_of(archive):
    names = archive.namelist()
    top = names[0].split("/")[0]
    return top + "/" if all(name.startswith(top + "/") for name in names) else ""


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    checks = Checks()
    with zipfile.ZipFile(sys.argv[1]) as archive:
        prefix = prefix_of(archive)
        names = {name[len(prefix):] for name in archive.namelist()}
        missing = [name for name in PROGRAM_FILES if name not in names]
        checks.check("the zip holds the program, its files, README, the notices and the relink "
                     "kit", not missing, ", ".join(missing))

        notices = archive.read(prefix + "NOTICES.txt").decode("utf-8-sig").replace("\r\n", "\n")
        for what, marks in LICENCE_MARKS:
            absent = [mark for mark in marks if mark not in notices]
            checks.check(f"NOTICES.txt holds {what}", not absent, absent)
        checks.check("NOTICES.txt holds Qt's notice: Qt under the LGPL version 3",
                     re.search(r"Qt 6\.\d+\.\d+: Qt Core, Qt Gui and Qt Widgets", notices) and
                     "The Qt Company Ltd" in notices and
                     "GNU Lesser General Public License version 3" in notices)
        absent = [name for name in LIBRARIES if f"\n{name}\n" not in notices]
        checks.check("NOTICES.txt holds the notice of each library Qt bundles", not absent, absent)
        checks.check("NOTICES.txt says where the relink kit and Qt's source are",
                     "relink\\" in notices and "qt6-base" in notices and
                     "snapshot.debian.org" in notices)

        script = archive.read(prefix + "relink/relink.sh").decode("utf-8")
        named = re.findall(r'"\$kit"/(\S+?) \\', script)
        absent = [name for name in named if f"relink/{name}" not in names]
        checks.check("every file relink.sh names is in the kit",
                     named and not absent, absent or f"{len(named)} named")
        checks.check("relink.sh links against the Qt that QT names", '"$QT"/' in script)

        if len(sys.argv) == 3:
            with tempfile.TemporaryDirectory(prefix="tessaro-relink-") as folder:
                relink(checks, archive, folder, sys.argv[2])
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
