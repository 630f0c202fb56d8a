#!/usr/bin/env bash
# Builds the Windows Installer package of one bitness from velpra.wxs with wixl (Debian's
# msitools package `wixl`), then sets in its tables what wixl cannot say (with msibuild).
#   make-msi.sh x86|x64 VERSION FILES_DIR OUT.msi
# FILES_DIR holds velpra.dll, velpra.exe, kestrin.exe and kestrin-mailsetup.exe as they are
# to be installed (stripped, signed when signing), kestrin-setup.dll, the package's custom
# actions, and LICENCAS.txt and LEIAME.txt.
set -euo pipefail
arch=$1 version=$2 files=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
case $arch in x86|x64) ;; *) echo "make-msi: arch is x86 or x64, not '$arch'" >&2; exit 2 ;; esac
for f in velpra.dll velpra.exe kestrin.exe kestrin-mailsetup.exe kestrin-setup.dll LICENCAS.txt LEIAME.txt; do
  [ -f "$files/$f" ] || { echo "make-msi: missing $files/$f" >&2; exit 1; }
done

# The upgrade codes never change: they are how a newer package finds the one it replaces.
# One per bitness, as a 32-bit and a 64-bit client application may share a workstation.
case $arch in
  x86) upgrade_code=944B5295-4F11-4DA9-978F-BC37FBA1A698 ;;
  x64) upgrade_code=6EA09DA7-530D-423F-BF1C-0DBA69E80DC2 ;;
esac
# Each version is a new product of the same upgrade line: its product code is derived from
# the upgrade code and the version, so a rebuild of one version gives the same product.
product_code=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), "Velpra " + sys.argv[2])).upper())' \
  "$upgrade_code" "$version")

# Who to ask, for the installed programs list: the project's contact, as the Linux package
# gives it (cmake/Install.cmake), and a link that writes to it.
contact=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$here/../../cmake/Install.cmake")
[ -n "$contact" ] || { echo "make-msi: no CPACK_PACKAGE_CONTACT in cmake/Install.cmake" >&2; exit 1; }
address=${contact##*<}
help_link=mailto:${address%>}

# wixl takes a source file's path relative to its working folder (an absolute one fails),
# so the icon is copied beside the programs for the build.
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
cp "$here/velpra.ico" "$files/velpra.ico"
trap 'rm -f "$files/velpra.ico"' EXIT
(cd "$files" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D UpgradeCode="$upgrade_code" \
  -D ProductCode="$product_code" -D Contact="$contact" -D HelpLink="$help_link" -D SourceDir=. \
  -o "$out" "$here/velpra.wxs")

# The programs' versions, from their version resources (VS_FIXEDFILEINFO), into the File
# table: without them Windows Installer treats the programs as unversioned files, keeps
# one that was changed on disk, and cannot tell an older version from a newer one.
versions=()
for f in velpra.dll velpra.exe kestrin.exe kestrin-mailsetup.exe; do
  v=$(python3 - "$files/$f" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit(f"make-msi: {sys.argv[1]} has no version resource")
ms, ls = struct.unpack_from("<II", data, at + 8)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
) || exit 1
  versions+=(-q "UPDATE \`File\` SET \`Version\` = '$v', \`Language\` = '1046' WHERE \`FileName\` = '$f'"
             -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = '${f//-/_}'")
done

# Permissions (MsiLockPermissionsEx, SDDL): the four programs may be read and run by users
# but changed, replaced or deleted only by administrators and the system account, as
# Kestrin may run as the system account under Group Policy and Intune. Users may add files
# to APPDIR\Setup, and change the files created there after the install (Kestrin's three
# settings files, kestrin.log, the crash reports), but not delete or rename the programs.
#   0x1200a9 read and run; 0x1200ab that and create files (a folder); 0x1301bf change
#   (read, write, delete), inherited by new files only (OI IO); P: nothing inherited from
#   above.
program_sddl='D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)'
setup_sddl='D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ab;;;BU)(A;OIIO;0x1301bf;;;BU)'
idt=$(mktemp -d)
trap 'rm -f "$files/velpra.ico"; rm -rf "$idt"' EXIT
{
  printf 'MsiLockPermissionsEx\tLockObject\tTable\tSDDL\tCondition\r\n'
  printf 's72\ts72\ts32\tl0\tS255\r\n'
  printf 'MsiLockPermissionsEx\tMsiLockPermissionsEx\r\n'
  for f in velpra.dll velpra.exe kestrin.exe kestrin_mailsetup.exe; do
    printf 'Lock_%s\t%s\tFile\t%s\t\r\n' "$f" "$f" "$program_sddl"
  done
  printf 'Lock_SETUPDIR\tSETUPDIR\tCreateFolder\t%s\t\r\n' "$setup_sddl"
} >"$idt/MsiLockPe.idt"

# wixl reads HideTarget but never sets it: without it Windows Installer may write the
# Kestrin action's data, access key included, into a verbose log. (0x2000 is
# msidbCustomActionTypeHideTarget.) The public properties of the command line are listed as
# secure, so that they reach the installer service in a managed install; wixl lists only
# the two upgrade properties of its own. Then the file versions, and the permissions table,
# which wixl does not know.
msibuild "$out" \
  -q "UPDATE \`CustomAction\` SET \`Type\` = 9217 WHERE \`Action\` = 'ConfigureKestrin' AND \`Type\` = 1025" \
  -q "UPDATE \`Property\` SET \`Value\` = 'APPDIR;CHAVE;CHAVEVAZIA;SERVIDOR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'" \
  "${versions[@]}"
msibuild "$out" -i "$idt/MsiLockPe.idt"
# A quiet UPDATE that matched nothing (wixl changed its numbers) must not pass unnoticed.
actions=$(msiinfo export "$out" CustomAction)
grep -q $'^ConfigureKestrin\t9217\tKestrinSetup\tConfigureKestrin' <<< "$actions" \
  || { echo "make-msi: the Kestrin action of $out is not deferred, impersonated and hidden" >&2; exit 1; }
# The texts beside the programs (LICENCAS.txt, LEIAME.txt) are unversioned files, as
# Windows Installer expects of text; only the programs must carry a version.
if msiinfo export "$out" File | awk -F'\t' 'NR > 3 && $5 == "" && $3 ~ /\.(exe|dll)$/' | grep -q .; then
  echo "make-msi: a program of $out has no version in the File table" >&2
  exit 1
fi
echo "$(basename "$out"): product code {$product_code}, upgrade code {$upgrade_code}"
