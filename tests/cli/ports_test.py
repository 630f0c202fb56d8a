#!/usr/bin/env python3
"""velpra ports against scripted serial lines and the virtual printer, as an installer runs it.

Each COM port (and, natively, each USB printer device) is a pseudo-terminal whose other end
is a ScriptedLine: it answers the status requests for the state it is given, or nothing, and
records every byte it receives and every time the port is closed again. Natively the ports
are entries of VELPRA_SERIAL_DIR and VELPRA_USB_DIR; under Wine they are the COM ports of a
prefix of this test's own, whose port table (HKLM\\Software\\Wine\\Ports) names a link for
each (--setup-prefix makes it). The network case uses the virtual printer on 127.16.NET.x.
Writes a GoogleTest-style summary to --results for the test counts of ./run.
"""
import argparse
import glob
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from day_logs import day_log_entries  # noqa: E402
from unittest_results import run_cases  # noqa: E402

ARGS = None

# The COM numbers the test gives lines to; under Wine the prefix's port table lists them.
TEST_PORTS = (3, 5, 7, 100)
# Wine gives the serial devices of the machine it runs on the first COM numbers nobody has
# taken. The test prefix takes COM1 to COM100, leaving those the test does not use without
# a device, so that the machine's own ports come after COM100, which the library cannot
# name: the tool lists them but never writes to them.
HIGHEST_TAKEN = 100

DLE_EOT = b"\x10\x04"
# The byte a printer in each state answers to DLE EOT n.
ANSWERS = {
    "ready": {1: 0x12, 2: 0x12, 3: 0x12, 4: 0x12},
    "paper-end": {1: 0x1A, 2: 0x32, 3: 0x12, 4: 0x7E},
    "silent": {},
    "probe-only": {},  # answers the first request alone (below), as a printer that then hangs
}


class ScriptedLine:
    """The far end of a pseudo-terminal that a COM port or a USB printer device leads to."""

    def __init__(self, state):
        self.state = state
        self.master, slave = os.openpty()
        # The settings belong to the terminal, not to one opening: the USB transport opens
        # the device as it is, and echo or line editing would swallow the replies.
        tty.setraw(slave)
        self.device = os.ttyname(slave)
        os.close(slave)
        self.received = bytearray()
        self.closed_at = []  # when the other side closed the port, once per opening
        # Lines to look at when the first byte comes: those still held open then.
        self.watch = []
        self.open_at_first_byte = None
        self._open = False
        self._stop = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        pending = b""
        requests = 0
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        while not self._stop:
            events = poller.poll(20)
            flags = events[0][1] if events else 0
            data = b""
            if flags & select.POLLIN:
                try:
                    data = os.read(self.master, 4096)
                except OSError:  # EIO: no one holds the port open
                    data = b""
            if data:
                if self.open_at_first_byte is None:
                    self.open_at_first_byte = [w.device for w in self.watch if w.held_open()]
                self._open = True
                self.received += data
                pending += data
                while len(pending) >= 3:
                    if pending[:2] != DLE_EOT:
                        pending = pending[1:]
                        continue
                    requests += 1
                    answer = ANSWERS[self.state].get(pending[2])
                    if self.state == "probe-only" and requests == 1:
                        answer = 0x12
                    pending = pending[3:]
                    if answer is not None:
                        os.write(self.master, bytes([answer]))
                continue
            if flags & select.POLLHUP:
                if self._open:
                    self.closed_at.append(time.monotonic())
                    self._open = False
                    pending = b""
                # Hang-up stays reported until the port is opened again.
                time.sleep(0.01)

    def held_open(self):
        """Whether a program holds the port open now. The terminal reports hang-up from the
        moment the last opening is closed, so this needs no waiting for the thread."""
        p = select.poll()
        p.register(self.master, select.POLLIN)
        return not any(flags & select.POLLHUP for _, flags in p.poll(0))

    def stop(self):
        self._stop = True
        self._thread.join()
        os.close(self.master)


