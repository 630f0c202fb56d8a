"""Drives Kestrin's windows under Wine on the test's own Xvfb display (xvfb-run -a).

Everything waits with a time limit and raises Failure with what went wrong; run_test()
prints it, kills what the test started and ends the private Wine prefix's server.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

WINE_RUN = os.environ["KESTRIN_WINE_RUN"]
PREFIX = os.environ["VELPRA_WINEPREFIX"]
ARTIFACTS = os.environ.get("KESTRIN_ARTIFACTS", tempfile.gettempdir())
SKIP = 77

CLIENT_WIDTH, CLIENT_HEIGHT = 230, 138
MAIN_TITLE = "Configurar Conex\u00e3o"
# Wine's own messages are off, except its diagnostics of the environment (no display, no
# graphics driver, the desktop's process not started): with every channel off, a program
# that Wine ends for such a reason ends with 1 and says nothing.
WINEDEBUG = "-all,err+winediag"


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_until(predicate, timeout, what, interval=0.2):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(interval)


def run(args, timeout=30, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


def xdotool(*args):
    result = run(["xdotool", *[str(a) for a in args]], timeout=20, text=True)
    return result.stdout.strip()


def windows_path(folder):
    """The Windows path of a Linux folder under Wine (drive Z:), with its backslash."""
    return "Z:" + os.path.abspath(folder).replace("/", "\\") + "\\"


class Program:
    """A Windows program started under Wine in the private prefix."""

    started = []

    def __init__(self, exe, folder, args=(), stdin=None, env=None):
        self.folder = folder
        env = {**os.environ, "VELPRA_WINEPREFIX": PREFIX, "WINEDEBUG": WINEDEBUG, **(env or {})}
        self.process = subprocess.Popen(
            [WINE_RUN, os.path.join(folder, os.path.basename(exe)), *args],
            cwd=folder, env=env, start_new_session=True,
            stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        Program.started.append(self)
        # The output is gathered from the start by a thread of its own, so that it is there
        # whole for a failure message however the program ends, and no read ever meets a
        # pipe that another path already closed.
        self._chunks = []
        self._reader = threading.Thread(target=self._collect, daemon=True)
        self._reader.start()
        if stdin is not None:
            try:
                self.process.stdin.write(stdin)
                self.process.stdin.close()
            except OSError:
                pass  # the program ended before it read; its status says why

    def _collect(self):
        for chunk in iter(lambda: self.process.stdout.read1(65536), b""):
            self._chunks.append(chunk)

    @property
    def output(self):
        return b"".join(self._chunks)

    def windows(self):
        """Visible top-level windows of this process: [(id, title)]."""
        ids = xdotool("search", "--onlyvisible", "--pid", self.process.pid).split()
        return [(wid, xdotool("getwindowname", wid)) for wid in ids]

    def window(self, title, timeout=60):
        def find():
            for wid, name in self.windows():
                if name == title:
                    return wid
            return None
        try:
            return wait_until(find, timeout, "a window titled %r" % title)
        except Failure as e:
            state = "still running" if self.running() else "ended with %s" % self.process.returncode
            raise Failure("%s (the program %s; its windows: %r)" % (e, state, self.windows()))

    def gone(self, wid, timeout=20):
        wait_until(lambda: wid not in [w for w, _ in self.windows()], timeout, "window %s to close" % wid)

    def wait_exit(self, timeout=60):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end within %ss" % (self.folder, timeout))
        self._finish_output()
        if self.process.returncode != 0 and self.output:
            print("output of %s:\n%s" % (os.path.basename(self.process.args[1]), self.output.decode(errors="replace")))
        return self.process.returncode

    def _finish_output(self):
        """Waits for the rest of the output of a program that has ended. A process that Wine
        started for the prefix (its server, services) may have inherited the pipe and keep it
        open after the program's end: the wait for its end of file is bounded."""
        self._reader.join(timeout=10)

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        self._finish_output()


def geometry(wid):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", wid).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def client_origin(wid):
    """Where the form's client area starts inside its X window (Wine draws the frame)."""
    _, _, width, height = geometry(wid)
    border = (width - CLIENT_WIDTH) // 2
    return border, height - CLIENT_HEIGHT - border


def click_client(wid, x, y):
    """A left click at client coordinates of the main form."""
    ox, oy = client_origin(wid)
    xdotool("mousemove", "--window", wid, x + ox, y + oy, "click", 1)
    time.sleep(0.3)


def focus(wid):
    xdotool("windowfocus", "--sync", wid)
    time.sleep(0.2)


def key(*names):
    for name in names:
        xdotool("key", "--delay", 60, name)
        time.sleep(0.25)


def type_text(text):
    xdotool("type", "--delay", 60, text)
    time.sleep(0.3)


