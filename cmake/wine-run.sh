#!/bin/sh
# Runs a Windows program under Wine in the build tree's own prefix, never the user's.
# The prefix is VELPRA_WINEPREFIX when set (CTest sets it), else <build>/wineprefix for the
# build found from the current directory upwards.
#   wine-run.sh PROGRAM.exe ARGS...   run a program
#   wine-run.sh --boot                create the prefix (once) and wait until it is ready
#
# The Wine loader comes from the file wine-loader beside the prefix, which the build
# writes: the `wine` script for the 32-bit build, Wine's 64-bit loader itself for the
# 64-bit build. The `wine` script prefers the 32-bit loader whenever it is installed, and
# on a machine that cannot start 32-bit programs that loader fails ("Exec format error")
# even for a 64-bit program; the 64-bit loader then needs WINELOADER pointing at itself.
if [ -z "${VELPRA_WINEPREFIX:-}" ]; then
  d=$PWD
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  VELPRA_WINEPREFIX=$d/wineprefix
fi
export WINEPREFIX="$VELPRA_WINEPREFIX"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
loader=wine
if [ -f "$(dirname "$WINEPREFIX")/wine-loader" ]; then
  read -r loader < "$(dirname "$WINEPREFIX")/wine-loader"
fi
if [ "$loader" != wine ]; then
  export WINELOADER="$loader"
fi

if [ "${1:-}" = --boot ]; then
  # A prefix that finished booting once is reused: booting costs 10 to 20 seconds.
  [ -f "$WINEPREFIX/.velpra-ready" ] && exit 0
  "$loader" wineboot.exe -i && wineserver -w && touch "$WINEPREFIX/.velpra-ready"
  exit $?
fi
exec "$loader" "$@"
