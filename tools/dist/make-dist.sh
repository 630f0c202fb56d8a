#!/usr/bin/env bash
# Packs what a Windows integrator receives into OUT_DIR/velpra-<version>-win32.zip, from a
# finished build of the windows preset. The debug information of velpra.dll is not in the
# zip: it goes beside it, into velpra-<version>-win32-debug/, to resolve crash addresses.
#   make-dist.sh [BUILD_DIR [OUT_DIR]]     (defaults: build/windows, out/dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
out=${2:-$root/out/dist}

# The one version of the tree.
version=$(sed -n 's/^project(Velpra VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "make-dist: no version in CMakeLists.txt" >&2; exit 1; }
name=velpra-$version-win32

# Where each file of the package comes from, as "place in the zip|file".
files=(
  "velpra.dll|$build/package/velpra.dll"
  "velpra.def|$root/velpra/api/velpra.def"
  "velpra.lib|$build/velpra.lib"
  "libvelpra.dll.a|$build/package/libvelpra.dll.a"
  "include/velpra.h|$root/include/velpra.h"
  "kestrin.exe|$build/kestrin.exe"
  "kestrin-mailsetup.exe|$build/kestrin-mailsetup.exe"
  "pascal/Velpra.pas|$root/bindings/pascal/Velpra.pas"
  "examples/c/recibo.c|$root/examples/c/recibo.c"
  "LEIAME.txt|$root/tools/dist/LEIAME.txt.in"
)
for entry in "${files[@]}"; do
  [ -f "${entry#*|}" ] || { echo "make-dist: missing ${entry#*|} (build the windows preset first)" >&2; exit 1; }
done
[ -f "$build/velpra.dll.debug" ] || { echo "make-dist: missing $build/velpra.dll.debug" >&2; exit 1; }

mkdir -p "$out"
rm -rf "${out:?}/$name" "$out/$name.zip" "$out/$name-debug"
mkdir -p "$out/$name-debug"
cp "$build/velpra.dll.debug" "$out/$name-debug/"

# The text files go out with CR LF line ends; LEIAME.txt in Windows-1252, as Notepad on
# every Windows version reads it, with the version filled in.
python3 - "$out/$name.zip" "$name" "$version" "${files[@]}" <<'PY'
import sys, zipfile
target, top, version, *entries = sys.argv[1:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for entry in entries:
        place, source = entry.split("|", 1)
        data = open(source, "rb").read()
        if place.endswith((".txt", ".h", ".def", ".pas", ".c")):
            text = data.decode("utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
            if place == "LEIAME.txt":
                text = text.replace("@VERSION@", version)
            data = text.encode("cp1252")
        z.writestr(zipfile.ZipInfo.from_file(source, top + "/" + place), data,
                   zipfile.ZIP_DEFLATED)
PY
echo "wrote $out/$name.zip (debug information in $out/$name-debug/)"
