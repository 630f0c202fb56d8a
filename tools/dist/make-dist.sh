#!/usr/bin/env bash
# Packs what a Windows integrator receives, from finished builds of the windows and
# windows64 presets, into OUT_DIR:
#   velpra-<version>-windows.zip   each processor has its own folder (a client process loads
#       the DLL of its own bitness): 32-bit/ and 64-bit/, each with the DLL, its .def, both
#       import libraries and the command-line tool that loads that DLL. The programs are the
#       32-bit ones, which run on both.
#   velpra-<version>-x86.msi, velpra-<version>-x64.msi   the Windows Installer packages
#       (make-msi.sh): velpra.dll and velpra.exe of that bitness into APPDIR, Kestrin's two
#       programs of that bitness into APPDIR\Setup.
#       LICENCAS.txt gives the licences of the libraries and fonts built into the four
#       programs, with their texts taken from the very sources the 64-bit build compiled, or
#       for the compiler's own runtime (MinGW-w64, winpthreads, libstdc++ and libgcc) from the
#       copyright files of the installed Debian packages. The packages install LICENCAS.txt
#       and LEIAME.txt into APPDIR beside velpra.dll.
#   velpra-<version>-relink.zip   the relink kit (make-relink-kit.py): the objects and
#       static libraries that make velpra.dll and velpra.exe of each bitness, except
#       libqrencode (GNU LGPL 2.1, linked in statically), and relink.sh, which links them
#       against a libqrencode.a built from its source (RELINK-LEIAME.txt.in says how).
#   velpra-<version>-windows-debug/32-bit/ and 64-bit/   the debug information of every
#       program and DLL of the zip and the packages (NAME.debug), which they are shipped
#       without; each shipped file names its own in a debug link, to resolve crash addresses.
# Every .exe, .dll and .msi is signed with osslsigncode when VELPRA_SIGN_PFX names a PKCS#12
# code-signing certificate (VELPRA_SIGN_PASSWORD its password, if any), time-stamped only
# when VELPRA_SIGN_TIMESTAMP names an RFC 3161 time-stamp server. Tools: zip from Python,
# wixl and msibuild (Debian's wixl and msitools), osslsigncode.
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

# The programs and DLLs, as each build leaves them in package/ without debug information
# (cmake/Install.cmake), with NAME.debug beside the build.
programs=(velpra.dll velpra.exe kestrin.exe kestrin-mailsetup.exe kestrin-setup.dll)
# Where each file of the zip comes from, as "place in the zip|file"; the programs come from
# the staging folder, where they are signed.
stage=$out/$name-stage
files=(
  "include/velpra.h|$root/include/velpra.h"
  "kestrin.exe|$stage/32/kestrin.exe"
  "kestrin-mailsetup.exe|$stage/32/kestrin-mailsetup.exe"
  "pascal/Velpra.pas|$root/bindings/pascal/Velpra.pas"
  "examples/c/recibo.c|$root/examples/c/recibo.c"
  "LEIAME.txt|$root/tools/dist/LEIAME.txt.in"
  "LICENCAS.txt|$stage/LICENCAS.txt"
)
# The licence texts appended to LICENCAS.txt, as "title|file|lines": the whole file, or the
# lines FIRST,LAST of a source file whose opening comment holds the licence. The libraries'
# own sources are the ones cmake/DebianSourceDeps.cmake unpacked for the 64-bit build.
deps=$build64/deps-build
licences=(
  "FreeType (FreeType License, FTL)|$deps/freetype/src/velpra_dep_freetype_build/docs/FTL.TXT|"
  "libpng|$deps/libpng1.6/src/velpra_dep_png_build/LICENSE|"
  "zint (libzint)|$deps/zint/src/velpra_dep_zint_build/backend/zint.h|3,29"
  "libqrencode (GNU LGPL 2.1)|$deps/qrencode/src/velpra_dep_qrencode_build/COPYING|"
  "libzip|$deps/libzip/src/velpra_dep_zip_build/LICENSE|"
  "libcurl|$deps/curl/src/velpra_dep_curl_build/COPYING|"
  "zlib|/usr/x86_64-w64-mingw32/include/zlib.h|4,23"
  "MinGW-w64 runtime and winpthreads (Debian package mingw-w64)|/usr/share/doc/mingw-w64-common/copyright|"
  "libstdc++ and libgcc: GCC Runtime Library Exception (Debian package gcc-mingw-w64)|/usr/share/doc/gcc-mingw-w64-base/copyright|/^The following runtime libraries are licensed/,/^requirements of the license of GCC/"
  "Fontes misc-fixed (xfonts-base)|/usr/share/doc/xfonts-base/copyright|"
)
needed=()
for bits in 32 64; do
  build=$build32
  [ "$bits" = 64 ] && build=$build64
  files+=(
    "$bits-bit/velpra.dll|$stage/$bits/velpra.dll"
    "$bits-bit/velpra.def|$build/package/velpra.def"
    "$bits-bit/velpra.lib|$build/velpra.lib"
    "$bits-bit/libvelpra.dll.a|$build/package/libvelpra.dll.a"
    "$bits-bit/velpra.exe|$stage/$bits/velpra.exe"
  )
  for program in "${programs[@]}"; do
    needed+=("$build/package/$program" "$build/$program.debug" "$build/$program")
  done
