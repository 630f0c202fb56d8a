#!/bin/sh
# Runs a Windows program under Wine in the build tree's own prefix, never the user's.
# The prefix is VELPRA_WINEPREFIX when set (CTest sets it), else <build>/wineprefix for the
# build found from the current directory upwards.
#   wine-run.sh PROGRAM.exe ARGS...   run a program
#   wine-run.sh --boot                create the prefix (once) and wait until it is ready
#   wine-run.sh --serve               keep one Wine server running for the prefix until --stop
#   wine-run.sh --stop                stop the prefix's Wine server and its programs
#   wine-run.sh --wait                wait until the prefix's Wine server has ended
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
# VELPRA_I386_EMULATION (set by ./run where the kernel refuses 32-bit programs) starts the
# 32-bit loader through qemu-i386, in a namespace of its own (i386-emulation.sh).
emulate=
if [ -n "${VELPRA_I386_EMULATION:-}" ] && [ "$loader" = wine ]; then
  emulate="$(dirname "$0")/i386-emulation.sh"
fi

# `wineserver -w` returns while the server process is still ending (about 0.7 s here,
# writing the registry); a program started then meets a dying server. The server is gone
# once no process works in its folder, which Wine names after the prefix's device and inode.
server_gone() {
  id=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  i=0
  while [ $i -lt 1200 ]; do
    busy=
    for cwd in /proc/[0-9]*/cwd; do
      case "$(readlink "$cwd" 2>/dev/null)" in */"$id") busy=1; break ;; esac
    done
    [ -z "$busy" ] && return 0
    sleep 0.05
    i=$((i + 1))
  done
  echo "wine-run.sh: the Wine server of $WINEPREFIX did not end within 60 s" >&2
  return 1
}

if [ "${1:-}" = --wait ]; then
  [ -d "$WINEPREFIX" ] || exit 0
  wineserver -w
  server_gone
  exit $?
fi
if [ "${1:-}" = --boot ]; then
  # A prefix that finished booting once is reused: booting costs 10 to 20 seconds.
  [ -f "$WINEPREFIX/.velpra-ready" ] && exit 0
  ${emulate:+"$emulate"} "$loader" wineboot.exe -i && wineserver -w && server_gone && touch "$WINEPREFIX/.velpra-ready"
  exit $?
fi
if [ "${1:-}" = --serve ]; then
  # A Wine server ends a few seconds after its last program; a program that starts at that
  # very moment dies with "wine client error:0: recvmsg: Connection reset by peer". Tests
  # start programs one after another for minutes, so they share one server that stays.
  # The server and the programs Wine starts for the prefix (services, desktop) outlive the
  # test that starts them and would hold CTest's output pipes open: they get /dev/null.
  # Exit status 2 means a server already runs for this prefix; it is kept.
  wineserver -p </dev/null >/dev/null 2>&1 || [ $? -eq 2 ] || exit 1
  exec ${emulate:+"$emulate"} "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1
fi
if [ "${1:-}" = --stop ]; then
  # Stopping writes the prefix's registry to disk. No server left to stop is no failure.
  [ -d "$WINEPREFIX" ] || exit 0
  wineserver -k 2>/dev/null || true
  server_gone
  exit $?
fi
exec ${emulate:+"$emulate"} "$loader" "$@"
