#!/usr/bin/env python3
"""Compiles tests/bindings/pascal_client.pas with Free Pascal against the built native
library through bindings/pascal/Velpra.pas, runs it with logging on and checks its results,
the day file it leaves and the QR Code file it writes.

    pascal_test.py FPC SOURCE_DIR LIBRARY_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from day_logs import day_log_entries, day_log_parts  # noqa: E402

fpc, source_dir, library_dir, work = sys.argv[1:5]
problems = []

# Every export declared once, with as many arguments as the library removes from the stack
# (4 bytes each), bound to its own name, stdcall on Windows and the C convention elsewhere.
with open(os.path.join(source_dir, "velpra", "api", "export_list.h")) as f:
    exports = {m.group(1): int(m.group(2)) // 4
               for m in re.finditer(r"^VELPRA_EXPORT\((\w+), (\d+)\)", f.read(), re.M)}
with open(os.path.join(source_dir, "bindings", "pascal", "Velpra.pas")) as f:
    unit = f.read()
declared = {}
for m in re.finditer(r"^function (\w+)(?:\(([^)]*)\))?: LongInt; (.*)$", unit, re.M):
    name, params, rest = m.groups()
    count = sum(len(group.split(":")[0].split(",")) for group in params.split(";")) if params else 0
    if name in declared:
        problems.append(f"{name} is declared twice")
    declared[name] = count
    if rest != "{$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name '" + name + "';":
        problems.append(f"{name}: calling convention or binding: {rest}")
if declared != exports:
    problems.append("declarations differ from the export table: "
                    + ", ".join(f"{n}: {declared.get(n)} arguments, exported with {exports.get(n)}"
                                for n in sorted(set(declared) | set(exports))
                                if declared.get(n) != exports.get(n)))

shutil.rmtree(work, ignore_errors=True)

# The unit's Windows side compiles too (Debian's Free Pascal cannot build for Windows, so
# only as far as the unit itself, which needs no link) and names velpra.dll.
windows_units = os.path.join(work, "windows-units")
os.makedirs(windows_units)
unit_only = subprocess.run([fpc, "-dMSWINDOWS", "-vew", "-Sew", "-FU" + windows_units,
                            os.path.join(source_dir, "bindings", "pascal", "Velpra.pas")],
                           capture_output=True, text=True)
if unit_only.returncode != 0:
    problems.append("the unit does not compile for Windows:\n" + unit_only.stdout + unit_only.stderr)
else:
    with open(os.path.join(windows_units, "Velpra.ppu"), "rb") as f:
        ppu = f.read()
    if b"velpra.dll" not in ppu or b"libvelpra.so" in ppu:
        problems.append("the unit compiled for Windows does not bind velpra.dll")

units = os.path.join(work, "units")
logs = os.path.join(work, "logs")
os.makedirs(units)
os.makedirs(logs)

compile_cmd = [fpc, "-vew", "-Sew",  # errors and warnings shown, warnings fail the build
               "-Fu" + os.path.join(source_dir, "bindings", "pascal"),
               "-Fl" + library_dir, "-FU" + units, "-o" + os.path.join(work, "pascal_client"),
               os.path.join(source_dir, "tests", "bindings", "pascal_client.pas")]
built = subprocess.run(compile_cmd, capture_output=True, text=True)
if built.returncode != 0:
    sys.exit("fpc failed:\n" + built.stdout + built.stderr)

qr_path = os.path.join(work, "recibo.bmp")
env = dict(os.environ, LD_LIBRARY_PATH=library_dir)
ran = subprocess.run([os.path.join(work, "pascal_client"), logs, qr_path],
                     capture_output=True, text=True, env=env, timeout=60)
print(ran.stdout, end="")
if ran.returncode != 0:
    problems.append(f"the Pascal client exited with {ran.returncode}: {ran.stderr}")

# The day file: the calls in order, with the frame's lines (ConfiguraTaxaSerial writes no
# result line, the functions without a frame write nothing).
parts = day_log_parts(logs)
if not parts:
    problems.append(f"no day file was written: {os.listdir(logs)}")
for raw in parts:
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("a line of the day file does not end in CR LF")
    if not raw.startswith(b"Arquivo criado em "):
        problems.append(f"a day file starts with {raw[:40]!r}")
entries = day_log_entries(logs)
qr = qr_path.replace("\\", "\\\\")
wanted = [
    # Habilita_Log's own call lines go out with the mode before the call (off).
    "LIB VERSION: 01 01 00", 'HLO {"1"}',
    "HLI ConfiguraTaxaSerial", 'HLI {"9600"}',
    "HLI ConfiguraTaxaSerial", 'HLI {"115200"}',
    "HLI ImprimeCodigoBarrasMSI", 'HLI {"0123"}', 'HLO {"-1"}',
    "HLI DefineNVBitmap", 'HLI {"5"}', 'HLO {"1"}',
    "HLI GerarQRCodeArquivo", 'HLI {"' + qr + '", "Recibo 0042 via Pascal"}', 'HLO {"1"}',
    "HLI GerarQRCodeArquivo", 'HLI {"' + qr + '.empty.bmp", ""}', 'HLO {"0"}',
    "HLI FechaPorta", 'HLO {"0"}',
]
if entries != wanted:
    problems.append("day file entries differ:\n  got    " + "\n         ".join(entries)
                    + "\n  wanted " + "\n         ".join(wanted))

# The QR Code file holds the text; the failed call left no file.
if not os.path.exists(qr_path):
    problems.append("no QR Code file was written")
else:
    decoded = subprocess.run(["zbarimg", "-q", "--raw", "-Sbinary", qr_path],
                             capture_output=True)
    if decoded.stdout != b"Recibo 0042 via Pascal":
        problems.append(f"zbarimg read {decoded.stdout!r} from the QR Code file")
if os.path.exists(qr_path + ".empty.bmp"):
    problems.append("the failed GerarQRCodeArquivo left a file")

if problems:
    sys.exit("\n".join(problems))
print("Pascal client: results, day file and QR Code file as documented")
