#!/usr/bin/env python3
"""The licence file of the zip and of this bitness's package against what the programs carry:
each library found in a built program (by the symbols it defines there, read with nm from
the build's own files, which the shipped ones are stripped copies of) must have its notice
in LICENCAS.txt, with the words of the library's own licence text, and its name in the list
at the top.

    dist_licences_test.py SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION NM
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

from shipped import make_dist, run

source_dir, build32, build64, bits, work, version, nm = sys.argv[1:8]
build_dir = build32 if bits == "32" else build64
problems = []

# How each library shows itself in a linked program: a function it defines (nm's form, with
# the leading underscore of 32-bit names optional); then its name as the list at the top of
# LICENCAS.txt gives it, and words of its own licence text that its notice must hold.
LIBRARIES = {
    "libcurl": (r"curl_easy_perform", "libcurl", ["COPYRIGHT AND PERMISSION NOTICE", "Daniel Stenberg"]),
    "libpng": (r"png_create_write_struct", "libpng", ["PNG Reference Library License version 2"]),
    "libqrencode": (r"QRcode_encodeString\w*", "libqrencode",
                    ["GNU LESSER GENERAL PUBLIC LICENSE", "Version 2.1, February 1999"]),
    "libzip": (r"zip_source_buffer\w*", "libzip", ["Dieter Baron and Thomas Klausner"]),
    "FreeType": (r"FT_Init_FreeType", "FreeType", ["The FreeType Project LICENSE"]),
    "zint": (r"ZBarcode_Create", "zint (libzint)", ["Robin Stuart"]),
    "zlib": (r"deflateInit2_", "zlib", ["Jean-loup Gailly and Mark Adler"]),
    "MinGW-w64 runtime": (r"__mingw_\w+", "MinGW-w64 (runtime)", ["Copyright: 2009-2016 the mingw-w64 project",
                                                                  "License: ZPL-2.1"]),
    "winpthreads": (r"pthread_mutex_lock", "winpthreads (MinGW-w64)",
                    ["mingw-w64-libraries/winpthreads/*", "Lockless Inc."]),
    "libstdc++": (r"_ZSt9terminatev", "libstdc++ e libgcc (GCC)",
                  ["GCC RUNTIME LIBRARY EXCEPTION", "- libstdc++-v3"]),
    "libgcc": (r"(__gcc_register_frame|_Unwind_Resume)", "libstdc++ e libgcc (GCC)",
               ["GCC RUNTIME LIBRARY EXCEPTION", "- libgcc"]),
}
PROGRAMS = ["velpra.dll", "velpra.exe", "kestrin.exe", "kestrin-mailsetup.exe"]


def carried(program):
    """The libraries whose functions a built program defines."""
    symbols = run([nm, os.path.join(build_dir, program)])
    defined = {line.split()[-1] for line in symbols.splitlines() if re.match(r"[0-9a-f]+ [TtDdRrBb] ", line)}
    found = set()
    for library, (pattern, _, _) in LIBRARIES.items():
        if any(re.fullmatch("_?" + pattern, name) for name in defined):
            found.add(library)
    return found


def check(text, where, libraries):
    head, _, notices = text.partition("\r\n\r\n\r\n")
    for library in sorted(libraries):
        _, listed, words = LIBRARIES[library]
        if not re.search(r"^  " + re.escape(listed) + r" ", head, re.M):
            problems.append(f"{where}: {library} is not in the list at the top")
        for phrase in words:
            if phrase not in notices:
                problems.append(f"{where}: the notice of {library} lacks {phrase!r}")


shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)
found = {program: carried(program) for program in PROGRAMS}
for program, libraries in found.items():
    print(f"{bits}-bit {program}: {', '.join(sorted(libraries))}")
# The check means something only if it finds what is surely there.
for program, must in (("kestrin.exe", {"libcurl", "libpng", "MinGW-w64 runtime"}),
                      ("velpra.dll", {"libqrencode", "MinGW-w64 runtime"})):
    if not must <= found[program]:
        problems.append(f"{program}: expected at least {sorted(must)} to be found, found {sorted(found[program])}")
everything = set().union(*found.values())

top = f"velpra-{version}-windows"
with zipfile.ZipFile(os.path.join(out, top + ".zip")) as z:
    text = z.read(f"{top}/LICENCAS.txt").decode("cp1252")
check(text, "the zip's LICENCAS.txt", everything)

arch = "x86" if bits == "32" else "x64"
msi = os.path.join(out, f"velpra-{version}-{arch}.msi")
extracted = os.path.join(work, "extracted")
os.makedirs(extracted)
subprocess.run(["msiextract", "-C", extracted, msi], check=True, capture_output=True)
in_package = [os.path.join(d, f) for d, _, names in os.walk(extracted) for f in names if f == "LICENCAS.txt"]
if len(in_package) != 1:
    problems.append(f"the package holds {len(in_package)} LICENCAS.txt files")
else:
    with open(in_package[0], "rb") as f:
        data = f.read()
    if data != text.encode("cp1252"):
        problems.append("the package's LICENCAS.txt differs from the zip's")
    check(data.decode("cp1252"), f"the {arch} package's LICENCAS.txt", everything)

if problems:
    sys.exit("\n".join(problems))
print(f"LICENCAS.txt holds a notice for each of {len(everything)} libraries found: {', '.join(sorted(everything))}")
