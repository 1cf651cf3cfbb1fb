#!/usr/bin/python3
"""The manifest built into tessaro.exe, read from the program's resources as
Windows reads it (resource type RT_MANIFEST, id 1): it runs as its invoker,
names every Windows from Vista to 11, may use long paths, and declares the DPI
awareness that Qt asks for at start (per-monitor v2, per-monitor where v2 is
unknown).

Usage: /usr/bin/python3 tests/windows/test_manifest.py <tessaro.exe>
"""

import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
MANIFEST_ID = 1  # CREATEPROCESS_MANIFEST_RESOURCE_ID

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class PeError(Exception):
    pass


def resources(data):
    """{(type, id): bytes} of a PE file's resources with numeric type and id."""
    if data[:2] != b"MZ":
        raise PeError("not a Windows program (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("not a Windows program (no PE header)")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_size == 0:
        return {}
    table = optional + optional_size
    section_map = []
    for i in range(sections):
        entry = table + 40 * i
        vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", data, entry + 8)
        section_map.append((vaddr, max(vsize, rsize), raw))

    def offset(rva):
        for vaddr, size, raw in section_map:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise PeError(f"address {rva:#x} lies in no section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", data, base + directory)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target

    found = {}
    for type_id, type_dir in entries(0):
        for res_id, res_dir in entries(type_dir & 0x7FFFFFFF):
            for _, leaf in entries(res_dir & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                start = offset(rva)
                if type_id is not None and res_id is not None:
                    found[(type_id, res_id)] = data[start:start + size]
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as file:
        found = resources(file.read())
    failed = 0

    def check(what, passed, observed=None):
        nonlocal failed
        line = f"{'PASS' if passed else 'FAIL'} manifest: {what}"
        if observed not in (None, ""):
            line += f"  [{observed}]"
        print(line)
        failed += 0 if passed else 1
        return passed

    text = found.get((RT_MANIFEST, MANIFEST_ID))
    if not check("the program carries a manifest (RT_MANIFEST, id 1)", text is not None,
                 sorted(found)):
        return 1
    root = ET.fromstring(text)
    check("it is an assembly manifest", root.tag == f"{{{ASM_V1}}}assembly", root.tag)

    levels = [e.get("level") for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    check("it runs with the rights of whoever starts it (asInvoker)", levels == ["asInvoker"],
          levels)

    ids = {e.get("Id", "").lower() for e in root.iter(f"{{{COMPAT}}}supportedOS")}
    missing = [name for key, name in SUPPORTED_OS.items() if key not in ids]
    check("it names every Windows from Vista to 11", not missing, ", ".join(missing))

    def setting(namespace, name):
        values = [e.text.strip() for e in root.iter(f"{{{namespace}}}{name}") if e.text]
        return values[0] if len(values) == 1 else values

    check("it may use long paths", setting(SETTINGS_2016, "longPathAware") == "true",
          setting(SETTINGS_2016, "longPathAware"))
    awareness = setting(SETTINGS_2016, "dpiAwareness")
    check("its DPI awareness is Qt's: per-monitor v2, else per-monitor",
          isinstance(awareness, str) and
          [v.strip().lower() for v in awareness.split(",")] == ["permonitorv2", "permonitor"],
          awareness)
    check("Windows before 10 version 1607 read per-monitor awareness (true/pm)",
          setting(SETTINGS_2005, "dpiAware") == "true/pm", setting(SETTINGS_2005, "dpiAware"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
