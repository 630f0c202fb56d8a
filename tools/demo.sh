#!/usr/bin/env bash
# The main job of ./run demo: a client prints a receipt on the virtual printer over TCP on
# loopback, with logging on; then the day file and the rendered receipt are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
out=out/demo
rm -rf "$out" && mkdir -p "$out/log" "$out/printer"
bin=build/native

printer_pid=
vprinter=$bin/tools/vprinter/velpra-vprinter
if [ -x "$vprinter" ]; then
  "$vprinter" --listen 127.0.0.1:9100 --out "$out/printer" --once > "$out/printer.log" 2>&1 &
  printer_pid=$!
  trap '[ -n "$printer_pid" ] && kill "$printer_pid" 2>/dev/null || true' EXIT
  sleep 0.5
fi

"$bin/velpra-demo" "$out/log" 127.0.0.1

[ -n "$printer_pid" ] && { wait "$printer_pid" 2>/dev/null || true; printer_pid=; }
echo
for f in "$out"/log/tvlog_*.txt; do
  echo "=== day file $f"
  cat "$f"
done
shopt -s nullglob
pngs=("$out"/printer/*.png)
if [ ${#pngs[@]} -gt 0 ]; then
  echo "=== receipt rendered by the virtual printer: ${pngs[*]}"
else
  echo "=== no receipt was rendered (the port did not open: see the day file above)"
fi
