#!/usr/bin/env python3
"""A text file of the tree as Windows users get it: CR LF line ends, Windows-1252, and
@VERSION@ replaced by the version where asked.
    windows-text.py VERSION SOURCE TARGET     (the version is put into every text so made)"""
import sys


def windows_text(data, version=None):
    text = data.decode("utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
    if version is not None:
        text = text.replace("@VERSION@", version)
    return text.encode("cp1252")


if __name__ == "__main__":
    version, source, target = sys.argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    with open(target, "wb") as f:
        f.write(windows_text(data, version))
