"""Kestrin's dialog and crash reporter, driven for real under Wine and Xvfb.

    kestrin_gui_test.py SCENARIO     (run inside xvfb-run -a; see tests/kestrin/CMakeLists.txt)

Scenarios:
    saves              type, Enter through the controls, OK: the three files; a second run
    blank-address      OK with an empty and with a blank address: message box, nothing written
    unwritable-folder  a program folder nobody may write: crash dialog, report by mail, no files
    locked-config      Config.cfg cannot be replaced: old file kept, report saved, no mail
                       without complete settings, the same error not reported twice
    crash-mail         a failed INI file: the crash mail with report and screenshot, and
                       not again when the same error comes back
    crash-mail-tls     the crash mail through STARTTLS to a server whose certificate the
                       prefix trusts; nothing sent to one it does not trust, nor the password
                       to one without STARTTLS; a relay without STARTTLS or sign-in gets the
                       mail without the password
    crash-mail-smtps   the crash mail to a server that speaks only TLS from the first byte
                       (SMTPS), set up with --implicit-tls; nothing sent to one whose
                       certificate the prefix does not trust
    crash-status       the longest failure's status text, read back from the dialog and seen
                       in a screenshot: all of it, the saved report's path included, inside
                       the dialog and clear of the buttons (on the screen size of the test)
    crash-mail-later   a report whose mail failed, sent with "send bug report" when the same
                       error comes back in a later run: both attachments go
    crash-mail-slow    a server that answers each step after 3 s still gets the mail; one that
                       stops answering: the step named, the report kept, QUIT said when due
    probe              C++ exception twice and an access violation in a window procedure
    unattended         /silencioso writes what the dialog writes for the same values; usage
                       errors write nothing; a file or folder that refuses gives 3 and says which;
                       an unexpected error is reported and mailed with no dialog, status 1
    planted-dlls       dbghelp.dll, secur32.dll and crypt32.dll planted beside Kestrin and
                       kestrin-mailsetup, with Wine searching as Windows does: the dialog,
                       the stack walk and the mail through STARTTLS use the system's copies
"""
import contextlib
import os
import re
import shutil
import ssl
import subprocess
import sys
import time

from harness import (ARTIFACTS, MAIN_TITLE, Failure, Program, Skipped, check, click_client, config_text, focus, geometry,
                     immutable, key, names, program_folder, read, run, run_test, screenshot, type_text, wait_until,
                     windows_path, write)

KESTRIN = os.environ["KESTRIN_EXE"]
MAILSETUP = os.environ["KESTRIN_MAILSETUP"]
PROBE = os.environ["KESTRIN_PROBE"]
TRUST_ROOT = os.environ["KESTRIN_TRUST_ROOT"]
DIALOG_READER = os.environ["KESTRIN_DIALOG_READER"]
PLAIN_IMPORTS = os.environ["KESTRIN_PLAIN_IMPORTS"]
PLANTED = os.environ["KESTRIN_PLANTED"].split(",")
# The display's size, as tests/kestrin/CMakeLists.txt gives it to xvfb-run.
SCREEN_W, SCREEN_H = (int(v) for v in os.environ.get("KESTRIN_SCREEN", "800x600").split("x"))
OK_BUTTON = (72 + 37, 104 + 12)
HOST_EDIT = (11 + 100, 23 + 10)
ACCOUNT, PASSWORD = "kestrin@city.example", "Pa55-w0rd!"


def start_kestrin(folder, env=None):
    program = Program(KESTRIN, folder, env=env)
    wid = program.window(MAIN_TITLE)
    time.sleep(0.5)
    focus(wid)
    return program, wid


def message_boxes(program):
    """The form's message boxes: its visible windows with an empty title."""
    return [wid for wid, title in program.windows() if title == ""]


def crash_dialog(program, name, timeout=60):
    return program.window(name, timeout)


def set_up_mail(folder, sink_port, password=PASSWORD, allow_plain_auth=True, server="127.0.0.1", env=None,
                implicit_tls=False):
    """Runs kestrin-mailsetup from the program folder, as docs/kestrin.md tells installers.

    The local sink offers no STARTTLS, so signing in to it needs the explicit
    AllowPlainAuth=1 (--allow-plain-auth) that an installation on a trusted network sets."""
    setup = Program(MAILSETUP, folder,
                    ["--recipient", "it@city.example", "--server", server, "--port", str(sink_port),
                     "--account", ACCOUNT] + (["--allow-plain-auth"] if allow_plain_auth else []) +
                    (["--implicit-tls"] if implicit_tls else []),
                    stdin=(password + "\n").encode(), env=env)
    status = setup.wait_exit(60)
    output = setup.output
    check(status == 0, "kestrin-mailsetup failed (%s): %r" % (status, output))
    settings = read(os.path.join(folder, "kestrin-crashmail.ini"))
    check(PASSWORD.encode() not in settings and PASSWORD.encode() not in output,
          "the password is readable in the settings or the tool's output")
    check(b"Password=dpapi:" in settings, "no protected password in the settings: %r" % settings)
    check((b"AllowPlainAuth=1" in settings) == allow_plain_auth, "AllowPlainAuth in the settings: %r" % settings)
    check((b"ImplicitTls=1" in settings) == implicit_tls, "ImplicitTls in the settings: %r" % settings)


def attachments(mail):
    return {part.get_filename(): part.get_payload(decode=True) for part in mail.iter_attachments()}


def continue_after_mail(sink, folder, program, dialog, what="the crash mail"):
    """Waits for the mail and for the sent report to leave the disk, then continues the
    application from the crash dialog: the form is closed, so Kestrin must end cleanly."""
    wait_until(lambda: sink.messages, 60, what)
    wait_until(lambda: not os.path.exists(os.path.join(folder, "bugreport.txt")), 20,
               "bugreport.txt to be deleted after sending")
    focus(dialog)
    key("Return")
    check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the report")


