"""Pages the tools write, as a browser reads them: headless Chromium, and the page it hands
back parsed into elements with the text each holds.
"""
import html.parser
import shutil
import subprocess
import tempfile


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
