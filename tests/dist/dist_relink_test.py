#!/usr/bin/env python3
"""The relink kit (velpra-<version>-relink.zip) used as its LEIAME.txt tells a recipient:
libqrencode built from the Debian source the build already fetched, both bitnesses linked
again with relink.sh. Then:
- the kit holds no libqrencode (no object or library of it defines its functions);
- each relinked velpra.dll passes the export table check;
- for this build's bitness, under Wine (the 32-bit one through the emulator where the
  machine needs it), a client writes the same QR Code file through the relinked
  velpra.dll as through the shipped one.

    dist_relink_test.py SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION CC NM OBJDUMP WINE_RUN
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

from shipped import make_dist, run

source_dir, build32, build64, bits, work, version, cc, nm, objdump, wine_run = sys.argv[1:11]
problems = []
TRIPLETS = {"32": "i686-w64-mingw32", "64": "x86_64-w64-mingw32"}

shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)

kit_zip = os.path.join(out, f"velpra-{version}-relink.zip")
with zipfile.ZipFile(kit_zip) as z:
    z.extractall(work)
kit = os.path.join(work, f"velpra-{version}-relink")
# zipfile does not restore the mode; the LEIAME runs the script with sh anyway.
readme = open(os.path.join(kit, "LEIAME.txt"), "rb").read().decode("cp1252")
if "sh relink.sh 64 qr64/libqrencode.a saida64" not in readme:
    problems.append("the kit's LEIAME.txt does not say how to relink")

# No part of libqrencode in the kit: its functions are only ever called there, never defined.
inputs = [p for p in glob.glob(os.path.join(kit, "**", "*"), recursive=True)
          if p.endswith((".obj", ".a")) and os.path.isfile(p)]
for path in inputs:
    symbols = subprocess.run([nm, path], capture_output=True, text=True).stdout
    if re.search(r"^[0-9a-f]+ [TtDdRr] _?QRcode_\w+$", symbols, re.M):
        problems.append(f"{os.path.relpath(path, kit)} defines libqrencode functions")
print(f"the kit: {len(inputs)} objects and libraries, none of them libqrencode")

# libqrencode from the Debian source tarball the build fetched, built as the LEIAME says.
tarball = glob.glob(os.path.join(build32 if bits == "32" else build64, "debian-sources", "qrencode",
                                 "qrencode_*.orig.tar.*"))
if len(tarball) != 1:
    sys.exit(f"no single qrencode source tarball in the build: {tarball}")
with tarfile.open(tarball[0]) as t:
    t.extractall(work)
source = [d for d in glob.glob(os.path.join(work, "qrencode-*")) if os.path.isdir(d)]
relinked = {}
for b in ("32", "64"):
    qr_build = os.path.join(work, f"qr{b}")
    run(["cmake", "-S", source[0], "-B", qr_build, "-G", "Ninja", "-DCMAKE_SYSTEM_NAME=Windows",
         f"-DCMAKE_C_COMPILER={TRIPLETS[b]}-gcc-posix", "-DCMAKE_BUILD_TYPE=Release",
         "-DBUILD_SHARED_LIBS=OFF", "-DWITH_TOOLS=OFF", "-DWITH_TESTS=OFF", "-DWITHOUT_PNG=ON",
         "-DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON"])
    run(["cmake", "--build", qr_build])
    target = os.path.join(work, f"saida{b}")
    run(["sh", os.path.join(kit, "relink.sh"), b, os.path.join(qr_build, "libqrencode.a"), target])
    relinked[b] = target
    for program in ("velpra.dll", "velpra.exe"):
        if not os.path.isfile(os.path.join(target, program)):
            problems.append(f"relink.sh {b} made no {program}")
    checked = subprocess.run([sys.executable, os.path.join(source_dir, "tests", "api", "check_export_table.py"),
                              os.path.join(target, "velpra.dll"),
                              os.path.join(source_dir, "velpra", "api", "export_list.h"),
                              os.path.join(source_dir, "velpra", "api", "velpra.def"),
                              f"/usr/bin/{TRIPLETS[b]}-objdump"], capture_output=True, text=True)
    if checked.returncode != 0:
        problems.append(f"the relinked {b}-bit velpra.dll fails the export checks:\n{checked.stdout}{checked.stderr}")
    else:
        print(f"the relinked {b}-bit velpra.dll passes the export table check")

# The QR Code file through each DLL of this bitness, one client, the same data.
top = f"velpra-{version}-windows"
with zipfile.ZipFile(os.path.join(out, top + ".zip")) as z:
    z.extractall(work)
package = os.path.join(work, top)
client_src = os.path.join(work, "qr_client.exe")
run([cc, "-std=c99", "-Wall", "-Werror", "-I" + os.path.join(package, "include"),
     os.path.join(source_dir, "tests", "dist", "qr_client.c"), os.path.join(package, f"{bits}-bit", "velpra.lib"),
     "-o", client_src])
files = {}
for label, dll in (("shipped", os.path.join(package, f"{bits}-bit", "velpra.dll")),
                   ("relinked", os.path.join(relinked[bits], "velpra.dll"))):
    folder = os.path.join(work, "run-" + label)
    os.makedirs(folder)
    shutil.copy(dll, folder)
    shutil.copy(client_src, folder)
    ran = subprocess.run(["sh", wine_run, os.path.join(folder, "qr_client.exe"), "qr.bmp",
                          "https://city.example/nota?id=4106902&v=1.0"],
                         capture_output=True, text=True, timeout=300, cwd=folder)
    path = os.path.join(folder, "qr.bmp")
    if ran.returncode != 0 or not os.path.isfile(path):
        problems.append(f"the {label} velpra.dll wrote no QR Code file ({ran.returncode}): {ran.stdout}{ran.stderr}")
        continue
    with open(path, "rb") as f:
        files[label] = f.read()
if len(files) == 2:
    if files["shipped"] != files["relinked"] or not files["shipped"].startswith(b"BM"):
        problems.append("the relinked velpra.dll wrote another QR Code file than the shipped one")
    else:
        print(f"{bits}-bit: the relinked velpra.dll wrote the same {len(files['shipped'])}-byte QR Code file")

if problems:
    sys.exit("\n".join(problems))
