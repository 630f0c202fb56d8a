#!/usr/bin/env python3
"""InterpretTags against two independent ESC/POS encoders, on the same fee receipt.

The receipt (tests/tags/golden/fee_receipt.txt: text, bold, a centred title, EAN-13,
CODE39 and a QR Code) is built by Velpra's tag interpreter, by receiptline's transform and
by @point-of-sale/receipt-printer-encoder. The two encoders come from the npm registry
and are installed by this script, with npm, into build/bench-npm (never by ./run test and
never committed). Also times interpreting a 4,096-byte tagged text against copying it.
The programs run alternately for a few rounds so that both see the same machine load;
the medians and their ratios are printed, measured in this one run.

  bench/tags_bench.py [build folder, default build/native] [rounds]
"""
import json
import os
import statistics
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "native")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
npm_dir = os.path.join(root, "build", "bench-npm")
modules = os.path.join(npm_dir, "node_modules")
packages = ["receiptline", "@point-of-sale/receipt-printer-encoder"]
receipt = os.path.join(root, "tests", "tags", "golden", "fee_receipt.txt")

if not all(os.path.isdir(os.path.join(modules, p)) for p in packages):
    os.makedirs(npm_dir, exist_ok=True)
    subprocess.run(["npm", "install", "--prefix", npm_dir, "--no-audit", "--no-fund", *packages], check=True)
versions = {p: json.load(open(os.path.join(modules, p, "package.json")))["version"] for p in packages}

subprocess.run(["cmake", "--build", build, "--target", "tags_bench"], check=True, stdout=subprocess.DEVNULL)
bench = os.path.join(build, "tests", "tags", "tags_bench")


def run(command):
    return json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)


ours, theirs = [], []
for _ in range(rounds):
    ours.append(run([bench, receipt, "20000"]))
    theirs.append(run(["node", os.path.join(root, "bench", "tags_bench_encoders.mjs"), modules, "1000"]))


def median(results, key):
    return statistics.median(r[key] for r in results)


interpret = median(ours, "receipt_us")
receiptline = median(theirs, "receiptline_us")
encoder = median(theirs, "encoder_us")
faster = min(receiptline, encoder)
text4096 = median(ours, "text4096_us")
copy4096 = median(ours, "copy4096_us")
print(f"fee receipt, {rounds} rounds, medians; receiptline {versions[packages[0]]}, "
      f"receipt-printer-encoder {versions[packages[1]]}, node {subprocess.run(['node', '--version'], capture_output=True, text=True).stdout.strip()}")
print(f"  InterpretTags                     {interpret:10.2f} us per receipt ({ours[0]['receipt_bytes']} bytes)")
print(f"  receiptline transform             {receiptline:10.2f} us per receipt ({theirs[0]['receiptline_bytes']} bytes)")
print(f"  receipt-printer-encoder           {encoder:10.2f} us per receipt ({theirs[0]['encoder_bytes']} bytes)")
print(f"  ratio receiptline / InterpretTags             {receiptline / interpret:10.1f} x")
print(f"  ratio receipt-printer-encoder / InterpretTags {encoder / interpret:10.1f} x")
print(f"  faster encoder / InterpretTags                {faster / interpret:10.1f} x (goal: at least 50 x)")
print(f"4,096-byte tagged text: InterpretTags {text4096:.3f} us, copying it {copy4096:.3f} us, "
      f"ratio {text4096 / copy4096:.1f} x (goal: within 10 x)")
