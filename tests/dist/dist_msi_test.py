#!/usr/bin/env python3
"""The Windows Installer package of this build's bitness (velpra-<version>-x86.msi for 32,
-x64.msi for 64), as tools/dist/make-dist.sh writes it beside the zip.

tables   (no Wine) read back with msiinfo and msiextract: the summary, the properties, the
         upgrade code and the upgrade rows, the folders, the file table and the files
         themselves (each the tested program minus its debug information, the 32-bit ones the
         same bytes as the zip's), the Kestrin action (deferred, impersonated, its exit status
         checked, its command line hidden) and where the installer runs it.
install  under Wine in a prefix of its own, with msiexec as an administrator types it:
         - how the package starts Kestrin, through a package whose kestrin.exe is a stand-in
           that records its arguments and ends with the status asked for (a table of cases:
           both properties, a status of 2 or 3, a blank server, one property alone, neither);
         - the package itself upgrading an older one in a folder with a space in its name:
           one product registered and listed, the new files, the folder kept for the upgrade;
           the older package refused over it;
         - uninstalled: its files, its registration and its registry value gone, and what the
           programs wrote (Kestrin's settings, the library's day log and an archive) kept.
kestrin  under Wine: the package with SERVIDOR and CHAVE runs the real Kestrin unattended,
         which writes its three files into APPDIR\\Setup; a blank server fails the install
         and writes nothing.

    dist_msi_test.py tables|install|kestrin SOURCE_DIR BUILD_32 BUILD_64 BITS WORK_DIR
                     VERSION CC OBJDUMP OBJCOPY NM ADDR2LINE
"""
import os
import re
import shutil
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
COMMAND = '/silencioso "/servidor=[SERVIDOR]" "/chave=[CHAVE]"'
problems = []

skip_without("wixl", "msibuild", "msiinfo", "msiextract")

shutil.rmtree(work, ignore_errors=True)
out = os.path.join(work, "out")
make_dist(source_dir, out, build32, build64)
msi = os.path.join(out, f"velpra-{version}-{arch}.msi")


def table(package, name):
    """The rows of a table as dictionaries, from msiinfo export (names, types, key line)."""
    lines = run(["msiinfo", "export", package, name]).replace("\r\n", "\n").split("\n")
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
                        "ALLUSERS": "1", "MsiHiddenProperties": "CHAVE"}.items():
        expect(f"property {name}", properties.get(name), value)
    secure = set(properties.get("SecureCustomProperties", "").split(";"))
    if not {"APPDIR", "SERVIDOR", "CHAVE"} <= secure:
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

    # Older versions are found and removed before the new files go in; a newer one stops it.
    upgrades = sorted((r["VersionMin"], r["VersionMax"], r["Attributes"], r["ActionProperty"])
                      for r in table(msi, "Upgrade") if r["UpgradeCode"] == UPGRADE_CODE)
    expect("upgrade rows", upgrades, [("", version, "1", "WIX_UPGRADE_DETECTED"),
                                      (version, "", "2", "WIX_DOWNGRADE_DETECTED")])
    sequence = {r["Action"]: (int(r["Sequence"]), r["Condition"])
                for r in table(msi, "InstallExecuteSequence")}
    # The folder for the installed programs list is known before the product is registered;
    # the older version goes before anything is installed; Kestrin runs once the files are in.
    steps = ["CostFinalize", "SetInstallLocation", "InstallValidate", "RemoveExistingProducts",
             "InstallInitialize", "InstallFiles", "ConfigureKestrin", "InstallFinalize"]
    order = [sequence[step][0] for step in steps]
    expect("sequence numbers of " + ", ".join(steps), order, sorted(order))
    expect("condition of ConfigureKestrin", sequence["ConfigureKestrin"][1],
           'SERVIDOR AND CHAVE AND NOT (REMOVE = "ALL")')

    # Type 18: an .exe of the package's files; 0x400 deferred; 0x2000 its command line kept
    # out of logs. Neither 0x800 (run as the system account) nor 0x40 (exit status ignored).
    actions = {r["Action"]: r for r in table(msi, "CustomAction")}
    kestrin = actions.get("ConfigureKestrin", {})
    expect("ConfigureKestrin (type, source, command)",
           (kestrin.get("Type"), kestrin.get("Source"), kestrin.get("Target")),
           (str(18 | 0x400 | 0x2000), "kestrin.exe", COMMAND))
    no_impersonation = [a for a, r in actions.items() if int(r["Type"]) & 0x800]
    expect("custom actions run as the system account", no_impersonation, [])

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

    # APPDIR is kept in the registry view of the package's bitness and read back from it
    # (RegLocator type 2 raw, +16 the 64-bit view).
    registry = [(r["Root"], r["Key"], r["Name"], r["Value"]) for r in table(msi, "Registry")]
    expect("registry values", registry, [("2", "Software\\Velpra", "AppDir", "[APPDIR]")])
    locator = [(r["Root"], r["Key"], r["Name"], r["Type"]) for r in table(msi, "RegLocator")]
    expect("registry search", locator,
           [("2", "Software\\Velpra", "AppDir", "2" if bits == "32" else "18")])
    expect("searched property", [(r["Property"], r["Signature_"]) for r in table(msi, "AppSearch")],
           [("APPDIR", "InstalledAppDir")])
    conditions = [r["Condition"] for r in table(msi, "LaunchCondition")]
    if "Installed OR (SERVIDOR AND CHAVE) OR (NOT SERVIDOR AND NOT CHAVE)" not in conditions:
        problems.append(f"no launch condition keeps SERVIDOR and CHAVE together: {conditions}")


