#!/usr/bin/env python3
"""Reads the export table back from the built library and compares it with the list of
exports: on Windows the PE table of velpra.dll (names, ordinals, nothing extra) and the
.def file; on Linux the dynamic symbols of libvelpra.so (the 118 names and nothing else).

usage: check_export_table.py LIBRARY export_list.h velpra.def READER
READER is the MinGW objdump for a DLL, nm for a shared object."""
import re
import subprocess
import sys

library, export_list, def_file, reader = sys.argv[1:5]
listed = re.findall(r'^VELPRA_EXPORT\((\w+), (\d+)\)', open(export_list).read(), re.M)
names = [n for n, _ in listed]
failures = []

def check(condition, message):
    if not condition:
        failures.append(message)

check(len(listed) == 59, f"the list holds {len(listed)} functions, not 59")
check(names == sorted(names, key=lambda n: n.encode()), "the list is not in ascending byte order")
expected = {}  # name -> ordinal
for i, n in enumerate(names):
    expected[n] = i + 1
    expected["_" + n] = i + 60

# The .def file binds every name to the stdcall symbol with its argument bytes.
def_lines = re.findall(r'^\s+(\w+)=(\w+)@(\d+) @(\d+)$', open(def_file).read(), re.M)
bytes_of = dict(listed)
check(len(def_lines) == 118, f".def has {len(def_lines)} entries")
for exported, symbol, argbytes, ordinal in def_lines:
    check(expected.get(exported) == int(ordinal), f".def: {exported} at ordinal {ordinal}")
    check(symbol == exported.lstrip("_") if exported.startswith("_") else symbol == exported,
          f".def: {exported} bound to {symbol}")
    check(bytes_of.get(symbol) == argbytes, f".def: {symbol}@{argbytes}, list says {bytes_of.get(symbol)}")

if library.endswith(".dll"):
    out = subprocess.run([reader, "-p", library], capture_output=True, text=True, check=True).stdout
    base = int(re.search(r"Ordinal Base\s+(\d+)", out).group(1))
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1]
    found = {name: int(idx) + base for idx, name in re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", table, re.M)}
    check(found == expected, "PE export table differs: " +
          f"missing {sorted(set(expected) - set(found))}, extra {sorted(set(found) - set(expected))}, "
          f"misplaced {sorted(n for n in found if n in expected and found[n] != expected[n])}")
    # Each underscored twin is the same code as its plain name: equal addresses, and no
    # address that no name leads to.
    rva = {int(o): a for o, a in re.findall(r"^\s*\[\s*\d+\]\s+\+base\[\s*(\d+)\]\s+([0-9a-f]+)\s+Export RVA", out, re.M)}
    check(sorted(rva) == sorted(expected.values()), f"export address table holds ordinals {sorted(rva)}")
    for n in names:
        check(rva.get(expected[n]) is not None and rva.get(expected[n]) == rva.get(expected["_" + n]),
              f"{n} and _{n} lead to different code ({rva.get(expected[n])}, {rva.get(expected['_' + n])})")
else:
    out = subprocess.run([reader, "-D", "--defined-only", library], capture_output=True, text=True, check=True).stdout
    symbols = {parts[-1] for parts in (line.split() for line in out.splitlines()) if len(parts) >= 3}
    ours = {s for s in symbols if not s.startswith(("GLIBC", "GCC", "CXXABI"))}
    check(ours == set(expected), f"dynamic symbols differ: missing {sorted(set(expected) - ours)}, "
          f"extra {sorted(ours - set(expected))}")

for f in failures:
    print("FAIL:", f)
print(f"{len(expected)} export names checked in {library}: {'ok' if not failures else 'FAILED'}")
sys.exit(1 if failures else 0)