def check_crash_mail(sink, failure_text):
    """One mail with the subject, body, report and screenshot; returns the report."""
    check(len(sink.messages) == 1, "expected one mail, got %d" % len(sink.messages))
    envelope, mail = sink.messages[0]
    check(envelope.rcpt_tos == ["it@city.example"], "recipient %r" % envelope.rcpt_tos)
    check(sink.sign_ins and sink.sign_ins[-1][1:] == (ACCOUNT.encode(), PASSWORD.encode()),
          "the client did not sign in with the account and password: %r" % [s[:2] for s in sink.sign_ins])
    check(mail["Subject"] == "Relat\u00f3rio de Erro", "subject %r" % mail["Subject"])
    body = mail.get_body(("plain",))
    check(body is not None and body.get_content().strip() == "please find the bug report attached",
          "body %r" % (body.get_content() if body else None))
    check([a.addr_spec for a in mail["From"].addresses] == [ACCOUNT], "From %r" % mail["From"])
    check([a.addr_spec for a in mail["To"].addresses] == ["it@city.example"], "To %r" % mail["To"])
    check(mail["Date"] is not None and mail["Date"].datetime is not None, "Date %r" % mail["Date"])
    check(re.fullmatch(r"<\d+\.[0-9a-f]{16}\.kestrin@city\.example>", str(mail["Message-ID"] or "")),
          "Message-ID %r" % mail["Message-ID"])
    check(mail.get_content_type() == "multipart/mixed", "message type %r" % mail.get_content_type())
    files = attachments(mail)
    check(sorted(files) == ["bugreport.txt", "screenshot.png"], "attachments %r" % sorted(files))
    types = {part.get_filename(): (part.get_content_type(), part.get_content_charset())
             for part in mail.iter_attachments()}
    check(types == {"bugreport.txt": ("text/plain", "windows-1252"), "screenshot.png": ("image/png", None)},
          "attachment types %r" % types)
    report = files["bugreport.txt"].decode("cp1252")
    for expected in (failure_text, "version           : 1.1.0", "stack trace:", "kestrin.exe+0x"):
        check(expected in report, "the mailed report lacks %r:\n%s" % (expected, report))
    check(PASSWORD not in report, "the password is in the report")
    png = os.path.join(ARTIFACTS, "kestrin-crash-screenshot.png")
    with open(png, "wb") as f:
        f.write(files["screenshot.png"])
    shape = run(["identify", "-format", "%w %h %[type] %z", png], text=True).stdout.strip()
    check(shape.startswith("%d %d " % (SCREEN_W, SCREEN_H)) and shape.endswith(" 8"),
          "the screenshot is not the whole 8-bit screen: %s" % shape)
    return report


def scenario_saves():
    folder = program_folder(KESTRIN)
    # Keys that other programs keep in the same files must survive.
    write(os.path.join(folder, "ParametrosLocais.ini"),
          b"[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=0\r\nTimeout=30\r\n")
    write(os.path.join(folder, "Servidores.ini"),
          b"[DataSnapServer1]\r\nPort=211\r\nHost=old.example\r\n[DataSnapServer2]\r\nHost=backup.example\r\n")

    program, wid = start_kestrin(folder)
    x, y, w, h = geometry(wid)
    check(w >= 230 and h >= 138, "window %dx%d is smaller than its client area" % (w, h))
    check(abs(x + w / 2 - SCREEN_W / 2) <= 1 and abs(y + h / 2 - SCREEN_H / 2) <= 1,
          "window at %d,%d size %dx%d is not centred on the %dx%d desktop" % (x, y, w, h, SCREEN_W, SCREEN_H))
    screenshot(os.path.join(ARTIFACTS, "kestrin-dialog.png"), wid)

    click_client(wid, *HOST_EDIT)
    type_text("first.example")
    key("Return")                # to edtChave
    type_text("4106902")
    key("Return")                # to btnOK, which Enter does not press
    key("Return")                # round to edtHost, its text selected
    time.sleep(1)
    check(program.running() and names(folder) == ["ParametrosLocais.ini", "Servidores.ini", "kestrin.exe"],
          "Enter pressed OK: %s" % names(folder))
    type_text("srv01.example")   # replaces the selected text
    key("Return", "Return")      # through edtChave to btnOK
    key("space")                 # presses the focused button
    program.gone(wid)
    check(program.wait_exit(30) == 0, "kestrin ended with an error")
    check(names(folder) == ["Config.cfg", "ParametrosLocais.ini", "Servidores.ini", "kestrin.exe"],
          "files after OK: %s" % names(folder))
    check(read(os.path.join(folder, "Config.cfg")) == config_text(folder, "srv01.example"),
          "Config.cfg: %r" % read(os.path.join(folder, "Config.cfg")))
    check(read(os.path.join(folder, "ParametrosLocais.ini")) ==
          b"[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=4106902\r\nTimeout=30\r\n",
          "ParametrosLocais.ini: %r" % read(os.path.join(folder, "ParametrosLocais.ini")))
    check(read(os.path.join(folder, "Servidores.ini")) ==
          b"[DataSnapServer1]\r\nPort=211\r\nHost=srv01.example\r\n[DataSnapServer2]\r\nHost=backup.example\r\n",
          "Servidores.ini: %r" % read(os.path.join(folder, "Servidores.ini")))

    # A second run: an address with blanks around it, no access key, OK by mouse.
    program, wid = start_kestrin(folder)
    click_client(wid, *HOST_EDIT)
    type_text("  srv02.example  ")
    click_client(wid, *OK_BUTTON)
    program.gone(wid)
    check(program.wait_exit(30) == 0, "kestrin ended with an error")
    check(read(os.path.join(folder, "Config.cfg")) == config_text(folder, "  srv02.example  "),
          "Config.cfg of the second run: %r" % read(os.path.join(folder, "Config.cfg")))
    check(read(os.path.join(folder, "ParametrosLocais.ini")) ==
          b"[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=\r\nTimeout=30\r\n",
          "ParametrosLocais.ini of the second run: %r" % read(os.path.join(folder, "ParametrosLocais.ini")))
    check(read(os.path.join(folder, "Servidores.ini")) ==
          b"[DataSnapServer1]\r\nPort=211\r\nHost=  srv02.example  \r\n[DataSnapServer2]\r\nHost=backup.example\r\n",
          "Servidores.ini of the second run: %r" % read(os.path.join(folder, "Servidores.ini")))
    check(names(folder) == ["Config.cfg", "ParametrosLocais.ini", "Servidores.ini", "kestrin.exe"],
          "files after the second run: %s" % names(folder))


