"""Runs the cases of one unittest class for a CTest script and writes the GoogleTest-style
summary whose counts ./run adds up (tests passed, failures, errors)."""
import sys
import unittest


def run_cases(case_class, selected, results_path, name, stream=None):
    """Runs the tests of `case_class` whose id holds one of `selected` (all when empty),
    writes the summary to `results_path` when one is given; returns the exit status."""
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case_class)
    if selected:
        suite = unittest.TestSuite(t for t in suite if any(r in t.id() for r in selected))
    result = unittest.TextTestRunner(verbosity=2, stream=stream or sys.stderr).run(suite)
    if results_path:
        with open(results_path, "w") as f:
            f.write('<?xml version="1.0"?>\n<testsuites tests="%d" failures="%d" errors="%d" disabled="0" '
                    'name="%s"></testsuites>\n'
                    % (result.testsRun - len(result.skipped), len(result.failures), len(result.errors), name))
    return 0 if result.wasSuccessful() else 1
