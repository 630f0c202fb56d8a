#!/usr/bin/env python3
"""Runs a chosen part of the test suite several rounds in a row, to hunt failures that come
only now and then, and says which tests failed in which round.

    ./run repeat ROUNDS [--preset native|windows|windows64] [--tests REGEX] [--busy] [-j N]

--tests takes a CTest regular expression (ctest -R); the Wine prefix set-up that a chosen
test needs is run with it, as in a normal run. --busy keeps every core of the machine busy
with spinning processes while the rounds run, to shake out tests that depend on timing.
Every round runs to its end, whatever failed, and keeps its output in
build/PRESET/repeat/round-N.log. Exit status 0 when every round passed.
"""
import argparse
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def failed_tests(junit):
    """Names of the tests that failed in one round's JUnit report of CTest."""
    try:
        root = ET.parse(junit).getroot()
    except (OSError, ET.ParseError) as e:
        return ["(no report: %s)" % e]
    return [case.get("name") for case in root.iter("testcase")
            if case.get("status") == "fail" or case.find("failure") is not None or case.find("error") is not None]


def spinners(count):
    """`count` processes that do nothing but spin, at normal priority, until killed."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser(prog="./run repeat", description=__doc__.split("\n\n")[0])
    parser.add_argument("rounds", type=int)
    parser.add_argument("--preset", default="native", choices=["native", "windows", "windows64"])
    parser.add_argument("--tests", default="", help="CTest regular expression (ctest -R)")
    parser.add_argument("--busy", action="store_true", help="keep every core busy meanwhile")
    parser.add_argument("-j", type=int, default=2, help="tests run at the same time (default 2, as ./run test)")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("ROUNDS must be 1 or more")

    build = os.path.join(ROOT, "build", args.preset)
    if not os.path.exists(os.path.join(build, "CTestTestfile.cmake")):
        sys.exit("repeat: %s is not built; run ./run build first" % build)
    logs = os.path.join(build, "repeat")
    os.makedirs(logs, exist_ok=True)

    busy = spinners(os.cpu_count() or 1) if args.busy else []
    history = {}
    try:
        for number in range(1, args.rounds + 1):
            junit = os.path.join(logs, "round-%d.xml" % number)
            log = os.path.join(logs, "round-%d.log" % number)
            command = ["ctest", "--test-dir", build, "--output-on-failure", "-j", str(args.j),
                       "--output-junit", junit]
            if args.tests:
                command += ["-R", args.tests]
            if os.path.exists(junit):
                os.remove(junit)
            with open(log, "wb") as out:
                status = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT).returncode
            failed = failed_tests(junit)
            if status != 0 and not failed:
                failed = ["(ctest ended with %d; see the log)" % status]
            for name in failed:
                history.setdefault(name, []).append(number)
            print("round %d of %d: %s  (%s)" % (number, args.rounds,
                  "failed: " + ", ".join(failed) if failed else "passed", os.path.relpath(log, ROOT)),
                  flush=True)
    finally:
        for p in busy:
            p.kill()
            p.wait()

    bad_rounds = sorted({n for rounds in history.values() for n in rounds})
    print("%d of %d rounds passed%s" % (args.rounds - len(bad_rounds), args.rounds,
                                        " (all cores kept busy)" if args.busy else ""))
    for name, rounds in sorted(history.items()):
        print("  %s failed in round%s %s" % (name, "s" if len(rounds) > 1 else "", ", ".join(map(str, rounds))))
    return 1 if history else 0


if __name__ == "__main__":
    sys.exit(main())
