#!/usr/bin/env python3
"""The Windows Installer package of this build's bitness (velpra-<version>-x86.msi for 32,
-x64.msi for 64), as tools/dist/make-dist.sh writes it beside the zip.

tables   (no Wine) read back with msiinfo and msiextract: the summary, the properties (the
         installed programs list's icon and links among them), the upgrade code and the
         upgrade rows, the folders, the file table with each program's version and the files
         themselves (each the tested program minus its debug information, the 32-bit ones the
         same bytes as the zip's), the permissions (MsiLockPermissionsEx: users cannot change
         the programs, may write Kestrin's files), the two Kestrin actions (the check before
         anything is installed; the deferred, impersonated, checked and hidden run) and where
         the installer runs them, the older version removed last.
install  under Wine in a prefix of its own, with msiexec as an administrator types it:
         - how the package starts Kestrin, through a package whose kestrin.exe is a stand-in
           that records its arguments and its standard input and ends with the status asked
           for (a table of cases: both properties, a status of 2 or 3, an empty key named by
           CHAVEVAZIA, one property alone, neither, and hostile values: each refused before
           anything is installed, or handed over exactly); one property alone refused when
           the product is installed, too;
         - the package itself upgrading an older one in a folder with a space in its name:
           one product registered and listed, the new files, the folder kept for the upgrade;
           the older package refused over it;
         - uninstalled: its files, its registration and its registry value gone, and what the
           programs wrote (Kestrin's settings, the library's day log and an archive) kept.
kestrin  under Wine: the package with SERVIDOR and CHAVE runs the real Kestrin unattended,
         which writes its three files into APPDIR\\Setup; a blank server fails the install
         and writes nothing; an upgrade whose Kestrin fails on its second file leaves the
         older version registered, its files and the three settings files as they were;
         Kestrin alone refuses hostile values (exit 2, nothing written) or writes them
         exactly, fails with exit 3 on a full disk during each INI file leaving every key
         and section, and never shows the key on its output or in kestrin.log; nor does the
         installer's verbose log.

    dist_msi_test.py tables|install|kestrin SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR
                     VERSION CC OBJDUMP OBJCOPY NM ADDR2LINE
"""
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import zipfile

from shipped import PROGRAMS, Toolset, WinePrefix, make_dist, run, skip_without

(mode, source_dir, build32, build64, bits, work, version, cc, objdump, objcopy, nm,
 addr2line) = sys.argv[1:13]
build_dir = build32 if bits == "32" else build64
arch = "x86" if bits == "32" else "x64"
# The upgrade codes are fixed for good: a package with another one would install beside the
# versions already deployed instead of replacing them.
UPGRADE_CODE = {"32": "{944B5295-4F11-4DA9-978F-BC37FBA1A698}",
                "64": "{6EA09DA7-530D-423F-BF1C-0DBA69E80DC2}"}[bits]
CONTACT = "Velpra developers <velpra@localhost>"
problems = []

skip_without("wixl", "msibuild", "msiinfo", "msiextract")

shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)
msi = os.path.join(out, f"velpra-{version}-{arch}.msi")


def table(package, name):
    """The rows of a table as dictionaries, from msiinfo export (names, types, key line)."""
    # A table with streams (Binary, Icon) is exported with its stream files, into the
    # working folder: a scratch one.
    scratch = os.path.join(work, "tables")
    os.makedirs(scratch, exist_ok=True)
    lines = run(["msiinfo", "export", package, name], cwd=scratch).replace("\r\n", "\n").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: {got!r}, wanted {wanted!r}")


