#!/usr/bin/env bash
# The main job of ./run demo: the demo client prints a municipal fee receipt through the
# library on the virtual printer over loopback TCP, with logging on; then it says where the
# rendered receipt, the printer's job files and the day file are, and what failed if
# anything did. The printer listens on VELPRA_DEMO_ADDRESS (default 127.21.0.1), port 9100.
set -uo pipefail
cd "$(dirname "$0")/.."
out=out/demo
address=${VELPRA_DEMO_ADDRESS:-127.21.0.1}
bin=build/native
vprinter=$bin/tools/vprinter/velpra-vprinter
demo=$bin/velpra-demo

for program in "$vprinter" "$demo"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is not built; run ./run demo" >&2
    exit 1
  fi
done

rm -rf "$out" && mkdir -p "$out/log" "$out/printer"
"$vprinter" --listen "$address:9100" --out "$out/printer" --once > "$out/printer.log" 2>&1 &
printer_pid=$!
trap 'kill "$printer_pid" 2>/dev/null || true' EXIT

# The printer says "listening on ..." once its port is open, or ends with the reason.
for _ in $(seq 100); do
  grep -q '^listening on' "$out/printer.log" && break
  if ! kill -0 "$printer_pid" 2>/dev/null; then
    echo "demo: the virtual printer could not start on $address:9100:" >&2
    sed 's/^/  /' "$out/printer.log" >&2
    echo "(another program may be listening there; choose another address with VELPRA_DEMO_ADDRESS=127.x.y.z)" >&2
    exit 1
  fi
  sleep 0.05
done

"$demo" "$out" "$address"
demo_status=$?

# The printer ends by itself once the demo has closed its connection and the job is drawn.
for _ in $(seq 100); do
  kill -0 "$printer_pid" 2>/dev/null || break
  sleep 0.05
done
kill "$printer_pid" 2>/dev/null || true
trap - EXIT

echo
shopt -s nullglob
pngs=("$out"/printer/job-*.png)
days=("$out"/log/tvlog_*.txt)
if [ ${#pngs[@]} -gt 0 ]; then
  echo "Receipt drawn by the virtual printer: ${pngs[*]}"
  echo "Its job files (the bytes received, the decoded commands): $out/printer/ (job-NNN.bin, job-NNN.json)"
else
  echo "The virtual printer drew no receipt (its messages: $out/printer.log)."
fi
if [ ${#days[@]} -gt 0 ]; then
  echo "Day file of the library (every call, result and byte exchanged): ${days[*]}"
else
  echo "The library wrote no day file into $out/log."
fi
for json in "$out"/printer/job-*.json; do
  # Commands the printer could not print are noted in its event list.
  if grep -q '"note": "not printed' "$json"; then
    echo "The printer did not print everything it received; see the notes in $json:"
    grep -o '"note": "not printed[^"]*"' "$json" | sed 's/^/  /'
    demo_status=1
  fi
done
exit "$demo_status"
