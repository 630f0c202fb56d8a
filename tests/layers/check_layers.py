#!/usr/bin/env python3
"""Checks that the library's folders include only the folders below them.

The layers, top to bottom: api -> tags -> commands -> device -> transport -> log, with qrfile
beside them reached only from api. A lower folder that includes a higher one ties the lower
one to what sits above it, and a test could no longer take a transport or the log alone.
Run with the library's source folder; with --self-test it first shows that it catches a
wrong include in a small made-up tree.
"""
import os
import re
import sys
import tempfile

# What each folder may include besides itself.
ALLOWED = {
    "log": set(),
    "qrfile": set(),
    "transport": {"log"},
    "device": {"transport", "log"},
    "commands": {"device", "transport", "log"},
    "tags": {"commands", "device", "transport", "log"},
    "api": {"tags", "commands", "device", "transport", "log", "qrfile"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def problems_in(library_root):
    found = []
    for folder in sorted(os.listdir(library_root)):
        path = os.path.join(library_root, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            found.append(f"{folder}/: a folder with no place in the layers")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as source:
                text = source.read()
            for target in INCLUDE.findall(text):
                parts = target.split("/")
                if parts[0] in ("tests", "tools", "kestrin", "fuzz", "bench"):
                    found.append(f"{folder}/{name} includes {target}: outside the library")
                elif parts[0] == "velpra" and len(parts) > 2:
                    other = parts[1]
                    if other != folder and other not in ALLOWED.get(folder, set()):
                        found.append(f"{folder}/{name} includes {target}: {other}/ is not below {folder}/")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for folder in ("transport", "device"):
            os.mkdir(os.path.join(root, folder))
        with open(os.path.join(root, "device", "ok.cpp"), "w") as f:
            f.write('#include "velpra/transport/transport.h"\n')
        with open(os.path.join(root, "transport", "bad.cpp"), "w") as f:
            f.write('#include "velpra/transport/transport.h"\n#include "velpra/device/connection.h"\n')
        found = problems_in(root)
        expected = ["transport/bad.cpp includes velpra/device/connection.h: device/ is not below transport/"]
        if found != expected:
            print("self-test: expected", expected, "but found", found)
            return False
    return True


def main():
    args = sys.argv[1:]
    if args and args[0] == "--self-test":
        if not self_test():
            return 1
        args = args[1:]
    if len(args) != 1:
        print("usage: check_layers.py [--self-test] LIBRARY_SOURCE_FOLDER")
        return 2
    found = problems_in(args[0])
    for line in found:
        print(line)
    print(f"{len(found)} include(s) against the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
