#!/bin/sh
# The native install rules, checked from outside the tree:
#   install_test.sh install BUILD_DIR WORK_DIR VERSION
#       cmake --install into WORK_DIR/prefix, then a tiny project finds the library there
#       once through find_package(velpra) and once through pkg-config, and runs.
#   install_test.sh deb BUILD_DIR WORK_DIR VERSION
#       cpack makes the .deb, dpkg unpacks it into a scratch root (its own database), lists
#       its files, and the same two clients build and run against the scratch root.
set -eu
mode=$1 build=$2 work=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# check_clients PREFIX: both ways of finding the library, built and run.
check_clients() {
  prefix=$1
  wanted="ConfiguraTaxaSerial=6
ImprimeCodigoBarrasPLESSEY=-1
FechaPorta=0"
  cmake -S "$here/consumer" -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/consumer-cmake.log" 2>&1 \
    || { cat "$work/consumer-cmake.log"; fail "find_package(velpra) did not configure"; }
  grep -q "velpra_DIR:PATH=$prefix/" "$work/consumer-cmake/CMakeCache.txt" \
    || fail "find_package(velpra) found another copy: $(grep velpra_DIR "$work/consumer-cmake/CMakeCache.txt")"
  cmake --build "$work/consumer-cmake" > "$work/consumer-build.log" 2>&1 \
    || { cat "$work/consumer-build.log"; fail "the find_package client did not build"; }
  got=$(LD_LIBRARY_PATH="$libdir" "$work/consumer-cmake/consumer")
  [ "$got" = "$wanted" ] || fail "the find_package client printed: $got"
  ldd_out=$(LD_LIBRARY_PATH="$libdir" ldd "$work/consumer-cmake/consumer")
  echo "$ldd_out" | grep -q "libvelpra.so => $libdir/libvelpra.so" || fail "client loaded: $ldd_out"

  pc_dir=$(dirname "$(find "$prefix" -name velpra.pc)")
  [ "$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion velpra)" = "$version" ] \
    || fail "pkg-config --modversion velpra: $(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion velpra)"
  flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs velpra)
  # shellcheck disable=SC2086
  cc "$here/consumer/main.c" $flags -o "$work/consumer-pc" || fail "cc with pkg-config flags: $flags"
  got=$(LD_LIBRARY_PATH="$libdir" "$work/consumer-pc")
  [ "$got" = "$wanted" ] || fail "the pkg-config client printed: $got"
  echo "clients of $prefix: find_package and pkg-config ($flags) build and run"
}

case $mode in
  install)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" > "$work/install.log" \
      || { cat "$work/install.log"; fail "cmake --install"; }
    libdir=$(dirname "$(find "$prefix" -name libvelpra.so)")
    for f in include/velpra.h lib/cmake/velpra/velpraConfig.cmake lib/cmake/velpra/velpraConfigVersion.cmake \
             lib/cmake/velpra/velpraTargets.cmake lib/pkgconfig/velpra.pc lib/libvelpra.so; do
      [ -f "$prefix/$f" ] || fail "not installed: $f"
    done
    cmp -s "$prefix/include/velpra.h" "$here/../../include/velpra.h" || fail "installed velpra.h differs"
    check_clients "$prefix"
    ;;
  deb)
    (cd "$build" && cpack -G DEB -B "$work/cpack") > "$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
    deb=$(find "$work/cpack" -maxdepth 1 -name "velpra_${version}_*.deb")
    [ -n "$deb" ] || fail "no velpra_${version}_*.deb in $work/cpack: $(ls "$work/cpack")"
    dpkg-deb -f "$deb" Package Version Depends
    dpkg-deb -f "$deb" Depends | grep -q libqrencode || fail "the .deb does not depend on libqrencode"
    root=$work/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : > "$root/var/lib/dpkg/status"
    # The scratch root has no other packages, so the run-time dependencies are not checked
    # there (the host has them); and it has no shell, so the package is unpacked, not
    # configured: configuring only runs ldconfig, which a scratch root does not need.
    dpkg --root="$root" --force-depends --force-not-root --unpack "$deb" > "$work/dpkg.log" 2>&1 \
      || { cat "$work/dpkg.log"; fail "dpkg --unpack into the scratch root"; }
    dpkg --root="$root" -s velpra | grep -qx "Status: install ok unpacked" \
      || fail "dpkg does not know velpra in the scratch root: $(dpkg --root="$root" -s velpra 2>&1)"
    echo "files of the installed package:"
    dpkg --root="$root" -L velpra | tee "$work/files.txt"
    for f in /usr/include/velpra.h /usr/lib/libvelpra.so /usr/lib/pkgconfig/velpra.pc \
             /usr/lib/cmake/velpra/velpraConfig.cmake /usr/lib/cmake/velpra/velpraTargets.cmake; do
      grep -qx "$f" "$work/files.txt" || fail "the package does not list $f"
      [ -f "$root$f" ] || fail "$f is listed but not in the scratch root"
    done
    readelf -S "$root/usr/lib/libvelpra.so" | grep -q '\.debug_info' && fail "the packaged library keeps its debug information"
    libdir=$root/usr/lib
    check_clients "$root/usr"
    ;;
  *) fail "unknown mode $mode" ;;
esac