def message_box(program):
    return wait_until(lambda: message_boxes(program), 20, "the message box")[0]


def scenario_blank_address():
    folder = program_folder(KESTRIN)
    program, wid = start_kestrin(folder)
    click_client(wid, *HOST_EDIT)
    for typed in ("", "   "):
        if typed:
            type_text(typed)
        click_client(wid, *OK_BUTTON)
        box = message_box(program)
        screenshot(os.path.join(ARTIFACTS, "kestrin-blank-address.png"))
        check(names(folder) == ["kestrin.exe"], "files written for address %r: %s" % (typed, names(folder)))
        check(program.running(), "kestrin ended on a blank address")
        focus(box)
        key("Return")
        program.gone(box)
        check(MAIN_TITLE in [t for _, t in program.windows()], "the dialog closed after the message box")
        focus(wid)
    # The focus is back in edtHost, its blanks selected: typing replaces them.
    type_text("srv03")
    click_client(wid, *OK_BUTTON)
    program.gone(wid)
    check(program.wait_exit(30) == 0, "kestrin ended with an error")
    check(read(os.path.join(folder, "Config.cfg")) == config_text(folder, "srv03"),
          "Config.cfg: %r" % read(os.path.join(folder, "Config.cfg")))


def scenario_unwritable_folder():
    from sink import Sink
    folder = program_folder(KESTRIN, MAILSETUP)
    with Sink("127.0.0.1", ACCOUNT, PASSWORD) as sink:
        set_up_mail(folder, sink.port)
        before = names(folder)
        immutable(folder, True)
        try:
            program, wid = start_kestrin(folder)
            click_client(wid, *HOST_EDIT)
            type_text("srv04")
            click_client(wid, *OK_BUTTON)
            program.gone(wid)
            dialog = crash_dialog(program, "kestrin")
            screenshot(os.path.join(ARTIFACTS, "kestrin-crash-dialog.png"))
            wait_until(lambda: sink.messages, 60, "the crash mail")
            focus(dialog)
            key("Return")  # continue application: the form is closed, so Kestrin ends
            check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the report")
            check(names(folder) == before, "files changed: %s" % names(folder))
        finally:
            immutable(folder, False)
        check_crash_mail(sink, 'Cannot create file "%sConfig.cfg"' % windows_path(folder))


def scenario_locked_config():
    from sink import Sink
    folder = program_folder(KESTRIN)
    config = os.path.join(folder, "Config.cfg")
    old = b"Host=old.example\r\nUseProxy=True\r\n"
    write(config, old)
    with Sink("127.0.0.1", ACCOUNT, PASSWORD) as sink:
        # Settings without a protected password: nothing may be sent.
        write(os.path.join(folder, "kestrin-crashmail.ini"),
              ("[CrashMail]\r\nRecipient=it@city.example\r\nServer=127.0.0.1\r\nPort=%d\r\nAccount=%s\r\n"
               "Password=%s\r\n" % (sink.port, ACCOUNT, PASSWORD)).encode())
        immutable(config, True)
        try:
            reports = []
            for attempt in range(2):
                program, wid = start_kestrin(folder)
                click_client(wid, *HOST_EDIT)
                type_text("srv05")
                click_client(wid, *OK_BUTTON)
                program.gone(wid)
                dialog = crash_dialog(program, "kestrin")
                focus(dialog)
                key("Return")
                check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the report")
                check(names(folder) == ["Config.cfg", "bugreport.txt", "kestrin-crashmail.ini", "kestrin.exe"],
                      "files after attempt %d: %s" % (attempt + 1, names(folder)))
                check(read(config) == old, "the old Config.cfg changed")
                reports.append(read(os.path.join(folder, "bugreport.txt")))
        finally:
            immutable(config, False)
        time.sleep(1)
        check(not sink.messages and not sink.sign_ins, "mail was sent without complete settings")
    report = reports[0].decode("cp1252")
    for expected in ('Cannot create file "%sConfig.cfg"' % windows_path(folder), "kestrin::FileWriteError",
                     "version           : 1.1.0", "kestrin.exe+0x"):
        check(expected in report, "the saved report lacks %r:\n%s" % (expected, report))
    check(report.count("==== bug report ====") == 1, "more than one report:\n" + report)
    check(reports[1] == reports[0], "the same error was reported again:\n" + reports[1].decode("cp1252"))


def scenario_crash_mail():
    from sink import Sink
    folder = program_folder(KESTRIN, MAILSETUP)
    os.mkdir(os.path.join(folder, "ParametrosLocais.ini"))  # a folder where the INI file should be
    with Sink("127.0.0.1", ACCOUNT, PASSWORD) as sink:
        set_up_mail(folder, sink.port)
        program, wid = start_kestrin(folder)
        click_client(wid, *HOST_EDIT)
        type_text("srv06")
        key("Return")
        type_text("123")
        click_client(wid, *OK_BUTTON)
        dialog = crash_dialog(program, "kestrin")
        continue_after_mail(sink, folder, program, dialog)  # sent reports leave the disk
        report = check_crash_mail(sink, 'Cannot read file "%sParametrosLocais.ini"' % windows_path(folder))
        error_id = report.split("error id          : ")[1][:8]
        check(read(os.path.join(folder, "bugreport-sent.txt")) == (error_id + "\r\n").encode(),
              "the mailed error is not remembered: %r" % read(os.path.join(folder, "bugreport-sent.txt")))

        # The same failure in a later run is shown but not mailed or saved again.
        program, wid = start_kestrin(folder)
        click_client(wid, *HOST_EDIT)
        type_text("srv06")
        click_client(wid, *OK_BUTTON)
        dialog = crash_dialog(program, "kestrin")
        time.sleep(3)
        focus(dialog)
        key("Return")
        check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the second report")
        check(len(sink.messages) == 1, "the same error was mailed again")
        check(not os.path.exists(os.path.join(folder, "bugreport.txt")), "the same error was saved again")
    # The three files are written together or not at all.
    check(not os.path.exists(os.path.join(folder, "Config.cfg")), "Config.cfg written though a later file failed")
    check(not os.path.exists(os.path.join(folder, "Servidores.ini")), "Servidores.ini written after the failure")