def status_requests_only(data):
    """True when `data` is nothing but DLE EOT 2 and DLE EOT 4, the probe's and Le_Status's."""
    return len(data) % 3 == 0 and all(data[i:i + 2] == DLE_EOT and data[i + 2] in (2, 4)
                                       for i in range(0, len(data), 3))


def parse_table(out):
    """The rows of the table as (port, what, answer); the columns are apart by two spaces."""
    lines = out.splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith("PORT "))
    answer_at = lines[header].index("ANSWER")
    what_at = lines[header].index("WHAT IT IS")
    rows = []
    for line in lines[header + 1:]:
        if len(line) <= answer_at or line[answer_at - 2:answer_at] != "  ":
            break
        rows.append((line[:what_at].strip(), line[what_at:answer_at].strip(), line[answer_at:].strip()))
    return rows


def wine_env():
    return dict(os.environ, VELPRA_WINEPREFIX=ARGS.prefix)


def lines_folder():
    return os.path.join(ARGS.prefix, "velpra-lines")


def setup_prefix():
    """Boots the test prefix once and writes its port table; the next Wine server reads it.
    The table imported last is kept in the prefix, so a changed table is imported again."""
    run = ["sh", ARGS.wine]
    subprocess.run(run + ["--boot"], env=wine_env(), check=True)
    os.makedirs(lines_folder(), exist_ok=True)
    reg = ["Windows Registry Editor Version 5.00", "", "[-HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]", "",
           "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]"]
    for n in range(1, HIGHEST_TAKEN + 1):
        path = os.path.join(lines_folder(), "com%d" % n) if n in TEST_PORTS else ""
        reg.append('"COM%d"="%s"' % (n, path))
    table = "\r\n".join(reg) + "\r\n"
    imported = os.path.join(ARGS.prefix, "velpra-ports.reg")
    if os.path.exists(imported):
        with open(imported, newline="") as f:
            if f.read() == table:
                return 0
    with open(imported + ".new", "w", newline="") as f:
        f.write(table)
    subprocess.run(run + ["regedit", "/S", "Z:" + (imported + ".new").replace("/", "\\")], env=wine_env(), check=True)
    subprocess.run(run + ["--stop"], env=wine_env(), check=True)
    os.replace(imported + ".new", imported)
    return 0


