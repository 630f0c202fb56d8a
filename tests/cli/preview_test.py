#!/usr/bin/env python3
"""velpra preview against the virtual printer: the picture the tool draws with no port must
be the very picture the virtual printer draws when the library prints the same text to it.

Run by CTest for each build: natively, and for the Windows build with velpra.exe under Wine
(the virtual printer and the symbol decoders are always Linux programs). The printer listens
on 127.18.NET.x, NET being 1 for the native run, 2 for the 32-bit and 3 for the 64-bit Wine run.
Writes a GoogleTest-style summary to --results for the test counts of ./run.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import cli_test

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from unittest_results import run_cases  # noqa: E402

ARGS = None
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tags", "golden")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG file"
    return struct.unpack(">II", head[16:24])


def read(path):
    with open(path, "rb") as f:
        return f.read()


# The symbols of a tagged text: (tag, content) in the order written. A QR Code's content
# ends where its option tags begin.
SYMBOL_TAG = re.compile(r"<(ean13|code39|code93|codabar|i2of5|qrcode)>(.*?)<")


def golden_receipts():
    """The file names of the golden tag receipts."""
    return sorted(n for n in os.listdir(GOLDEN) if n.endswith(".txt"))


def assert_symbols_decode(case, name, pictures):
    """Every symbol the golden receipt `name` writes is read back by zbarimg from `pictures`."""
    with open(os.path.join(GOLDEN, name), "rb") as f:
        symbols = SYMBOL_TAG.findall(f.read().decode("latin-1"))
    found = []
    for picture in pictures:
        zbar = subprocess.run(["zbarimg", "--raw", "-q", picture], capture_output=True, text=True)
        found += zbar.stdout.splitlines()
    case.assertTrue(symbols)
    for tag, content in symbols:
        if tag == "ean13":  # the printer adds the check digit
            case.assertTrue(any(f[:12] == content and len(f) == 13 for f in found), (content, found))
        elif tag == "codabar":  # zbar gives the start and stop characters back
            case.assertTrue(any(content.strip("ABCD") in f for f in found), (content, found))
        else:
            case.assertIn(content, found)


class PreviewTest(cli_test.ToolCase):
    network = "127.18"
    folder_prefix = "velpra-preview-"
    tool_timeout = 120

    def preview(self, flag, path, name, *more, cwd=None):
        """The pictures preview draws for `path`, first to last."""
        out = os.path.join(self.folder, name + ".png")
        rc, text, err = self.velpra("preview", flag, *more, cli_test.to_tool_path(path),
                                    cli_test.to_tool_path(out), cwd=cwd)
        self.assertEqual(rc, 0, text + err)
        pictures = [out]
        while os.path.exists(os.path.join(self.folder, "%s-%d.png" % (name, len(pictures) + 1))):
            pictures.append(os.path.join(self.folder, "%s-%d.png" % (name, len(pictures) + 1)))
        return pictures

    def printed(self, command, path, count, cwd=None):
        """The pictures the virtual printer draws when velpra COMMAND prints `path` to it; it
        is given time for `count` jobs before it is stopped (a busy machine may still be
        drawing when the client has ended)."""
        p = cli_test.Printer(self.host, tempfile.mkdtemp(dir=self.folder))
        self.printers.append(p)
        rc, text, err = self.velpra(command, self.host, cli_test.to_tool_path(path), cwd=cwd)
        self.assertEqual(rc, 0, text + err)
        p.jobs(count, timeout=60)
        p.stop()
        self.printers.remove(p)
        return [name + ".png" for _, _, name in p.jobs(count, timeout=0)]

    def assertSamePictures(self, previewed, printed, what):
        self.assertEqual(len(previewed), len(printed), what + ": a different number of jobs")
        for mine, theirs in zip(previewed, printed):
            if read(mine) != read(theirs):
                kept = os.path.join(ARGS.artifacts or tempfile.mkdtemp(prefix="velpra-preview-kept-"), os.path.basename(what))
                os.makedirs(kept, exist_ok=True)
                shutil.copy(mine, os.path.join(kept, "preview.png"))
                shutil.copy(theirs, os.path.join(kept, "printer.png"))
                self.fail("%s: %s differs from what the printer drew (both kept in %s)" % (what, mine, kept))

    # --- the same picture as the printer ----------------------------------------------

    def test_golden_tag_receipts_are_drawn_as_the_printer_draws_them(self):
        names = golden_receipts()
        self.assertGreaterEqual(len(names), 5)
        for name in names:
            with self.subTest(receipt=name):
                path = os.path.join(GOLDEN, name)
                # The receipts name their images relative to the folder they run in.
                previewed = self.preview("--tags", path, name[:-4], cwd=GOLDEN)
                self.assertSamePictures(previewed, self.printed("print", path, len(previewed), cwd=GOLDEN), name)

    def test_attribute_codes_and_raw_bytes_are_drawn_as_the_printer_draws_them(self):
        codes = self.file("notice.txt", b"Aviso <AN>negrito<DN> e <AS>sublinhado<DS>\n<AC>fonte B<DC> "
                          b"<AL>largo<DL> <AA>alto<DA> <AI>inverso<DI>\nCobran\xe7a n\xba 17\n\n")
        notice = self.preview("--codes", codes, "notice")
        self.assertSamePictures(notice, self.printed("text", codes, len(notice)), "notice")
        # Two cuts: the bytes after each one are a job of their own, drawn into OUT-2.png...
        job = self.file("job.bin", b"\x1b@primeiro\n\x1dV\x41\x03segundo\n\x1b\x45\x01negrito\n\x1dV\x00terceiro\n")
        previewed = self.preview("--raw", job, "job")
        self.assertEqual([os.path.basename(p) for p in previewed], ["job.png", "job-2.png", "job-3.png"])
        self.assertSamePictures(previewed, self.printed("raw", job, len(previewed)), "job")

    def test_every_symbol_of_the_previews_decodes(self):
        for name in golden_receipts():
            with self.subTest(receipt=name):
                assert_symbols_decode(self, name, self.preview("--tags", os.path.join(GOLDEN, name), name[:-4], cwd=GOLDEN))
        # No tag prints a PDF417; as a job's bytes it goes through the printer's own encoder.
        data = b"Guia 2026/0048123 valor 190,80"
        store = b"\x1d(k" + struct.pack("<H", len(data) + 3) + b"\x30\x50\x30" + data
        job = self.file("pdf417.bin", b"\x1b@\x1ba\x01" + store + b"\x1d(k\x03\x00\x30\x51\x30\n\n\x1dV\x00")
        picture = self.preview("--raw", job, "pdf417")[0]
        zxing = subprocess.run(["ZXingReader", "-format", "PDF417", picture], capture_output=True, text=True)
        self.assertIn('"%s"' % data.decode(), zxing.stdout, zxing.stdout + zxing.stderr)

    # --- paper, errors ------------------------------------------------------------------

    def test_width_and_the_failures_each_have_their_own_exit_code(self):
        text = self.file("a.txt", b"<ce><b>Recibo</b></ce>\n<gui></gui>")
        narrow = self.preview("--tags", text, "narrow", "--width", "384")
        self.assertEqual(png_size(narrow[0])[0], 384)
        self.assertEqual(png_size(self.preview("--tags", text, "wide")[0])[0], 576)
        out = cli_test.to_tool_path(os.path.join(self.folder, "x.png"))
        cases = [
            (["preview", cli_test.to_tool_path(os.path.join(self.folder, "none.txt")), out], 3, "cannot be read"),
            (["preview", cli_test.to_tool_path(self.file("zero-byte.txt", b"a\x00b")), out], 3, "holds a NUL byte"),
            (["preview", cli_test.to_tool_path(text),
              cli_test.to_tool_path(os.path.join(self.folder, "no", "such", "x.png"))], 7, "not written"),
            (["preview", "--tags", "--raw", cli_test.to_tool_path(text), out], 2, "one of --tags"),
            (["preview", "--width", "80", cli_test.to_tool_path(text), out], 2, "--width takes"),
            (["preview", "--raw", cli_test.to_tool_path(self.file("empty.bin", b"")), out], 6, "nothing to draw"),
        ]
        for args, code, words in cases:
            with self.subTest(args=args[1:]):
                rc, text_out, err = self.velpra(*args)
                self.assertEqual(rc, code, text_out + err)
                self.assertIn(words, err)
        # A NUL is only refused in text: as bytes it goes to the printer like any other.
        self.preview("--raw", os.path.join(self.folder, "zero-byte.txt"), "zero-byte")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--vprinter", required=True)
    parser.add_argument("--wine", default="")
    parser.add_argument("--net", type=int, required=True)
    parser.add_argument("--artifacts", default="", help="where pictures that differ are kept")
    parser.add_argument("--results", default="")
    ARGS, rest = parser.parse_known_args()
    cli_test.ARGS = ARGS  # the printer and path helpers read the same options
    return run_cases(PreviewTest, rest, ARGS.results, "preview_test")


if __name__ == "__main__":
    sys.exit(main())