PLACES = {"velpra.dll": "Velpra/velpra.dll", "velpra.exe": "Velpra/velpra.exe",
          "kestrin.exe": "Velpra/Setup/kestrin.exe",
          "kestrin-mailsetup.exe": "Velpra/Setup/kestrin-mailsetup.exe"}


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
    for program, place in list(PLACES.items()) + list(NOTICES.items()):
        if os.path.exists(os.path.join(base, place)):
            shutil.copy(os.path.join(base, place), os.path.join(extracted, program))
    return extracted


def check_files(extracted):
    """Each file of the package is the tested program of this bitness minus its debug
    information; on 32 bits the same bytes as the zip's, Kestrin's included."""
    top = f"velpra-{version}-windows"
    tools = Toolset(objdump, objcopy, nm, addr2line, os.path.join(work, "scratch"))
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


def masked(text):
    for secret in SECRETS:
        text = text.replace(secret, "<CHAVE>")
    return text


def windows(path):
    return "Z:" + path.replace("/", "\\")


def compile_program(source, target, *libraries):
    run([cc, "-std=c99", "-Wall", "-Wextra", "-Werror", *(["-municode"] if "-lmsi" in libraries else []),
         os.path.join(source_dir, "tests", "dist", source), *libraries, "-o", target])
    return target


products_exe = compile_program("msi_products.c", os.path.join(work, "msi_products.exe"), "-lmsi")
logs = iter(range(1, 1000))


