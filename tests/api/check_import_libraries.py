#!/usr/bin/env python3
"""Reads the two import libraries of a Windows build member by member:
- velpra.lib is in the short import format, as Visual C++'s librarian writes it: one import
  header per function of the export list, for this build's processor, importing the name
  the DLL exports (on 32 bits the decorated stdcall symbol imported undecorated), with the
  members named after the DLL and nothing else;
- libvelpra.dll.a (MinGW's) has members named after itself only;
- neither holds a path of the machine that built it (the folders of the build and of the
  sources, whole or in the mangled form the tools make member names of), in a member name
  or anywhere in its bytes.

usage: check_import_libraries.py BITS export_list.h velpra.lib libvelpra.dll.a PATH...
PATH: folders of this machine that must not appear (the build and source folders)."""
import os
import re
import struct
import sys

bits, export_list, msvc_library, mingw_library, *machine_paths = sys.argv[1:]
listed = re.findall(r"^VELPRA_EXPORT\((\w+), (\d+)\)", open(export_list).read(), re.M)
failures = []

MACHINE = {"32": 0x14C, "64": 0x8664}[bits]
# The import name type of a short import header: 1 imports the symbol as it is, 3 drops the
# leading underscore and the @N (the undecorated name of a decorated stdcall symbol).
NAME_TYPE = {"32": 3, "64": 1}[bits]


def members(path):
    """(name, data) of each member of a System V / GNU / Microsoft archive, the symbol and
    long-name tables left out."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        failures.append(f"{os.path.basename(path)} is not an archive")
        return []
    found, long_names, at = [], b"", 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[:16].decode("latin-1").rstrip()
        size = int(header[48:58].decode())
        body = data[at + 60:at + 60 + size]
        at += 60 + size + (size & 1)
        if name in ("/", "/SYM64/") or name.startswith("/<"):
            continue
        if name == "//":
            long_names = body
            continue
        if re.fullmatch(r"/\d+", name):
            start = int(name[1:])
            end = min(i for i in (long_names.find(b"/\n", start), long_names.find(b"\0", start),
                                  len(long_names)) if i >= 0)
            name = long_names[start:end].decode("latin-1")
        found.append((name.rstrip("/"), body))
    return found


def mangled(path):
    """A path as dlltool turns it into a member name prefix (every other character an _)."""
    return re.sub(r"[^A-Za-z0-9]", "_", path)


markers = set()
for path in machine_paths:
    path = os.path.realpath(path)
    markers.update({path, mangled(path), path.replace("/", "\\")})


def check_no_path(label, name_pattern, found):
    with open(label, "rb") as f:
        data = f.read()
    for marker in sorted(markers):
        if marker.encode() in data:
            failures.append(f"{os.path.basename(label)} holds the path {marker!r}")
    strays = sorted({n for n, _ in found if not re.fullmatch(name_pattern, n)})
    if strays:
        failures.append(f"{os.path.basename(label)}: members named {strays[:5]}")


# velpra.lib: short import headers (signature 0 / 0xFFFF), then the symbol and the DLL name.
found = members(msvc_library)
check_no_path(msvc_library, r"velpra\.dll", found)
imported, wrong = {}, []
for name, body in found:
    sig1, sig2, version, machine, _, _, _, types = struct.unpack_from("<HHHHIIHH", body)
    if (sig1, sig2) != (0, 0xFFFF):
        continue  # the import descriptor and the null entries are small COFF objects
    symbol, dll = body[20:].split(b"\0")[:2]
    name_type = (types >> 2) & 7
    if machine != MACHINE or dll != b"velpra.dll" or version != 0 or name_type != NAME_TYPE:
        wrong.append(f"{symbol.decode()} (machine {machine:#x}, {dll.decode()}, name type {name_type})")
    imported[symbol.decode()] = name_type
if wrong:
    failures.append(f"velpra.lib: {len(wrong)} imports not for machine {MACHINE:#x} from velpra.dll "
                    f"with name type {NAME_TYPE}, e.g. {wrong[0]}")
wanted = {(f"_{n}@{b}" if bits == "32" else n) for n, b in listed}
if set(imported) != wanted:
    failures.append(f"velpra.lib imports: missing {sorted(wanted - set(imported))[:5]}, "
                    f"unexpected {sorted(set(imported) - wanted)[:5]}")

# libvelpra.dll.a: dlltool's head, tail and one stub per function, named after the library.
found = members(mingw_library)
check_no_path(mingw_library, r"libvelpra_dll_a_(h|t|s\d{5})\.o", found)
if len(found) != len(listed) + 2:
    failures.append(f"libvelpra.dll.a has {len(found)} members, wanted {len(listed) + 2}")

for f in failures:
    print("FAIL:", f)
print(f"velpra.lib: {len(imported)} short imports; libvelpra.dll.a: {len(found)} members; "
      f"no member holds a path of this machine: {'ok' if not failures else 'FAILED'}")
sys.exit(1 if failures else 0)
