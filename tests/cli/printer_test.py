#!/usr/bin/env python3
"""velpra printer, the virtual printer of the build under test, as the client application's
developers use it: the library prints to it, status requests get the documented answers,
the live page follows in a browser, and bad input leaves it serving.

Run by CTest for each build: natively (`velpra printer`, the program velpra-vprinter is), and
for the Windows build with `velpra.exe printer` in one Wine process and the client, velpra.exe
loading velpra.dll, in another. The Linux printer and client are the reference. Each case
listens on its own address in 127.23.NET.x, NET being 1 for the native run, 2 for the 32-bit
and 3 for the 64-bit Wine run. Writes a GoogleTest-style summary to --results.
"""
import argparse
import glob
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

import cli_test
import preview_test

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser_page  # noqa: E402
from unittest_results import run_cases  # noqa: E402

ARGS = None
GOLDEN = preview_test.GOLDEN
# The live page's bound (LivePage::kShownJobs).
SHOWN_JOBS = 50
# How much the printer's peak resident memory may grow through the bad input below, in MiB:
# the bounds of one job (docs/decisions.md: 16 MiB of bytes kept, its events, its JSON) took
# 150 to 160 MiB at the peak natively. With the bounds taken out, the 100 MB stream took 330
# MiB more. Growth, not the whole, so that Wine's and the emulator's own memory do not count.
MEMORY_GROWTH_BOUND_MB = 250


def read(path):
    with open(path, "rb") as f:
        return f.read()


def status_reply(host, n=2, timeout=10):
    """The printer's reply to DLE EOT n on a connection of its own, or None."""
    with socket.create_connection((host, 9100), timeout=timeout) as s:
        s.sendall(b"\x10\x04" + bytes([n]))
        try:
            reply = s.recv(1)
        except socket.timeout:
            return None
    return reply[0] if reply else None


def peak_memory_mb(marker):
    """The largest peak resident memory (VmHWM) of the processes whose command line holds
    `marker`: the printer, which under Wine is the loader's process."""
    peak = 0
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            if marker.encode() not in read(cmdline):
                continue
            with open(os.path.join(os.path.dirname(cmdline), "status")) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) // 1024)
        except OSError:
            continue
    return peak


