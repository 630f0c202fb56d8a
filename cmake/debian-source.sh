#!/bin/sh
# debian-source.sh PACKAGE DEST
# Puts the original upstream tarball of the Debian source package PACKAGE (the version apt
# would fetch) into DEST, checks its sha256 against the package index and prints its path.
# A verified copy already in DEST is reused, so a second configure needs no network.
set -eu
pkg=$1
dest=$2
mkdir -p "$dest"
cd "$dest"

fail() {
  echo "debian-source.sh: $pkg: $*" >&2
  exit 1
}

# The tarball's name for the candidate version; asked from an empty folder, because apt
# leaves out files that are already present.
probe=$(mktemp -d)
orig=$(cd "$probe" && apt-get source --print-uris "$pkg" 2>/dev/null |
       awk '$2 ~ /\.orig\.tar\./ { print $2; exit }') || true
rmdir "$probe"
[ -n "$orig" ] || fail "no source package known to apt; a deb-src entry and 'apt-get update' are needed (./run deps sets both up)"

expected=$(apt-cache showsrc "$pkg" |
           awk -v f="$orig" '/^Checksums-Sha256:/ { s = 1; next } /^[^ ]/ { s = 0 } s && $3 == f { print $1; exit }')
[ -n "$expected" ] || fail "the package index gives no sha256 for $orig"

matches() { [ -f "$orig" ] && [ "$(sha256sum "$orig" | cut -d' ' -f1)" = "$expected" ]; }

if ! matches; then
  rm -f "$orig"
  # apt-get also fetches the Debian packaging, and exits non-zero when that part is missing
  # from the registry (qrencode's is); only the original tarball is used, checked below.
  apt-get source --download-only "$pkg" >download.log 2>&1 || true
  [ -f "$orig" ] || fail "download failed, see $dest/download.log"
  matches || { rm -f "$orig"; fail "sha256 of $orig differs from the package index"; }
fi
echo "$dest/$orig $expected"