def make_authority(folder, name):
    """A certificate authority (its DER file) and a server certificate and key for localhost
    signed by it, made with openssl for this run only."""
    def openssl(*args):
        result = run(["openssl", *args], cwd=folder, text=True)
        check(result.returncode == 0, "openssl %s failed: %s" % (args[0], result.stderr))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + "-ca.key", "-out", name + "-ca.pem",
            "-days", "2", "-subj", "/CN=Kestrin test authority " + name,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("x509", "-in", name + "-ca.pem", "-outform", "der", "-out", name + "-ca.der")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
            "-subj", "/CN=localhost")
    write(os.path.join(folder, "server.ext"),
          b"subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", name + ".csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
            "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", "server.ext")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    return os.path.join(folder, name + "-ca.der"), context


def trust_root(mode, der):
    """Adds the authority to the prefix's trusted roots or removes it (the tool lies beside it)."""
    tool = Program(TRUST_ROOT, os.path.dirname(der), [mode, os.path.basename(der)])
    status = tool.wait_exit(60)
    check(status == 0, "kestrin_trust_root %s failed (%s): %r" % (mode, status, tool.output))


def submit_address(folder, address, env=None):
    """Starts Kestrin, types the server address and presses OK into a failure; returns the
    program and its crash dialog."""
    program, wid = start_kestrin(folder, env)
    click_client(wid, *HOST_EDIT)
    type_text(address)
    click_client(wid, *OK_BUTTON)
    return program, crash_dialog(program, "kestrin")


def fail_with_mail(folder, address, env=None):
    """Runs Kestrin into the crash-mail failure (ParametrosLocais.ini is a folder), lets it
    end, which waits for the mail, and returns the text of the failure."""
    os.mkdir(os.path.join(folder, "ParametrosLocais.ini"))
    program, dialog = submit_address(folder, address, env)
    return program, dialog, 'Cannot read file "%sParametrosLocais.ini"' % windows_path(folder)


@contextlib.contextmanager
def test_authorities():
    """Server contexts of two test authorities, (trusted, untrusted): the prefix trusts the
    first one's root while the block runs."""
    if shutil.which("openssl") is None:
        raise Skipped("openssl is not installed")
    work = program_folder(TRUST_ROOT)
    trusted_ca, trusted = make_authority(work, "trusted")
    _, untrusted = make_authority(work, "untrusted")
    trust_root("add", trusted_ca)
    try:
        yield trusted, untrusted
    finally:
        trust_root("remove", trusted_ca)


def dismiss_keeping_report(program, dialog, folder, failure, what):
    """Closes the error dialog of a mail that must not have gone out, and checks that Kestrin
    ends cleanly and the report stays on disk."""
    time.sleep(2)
    focus(dialog)
    key("Return")
    check(program.wait_exit(90) == 0, "kestrin did not end cleanly after the report (%s)" % what)
    report = os.path.join(folder, "bugreport.txt")
    check(os.path.exists(report) and failure in read(report).decode("cp1252"),
          "%s: the report did not stay on disk" % what)


def scenario_crash_mail_tls():
    from sink import Sink
    with test_authorities() as (trusted, untrusted):
        # The server's certificate names "localhost" and chains to a root the prefix trusts.
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, trusted) as sink:
            folder = program_folder(KESTRIN, MAILSETUP)
            set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost")
            program, dialog, failure = fail_with_mail(folder, "srv07")
            continue_after_mail(sink, folder, program, dialog, "the crash mail through STARTTLS")
            check_crash_mail(sink, failure)
            check(sink.in_tls == [True, True], "sign-in and mail inside TLS: %r" % sink.in_tls)
            check(sink.ehlos[-1:] == [True], "no EHLO again inside TLS: %r" % sink.ehlos)

        # A certificate from an authority the prefix does not trust, and a server without
        # STARTTLS (AllowPlainAuth not set): no password, no mail, the report stays.
        for what, context in (("an untrusted certificate", untrusted), ("no STARTTLS", None)):
            with Sink("127.0.0.1", ACCOUNT, PASSWORD, context) as sink:
                folder = program_folder(KESTRIN, MAILSETUP)
                set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost")
                program, dialog, failure = fail_with_mail(folder, "srv08")
                dismiss_keeping_report(program, dialog, folder, failure, what)
                check(sink.ehlos and not any(sink.ehlos), "%s: the client did not talk to the server in the "
                      "clear only: %r" % (what, sink.ehlos))
                check(not sink.sign_ins and not sink.messages, "%s: sign-ins %d, mails %d" %
                      (what, len(sink.sign_ins), len(sink.messages)))

        # A relay that offers neither STARTTLS nor a sign-in gets the mail in the clear, and
        # no password (AllowPlainAuth not set).
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, offers_auth=False) as sink:
            folder = program_folder(KESTRIN, MAILSETUP)
            set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost")
            program, dialog, failure = fail_with_mail(folder, "srv12")
            continue_after_mail(sink, folder, program, dialog, "the crash mail to a relay")
            check(len(sink.messages) == 1 and not sink.sign_ins and sink.in_tls == [False],
                  "relay: mails %d, sign-ins %d, in TLS %r" % (len(sink.messages), len(sink.sign_ins), sink.in_tls))
            files = attachments(sink.messages[0][1])
            check(failure in files.get("bugreport.txt", b"").decode("cp1252"), "relay: the report was not mailed")


def scenario_crash_mail_smtps():
    from sink import Sink
    with test_authorities() as (trusted, untrusted):
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, trusted, implicit_tls=True) as sink:
            folder = program_folder(KESTRIN, MAILSETUP)
            set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost", implicit_tls=True)
            program, dialog, failure = fail_with_mail(folder, "srv10")
            continue_after_mail(sink, folder, program, dialog, "the crash mail through SMTPS")
            check_crash_mail(sink, failure)
            check(sink.in_tls == [True, True], "sign-in and mail inside TLS: %r" % sink.in_tls)

        # Not even AllowPlainAuth lets a refused certificate fall back to anything.
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, untrusted, implicit_tls=True) as sink:
            folder = program_folder(KESTRIN, MAILSETUP)
            set_up_mail(folder, sink.port, allow_plain_auth=True, server="localhost", implicit_tls=True)
            program, dialog, failure = fail_with_mail(folder, "srv11")
            dismiss_keeping_report(program, dialog, folder, failure, "untrusted SMTPS")
            check(not sink.ehlos and not sink.sign_ins and not sink.messages,
                  "untrusted SMTPS: EHLOs %d, sign-ins %d, mails %d" %
                  (len(sink.ehlos), len(sink.sign_ins), len(sink.messages)))


