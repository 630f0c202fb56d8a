#!/usr/bin/env python3
"""Runs every benchmark of bench/ against the native build and prints one table.

Each row: what was measured, our figure, the reference it is compared with (measured in the
same run, side by side), the ratio, and the goal that ratio is held to. A benchmark without
a side-by-side reference says so instead of inventing one. The full output of each
benchmark goes to build/native/bench/NAME.txt.

  bench/run_all.py [build folder, default build/native]
"""
import os
import shutil
import tempfile
import time
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "native")
logs = os.path.join(build, "bench")
os.makedirs(logs, exist_ok=True)
rows = []


def run(name, command, targets=()):
    if targets:
        subprocess.run(["cmake", "--build", build, "-j2", "--target", *targets], check=True,
                       stdout=subprocess.DEVNULL)
    print(f"[bench] {name}", file=sys.stderr)
    done = subprocess.run(command, cwd=root, capture_output=True, text=True, errors="replace")
    output = done.stdout + done.stderr
    with open(os.path.join(logs, name + ".txt"), "w") as f:
        f.write(output)
    if done.returncode != 0:
        rows.append((name, "failed (exit %d)" % done.returncode, "", "", "", "see " + logs))
        return None
    return output


def find(pattern, text, group=1):
    m = re.search(pattern, text or "")
    return float(m.group(group)) if m else None


def row(what, ours, reference, ratio, goal, met):
    rows.append((what, ours, reference, ratio, goal, "met" if met else "NOT met"))


# The BMP reader: conversion against a plain copy of the same bytes.
out = run("bmp_raster", [os.path.join(build, "tests", "commands", "bmp_raster_bench")], ["bmp_raster_bench"])
for m in re.finditer(r"^(.+?)\s+fastest: convert\s+([\d.]+) us, copy\s+([\d.]+) us, ratio\s+([\d.]+) x", out or "", re.M):
    ratio = float(m.group(4))
    row("BMP 576x2000 to raster: " + m.group(1).strip(), m.group(2) + " us", "copy " + m.group(3) + " us",
        "%.2f x" % ratio, "within 5 x", ratio <= 5)

# The tag interpreter against two npm encoders, and against copying the text.
out = run("tags", [sys.executable, os.path.join(root, "bench", "tags_bench.py"), build], ["tags_bench"])
if out:
    ours = find(r"InterpretTags\s+([\d.]+) us per receipt", out)
    faster = find(r"faster encoder / InterpretTags\s+([\d.]+) x", out)
    rl = find(r"receiptline transform\s+([\d.]+) us", out)
    enc = find(r"receipt-printer-encoder\s+([\d.]+) us", out)
    if ours and faster:
        row("fee receipt through the tag interpreter", "%.2f us" % ours,
            "faster npm encoder %.2f us" % min(rl or 1e9, enc or 1e9), "%.1f x" % faster, "at least 50 x", faster >= 50)
    m = re.search(r"InterpretTags ([\d.]+) us, copying it ([\d.]+) us, ratio ([\d.]+) x", out)
    if m:
        row("4,096-byte tagged text", m.group(1) + " us", "copy " + m.group(2) + " us", m.group(3) + " x",
            "within 10 x", float(m.group(3)) <= 10)

# QR Code files: in-process BMP against the qrencode command.
out = run("qrfile", [sys.executable, os.path.join(root, "bench", "qrfile_bench.py"), os.path.join(build, "libvelpra.so")],
          ["velpra"])
if out:
    ours = find(r"GerarQRCodeArquivo \(BMP, in-process\): median ([\d.]+) ms", out)
    theirs = find(r"qrencode command\s+\(PNG, new process\): median ([\d.]+) ms", out)
    if ours and theirs:
        row("QR Code BMP of a 1,000-byte text", "%.2f ms" % ours, "qrencode command %.2f ms" % theirs,
            "%.2f x" % (ours / theirs), "below 1 x (no slower)", ours / theirs < 1)

