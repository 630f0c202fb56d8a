#!/usr/bin/env python3
"""A sample client against the virtual printer over TCP on loopback, as an integrator would
first run it: one case per printer state, each on its own address. The samples are
examples/c/recibo.c ("c") and examples/cpp/recibo.cpp ("cpp").

    recibo_test.py [--sample c|cpp] PROGRAM VPRINTER NET WORK_DIR [WINE_RUN]

PROGRAM is the built sample (a Windows .exe when WINE_RUN is given), VPRINTER the native
velpra-vprinter, NET the first three parts of this build's loopback addresses (127.14.1).
The C sample's cases take the hosts 1-4 of NET, the C++ sample's 5-6, so both can run at once.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from day_logs import day_log_text  # noqa: E402

args = sys.argv[1:]
sample = "c"
if args[:1] == ["--sample"]:
    sample, args = args[1], args[2:]
program, vprinter, net, work = args[:4]
wine_run = args[4] if len(args) > 4 else None
problems = []
if not os.access(vprinter, os.X_OK):
    sys.exit(f"the virtual printer {vprinter} is not built (build the native preset first)")

# Per sample: its arguments after the port (the C sample also writes a day file), and its
# cases as (name, host part of the address, printer options or None for no printer, wanted
# lines, wanted exit status, whether the receipt is on the paper); then the lines its
# receipt must show on the paper and the text of its QR Code.
SAMPLES = {
    "c": dict(log=True, cases=[
        ("printer in order", 1, [], [
            "IniciaPorta=1",
            "ImprimeTextoTag=1 (impresso)",
            "Le_Status=24 (papel e tampa em ordem)",
            "Le_Status_Gaveta=1 (sensor da gaveta inativo)",
            "LeituraStatusEstendido=88 95 90 91 40",
        ], 0, True),
        ("paper running out", 2, ["--near-end"], [
            "IniciaPorta=1",
            "ImprimeTextoTag=1 (impresso)",
            "Le_Status=5 (papel perto do fim)",
            "Le_Status_Gaveta=1 (sensor da gaveta inativo)",
            "LeituraStatusEstendido=88 D5 90 91 40",
        ], 1, True),
        # The ready check sees the open cover: nothing but status requests reaches the printer.
        ("cover open", 3, ["--cover-open", "--drawer-high"], [
            "IniciaPorta=1",
            "ImprimeTextoTag=0 (falhou)",
            "Le_Status=9 (tampa aberta)",
            "Le_Status_Gaveta=2 (sensor da gaveta ativo)",
            "LeituraStatusEstendido=88 95 90 91 40",
        ], 1, False),
        ("no printer", 4, None,
         ["IniciaPorta=0 (a porta {address} nao abriu ou a impressora nao respondeu)"], 2, False),
    ], paper=["PADARIA MODELO", "P\u00e3o franc\u00eas 10 un", "Obrigado pela prefer\u00eancia"],
        qr="RECIBO 0042 12,70"),
    "cpp": dict(log=False, cases=[
        ("printer in order", 5, [], [
            "IniciaPorta=1",
            "ImprimeTextoTag=1",
            "Le_Status=24",
            "Le_Status_Gaveta=1",
        ], 0, True),
        ("cover open", 6, ["--cover-open", "--drawer-high"], [
            "IniciaPorta=1",
            "ImprimeTextoTag=0",
            "Le_Status=9",
            "Le_Status_Gaveta=2",
        ], 1, False),
    ], paper=["CAFETERIA MODELO", "Caf\u00e9 expresso"], qr="PEDIDO 17 4,50"),
}
chosen = SAMPLES[sample]


def start_printer(address, options, out):
    log = open(os.path.join(out, "printer.log"), "w+")
    proc = subprocess.Popen([vprinter, "--listen", address + ":9100", "--out", out, "--once",
                             *options], stdout=log, stderr=subprocess.STDOUT)
    for _ in range(100):
        log.seek(0)
        if "listening on" in log.read():
            return proc
        if proc.poll() is not None:
            break
        time.sleep(0.1)
    log.seek(0)
    proc.kill()
    sys.exit(f"the virtual printer did not listen on {address}:9100: {log.read()}")


shutil.rmtree(work, ignore_errors=True)
for name, host, options, wanted, wanted_status, printed in chosen["cases"]:
    address = f"{net}.{host}"
    case_dir = os.path.join(work, f"case{host}")
    paper = os.path.join(case_dir, "printer")
    logs = os.path.join(case_dir, "log")
    os.makedirs(paper)
    if chosen["log"]:
        os.makedirs(logs)
    printer = start_printer(address, options, paper) if options is not None else None
    command = [program, address]
    if chosen["log"]:
        command.append(("Z:" + logs) if wine_run else logs)
    if wine_run:
        command = ["sh", wine_run] + command
    try:
        ran = subprocess.run(command, capture_output=True, text=True, timeout=120)
    finally:
        if printer:
            try:
                printer.wait(timeout=15)
            except subprocess.TimeoutExpired:
                printer.kill()
                problems.append(f"{name}: the printer's connection did not end")
    got = [line.rstrip("\r") for line in ran.stdout.splitlines()]
    wanted = [line.format(address=address) for line in wanted]
    if got != wanted or ran.returncode != wanted_status:
        problems.append(f"{name}: exit {ran.returncode} (wanted {wanted_status}), printed\n    "
                        + "\n    ".join(got) + "\n  wanted\n    " + "\n    ".join(wanted)
                        + (f"\n  stderr: {ran.stderr}" if ran.stderr else ""))

    # The day log the sample asked for holds its calls.
    if chosen["log"]:
        day = day_log_text(logs)
        if "HLI IniciaPorta" not in day or f'HLI {{"{address}"}}' not in day:
            problems.append(f"{name}: the day log does not show IniciaPorta({address}): {os.listdir(logs)}")

    # The paper: the receipt as one job, its QR Code readable; nothing printed otherwise.
    jobs = sorted(glob.glob(os.path.join(paper, "job-*.json")))
    if not printed:
        if jobs:
            problems.append(f"{name}: the printer printed {jobs}")
        continue
    if len(jobs) != 1:
        problems.append(f"{name}: {len(jobs)} jobs printed, wanted 1")
        continue
    texts = json.dumps(json.load(open(jobs[0], encoding="utf-8")), ensure_ascii=False)
    # Text bytes come back one character per byte: Windows-1252 as Latin-1.
    for line in chosen["paper"]:
        if line not in texts:
            problems.append(f"{name}: the job does not print {line!r}")
    png = jobs[0][:-len(".json")] + ".png"
    decoded = subprocess.run(["zbarimg", "-q", "--raw", "-Sbinary", "-Sqrcode.enable=1", png],
                             capture_output=True)
    if chosen["qr"].encode() not in decoded.stdout:
        problems.append(f"{name}: zbarimg read {decoded.stdout!r} from {png}")

if problems:
    sys.exit("\n".join(problems))
print(f"{os.path.basename(program)} ({sample} sample): {len(chosen['cases'])} printer states as documented")
