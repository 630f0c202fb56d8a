#!/usr/bin/env bash
# Packs what a Windows integrator receives into OUT_DIR/velpra-<version>-windows.zip, from
# finished builds of the windows and windows64 presets. Each processor has its own folder
# (a client process loads the DLL of its own bitness): 32-bit/ and 64-bit/, each with the
# DLL, its .def, both import libraries and the command-line tool that loads that DLL. The programs are the 32-bit ones, which run on
# both. The debug information of each DLL is not in the zip: it goes beside it, into
# velpra-<version>-windows-debug/32-bit/ and 64-bit/, to resolve crash addresses.
#   make-dist.sh [OUT_DIR [BUILD_32 BUILD_64]]
#   (defaults: out/dist, build/windows, build/windows64)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/out/dist}
build32=${2:-$root/build/windows}
build64=${3:-$root/build/windows64}

# The one version of the tree.
version=$(sed -n 's/^project(Velpra VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "make-dist: no version in CMakeLists.txt" >&2; exit 1; }
name=velpra-$version-windows

# Where each file of the package comes from, as "place in the zip|file".
files=(
  "include/velpra.h|$root/include/velpra.h"
  "kestrin.exe|$build32/kestrin.exe"
  "kestrin-mailsetup.exe|$build32/kestrin-mailsetup.exe"
  "pascal/Velpra.pas|$root/bindings/pascal/Velpra.pas"
  "examples/c/recibo.c|$root/examples/c/recibo.c"
  "LEIAME.txt|$root/tools/dist/LEIAME.txt.in"
)
for bits in 32 64; do
  build=$build32
  [ "$bits" = 64 ] && build=$build64
  files+=(
    "$bits-bit/velpra.dll|$build/package/velpra.dll"
    "$bits-bit/velpra.def|$build/package/velpra.def"
    "$bits-bit/velpra.lib|$build/velpra.lib"
    "$bits-bit/libvelpra.dll.a|$build/package/libvelpra.dll.a"
    "$bits-bit/velpra.exe|$build/velpra.exe"
  )
done
for entry in "${files[@]}"; do
  [ -f "${entry#*|}" ] || { echo "make-dist: missing ${entry#*|} (build the windows and windows64 presets first)" >&2; exit 1; }
done

mkdir -p "$out"
rm -rf "${out:?}/$name" "$out/$name.zip" "$out/$name-debug"
for bits in 32 64; do
  build=$build32
  [ "$bits" = 64 ] && build=$build64
  [ -f "$build/velpra.dll.debug" ] || { echo "make-dist: missing $build/velpra.dll.debug" >&2; exit 1; }
  mkdir -p "$out/$name-debug/$bits-bit"
  cp "$build/velpra.dll.debug" "$out/$name-debug/$bits-bit/"
done

# The text files go out with CR LF line ends and in Windows-1252, as Notepad and the
# Windows compilers read them on every Windows version; LEIAME.txt with the version in.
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
