#!/usr/bin/env python3
"""The stdcall decoration of every function on 32-bit Windows, checked in the built files
without running them. A 32-bit client compiled with velpra.h refers to _Name@N, where N
is the argument bytes the compiler counted from the header's prototype; the import library
must offer exactly that symbol, and N must be the export list's argument bytes (which the
.def file and the PE export table are checked against by check_export_table.py). Each
import library is checked: velpra.lib (Visual C++) and libvelpra.dll.a (MinGW).

usage: check_stdcall_decoration.py NM HEADER_AS_C_LIBRARY export_list.h IMPORT_LIBRARY...
HEADER_AS_C_LIBRARY is tests/api/header_as_c.c compiled: it takes every function's address
through the header's declarations, so its object lists each one as an undefined symbol."""
import os
import re
import subprocess
import sys

nm, header_library, export_list, *import_libraries = sys.argv[1:]
listed = dict(re.findall(r"^VELPRA_EXPORT\((\w+), (\d+)\)", open(export_list).read(), re.M))
failures = []


def symbols(path, kind):
    out = subprocess.run([nm, path], capture_output=True, text=True, check=True).stdout
    return {parts[-1] for parts in (line.split() for line in out.splitlines())
            if len(parts) >= 2 and parts[-2] in kind}


# What the header makes a client call: _Name@N.
called = {}
for symbol in symbols(header_library, {"U"}):
    m = re.fullmatch(r"_(\w+)@(\d+)", symbol)
    if m and m.group(1) in listed:
        called[m.group(1)] = m.group(2)
undecorated = sorted(n for n in listed if n not in called)
if undecorated:
    failures.append(f"the header declares no stdcall symbol for {undecorated}")
for name, argbytes in sorted(called.items()):
    if argbytes != listed[name]:
        failures.append(f"header: {name}@{argbytes}, export list says {listed[name]} bytes")

# What each import library offers: the call target and its import address slot.
for import_library in import_libraries:
    offered = symbols(import_library, {"T", "I"})
    for name, argbytes in sorted(listed.items()):
        for symbol in (f"_{name}@{argbytes}", f"__imp__{name}@{argbytes}"):
            if symbol not in offered:
                failures.append(f"{os.path.basename(import_library)} lacks {symbol}")

for f in failures:
    print("FAIL:", f)
print(f"{len(listed)} decorated names checked against the header and "
      f"{', '.join(os.path.basename(p) for p in import_libraries)}: "
      f"{'ok' if not failures else 'FAILED'}")
sys.exit(1 if failures else 0)
