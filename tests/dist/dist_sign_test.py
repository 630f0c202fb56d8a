#!/usr/bin/env python3
"""Signing by tools/dist/make-dist.sh, with a throwaway certificate authority, a
code-signing certificate in a PKCS#12 file with a password, and a time-stamp authority, all
made here with openssl:
- VELPRA_SIGN_PFX and VELPRA_SIGN_PASSWORD given: every .exe and .dll of the zip and of both
  packages, and both .msi files, pass `osslsigncode verify` against that authority and fail
  against another one; none carries a time stamp; the password is in no command line that
  make-dist.sh started osslsigncode with, nor in its output;
- the signed velpra.dll of this build's bitness still has the export table of the list and
  .def (tests/api/check_export_table.py), and a client built from the zip loads it under Wine
  and calls it;
- VELPRA_SIGN_TIMESTAMP naming a time-stamp server (here on a loopback address): the same
  files carry a time stamp that verifies against its authority;
- without a certificate: the output says that nothing is signed, and nothing is.

    dist_sign_test.py SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR VERSION CC OBJDUMP WINE_RUN
"""
import http.server
import os
import secrets
import shutil
import stat
import subprocess
import sys
import threading
import zipfile

from shipped import make_dist, run, skip_without

source_dir, build32, build64, bits, work, version, cc, objdump, wine_run = sys.argv[1:10]
skip_without("openssl", "osslsigncode", "wixl", "msibuild", "msiinfo", "msiextract")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
problems = []
password = "pw " + secrets.token_urlsafe(12)


def openssl(*args):
    run(["openssl", *args], cwd=work)


def extensions(name, text):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def authority(name, subject):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
            name + ".pem", "-days", "2", "-subj", "/CN=" + subject,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def certificate(name, subject, ca, usage):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
            "-subj", "/CN=" + subject)
    ext = extensions(name + ".ext", "basicConstraints=critical,CA:FALSE\n"
                     "keyUsage=critical,digitalSignature\n" f"extendedKeyUsage=critical,{usage}\n")
    openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
            "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", ext)


authority("ca", "Velpra Throwaway Test CA")
authority("other-ca", "Another Throwaway CA")
certificate("signer", "Velpra Test Code Signing", "ca", "codeSigning")
certificate("tsa", "Velpra Throwaway Time Stamps", "ca", "timeStamping")
pfx = os.path.join(work, "signer.pfx")
os.environ["VELPRA_TEST_PFX_PASSWORD"] = password
openssl("pkcs12", "-export", "-out", pfx, "-inkey", "signer.key", "-in", "signer.pem",
        "-certfile", "ca.pem", "-passout", "env:VELPRA_TEST_PFX_PASSWORD")


# osslsigncode through a stand-in on PATH that notes each command line, then runs it.
shim_dir = os.path.join(work, "bin")
os.makedirs(shim_dir)
command_lines = os.path.join(work, "osslsigncode-command-lines.txt")
shim = os.path.join(shim_dir, "osslsigncode")
with open(shim, "w") as f:
    f.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{command_lines}'\nexec '{shutil.which('osslsigncode')}' \"$@\"\n")
os.chmod(shim, os.stat(shim).st_mode | stat.S_IXUSR)
env = dict(os.environ, PATH=shim_dir + os.pathsep + os.environ["PATH"])


def dist(name, **settings):
    """make-dist.sh into WORK_DIR/name with the given VELPRA_SIGN_* settings; returns the
    output folder, its output, and every .exe, .dll and .msi it wrote, unpacked."""
    out = os.path.join(work, name)
    if os.path.exists(command_lines):
        os.remove(command_lines)
    output = make_dist(source_dir, out, build32, build64, env=dict(env, **settings))
    unpacked = os.path.join(work, name + "-unpacked")
    with zipfile.ZipFile(os.path.join(out, f"velpra-{version}-windows.zip")) as z:
        z.extractall(os.path.join(unpacked, "zip"))
    shipped = []
    for arch in ("x86", "x64"):
        msi = os.path.join(out, f"velpra-{version}-{arch}.msi")
        run(["msiextract", "-C", os.path.join(unpacked, arch), msi])
        shipped.append(msi)
    for d, _, names in os.walk(unpacked):
        shipped += [os.path.join(d, n) for n in names if n.endswith((".exe", ".dll"))]
    return out, output, sorted(shipped)


def verify(path, ca, *extra):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(work, ca + ".pem"),
                           *extra, "-in", path], capture_output=True, text=True)


# Without a certificate.
out, output, shipped = dist("unsigned")
if "nothing signed" not in output:
    problems.append(f"the unsigned run does not say that nothing is signed: {output!r}")
if os.path.exists(command_lines):
    problems.append("osslsigncode was started without a certificate")
if len(shipped) != 16:
    problems.append(f"{len(shipped)} programs and packages, not 2 packages + 6 in the zip + 4 in each package")
signed_anyway = [p for p in shipped if verify(p, "ca").returncode == 0]
if signed_anyway:
    problems.append(f"signed without a certificate: {signed_anyway}")

