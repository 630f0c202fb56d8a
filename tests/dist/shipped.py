"""What the Windows distribution tests share: running tools/dist/make-dist.sh, reading a
shipped program's sections and debug link, and a throwaway Wine prefix for the packages."""
import binascii
import os
import re
import shutil
import subprocess
import sys

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


def run(cmd, **kw):
    """Runs cmd and returns its output; ends the test with both outputs when it fails."""
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(cmd)}\n{result.stdout}{result.stderr}")
    return result.stdout


def skip_without(*tools):
    """Ends the test as skipped, naming the first of the tools that is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (./run deps installs it)")
            sys.exit(SKIP)


def make_dist(source_dir, out, build32, build64, env=None):
    """The distribution of the two builds in out, as ./run dist makes it; returns its output."""
    return run([os.path.join(source_dir, "tools", "dist", "make-dist.sh"), out, build32, build64],
               env=env)


def sections(objdump, path):
    """name -> (vma, size, has contents, is debug) from objdump -h."""
    found = {}
    lines = run([objdump, "-h", path]).splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s", line)
        if m:
            flags = lines[i + 1] if i + 1 < len(lines) else ""
            found[m.group(1)] = (m.group(3), m.group(2), "CONTENTS" in flags,
                                 "DEBUGGING" in flags)
    return found


def debug_sections(objdump, path):
    """The .debug_* sections objdump -h lists in a file."""
    return sorted(n for n in sections(objdump, path) if n.startswith(".debug_"))


class Toolset:
    """The MinGW tools of one bitness and a scratch folder for their output."""

    def __init__(self, objdump, objcopy, nm, addr2line, scratch):
        self.objdump, self.objcopy, self.nm, self.addr2line = objdump, objcopy, nm, addr2line
        self.scratch = scratch
        os.makedirs(scratch, exist_ok=True)

    def section_bytes(self, path, name):
        target = os.path.join(self.scratch, "section.bin")
        run([self.objcopy, "-O", "binary", "--only-section=" + name, path, target])
        with open(target, "rb") as f:
            return f.read()

    def debug_link(self, path):
        """(file name, CRC-32) of a file's .gnu_debuglink section. The section is not loaded,
        so it is dumped whole rather than through the binary format."""
        link_file = os.path.join(self.scratch, "debuglink.bin")
        if os.path.exists(link_file):
            os.remove(link_file)
        subprocess.run([self.objcopy, "--dump-section", ".gnu_debuglink=" + link_file, path,
                        os.path.join(self.scratch, "scratch.bin")], capture_output=True)
        if not os.path.exists(link_file):
            return None, None
        with open(link_file, "rb") as f:
            link = f.read()
        link_name = link.split(b"\0", 1)[0].decode()
        crc_at = (len(link_name) + 1 + 3) // 4 * 4
        return link_name, int.from_bytes(link[crc_at:crc_at + 4], "little")

    def check_stripped(self, tested, shipped, debug_file, function, source_file):
        """Problems found in a shipped program against the tested one it was made from:
        every loaded section the same bytes at the same address, no debug section, no
        symbols, a debug link naming debug_file with its CRC, and an address of `function`
        that addr2line turns into source_file only through that file."""
        problems = []
        label = os.path.basename(shipped)
        before, after = sections(self.objdump, tested), sections(self.objdump, shipped)
        kept = [n for n, s in before.items() if not s[3]]
        if not any(s[3] for s in before.values()):
            problems.append(f"{label}: the tested file has no debug sections: nothing was compared")
        if ".text" not in kept:
            problems.append(f"{label}: no .text section found in the tested file")
        for name in kept:
            if name not in after:
                problems.append(f"{label}: section {name} is missing from the shipped file")
            elif after[name][:2] != before[name][:2]:
                problems.append(f"{label}: section {name} moved or changed size: "
                                f"{before[name]} -> {after[name]}")
            elif before[name][2] and self.section_bytes(tested, name) != self.section_bytes(shipped, name):
                problems.append(f"{label}: section {name} differs from the tested file")
        left = debug_sections(self.objdump, shipped)
        if left:
            problems.append(f"{label}: debug sections shipped: {left}")
        extra = sorted(set(after) - set(kept))
        if extra != [".gnu_debuglink"]:
            problems.append(f"{label}: sections beyond the tested code and data: {extra}")
        if "no symbols" not in subprocess.run([self.nm, shipped], capture_output=True, text=True).stderr:
            problems.append(f"{label}: the shipped file still has a symbol table")

        link_name, link_crc = self.debug_link(shipped)
        with open(debug_file, "rb") as f:
            crc = binascii.crc32(f.read())
        if link_name != os.path.basename(debug_file) or link_crc != crc:
            problems.append(f"{label}: debug link {link_name!r} crc {link_crc}, "
                            f"{os.path.basename(debug_file)} crc {crc:08x}")
        if ".debug_info" not in sections(self.objdump, debug_file):
            problems.append(f"{label}: {os.path.basename(debug_file)} holds no .debug_info")

        # A crash address resolves through the debug link, and only through it.
        symbol = re.search(r"^([0-9a-f]+) T " + function + "$", run([self.nm, tested]), re.M)
        if not symbol:
            problems.append(f"{label}: {function} not found in the tested file's symbols")
            return problems
        address = "0x" + symbol.group(1)
        with_debug = os.path.join(self.scratch, "with-debug")
        alone = os.path.join(self.scratch, "alone")
        for d in (with_debug, alone):
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            shutil.copy(shipped, d)
        shutil.copy(debug_file, with_debug)
        resolved = run([self.addr2line, "-f", "-e", os.path.join(with_debug, label), address])
        if source_file not in resolved:
            problems.append(f"{label}: addr2line with the debug file beside it printed {resolved!r}")
        unresolved = run([self.addr2line, "-f", "-e", os.path.join(alone, label), address])
        if source_file in unresolved:
            problems.append(f"{label}: resolves source lines without its debug file")
        return problems


# Each shipped program: a function of its own in the build's symbols (nm's form, decorated
# on 32-bit) and the source file that defines it.
PROGRAMS = {
    "velpra.dll": (r"_?ConfiguraTaxaSerial(@4)?", "exports_port.cpp"),
    "velpra.exe": (r"_?main", "main.cpp"),
    "kestrin.exe": (r"_?WinMain(@16)?", "main_win32.cpp"),
    "kestrin-mailsetup.exe": (r"_?main", "mailsetup_win32.cpp"),
    "kestrin-setup.dll": (r"_?CheckKestrinValues(@4)?", "package_actions_win32.cpp"),
}


class WinePrefix:
    """A Wine prefix of its own for one test, run through cmake/wine-run.sh with the Wine
    loader of the build (the file wine-loader beside the prefix), with one Wine server kept
    from the first program to stop()."""

    def __init__(self, source_dir, build_dir, folder):
        self.run_script = os.path.join(source_dir, "cmake", "wine-run.sh")
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(build_dir, "wine-loader"), os.path.join(folder, "wine-loader"))
        self.env = dict(os.environ, VELPRA_WINEPREFIX=os.path.join(folder, "prefix"))
        self.drive_c = os.path.join(folder, "prefix", "drive_c")

    def start(self):
        for step in ("--boot", "--serve"):
            run(["sh", self.run_script, step], env=self.env, timeout=600)

    def stop(self):
        subprocess.run(["sh", self.run_script, "--stop"], env=self.env, capture_output=True, timeout=120)

    def run(self, *args, timeout=300):
        """(exit status, output) of a Windows program; the status as Unix sees it, its low
        eight bits (msiexec's 1603 is 67)."""
        result = subprocess.run(["sh", self.run_script, *args], env=self.env, capture_output=True,
                                text=True, errors="replace", timeout=timeout)
        return result.returncode, result.stdout + result.stderr

    def host_path(self, windows_path):
        """The Linux path of a C:\\ path inside the prefix."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.drive_c, *[p for p in windows_path[3:].split("\\") if p])
