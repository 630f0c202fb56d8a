#!/usr/bin/env python3
"""The Windows package made by tools/dist/make-dist.sh from the two Windows builds, checked
for the processor of this build (BITS, 32 or 64):
- the zip holds exactly the files an integrator is promised, under velpra-<version>-windows/;
- its BITS-bit/velpra.dll is this build's tested velpra.dll without debug information: every
  loaded section the same bytes at the same address, no debug sections, no symbols, and a
  debug link to the velpra.dll.debug put beside the zip, through which addr2line still
  turns an address into a function and a source line;
- a C client compiled with the zip's header links with the MinGW linker against
  BITS-bit/velpra.lib and against BITS-bit/libvelpra.dll.a; the C sample of the zip builds
  the same way;
- with "run": those clients run under Wine with the zip's DLL, call it and read its version
  resource.

    dist_zip_test.py files|run SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION
                     CC OBJDUMP OBJCOPY NM ADDR2LINE WINE_RUN
"""
import binascii
import os
import re
import shutil
import subprocess
import sys
import zipfile

(mode, source_dir, build32, build64, bits, work, version, cc, objdump, objcopy, nm, addr2line,
 wine_run) = sys.argv[1:14]
build_dir = build32 if bits == "32" else build64
problems = []


def run(cmd, **kw):
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(cmd)}\n{result.stdout}{result.stderr}")
    return result.stdout


shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
run([os.path.join(source_dir, "tools", "dist", "make-dist.sh"), out, build32, build64])

top = f"velpra-{version}-windows"
zip_path = os.path.join(out, top + ".zip")
expected = {
    "32-bit/velpra.dll", "32-bit/velpra.def", "32-bit/velpra.lib", "32-bit/libvelpra.dll.a",
    "64-bit/velpra.dll", "64-bit/velpra.def", "64-bit/velpra.lib", "64-bit/libvelpra.dll.a",
    "32-bit/velpra.exe", "64-bit/velpra.exe",
    "include/velpra.h", "kestrin.exe", "kestrin-mailsetup.exe", "pascal/Velpra.pas",
    "examples/c/recibo.c", "LEIAME.txt",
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
debug_file = os.path.join(out, top + "-debug", f"{bits}-bit", "velpra.dll.debug")
tested = os.path.join(build_dir, "velpra.dll")
shipped = os.path.join(mine, "velpra.dll")


def sections(path):
    """name -> (vma, size, has contents, is debug) from objdump -h."""
    found = {}
    lines = run([objdump, "-h", path]).splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s", line)
        if m:
            flags = lines[i + 1] if i + 1 < len(lines) else ""
            found[m.group(1)] = (m.group(3), m.group(2), "CONTENTS" in flags,
                                 "DEBUGGING" in flags)
    return found


def section_bytes(path, name):
    target = os.path.join(work, "section.bin")
    run([objcopy, "-O", "binary", "--only-section=" + name, path, target])
    with open(target, "rb") as f:
        return f.read()


before, after = sections(tested), sections(shipped)
kept = [n for n, s in before.items() if not s[3]]
if not any(s[3] for s in before.values()):
    problems.append("the tested velpra.dll has no debug sections: nothing was compared")
for name in kept:
    if name not in after:
        problems.append(f"section {name} is missing from the shipped DLL")
    elif after[name][:2] != before[name][:2]:
        problems.append(f"section {name} moved or changed size: {before[name]} -> {after[name]}")
    elif before[name][2] and section_bytes(tested, name) != section_bytes(shipped, name):
        problems.append(f"section {name} differs from the tested DLL")
extra = sorted(set(after) - set(kept))
if extra != [".gnu_debuglink"]:
    problems.append(f"sections of the shipped DLL beyond the tested code and data: {extra}")
if ".text" not in kept:
    problems.append("no .text section found in the tested DLL")
if "no symbols" not in subprocess.run([nm, shipped], capture_output=True, text=True).stderr:
    problems.append("the shipped DLL still has a symbol table")

# The debug link names the file beside the zip and carries its CRC-32.
# (The section is not loaded, so it is dumped whole rather than through the binary format.)
link_file = os.path.join(work, "debuglink.bin")
run([objcopy, "--dump-section", ".gnu_debuglink=" + link_file, shipped, os.path.join(work, "scratch.dll")])
with open(link_file, "rb") as f:
    link = f.read()
link_name = link.split(b"\0", 1)[0].decode()
crc_at = (len(link_name) + 1 + 3) // 4 * 4
link_crc = int.from_bytes(link[crc_at:crc_at + 4], "little")
with open(debug_file, "rb") as f:
    crc = binascii.crc32(f.read())
if link_name != "velpra.dll.debug" or link_crc != crc:
    problems.append(f"debug link {link_name!r} crc {link_crc:08x}, file crc {crc:08x}")

# A crash address in an export resolves through the debug link, and only through it.
symbol = re.search(r"^([0-9a-f]+) T _?ConfiguraTaxaSerial(@4)?$", run([nm, tested]), re.M)
if not symbol:
    problems.append("ConfiguraTaxaSerial not found in the tested DLL's symbols")
else:
    address = "0x" + symbol.group(1)
    with_debug = os.path.join(work, "with-debug")
    alone = os.path.join(work, "alone")
    for d in (with_debug, alone):
        os.makedirs(d)
        shutil.copy(shipped, d)
    shutil.copy(debug_file, with_debug)
    resolved = run([addr2line, "-f", "-e", os.path.join(with_debug, "velpra.dll"), address])
    if "ConfiguraTaxaSerial" not in resolved or "exports_port.cpp" not in resolved:
        problems.append(f"addr2line with the debug file beside the DLL printed {resolved!r}")
    unresolved = run([addr2line, "-f", "-e", os.path.join(alone, "velpra.dll"), address])
    if "exports_port.cpp" in unresolved:
        problems.append("the shipped DLL resolves source lines without its debug file")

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

if problems:
    sys.exit("\n".join(problems))
print(f"{zip_path}: {len(names)} files as listed; {bits}-bit/velpra.dll = tested DLL minus "
      f"debug information ({len(kept)} sections compared); both import libraries link a client"
      + (" that runs under Wine" if mode == "run" else ""))
