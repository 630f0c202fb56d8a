#!/usr/bin/env bash
# The long soak (opt-in): 100,000 calls against the virtual printer with a rotation every
# 10,000, then 1,000 load/unload cycles with a port open, on the native build; with
# --windows also the Windows build under Wine (in its build's own prefix).
#   tests/reliability/soak.sh [--windows]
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
if [ "${1:-}" = --windows ]; then
  for t in reliability_soak_test reliability_load_cycles_test; do
    echo "== windows $t"
    (cd build/windows/tests/reliability && VELPRA_WINEPREFIX=$ROOT/build/windows/wineprefix \
      "$ROOT/cmake/wine-run.sh" "./$t.exe") || status=1
  done
fi
exit $status
