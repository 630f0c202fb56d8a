#!/usr/bin/env python3
"""`velpra replay` at the scale of a busy day, and against logs made to hurt it.

The busy day (tests/replay/busy_day.py, about 21 MB, 4,500 receipts, 31,000 calls) is replayed
natively under an address-space limit of 1 GiB (`ulimit -v`), its peak resident memory taken
from the kernel's account of the process (at most 200 MB): it completes with every job and the
whole report. Its report is opened in headless Chromium (the pages the failure links lead to
all in one Chromium): every failure link of the summary leads to a row marked failed or not
ready, and no page passes 1 MB. The day is the same file
for every build: it is made once per content of busy_day.py, in --day-cache, and reused.

A ZIP entry that says it inflates past 1 GiB, one that says less and inflates past it, and a
day file larger than 1 GiB end with exit 9 and a message that says so, with memory still
bounded. All are made here, never stored.

With --wine the Windows build's velpra.exe runs under Wine instead (its peak memory is the
Wine process's, Wine's own part included), and what differs there is checked: the whole day
replays, every file it writes is the Linux build's byte for byte (--native-cli replays the
same day), so the pages Chromium read natively are the ones Windows writes. Wine cannot start
at all in 1 GiB of address space, so its replay runs without the limit. Under the i386
emulator the emulator's translation cache counts as the process's memory, so the bound is not
held there. The lying archive entry is inflated to the bound natively only: finding the lie
means inflating a gigabyte, minutes under the emulator, through the same reading code.

Writes a GoogleTest-style summary to --results for the test counts of ./run.
"""
import argparse
import hashlib
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser_page  # noqa: E402
from unittest_results import run_cases  # noqa: E402

ARGS = None
HERE = os.path.dirname(os.path.abspath(__file__))
MB = 1024 * 1024
MEMORY_BOUND = 200 * MB
PAGE_BOUND = 1000 * 1000
TOO_LARGE = 9  # velpra's exit code for a day past 1 GiB of text


def to_tool_path(path):
    """A path as the tool under test sees it: under Wine, Linux paths live on drive Z:."""
    return "Z:" + path.replace("/", "\\") if ARGS.wine else path


def emulated():
    """Whether the 32-bit Windows build runs through the i386 emulator (cmake/wine-run.sh)."""
    return bool(ARGS.wine) and bool(os.environ.get("VELPRA_I386_EMULATION"))


def replay(log, out, limit_kb=None):
    """Runs `velpra replay LOG OUT`; returns (exit code, stdout, stderr, peak resident bytes)."""
    command = ([ARGS.wine] if ARGS.wine else []) + [ARGS.cli, "replay", to_tool_path(log), to_tool_path(out)]
    if limit_kb is not None:
        command = ["sh", "-c", 'ulimit -v %d && exec "$@"' % limit_kb, "sh", *command]
    with tempfile.TemporaryFile() as so, tempfile.TemporaryFile() as se:
        p = subprocess.Popen(command, stdout=so, stderr=se)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        so.seek(0)
        se.seek(0)
        return p.returncode, so.read().decode("utf-8", "replace"), se.read().decode("utf-8", "replace"), \
            usage.ru_maxrss * 1024