def check_tables():
    summary = dict(re.findall(r"^([^:\n]+): (.*)$", run(["msiinfo", "suminfo", msi]), re.M))
    expect("summary template", summary.get("Template"), "Intel;1033" if bits == "32" else "x64;1033")
    expect("summary subject", summary.get("Subject"), f"Velpra {version} ({bits} bits)")
    expect("summary author", summary.get("Author"), "Velpra")

    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    for name, value in {"ProductVersion": version, "Manufacturer": "Velpra",
                        "ProductName": f"Velpra ({bits} bits)", "UpgradeCode": UPGRADE_CODE,
                        "ALLUSERS": "1", "MsiHiddenProperties": "CHAVE;ConfigureKestrin",
                        "ARPCONTACT": CONTACT, "ARPHELPLINK": "mailto:velpra@localhost",
                        "ARPPRODUCTICON": "velpra.ico"}.items():
        expect(f"property {name}", properties.get(name), value)
    expect("icons", [r["Name"] for r in table(msi, "Icon")], ["velpra.ico"])
    secure = set(properties.get("SecureCustomProperties", "").split(";"))
    if not {"APPDIR", "SERVIDOR", "CHAVE", "CHAVEVAZIA"} <= secure:
        problems.append(f"SecureCustomProperties {sorted(secure)} leave out a public property")

    # Another version of the same bitness: the same upgrade line, another product. The other
    # bitness is a line of its own.
    other = os.path.join(work, "other.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, "9.8.7",
         os.path.join(work, "extracted"), other])
    other_properties = {row["Property"]: row["Value"] for row in table(other, "Property")}
    expect("upgrade code of version 9.8.7", other_properties["UpgradeCode"], UPGRADE_CODE)
    if other_properties["ProductCode"] == properties.get("ProductCode"):
        problems.append("version 9.8.7 has the product code of version " + version)
    other_arch = os.path.join(out, f"velpra-{version}-{'x64' if arch == 'x86' else 'x86'}.msi")
    if {r["Property"]: r["Value"] for r in table(other_arch, "Property")}["UpgradeCode"] == UPGRADE_CODE:
        problems.append("the two bitnesses share an upgrade code")

    # Older versions are found, and removed inside the new one's installation, so that a
    # failure rolls the removal back too; a newer one stops it.
    upgrades = sorted((r["VersionMin"], r["VersionMax"], r["Attributes"], r["ActionProperty"])
                      for r in table(msi, "Upgrade") if r["UpgradeCode"] == UPGRADE_CODE)
    expect("upgrade rows", upgrades, [("", version, "1", "WIX_UPGRADE_DETECTED"),
                                      (version, "", "2", "WIX_DOWNGRADE_DETECTED")])
    sequence = {r["Action"]: (int(r["Sequence"]), r["Condition"])
                for r in table(msi, "InstallExecuteSequence")}
    # The folder for the installed programs list is known before the product is registered;
    # the values are checked before anything is installed; the older version goes inside the
    # transaction; Kestrin runs once the files are in.
    steps = ["CostFinalize", "SetInstallLocation", "CheckKestrinValues", "InstallValidate",
             "InstallInitialize", "RemoveExistingProducts", "InstallFiles", "ConfigureKestrin",
             "InstallFinalize"]
    expect("steps missing from the sequence", [step for step in steps if step not in sequence], [])
    order = [sequence.get(step, (0, ""))[0] for step in steps]
    expect("sequence numbers of " + ", ".join(steps), order, sorted(order))
    for action in ("CheckKestrinValues", "ConfigureKestrin"):
        expect(f"condition of {action}", sequence.get(action, (0, None))[1], 'NOT (REMOVE = "ALL")')
    # The properties are the check action's to refuse, on every path, with the reason logged.
    expect("launch conditions on the properties", [r["Condition"] for r in table(msi, "LaunchCondition")
                                                   if "SERVIDOR" in r["Condition"] or "CHAVE" in r["Condition"]], [])

    # Type 1: a function of a DLL in the Binary table; 0x400 deferred; 0x2000 its data kept
    # out of logs. Neither 0x800 (run as the system account) nor 0x40 (exit status ignored).
    actions = {r["Action"]: r for r in table(msi, "CustomAction")}
    expect("custom actions (type, source, target)",
           {a: (r["Type"], r["Source"], r["Target"]) for a, r in actions.items() if a != "SetInstallLocation"},
           {"CheckKestrinValues": ("1", "KestrinSetup", "CheckKestrinValues"),
            "ConfigureKestrin": (str(1 | 0x400 | 0x2000), "KestrinSetup", "ConfigureKestrin")})
    no_impersonation = [a for a, r in actions.items() if int(r["Type"]) & 0x800]
    expect("custom actions run as the system account", no_impersonation, [])
    expect("binaries", [r["Name"] for r in table(msi, "Binary")], ["KestrinSetup"])

    directories = {r["Directory"]: (r["Directory_Parent"], r["DefaultDir"]) for r in table(msi, "Directory")}
    program_files = "ProgramFilesFolder" if bits == "32" else "ProgramFiles64Folder"
    expect("APPDIR", directories.get("APPDIR"), (program_files, "Velpra"))
    expect("SETUPDIR", directories.get("SETUPDIR"), ("APPDIR", "Setup"))
    components = {r["Component"]: r for r in table(msi, "Component")}
    files = sorted((components[r["Component_"]]["Directory_"], r["FileName"])
                   for r in table(msi, "File"))
    expect("files and their folders", files,
           [("APPDIR", "LEIAME.txt"), ("APPDIR", "LICENCAS.txt"), ("APPDIR", "velpra.dll"),
            ("APPDIR", "velpra.exe"), ("SETUPDIR", "kestrin-mailsetup.exe"), ("SETUPDIR", "kestrin.exe")])
    # 0x100: a 64-bit component (64-bit registry view and folders).
    wide = sorted(c for c, r in components.items() if int(r["Attributes"]) & 0x100)
    expect("64-bit components", wide, sorted(components) if bits == "64" else [])

    # Each program's version, from its version resource, so that Windows Installer compares
    # versions instead of keeping a file changed on disk.
    # The texts beside them are unversioned, as text files are.
    versions = sorted((r["FileName"], r["Version"], r["Language"]) for r in table(msi, "File"))
    expect("file versions", versions,
           sorted([(name, version + ".0", "1046") for name in
                   ("velpra.dll", "velpra.exe", "kestrin.exe", "kestrin-mailsetup.exe")] +
                  [(name, "", "") for name in NOTICES]))
    check_permissions()

    # APPDIR is kept in the registry view of the package's bitness and read back from it
    # (RegLocator type 2 raw, +16 the 64-bit view).
    registry = [(r["Root"], r["Key"], r["Name"], r["Value"]) for r in table(msi, "Registry")]
    expect("registry values", registry, [("2", "Software\\Velpra", "AppDir", "[APPDIR]")])
    locator = [(r["Root"], r["Key"], r["Name"], r["Type"]) for r in table(msi, "RegLocator")]
    expect("registry search", locator,
           [("2", "Software\\Velpra", "AppDir", "2" if bits == "32" else "18")])
    expect("searched property", [(r["Property"], r["Signature_"]) for r in table(msi, "AppSearch")],
           [("APPDIR", "InstalledAppDir")])


# Access rights in SDDL: the letter pairs used here, and the bits that change a file or a
# folder (write data or add a file, append or add a folder, write extended attributes,
# delete a child, write attributes, delete, change the permissions or the owner; generic
# all and write).
RIGHTS = {"FA": 0x1F01FF, "FR": 0x120089, "FX": 0x1200A0, "FW": 0x120116, "GA": 0x10000000,
          "GR": 0x80000000, "GW": 0x40000000, "GX": 0x20000000, "SD": 0x10000, "WD": 0x40000,
          "WO": 0x80000}
CHANGE = 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000
USERS = {"BU", "AU", "WD", "IU", "S-1-1-0", "S-1-5-32-545", "S-1-5-11", "S-1-5-4"}
ADMINS = {"BA", "SY"}


def sddl_entries(sddl):
    """(protected, [(ace type, flags, rights as a number, sid)]) of an SDDL DACL."""
    m = re.fullmatch(r"D:([A-Z]*)((?:\([^()]*\))*)", sddl)
    if not m:
        return None, []
    entries = []
    for ace in re.findall(r"\(([^()]*)\)", m.group(2)):
        kind, flags, rights, _, _, sid = ace.split(";")
        if rights.lower().startswith("0x"):
            number = int(rights, 16)
        else:
            number = 0
            for i in range(0, len(rights), 2):
                number |= RIGHTS[rights[i:i + 2]]
        entries.append((kind, flags, number, sid))
    return "P" in m.group(1), entries


