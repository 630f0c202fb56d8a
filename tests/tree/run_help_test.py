#!/usr/bin/env python3
"""`./run` alone lists exactly the commands the script carries out.

The commands are written once, in README.md, and `./run` prints them from there. A command
added to the script but not to the README (or one the README lists that the script no
longer has) would go unlisted or lead nowhere; this compares the two.
"""
import os
import re
import subprocess
import sys

root = sys.argv[1]
script = open(os.path.join(root, "run"), encoding="utf-8").read()
# The labels of the script's one command `case`: `  name)` at two spaces, `*)` left out.
body = script[script.index('case "${1:-}" in'):]
handled = set(re.findall(r"^  ([a-z]+)\)", body, re.MULTILINE))

result = subprocess.run([os.path.join(root, "run")], capture_output=True, text=True, cwd=root)
listed = re.findall(r"^  \./run ([a-z]+)", result.stdout, re.MULTILINE)

problems = []
if result.returncode != 2:
    problems.append("./run alone ended with %d, not 2 (usage)" % result.returncode)
if len(listed) != len(set(listed)):
    problems.append("a command is listed twice: %s" % listed)
if set(listed) - handled:
    problems.append("listed but not carried out: %s" % sorted(set(listed) - handled))
if handled - set(listed):
    problems.append("carried out but not listed (add it to README.md): %s" % sorted(handled - set(listed)))
if not handled:
    problems.append("no command found in the script's case")
for line in result.stdout.splitlines():
    if len(line) > 90:
        problems.append("a help line is longer than 90 characters: %r" % line)
print(result.stdout)
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
