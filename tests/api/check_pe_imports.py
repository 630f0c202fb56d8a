#!/usr/bin/env python3
"""Reads the import table of each shipped Windows file and checks that every DLL it names is
one of Windows' known system libraries.

Windows resolves an import at start-up by searching for the DLL, and for a DLL that is not
a known system library the program's own folder comes first. Kestrin lives in a folder its
user can write and is started by installers with more rights than that user, so a DLL
planted there would run inside it; a client of velpra.dll may live in such a folder too.
Known system libraries are mapped from the system's own section objects and never searched
for. Everything else the programs need is either linked in (the C++ runtime, GCC's support
code, winpthreads, zlib) or, in Kestrin's programs, delay-loaded from the system folder
(kestrin/app/system_libraries_win32.h).

velpra.exe must also be large-address-aware: a replay of a long day in a 32-bit process
that is not has 2 GB of address space, much of it Wine's and the DLLs'.

usage: check_pe_imports.py OBJDUMP FILE..."""
import os
import re
import subprocess
import sys

# The KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session
# Manager\KnownDLLs), without the WOW64 and emulation layers, plus ntdll.dll, which the
# kernel maps into every process before anything is searched. comctl32.dll, dbghelp.dll,
# crypt32.dll and secur32.dll are not on it.
KNOWN = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}

# The one import from the program's own folder by design: the command-line tool is the
# library's own client and ships beside it (README, "The velpra command").
BESIDE = {"velpra.exe": {"velpra.dll"}}
LARGE_ADDRESS_AWARE = {"velpra.exe"}


def known(name):
    # API sets are resolved through the system's API set schema, never by a file search.
    return name in KNOWN or name.startswith("api-ms-win-")


objdump, files = sys.argv[1], sys.argv[2:]
failures = 0
for path in files:
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    imported = sorted({name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)\s*$", out, re.M)})
    allowed = BESIDE.get(os.path.basename(path).lower(), set())
    searched = [d for d in imported if not known(d) and d not in allowed]
    if "kernel32.dll" not in imported:
        print(f"FAIL: {path}: no import table read (objdump printed no kernel32.dll)")
        failures += 1
    elif searched:
        print(f"FAIL: {path} imports DLLs that Windows looks for in the program's folder first: "
              f"{', '.join(searched)}")
        failures += 1
    elif os.path.basename(path).lower() in LARGE_ADDRESS_AWARE and "large address aware" not in out:
        print(f"FAIL: {path} is not large-address-aware")
        failures += 1
    else:
        print(f"ok: {path} imports {', '.join(imported)}")
sys.exit(1 if failures else 0)
