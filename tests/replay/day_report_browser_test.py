#!/usr/bin/env python3
"""The day report of the prepared day, as a browser shows it.

`velpra replay` writes the report of the prepared day file; headless Chromium draws it (the
screenshot stays in --artifacts) and hands back the page as it parsed it, whose rows must be
the day's jobs with their times and marks. The page must also name nothing outside its own
folder, since it is mailed or copied as that folder. Writes a GoogleTest-style summary to
--results for the test counts of ./run.
"""
import argparse
import os
import shutil
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser_page  # noqa: E402
from browser_page import Tree  # noqa: E402
from unittest_results import run_cases  # noqa: E402

ARGS = None
JOB_TIMES = ["10:00:06", "11:20:01", "11:40:01"]


def chromium(*args):
    return browser_page.chromium(ARGS.chromium, *args)


class DayReportInABrowser(unittest.TestCase):
    folder = None

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(ARGS.artifacts, ignore_errors=True)
        os.makedirs(ARGS.artifacts)
        day = os.path.join(ARGS.artifacts, "tvlog_17.txt")
        subprocess.run([ARGS.prepared_day, day], check=True)
        cls.folder = os.path.join(ARGS.artifacts, "relatorio")
        r = subprocess.run([ARGS.cli, "replay", day, cls.folder], capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError("velpra replay failed: " + r.stdout + r.stderr)
        cls.page = os.path.join(cls.folder, "index.html")
        cls.url = "file://" + urllib.parse.quote(os.path.abspath(cls.page))

    def test_the_page_names_nothing_outside_its_folder(self):
        with open(self.page, encoding="utf-8") as f:
            tree = Tree(f.read())
        references = []
        for e in tree.root.all():
            self.assertNotIn(e.tag, ("script", "link", "iframe", "object", "embed", "base", "form"))
            for name, value in e.attrs.items():
                if name in ("href", "src", "srcset", "action", "poster", "data") and value is not None:
                    references.append(value)
                self.assertFalse(name.startswith("on"), "an event handler: %s=%s" % (name, value))
                self.assertNotEqual(name, "style", "style belongs in the page's one style sheet")
        self.assertNotIn("url(", tree.styles)
        self.assertNotIn("@import", tree.styles)
        self.assertGreaterEqual(len(references), 3 * len(JOB_TIMES))
        for ref in references:
            with self.subTest(ref=ref):
                parts = urllib.parse.urlsplit(ref)
                self.assertEqual((parts.scheme, parts.netloc), ("", ""))
                self.assertFalse(parts.path.startswith("/"))
                self.assertNotIn("..", parts.path.split("/"))
                self.assertTrue(os.path.isfile(os.path.join(self.folder, urllib.parse.unquote(parts.path))))

    def test_the_browser_reads_one_row_per_job_and_the_marks(self):
        r = chromium("--dump-dom", self.url)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        tree = Tree(r.stdout)
        rows = list(tree.root.all("tr"))
        jobs = [row for row in rows if "trabalho" in row.classes()]
        self.assertEqual([row.attrs.get("data-hora") for row in jobs], JOB_TIMES)
        for row in jobs:
            # The files of a job are in the folder of its hour and ten minutes.
            stem = row.attrs["data-hora"].replace(":", "-")
            name = stem[:2] + "/" + stem[:4] + "0/" + stem
            self.assertEqual([img.attrs["src"] for img in row.all("img")], [name + ".png"])
            self.assertIn(name + ".bin", [a.attrs.get("href") for a in row.all("a")])
        self.assertNotIn("falha", jobs[0].classes())
        self.assertNotIn("falha", jobs[2].classes())
        # The bar code refused for its data, and the paper-end reply before the cut.
        second = jobs[1]
        self.assertIn("falha", second.classes())
        self.assertIn("nao-pronta", second.classes())
        failed = [li.attrs.get("data-nome") for li in second.all("li", "falha")]
        self.assertEqual(failed, ["ImprimeCodigoBarrasEAN13"])
        paper_end = [li.full_text() for li in second.all("li", "nao-pronta")]
        self.assertEqual(len(paper_end), 2)
        for text in paper_end:
            self.assertIn("0x72: sem papel", text)
            self.assertIn("NÃO PRONTA", text)
        # The print refused at paper end made no job: it is in a row of calls outside them.
        outside = [row for row in rows if "avulsas" in row.classes() and "falha" in row.classes()]
        self.assertEqual(len(outside), 1)
        self.assertIn("nao-pronta", outside[0].classes())
        self.assertEqual([li.attrs.get("data-nome") for li in outside[0].all("li", "falha")], ["ImprimeTexto"])
        self.assertIn("parada por fim do papel", outside[0].full_text())
        # What the client printed is text on the page, not markup of it.
        self.assertEqual(list(tree.root.all("script")), [])
        self.assertIn("<script>alert('x')</script> Pão & Cia", jobs[0].full_text())
        summary = {td.attrs.get("id"): td.full_text() for td in tree.root.all("td") if td.attrs.get("id")}
        self.assertEqual(summary["total-trabalhos"], "3")
        self.assertEqual(summary["total-falhas"], "2")
        self.assertEqual(summary["total-nao-pronta"], "3")

    def test_the_browser_draws_the_page(self):
        shot = os.path.join(ARGS.artifacts, "day-report.png")
        r = chromium("--screenshot=" + shot, "--window-size=1200,1400", self.url)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        print("screenshot of the day report: " + shot)
        with open(shot, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")), (1200, 1400))
        # A page drawn with its text, marks and thumbnails has many colours; a blank or
        # error page has a handful.
        colours = subprocess.run(["convert", shot, "-format", "%k", "info:"], capture_output=True, text=True)
        self.assertEqual(colours.returncode, 0, colours.stderr)
        self.assertGreater(int(colours.stdout), 50)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--prepared-day", required=True)
    parser.add_argument("--artifacts", required=True, help="folder for the report and its screenshot")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    parser.add_argument("--results", default="")
    ARGS = parser.parse_args()
    if not ARGS.chromium:
        print("chromium not found: install the Debian package chromium (./run deps)")
        return 1
    return run_cases(DayReportInABrowser, (), ARGS.results, "day_report_browser", stream=sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
