#!/usr/bin/env python3
"""The shared folder of cross-built libraries (cmake/keep-dependency.cmake), as two clones
that finish building the same library at the same moment use it: exactly one entry lands,
whole (marker, installed files, source), no half-copied folder is left behind, and an entry
already there is never touched again. And a build tree whose library key changes (a patch
file edited, cmake/RebuildOnKeyChange.cmake) builds that library again from a fresh unpack,
so that no old build is kept, or filed under the new key.

deps_cache_test.py SOURCE_DIR WORK_DIR RESULTS_XML"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tarfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from unittest_results import run_cases  # noqa: E402

SOURCE_DIR, WORK, RESULTS = sys.argv[1], sys.argv[2], sys.argv[3]
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "keep-dependency.cmake")
REBUILD = os.path.join(SOURCE_DIR, "cmake", "RebuildOnKeyChange.cmake")

# A library as the build makes one: unpacked from its tarball, patched by a script whose
# content may change while its command line does not, then installed. The patch script also
# counts its runs outside the source, so a test sees whether the build started again.
TINY_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(tiny NONE)
include(ExternalProject)
include({rebuild})
ExternalProject_Add(lib
  URL {work}/lib.tar.gz
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE
  PATCH_COMMAND ${{CMAKE_COMMAND}} -P {work}/patch.cmake
  CONFIGURE_COMMAND ""
  BUILD_COMMAND ""
  INSTALL_COMMAND ${{CMAKE_COMMAND}} -E copy <SOURCE_DIR>/lib.txt <INSTALL_DIR>/lib.txt)
velpra_rebuild_when_key_changes(lib ${{CMAKE_BINARY_DIR}}/lib-key.txt ${{KEY}})
"""


def tree(root):
    """Every file under root with its bytes, by path relative to root."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


class KeepDependency(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        self.built = []
        # Eight builds of one library: same names, same bytes, as two clones produce them.
        for i in range(8):
            build = os.path.join(WORK, f"build{i}")
            for part, files in (("install", {"lib/libx.a": b"archive" * 5000, "include/x.h": b"int x;"}),
                                ("source", {"COPYING": b"licence text", "src/x.c": b"int x = 1;"})):
                for name, data in files.items():
                    path = os.path.join(build, part, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "wb") as f:
                        f.write(data)
            self.built.append(build)
        self.cache = os.path.join(WORK, "cache")
        os.makedirs(self.cache)
        self.entry = os.path.join(self.cache, "x-0123456789abcdef")

    def keep(self, build):
        return subprocess.run(["cmake", f"-DSOURCE={build}/source", f"-DINSTALL={build}/install",
                               f"-DENTRY={self.entry}", "-P", SCRIPT], capture_output=True, text=True)

    def test_builds_finishing_together_leave_one_whole_entry(self):
        with concurrent.futures.ThreadPoolExecutor(len(self.built)) as pool:
            results = list(pool.map(self.keep, self.built))
        for r in results:
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.listdir(self.cache), [os.path.basename(self.entry)],
                         "a staging folder was left behind, or the entry is missing")
        kept = tree(self.entry)
        expected = {"complete": b""}
        for part in ("install", "source"):
            expected.update({os.path.join(part, k): v for k, v in tree(os.path.join(self.built[0], part)).items()})
        self.assertEqual(kept, expected)

    def test_an_entry_already_there_is_left_as_it_is(self):
        self.assertEqual(self.keep(self.built[0]).returncode, 0)
        marker = os.path.join(self.entry, "install", "lib", "libx.a")
        before = os.stat(marker).st_mtime_ns
        with open(os.path.join(self.built[1], "install", "lib", "libx.a"), "wb") as f:
            f.write(b"different")
        self.assertEqual(self.keep(self.built[1]).returncode, 0)
        self.assertEqual(os.stat(marker).st_mtime_ns, before)
        with open(marker, "rb") as f:
            self.assertEqual(f.read(), b"archive" * 5000)
        self.assertEqual(os.listdir(self.cache), [os.path.basename(self.entry)])

    def test_a_changed_key_builds_the_library_again(self):
        work = os.path.join(WORK, "tiny")
        os.makedirs(os.path.join(work, "lib"))
        with open(os.path.join(work, "lib", "lib.txt"), "w") as f:
            f.write("base\n")
        with tarfile.open(os.path.join(work, "lib.tar.gz"), "w:gz") as t:
            t.add(os.path.join(work, "lib"), arcname="lib")
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(TINY_PROJECT.format(rebuild=REBUILD, work=work))
        build = os.path.join(work, "build")

        def build_with(patch, key):
            with open(os.path.join(work, "patch.cmake"), "w") as f:
                f.write('file(APPEND lib.txt "%s\\n")\nfile(APPEND %s/runs.txt "x")\n' % (patch, work))
            for command in (["cmake", "-S", work, "-B", build, "-G", "Ninja", "-DKEY=" + key],
                            ["cmake", "--build", build]):
                r = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            with open(os.path.join(build, "lib-prefix", "lib.txt")) as f:
                installed = f.read()
            with open(os.path.join(work, "runs.txt")) as f:
                return installed, len(f.read())

        self.assertEqual(build_with("patched once", "key1"), ("base\npatched once\n", 1))
        # The patch edited, so the key changes: unpacked afresh and patched once, not twice.
        self.assertEqual(build_with("patched twice", "key2"), ("base\npatched twice\n", 2))
        # Configured again with the same key: nothing is built again.
        self.assertEqual(build_with("patched twice", "key2"), ("base\npatched twice\n", 2))


if __name__ == "__main__":
    sys.exit(run_cases(KeepDependency, [], RESULTS, "deps_cache_test"))
