#!/usr/bin/env bash
# Builds the fuzz targets with clang, the whole tree instrumented for coverage with the
# address and undefined-behaviour sanitizers, and runs each in turn for SECONDS (default 60).
#   fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
# New inputs go to build/fuzz/corpus/TARGET (the kept corpus in the tree is read, never
# written); findings to build/fuzz/findings/TARGET/. A summary line per target is printed at
# the end: executions, coverage (edges) and findings.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
shift || true
BUILD=$ROOT/build/fuzz
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELPRA_FUZZ=ON \
  "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_CXX_FLAGS=$FLAGS" >/dev/null

# target: seed folders from the tree (read only), extra libFuzzer options
declare -A SEEDS=(
  [attribute_codes]="fuzz/corpus/attribute_codes"
  [bmp_reader]="fuzz/corpus/bmp_reader"
  [ipv4_address]="fuzz/corpus/ipv4_address"
  [log_line]="fuzz/corpus/log_line"
  [port_names]="fuzz/corpus/port_names"
  [ini_update]="fuzz/corpus/ini_update"
  [day_log]="fuzz/corpus/day_log"
  [tags]="tests/tags/golden"
  [vprinter]="tests/vprinter/seeds"
)
declare -A OPTIONS=([tags]="-dict=$ROOT/fuzz/tags.dict" [bmp_reader]="-max_len=8192" [day_log]="-max_len=2048" [ini_update]="-max_len=1024")
ORDER=(attribute_codes bmp_reader ipv4_address log_line port_names ini_update day_log tags vprinter)
[ $# -gt 0 ] && ORDER=("$@")

programs=()
for t in "${ORDER[@]}"; do programs+=("${t}_fuzz"); done
cmake --build "$BUILD" -j2 --target "${programs[@]}"

summary=()
for t in "${ORDER[@]}"; do
  program=$(find "$BUILD" -name "${t}_fuzz" -type f -perm -u+x | head -1)
  work=$BUILD/corpus/$t findings=$BUILD/findings/$t
  mkdir -p "$work" "$findings"
  log=$BUILD/$t.log
  echo "[fuzz] $t for ${SECONDS_EACH}s" >&2
  rc=0
  # shellcheck disable=SC2086
  (cd "$findings" && ASAN_OPTIONS=detect_leaks=1 "$program" "$work" ${SEEDS[$t]/#/$ROOT/} ${OPTIONS[$t]:-} \
      -max_total_time="$SECONDS_EACH" -print_final_stats=1 -rss_limit_mb=2048 -artifact_prefix="$findings/") \
      >"$log" 2>&1 || rc=$?
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  edges=$(grep -ao 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  summary+=("$(printf '%-16s %12s executions  %6s edges  %s findings  exit %s' "$t" "${runs:-?}" "${edges:-?}" "$found" "$rc")")
done
printf '%s\n' "${summary[@]}"
