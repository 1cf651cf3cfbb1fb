#!/usr/bin/python3
"""Writes NOTICES.txt for the Windows game: what tessaro.exe contains, under
which licences, the full texts of the GNU LGPL and GPL version 3, Qt's notice,
each bundled library's notice, and how to relink the program against a Qt of
one's own.

    tools/windows_notices.py --qt QT_PREFIX --exe UNSTRIPPED_TESSARO_EXE \\
        --version 1.0.0 --publisher NAME --contact ADDRESS --out NOTICES.txt

The material comes from QT_PREFIX/notices (tools/build-qt-windows.sh keeps it
there): Qt's LICENSES folder, every qt_attribution.json of Qt's source tree with
the licence files beside it, and Debian's copyright file of the Qt source. A
library is listed only when tessaro.exe contains it: the program's symbol table
(x86_64-w64-mingw32-nm) must show the code that the library brings.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import textwrap

# The libraries that Qt's attribution records name, and the symbols that show
# one of them inside the program. A record not named here is not in the
# program (another platform's code, a module the game does not link, a header).
EVIDENCE = {
    # Qt Core
    "doubleconversion": r"double_conversion",
    "easing": r"QEasingCurve",
    "blake2": r"blake2[bs]_",
    "md4": r"QCryptographicHash",
    "md5": r"QCryptographicHash",
    "sha1": r"QCryptographicHash",
    "rfc6234": r"QCryptographicHash",
    "sha3_endian": r"QCryptographicHash",
    "sha3_keccak": r"QCryptographicHash",
    "tinycbor": r"QCborStream(Reader|Writer)",
    "siphash": r"siphash|qHashBits",
    "unicode-character-database": r"QUnicodeTables",
    "unicode-cldr": r"QLocale",
    "zlib": r"\b(z_)?(inflate|deflate)(Init2?_)?\b",
    "pcre2": r"pcre2_compile_16",
    "pcre2-sljit": r"pcre2_jit_compile_16",
    # Qt Gui
    "freetype": r"FT_Init_FreeType",
    "freetype-zlib": r"FT_Stream_OpenGzip",
    "freetype-bdf": r"bdf_driver_class",
    "freetype-pcf": r"pcf_driver_class",
    "grayraster": r"qt_ft_grays_raster",
    "smooth-scaling-algorithm": r"qSmoothScaleImage",
    "xserverhelper": r"QRegion",
    "aglfn": r"QFontSubset",
    "icc-sRGB-color-profile": r"qInitResources_qpdf|QPdfEngine",
    "harfbuzz-ng": r"hb_buffer_create",
    "libpng": r"png_create_read_struct",
    "md4c": r"md_parse",
    "opengl-headers": r"QOpenGLContext",
    "opengl-es2-headers": r"QOpenGLContext",
    # the JPEG image plugin
    "libjpeg": r"jpeg_CreateDecompress",
}

# Where a record offers a choice of licences, the one the program takes.
CHOSEN = {
    "freetype": "FTL",
    "grayraster": "FTL",
    "blake2": "CC0-1.0",
}

# Licence files that only point to the text of the licence chosen above.
EXTRA_TEXT = {
    "freetype": "FTL",
    "grayraster": "FTL",
}

# Licence names of the attribution records, as Debian's copyright file names
# the same texts.
DEBIAN_NAMES = {
    "BSD-3-Clause": "BSD-3-clause",
    "MIT": "Expat",
    "Zlib": "Zlib",
    "CC0-1.0": "CC0-1.0",
    "FTL": "FTL",
    "IJG": "libjpeg",
    "Libpng": "libpng",
    "Unicode-DFS-2016": "Unicode",
}

# Debian's copyright file holds the licence of some records under a name of
# their own.
DEBIAN_STANZAS = {
    "sha3_endian": "brg-endian",
}

# The standard text of the BSD 2-clause licence: Debian's file names another
# text (Apple's) BSD-2-clause, and Qt's LICENSES folder has none.
BSD_2_CLAUSE = """Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice,
   this list of conditions and the following disclaimer.

2. Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE
LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
POSSIBILITY OF SUCH DAMAGE."""

RULE = "=" * 78
LINE = "-" * 78


class NoticeError(Exception):
    pass


def read_text(path):
    with open(path, "rb") as file:
        data = file.read()
    for encoding in ("utf-8", "cp1252"):
        try:
            return data.decode(encoding).lstrip("\ufeff").replace("\r\n", "\n")
        except UnicodeDecodeError:
            continue
    raise NoticeError(f"{path} is neither UTF-8 nor Windows-1252 text")


def attribution_records(notices):
    """Every record of every qt_attribution.json below notices/src, with the
    folder it came from."""
    records = []
    for folder, _, files in sorted(os.walk(os.path.join(notices, "src"))):
        if "qt_attribution.json" not in files:
            continue
        path = os.path.join(folder, "qt_attribution.json")
        try:
            data = json.loads(read_text(path), strict=False)
        except ValueError as error:
            raise NoticeError(f"{path} is not valid JSON: {error}") from error
        for record in data if isinstance(data, list) else [data]:
            records.append((folder, record))
    return records


def debian_licences(path):
    """The licence texts of Debian's copyright file: {name: text}."""
    texts = {}
    if not os.path.exists(path):
        return texts
    stanza_name = None
    lines = []
    for raw in read_text(path).split("\n") + [""]:
        if stanza_name is not None:
            if raw.startswith(" ") or raw.startswith("\t"):
                body = raw[1:]
                lines.append("" if body.strip() == "." else body)
                continue
            if lines:
                texts.setdefault(stanza_name, "\n".join(lines).strip("\n"))
            stanza_name = None
            lines = []
        if raw.startswith("License:"):
            stanza_name = raw[len("License:"):].strip()
    return texts


def debian_qt_copyright(path):
    """The copyright line of the "Files: *" stanza: Qt's own."""
    text = read_text(path) if os.path.exists(path) else ""
    match = re.search(r"^Files: \*\nCopyright: (.*)$", text, re.MULTILINE)
    return match.group(1).strip() if match else "The Qt Company Ltd."


def nm_symbols(exe, nm):
    result = subprocess.run([nm, "--defined-only", exe], capture_output=True, text=True,
                            check=False)
    if result.returncode != 0 or not result.stdout.strip():
        raise NoticeError(f"{nm} found no symbols in {exe}: {result.stderr.strip()} "
                          "(the notices need the program before it is stripped)")
    return result.stdout


def licence_ids(expression):
    return [part for part in re.split(r"\s+(?:AND|OR|and|or|WITH)\s+|[()]", expression or "")
            if part.strip()]


def licence_text(licence, spdx_texts, debian_texts):
    if licence == "BSD-2-Clause":
        return BSD_2_CLAUSE
    text = spdx_texts.get(licence) or debian_texts.get(DEBIAN_NAMES.get(licence, licence))
    if text is None:
        return None
    # The standard texts' placeholder: the record's own copyright lines stand
    # above the text.
    return re.sub(r"^Copyright \(c\) <year> <owner>\.?\n+", "", text.strip("\n"))


def library_notice(folder, record, spdx_texts, debian_texts, shown):
    """The notice of one bundled library: name, version, home, copyright, the
    licence it is used under and that licence's text: the licence files the
    record names, or, where the material lacks one, the licence's standard
    text."""
    ident = record["Id"]
    out = [record.get("Name", ident)]
    out.append("~" * len(out[0]))
    for key, label in (("Version", "Version"), ("Homepage", "Home page"),
                       ("QtUsage", "Used in Qt")):
        if record.get(key):
            out.append(f"{label}: {record[key]}")
    expression = record.get("LicenseId") or record.get("License")
    chosen = CHOSEN.get(ident)
    out.append(f"Licence: {expression}" + (f", used here under {chosen}" if chosen else ""))
    if record.get("Copyright"):
        out.append("")
        out.extend(line.strip() for line in record["Copyright"].strip().split("\n"))

    files = record.get("LicenseFiles") or ([record["LicenseFile"]] if record.get("LicenseFile")
                                           else [])
    texts = []
    missing = False
    for name in files:
        path = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(path):
            texts.append(read_text(path).strip("\n"))
        else:
            missing = True
    wanted = []
    if missing and ident in DEBIAN_STANZAS:
        texts.append(debian_texts[DEBIAN_STANZAS[ident]])
    elif missing:
        wanted = [chosen] if chosen else licence_ids(expression)
    elif ident in EXTRA_TEXT:
        wanted = [EXTRA_TEXT[ident]]
    for licence in wanted:
        text = licence_text(licence, spdx_texts, debian_texts)
        if text is None:
            raise NoticeError(f"no text of the licence {licence} for {ident} ({folder})")
        texts.append(text)
    if not files:
        if (record.get("License") or "").lower() != "public domain":
            raise NoticeError(f"{ident} ({folder}) names no licence file")
        texts.append("In the public domain.")
    name = record.get("Name", ident)
    for text in texts:
        out.append("")
        # A long text given in full above is named, not repeated.
        if len(text) > 2000 and text in shown:
            out.append(f"(The text given above under \"{shown[text]}\".)")
        else:
            shown.setdefault(text, name)
            out.append(text)
    return "\n".join(out)


