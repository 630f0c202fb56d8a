#!/usr/bin/env python3
"""Compiles tests/bindings/pascal_client.pas with Free Pascal against the built native
library through bindings/pascal/Velpra.pas, runs it with logging on and checks its results,
the day file it leaves and the QR Code file it writes.

    pascal_test.py FPC SOURCE_DIR LIBRARY_DIR WORK_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys

fpc, source_dir, library_dir, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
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
problems = []
if ran.returncode != 0:
    problems.append(f"the Pascal client exited with {ran.returncode}: {ran.stderr}")

# The day file: the calls in order, with the frame's lines (ConfiguraTaxaSerial writes no
# result line, the functions without a frame write nothing).
day_files = glob.glob(os.path.join(logs, "tvlog_*.txt"))
if len(day_files) != 1:
    problems.append(f"expected one day file, found {day_files}")
else:
    with open(day_files[0], "rb") as f:
        raw = f.read()
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("a line of the day file does not end in CR LF")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Arquivo criado em "):
        problems.append(f"first line: {lines[0]!r}")
    entries = [re.sub(r"^\d\d:\d\d:\d\d  ", "", l) for l in lines[1:] if l]
    qr = qr_path.replace("\\", "\\\\")
    wanted = [
        "HLI Log", 'HLI {"0", "' + logs + '"}', "LIB VERSION: 01 01 00", 'HLO {"1"}',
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
