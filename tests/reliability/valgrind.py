#!/usr/bin/env python3
"""Runs the native test binaries under valgrind memcheck and prints one line per binary.

Every CTest test of build/native whose command is a program of the build tree runs under
memcheck with its own arguments, folder and environment; child processes (the virtual
printer, python) run without it. A binary fails on any memcheck error or a definite
leak. The full reports go to build/native/valgrind/NAME.log.

  tests/reliability/valgrind.py [build folder] [name filter]
"""
import json
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "native"))
only = re.compile(sys.argv[2]) if len(sys.argv) > 2 else None
logs = os.path.join(build, "valgrind")
os.makedirs(logs, exist_ok=True)

tests = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                                  text=True, check=True).stdout)["tests"]
failed = 0
for test in tests:
    name, command = test["name"], test.get("command") or []
    if not command or not os.path.abspath(command[0]).startswith(build) or (only and not only.search(name)):
        continue
    env = dict(os.environ)
    folder = build
    for p in test.get("properties", []):
        if p["name"] == "ENVIRONMENT":
            for item in p["value"]:
                k, _, v = item.partition("=")
                env[k] = v
        if p["name"] == "WORKING_DIRECTORY":
            folder = p["value"]
    # The XML report of a run under memcheck must not replace the ordinary run's.
    args = [a for a in command[1:] if not a.startswith("--gtest_output=")]
    # Memcheck's own memory grows with the program's; the tests' resident-memory checks
    # stand aside and the leak check takes their place.
    env["VELPRA_MEMCHECK"] = "1"
    log = os.path.join(logs, name + ".log")
    done = subprocess.run(["valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                           "--errors-for-leak-kinds=definite", "--error-exitcode=99", "--log-file=" + log,
                           command[0], *args], cwd=folder, env=env, capture_output=True, text=True, errors="replace")
    report = open(log, errors="replace").read()
    errors = re.search(r"ERROR SUMMARY: (\d+) errors", report)
    definite = re.search(r"definitely lost: ([\d,]+) bytes", report)
    verdict = "ok" if done.returncode == 0 else ("memcheck errors" if done.returncode == 99 else "test failed (exit %d)" % done.returncode)
    failed += verdict != "ok"
    print("%-36s %-22s errors %-4s definitely lost %s bytes" % (name, verdict, errors.group(1) if errors else "?",
                                                                  definite.group(1) if definite else "0"))
    sys.stdout.flush()
sys.exit(1 if failed else 0)