def check_permissions():
    """The programs: users read and run them, only administrators and the system account
    change them, nothing inherited from the folder above. APPDIR\\Setup: users may add
    files and change the files added there (Kestrin's settings, its log, crash reports), but
    not delete or rename what they did not add."""
    locks = {(r["Table"], r["LockObject"]): r for r in table(msi, "MsiLockPermissionsEx")}
    for key in ("velpra.dll", "velpra.exe", "kestrin.exe", "kestrin_mailsetup.exe"):
        row = locks.get(("File", key))
        if row is None:
            problems.append(f"no permissions for {key}")
            continue
        protected, entries = sddl_entries(row["SDDL"])
        users = [e for e in entries if e[3] in USERS]
        if not protected or row["Condition"]:
            problems.append(f"{key}: permissions inherited or conditional: {row['SDDL']} {row['Condition']!r}")
        if any(e[0] != "A" or e[2] & CHANGE for e in users) or not any(e[2] & 0x20 for e in users):
            problems.append(f"{key}: users may change it, or may not run it: {row['SDDL']}")
        if {e[3] for e in entries if e[0] == "A" and e[2] & 0x1F01FF == 0x1F01FF} != ADMINS:
            problems.append(f"{key}: full control is not the administrators' and the system's alone: {row['SDDL']}")
    row = locks.get(("CreateFolder", "SETUPDIR"))
    if row is None:
        problems.append("no permissions for APPDIR\\Setup")
        return
    protected, entries = sddl_entries(row["SDDL"])
    on_folder = [e for e in entries if e[3] in USERS and "IO" not in e[1]]
    on_new_files = [e for e in entries if e[3] in USERS and "IO" in e[1] and "OI" in e[1]]
    folder_rights = sum(e[2] for e in on_folder)
    file_rights = sum(e[2] for e in on_new_files)
    if not protected or not folder_rights & 0x2 or folder_rights & (0x40 | 0x10000 | 0x40000 | 0x80000):
        problems.append(f"APPDIR\\Setup: users cannot add files, or may delete others': {row['SDDL']}")
    if file_rights & (0x2 | 0x10000) != (0x2 | 0x10000) or file_rights & (0x40000 | 0x80000):
        problems.append(f"APPDIR\\Setup: users may not change the files they add: {row['SDDL']}")
    if any(e[3] in USERS and "CI" in e[1] for e in entries):
        problems.append(f"APPDIR\\Setup: users' rights pass on to subfolders: {row['SDDL']}")


PLACES = {"velpra.dll": "Velpra/velpra.dll", "velpra.exe": "Velpra/velpra.exe",
          "kestrin.exe": "Velpra/Setup/kestrin.exe",
          "kestrin-mailsetup.exe": "Velpra/Setup/kestrin-mailsetup.exe"}


def tools_for_checks():
    return Toolset(objdump, objcopy, nm, addr2line, os.path.join(work, "scratch"))


# The texts installed beside velpra.dll: the same bytes as in the zip.
NOTICES = {"LICENCAS.txt": "Velpra/LICENCAS.txt", "LEIAME.txt": "Velpra/LEIAME.txt"}


def extract():
    """The package's files as msiextract unpacks them, each also copied flat into the folder
    (as make-msi.sh takes them)."""
    extracted = os.path.join(work, "extracted")
    os.makedirs(extracted)
    run(["msiextract", "-C", extracted, msi])
    # msiextract puts the 32-bit package's ProgramFilesFolder at "Program Files", the
    # 64-bit one's ProgramFiles64Folder at the top.
    base = extracted
    if bits == "32":
        base = os.path.join(extracted, "Program Files")
    found = sorted(os.path.relpath(os.path.join(d, f), base)
                   for d, _, names in os.walk(extracted) for f in names)
    expect("extracted files", found, sorted(list(PLACES.values()) + list(NOTICES.values())))
    problems.extend(tools_for_checks().check_stripped(
        os.path.join(build_dir, "kestrin-setup.dll"), os.path.join(build_dir, "package", "kestrin-setup.dll"),
        os.path.join(out, f"velpra-{version}-windows-debug", f"{bits}-bit", "kestrin-setup.dll.debug"),
        *PROGRAMS["kestrin-setup.dll"]))
    for program, place in list(PLACES.items()) + list(NOTICES.items()):
        if os.path.exists(os.path.join(base, place)):
            shutil.copy(os.path.join(base, place), os.path.join(extracted, program))
    # The package's custom actions are in its Binary table, which msiextract leaves: the
    # build's shipped copy goes beside the programs for the packages the test makes.
    shutil.copy(os.path.join(build_dir, "package", "kestrin-setup.dll"), extracted)
    return extracted


def check_files(extracted):
    """Each file of the package is the tested program of this bitness minus its debug
    information; on 32 bits the same bytes as the zip's, Kestrin's included."""
    top = f"velpra-{version}-windows"
    tools = tools_for_checks()
    with zipfile.ZipFile(os.path.join(out, top + ".zip")) as z:
        for program, place in PLACES.items():
            path = os.path.join(extracted, program)
            function, source_file = PROGRAMS[program]
            problems.extend(tools.check_stripped(
                os.path.join(build_dir, program), path,
                os.path.join(out, top + "-debug", f"{bits}-bit", program + ".debug"),
                function, source_file))
            in_zip = (f"{top}/{bits}-bit/{program}" if program.startswith("velpra")
                      else f"{top}/{program}" if bits == "32" else None)
            if in_zip is not None:
                with open(path, "rb") as f:
                    if f.read() != z.read(in_zip):
                        problems.append(f"{place} in the package differs from {in_zip} in the zip")
        for name, place in NOTICES.items():
            with open(os.path.join(extracted, name), "rb") as f:
                if f.read() != z.read(f"{top}/{name}"):
                    problems.append(f"{place} in the package differs from {name} in the zip")


extracted = extract()
if problems:
    sys.exit("\n".join(problems))
if mode == "tables":
    check_files(extracted)
    check_tables()
    if problems:
        sys.exit("\n".join(problems))
    print(f"{os.path.basename(msi)}: tables, upgrade code {UPGRADE_CODE}, Kestrin action "
          "and files as they should be; every file stripped with its debug link")
    sys.exit(0)

# --- under Wine ------------------------------------------------------------------------
skip_without("wine")
prefix = WinePrefix(source_dir, build_dir, os.path.join(work, "wine"))
SECRETS = []  # access keys of this test, masked wherever output is shown
NOTES = []  # what Wine did that the test reports without judging


