#!/usr/bin/env python3
"""Reads the import table of each built Windows file and checks that it needs only DLLs
that come with Windows: the C++ runtime, GCC's support code, winpthreads and zlib are linked
in, so a missing libstdc++-6.dll or zlib1.dll on a client machine cannot stop it loading.

usage: check_pe_imports.py OBJDUMP FILE..."""
import re
import subprocess
import sys

# DLLs of Windows itself that these programs may use.
SYSTEM = {
    "advapi32.dll", "bcrypt.dll", "cfgmgr32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "dbghelp.dll", "gdi32.dll", "hid.dll", "iphlpapi.dll", "kernel32.dll", "msvcrt.dll",
    "ntdll.dll", "ole32.dll", "oleaut32.dll", "secur32.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "version.dll", "winusb.dll", "ws2_32.dll",
}

objdump, files = sys.argv[1], sys.argv[2:]
failures = 0
for path in files:
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    imported = sorted({name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)\s*$", out, re.M)})
    foreign = [d for d in imported if d not in SYSTEM and not d.startswith("api-ms-win-")]
    if not imported or "kernel32.dll" not in imported:
        print(f"FAIL: {path}: no import table read (objdump printed no kernel32.dll)")
        failures += 1
    elif foreign:
        print(f"FAIL: {path} needs DLLs that do not come with Windows: {', '.join(foreign)}")
        failures += 1
    else:
        print(f"ok: {path} imports {', '.join(imported)}")
sys.exit(1 if failures else 0)