def dialog_status(folder, title, expected, timeout=150):
    """Waits until the crash dialog's status text holds `expected`, then returns the dialog
    as dialog_reader (copied into folder) reads it back: its text, the boxes (left, top,
    right, bottom, screen coordinates) of the client area, the status text and each button,
    the top of each status line and the line height. The reader itself waits (one Wine
    process for the whole wait), with Wine's error channel on, so that a reader that ends
    for a reason of Wine's own says which."""
    reader = Program(DIALOG_READER, folder, [title, expected, str(timeout)], env={"WINEDEBUG": "fixme-all"})
    status = reader.wait_exit(timeout + 60)
    output = reader.output.decode("cp1252").replace("\r\n", "\n").split("\n")
    if status == 3:
        last = [line.partition("=")[2] for line in output if line.startswith("waited=")]
        raise Failure("timed out after %ss waiting for the status text to say %r; it says %r" %
                      (timeout, expected, last[0] if last else None))
    check(status == 0, "dialog_reader failed (%s): %r" % (status, reader.output))
    found = {"lines": [], "buttons": {}}
    for line in output:
        key_, _, value = line.partition("=")
        if key_ == "text":
            found["text"] = value
        elif key_ in ("client", "window", "status"):
            found[key_] = tuple(int(v) for v in value.split(","))
        elif key_ == "line":
            found["lines"].append(tuple(int(v) for v in value.split(",")))
        elif key_ == "button":
            name, _, box = value.partition("|")
            found["buttons"][name] = tuple(int(v) for v in box.split(","))
        elif key_ in ("first_visible_line", "line_height"):
            found[key_] = int(value)
    # The status changes only when a mail starts or ends, or the test acts: what was waited
    # for is still there.
    check(expected in found.get("text", ""), "the status text no longer says %r: %r" % (expected, found.get("text")))
    return found


def check_status_visible(dialog, what):
    """All of the status text lies inside the dialog's client area and the screen, above
    the buttons, none of its lines scrolled away."""
    left, top, right, bottom = dialog["status"]
    cl, ct, cr, cb = dialog["client"]
    height = dialog["line_height"]
    check(cl <= left and right <= cr and ct <= top and bottom <= cb,
          "%s: the status text %r lies outside the client area %r" % (what, dialog["status"], dialog["client"]))
    wl, wt, wr, wb = dialog["window"]
    check(0 <= wl and wr <= SCREEN_W and 0 <= wt and wb <= SCREEN_H,
          "%s: the dialog %r leaves the %dx%d screen" % (what, dialog["window"], SCREEN_W, SCREEN_H))
    check(dialog["first_visible_line"] == 0, "%s: the status text is scrolled" % what)
    check(dialog["lines"], "%s: no status lines read" % what)
    for x, y in dialog["lines"]:
        check(top <= y and y + height <= bottom,
              "%s: a status line at y=%d (height %d) is cut off by the box %r" % (what, y, height, dialog["status"]))
    for name, (bl, bt, br, bb) in dialog["buttons"].items():
        check(bt >= bottom or bb <= top or br <= left or bl >= right,
              "%s: the button %r %r covers the status text %r" % (what, name, (bl, bt, br, bb), dialog["status"]))
        check(cl <= bl and br <= cr and ct <= bt and bb <= cb, "%s: the button %r is outside the dialog" % (what, name))


def scenario_crash_status():
    from sink import Sink
    with test_authorities() as (_, untrusted):
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, untrusted) as sink:
            # A deep folder, so that the saved report's path alone wraps onto lines of its own.
            base = program_folder()
            folder = os.path.join(base, "Sistemas Comerciais da Prefeitura Municipal",
                                  "Configuracao das Impressoras de Recibos do Caixa")
            os.makedirs(folder)
            for exe in (KESTRIN, MAILSETUP, DIALOG_READER):
                shutil.copy(exe, folder)
            set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost")
            program, _, failure = fail_with_mail(folder, "srv13")
            path = windows_path(folder) + "bugreport.txt"
            dialog = dialog_status(folder, "kestrin", "Sending the bug report failed")
            text = dialog["text"]
            for expected in ("The bug report was saved to " + path, "certificate is not trusted"):
                check(expected in text, "the status text lacks %r: %r" % (expected, text))
            check(len(dialog["lines"]) >= 3, "the longest status text took %d lines: %r" % (len(dialog["lines"]), text))
            check_status_visible(dialog, "%dx%d" % (SCREEN_W, SCREEN_H))
            # In the picture: the last status line holds drawn text, not a button's face.
            shot = os.path.join(ARTIFACTS, "kestrin-crash-status-%dx%d.png" % (SCREEN_W, SCREEN_H))
            screenshot(shot)
            left, _, right, _ = dialog["status"]
            _, last = dialog["lines"][-1]
            crop = "%dx%d+%d+%d" % (right - left, dialog["line_height"], left, last)
            darkest = run(["convert", shot, "-crop", crop, "+repage", "-colorspace", "Gray", "-format",
                           "%[fx:minima]", "info:"], text=True).stdout.strip()
            check(darkest and float(darkest) < 0.4, "no text drawn in the last status line (%s: %r)" % (crop, darkest))
            dismiss_keeping_report(program, crash_dialog(program, "kestrin"), folder, failure, "untrusted")