def masked(text):
    for secret in SECRETS:
        text = text.replace(secret, "<CHAVE>")
    return text


def windows(path):
    return "Z:" + path.replace("/", "\\")


def compile_program(source, target, *libraries, resources=None):
    objects = []
    if resources:
        objects = [target + ".res.o"]
        windres = re.sub(r"gcc(-[a-z]+)?$", "windres", cc)
        run([windres, os.path.join(source_dir, "tests", "dist", resources), "-O", "coff", "-o", objects[0]])
    run([cc, "-std=c99", "-Wall", "-Wextra", "-Werror", *(["-municode"] if "-lmsi" in libraries else []),
         os.path.join(source_dir, "tests", "dist", source), *objects, *libraries, "-o", target])
    return target


products_exe = compile_program("msi_products.c", os.path.join(work, "msi_products.exe"), "-lmsi")
logs = iter(range(1, 1000))


def msiexec(*args):
    """(msiexec's exit status (its low eight bits), the path of its verbose log)."""
    log = os.path.join(work, f"msiexec-{next(logs)}.log")
    status, output = prefix.run("msiexec", *args, "/qn", "/l*v", windows(log))
    return status, log


def state():
    """(products as "version|name|publisher", installed-programs entries, kept folder)."""
    status, output = prefix.run(products_exe, UPGRADE_CODE)
    if status != 0:
        sys.exit(f"msi_products.exe exited {status}: {output}")
    lines = output.replace("\r", "").splitlines()
    products = [l.split("|", 1)[1] for l in lines if l.startswith("product=")]
    listed = [l.split("|", 1)[1] for l in lines if l.startswith("listed=")]
    kept = [l[len("appdir="):] for l in lines if l.startswith("appdir=")]
    return products, listed, (kept[0] if kept else "(none)")


def contents(folder):
    """relative path -> bytes of every file under a folder of the prefix."""
    found = {}
    for d, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(d, name), "rb") as f:
                found[os.path.relpath(os.path.join(d, name), folder)] = f.read()
    return found


INSTALLED = {"velpra.dll": "velpra.dll", "velpra.exe": "velpra.exe",
             os.path.join("Setup", "kestrin.exe"): "kestrin.exe",
             os.path.join("Setup", "kestrin-mailsetup.exe"): "kestrin-mailsetup.exe",
             "LICENCAS.txt": "LICENCAS.txt", "LEIAME.txt": "LEIAME.txt"}
# The installed files that carry a version resource.
VERSIONED = ("velpra.dll", "velpra.exe", "kestrin.exe", "kestrin-mailsetup.exe")


def installed_files(folder):
    return {place: data for place, data in contents(folder).items() if place in INSTALLED}


def files_of(stage):
    result = {}
    for place, program in INSTALLED.items():
        with open(os.path.join(stage, program), "rb") as f:
            result[place] = f.read()
    return result


