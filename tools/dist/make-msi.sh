#!/usr/bin/env bash
# Builds the Windows Installer package of one bitness from velpra.wxs with wixl (Debian's
# msitools package `wixl`), then sets in its tables what wixl cannot say (with msibuild).
#   make-msi.sh x86|x64 VERSION FILES_DIR OUT.msi
# FILES_DIR holds velpra.dll, velpra.exe, kestrin.exe and kestrin-mailsetup.exe as they are
# to be installed (stripped, signed when signing), and LICENCAS.txt and LEIAME.txt.
set -euo pipefail
arch=$1 version=$2 files=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
case $arch in x86|x64) ;; *) echo "make-msi: arch is x86 or x64, not '$arch'" >&2; exit 2 ;; esac
for f in velpra.dll velpra.exe kestrin.exe kestrin-mailsetup.exe LICENCAS.txt LEIAME.txt; do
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

# wixl takes a source file's path relative to its working folder (an absolute one fails).
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
(cd "$files" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D UpgradeCode="$upgrade_code" \
  -D ProductCode="$product_code" -D SourceDir=. -o "$out" "$here/velpra.wxs")

# wixl reads HideTarget but never sets it: without it Windows Installer may write the
# command line, access key included, into a verbose log. (0x2000 is
# msidbCustomActionTypeHideTarget.) The public properties of the command line are listed as
# secure, so that they reach the installer service in a managed install; wixl lists only
# the two upgrade properties of its own.
msibuild "$out" \
  -q "UPDATE \`CustomAction\` SET \`Type\` = 9234 WHERE \`Action\` = 'ConfigureKestrin' AND \`Type\` = 1042" \
  -q "UPDATE \`Property\` SET \`Value\` = 'APPDIR;CHAVE;SERVIDOR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'"
# A quiet UPDATE that matched nothing (wixl changed its numbers) must not pass unnoticed.
actions=$(msiinfo export "$out" CustomAction)
grep -q $'^ConfigureKestrin\t9234\tkestrin.exe\t' <<< "$actions" \
  || { echo "make-msi: the Kestrin action of $out is not deferred, impersonated and hidden" >&2; exit 1; }
echo "$(basename "$out"): product code {$product_code}, upgrade code {$upgrade_code}"