def msiexec(*args):
    """msiexec's exit status (its low eight bits), with a verbose log kept in WORK_DIR."""
    log = os.path.join(work, f"msiexec-{next(logs)}.log")
    status, output = prefix.run("msiexec", *args, "/qn", "/l*v", windows(log))
    return status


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
             os.path.join("Setup", "kestrin-mailsetup.exe"): "kestrin-mailsetup.exe"}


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
    for program in list(INSTALLED.values()) + list(NOTICES):
        shutil.copy(os.path.join(extracted, program), stage)
    compile_program("kestrin_stand_in.c", os.path.join(stage, "kestrin.exe"))
    package = os.path.join(work, "stand-in.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, "0.0.1", stage, package])
    key = "Ab12cd34Chave"
    SECRETS.append(key)
    # name, properties, whether Kestrin runs, whether the install succeeds
    cases = [
        ("both given", {"SERVIDOR": "srv 01.example", "CHAVE": key}, True, True),
        ("Kestrin refuses its command line (status 2)", {"SERVIDOR": "status-2", "CHAVE": key}, True, False),
        ("Kestrin cannot write a file (status 3)", {"SERVIDOR": "status-3", "CHAVE": key}, True, False),
        # Blanks are Kestrin's to refuse (the dialog's rule), so they reach it unchanged. (One
        # blank: Wine's msiexec makes one of a run of blanks in a property's value.)
        ("a blank SERVIDOR", {"SERVIDOR": " ", "CHAVE": key}, True, True),
        ("SERVIDOR alone", {"SERVIDOR": "srv01.example"}, False, False),
        ("CHAVE alone", {"CHAVE": key}, False, False),
        ("neither", {}, False, True),
    ]
    for number, (name, properties, runs, succeeds) in enumerate(cases, 1):
        appdir = f"C:\\Caso {number}\\"
        folder = prefix.host_path(appdir)
        status = msiexec("/i", windows(package), "APPDIR=" + appdir,
                         *[f"{k}={v}" for k, v in properties.items()])
        label = f"stand-in case '{name}'"
        if (status == 0) != succeeds:
            problems.append(f"{label}: msiexec exited {status}")
        record = os.path.join(folder, "Setup", "stand-in.txt")
        ran = open(record).read().splitlines() if os.path.exists(record) else []
        wanted = (["run", "arg=/silencioso", "arg=/servidor=" + properties.get("SERVIDOR", ""),
                   "arg=/chave=" + properties.get("CHAVE", "")] if runs else [])
        if ran != wanted:
            problems.append(masked(f"{label}: Kestrin was started as {ran}, wanted {wanted}"))
        products, listed, _ = state()
        there = installed_files(folder)
        if succeeds:
            if len(products) != 1 or sorted(there) != sorted(INSTALLED):
                problems.append(f"{label}: registered {products}, installed {sorted(there)}")
            status = msiexec("/x", windows(package))
            products, listed, _ = state()
            if status != 0 or products or listed or installed_files(folder):
                problems.append(f"{label}: uninstall exited {status}, left {products} {listed} "
                                f"{sorted(installed_files(folder))}")
            if runs and not os.path.exists(record):
                problems.append(f"{label}: the uninstall removed the file Kestrin wrote")
        elif products or listed or there:
            problems.append(f"{label}: a failed install left {products} {listed} {sorted(there)}")


def upgrade_and_uninstall():
    """The package itself: an older version in a folder with a space, the upgrade without
    APPDIR, then the uninstall; what the programs wrote stays throughout."""
    parts = [int(p) for p in version.split(".")]
    last = max(i for i, p in enumerate(parts) if p > 0)
    parts[last] -= 1
    older_version = ".".join(map(str, parts))
    older_stage = os.path.join(work, "older-files")
    os.makedirs(older_stage)
    for program in INSTALLED.values():
        with open(os.path.join(extracted, program), "rb") as f:
            data = f.read()
        # Bytes after the last section: Windows loads the program as before.
        with open(os.path.join(older_stage, program), "wb") as f:
            f.write(data + b"\0older build\0")
    older = os.path.join(work, "older.msi")
    run([os.path.join(source_dir, "tools", "dist", "make-msi.sh"), arch, older_version, older_stage, older])

    appdir = "C:\\Cliente Velpra\\"
    folder = prefix.host_path(appdir)
    status = msiexec("/i", windows(older), "APPDIR=" + appdir)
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

    status = msiexec("/i", windows(msi))
    products, listed, kept = state()
    expect("upgrade: exit status, products, listed, folder kept", (status, products, listed, kept),
           (0, [f"{version}|Velpra ({bits} bits)|Velpra"],
            [f"Velpra ({bits} bits)|{version}|Velpra|{appdir}"], appdir))
    if installed_files(folder) != files_of(extracted):
        problems.append(f"upgrade: the files in {appdir} are not the new package's")
    for default in ("Program Files", "Program Files (x86)"):
        if os.path.exists(os.path.join(prefix.drive_c, default, "Velpra")):
            problems.append(f"upgrade: installed into C:\\{default}\\Velpra, not into the older version's folder")
    if {p: d for p, d in contents(folder).items() if p not in INSTALLED} != user_files:
        problems.append("upgrade: the files the programs wrote changed")

    # The older package does not go back over the newer one.
    status = msiexec("/i", windows(older))
    products, listed, kept = state()
    if status == 0 or products != [f"{version}|Velpra ({bits} bits)|Velpra"] \
            or installed_files(folder) != files_of(extracted):
        problems.append(f"the older package over the newer: exit {status}, registered {products}")

    status = msiexec("/x", windows(msi))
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


def kestrin_writes_its_files():
    """The real Kestrin, started by the package: its three files in APPDIR\\Setup."""
    secret = "3550308ab"
    SECRETS.append(secret)
    appdir = "C:\\Cliente Velpra\\"
    folder = prefix.host_path(appdir)
    status = msiexec("/i", windows(msi), "APPDIR=" + appdir, "SERVIDOR=srv01.example", "CHAVE=" + secret)
    expect("install with SERVIDOR and CHAVE: exit status", status, 0)
    setup = os.path.join(folder, "Setup")
    config = os.path.join(setup, "Config.cfg")
    wanted = ("Host=srv01.example\r\nUseProxy=True\r\nProjeto=Tessaluna\r\n"
              "PastaAtualizacao=C:\\Cliente Velpra\\Setup\\Atualizacao\r\n"
              "PastaAplicacao=C:\\Cliente Velpra\r\n").encode("cp1252")
    got = open(config, "rb").read() if os.path.exists(config) else None
    expect("Kestrin's Config.cfg", got, wanted)
    # The two INI files as the private-profile functions write them; only the values matter.
    for name, section, key, value in (("ParametrosLocais.ini", "Conexao", "IdMunicipio", secret),
                                      ("Servidores.ini", "DataSnapServer1", "Host", "srv01.example")):
        path = os.path.join(setup, name)
        entries, current = {}, None
        if os.path.exists(path):
            for line in open(path, encoding="cp1252").read().splitlines():
                if line.startswith("[") and line.endswith("]"):
                    current = line[1:-1]
                elif "=" in line:
                    entries[(current, line.split("=", 1)[0])] = line.split("=", 1)[1]
        if entries != {(section, key): value}:
            problems.append(masked(f"Kestrin's {name}: {entries}, wanted [{section}] {key}={value}"))
    written = {p: d for p, d in contents(folder).items() if p not in INSTALLED}
    status = msiexec("/x", windows(msi))
    if status != 0 or installed_files(folder) or contents(folder) != written:
        problems.append(f"uninstall after Kestrin wrote its files: exit {status}, left "
                        f"{sorted(contents(folder))}, wanted {sorted(written)}")

    # A blank address: Kestrin refuses it (status 2), the install fails, nothing is written.
    appdir = "C:\\Cliente Branco\\"
    folder = prefix.host_path(appdir)
    status = msiexec("/i", windows(msi), "APPDIR=" + appdir, "SERVIDOR= ", "CHAVE=" + secret)
    products, listed, _ = state()
    left = sorted(contents(folder)) if os.path.isdir(folder) else []
    if status == 0 or products or left != [os.path.join("Setup", "kestrin.log")]:
        problems.append(f"install with a blank SERVIDOR: exit {status}, registered {products}, "
                        f"left {left} (wanted Kestrin's log alone)")


prefix.start()
try:
    if mode == "install":
        stand_in_cases()
        day_logs = upgrade_and_uninstall()
    else:
        kestrin_writes_its_files()
finally:
    prefix.stop()
if problems:
    sys.exit(masked("\n".join(problems)))
if mode == "install":
    print(f"{os.path.basename(msi)} under Wine: Kestrin started as its command line says, its "
          f"exit status deciding; upgraded in place, uninstalled; {day_logs[0]} and Kestrin's "
          "files kept")
else:
    print(f"{os.path.basename(msi)} under Wine: Kestrin wrote its three files; a blank server "
          "failed the install")