def screenshot(path, wid=None):
    run(["import", "-window", wid if wid else "root", path])
    check(os.path.exists(path), "no screenshot written to " + path)


FOLDERS = []


def program_folder(*programs):
    """A fresh folder holding copies of the given programs, as an installer lays them out."""
    folder = tempfile.mkdtemp(prefix="kestrin-gui-")
    FOLDERS.append(folder)
    for exe in programs:
        shutil.copy(exe, folder)
    return folder


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def names(folder):
    return sorted(os.listdir(folder))


def config_text(folder, host):
    """Config.cfg as Kestrin must write it for a program in `folder`."""
    p = windows_path(folder)
    parent = p[:-1].rsplit("\\", 1)[0]
    lines = ["Host=" + host, "UseProxy=True", "Projeto=Tessaluna",
             "PastaAtualizacao=" + p + "Atualizacao", "PastaAplicacao=" + parent]
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def immutable(path, on):
    """chattr +i / -i: the one way to make a path unwritable for root, as tests run here."""
    result = run(["chattr", "+i" if on else "-i", path])
    if result.returncode != 0 and on:
        raise Skipped("cannot make %s immutable: %s" % (path, result.stderr.decode(errors="replace").strip()))


def report_failure(what):
    """Prints the first error, then the screen and what each program said; nothing here may
    raise and hide that error."""
    print("FAIL:", what, flush=True)
    shot = os.path.join(ARTIFACTS, "kestrin-failure-%s.png" % os.getpid())
    try:
        result = run(["import", "-window", "root", shot])
        print("screen at the failure:", shot if result.returncode == 0 else
              "not taken (%s)" % result.stderr.decode(errors="replace").strip())
    except (OSError, subprocess.SubprocessError) as e:
        print("screen at the failure: not taken (%s)" % e)


def wine_server(mode):
    """wine-run.sh --serve or --stop for this prefix; says what went wrong, if anything."""
    env = dict(os.environ, VELPRA_WINEPREFIX=PREFIX)
    try:
        result = run([WINE_RUN, mode], env=env, timeout=120)
    except subprocess.TimeoutExpired:
        return "wine-run.sh %s did not end within 120 s" % mode
    if result.returncode != 0:
        return "wine-run.sh %s ended with %d: %s" % (mode, result.returncode,
                                                     result.stderr.decode(errors="replace").strip())
    return None


class DesktopHolder:
    """One program of the prefix that stays for the whole test: Wine closes a desktop (and its
    explorer.exe) one second after the last program on it has ended, and a program that
    starts at that moment, Kestrin just after a set-up program for one, finds its desktop
    window going away, creates no window and ends with 1. cmd.exe waiting for its input is
    such a program; closing its input ends it."""

    def __init__(self):
        env = {**os.environ, "VELPRA_WINEPREFIX": PREFIX, "WINEDEBUG": WINEDEBUG}
        self.process = subprocess.Popen([WINE_RUN, "cmd.exe"], env=env, start_new_session=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def release(self):
        try:
            self.process.stdin.close()
            self.process.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)


def run_test(body):
    """Runs one test: exit 0 when it passed, 1 with the reason when it failed, 77 skipped."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    status = 0
    holder = None
    try:
        # One server for the whole test: a server ends a few seconds after its last program,
        # and a program started between two others (a slow step of the test, a busy machine)
        # at that moment would meet it ending. The programs Wine starts for the prefix get
        # the test's display and /dev/null as their output.
        problem = wine_server("--serve")
        if problem:
            raise Failure("the test's Wine server did not start: " + problem)
        holder = DesktopHolder()
        body()
        print("PASS")
    except Skipped as e:
        print("SKIPPED:", e)
        status = SKIP
    except Failure as e:
        report_failure(e)
        status = 1
    except BaseException:  # a fault of the test itself, a time-out of a tool, CTest's SIGTERM
        report_failure(traceback.format_exc().strip())
        status = 1
    finally:
        for program in Program.started:
            running = program.running()
            program.kill()
            if status == 1:
                print("%s %s, output: %s" % (" ".join(program.process.args[1:]),
                                              "was still running" if running else "ended with %s" % program.process.returncode,
                                              program.output.decode(errors="replace").strip() or "(none)"))
        if holder:
            holder.release()
        # This prefix belongs to these tests alone, which run one at a time. The server is
        # ended and waited for until its process is gone, so that the next test's first
        # program does not meet it still ending.
        problem = wine_server("--stop")
        if problem:
            print(problem)
            status = 1
        for folder in FOLDERS:
            run(["chattr", "-R", "-i", folder])
            shutil.rmtree(folder, ignore_errors=True)
    sys.exit(status)
