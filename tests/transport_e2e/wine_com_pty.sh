#!/bin/sh
# Runs the Wine COM test: makes a pseudo-terminal pair with socat, links COM47 and COM48 of
# the test prefix to its two ends, and COM49 to a pseudo-terminal that late_reader.py reads
# only when the test asks (VELPRA_TEST_LATE_DIR names the folder of the request), runs the
# test program under Wine, and removes it all.
#   wine_com_pty.sh WINE_RUN PROGRAM.exe RESULTS.xml
set -eu
run=$1 program=$2 results=$3
prefix=${VELPRA_WINEPREFIX:?VELPRA_WINEPREFIX names the test prefix}
port=47
dir=$(mktemp -d)
socat -d -d "pty,raw,echo=0,link=$dir/library" "pty,raw,echo=0,link=$dir/printer" 2>"$dir/socat.log" &
socat_pid=$!
mkdir -p "$prefix/dosdevices" "$dir/late"
python3 "$(dirname "$0")/late_reader.py" "$prefix/dosdevices/com$((port + 2))" "$dir/late" &
reader_pid=$!
cleanup() {
  kill "$socat_pid" "$reader_pid" 2>/dev/null || true
  rm -f "$prefix/dosdevices/com$port" "$prefix/dosdevices/com$((port + 1))" "$prefix/dosdevices/com$((port + 2))"
  rm -rf "$dir"
}
trap cleanup EXIT
i=0
while [ ! -e "$dir/library" ] || [ ! -e "$dir/printer" ] || [ ! -e "$prefix/dosdevices/com$((port + 2))" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then echo "socat made no pair, or late_reader.py no line:" >&2; cat "$dir/socat.log" >&2; exit 1; fi
  sleep 0.05
done
ln -sfn "$(readlink -f "$dir/library")" "$prefix/dosdevices/com$port"
ln -sfn "$(readlink -f "$dir/printer")" "$prefix/dosdevices/com$((port + 1))"
VELPRA_TEST_COM=$port VELPRA_TEST_LATE_DIR="Z:$dir/late" "$run" "$program" "--gtest_output=xml:Z:$results"
