#!/usr/bin/env bash
# The long soak (opt-in): 100,000 calls against the virtual printer with a rotation every
# 10,000, then 1,000 load/unload cycles with a port open, on the native build; with
# --windows also the 32-bit Windows build under Wine (in its build's own prefix), with
# --windows64 the 64-bit one (for machines that cannot run 32-bit programs).
#   tests/reliability/soak.sh [--windows|--windows64]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
export VELPRA_SOAK_CALLS=${VELPRA_SOAK_CALLS:-100000} VELPRA_SOAK_ROTATE_EVERY=${VELPRA_SOAK_ROTATE_EVERY:-10000}
export VELPRA_LOAD_CYCLES=${VELPRA_LOAD_CYCLES:-1000}
status=0
for t in reliability_soak_test reliability_load_cycles_test; do
  echo "== native $t"
  (cd build/native/tests/reliability && "./$t") || status=1
done
case "${1:-}" in
  --windows) preset=windows ;;
  --windows64) preset=windows64 ;;
  "") preset= ;;
  *) echo "usage: tests/reliability/soak.sh [--windows|--windows64]" >&2; exit 2 ;;
esac
if [ -n "$preset" ]; then
  for t in reliability_soak_test reliability_load_cycles_test; do
    echo "== $preset $t"
    (cd "build/$preset/tests/reliability" && VELPRA_WINEPREFIX=$ROOT/build/$preset/wineprefix \
      "$ROOT/cmake/wine-run.sh" "./$t.exe") || status=1
  done
fi
exit $status
