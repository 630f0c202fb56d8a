#!/usr/bin/env python3
"""The velpra command against the virtual printer on loopback, as an installer runs it.

Run by CTest for each build: natively, and for the Windows build with velpra.exe under Wine
(the virtual printer is always the Linux program). Each case listens on its own address in
127.13.NET.x, NET being 1 for the native run, 2 for the 32-bit and 3 for the 64-bit Wine run,
so all three run at once.
Writes a GoogleTest-style summary to --results for the test counts of ./run.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from day_logs import day_log_parts  # noqa: E402
from unittest_results import run_cases  # noqa: E402

ARGS = None


def files_below(folder):
    """The files inside a folder and its subfolders, as sorted paths relative to it with /."""
    return sorted(os.path.relpath(os.path.join(d, n), folder).replace(os.sep, "/")
                  for d, _, names in os.walk(folder) for n in names)


def to_tool_path(path):
    """A path as the tool under test sees it: under Wine, Linux paths live on drive Z:."""
    return "Z:" + path.replace("/", "\\") if ARGS.wine else path


class Printer:
    """velpra-vprinter on ADDR:9100, writing its jobs into a folder of its own. With
    `under_test`, the printer is `velpra printer` of the build under test instead (under Wine
    for the Windows build), the same program."""

    def __init__(self, host, folder, *flags, under_test=False):
        self.host = host
        self.out = os.path.join(folder, "printer-" + host)
        where = ["--listen", host + ":9100"] if host else []
        if under_test:
            program = ([ARGS.wine] if ARGS.wine else []) + [ARGS.cli, "printer"]
            out = to_tool_path(self.out)
        else:
            program, out = [ARGS.vprinter], self.out
        self.proc = subprocess.Popen([*program, *where, "--out", out, *flags],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.proc.stdout.readline()
        if "listening on" not in line and "serial line" not in line:
            self.stop()
            raise RuntimeError("the virtual printer did not start: " + line)
        # The printer says "job NNN: ..." once all three files of a job are written; a reader
        # of its own keeps the pipe from filling up, too.
        self.reported = 0
        self.said = threading.Condition()
        self.reader = threading.Thread(target=self._read_lines, daemon=True)
        self.reader.start()

    def _read_lines(self):
        for line in self.proc.stdout:
            if re.match(r"job \d+: ", line):
                with self.said:
                    self.reported += 1
                    self.said.notify_all()

    def jobs(self, count, timeout=10):
        """The first `count` jobs (fewer when the time is up) as (bytes, events, stem), once
        their files are written whole."""
        with self.said:
            self.said.wait_for(lambda: self.reported >= count, timeout)
            done = self.reported
        names = sorted(glob.glob(os.path.join(self.out, "job-*.json")))[:done]
        jobs = []
        for name in names:
            with open(name[:-5] + ".bin", "rb") as f:
                data = f.read()
            with open(name) as f:
                jobs.append((data, json.load(f), name[:-5]))
        return jobs

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        # Every line it wrote is counted before its jobs are read.
        if hasattr(self, "reader"):
            self.reader.join(10)


class ToolCase(unittest.TestCase):
    """A case that runs the velpra command in a temporary folder of its own, each case with
    printers on its own address in NETWORK.NET.x."""
    network = "127.13"
    folder_prefix = "velpra-cli-"
    tool_timeout = 60
    host_number = 0

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        type(self).host_number += 1
        self.host = "%s.%d.%d" % (self.network, ARGS.net, type(self).host_number)
        self.printers = []

    def tearDown(self):
        for p in self.printers:
            p.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def velpra(self, *args, timeout=None, env=None, cwd=None):
        command = ([ARGS.wine] if ARGS.wine else []) + [ARGS.cli, *args]
        r = subprocess.run(command, capture_output=True, timeout=timeout or self.tool_timeout, env=env, cwd=cwd)
        return r.returncode, r.stdout.decode("latin-1").replace("\r\n", "\n"), r.stderr.decode("latin-1")

    def file(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(content)
        return path


class CliTest(ToolCase):
    def printer(self, *flags):
        p = Printer(self.host, self.folder, *flags)
        self.printers.append(p)
        return p

    # --- status -----------------------------------------------------------------------

    def test_status_reports_each_state_in_words_and_in_its_exit_code(self):
        cases = [
            ([], 0, ["paper:   present (Le_Status 24)", "cover:   closed", "drawer:  sensor low", "state:   ready"]),
            (["--near-end"], 10, ["paper:   near its end (Le_Status 5)", "88 D5 90 91 40"]),
            (["--paper-end", "--near-end"], 11, ["paper:   out", "(Le_Status 32)", "not ready"]),
            (["--cover-open"], 12, ["cover:   open", "(Le_Status 9)"]),
            (["--drawer-high"], 0, ["drawer:  sensor high (Le_Status_Gaveta 2)"]),
        ]
        for flags, code, words in cases:
            with self.subTest(flags=flags):
                p = self.printer(*flags)
                rc, out, err = self.velpra("status", self.host)
                p.stop()
                self.printers.remove(p)
                self.assertEqual(rc, code, out + err)
                for w in words:
                    self.assertIn(w, out)

    def test_no_printer_and_a_silent_printer_have_their_own_exit_codes(self):
        rc, out, err = self.velpra("status", "127.13.%d.250" % ARGS.net)
        self.assertEqual(rc, 4, out + err)
        self.assertIn("no printer at 127.13.%d.250" % ARGS.net, err)
        self.printer("--no-answer")
        for command in (["status", self.host], ["raw", self.host, to_tool_path(self.file("x.bin", b"x\n"))]):
            with self.subTest(command=command[0]):
                rc, out, err = self.velpra(*command)
                self.assertEqual(rc, 5, out + err)
                self.assertIn("did not answer", err)

    # --- printing -----------------------------------------------------------------------

    def test_raw_sends_the_file_unchanged(self):
        p = self.printer()
        content = bytes(range(256)) * 40 + b"\x1bd\x03\x1dVA\x00"  # more than one 8192-byte write
        rc, out, err = self.velpra("raw", self.host, to_tool_path(self.file("raw.bin", content)))
        self.assertEqual(rc, 0, out + err)
        self.assertIn("sent %d bytes" % len(content), out)
        jobs = p.jobs(1)
        self.assertTrue(jobs)
        received = b"".join(j[0] for j in jobs)
        self.assertEqual(received, b"\x10\x04\x02" + content)  # after IniciaPorta's status probe

    def test_text_turns_attribute_codes_into_commands_and_prints_long_files_whole(self):
        p = self.printer()
        text = b"<AN>Total<DN> 12,00\n" + b"".join(b"line %04d of a long text\n" % i for i in range(150))
        rc, out, err = self.velpra("text", self.host, to_tool_path(self.file("t.txt", text)))
        self.assertEqual(rc, 0, out + err)
        received = b"".join(j[0] for j in p.jobs(1))
        self.assertIn(b"\x1bE\x01Total\x1bE\x00 12,00\n", received)
        self.assertIn(b"line 0149 of a long text\n", received)
        self.assertEqual(received.count(b"\x1bt\x10"), 1)  # one call: one code page selection

    def test_print_sends_tagged_text(self):
        p = self.printer()
        rc, out, err = self.velpra("print", self.host, to_tool_path(self.file("t.txt", b"<ce><b>Velpra</b></ce>\n<gui>")))
        self.assertEqual(rc, 0, out + err)
        received = b"".join(j[0] for j in p.jobs(1))
        self.assertIn(b"\x1ba\x01\x1b!\x08Velpra\x1b!\x00", received)
        self.assertIn(b"\x1dVA\x00", received)

    def test_testpage_prints_every_part(self):
        p = self.printer()
        rc, out, err = self.velpra("testpage", self.host)
        self.assertEqual(rc, 0, out + err)
        events = [e for j in p.jobs(1) for e in j[1]["events"]]
        ops = {e["op"] for e in events}
        for op in ("barcode", "qr_print", "pdf417_print", "raster_image", "cut", "bold"):
            self.assertIn(op, ops)
        drawn = [e for e in events if e["op"] in ("barcode", "qr_print", "pdf417_print") and "drawn" in e]
        self.assertGreaterEqual(len(drawn), 11, [e.get("note") for e in events if e["op"] == "barcode"])

    def test_a_com_port_opens_at_the_given_speed(self):
        # The virtual printer's pseudo-terminal is COM13: under Wine a link in the prefix's
        # dosdevices, natively the library's serial folder.
        if ARGS.wine:
            link = os.path.join(os.environ["VELPRA_WINEPREFIX"], "dosdevices", "com13")
            env = None
        else:
            link = os.path.join(self.folder, "com13")
            env = dict(os.environ, VELPRA_SERIAL_DIR=self.folder)
        p = Printer("", self.folder, "--serial", "--link", link)
        self.printers.append(p)
        rc, out, err = self.velpra("status", "COM13", "--baud", "19200", env=env)
        self.assertEqual(rc, 0, out + err)
        self.assertIn("state:   ready", out)
        rc, out, err = self.velpra("raw", "COM13", to_tool_path(self.file("s.bin", b"serial\n\x1dV\x01")), env=env)
        self.assertEqual(rc, 0, out + err)
        self.assertIn(b"serial\n\x1dV\x01", b"".join(j[0] for j in p.jobs(1)))
        rc, out, err = self.velpra("status", "COM13", "--baud", "fast", env=env)
        self.assertEqual(rc, 2)
        self.assertIn("--baud takes a line speed", err)

    def test_a_missing_file_is_reported_before_the_port_is_opened(self):
        for command in ("print", "text", "raw"):
            with self.subTest(command=command):
                missing = to_tool_path(os.path.join(self.folder, "no-such-file.txt"))
                rc, out, err = self.velpra(command, "127.13.%d.250" % ARGS.net, missing)
                self.assertEqual(rc, 3, out + err)
                self.assertIn("no-such-file.txt: cannot be read", err)

    def test_qrfile_writes_a_readable_symbol(self):
        path = os.path.join(self.folder, "q.bmp")
        rc, out, err = self.velpra("qrfile", to_tool_path(path), "Velpra QR file")
        self.assertEqual(rc, 0, out + err)
        decoded = subprocess.run(["zbarimg", "-q", "--raw", path], capture_output=True, text=True)
        self.assertEqual(decoded.stdout.strip(), "Velpra QR file")
        rc, out, err = self.velpra("qrfile", to_tool_path(os.path.join(self.folder, "no-folder", "q.bmp")), "x")
        self.assertEqual(rc, 7, out + err)

    # --- the command line itself ------------------------------------------------------

    def test_help_and_usage_errors(self):
        for command in ("status", "print", "text", "raw", "testpage", "qrfile", "replay"):
            with self.subTest(command=command):
                rc, out, err = self.velpra(command, "--help")
                self.assertEqual(rc, 0, err)
                self.assertIn("usage: velpra " + command, out)
                self.assertIn("Exit code", out)
        for args, text in ((["frobnicate"], "unknown command"), (["status"], "missing argument"),
                           (["status", "a", "b"], "too many arguments"), (["raw", "--bogus", "a", "b"], "unknown option"),
                           (["status", "--log"], "needs a value"), ([], "Commands:")):
            with self.subTest(args=args):
                rc, out, err = self.velpra(*args)
                self.assertEqual(rc, 2, out + err)
                self.assertIn(text, err)

    # --- logs and their replay --------------------------------------------------------

    def test_log_then_replay_gives_back_what_the_printer_received(self):
        p = self.printer()
        logs = os.path.join(self.folder, "logs")
        # Both fonts (ESC M), then the test page: its bar codes (zint), QR Code, PDF417 and image.
        receipt = self.file("r.bin", b"\x1b@\x1ba\x01\x1d!\x11SHOP\n\x1d!\x00\x1ba\x00" +
                            b"".join(b"item %d\t%d,00\n" % (i, i) for i in range(20)) +
                            b"\x1bM\x01font B: a\xe7\xe3o \xe9 \xfa\n\x1bM\x00" + b"\x1dVA\x03tail\n")
        rc, out, err = self.velpra("raw", self.host, to_tool_path(receipt), "--log", to_tool_path(logs))
        self.assertEqual(rc, 0, out + err)
        rc, out, err = self.velpra("testpage", self.host, "--log", to_tool_path(logs))
        self.assertEqual(rc, 0, out + err)
        printed = p.jobs(3)
        self.assertEqual(len(printed), 3)
        # The whole log as one day file of the test's own (a run across midnight finds its
        # first calls packed into yesterday's archive), and that file packed as the library
        # packs a day.
        parts = day_log_parts(logs)
        self.assertTrue(parts, os.listdir(logs))
        if ARGS.wine:
            # The Windows library wrote the day file (CR LF lines) that both builds read.
            self.assertIn(b"\r\n", parts[-1])
        day = self.file("tvlog_17.txt", b"".join(parts))
        archive = day[:-4] + ".zip"
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.write(day, os.path.basename(day))
        for log in (day, archive):
            with self.subTest(log=os.path.basename(log)):
                out_dir = os.path.join(self.folder, "replay-" + os.path.basename(log))
                rc, out, err = self.velpra("replay", to_tool_path(log), to_tool_path(out_dir))
                self.assertEqual(rc, 0, out + err)
                self.assertIn("3 jobs written", out)
                # Each job's files in the folder of its hour and ten minutes.
                replayed = sorted(glob.glob(os.path.join(out_dir, "[0-2][0-9]", "[0-2][0-9]-[0-5]0", "*.bin")))
                self.assertEqual(len(replayed), 3)
                answered = 0
                for (data, events, stem), path in zip(printed, replayed):
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), data)
                    with open(path[:-4] + ".json") as f:
                        replies = [e["reply"] for e in json.load(f)["events"] if e["op"] == "status_request"]
                    # The replies the log shows are the ones the printer sent.
                    self.assertEqual(replies, [e["reply"] for e in events["events"] if e["op"] == "status_request"])
                    answered += replies.count("0x12")
                    with open(path[:-4] + ".png", "rb") as a, open(stem + ".png", "rb") as b:
                        self.assertEqual(a.read(), b.read(), path)
                self.assertGreater(answered, 10)  # the probes and every ready check of the test page
                # The day report of the library's own log: a row per job, the raw run's call in
                # the first, and as failed only the three symbologies the library does not offer.
                with open(os.path.join(out_dir, "index.html"), encoding="utf-8") as f:
                    page = f.read()
                self.assertEqual(page.count('<tr class="trabalho'), 3)
                first = page[page.index('<tr class="trabalho'):]
                self.assertIn('data-nome="ComandoTX"', first[:first.index("</tr>")])
                self.assertEqual(re.findall(r'<li class="chamada falha" data-nome="([^"]*)"', page),
                                 ["ImprimeCodigoBarras" + s for s in ("ISBN", "MSI", "PLESSEY")])
                self.assertIn('<td id="total-falhas">3</td>', page)
                if ARGS.wine:
                    self.assert_same_as_linux_replay(log, out_dir)

    def assert_same_as_linux_replay(self, log, out_dir):
        """velpra.exe's replay is the Linux tool's, file for file and byte for byte."""
        linux_dir = out_dir + "-linux"
        r = subprocess.run([ARGS.native_cli, "replay", log, linux_dir], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        names = files_below(linux_dir)
        self.assertEqual(files_below(out_dir), names)
        self.assertEqual({os.path.splitext(n)[1] for n in names}, {".bin", ".json", ".png", ".html"})
        for name in names:
            with open(os.path.join(out_dir, name), "rb") as a, open(os.path.join(linux_dir, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_replay_draws_with_its_built_in_fonts_or_those_of_a_named_folder(self):
        # "Abç" in font A, then in font B (ESC M 1), then a cut.
        job = b"Ab\xe7\n\x1bM\x01Ab\xe7\n\x1dV\x01"
        row = " ".join("%02X" % b for b in job).ljust(49) + "".join(chr(b) if 32 <= b < 127 else "." for b in job)
        log = "Arquivo criado em 17/12/2026 \n10:00:01  LLO\n\t000: " + row + "\n"
        path = self.file("tvlog_17.txt", log.encode())
        drawn = {}
        # The installed xfonts-base files are what the program carries: the same picture.
        for case, folder in (("built in", None), ("installed", "/usr/share/fonts/X11/misc"),
                             ("missing", os.path.join(self.folder, "no-fonts"))):
            env = dict(os.environ)
            env.pop("VPRINTER_FONT_DIR", None)
            if folder:
                env["VPRINTER_FONT_DIR"] = to_tool_path(folder)
            out_dir = os.path.join(self.folder, case.replace(" ", "-"))
            rc, out, err = self.velpra("replay", to_tool_path(path), to_tool_path(out_dir), env=env)
            self.assertEqual(rc, 0, out + err)
            with open(os.path.join(out_dir, "10", "10-00", "10-00-01.json")) as f:
                drawn[case] = json.load(f)["notes"]
            with open(os.path.join(out_dir, "10", "10-00", "10-00-01.png"), "rb") as f:
                drawn[case] = (drawn[case], f.read())
        self.assertEqual(drawn["built in"][0], [])
        self.assertEqual(drawn["installed"], drawn["built in"])
        self.assertIn("cannot read the font file 12x24.pcf.gz in " + to_tool_path(os.path.join(self.folder, "no-fonts")),
                      drawn["missing"][0])
        self.assertNotEqual(drawn["missing"][1], drawn["built in"][1])

    def test_replay_of_a_damaged_log_names_the_lines_and_keeps_the_rest(self):
        log = ("Arquivo criado em 17/12/2026 \n"
               "10:00:00  Trying Connect ETHERNET\n"
               "10:00:01  LLO\n"
               "\t000: 41 42 0A 1D 56 01                                AB..V.\n"
               "this line is garbage\n"
               "10:00:02  LLO\n"
               "\t016: 43 44 0A 1D 56 01                                CD..V.\n"
               "10:00:03  LLO\n"
               "\t000: 45 46 0A 1D 56 01                                EF..V.\n")
        path = self.file("tvlog_17.txt", log.encode())
        out_dir = os.path.join(self.folder, "out")
        rc, out, err = self.velpra("replay", "--from", "10:00", "--to", "10:00", to_tool_path(path),
                                   to_tool_path(out_dir))
        self.assertEqual(rc, 8, out + err)
        self.assertIn("line 5: not a line of the log", err)
        self.assertIn("line 7: damaged dump row (offset 16 where 0 was due)", err)
        written = ["10/10-00/10-00-01.bin", "10/10-00/10-00-01.json", "10/10-00/10-00-01.png",
                   "10/10-00/10-00-03.bin", "10/10-00/10-00-03.json", "10/10-00/10-00-03.png", "index.html"]
        self.assertEqual(files_below(out_dir), written)
        # Each job's line names its picture inside the output folder, as the system writes paths.
        self.assertIn("10:00:01  " + ("10\\10-00\\10-00-01.png" if ARGS.wine else "10/10-00/10-00-01.png") + "  ", out)
        # Replayed again into the same folder, each file is replaced whole: longer files left
        # where the jobs go keep nothing of themselves.
        def contents():
            files = {}
            for name in written:
                with open(os.path.join(out_dir, name), "rb") as f:
                    files[name] = f.read()
            return files
        first = contents()
        for name in written:
            with open(os.path.join(out_dir, name), "wb") as f:
                f.write(b"x" * 100000)
        rc, out, err = self.velpra("replay", "--from", "10:00", "--to", "10:00", to_tool_path(path),
                                   to_tool_path(out_dir))
        self.assertEqual(rc, 8, out + err)
        self.assertEqual(contents(), first)
        self.assertIn("day report: " + to_tool_path(os.path.join(out_dir, "index.html")), out)
        # On a terminal a progress bar runs up to 100 %; on a pipe (above) there is none. The
        # bar is checked natively only: under Wine, whether a terminal counts as a console is
        # Wine's matter, not the tool's.
        self.assertNotIn("%", err)
        if not ARGS.wine:
            tty = subprocess.run(["script", "-qec", " ".join([ARGS.cli, "replay", path, out_dir]), "/dev/null"],
                                 capture_output=True, text=True, timeout=60)
            self.assertIn("] 100%", tty.stdout)
        rc, out, err = self.velpra("replay", to_tool_path(os.path.join(self.folder, "none.txt")), to_tool_path(out_dir))
        self.assertEqual(rc, 3, out + err)
        rc, out, err = self.velpra("replay", "--from", "25:00", to_tool_path(path), to_tool_path(out_dir))
        self.assertEqual(rc, 2, out + err)
        # A folder inside a file.
        rc, out, err = self.velpra("replay", to_tool_path(path), to_tool_path(os.path.join(path, "out")))
        self.assertEqual(rc, 7, out + err)
        self.assertIn("not a folder that can be written", err)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--vprinter", required=True)
    parser.add_argument("--wine", default="")
    parser.add_argument("--native-cli", default="", help="the Linux velpra, for replaying the Wine run's logs")
    parser.add_argument("--net", type=int, required=True)
    parser.add_argument("--results", default="")
    ARGS, rest = parser.parse_known_args()
    if not os.path.exists(ARGS.vprinter):
        print("velpra-vprinter not found at %s: build the native preset first" % ARGS.vprinter)
        return 1
    return run_cases(CliTest, rest, ARGS.results, "cli_test")


if __name__ == "__main__":
    sys.exit(main())