def scenario_crash_mail_later():
    from sink import Sink
    folder = program_folder(KESTRIN, MAILSETUP, DIALOG_READER)
    os.mkdir(os.path.join(folder, "ParametrosLocais.ini"))
    failure = 'Cannot read file "%sParametrosLocais.ini"' % windows_path(folder)
    kept_shot = os.path.join(folder, "bugreport-screenshot.png")
    # Set up for a server that is gone by the time of the error: the mail fails.
    with Sink("127.0.0.1", ACCOUNT, PASSWORD) as gone:
        set_up_mail(folder, gone.port)
    program, dialog = submit_address(folder, "srv14")
    dialog_status(folder, "kestrin", "Sending the bug report failed: no connection")
    check(os.path.exists(os.path.join(folder, "bugreport.txt")) and os.path.exists(kept_shot),
          "the report and its screenshot were not kept: %s" % names(folder))
    shot = read(kept_shot)
    focus(dialog)
    key("Return")
    check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the failed mail")

    # A later run, a server that works: the same error is not mailed by itself, but "send
    # bug report" sends what was kept, the first run's screenshot included.
    with Sink("127.0.0.1", ACCOUNT, PASSWORD) as sink:
        set_up_mail(folder, sink.port)
        program, dialog = submit_address(folder, "srv14")
        dialog_status(folder, "kestrin", "reported before")
        check(not sink.messages, "the known error was mailed without being asked")
        focus(dialog)
        key("shift+Tab", "shift+Tab", "space")  # from continue application to send bug report
        wait_until(lambda: sink.messages, 150, "the mail of the earlier report")
        wait_until(lambda: not os.path.exists(os.path.join(folder, "bugreport.txt")), 20,
                   "bugreport.txt to be deleted after sending")
        focus(dialog)
        key("Tab", "Tab", "space")  # back from send bug report to continue application
        check(program.wait_exit(60) == 0, "kestrin did not end cleanly after the report")
        report = check_crash_mail(sink, failure)
        check(report.count("==== bug report ====") == 1, "expected the one kept report:\n" + report)
        check(attachments(sink.messages[0][1])["screenshot.png"] == shot, "the kept screenshot was not the one sent")
        check(not os.path.exists(kept_shot), "the screenshot stayed after it was sent: %s" % names(folder))


def scenario_crash_mail_slow():
    from sink import Sink, StallingServer
    with test_authorities() as (trusted, _):
        # Each reply 3 s late, through STARTTLS: about ten replies, the sign-in among them.
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, trusted, delay=3) as sink:
            folder = program_folder(KESTRIN, MAILSETUP)
            set_up_mail(folder, sink.port, allow_plain_auth=False, server="localhost")
            program, dialog, failure = fail_with_mail(folder, "srv15")
            wait_until(lambda: sink.messages, 150, "the mail through the slow server")
            continue_after_mail(sink, folder, program, dialog, "the mail through the slow server")
            check_crash_mail(sink, failure)
            try:
                wait_until(lambda: sink.quits == 1, 20, "QUIT after the mail")
            except Failure as e:
                raise Failure("%s (QUITs: %d, EHLOs: %r)" % (e, sink.quits, sink.ehlos))

    # (where it stops, what the status must name, whether QUIT is due)
    for stall_at, step, quit_due in (
            ("RCPT", 'waiting for the reply to RCPT TO; the server said last "250 2.1.0 Ok"', True),
            ("greeting", "connecting and waiting for the greeting", False)):
        with StallingServer("127.0.0.1", stall_at) as server:
            folder = program_folder(KESTRIN, MAILSETUP, DIALOG_READER)
            set_up_mail(folder, server.port)  # AllowPlainAuth: the server has no TLS
            program, dialog, failure = fail_with_mail(folder, "srv16")
            shown = dialog_status(folder, "kestrin", "Sending the bug report failed")
            check("did not answer in time (" + step in shown["text"],
                  "stalled at %s: the status does not name the step %r: %r" % (stall_at, step, shown["text"]))
            check_status_visible(shown, "stalled at " + stall_at)
            dismiss_keeping_report(program, dialog, folder, failure, "stalled at " + stall_at)
            server.wait_closed(20)
            last = server.sessions[-1] if server.sessions else []
            stalled = [i for i, line in enumerate(last) if line.upper().startswith("RCPT")]
            if quit_due:
                check(stalled and "QUIT" in [line.upper() for line in last[stalled[0]:]],
                      "no QUIT after the stalled RCPT: %r" % last)
                # A server that stopped answering is not waited for a second time: the client
                # hangs up right after QUIT instead of waiting the 30 s reply limit for "221".
                check(server.quit_to_hangup and max(server.quit_to_hangup) < 15,
                      "the client waited for the answer to QUIT from a server that had stopped "
                      "answering: %r s from QUIT to hang-up" % server.quit_to_hangup)
            else:
                check(not any(line.upper() == "QUIT" for s_ in server.sessions for line in s_),
                      "QUIT said to a server that never greeted: %r" % server.sessions)


# Wine takes its own built-in copies of these libraries even when a program's folder has
# one; with this setting it looks in the program's folder first, as Windows does.
WINDOWS_SEARCH = {"WINEDLLOVERRIDES": "mscoree,mshtml=;dbghelp,secur32,crypt32=n,b"}
ALL_PLANTED = ["crypt32.dll.loaded", "dbghelp.dll.loaded", "secur32.dll.loaded"]


def planted_loaded(folder):
    """The planted libraries that some process loaded, by the markers they left."""
    return sorted(name.lower() for name in names(folder) if name.lower().endswith(".loaded"))


def without_planted(folder, who, step):
    """Runs step(); fails when it left a planted library's marker, and names those markers
    when step() itself failed, as a planted copy may be why."""
    try:
        result = step()
    except Failure as e:
        raise Failure("%s (planted libraries loaded: %s)" % (e, ", ".join(planted_loaded(folder)) or "none"))
    check(not planted_loaded(folder), "%s loaded planted libraries: %s" % (who, ", ".join(planted_loaded(folder))))
    return result