class PortsTest(unittest.TestCase):
    host_number = 0

    @classmethod
    def setUpClass(cls):
        if ARGS.wine:
            # A server of the test's own, started after the port table was written: Wine
            # makes its COM ports when its server starts.
            subprocess.run(["sh", ARGS.wine, "--stop"], env=wine_env(), check=True)
            subprocess.run(["sh", ARGS.wine, "--serve"], env=wine_env(), check=True)

    @classmethod
    def tearDownClass(cls):
        if ARGS.wine:
            subprocess.run(["sh", ARGS.wine, "--stop"], env=wine_env(), check=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velpra-ports-")
        PortsTest.host_number += 1
        self.host = "127.16.%d.%d" % (ARGS.net, PortsTest.host_number)
        self.serial_dir = lines_folder() if ARGS.wine else os.path.join(self.folder, "serial")
        self.usb_dir = os.path.join(self.folder, "usb")
        os.makedirs(self.serial_dir, exist_ok=True)
        os.makedirs(self.usb_dir)
        self.lines = {}
        self.processes = []

    def tearDown(self):
        for line in self.lines.values():
            line.stop()
        for p in self.processes:
            if p.poll() is None:
                p.terminate()
                p.wait(5)
        if ARGS.wine:
            for n in TEST_PORTS:
                self.link(os.path.join(self.serial_dir, "com%d" % n), "/nonexistent")
        shutil.rmtree(self.folder, ignore_errors=True)

    @staticmethod
    def link(path, target):
        if os.path.lexists(path):
            os.unlink(path)
        os.symlink(target, path)

    def give_ports(self, com=None, usb=()):
        """COM number -> state ("silent", "ready", "paper-end", or None: the port has no
        device behind it); the USB printer devices' states in the order lp0, lp1, ..."""
        com = com or {}
        for n in TEST_PORTS if ARGS.wine else com:
            state = com.get(n)
            path = os.path.join(self.serial_dir, "com%d" % n)
            if state is None:
                self.link(path, os.path.join(self.folder, "no-device"))
                continue
            self.lines["COM%d" % n] = ScriptedLine(state)
            self.link(path, self.lines["COM%d" % n].device)
        for i, state in enumerate(usb):
            self.lines["lp%d" % i] = ScriptedLine(state)
            self.link(os.path.join(self.usb_dir, "lp%d" % i), self.lines["lp%d" % i].device)

    def velpra(self, *args, timeout=300):
        if ARGS.wine:
            command, env = ["sh", ARGS.wine, ARGS.cli, *args], wine_env()
        else:
            command = [ARGS.cli, *args]
            env = dict(os.environ, VELPRA_SERIAL_DIR=self.serial_dir, VELPRA_USB_DIR=self.usb_dir)
        r = subprocess.run(command, capture_output=True, timeout=timeout, env=env)
        return r.returncode, r.stdout.decode("latin-1").replace("\r\n", "\n"), r.stderr.decode("latin-1")

    def tool_path(self, path):
        return "Z:" + path.replace("/", "\\") if ARGS.wine else path

    def calls_in_log(self, logs):
        """The exported functions the day log shows called, each with its argument line."""
        entries = day_log_entries(logs)
        self.assertTrue(entries, os.listdir(logs))
        calls = []
        for i, entry in enumerate(entries):
            m = re.fullmatch(r"HLI (\w+)", entry)
            if m:
                following = entries[i + 1] if i + 1 < len(entries) else ""
                calls.append((m.group(1), following[4:] if following.startswith("HLI {") else ""))
        return calls

    def assert_other_rows_untouched(self, rows, ours):
        """Under Wine the prefix also lists the COM numbers it took without a device, and the
        machine's own ports after COM100: none of them may have been written to."""
        for port, what, answer in rows:
            if port in ours:
                continue
            self.assertTrue(ARGS.wine, "unexpected row %r" % ((port, what, answer),))
            if int(port[3:]) <= 99:
                self.assertEqual(answer, "cannot be opened", port)
            else:
                self.assertEqual(answer, "not tried: the library names COM1 to COM99 only", port)

    # --- COM ports and USB printer devices ------------------------------------------------

    def test_each_port_is_tried_with_status_requests_alone_and_closed_before_the_next(self):
        usb = () if ARGS.wine else ("ready", "ready")
        self.give_ports({3: "silent", 5: "paper-end", 7: None, 100: "ready"}, usb)
        for line in self.lines.values():
            line.watch = [other for other in self.lines.values() if other is not line]
        logs = os.path.join(self.folder, "logs")
        rc, out, err = self.velpra("ports", "--baud", "19200", "--log", self.tool_path(logs))
        self.assertEqual(rc, 0, out + err)
        rows = parse_table(out)
        expected = {
            "COM3": "no answer",
            "COM5": "paper end (Le_Status 32)",
            "COM7": "cannot be opened",
            "COM100": "not tried: the library names COM1 to COM99 only",
        }
        ours = [r for r in rows if r[0] in expected]
        self.assertEqual([(p, a) for p, _, a in ours], list(expected.items()), out)
        for port, what, _ in ours:
            self.assertTrue(what.startswith("serial port "), what)
            if not ARGS.wine:
                self.assertEqual(what, "serial port " + os.path.join(self.serial_dir, port.lower()))
        usb_rows = [r for r in rows if r[0] == "USB"]
        if ARGS.wine:
            # No printer of the maker's driver exists under Wine.
            self.assertEqual(usb_rows, [])
        else:
            self.assertEqual(usb_rows, [
                ("USB", "USB printer " + os.path.join(self.usb_dir, "lp0"), "ready (Le_Status 24)"),
                ("USB", "USB printer " + os.path.join(self.usb_dir, "lp1"),
                 "not tried: USB reaches the first device that opens")])
        self.assert_other_rows_untouched(rows, list(expected) + ["USB"])
        self.assertIn("1 printer answered" if ARGS.wine else "2 printers answered", out)

        # What each line received: the silent one the probe alone, the others nothing but
        # status requests, and the ports that were not tried nothing at all.
        line = self.lines
        self.assertEqual(bytes(line["COM3"].received), b"\x10\x04\x02")
        self.assertTrue(line["COM5"].received.startswith(b"\x10\x04\x02"), line["COM5"].received.hex())
        self.assertTrue(status_requests_only(line["COM5"].received), line["COM5"].received.hex())
        self.assertEqual(bytes(line["COM100"].received), b"")
        if not ARGS.wine:
            self.assertTrue(status_requests_only(line["lp0"].received), line["lp0"].received.hex())
            self.assertEqual(bytes(line["lp1"].received), b"")

        # Each port was closed before the next was written to: the silent one too, which
        # IniciaPorta leaves open.
        tried = [line["COM3"], line["COM5"]] + ([] if ARGS.wine else [line["lp0"]])
        for t in tried:
            self.assertEqual(t.open_at_first_byte, [], t.device)
        deadline = time.time() + 5
        while any(not t.closed_at for t in tried) and time.time() < deadline:
            time.sleep(0.02)
        for t in tried:
            self.assertEqual(len(t.closed_at), 1, t.device)

        # The day log: every IniciaPorta followed by a FechaPorta, at the speed given.
        calls = [name for name, _ in self.calls_in_log(logs) if name in ("IniciaPorta", "FechaPorta")]
        tried_rows = [r for r in rows if not r[2].startswith("not tried")]
        self.assertEqual(calls, ["IniciaPorta", "FechaPorta"] * len(tried_rows))
        speeds = {args for name, args in self.calls_in_log(logs) if name == "ConfiguraTaxaSerial"}
        self.assertEqual(speeds, {'{"19200"}'})

    def test_exit_code_4_when_no_printer_answers(self):
        cases = [
            ({3: "silent", 7: None}, (), [("COM3", "no answer"), ("COM7", "cannot be opened")]),
        ]
        if not ARGS.wine:
            cases.append(({}, ("silent",), [("USB", "no answer")]))
            cases.append(({}, (), []))
        for com, usb, expected in cases:
            with self.subTest(com=com, usb=usb):
                try:
                    self.give_ports(com, usb)
                    rc, out, err = self.velpra("ports")
                    self.assertEqual(rc, 4, out + err)
                    if expected:
                        rows = parse_table(out)
                        self.assertEqual([(p, a) for p, _, a in rows if p in dict(expected)], expected, out)
                        self.assert_other_rows_untouched(rows, dict(expected))
                        self.assertIn("no printer answered", out)
                    else:
                        self.assertIn("no COM port and no USB printer device found", out)
                    for line in self.lines.values():
                        self.assertTrue(status_requests_only(line.received), line.received.hex())
                finally:
                    for line in self.lines.values():
                        line.stop()
                    self.lines = {}
                    for folder in (self.usb_dir, None if ARGS.wine else self.serial_dir):
                        for name in os.listdir(folder) if folder else ():
                            os.unlink(os.path.join(folder, name))

    def test_a_printer_that_answers_the_probe_alone_counts_as_answering(self):
        self.give_ports({3: "probe-only"})
        rc, out, err = self.velpra("ports")
        self.assertEqual(rc, 0, out + err)
        self.assertIn(("COM3", "answered the probe, then no status (Le_Status 0)"),
                      [(p, a) for p, _, a in parse_table(out)], out)
        # The probe, then Le_Status's two requests, each waited for in vain.
        self.assertEqual(bytes(self.lines["COM3"].received), b"\x10\x04\x02\x10\x04\x02\x10\x04\x04")

    # --- a network printer ------------------------------------------------------------------

    def vprinter(self, *flags):
        received = os.path.join(self.folder, "received-%d.bin" % len(self.processes))
        p = subprocess.Popen([ARGS.vprinter, "--listen", self.host + ":9100", "--out", os.path.join(self.folder, "jobs"),
                              "--received", received, *flags],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.processes.append(p)
        line = p.stdout.readline()
        self.assertIn("listening on", line)
        return p, received

    def stop_vprinter(self, p, received):
        p.terminate()
        p.wait(5)
        with open(received, "rb") as f:
            return f.read()

    def test_tcp_tries_only_the_address_given(self):
        cases = [
            (["--cover-open"], 0, "cover open (Le_Status 9)"),
            (["--near-end"], 0, "ready, paper near its end (Le_Status 5)"),
            (["--no-answer"], 4, "no answer"),
        ]
        # A COM port with a printer on it is not tried with --tcp.
        self.give_ports({5: "ready"})
        for flags, code, answer in cases:
            with self.subTest(flags=flags):
                p, received = self.vprinter(*flags)
                rc, out, err = self.velpra("ports", "--tcp", self.host)
                data = self.stop_vprinter(p, received)
                self.assertEqual(rc, code, out + err)
                self.assertEqual(parse_table(out), [(self.host, "network printer, TCP port 9100", answer)], out)
                self.assertTrue(data.startswith(b"\x10\x04\x02"), data.hex())
                self.assertTrue(status_requests_only(data), data.hex())
        # Status requests make no print job (the folder holds the printer's live page only).
        self.assertEqual(glob.glob(os.path.join(self.folder, "jobs", "job-*")), [])
        self.assertEqual(bytes(self.lines["COM5"].received), b"")
        rc, out, err = self.velpra("ports", "--tcp", "127.16.%d.250" % ARGS.net)
        self.assertEqual(rc, 4, out + err)
        self.assertEqual(parse_table(out), [("127.16.%d.250" % ARGS.net, "network printer, TCP port 9100", "no connection")])

    # --- the command line -------------------------------------------------------------------

    def test_help_and_refused_addresses(self):
        rc, out, err = self.velpra("ports", "--help")
        self.assertEqual(rc, 0, err)
        self.assertIn("usage: velpra ports [--tcp ADDRESS] [--log FOLDER] [--baud N]", out)
        self.assertIn("Exit code: 0 a printer answered, 4 none did.", out)
        # Names IniciaPorta would read as a port, not as an address, and a missing value.
        for args in (["--tcp", "COM12345"], ["--tcp", "1.2.3.4"], ["--tcp"], ["extra"]):
            with self.subTest(args=args):
                rc, out, err = self.velpra("ports", *args)
                self.assertEqual(rc, 2, out + err)
                self.assertNotIn("PORT ", out)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--vprinter", required=True)
    parser.add_argument("--wine", default="", help="cmake/wine-run.sh, to run the Windows build")
    parser.add_argument("--prefix", default="", help="the test's own Wine prefix")
    parser.add_argument("--setup-prefix", action="store_true")
    parser.add_argument("--net", type=int, required=True)
    parser.add_argument("--results", default="")
    ARGS, rest = parser.parse_known_args()
    if ARGS.setup_prefix:
        return setup_prefix()
    if not os.path.exists(ARGS.vprinter):
        print("velpra-vprinter not found at %s: build the native preset first" % ARGS.vprinter)
        return 1
    return run_cases(PortsTest, rest, ARGS.results, "cli_ports_test")


if __name__ == "__main__":
    sys.exit(main())
