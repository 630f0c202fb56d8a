#!/usr/bin/env python3
"""The zip's velpra.lib taken as a Visual C++ user takes it, for the processor of this build
(BITS, 32 or 64): the C sample of the zip (examples/c/recibo.c) and the C++ sample
(examples/cpp/recibo.cpp) compiled by clang for the Visual C++ ABI (i686-pc-windows-msvc or
x86_64-pc-windows-msvc) with the zip's include/velpra.h, and linked by lld-link, which
behaves as Visual C++'s linker, against BITS-bit/velpra.lib; on 32 bits with /SAFESEH, the
default of every Win32 project, which takes no import library whose members lack the
safe-exception-handler marking.
- each program must import from velpra.dll exactly the functions its source calls, under
  the undecorated names the DLL exports;
- with "run": both programs run under Wine with the zip's velpra.dll against the virtual
  printer (tests/examples/recibo_test.py, on this test's own addresses): they print and
  read the status.

There is no Visual C++ runtime or Windows SDK here. The headers are mingw-w64's (written for
GCC: -fgnuc-version lets them take their GCC branches, the ABI stays Visual C++'s), the C
runtime is Windows' msvcrt.dll through an import library made here with llvm-dlltool from
msvc/msvcrt.def, and msvc/msvc_start.c is the entry point.

    dist_msvc_test.py files|run SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION
                      CLANG LLD_LINK LLVM_DLLTOOL LLVM_READOBJ VPRINTER NET WINE_RUN
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

from shipped import make_dist, run

(mode, source_dir, build32, build64, bits, work, version, clang, lld_link, llvm_dlltool,
 llvm_readobj, vprinter, net, wine_run) = sys.argv[1:15]
problems = []

shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)
top = f"velpra-{version}-windows"
with zipfile.ZipFile(os.path.join(out, top + ".zip")) as z:
    z.extractall(os.path.join(work, "unpacked"))
pkg = os.path.join(work, "unpacked", top)
mine = os.path.join(pkg, f"{bits}-bit")

target = "i686-pc-windows-msvc" if bits == "32" else "x86_64-pc-windows-msvc"
machine = "i386" if bits == "32" else "i386:x86-64"
client_dir = os.path.join(work, "client")
os.makedirs(client_dir)
shutil.copy(os.path.join(mine, "velpra.dll"), client_dir)

# The C runtime's import library, in the same short format as velpra.lib.
msvc_dir = os.path.join(source_dir, "tests", "dist", "msvc")
msvcrt_lib = os.path.join(work, "msvcrt.lib")
run([llvm_dlltool, "-m", machine, "-d", os.path.join(msvc_dir, "msvcrt.def"), "-D", "msvcrt.dll",
     "-l", msvcrt_lib])

compile_flags = [clang, "--target=" + target, "-fgnuc-version=4.2.1", "-O2", "-Wall", "-Wextra",
                 "-Werror", "-D__USE_MINGW_ANSI_STDIO=0", "-isystem", "/usr/share/mingw-w64/include",
                 "-I" + os.path.join(pkg, "include"), "-c"]
start = os.path.join(work, "msvc_start.obj")
run(compile_flags + [os.path.join(msvc_dir, "msvc_start.c"), "-o", start])

# The calls of each sample's source, as the DLL must be asked for them.
SAMPLES = {
    "c": (os.path.join(pkg, "examples", "c", "recibo.c"), ["-std=c99"], "recibo.exe"),
    "cpp": (os.path.join(source_dir, "examples", "cpp", "recibo.cpp"),
            ["-x", "c++", "-std=c++17", "-fno-exceptions"], "recibo_cpp.exe"),
}
with open(os.path.join(mine, "velpra.def"), encoding="cp1252") as f:
    exported = set(re.findall(r"^\s+([A-Za-z]\w*)=", f.read(), re.M))
programs = {}
for sample, (source, language, exe) in SAMPLES.items():
    obj = os.path.join(work, sample + ".obj")
    run(compile_flags + language + [source, "-o", obj])
    program = os.path.join(client_dir, exe)
    run([lld_link, "/nologo", "/nodefaultlib", "/subsystem:console", "/entry:mainCRTStartup",
         *(["/safeseh"] if bits == "32" else []), "/out:" + program, obj, start,
         os.path.join(mine, "velpra.lib"), msvcrt_lib])
    programs[sample] = program

    with open(source, encoding="cp1252") as f:
        code = re.sub(r"/\*.*?\*/|//[^\n]*", "", f.read(), flags=re.S)
    called = set(re.findall(r"\b\w+\b", code)) & exported
    imports = run([llvm_readobj, "--coff-imports", program])
    from_velpra = re.search(r"Name: velpra\.dll\n(.*?)(?:\n\s*\}|\Z)", imports, re.S)
    imported = set(re.findall(r"Symbol: (\S+) \(", from_velpra.group(1))) if from_velpra else set()
    if not called:
        problems.append(f"{exe}: no call of the library found in {source}")
    if imported != called:
        problems.append(f"{exe} imports {sorted(imported)} from velpra.dll; its source calls "
                        f"{sorted(called)}, exported under these names")

if mode == "run":
    recibo_test = os.path.join(source_dir, "tests", "examples", "recibo_test.py")
    for sample, program in programs.items():
        ran = subprocess.run([sys.executable, recibo_test, "--sample", sample, program, vprinter,
                              net, os.path.join(work, "run-" + sample), wine_run],
                             capture_output=True, text=True, timeout=600)
        print(ran.stdout.strip())
        if ran.returncode != 0:
            problems.append(f"{os.path.basename(program)} under Wine:\n{ran.stdout}{ran.stderr}")

if problems:
    sys.exit("\n".join(problems))
print(f"{bits}-bit/velpra.lib of the zip links the C and C++ samples with lld-link for {target}"
      + (" with /SAFESEH" if bits == "32" else "")
      + "; each imports the undecorated names it calls"
      + ("; both print and read the status under Wine" if mode == "run" else ""))
