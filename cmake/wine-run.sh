#!/bin/sh
# Runs a Windows program under Wine in the build tree's own prefix, never the user's.
# The prefix is VELPRA_WINEPREFIX when set (CTest sets it), else build/windows/wineprefix
# found from the current directory upwards.
#   wine-run.sh PROGRAM.exe ARGS...   run a program
#   wine-run.sh --boot                create the prefix and wait until it is ready
if [ -z "${VELPRA_WINEPREFIX:-}" ]; then
  d=$PWD
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  VELPRA_WINEPREFIX=$d/wineprefix
fi
export WINEPREFIX="$VELPRA_WINEPREFIX"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${1:-}" = --boot ]; then
  wineboot -i && wineserver -w
  exit $?
fi
exec wine "$@"
