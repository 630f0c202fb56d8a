#!/usr/bin/env python3
"""The Windows zip made by tools/dist/make-dist.sh from the two Windows builds, checked
for the processor of this build (BITS, 32 or 64):
- the zip holds exactly the files an integrator is promised, under velpra-<version>-windows/;
- each program and DLL of this build in it (BITS-bit/velpra.dll and BITS-bit/velpra.exe;
  on 32 bits also kestrin.exe and kestrin-mailsetup.exe) is this build's tested file without
  debug information: every loaded section the same bytes at the same address, no debug
  sections, no symbols, and a debug link to its NAME.debug put beside the zip, through which
  addr2line still turns an address into a function and a source line;
- a C client compiled with the zip's header links with the MinGW linker against
  BITS-bit/velpra.lib and against BITS-bit/libvelpra.dll.a; the C sample of the zip builds
  the same way;
- with "run": those clients run under Wine with the zip's DLL, call it and read its version
  resource.

    dist_zip_test.py files|run SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION
                     CC OBJDUMP OBJCOPY NM ADDR2LINE WINE_RUN
"""
import os
import shutil
import subprocess
import sys
import zipfile

from shipped import PROGRAMS, Toolset, make_dist, run

(mode, source_dir, build32, build64, bits, work, version, cc, objdump, objcopy, nm, addr2line,
 wine_run) = sys.argv[1:14]
build_dir = build32 if bits == "32" else build64
problems = []

shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)

top = f"velpra-{version}-windows"
zip_path = os.path.join(out, top + ".zip")
expected = {
    "32-bit/velpra.dll", "32-bit/velpra.def", "32-bit/velpra.lib", "32-bit/libvelpra.dll.a",
    "64-bit/velpra.dll", "64-bit/velpra.def", "64-bit/velpra.lib", "64-bit/libvelpra.dll.a",
    "32-bit/velpra.exe", "64-bit/velpra.exe",
    "include/velpra.h", "kestrin.exe", "kestrin-mailsetup.exe", "pascal/Velpra.pas",
    "examples/c/recibo.c", "LEIAME.txt", "LICENCAS.txt",
}
with zipfile.ZipFile(zip_path) as z:
    names = z.namelist()
    if z.testzip() is not None:
        problems.append("the zip has a damaged entry")
    files = {n[len(top) + 1:] for n in names if n.startswith(top + "/") and not n.endswith("/")}
    strays = [n for n in names if not n.startswith(top + "/")]
    if files != expected or strays or len(names) != len(expected):
        problems.append(f"zip entries: missing {sorted(expected - files)}, "
                        f"unexpected {sorted(files - expected) + strays}, {len(names)} entries")
    unpacked = os.path.join(work, "unpacked")
    z.extractall(unpacked)
pkg = os.path.join(unpacked, top)
mine = os.path.join(pkg, f"{bits}-bit")
debug_dir = os.path.join(out, top + "-debug", f"{bits}-bit")
shipped = os.path.join(mine, "velpra.dll")

# Kestrin's programs in the zip are the 32-bit ones.
in_zip = {"velpra.dll": f"{bits}-bit/velpra.dll", "velpra.exe": f"{bits}-bit/velpra.exe"}
if bits == "32":
    in_zip.update({"kestrin.exe": "kestrin.exe", "kestrin-mailsetup.exe": "kestrin-mailsetup.exe"})
tools = Toolset(objdump, objcopy, nm, addr2line, os.path.join(work, "scratch"))
for program, place in in_zip.items():
    function, source_file = PROGRAMS[program]
    problems += tools.check_stripped(os.path.join(build_dir, program), os.path.join(pkg, place),
                                     os.path.join(debug_dir, program + ".debug"), function,
                                     source_file)

# The .def of the folder is the one this DLL was linked with.
with open(os.path.join(mine, "velpra.def"), "rb") as f:
    shipped_def = f.read().replace(b"\r\n", b"\n")
with open(os.path.join(build_dir, "package", "velpra.def"), "rb") as f:
    if f.read() != shipped_def:
        problems.append(f"{bits}-bit/velpra.def is not the .def of this build")

# A C client from the zip alone, linked once through each import library.
client_dir = os.path.join(work, "client")
os.makedirs(client_dir)
shutil.copy(shipped, client_dir)
client_source = os.path.join(source_dir, "tests", "dist", "zip_client.c")
include = "-I" + os.path.join(pkg, "include")
links = {
    "client_lib.exe": [os.path.join(mine, "velpra.lib")],
    "client_dll_a.exe": ["-L" + mine, "-lvelpra"],
}
wanted = ["ConfiguraTaxaSerial=6", "ImprimeCodigoBarrasMSI=-1", "IoControl=1",
          f"FixedFileVersion={version}.0", "ProductName=Velpra", f"FileVersion={version}",
          "FileDescription=Velpra - receipt printer library"]
for exe, libraries in links.items():
    target = os.path.join(client_dir, exe)
    run([cc, "-std=c99", "-Wall", "-Werror", include, client_source, *libraries, "-lversion",
         "-o", target])
    if mode != "run":
        continue
    ran = subprocess.run(["sh", wine_run, target], capture_output=True, text=True, timeout=120,
                         cwd=client_dir)
    got = [line.strip() for line in ran.stdout.splitlines() if line.strip()]
    if ran.returncode != 0 or got != wanted:
        problems.append(f"{exe} exited {ran.returncode} and printed {got}, wanted {wanted}")

# The C sample builds with the command its own comment gives.
run([cc, "-std=c99", "-Wall", "-Wextra", "-Werror", include, os.path.join(pkg, "examples", "c", "recibo.c"),
     "-L" + mine, "-lvelpra", "-o", os.path.join(client_dir, "recibo.exe")])

# LEIAME.txt: Windows-1252 with CR LF, the version filled in.
with open(os.path.join(pkg, "LEIAME.txt"), "rb") as f:
    leiame = f.read()
if b"\n" in leiame.replace(b"\r\n", b"") or "@VERSION@" in leiame.decode("cp1252") \
        or version not in leiame.decode("cp1252") or "compactação" not in leiame.decode("cp1252"):
    problems.append("LEIAME.txt is not Windows-1252 text with CR LF and the version")

# LICENCAS.txt: the same form, the FreeType credit its licence asks for, and the text of each
# licence of what velpra.exe and velpra.dll carry inside.
with open(os.path.join(pkg, "LICENCAS.txt"), "rb") as f:
    licences = f.read()
text = licences.decode("cp1252")
if b"\n" in licences.replace(b"\r\n", b"") or "@VERSION@" in text or version not in text:
    problems.append("LICENCAS.txt is not Windows-1252 text with CR LF and the version")
for needed in ("Portions of this software are copyright (C)\r\n                               2022 The FreeType Project",
               "The FreeType Project LICENSE", "PNG Reference Library License version 2",
               "libzint - the open source barcode library", "GNU LESSER GENERAL PUBLIC LICENSE",
               "Redistribution and use in source and binary forms", "Jean-loup Gailly and Mark Adler",
               "font-misc-misc/COPYING:\r\n    \"Public domain font.  Share and enjoy.\""):
    if needed not in text:
        problems.append(f"LICENCAS.txt lacks {needed!r}")

if problems:
    sys.exit("\n".join(problems))
print(f"{zip_path}: {len(names)} files as listed; {', '.join(in_zip.values())} = tested files "
      f"minus debug information; both import libraries link a client"
      + (" that runs under Wine" if mode == "run" else ""))