def scenario_planted_dlls():
    from sink import Sink
    if shutil.which("openssl") is None:
        raise Skipped("openssl is not installed")
    folder = program_folder(KESTRIN, MAILSETUP, PLAIN_IMPORTS, *PLANTED)
    # A program that imports the three libraries the ordinary way gets the planted copies
    # here: without that, finding no marker below would prove nothing.
    control = Program(PLAIN_IMPORTS, folder, env=WINDOWS_SEARCH)
    check(control.wait_exit(60) == 0, "plain_imports.exe failed with the planted libraries")
    check(planted_loaded(folder) == ALL_PLANTED,
          "plain_imports.exe did not load every planted library: %s" % planted_loaded(folder))
    for marker in os.listdir(folder):
        if marker.lower().endswith(".loaded"):
            os.remove(os.path.join(folder, marker))

    work = program_folder(TRUST_ROOT)
    trusted_ca, trusted = make_authority(work, "trusted")
    trust_root("add", trusted_ca)
    try:
        with Sink("127.0.0.1", ACCOUNT, PASSWORD, trusted) as sink:
            # The password protection (crypt32).
            without_planted(folder, "kestrin-mailsetup", lambda: set_up_mail(
                folder, sink.port, allow_plain_auth=False, server="localhost", env=WINDOWS_SEARCH))

            # The dialog, the crash path with its stack walk (dbghelp) and the mail through
            # STARTTLS (secur32, and crypt32 for the certificate chain).
            def crash_and_mail():
                program, dialog, failure = fail_with_mail(folder, "srv09", WINDOWS_SEARCH)
                continue_after_mail(sink, folder, program, dialog, "the crash mail through STARTTLS")
                return check_crash_mail(sink, failure)
            report = without_planted(folder, "kestrin", crash_and_mail)
            check(sink.in_tls == [True, True], "sign-in and mail inside TLS: %r" % sink.in_tls)
            # Function names in the stack come from the system's debug helper; the planted
            # one knows none.
            check(re.search(r"^\s*kestrin\.exe\+0x[0-9a-f]+ \S*kestrin::", report, re.M),
                  "no stack frame of kestrin.exe names its function:\n" + report)
    finally:
        trust_root("remove", trusted_ca)


def run_probe(folder, mode, show_report=False):
    program = Program(PROBE, folder, [mode])
    dialog = crash_dialog(program, "crash_probe")
    time.sleep(0.5)
    focus(dialog)
    if show_report:
        height = geometry(dialog)[3]
        key("shift+Tab", "space")  # show bug report, beside continue application
        wait_until(lambda: geometry(dialog)[3] > height + 100, 10, "the report to open below the buttons")
        screenshot(os.path.join(ARTIFACTS, "kestrin-crash-report-shown.png"))
        key("Tab")
    key("Return")  # continue application
    return program


def check_stack_walk(report, failing_function):
    """The report's stack starts in failing_function and leads through the probe's window
    procedure out into user32.dll."""
    stack = report.split("stack trace:", 1)[-1].splitlines()
    frames = [line.strip() for line in stack if line.strip()]
    check(frames and failing_function in frames[0], "the stack does not start in %s:\n%s" % (failing_function, report))
    check(sum("crash_probe.exe+0x" in f for f in frames) >= 2 and any("user32.dll+0x" in f for f in frames),
          "the stack walk stopped early:\n" + report)


def scenario_probe():
    folder = program_folder(PROBE)
    report_path = os.path.join(folder, "bugreport.txt")
    # The same C++ exception leaves a window procedure twice: one dialog, one report.
    program = run_probe(folder, "throw-twice", show_report=True)
    check(program.wait_exit(30) == 0, "the probe did not go on after 'continue application'")
    first = read(report_path).decode("cp1252")
    check(first.count("==== bug report ====") == 1, "expected one report:\n" + first)
    for expected in ("exception class   : std::runtime_error", "exception message : probe failure",
                     "crash_probe.exe+0x", "version           : 1.1.0"):
        check(expected in first, "the report lacks %r:\n%s" % (expected, first))
    # The stack walk (frame pointers on x86, unwind tables on x64) goes from the thrower
    # through the window procedure into the system's message dispatch.
    check_stack_walk(first, "ProbeThrow")
    # An access violation: reported with its address and stack, then the probe ends.
    program = run_probe(folder, "access-violation")
    check(program.wait_exit(30) == 1, "the probe went on after an access violation")
    both = read(report_path).decode("cp1252")
    check(both.startswith(first) and both.count("==== bug report ====") == 2, "second report missing:\n" + both)
    if os.environ.get("VELPRA_I386_EMULATION"):
        # Under qemu-user 32-bit Wine reports the write to address 0 as an illegal
        # instruction (0xC000001D) at the same place: the class and the address written are
        # then the emulator's doing, not Kestrin's. The rest is checked.
        print("access violation's class and address: not checked under emulation")
    else:
        for expected in ("access violation (0xC0000005)", "writing address 00000000"):
            check(expected in both, "the report lacks %r:\n%s" % (expected, both))
    check_stack_walk(both[len(first):], "ProbeWriteNowhere")


def run_unattended(folder, *args):
    """Kestrin with a command line and no window; returns its status and what it printed."""
    program = Program(KESTRIN, folder, list(args))
    status = program.wait_exit(60)
    check(not program.windows(), "a window was shown")
    return status, program.output.decode("cp1252", errors="replace")


def log_of(folder):
    path = os.path.join(folder, "kestrin.log")
    return read(path).decode("cp1252") if os.path.exists(path) else ""