def stand_in_cases():
    """How the package starts Kestrin: a package whose kestrin.exe is the stand-in."""
    stage = os.path.join(work, "stand-in-files")
    os.makedirs(stage)
    for program in list(INSTALLED.values()) + ["kestrin-setup.dll"]:
        shutil.copy(os.path.join(extracted, program), stage)
    compile_program("kestrin_stand_in.c", os.path.join(stage, "kestrin.exe"), resources="kestrin_stand_in.rc")
    package = os.path.join(work, "stand-in.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, "0.0.1", stage, package])
    key = "Ab12cd34Chave"
    SECRETS.append(key)
    long_server = "s" * 32000
    # name, properties, what Kestrin reads on its standard input (None: not started),
    # whether the install succeeds. Hostile values are refused by the package before
    # anything is installed, or reach Kestrin exactly.
    cases = [
        ("both given", {"SERVIDOR": "srv 01.example", "CHAVE": key}, ("srv 01.example", key), True),
        ("Kestrin refuses its values (status 2)", {"SERVIDOR": "status-2", "CHAVE": key}, ("status-2", key), False),
        ("Kestrin cannot write a file (status 3)", {"SERVIDOR": "status-3", "CHAVE": key}, ("status-3", key), False),
        ("an empty key named by CHAVEVAZIA", {"SERVIDOR": "srv01", "CHAVEVAZIA": "1"}, ("srv01", ""), True),
        ("a trailing backslash", {"SERVIDOR": "srv01\\", "CHAVE": key + "\\"}, ("srv01\\", key + "\\"), True),
        ("/? inside a value", {"SERVIDOR": 'srv01 /? x', "CHAVE": key}, ("srv01 /? x", key), True),
        ("an accent", {"SERVIDOR": "São João", "CHAVE": key}, ("São João", key), True),
        ("32,000 characters", {"SERVIDOR": long_server, "CHAVE": key}, (long_server, key), True),
        # A '"' on msiexec's own command line is msiexec's to parse (an unbalanced one takes
        # in the rest of the line), so these two come as a transform brings values: in the
        # package's Property table.
        ("a quote", {"SERVIDOR": 'srv01" /? "x', "CHAVE": key, "in the table": True}, None, False),
        ("a quote in the key", {"SERVIDOR": "srv01", "CHAVE": key + '"', "in the table": True}, None, False),
        ("a CR", {"SERVIDOR": "srv01\r[Evil]", "CHAVE": key}, None, False),
        ("a LF in the key", {"SERVIDOR": "srv01", "CHAVE": key + "\n[Conexao2]"}, None, False),
        ("a character outside Windows-1252", {"SERVIDOR": "服务器", "CHAVE": key}, None, False),
        ("a blank SERVIDOR", {"SERVIDOR": " ", "CHAVE": key}, None, False),
        ("SERVIDOR alone", {"SERVIDOR": "srv01.example"}, None, False),
        ("CHAVE alone", {"CHAVE": key}, None, False),
        ("CHAVEVAZIA alone", {"CHAVEVAZIA": "1"}, None, False),
        ("CHAVE and CHAVEVAZIA", {"SERVIDOR": "srv01", "CHAVE": key, "CHAVEVAZIA": "1"}, None, False),
        ("neither", {}, None, True),
    ]
    for number, (name, properties, reads, succeeds) in enumerate(cases, 1):
        appdir = f"C:\\Caso {number}\\"
        folder = prefix.host_path(appdir)
        properties = dict(properties)
        given = package
        if properties.pop("in the table", False):
            given = os.path.join(work, f"stand-in-{number}.msi")
            shutil.copy(package, given)
            run(["msibuild", given, *[a for k, v in properties.items() for a in
                 ("-q", "INSERT INTO `Property` (`Property`, `Value`) VALUES ('%s', '%s')" % (k, v))]])
            arguments = []
        else:
            arguments = [f"{k}={v}" for k, v in properties.items()]
        status, log = msiexec("/i", windows(given), "APPDIR=" + appdir, *arguments)
        label = f"stand-in case '{name}'"
        if (status == 0) != succeeds:
            problems.append(f"{label}: msiexec exited {status}")
        check_log(label, log)
        record = os.path.join(folder, "Setup", "stand-in.txt")
        ran = (open(record, encoding="utf-8", errors="replace").read().split("\n")[:-1]
               if os.path.exists(record) else [])
        wanted = (["run", "arg=/silencioso", "arg=/entrada", "in=servidor=" + reads[0], "in=chave=" + reads[1]]
                  if reads else [])
        if ran != wanted:
            problems.append(masked(f"{label}: Kestrin was started as {[r[:80] for r in ran]}, "
                                   f"wanted {[w[:80] for w in wanted]}"))
        if not succeeds and reads is None:
            # Wine's msiexec takes no '"' inside a property given on its command line: it ends
            # with 1603 before the package is opened (no log). That is a refusal too, but not
            # the package's; the package's own is in package_values_test.
            if not os.path.exists(log):
                NOTES.append(f"{label}: msiexec refused its command line itself (exit {status}, no log)")
            elif "Nada foi instalado" not in read_log(log):
                problems.append(f"{label}: the installer's log does not say why the values were refused")
        products, listed, _ = state()
        there = installed_files(folder)
        if succeeds:
            if len(products) != 1 or sorted(there) != sorted(INSTALLED):
                problems.append(f"{label}: registered {products}, installed {sorted(there)}")
            status, _ = msiexec("/x", windows(given))
            products, listed, _ = state()
            if status != 0 or products or listed or installed_files(folder):
                problems.append(f"{label}: uninstall exited {status}, left {products} {listed} "
                                f"{sorted(installed_files(folder))}")
            if reads and not os.path.exists(record):
                problems.append(f"{label}: the uninstall removed the file Kestrin wrote")
        elif products or listed or there:
            problems.append(f"{label}: a failed install left {products} {listed} {sorted(there)}")

    # An upgrade whose Kestrin fails after the new files are copied (status 3): Windows
    # Installer's rollback puts the older version back. Wine's rolls back neither the older
    # version's removal nor the files it replaced (docs/deploy.md): reported, not judged.
    older_stage = os.path.join(work, "stand-in-older-files")
    os.makedirs(older_stage)
    for program in list(INSTALLED.values()) + ["kestrin-setup.dll"]:
        with open(os.path.join(stage, program), "rb") as f:
            data = f.read()
        if program in VERSIONED:
            data = with_version(data, "0.0.0")
        with open(os.path.join(older_stage, program), "wb") as f:
            f.write(data)
    older = os.path.join(work, "stand-in-older.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, "0.0.0", older_stage, older])
    appdir = "C:\\Caso atualizado\\"
    folder = prefix.host_path(appdir)
    first, _ = msiexec("/i", windows(older), "APPDIR=" + appdir, "SERVIDOR=old.example", "CHAVE=" + key)
    status, log = msiexec("/i", windows(package), "SERVIDOR=status-3", "CHAVE=" + key)
    check_log("upgrade failing in Kestrin", log)
    products, listed, kept = state()
    expect("upgrade failing in Kestrin: exit statuses", (first, status != 0), (0, True))
    if products != ["0.0.0|Velpra (64 bits)|Velpra".replace("64", bits)] or \
            installed_files(folder) != files_of(older_stage):
        NOTES.append(f"after the rolled-back upgrade Wine has {products} registered and "
                     f"{sorted(installed_files(folder))} of the older version's files (Windows restores both)")
    for product in (older, package):
        msiexec("/x", windows(product))

    # Installed already: one property alone is refused there too, and nothing runs.
    appdir = "C:\\Caso instalado\\"
    folder = prefix.host_path(appdir)
    status, _ = msiexec("/i", windows(package), "APPDIR=" + appdir)
    for properties in ({"SERVIDOR": "srv03"}, {"CHAVE": key}):
        again, log = msiexec("/i", windows(package), *[f"{k}={v}" for k, v in properties.items()])
        check_log("installed, one property alone", log)
        if status != 0 or again == 0 or os.path.exists(os.path.join(folder, "Setup", "stand-in.txt")):
            problems.append(masked(f"installed, {properties} alone: first install {status}, the second {again}"))
    products, _, _ = state()
    if len(products) != 1:
        problems.append(f"installed, one property alone: the product is no longer registered: {products}")
    msiexec("/x", windows(package))


def with_version(data, version_text):
    """A program's bytes with the version of its version resource (VS_FIXEDFILEINFO)
    changed: Windows Installer compares it before replacing an installed file."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    assert at >= 0, "no version resource"
    parts = [int(p) for p in version_text.split(".")] + [0]
    fixed = struct.pack("<IIII", parts[0] << 16 | parts[1], parts[2] << 16 | parts[3],
                        parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
    return data[:at + 8] + fixed + data[at + 24:]


def make_older():
    """The package of the version before this one, its programs marked with that version."""
    parts = [int(p) for p in version.split(".")]
    last = max(i for i, p in enumerate(parts) if p > 0)
    parts[last] -= 1
    older_version = ".".join(map(str, parts))
    older_stage = os.path.join(work, "older-files")
    if os.path.exists(older_stage):
        return older_version, older_stage, os.path.join(work, "older.msi")
    os.makedirs(older_stage)
    for program in list(INSTALLED.values()) + ["kestrin-setup.dll"]:
        with open(os.path.join(extracted, program), "rb") as f:
            data = f.read()
        if program in VERSIONED:
            # Bytes after the last section: Windows loads the program as before.
            data = with_version(data, older_version) + b"\0older build\0"
        with open(os.path.join(older_stage, program), "wb") as f:
            f.write(data)
    older = os.path.join(work, "older.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, older_version, older_stage, older])
    return older_version, older_stage, older


def upgrade_and_uninstall():
    """The package itself: an older version in a folder with a space, the upgrade without
    APPDIR, then the uninstall; what the programs wrote stays throughout."""
    older_version, older_stage, older = make_older()
    appdir = "C:\\Cliente Velpra\\"
    folder = prefix.host_path(appdir)
    status, _ = msiexec("/i", windows(older), "APPDIR=" + appdir)
    products, listed, kept = state()
    expect("older install: exit status, products, listed, folder kept",
           (status, products, listed, kept),
           (0, [f"{older_version}|Velpra ({bits} bits)|Velpra"],
            [f"Velpra ({bits} bits)|{older_version}|Velpra|{appdir}"], appdir))
    if installed_files(folder) != files_of(older_stage):
        problems.append(f"older install: the files in {appdir} are not the older package's")

    # What the programs write beside themselves: the library's day log (the command-line
    # tool, with nothing listening at that loopback address), an archive of an earlier day,
    # and Kestrin's settings files and logs.
    status, output = prefix.run(os.path.join(folder, "velpra.exe"), "status", "127.77.0.1",
                                "--log", appdir + "logs")
    written = {os.path.join("Setup", name): f"{name} as written on the workstation\r\n".encode()
               for name in ("Config.cfg", "ParametrosLocais.ini", "Servidores.ini", "kestrin.log",
                            "bugreport.txt")}
    written[os.path.join("logs", "tvlog_01.zip")] = b"PK\5\6" + bytes(18)
    for place, data in written.items():
        os.makedirs(os.path.dirname(os.path.join(folder, place)), exist_ok=True)
        with open(os.path.join(folder, place), "wb") as f:
            f.write(data)
    day_logs = [p for p in contents(folder) if re.fullmatch(r"logs[/\\]tvlog_\d\d\.txt", p)]
    if not day_logs:
        problems.append(f"velpra.exe wrote no day log into {appdir}logs (exit {status}): {output}")
    user_files = {p: d for p, d in contents(folder).items() if p not in INSTALLED}

    status, _ = msiexec("/i", windows(msi))
    products, listed, kept = state()
    expect("upgrade: exit status, products, listed, folder kept", (status, products, listed, kept),
           (0, [f"{version}|Velpra ({bits} bits)|Velpra"],
            [f"Velpra ({bits} bits)|{version}|Velpra|{appdir}"], appdir))
    if installed_files(folder) != files_of(extracted):
        problems.append(f"upgrade: the files in {appdir} are not the new package's: "
                        f"{sorted(p for p, d in installed_files(folder).items() if d != files_of(extracted).get(p))}")
    for default in ("Program Files", "Program Files (x86)"):
        if os.path.exists(os.path.join(prefix.drive_c, default, "Velpra")):
            problems.append(f"upgrade: installed into C:\\{default}\\Velpra, not into the older version's folder")
    if {p: d for p, d in contents(folder).items() if p not in INSTALLED} != user_files:
        problems.append("upgrade: the files the programs wrote changed")

    # The older package does not go back over the newer one.
    status, _ = msiexec("/i", windows(older))
    products, listed, kept = state()
    if status == 0 or products != [f"{version}|Velpra ({bits} bits)|Velpra"] \
            or installed_files(folder) != files_of(extracted):
        problems.append(f"the older package over the newer: exit {status}, registered {products}")

    status, _ = msiexec("/x", windows(msi))
    products, listed, kept = state()
    expect("uninstall: exit status, products, listed, folder kept", (status, products, listed, kept),
           (0, [], [], "(none)"))
    left = contents(folder)
    if installed_files(folder):
        problems.append(f"uninstall left {sorted(installed_files(folder))}")
    if left != user_files:
        problems.append(f"uninstall: of what the programs wrote, {sorted(set(user_files) - set(left))} "
                        f"went and {sorted(set(left) - set(user_files))} came")
    return day_logs


SETTINGS = ("Config.cfg", "ParametrosLocais.ini", "Servidores.ini")


def settings_of(setup):
    """name -> bytes of the three settings files there (None when missing)."""
    found = {}
    for name in SETTINGS:
        path = os.path.join(setup, name)
        found[name] = open(path, "rb").read() if os.path.isfile(path) else None
    return found


def ini_entries(data):
    entries, current = {}, None
    for line in (data or b"").decode("cp1252").splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
        elif "=" in line:
            entries[(current, line.split("=", 1)[0])] = line.split("=", 1)[1]
    return entries


def kestrin_writes_its_files():
    """The real Kestrin, started by the package: its three files in APPDIR\\Setup."""
    secret = "3550308ab"
    SECRETS.append(secret)
    appdir = "C:\\Cliente Velpra\\"
    folder = prefix.host_path(appdir)
    status, log = msiexec("/i", windows(msi), "APPDIR=" + appdir, "SERVIDOR=srv01.example", "CHAVE=" + secret)
    expect("install with SERVIDOR and CHAVE: exit status", status, 0)
    check_log("install with SERVIDOR and CHAVE", log)
    setup = os.path.join(folder, "Setup")
    wanted = ("Host=srv01.example\r\nUseProxy=True\r\nProjeto=Tessaluna\r\n"
              "PastaAtualizacao=C:\\Cliente Velpra\\Setup\\Atualizacao\r\n"
              "PastaAplicacao=C:\\Cliente Velpra\r\n").encode("cp1252")
    files = settings_of(setup)
    expect("Kestrin's Config.cfg", files["Config.cfg"], wanted)
    expect("Kestrin's ParametrosLocais.ini", files["ParametrosLocais.ini"], f"[Conexao]\r\nIdMunicipio={secret}\r\n".encode())
    expect("Kestrin's Servidores.ini", files["Servidores.ini"], b"[DataSnapServer1]\r\nHost=srv01.example\r\n")
    written = {p: d for p, d in contents(folder).items() if p not in INSTALLED}
    status, _ = msiexec("/x", windows(msi))
    if status != 0 or installed_files(folder) or contents(folder) != written:
        problems.append(f"uninstall after Kestrin wrote its files: exit {status}, left "
                        f"{sorted(contents(folder))}, wanted {sorted(written)}")

    # An empty key, named as such.
    appdir = "C:\\Cliente Sem Chave\\"
    folder = prefix.host_path(appdir)
    status, _ = msiexec("/i", windows(msi), "APPDIR=" + appdir, "SERVIDOR=srv02.example", "CHAVEVAZIA=1")
    expect("install with CHAVEVAZIA=1: exit status, ParametrosLocais.ini",
           (status, settings_of(os.path.join(folder, "Setup"))["ParametrosLocais.ini"]),
           (0, b"[Conexao]\r\nIdMunicipio=\r\n"))
    msiexec("/x", windows(msi))


def failed_upgrade():
    """The older version installed and configured; then an upgrade where Kestrin cannot
    replace ParametrosLocais.ini, its second file (made immutable). The package finds it
    before anything is installed: the older version stays registered with its files, and
    the three settings files stay byte for byte. (Kestrin failing on that file by itself:
    kestrin_alone; Kestrin failing after the files are copied: the stand-in cases.)"""
    secret = "Velha0123"
    SECRETS.append(secret)
    older_version, older_stage, older = make_older()
    appdir = "C:\\Apps\\Old\\"
    folder = prefix.host_path(appdir)
    setup = os.path.join(folder, "Setup")
    status, _ = msiexec("/i", windows(older), "APPDIR=" + appdir, "SERVIDOR=old.example", "CHAVE=" + secret)
    expect("older version installed and configured: exit status", status, 0)
    # Other settings of the client that must survive.
    with open(os.path.join(setup, "ParametrosLocais.ini"), "ab") as f:
        f.write(b"Timeout=30\r\n[Outro]\r\nA=1\r\n")
    before = settings_of(setup)
    blocked = os.path.join(setup, "ParametrosLocais.ini")
    if subprocess.run(["chattr", "+i", blocked], capture_output=True).returncode != 0:
        problems.append("chattr +i failed: the failed upgrade could not be made")
        return
    try:
        status, log = msiexec("/i", windows(msi), "SERVIDOR=new.example", "CHAVE=999" + secret)
    finally:
        subprocess.run(["chattr", "-i", blocked], capture_output=True)
    check_log("failed upgrade", log)
    products, listed, kept = state()
    expect("failed upgrade: exit status is a failure", status != 0, True)
    expect("failed upgrade: products, listed, folder kept", (products, listed, kept),
           ([f"{older_version}|Velpra ({bits} bits)|Velpra"],
            [f"Velpra ({bits} bits)|{older_version}|Velpra|{appdir}"], appdir))
    there = installed_files(folder)
    if there != files_of(older_stage):
        problems.append("failed upgrade: the older version's files are not in place: "
                        f"missing {sorted(set(files_of(older_stage)) - set(there))}, changed "
                        f"{sorted(p for p, d in there.items() if d != files_of(older_stage).get(p))}")
    after = settings_of(setup)
    for name in SETTINGS:
        if after[name] != before[name]:
            problems.append(masked(f"failed upgrade: {name} changed: {before[name]!r} -> {after[name]!r}"))
    said = [l for l in read_log(log).splitlines() if l.startswith("Velpra:")]
    if not any("ParametrosLocais.ini" in l and "Nada foi instalado" in l for l in said):
        problems.append(f"failed upgrade: the installer's log does not say which file: {said}")
    msiexec("/x", windows(older))


def kestrin_alone():
    """Kestrin started by hand with hostile values, a full disk, and the key's hiding."""
    key = "SEGREDO42x"
    SECRETS.append(key)
    kestrin = os.path.join(extracted, "kestrin.exe")
    long_value = "k" * 32000

    def fresh(name):
        folder = os.path.join(prefix.drive_c, "Kestrin", name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copy(kestrin, folder)
        return folder

    def run_kestrin(folder, *args, limit=None):
        def restrict():
            if limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
        result = subprocess.run(["sh", prefix.run_script, os.path.join(folder, "kestrin.exe"), *args],
                                env=prefix.env, capture_output=True, timeout=300, preexec_fn=restrict)
        output = (result.stdout + result.stderr).decode("cp1252", errors="replace")
        log_path = os.path.join(folder, "kestrin.log")
        log = open(log_path, "rb").read().decode("cp1252") if os.path.exists(log_path) else ""
        return result.returncode, output, log

    # value, exit status, what Host= holds afterwards (None: nothing written)
    cases = [
        ("srv01\\", 0, "srv01\\"),
        ("srv01 /? x", 0, "srv01 /? x"),
        ("São João", 0, "São João"),
        (long_value, 0, long_value),
        ('srv01" /? "x', 2, None),
        ("srv01\r[Evil]", 2, None),
        ("srv01\n[Evil]\nA=1", 2, None),
        ("服务器", 2, None),
    ]
    for number, (value, wanted_status, host) in enumerate(cases, 1):
        folder = fresh(f"valor{number}")
        status, output, log = run_kestrin(folder, "/silencioso", "/servidor=" + value, "/chave=" + key)
        label = f"Kestrin alone, value {value[:20]!r}"
        files = settings_of(folder)
        if status != wanted_status:
            problems.append(f"{label}: exit {status}, wanted {wanted_status}: {masked(output)[:300]}")
        if host is None:
            if any(files.values()):
                problems.append(f"{label}: refused but wrote {[n for n, d in files.items() if d]}")
        else:
            servers = ini_entries(files["Servidores.ini"])
            config = (files["Config.cfg"] or b"").decode("cp1252").split("\r\n")[0]
            if servers != {("DataSnapServer1", "Host"): host} or config != "Host=" + host:
                problems.append(f"{label}: wrote Host={config[5:25]!r}… and {str(servers)[:60]}")
            if ini_entries(files["ParametrosLocais.ini"]) != {("Conexao", "IdMunicipio"): key}:
                problems.append(masked(f"{label}: the key was not written exactly"))
        for where, text in (("its output", output), ("kestrin.log", log)):
            if key in text:
                problems.append(f"{label}: the key is in {where}")

    # Every error path that echoes a switch: the key is in none of the messages.
    error_lines = [
        ["/silencioso", "/servidor=a", "/chave=" + key, "/chave=" + key],
        ["/silencioso", "/servidor=a", "/chaveX=" + key],
        ["/silencioso", "/servidor=a", key],
        ["/silencioso", "/servidor=a", "/chave=" + key + '"'],
        ["/silencioso", "/servidor=a", "/chave=" + key + "\n"],
        ["/servidor=a", "/chave=" + key],
        ["/silencioso", "/servidor= ", "/chave=" + key],
    ]
    for number, arguments in enumerate(error_lines, 1):
        folder = fresh(f"erro{number}")
        status, output, log = run_kestrin(folder, *arguments)
        if status != 2 or any(settings_of(folder).values()) or not log:
            problems.append(f"error path {number}: exit {status}, {sorted(os.listdir(folder))}")
        for where, text in (("its output", output), ("kestrin.log", log)):
            if key in text:
                problems.append(f"error path {number}: the key is in {where}: {masked(text)[:200]}")

    # A program folder as long as the files allow (239 characters with its backslash, so
    # that C:\...\ParametrosLocais.ini is 259, the most the ANSI functions take): the
    # temporary files' names must not be longer than the files'.
    name = "p" * (239 - len("C:\\Kestrin\\") - 1)
    folder = fresh(name)
    status, output, log = run_kestrin(folder, "/silencioso", "/servidor=srv01", "/chave=" + key)
    if status != 0 or not all(settings_of(folder).values()):
        problems.append(f"Kestrin in a folder of 239 characters: exit {status}: {masked(output)[:300]}")

    # Kestrin made to fail on its second file (ParametrosLocais.ini cannot be replaced, after
    # Config.cfg was): exit 3, and Config.cfg is put back, so all three are as they were.
    folder = fresh("segundo")
    before = {"Config.cfg": b"Host=old.example\r\nUseProxy=True\r\n",
              "ParametrosLocais.ini": b"[Conexao]\r\nIdMunicipio=1\r\nTimeout=30\r\n[Outro]\r\nA=1\r\n",
              "Servidores.ini": b"[DataSnapServer1]\r\nHost=old.example\r\n"}
    for name, data in before.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    blocked = os.path.join(folder, "ParametrosLocais.ini")
    subprocess.run(["chattr", "+i", blocked], check=True)
    try:
        status, output, log = run_kestrin(folder, "/silencioso", "/servidor=new.example", "/chave=" + key)
    finally:
        subprocess.run(["chattr", "-i", blocked])
    if status != 3 or settings_of(folder) != before or "ParametrosLocais.ini" not in output or key in output + log:
        problems.append(f"Kestrin failing on its second file: exit {status}, changed "
                        f"{[n for n in SETTINGS if settings_of(folder)[n] != before[n]]}: {masked(output)[:300]}")

    # A full disk during each INI file: the new text of that file does not fit (a limit on
    # the size of any file Kestrin writes); exit 3, every file as it was.
    bulk = "x" * 20000
    for big in ("ParametrosLocais.ini", "Servidores.ini"):
        folder = fresh("disco-" + big)
        before = {"Config.cfg": b"Host=old.example\r\nUseProxy=True\r\n",
                  "ParametrosLocais.ini": b"[Conexao]\r\nIdMunicipio=1\r\nTimeout=30\r\n[Outro]\r\nA=1\r\n",
                  "Servidores.ini": b"[DataSnapServer1]\r\nHost=old.example\r\n[DataSnapServer2]\r\nHost=b\r\n"}
        before[big] += f"[Grande]\r\nDados={bulk}\r\n".encode()
        for name, data in before.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        status, output, log = run_kestrin(folder, "/silencioso", "/servidor=new.example", "/chave=" + key,
                                          limit=16384)
        after = settings_of(folder)
        if status != 3 or after != before:
            problems.append(f"full disk during {big}: exit {status}, changed "
                            f"{[n for n in SETTINGS if after[n] != before[n]]}: {masked(output)[:300]}")
        if big not in output or key in output or key in log:
            problems.append(f"full disk during {big}: the message does not name it, or shows the key")
        leftovers = sorted(set(os.listdir(folder)) - set(SETTINGS) - {"kestrin.exe", "kestrin.log"})
        if leftovers:
            problems.append(f"full disk during {big}: left {leftovers}")


def read_log(path):
    """An installer's verbose log (UTF-16 from Wine's msiexec, or 8-bit)."""
    if not os.path.exists(path):
        return ""
    data = open(path, "rb").read()
    if data[:2] == b"\xff\xfe":
        return data.decode("utf-16-le", errors="replace")
    return data.decode("cp1252", errors="replace")


def check_log(label, path):
    """The key in no line of a verbose log, but Wine's own dumps of the property table,
    which show hidden properties in clear where Windows writes asterisks (a value with line
    breaks, as the action data, goes on over the lines up to the next property)."""
    in_dump = False
    for line in read_log(path).splitlines():
        if line.startswith("Property("):
            in_dump = bool(WINE_PROPERTY_DUMP.match(line))
        elif in_dump and re.match(r"(servidor|chave)=", line):
            continue
        else:
            in_dump = False
        if any(secret in line for secret in SECRETS) and not in_dump:
            problems.append(masked(f"{label}: the key is in the installer's log: {line[:200]}"))
            return


# "Property(S): CHAVE = ..." and the like, the lines Wine writes for every property.
WINE_PROPERTY_DUMP = re.compile(r"^Property\([SC]\): (CHAVE|ConfigureKestrin|CustomActionData) = ")


prefix.start()
try:
    if mode == "install":
        stand_in_cases()
        day_logs = upgrade_and_uninstall()
    else:
        kestrin_writes_its_files()
        failed_upgrade()
        kestrin_alone()
finally:
    prefix.stop()
for note in NOTES:
    print("note: " + masked(note))
if problems:
    sys.exit(masked("\n".join(problems)))
if mode == "install":
    print(f"{os.path.basename(msi)} under Wine: Kestrin started with its values on standard input, "
          "hostile values refused before anything was installed or handed over exactly, its exit "
          f"status deciding; upgraded in place, uninstalled; {day_logs[0]} and Kestrin's files kept")
else:
    print(f"{os.path.basename(msi)} under Wine: Kestrin wrote its three files; a failed upgrade kept "
          "the older version and the settings byte for byte; Kestrin alone refused hostile values, "
          "kept every file on a full disk, and showed the key nowhere")
