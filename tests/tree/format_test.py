#!/usr/bin/env python3
"""Every C and C++ file of the tree is laid out as .clang-format says.

One layout for the whole tree, checked here so that a change in another one fails the suite
instead of starting a second house style. To lay a file out: `clang-format -i FILE`. The
check uses the clang-format the build machine has (./run installs it); the version is
printed, since another version may lay the same code out differently.
"""
import os
import shutil
import subprocess
import sys

FOLDERS = ("velpra", "kestrin", "tools", "tests", "bench", "fuzz", "examples", "include")
SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")

root = sys.argv[1]
tool = shutil.which("clang-format-14") or shutil.which("clang-format")
if not tool:
    print("FAIL: clang-format not found: ./run deps installs it")
    sys.exit(1)
print(subprocess.run([tool, "--version"], capture_output=True, text=True).stdout.strip())

files = []
for folder in FOLDERS:
    for where, dirs, names in os.walk(os.path.join(root, folder)):
        dirs.sort()
        files += [os.path.join(where, n) for n in sorted(names) if n.endswith(SUFFIXES)]
if not files:
    print("FAIL: no source file found under", root)
    sys.exit(1)

unformatted = []
for start in range(0, len(files), 50):
    batch = files[start:start + 50]
    result = subprocess.run([tool, "--style=file", "--dry-run", "-Werror"] + batch,
                            capture_output=True, text=True, cwd=root)
    if result.returncode != 0:
        named = {line.split(":", 1)[0] for line in result.stderr.splitlines() if ": error:" in line}
        unformatted += sorted(os.path.relpath(f, root) for f in named) or ["(clang-format: %s)" % result.stderr.strip()]
print("%d files checked" % len(files))
for f in unformatted:
    print("FAIL: not laid out as .clang-format says:", f)
if unformatted:
    print("lay them out with: clang-format -i FILE...")
sys.exit(1 if unformatted else 0)