# With a certificate and its password, no time-stamp server.
out, output, shipped = dist("signed", VELPRA_SIGN_PFX=pfx, VELPRA_SIGN_PASSWORD=password)
if password in output:
    problems.append("make-dist.sh printed the certificate's password")
# Five files of each bitness (the four programs and the package's custom actions, which go
# into the package's Binary table) and the two packages.
if "signed 12 files" not in output or "without a time stamp" not in output:
    problems.append(f"the signed run's summary: {output.splitlines()[-1]!r}")
with open(command_lines) as f:
    started = f.read().splitlines()
if len(started) != 12 or any(password in line or " -pass " in line or " -ts " in line or " -t " in line
                             for line in started):
    problems.append(f"osslsigncode was started {len(started)} times, with the password, -pass or "
                    "a time-stamp server on a command line")
for path in shipped:
    label = os.path.relpath(path, work)
    good = verify(path, "ca")
    if good.returncode != 0 or "Signature verification: ok" not in good.stdout:
        problems.append(f"{label} does not verify against the test authority:\n{good.stdout}{good.stderr}")
    elif "Timestamp is not available" not in good.stdout:
        problems.append(f"{label} has a time stamp, though no server was named")
    if verify(path, "other-ca").returncode == 0:
        problems.append(f"{label} verifies against an authority that did not issue its certificate")

# The signed DLL of this bitness: its export table, and a client loading it under Wine.
signed_dll = os.path.join(work, "signed-unpacked", "zip", f"velpra-{version}-windows", f"{bits}-bit", "velpra.dll")
checked = subprocess.run([sys.executable, os.path.join(source_dir, "tests", "api", "check_export_table.py"),
                          signed_dll, os.path.join(source_dir, "velpra", "api", "export_list.h"),
                          os.path.join(source_dir, "velpra", "api", "velpra.def"), objdump],
                         capture_output=True, text=True)
if checked.returncode != 0:
    problems.append(f"the signed velpra.dll fails the export checks:\n{checked.stdout}{checked.stderr}")
client_dir = os.path.join(work, "client")
os.makedirs(client_dir)
shutil.copy(signed_dll, client_dir)
package_dir = os.path.dirname(signed_dll)
client = os.path.join(client_dir, "client.exe")
run([cc, "-std=c99", "-Wall", "-Werror", "-I" + os.path.join(os.path.dirname(package_dir), "include"),
     os.path.join(source_dir, "tests", "dist", "zip_client.c"), os.path.join(package_dir, "velpra.lib"),
     "-lversion", "-o", client])
ran = subprocess.run(["sh", wine_run, client], capture_output=True, text=True, timeout=120, cwd=client_dir)
got = [line.strip() for line in ran.stdout.splitlines() if line.strip()]
wanted = ["ConfiguraTaxaSerial=6", "ImprimeCodigoBarrasMSI=-1", "IoControl=1",
          f"FixedFileVersion={version}.0"]
if ran.returncode != 0 or got[:4] != wanted:
    problems.append(f"a client of the signed velpra.dll exited {ran.returncode} and printed {got}")


# A time-stamp authority on a loopback address: openssl answers each request.
class TimeStamps(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = os.path.join(work, "ts-request.der")
        reply = os.path.join(work, "ts-reply.der")
        with open(request, "wb") as f:
            f.write(self.rfile.read(int(self.headers["Content-Length"])))
        made = subprocess.run(["openssl", "ts", "-reply", "-config", tsa_config, "-queryfile", request,
                               "-signer", "tsa.pem", "-inkey", "tsa.key", "-chain", "ca.pem",
                               "-out", reply], cwd=work, capture_output=True)
        data = open(reply, "rb").read() if made.returncode == 0 else b""
        self.send_response(200 if data else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


tsa_config = extensions("tsa.cnf", "[tsa]\ndefault_tsa = here\n[here]\nserial = tsa.serial\n"
                        "signer_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
                        "digests = sha256, sha384, sha512\ness_cert_id_alg = sha256\n")
extensions("tsa.serial", "01\n")
server = http.server.HTTPServer(("127.0.0.1", 0), TimeStamps)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_address[1]}/"
try:
    out, output, shipped = dist("stamped", VELPRA_SIGN_PFX=pfx, VELPRA_SIGN_PASSWORD=password,
                                VELPRA_SIGN_TIMESTAMP=url)
finally:
    server.shutdown()
if "time-stamped by " + url not in output:
    problems.append(f"the time-stamped run's summary: {output.splitlines()[-1]!r}")
for path in shipped:
    stamped = verify(path, "ca", "-TSA-CAfile", os.path.join(work, "ca.pem"))
    if stamped.returncode != 0 or "Timestamp Server Signature verification: ok" not in stamped.stdout:
        problems.append(f"{os.path.relpath(path, work)} has no time stamp that verifies:\n"
                        f"{stamped.stdout}{stamped.stderr}")

if problems:
    sys.exit("\n".join(p.replace(password, "<password>") for p in problems))
print(f"{len(shipped)} programs and packages signed, verified against the test authority only, "
      f"with and without a time stamp; the signed {bits}-bit velpra.dll exports as listed and "
      "loads under Wine; the password on no command line")