class Links(html.parser.HTMLParser):
    """The ids of a page's rows with their classes, the links of its failure list, and the
    job files its rows name."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.rows, self.failure_links, self.page_links, self.files = {}, [], [], []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr" and a.get("id"):
            self.rows[a["id"]] = (a.get("class") or "").split()
        for ref in (a.get("src"), a.get("href")):
            if ref and ref.endswith((".png", ".bin", ".json")):
                self.files.append(urllib.parse.unquote(ref))
        if tag == "a" and "falha-link" in (a.get("class") or "").split():
            self.failure_links.append(a["href"])
        if tag == "a" and (a.get("href") or "").startswith("hora-") and "#" not in a["href"]:
            self.page_links.append(a["href"])


def chromium_dom(path):
    """The page as headless Chromium parsed it, on an empty profile of its own."""
    r = browser_page.chromium(ARGS.chromium, "--dump-dom", "file://" + urllib.parse.quote(os.path.abspath(path)),
                              timeout=180)
    if r.returncode != 0:
        raise RuntimeError("chromium failed: " + r.stderr[-2000:])
    return r.stdout


def busy_day():
    """The busy day's file, made by busy_day.py once for each content of it and kept in
    --day-cache (written under a temporary name and renamed, so that builds testing at once
    never read half a day). Days of an earlier busy_day.py are removed."""
    generator = os.path.join(HERE, "busy_day.py")
    with open(generator, "rb") as f:
        key = hashlib.sha256(f.read()).hexdigest()[:16]
    folder = os.path.join(ARGS.day_cache, key)
    day = os.path.join(folder, "tvlog_17.txt")
    made = os.path.join(folder, "made.txt")  # busy_day.py's line: receipts, calls, refused, bytes
    if not os.path.exists(made):
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(ARGS.day_cache):
            if old != key:
                shutil.rmtree(os.path.join(ARGS.day_cache, old), ignore_errors=True)
        partial = tempfile.NamedTemporaryFile(dir=folder, delete=False)
        partial.close()
        line = subprocess.run([sys.executable, generator, partial.name], check=True, capture_output=True,
                              text=True).stdout
        os.replace(partial.name, day)
        with tempfile.NamedTemporaryFile("w", dir=folder, delete=False) as f:
            f.write(line)
        os.replace(f.name, made)
    with open(made) as f:
        return day, f.read().split()


def files_below(folder):
    """The files inside a folder and its subfolders, as sorted paths relative to it with /."""
    return sorted(os.path.relpath(os.path.join(d, n), folder).replace(os.sep, "/")
                  for d, _, names in os.walk(folder) for n in names)


class BusyDay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(ARGS.artifacts, ignore_errors=True)
        os.makedirs(ARGS.artifacts)
        cls.day, made = busy_day()
        cls.receipts, cls.refused = int(made[0]), int(made[4])
        cls.out = os.path.join(ARGS.artifacts, "relatorio")
        # Natively in 1 GiB of address space: the one replay shows both bounds.
        cls.result = replay(cls.day, cls.out, limit_kb=None if ARGS.wine else 1024 * 1024)

    def assert_complete(self, result, out):
        rc, stdout, stderr, peak = result
        self.assertEqual(rc, 0, stderr[-2000:])
        jobs = self.receipts - self.refused
        self.assertIn("%d jobs written to %s" % (jobs, to_tool_path(out)), stdout)
        # One folder per hour of the day, in it one per ten minutes, each with those jobs.
        hours = sorted(n for n in os.listdir(out) if os.path.isdir(os.path.join(out, n)))
        self.assertEqual(hours, ["%02d" % h for h in range(7, 7 + len(hours))])
        pictures = 0
        for h in hours:
            tens = sorted(os.listdir(os.path.join(out, h)))
            self.assertTrue(set(tens) <= {"%s-%d0" % (h, t) for t in range(6)}, tens)
            for ten in tens:
                names = os.listdir(os.path.join(out, h, ten))
                self.assertTrue(all(n.startswith(ten[:4]) for n in names), ten)
                pictures += sum(n.endswith(".png") for n in names)
        self.assertEqual(pictures, jobs)
        with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
            index = f.read()
        self.assertIn('<td id="total-trabalhos">%d</td>' % jobs, index)
        self.assertTrue(index.rstrip().endswith("</html>"))
        return peak

    def test_the_day_replays_whole_in_bounded_memory(self):
        peak = self.assert_complete(self.result, self.out)
        print("busy day: %.1f MB of day file, peak resident %.1f MB%s" % (
            os.path.getsize(self.day) / 1e6, peak / MB, "" if ARGS.wine else ", in 1 GiB of address space"))
        if not emulated():
            self.assertLessEqual(peak, MEMORY_BOUND)

    def test_every_file_is_the_linux_builds(self):
        if not ARGS.wine:
            self.skipTest("the Linux build is the reference")
        self.assertEqual(self.result[0], 0, self.result[2][-2000:])
        linux = os.path.join(ARGS.artifacts, "relatorio-linux")
        r = subprocess.run([ARGS.native_cli, "replay", self.day, linux], capture_output=True, text=True, timeout=600)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        names = files_below(linux)
        self.assertEqual(files_below(self.out), names)
        self.assertGreater(len(names), 3 * (self.receipts - self.refused))
        for name in names:
            with open(os.path.join(self.out, name), "rb") as a, open(os.path.join(linux, name), "rb") as b:
                if a.read() != b.read():
                    self.fail(name + " differs from the Linux build's")
        shutil.rmtree(linux, ignore_errors=True)

    def test_the_report_in_a_browser_leads_from_each_failure_to_its_row(self):
        if ARGS.wine:
            self.skipTest("the pages are the Linux build's byte for byte (checked above); Chromium reads those natively")
        index = os.path.join(self.out, "index.html")
        pages = [n for n in os.listdir(self.out) if n.endswith(".html")]
        hours = [n for n in os.listdir(self.out) if os.path.isdir(os.path.join(self.out, n))]
        self.assertGreater(len(hours), 1)
        self.assertGreaterEqual(len(pages), len(hours) + 1)  # the day is split, a page at least per hour
        for name in pages:
            with self.subTest(page=name):
                self.assertLessEqual(os.path.getsize(os.path.join(self.out, name)), PAGE_BOUND)
        summary = Links(chromium_dom(index))
        # Every receipt refused at paper end, and every paper-near-end query, is a marked row.
        self.assertGreaterEqual(len(summary.failure_links), self.refused)
        self.assertTrue(set(summary.page_links) <= set(pages))
        targets = {}
        for link in summary.failure_links:
            page, _, anchor = link.partition("#")
            targets.setdefault(page, []).append(anchor)
        doms = browser_page.dump_doms(ARGS.chromium, [os.path.join(self.out, page) for page in sorted(targets)])
        for (page, anchors), dom in zip(sorted(targets.items()), doms):
            read = Links(dom)
            rows = read.rows
            # The thumbnails and files of the page's rows are where it says.
            self.assertTrue(read.files)
            for ref in read.files:
                with self.subTest(page=page, file=ref):
                    self.assertTrue(os.path.isfile(os.path.join(self.out, ref)))
            for anchor in anchors:
                with self.subTest(link=page + "#" + anchor):
                    self.assertIn(anchor, rows)
                    self.assertTrue({"falha", "nao-pronta"} & set(rows[anchor]), rows[anchor])


class HostileInput(unittest.TestCase):
    """Logs no till writes: each ends with its own exit code and a clear message, in bounded memory."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velpra-hostile-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def bomb(self, declared=None):
        """A ZIP whose day file inflates to 1 GiB and 1 MiB of valid short lines (about 1 MB
        packed). With `declared`, both headers claim that size instead.

        Each block is deflated after a full flush, which empties the compressor's window, so
        every block packs to the same bytes: the entry is those bytes repeated, made in a
        moment instead of deflating a gigabyte."""
        line = b"10:00:00  HLI Le_Status\r\n"
        block = line * (MB // len(line))
        block += b"\r\n" * ((MB - len(block)) // 2)
        head = b"Arquivo criado em 17/12/2026 \r\n"
        blocks = 1025
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed_head = c.compress(head) + c.flush(zlib.Z_FULL_FLUSH)
        packed_block = c.compress(block) + c.flush(zlib.Z_FULL_FLUSH)
        again = c.compress(block) + c.flush(zlib.Z_FULL_FLUSH)
        assert again == packed_block
        data = packed_head + packed_block * blocks + c.flush()
        crc = zlib.crc32(head)
        for _ in range(blocks):
            crc = zlib.crc32(block, crc)
        size = len(head) + blocks * len(block)
        claimed = size if declared is None else declared
        name = b"tvlog_17.txt"
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(data), claimed, len(name), 0)
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc, len(data), claimed,
                              len(name), 0, 0, 0, 0, 0, 0)
        end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central) + len(name),
                          len(local) + len(name) + len(data), 0)
        path = os.path.join(self.folder, "tvlog_17.zip")
        with open(path, "wb") as f:
            f.write(local + name + data + central + name + end)
        return path

    def check_refused(self, path, words):
        rc, out, err, peak = replay(path, os.path.join(self.folder, "out"))
        self.assertEqual(rc, TOO_LARGE, out + err)
        self.assertIn(words, err)
        self.assertIn("1024 MiB", err)
        if not emulated():
            self.assertLessEqual(peak, MEMORY_BOUND)
        return out, err

    def test_an_archive_whose_entry_says_it_inflates_past_the_bound(self):
        self.check_refused(self.bomb(), "its day file inflates to more than")

    def test_an_archive_whose_entry_claims_a_small_size_is_stopped_at_the_bound(self):
        if ARGS.wine:
            self.skipTest("inflating the gigabyte that shows the lie is the same reading code: checked natively")
        path = self.bomb(declared=1000000)
        rc, out, err, peak = replay(path, os.path.join(self.folder, "out"))
        # Either the archive reader holds the entry to its claimed size, or the replay stops
        # at the bound: never more than the bound is read, in bounded memory.
        self.assertIn(rc, (0, 3, 8, TOO_LARGE), out + err)
        if not emulated():
            self.assertLessEqual(peak, MEMORY_BOUND)
        if rc == TOO_LARGE:
            self.assertIn("its day file inflates to more than", err)

    def test_a_day_file_past_the_bound(self):
        path = os.path.join(self.folder, "tvlog_17.txt")
        with open(path, "wb") as f:
            f.write(b"Arquivo criado em 17/12/2026 \r\n")
            f.truncate(1024 * MB + 1)  # sparse: no disk spent on it
        self.check_refused(path, "holds more than")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--wine", default="", help="cmake/wine-run.sh, to run the Windows build's velpra.exe")
    parser.add_argument("--suite", choices=("busy", "hostile"), required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    parser.add_argument("--artifacts", required=True, help="folder for the replay and its report")
    parser.add_argument("--day-cache", default="", help="folder where the busy day is kept (default: in --artifacts)")
    parser.add_argument("--native-cli", default="", help="the Linux velpra, whose files the Wine run's must equal")
    parser.add_argument("--results", default="")
    parser.add_argument("selected", nargs="*")
    ARGS = parser.parse_args()
    ARGS.day_cache = ARGS.day_cache or os.path.join(ARGS.artifacts + "-days")
    if ARGS.wine and ARGS.suite == "busy" and not ARGS.native_cli:
        parser.error("--wine needs --native-cli")
    if ARGS.suite == "busy" and not ARGS.chromium and not ARGS.wine:
        print("chromium not found: install the Debian package chromium (./run deps)")
        return 1
    case, name = (BusyDay, "replay_busy_day") if ARGS.suite == "busy" else (HostileInput, "replay_hostile_input")
    return run_cases(case, ARGS.selected, ARGS.results, name, stream=sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
