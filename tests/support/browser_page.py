"""Pages the tools write, as a browser reads them: headless Chromium, and the page it hands
back parsed into elements with the text each holds.
"""
import html.parser
import json
import os
import shutil
import subprocess
import tempfile
import urllib.parse


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent = tag, dict(attrs), parent
        self.children, self.text = [], ""

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def all(self, tag=None, cls=None):
        for child in self.children:
            if (tag is None or child.tag == tag) and (cls is None or cls in child.classes()):
                yield child
            yield from child.all(tag, cls)

    def full_text(self):
        return self.text + "".join(c.full_text() for c in self.children)


class Tree(html.parser.HTMLParser):
    """The page as elements, with the text each holds and the style sheets' text."""
    VOID = {"meta", "img", "br", "link", "input", "hr", "source", "base", "area", "col", "embed", "wbr"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.root = Element("#root", [], None)
        self.at = self.root
        self.styles = ""
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        e = Element(tag, attrs, self.at)
        self.at.children.append(e)
        if tag not in self.VOID:
            self.at = e

    def handle_endtag(self, tag):
        e = self.at
        while e is not self.root and e.tag != tag:
            e = e.parent
        if e is not self.root:
            self.at = e.parent

    def handle_data(self, data):
        self.at.text += data
        if self.at.tag == "style":
            self.styles += data


def chromium(program, *args, timeout=120):
    """Runs headless Chromium (the program at `program`) on its own empty profile; only the
    file given is opened."""
    profile = tempfile.mkdtemp(prefix="velpra-chromium-")
    try:
        r = subprocess.run([program, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
                            "--disable-sync", "--user-data-dir=" + profile, *args],
                           capture_output=True, text=True, timeout=timeout)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return r


class _Pre(html.parser.HTMLParser):
    """The text of each <pre> of a page, in order."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.texts, self.inside = [], False
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.inside = True
            self.texts.append("")

    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.texts[-1] += data


def dump_doms(program, paths, timeout=600):
    """The documents of several pages (files), each as Chromium's HTML parser builds it and
    serialises it back (what --dump-dom prints, without the doctype), in one Chromium: each
    start of Chromium costs seconds. A reader page loads each file and parses it with the
    browser's DOMParser; no script of the pages runs (the pages read here have none)."""
    urls = ["file://" + urllib.parse.quote(os.path.abspath(p)) for p in paths]
    folder = tempfile.mkdtemp(prefix="velpra-reader-")
    try:
        reader = os.path.join(folder, "reader.html")
        with open(reader, "w", encoding="utf-8") as f:
            f.write('<!doctype html><meta charset="utf-8"><body><script>\n'
                    "for (const url of %s) {\n"
                    "  const x = new XMLHttpRequest();\n"
                    "  x.open('GET', url, false);\n"
                    "  x.overrideMimeType('text/html; charset=utf-8');\n"
                    "  x.send();\n"
                    "  const doc = new DOMParser().parseFromString(x.responseText, 'text/html');\n"
                    "  const pre = document.createElement('pre');\n"
                    "  pre.textContent = doc.documentElement.outerHTML;\n"
                    "  document.body.appendChild(pre);\n"
                    "}\n</script>\n" % json.dumps(urls))
        r = chromium(program, "--allow-file-access-from-files", "--dump-dom", "file://" + urllib.parse.quote(reader),
                     timeout=timeout)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if r.returncode != 0:
        raise RuntimeError("chromium failed: " + r.stderr[-2000:])
    texts = _Pre(r.stdout).texts
    if len(texts) != len(paths):
        raise RuntimeError("chromium read %d of %d pages: %s" % (len(texts), len(paths), r.stderr[-2000:]))
    return texts