done
for entry in "${files[@]}"; do
  case ${entry#*|} in "$stage"/*) ;; *) needed+=("${entry#*|}") ;; esac
done
for entry in "${licences[@]}"; do
  entry=${entry#*|}
  needed+=("${entry%|*}")
done
for file in "${needed[@]}"; do
  [ -f "$file" ] || { echo "make-dist: missing $file (build the windows and windows64 presets first)" >&2; exit 1; }
done

# Signing is all or nothing: a password or a time-stamp server without a certificate is a
# mistake, not a wish for an unsigned package.
sign=${VELPRA_SIGN_PFX:-}
if [ -z "$sign" ] && { [ -n "${VELPRA_SIGN_PASSWORD:-}" ] || [ -n "${VELPRA_SIGN_TIMESTAMP:-}" ]; }; then
  echo "make-dist: VELPRA_SIGN_PASSWORD or VELPRA_SIGN_TIMESTAMP given without VELPRA_SIGN_PFX" >&2
  exit 2
fi
if [ -n "$sign" ]; then
  [ -f "$sign" ] || { echo "make-dist: VELPRA_SIGN_PFX names no file: $sign" >&2; exit 1; }
  command -v osslsigncode >/dev/null || { echo "make-dist: osslsigncode is not installed" >&2; exit 1; }
fi
signed=0

# sign_file FILE: signs FILE in place. The password reaches osslsigncode through a pipe
# (-readpass), never on its command line, where any user's `ps` would show it.
sign_file() {
  local file=$1 args=(sign -pkcs12 "$sign" -h sha256 -n "Velpra $version")
  if [ -n "${VELPRA_SIGN_TIMESTAMP:-}" ]; then args+=(-ts "$VELPRA_SIGN_TIMESTAMP"); fi
  local result=0 log
  if [ -n "${VELPRA_SIGN_PASSWORD:-}" ]; then
    log=$(osslsigncode "${args[@]}" -readpass <(printf '%s' "$VELPRA_SIGN_PASSWORD") \
      -in "$file" -out "$file.signed" 2>&1) || result=$?
  else
    log=$(osslsigncode "${args[@]}" -in "$file" -out "$file.signed" 2>&1) || result=$?
  fi
  if [ "$result" -ne 0 ]; then
    rm -f "$file.signed"
    echo "make-dist: osslsigncode could not sign $file:" >&2
    printf '%s\n' "$log" >&2
    exit 1
  fi
  mv "$file.signed" "$file"
  signed=$((signed + 1))
}

mkdir -p "$out"
rm -rf "${out:?}/$name" "$out/$name.zip" "$out/$name-debug" "$stage" \
  "$out/velpra-$version-x86.msi" "$out/velpra-$version-x64.msi"
for bits in 32 64; do
  build=$build32
  [ "$bits" = 64 ] && build=$build64
  mkdir -p "$out/$name-debug/$bits-bit" "$stage/$bits"
  for program in "${programs[@]}"; do
    cp "$build/$program.debug" "$out/$name-debug/$bits-bit/"
    cp "$build/package/$program" "$stage/$bits/"
    if [ -n "$sign" ]; then sign_file "$stage/$bits/$program"; fi
    printf '%s-bit/%-22s %9d bytes built, %9d shipped\n' "$bits" "$program" \
      "$(stat -c %s "$build/$program")" "$(stat -c %s "$stage/$bits/$program")"
  done
done

# LICENCAS.txt: the list, then each text under its title.
{
  sed "s/@VERSION@/$version/" "$root/tools/dist/LICENCAS.txt.in"
  for entry in "${licences[@]}"; do
    IFS='|' read -r title file lines <<<"$entry"
    printf '\n\n%s\n%s\n\n' "$title" "$(printf '%s' "$title" | sed 's/./-/g')"
    if [ -n "$lines" ]; then sed -n "${lines}p" "$file"; else cat "$file"; fi
  done
} >"$stage/LICENCAS.txt"

# The text files go out with CR LF line ends and in Windows-1252, as Notepad and the
# Windows compilers read them on every Windows version; LEIAME.txt with the version in.
# The packages install the same two texts as the zip holds (staged for make-msi.sh).
for bits in 32 64; do
  python3 "$root/tools/dist/windows-text.py" "$version" "$root/tools/dist/LEIAME.txt.in" "$stage/$bits/LEIAME.txt"
  python3 "$root/tools/dist/windows-text.py" "$version" "$stage/LICENCAS.txt" "$stage/$bits/LICENCAS.txt"
done
python3 - "$root/tools/dist" "$out/$name.zip" "$name" "$version" "${files[@]}" <<'PY'
import sys, zipfile
sys.path.insert(0, sys.argv[1])
from importlib import import_module
windows_text = import_module("windows-text").windows_text
target, top, version, *entries = sys.argv[2:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for entry in entries:
        place, source = entry.split("|", 1)
        data = open(source, "rb").read()
        if place.endswith((".txt", ".h", ".def", ".pas", ".c")):
            data = windows_text(data, version if place == "LEIAME.txt" else None)
        z.writestr(zipfile.ZipInfo.from_file(source, top + "/" + place), data,
                   zipfile.ZIP_DEFLATED)
PY

rm -f "$out/velpra-$version-relink.zip"
python3 "$root/tools/dist/make-relink-kit.py" "$version" "$build32" "$build64" \
  "$root/tools/dist/RELINK-LEIAME.txt.in" "$out/velpra-$version-relink.zip"

for arch in x86 x64; do
  bits=32
  [ "$arch" = x64 ] && bits=64
  msi=$out/velpra-$version-$arch.msi
  "$root/tools/dist/make-msi.sh" "$arch" "$version" "$stage/$bits" "$msi"
  if [ -n "$sign" ]; then sign_file "$msi"; fi
done
rm -rf "$stage"

echo "wrote $out/$name.zip, velpra-$version-relink.zip, velpra-$version-x86.msi and velpra-$version-x64.msi (debug information in $out/$name-debug/)"
if [ -n "$sign" ]; then
  echo "signed $signed files (every .exe and .dll of the zip and the packages, and both packages)" \
       "with $(basename "$sign"), ${VELPRA_SIGN_TIMESTAMP:+time-stamped by $VELPRA_SIGN_TIMESTAMP}${VELPRA_SIGN_TIMESTAMP:-without a time stamp}"
else
  echo "nothing signed: no code-signing certificate given (VELPRA_SIGN_PFX, VELPRA_SIGN_PASSWORD)"
fi