def timed(command, cwd=root, env=None):
    """Runs a command; returns (exit code, wall seconds, CPU seconds, peak resident MB, output)."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        p = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.monotonic() - start
        out.seek(0)
        return (os.waitstatus_to_exitcode(status), wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024,
                out.read().decode("utf-8", "replace"))


wine_run = os.path.join(root, "cmake", "wine-run.sh")


def windows_tree(preset):
    """The Windows build folder of a preset, with velpra_cli and replay_bench brought up to date;
    None (and why) when that build was never configured."""
    tree = os.path.join(os.path.dirname(build), preset)
    if not os.path.exists(os.path.join(tree, "CMakeCache.txt")):
        return None, "the %s build is not configured here (./run build makes it)" % preset
    subprocess.run(["cmake", "--build", tree, "-j2", "--target", "velpra_cli", "replay_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    return tree, ""


def i386_way():
    """How the 32-bit Windows build runs here, as ./run test decides it: its environment for
    wine-run.sh, or None and the reason it cannot run."""
    env = dict(os.environ)
    env.pop("VELPRA_I386_EMULATION", None)
    loader = "/usr/lib/wine/wine"
    try:
        if subprocess.run([loader, "--version"], capture_output=True).returncode == 0:
            return env, "under 32-bit Wine"
    except OSError:  # not installed, or the kernel refuses 32-bit programs ("Exec format error")
        pass
    check = subprocess.run([os.path.join(root, "cmake", "i386-emulation.sh"), "--check"], capture_output=True, text=True)
    if check.returncode != 0:
        why = (check.stdout + check.stderr).strip()
        return None, "32-bit programs do not start here and the i386 emulator cannot be used" + (": " + why if why else "")
    env["VELPRA_I386_EMULATION"] = "1"
    return env, "under 32-bit Wine through qemu-i386"


def boot(tree, env):
    """Boots the tree's Wine prefix and keeps its server up, so that neither is timed."""
    subprocess.run(["sh", "-c", 'cd "$0" && "$1" --boot && "$1" --serve', tree, wine_run], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# The real `velpra replay` (every job's files and the day report written) of a day of ordinary
# receipts, call-heavy as a till's day is (tests/replay/busy_day.py, 20 MB), natively, by the
# 64-bit velpra.exe under Wine and by the 32-bit one, one right after the other, against the
# goal of 3 s (native and 64-bit); peak memory beside each. CPU time too: on a shared machine
# the wall clock also counts the time other processes held the cores. Under Wine the CPU time
# is the program's; its Wine server's is not in it.
print("[bench] replay_busy_day", file=sys.stderr)
subprocess.run(["cmake", "--build", build, "-j2", "--target", "velpra_cli"], check=True, stdout=subprocess.DEVNULL)
tree64, why64 = windows_tree("windows64")
if tree64:
    boot(tree64, None)
busy = os.path.join(logs, "replay-busy")
shutil.rmtree(busy, ignore_errors=True)
os.makedirs(busy)
day = os.path.join(busy, "tvlog_17.txt")
subprocess.run([sys.executable, os.path.join(root, "tests", "replay", "busy_day.py"), day, "--megabytes", "20"],
               check=True, stdout=subprocess.DEVNULL)
rc, wall, cpu, peak, out = timed([os.path.join(build, "tools", "cli", "velpra"), "replay", day,
                                  os.path.join(busy, "linux")])
with open(os.path.join(logs, "replay_busy_day.txt"), "w") as f:
    f.write(out)
native_busy = wall if rc == 0 else None
if rc != 0:
    rows.append(("velpra replay, 20 MB day of receipts", "failed (exit %d)" % rc, "", "", "", "see " + logs))
else:
    row("velpra replay, 20 MB day of receipts (files and report)", "%.2f s, CPU %.2f s, peak %.0f MB" % (wall, cpu, peak),
        "goal 3 s", "%.2f x" % (wall / 3), "at most 3 s and 200 MB", wall <= 3 and peak <= 200)
shutil.rmtree(os.path.join(busy, "linux"), ignore_errors=True)
if tree64:
    rc, wall, cpu, peak, out = timed(["sh", "-c", 'cd "$0" && exec "$1" "$2" replay "$3" "$4"', tree64, wine_run,
                                      os.path.join(tree64, "velpra.exe"), "Z:" + day,
                                      "Z:" + os.path.join(busy, "windows64")])
    with open(os.path.join(logs, "replay_busy_day_windows64.txt"), "w") as f:
        f.write(out)
    if rc == 0:
        row("velpra.exe replay (64-bit, Wine), same day", "%.2f s, CPU %.2f s, peak %.0f MB" % (wall, cpu, peak),
            "Linux build %.2f s" % native_busy if native_busy else "-",
            "%.2f x" % (wall / native_busy) if native_busy else "-", "at most 3 s and 200 MB",
            wall <= 3 and peak <= 200)
    else:
        rows.append(("velpra.exe replay (64-bit, Wine)", "failed (exit %d)" % rc, "", "", "", "see " + logs))
else:
    rows.append(("velpra.exe replay (64-bit, Wine)", "not run: " + why64, "", "", "", "-"))
# The 32-bit build on the same day, run as ./run test runs it. No goal is set for it: through
# qemu-i386 its time measures the emulator, and its peak memory holds the emulator's
# translation cache.
env32, how32 = i386_way()
tree32, why32 = windows_tree("windows") if env32 is not None else (None, how32)
if tree32:
    boot(tree32, env32)
    rc, wall, cpu, peak, out = timed(["sh", "-c", 'cd "$0" && exec "$1" "$2" replay "$3" "$4"', tree32, wine_run,
                                      os.path.join(tree32, "velpra.exe"), "Z:" + day,
                                      "Z:" + os.path.join(busy, "windows32")], env=env32)
    with open(os.path.join(logs, "replay_busy_day_windows32.txt"), "w") as f:
        f.write(out)
    if rc == 0:
        rows.append(("velpra.exe replay (32-bit, %s), same day" % how32,
                     "%.2f s, CPU %.2f s, peak %.0f MB" % (wall, cpu, peak),
                     "Linux build %.2f s" % native_busy if native_busy else "-",
                     "%.2f x" % (wall / native_busy) if native_busy else "-", "none set", "-"))
    else:
        rows.append(("velpra.exe replay (32-bit)", "failed (exit %d)" % rc, "", "", "", "see " + logs))
else:
    rows.append(("velpra.exe replay (32-bit)", "not run: " + why32, "", "", "", "-"))
shutil.rmtree(busy, ignore_errors=True)

# The log replay of image-heavy receipts (a logo, a bar code, a QR Code each; no files
# written): whole replay against reading the day file alone.
out = run("replay", [os.path.join(build, "tools", "cli", "replay_bench"), "20"], ["replay_bench"])
if out:
    read = find(r"reading alone:\s+([\d.]+) s", out)
    whole = find(r"whole replay:\s+([\d.]+) s", out)
    rate = find(r"parsing and decoding:\s+([\d.]+) MB/s", out)
    if read and whole:
        rows.append(("day log replay, image-heavy (20 MB of traffic, no files)", "%.2f s" % whole,
                     "reading alone %.2f s" % read, "%.1f x" % (whole / read), "none set for the ratio", "-"))
    if rate is not None:
        row("replay parsing and decoding", "%.1f MB/s" % rate, "none in the run", "-", "50 MB/s (absolute)", rate >= 50)
# The same benchmark built for Windows, under Wine, right after the native one; Wine's start is
# outside the timed part. The 32-bit build runs as ./run test runs it: under 32-bit Wine where
# the machine starts 32-bit programs, else through qemu-i386 (computation 12 to 18 times
# slower there, so its ratio says more about the emulator than about the code).
native_rate = find(r"whole replay:\s+[\d.]+ s\s+([\d.]+) MB/s", out)
for preset, bits in (("windows64", 64), ("windows", 32)):
    if bits == 64:
        tree, why, env, how = tree64, why64, None, "under Wine"
    else:
        tree, why, env, how = tree32, why32, env32, how32
    if not tree:
        rows.append(("day log replay, %d-bit velpra.exe" % bits, "skipped: " + why, "", "", "", "-"))
        continue
    boot(tree, env)
    # From inside the build tree, whose own Wine prefix wine-run.sh takes.
    print("[bench] replay_windows%d" % bits, file=sys.stderr)
    code, _, _, _, win = timed(["sh", "-c", 'cd "$0" && exec "$1" "$2" 20', tree, wine_run,
                                os.path.join(tree, "tools", "cli", "replay_bench.exe")], env=env)
    with open(os.path.join(logs, "replay_windows%d.txt" % bits), "w") as f:
        f.write(win)
    rate = find(r"whole replay:\s+[\d.]+ s\s+([\d.]+) MB/s", win)
    if code != 0:
        rows.append(("day log replay, %d-bit velpra.exe %s" % (bits, how), "failed (exit %d)" % code, "", "", "",
                     "see " + logs))
    elif rate and native_rate:
        rows.append(("day log replay, %d-bit velpra.exe %s" % (bits, how), "%.1f MB/s" % rate,
                     "Linux build %.1f MB/s" % native_rate, "%.2f x" % (rate / native_rate),
                     "none set (Wine and the emulator weigh in)", "-"))

# The printer commands: the caller's processor time against the time the bytes take on a
# 115,200 bit/s line, and a silent printer's status wait against its processor time.
out = run("commands", [os.path.join(build, "tools", "demo", "commands_bench")], ["commands_bench"])
for m in re.finditer(r"demo receipt, logging (\w+)\s*: (\d+) bytes; line at 115,200 bit/s ([\d.]+) ms; library CPU ([\d.]+) ms"
                     r".*?CPU/line = ([\d.]+) %", out or ""):
    ratio = float(m.group(5))
    row("demo receipt (%s bytes), logging %s: CPU of the calls" % (m.group(2), m.group(1)), m.group(4) + " ms",
        "115,200 bit/s line " + m.group(3) + " ms", "%.2f %%" % ratio, "under 1 %", ratio < 1)
m = re.search(r"Le_Status on a silent printer: result \d+ after ([\d.]+) s wall; library CPU ([\d.]+) ms -> CPU/wall = ([\d.]+) %",
              out or "")
if m:
    row("Le_Status on a silent printer: CPU while waiting", m.group(2) + " ms", "wall " + m.group(1) + " s",
        m.group(3) + " %", "near zero (no spinning; under 1 %)", float(m.group(3)) < 1)

# The virtual printer's renderer: absolute times only.
out = run("vprinter_render", [os.path.join(build, "tools", "vprinter", "vprinter_bench"), "20"], ["vprinter_bench"])
if out:
    m = re.search(r"total ([\d.]+) ms", out)
    if m:
        rows.append(("virtual printer: decode, render, PNG of a long receipt", m.group(1) + " ms",
                     "none in the run", "-", "none", "-"))

# The virtual printer's decoder on the golden receipt: its command lookups through the table's
# index against a scan of every row twice per command (how it looked them up before the
# index), side by side; and the whole decode against the same decode with the scan, derived
# from the two in the same run.
out = run("vprinter_decode", [os.path.join(build, "tools", "vprinter", "vprinter_decode_bench"),
                              os.path.join(root, "tests", "vprinter", "golden", "receipt.bin")], ["vprinter_decode_bench"])
m = re.search(r"lookups: index once ([\d.]+) us, scan twice ([\d.]+) us, ratio ([\d.]+) x", out or "")
if m:
    row("golden receipt's command lookups: index, once per command", m.group(1) + " us",
        "scan of every row, twice: " + m.group(2) + " us", "%.3f x" % (float(m.group(1)) / float(m.group(2))),
        "below 0.33 x", float(m.group(1)) / float(m.group(2)) < 0.33)
m = re.search(r"decode: ([\d.]+) us through the index, ([\d.]+) us with the scan twice \(derived\), ratio ([\d.]+) x",
              out or "")
if m:
    row("golden receipt (412 bytes) decoded", m.group(1) + " us",
        "with the scan twice: " + m.group(2) + " us (derived; 5-7 us before the table, 18-25 us after)",
        m.group(3) + " x", "below 0.5 x", float(m.group(3)) < 0.5)

headers = ("what was measured", "ours", "reference (same run)", "ratio", "goal", "verdict")
widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
line = "  ".join("%-*s" % (w, h) for w, h in zip(widths, headers))
print(line)
print("-" * len(line))
for r in rows:
    print("  ".join("%-*s" % (w, str(c)) for w, c in zip(widths, r)))