def scenario_unattended():
    other_sections = b"[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=0\r\nTimeout=30\r\n"
    # (server, key, files there before): each written once by the dialog, once unattended.
    cases = [
        ("srv01.example", "4106902", {"ParametrosLocais.ini": other_sections}),
        ("  srv02.example  ", "", {}),
        ("srv03", "ab12CD", {"ParametrosLocais.ini": b"[Impressora]\r\nPorta=COM1\r\n",
                             "Servidores.ini": b"[DataSnapServer2]\r\nHost=backup.example\r\n"}),
    ]
    settings = ["Config.cfg", "ParametrosLocais.ini", "Servidores.ini"]
    for host, access_key, before in cases:
        folder = program_folder(KESTRIN)
        for name, data in before.items():
            write(os.path.join(folder, name), data)
        program, wid = start_kestrin(folder)
        click_client(wid, *HOST_EDIT)
        type_text(host)
        key("Return")
        if access_key:
            type_text(access_key)
        click_client(wid, *OK_BUTTON)
        program.gone(wid)
        check(program.wait_exit(30) == 0, "the dialog ended with an error")
        by_dialog = {name: read(os.path.join(folder, name)) for name in settings}

        for name in settings:
            os.remove(os.path.join(folder, name))
        for name, data in before.items():
            write(os.path.join(folder, name), data)
        status, output = run_unattended(folder, "/silencioso", "/servidor=" + host, "/chave=" + access_key)
        check(status == 0, "unattended run for %r ended with %s: %s" % (host, status, output))
        for name in settings:
            check(read(os.path.join(folder, name)) == by_dialog[name],
                  "%s for %r: %r unattended, %r by the dialog" % (name, host, read(os.path.join(folder, name)),
                                                                   by_dialog[name]))
        check(names(folder) == sorted(settings + ["kestrin.exe", "kestrin.log"]), "files: %s" % names(folder))
        log = log_of(folder)
        check(host.strip() in log and windows_path(folder) in log, "the log does not say what was written: %r" % log)
        check(not access_key or access_key not in log + output, "the key was logged or printed: %r" % log)

    # Usage errors write none of the three files and say why; /? shows the usage.
    for args, expected in ((["/silencioso"], "/servidor="), (["/silencioso", "/servidor=   "], "Informado"),
                           (["/servidor=srv04"], "/silencioso"), (["/silencioso", "/servidor=a", "/x"], "/x")):
        folder = program_folder(KESTRIN)
        status, output = run_unattended(folder, *args)
        check(status == 2, "%s ended with %s, not 2" % (args, status))
        check(names(folder) == ["kestrin.exe", "kestrin.log"], "%s left %s" % (args, names(folder)))
        check(expected in log_of(folder), "%s: the log %r does not say %r" % (args, log_of(folder), expected))
    folder = program_folder(KESTRIN)
    status, output = run_unattended(folder, "/?")
    check(status == 0 and "/silencioso /servidor=" in output, "/? ended with %s and printed %r" % (status, output))

    # A file that refuses: 3, none of the three changed, the log names it.
    folder = program_folder(KESTRIN)
    servers = os.path.join(folder, "Servidores.ini")
    write(servers, b"[DataSnapServer1]\r\nHost=old.example\r\n")
    immutable(servers, True)
    try:
        status, output = run_unattended(folder, "/silencioso", "/servidor=srv05", "/chave=1")
    finally:
        immutable(servers, False)
    check(status == 3, "a refused Servidores.ini ended with %s, not 3: %s" % (status, output))
    check(read(servers) == b"[DataSnapServer1]\r\nHost=old.example\r\n", "Servidores.ini changed")
    log = log_of(folder)
    check(names(folder) == ["Servidores.ini", "kestrin.exe", "kestrin.log"],
          "a refused Servidores.ini left %s" % names(folder))
    check("Servidores.ini" in log and "Nenhum arquivo foi alterado" in log,
          "the log does not say which file failed and that none changed: %r" % log)

    # A folder that refuses everything: 3, and the message still reaches the caller.
    folder = program_folder(KESTRIN)
    immutable(folder, True)
    try:
        status, output = run_unattended(folder, "/silencioso", "/servidor=srv06")
    finally:
        immutable(folder, False)
    check(status == 3, "an unwritable folder ended with %s, not 3: %s" % (status, output))
    check(names(folder) == ["kestrin.exe"], "files in the unwritable folder: %s" % names(folder))
    check("Config.cfg" in output and "Nenhum arquivo foi alterado" in output,
          "the output does not say which file failed: %r" % output)

    # An unexpected error while unattended (the probe's reporter set up as Kestrin's unattended
    # run sets it up): nobody answers anything, yet the program ends by itself with 1, its
    # report saved and mailed, and what became of it said.
    from sink import Sink
    emulated = bool(os.environ.get("VELPRA_I386_EMULATION"))
    for mode, function, what in (("throw-twice", "ProbeThrow", "probe failure"),
                                 ("access-violation", "ProbeWriteNowhere", "access violation")):
        # Under qemu-user the write to address 0 is reported as another exception at the same
        # place (see scenario_probe): its class is then not checked, the rest is.
        if emulated and mode == "access-violation":
            what = "Erro inesperado: "
        folder = program_folder(PROBE, MAILSETUP)
        with Sink("127.0.0.1", ACCOUNT, PASSWORD) as sink:
            set_up_mail(folder, sink.port)
            program = Program(PROBE, folder, [mode, "unattended"])
            status = program.wait_exit(120)
            check(status == 1, "%s unattended ended with %s, not 1" % (mode, status))
            check(len(sink.messages) == 1, "%s unattended: %d mails" % (mode, len(sink.messages)))
            files = attachments(sink.messages[0][1])
        check(sorted(files) == ["bugreport.txt", "screenshot.png"], "attachments %r" % sorted(files))
        report = files["bugreport.txt"].decode("cp1252")
        check(function in report, "%s unattended: the mailed report lacks %r:\n%s" % (mode, function, report))
        # Saved first, then, once mailed, taken out of the file and its error remembered as sent.
        check(not os.path.exists(os.path.join(folder, "bugreport.txt")) and
              os.path.getsize(os.path.join(folder, "bugreport-sent.txt")) > 0,
              "%s unattended: the sent report is not remembered as sent: %s" % (mode, names(folder)))
        said = read(os.path.join(folder, "said.txt")).decode("cp1252")
        check("Erro inesperado: " in said and what in said and "sent to it@city.example" in said,
              "%s unattended said %r" % (mode, said))


SCENARIOS = {
    "saves": scenario_saves,
    "blank-address": scenario_blank_address,
    "unwritable-folder": scenario_unwritable_folder,
    "locked-config": scenario_locked_config,
    "crash-mail": scenario_crash_mail,
    "crash-mail-tls": scenario_crash_mail_tls,
    "crash-mail-smtps": scenario_crash_mail_smtps,
    "probe": scenario_probe,
    "unattended": scenario_unattended,
    "planted-dlls": scenario_planted_dlls,
    "crash-status": scenario_crash_status,
    "crash-mail-later": scenario_crash_mail_later,
    "crash-mail-slow": scenario_crash_mail_slow,
}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in SCENARIOS:
        sys.exit("usage: kestrin_gui_test.py {%s}" % ",".join(SCENARIOS))
    run_test(SCENARIOS[sys.argv[1]])