def gcc_runtime_exception(path):
    text = read_text(path) if os.path.exists(path) else ""
    start = text.find("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.find("copyleft\nrequirements of the license of GCC.")
    if start < 0 or end < 0:
        raise NoticeError(f"the GCC Runtime Library Exception is not in {path}")
    return text[start:end + len("copyleft\nrequirements of the license of GCC.")]


def write(args):
    notices = os.path.join(args.qt, "notices")
    licences = os.path.join(notices, "LICENSES")
    if not os.path.isdir(licences):
        raise NoticeError(f"{licences} is missing: this Qt was not built by "
                          "tools/build-qt-windows.sh, which keeps the notices' material")
    spdx_texts = {name[:-4]: read_text(os.path.join(licences, name))
                  for name in os.listdir(licences) if name.endswith(".txt")}
    for needed in ("LGPL-3.0-only", "GPL-3.0-only"):
        if needed not in spdx_texts:
            raise NoticeError(f"{licences}/{needed}.txt is missing")
    debian_copyright = os.path.join(notices, "debian-copyright")
    debian_texts = debian_licences(debian_copyright)
    symbols = nm_symbols(args.exe, args.nm)

    records = attribution_records(notices)
    known = {record["Id"] for _, record in records}
    unknown = sorted(set(EVIDENCE) - known)
    if unknown:
        raise NoticeError("no attribution record for " + ", ".join(unknown))
    inside = []
    left_out = []
    for folder, record in records:
        pattern = EVIDENCE.get(record["Id"])
        if pattern and re.search(pattern, symbols):
            inside.append((folder, record))
        else:
            left_out.append(record["Id"])
    inside.sort(key=lambda item: item[1].get("Name", item[1]["Id"]).lower())
    for must in ("freetype", "harfbuzz-ng", "libpng", "libjpeg", "zlib", "pcre2",
                 "doubleconversion"):
        if must not in {record["Id"] for _, record in inside}:
            raise NoticeError(f"{must} is not in {args.exe}, though Qt for Windows bundles it")

    qt_copyright = debian_qt_copyright(debian_copyright)
    mingw = read_text(args.mingw_copyright)
    gcc_exception = gcc_runtime_exception(args.gcc_copyright)

    out = []
    title = f"Tessaro {args.version} for Windows (64-bit): notices"
    out += [title, "=" * len(title), ""]
    out += [
        textwrap.fill("tessaro.exe is one program file: Tessaro's own code, linked with the parts "
                      f"of the Qt toolkit (version {args.qt_version}) and of the compiler's "
                      "run-time that it uses. This file names what is inside it and under which "
                      "licence, says how to relink the program with a Qt of your own, and holds "
                      "the licence texts and notices.", 76),
        "",
        "  1. What tessaro.exe contains",
        "  2. Relinking Tessaro with a modified Qt",
        "  3. The source code of Qt",
        "  4. GNU Lesser General Public License, version 3",
        "  5. GNU General Public License, version 3",
        "  6. Notices of the libraries inside Qt",
        "  7. Notices of the compiler's run-time",
        "",
    ]
    out += [RULE, "1. What tessaro.exe contains", RULE, ""]
    out += [
        f"Tessaro {args.version}",
        f"  Copyright 2026 {args.publisher}. Under the licence agreement that the",
        "  program shows at its first start (license.txt), which limits nothing",
        "  that the licences below allow.",
        "",
        f"Qt {args.qt_version}: Qt Core, Qt Gui and Qt Widgets; the platform plugins",
        "\"windows\" and \"offscreen\"; the image format plugin \"jpeg\"",
        f"  Copyright (C) {qt_copyright} and other contributors.",
        "  Used under the GNU Lesser General Public License version 3 (section 4),",
        "  linked statically: section 2 says how to relink the program with a Qt",
        "  of your own, section 3 where Qt's source code is.",
        "  Home page: https://www.qt.io/",
        "",
        "Qt's entry point for Windows programs (qtentrypoint_win.cpp)",
        "  Copyright (C) 2019 The Qt Company Ltd. Under the BSD 3-clause licence:",
        "  see \"Qt entry point\" in section 6.",
        "",
        "Libraries that Qt brings inside tessaro.exe, each with its notice in",
        "section 6:",
    ]
    for _, record in inside:
        version = f" {record['Version']}" if record.get("Version") else ""
        licence = record.get("LicenseId") or record.get("License") or "public domain"
        out.append(f"  - {record.get('Name', record['Id'])}{version} ({licence})")
    out += [
        "",
        "The compiler's run-time, linked statically: the MinGW-w64 C run-time",
        "start-up code and winpthreads (notices in section 7), and GCC's libstdc++",
        "and libgcc, under the GNU GPL version 3 with the GCC Runtime Library",
        "Exception 3.1 (also in section 7), which sets no condition on the program.",
        "",
    ]
    out += [RULE, "2. Relinking Tessaro with a modified Qt", RULE, ""]
    out += [
        "The GNU LGPL lets you change Qt and use your changed Qt with Tessaro. The",
        "folder relink\\ beside this file (in the zip and in the installed folder)",
        "holds what that takes:",
        "",
        "  - Tessaro's own code as object files and static libraries, exactly as",
        "    they went into this tessaro.exe;",
        "  - relink.sh, the exact command that linked tessaro.exe, with the Qt",
        "    folder and the compiler as settings of your own;",
        "  - build-qt-windows.sh and mingw-w64.cmake, how this Qt was configured",
        "    and built, to build your modified Qt the same way;",
        "  - README.txt, which says step by step how to run it.",
        "",
        textwrap.fill("The objects were compiled against Qt's headers of this version: a "
                      f"modified Qt {args.qt_version} (or one compatible with its interface) "
                      "links with them. You may reverse engineer tessaro.exe to debug such "
                      "modifications.", 76),
        "",
    ]
    out += [RULE, "3. The source code of Qt", RULE, ""]
    out += [
        textwrap.fill("This Qt was built from Debian's source package qt6-base "
                      f"{args.qt_debian_version}, unchanged, with the settings in "
                      "relink\\build-qt-windows.sh. The package is kept in Debian's archives:",
                      76),
        "",
        f"  https://snapshot.debian.org/package/qt6-base/{args.qt_debian_version}/",
        "  https://deb.debian.org/debian/pool/main/q/qt6-base/",
        "",
        textwrap.fill(f"On request, {args.publisher} sends a copy of that source code, for no "
                      "more than the cost of sending it, for three years from the last day it "
                      f"distributed this version of Tessaro: write to {args.contact}.", 76),
        "",
    ]
    out += [RULE, "4. GNU Lesser General Public License, version 3", RULE, ""]
    out += [spdx_texts["LGPL-3.0-only"].strip("\n"), ""]
    out += [RULE, "5. GNU General Public License, version 3", RULE, ""]
    out += [spdx_texts["GPL-3.0-only"].strip("\n"), ""]
    out += [RULE, "6. Notices of the libraries inside Qt", RULE, ""]
    entry_point = spdx_texts.get("BSD-3-Clause", "").replace(
        "Copyright (c) <year> <owner>.", "Copyright (C) 2019 The Qt Company Ltd.")
    out += ["Qt entry point", "~~~~~~~~~~~~~~", "Licence: BSD-3-Clause", "",
            entry_point.strip("\n"), "", LINE, ""]
    shown = {}
    for folder, record in inside:
        out += [library_notice(folder, record, spdx_texts, debian_texts, shown), "", LINE, ""]
    out += [RULE, "7. Notices of the compiler's run-time", RULE, ""]
    out += ["MinGW-w64 run-time (Debian's copyright file of mingw-w64-x86-64-dev)",
            "~" * 69, "", mingw.strip("\n"), "", LINE, ""]
    out += ["GCC run-time libraries (libstdc++, libgcc)", "~" * 42, "",
            "Under the GNU General Public License version 3 (section 5) with this",
            "exception:", "", gcc_exception.strip("\n"), ""]

    text = "\n".join(out)
    with open(args.out, "w", encoding="utf-8-sig", newline="\r\n") as file:
        file.write(text)
    print(f"{args.out}: {len(inside)} libraries inside Qt; left out as not in the "
          f"program: {', '.join(sorted(left_out))}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qt", required=True, help="the Qt for Windows prefix")
    parser.add_argument("--exe", required=True, help="tessaro.exe before it is stripped")
    parser.add_argument("--version", required=True, help="Tessaro's version")
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--contact", required=True, help="where to ask for Qt's source")
    parser.add_argument("--out", required=True)
    parser.add_argument("--nm", default="x86_64-w64-mingw32-nm")
    parser.add_argument("--qt-version", default="6.4.2")
    parser.add_argument("--qt-debian-version", required=True,
                        help="the Debian version of the qt6-base source, e.g. 6.4.2+dfsg-10")
    parser.add_argument("--mingw-copyright",
                        default="/usr/share/doc/mingw-w64-x86-64-dev/copyright")
    parser.add_argument("--gcc-copyright", default="/usr/share/doc/gcc-mingw-w64-base/copyright")
    args = parser.parse_args()
    try:
        write(args)
    except (NoticeError, OSError) as error:
        print(f"windows_notices.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