class PrinterTest(cli_test.ToolCase):
    network = "127.23"
    folder_prefix = "velpra-printer-"
    tool_timeout = 120

    def printer(self, *flags, host=None, under_test=True):
        p = cli_test.Printer(host or self.host, self.folder, *flags, under_test=under_test)
        self.printers.append(p)
        return p

    def other_host(self, i):
        """Another address of this case's own, for a printer beside the one on self.host."""
        return "%s.%d.%d" % (self.network, ARGS.net, 100 + 10 * type(self).host_number + i)

    def control(self, words):
        """The control file with `words`, put in place whole: the printer reads it at any moment."""
        path = os.path.join(self.folder, "control.txt")
        self.file("control.part", words.encode())
        os.replace(os.path.join(self.folder, "control.part"), path)
        return cli_test.to_tool_path(path)

    def page(self, p):
        """The live page as headless Chromium loads it afresh."""
        path = os.path.join(p.out, "index.html")
        r = browser_page.chromium(ARGS.chromium, "--dump-dom", "file://" + urllib.parse.quote(path))
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        return browser_page.Tree(r.stdout)

    def wait_for_page(self, p, text, timeout=20):
        path = os.path.join(p.out, "index.html")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(path) and text in read(path).decode("utf-8"):
                return
            time.sleep(0.1)
        self.fail("the live page never showed %r" % text)

    # --- the library prints to it -------------------------------------------------------

    def test_golden_receipts_print_as_on_the_linux_printer_and_every_symbol_decodes(self):
        names = preview_test.golden_receipts()
        self.assertGreaterEqual(len(names), 5)
        for i, name in enumerate(names):
            with self.subTest(receipt=name):
                path = os.path.join(GOLDEN, name)
                mine = self.printer(host=self.other_host(2 * i))
                # The receipts name their logo relative to the folder they run in.
                rc, out, err = self.velpra("print", mine.host, cli_test.to_tool_path(path), cwd=GOLDEN)
                self.assertEqual(rc, 0, out + err)
                reference = self.printer(host=self.other_host(2 * i + 1), under_test=False)
                r = subprocess.run([ARGS.native_cli, "print", reference.host, path], capture_output=True,
                                   text=True, cwd=GOLDEN, timeout=60)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                printed, expected = mine.jobs(1), reference.jobs(1)
                self.assertTrue(printed)
                self.assertEqual(len(printed), len(expected))
                for (data, _, stem), (want, _, want_stem) in zip(printed, expected):
                    self.assertEqual(data, want, "the bytes on the wire differ")
                    self.assertEqual(read(stem + ".png"), read(want_stem + ".png"), stem + ".png")
                preview_test.assert_symbols_decode(self, name, [stem + ".png" for _, _, stem in printed])

    def test_le_status_gives_the_documented_value_for_each_state_at_start_and_by_control(self):
        # (state, the flag at start, the word of the control file, Le_Status, exit of velpra status)
        cases = [
            ("ready", None, "", 24, 0),
            ("near end", "--near-end", "near-end", 5, 10),
            ("paper end", "--paper-end", "paper-end", 32, 11),
            ("cover open", "--cover-open", "cover-open", 9, 12),
            ("drawer high", "--drawer-high", "drawer-high", 24, 0),
            ("offline", "--offline", "offline", 24, 0),
            ("error", "--error", "error", 24, 0),
        ]

        def status():
            rc, out, err = self.velpra("status", self.host)
            found = re.search(r"\(Le_Status (\d+)\)", out)
            self.assertTrue(found, out + err)
            return int(found.group(1)), rc, out

        for state, flag, _, value, code in cases:
            with self.subTest(at_start=state):
                p = self.printer(*([flag] if flag else []))
                self.assertEqual(status()[:2], (value, code))
                p.stop()
                self.printers.remove(p)
        self.printer("--control", self.control(""))
        for state, _, word, value, code in cases + cases[:1]:
            with self.subTest(by_control=state):
                self.control(word + "\n")
                got, rc, out = status()
                self.assertEqual((got, rc), (value, code))
                if state == "drawer high":
                    self.assertIn("(Le_Status_Gaveta 2)", out)

    # --- the live page ------------------------------------------------------------------

    def test_the_live_page_shows_each_new_job_first_and_the_state_set_by_control(self):
        p = self.printer("--control", self.control(""))
        self.wait_for_page(p, 'data-estado="ready"')
        for number, name in enumerate(preview_test.golden_receipts()[:3], 1):
            with self.subTest(job=number):
                rc, out, err = self.velpra("print", self.host, cli_test.to_tool_path(os.path.join(GOLDEN, name)),
                                           cwd=GOLDEN)
                self.assertEqual(rc, 0, out + err)
                self.wait_for_page(p, '<td id="total-trabalhos">%d</td>' % number)
                tree = self.page(p)
                jobs = [row for row in tree.root.all("tr") if "trabalho" in row.classes()]
                self.assertEqual([int(row.attrs["data-trabalho"]) for row in jobs], list(range(number, 0, -1)))
                first = "job-%03d" % number
                self.assertEqual([img.attrs["src"] for img in jobs[0].all("img")], [first + ".png"])
                self.assertTrue(os.path.isfile(os.path.join(p.out, first + ".png")))
                refresh = [m for m in tree.root.all("meta") if (m.attrs.get("http-equiv") or "").lower() == "refresh"]
                self.assertEqual(len(refresh), 1)
        # Paper out, set while the printer runs and no client is connected.
        self.control("paper-end near-end\n")
        self.wait_for_page(p, "sem papel")
        state = {td.attrs.get("id"): td for td in self.page(p).root.all("td") if td.attrs.get("id")}
        self.assertEqual(state["estado"].attrs["data-estado"], "paper-end near-end")
        self.assertIn("sem papel", state["estado"].full_text())
        self.assertIn("NÃO PRONTA", state["estado"].full_text())
        self.assertIn("DLE EOT 4 → 0x7E", state["respostas"].full_text())
        if ARGS.artifacts:
            os.makedirs(ARGS.artifacts, exist_ok=True)
            shot = os.path.join(ARGS.artifacts, "live-page.png")
            # The page reloads itself every 2 seconds: in 1 second of the browser's virtual time
            # it loads once and is drawn, however slowly the machine runs.
            r = browser_page.chromium(ARGS.chromium, "--screenshot=" + shot, "--window-size=1200,1400",
                                      "--virtual-time-budget=1000",
                                      "file://" + urllib.parse.quote(os.path.join(p.out, "index.html")))
            self.assertEqual(r.returncode, 0, r.stderr[-2000:])
            print("screenshot of the live page: " + shot)

    def test_the_live_page_lists_the_newest_jobs_up_to_its_bound_and_is_never_read_half_written(self):
        p = self.printer()
        page = os.path.join(p.out, "index.html")
        self.wait_for_page(p, "<h1>")
        torn = []
        done = threading.Event()

        def reader():
            # The page is replaced after every job; a reader must find it whole each time.
            while not done.is_set():
                try:
                    text = read(page)
                except OSError:
                    continue
                if not (text.startswith(b"<!DOCTYPE html>") and text.endswith(b"</html>\n")):
                    torn.append(len(text))

        watcher = threading.Thread(target=reader)
        watcher.start()
        try:
            jobs = SHOWN_JOBS + 2
            with socket.create_connection((self.host, 9100), timeout=30) as s:
                s.sendall(b"".join(b"recibo %d\n\x1dV\x01" % i for i in range(1, jobs + 1)))
            self.wait_for_page(p, '<td id="total-trabalhos">%d</td>' % jobs, timeout=120)
        finally:
            done.set()
            watcher.join()
        self.assertEqual(torn, [])
        rows = [row for row in self.page(p).root.all("tr") if "trabalho" in row.classes()]
        self.assertEqual([int(r.attrs["data-trabalho"]) for r in rows], list(range(jobs, 2, -1)))
        self.assertIn("e mais 2 trabalhos mais antigos", read(page).decode("utf-8"))
        self.assertEqual(sorted(n for n in os.listdir(p.out) if n.endswith(".part")), [])

    # --- bad input ----------------------------------------------------------------------

    def test_bad_input_leaves_it_serving_in_bounded_memory(self):
        # --received writes the bytes as they come and keeps nothing of them in memory.
        received = os.path.join(self.folder, "received.bin")
        p = self.printer("--received", cli_test.to_tool_path(received))
        request = b"\x10\x04\x02"  # what status_reply sends
        self.assertEqual(status_reply(self.host), 0x12)
        before = peak_memory_mb(self.host + ":9100")
        rng = random.Random(36)
        garbage = bytes(rng.getrandbits(8) for _ in range(1 << 20))
        # A QR Code store of 10,000 bytes announced, 100 sent, then the connection drops.
        dropped = b"\x1b@antes\n\x1d(k\x13\x27\x31\x50\x30" + b"x" * 100
        # 100 MB of text without a cut: lines wider than the paper.
        line = (b"0123456789 abcdefghij " * 180)[:3999] + b"\n"
        cases = [("garbage", [garbage]), ("dropped mid-command", [dropped]), ("100 MB stream", [line * 2500] * 10)]
        for what, chunks in cases:
            with self.subTest(input=what):
                with socket.create_connection((self.host, 9100), timeout=600) as s:
                    for chunk in chunks:
                        s.sendall(chunk)
                # The printer serves one connection at a time: this answer comes once it has
                # drawn all the above.
                self.assertEqual(status_reply(self.host, timeout=900), 0x12)
                self.assertIsNone(p.proc.poll(), "the printer ended")
        peak = peak_memory_mb(self.host + ":9100")
        print("peak resident memory of the printer: %d MiB, %d MiB before the bad input" % (peak, before))
        self.assertGreater(before, 0)
        self.assertLess(peak - before, MEMORY_GROWTH_BOUND_MB)
        jobs = p.jobs(1000, timeout=0)
        notes = [read(stem + ".json").decode("utf-8") for _, _, stem in jobs]
        self.assertTrue(any("truncated" in n for n in notes))
        self.assertTrue(any("bytes without a cut" in n for n in notes))
        # Every connection was taken whole before the next one: the file holds the stream in
        # that order, up to its bound of 64 MiB.
        sent = request + b"".join(b"".join(chunks) + request for _, chunks in cases)
        bound = 64 << 20
        written = read(received)
        self.assertEqual(len(written), bound)
        self.assertTrue(written == sent[:bound], "the file differs from the bytes sent")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--vprinter", required=True, help="the Linux velpra-vprinter, the reference")
    parser.add_argument("--native-cli", required=True, help="the Linux velpra, the reference client")
    parser.add_argument("--wine", default="")
    parser.add_argument("--net", type=int, required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    parser.add_argument("--artifacts", default="", help="folder for the live page's screenshot")
    parser.add_argument("--results", default="")
    ARGS, rest = parser.parse_known_args()
    cli_test.ARGS = ARGS
    if not ARGS.chromium:
        print("chromium not found: install the Debian package chromium (./run deps)")
        return 1
    return run_cases(PrinterTest, rest, ARGS.results, "cli_printer_test")


if __name__ == "__main__":
    sys.exit(main())
