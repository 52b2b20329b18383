#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run): the cost of a
# GUI-thread fader change through the device proxy and the USB traffic of a
# fader sweep; the store's settings reads and writes, one fader step set
# against a plain atomic replacement of a file of the same size; the main
# window's construction on a full and on an empty settings file; and the
# stat-family calls of the panel itself in its first 3 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build --target bench_proxy bench_store bench_window mox-tessor-panel unitsim-run
export LD_PRELOAD=libumockdev-preload.so.0 QT_QPA_PLATFORM=offscreen
cfg=$(mktemp -d)
trap 'rm -rf "$cfg"' EXIT
XDG_CONFIG_HOME="$cfg/proxy" ./build/tests/device/bench_proxy
XDG_CONFIG_HOME="$cfg/store" ./build/tests/store/bench_store

# One window per process: a few runs of each.
for settings in full empty; do
  for run in 1 2 3; do
    home="$cfg/window-$settings-$run"
    XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/store/bench_window "$settings" 2>/dev/null
  done
done

# The panel against the simulated unit, on a full settings file, as a
# user starts it (TZ unset; the panel fixes the zone itself at start).
if command -v strace >/dev/null; then
  home="$cfg/panel"
  XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/store/bench_window write 2>/dev/null
  env -u TZ XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/unitsim/unitsim-run \
      --firmware-version 258 --build 48 --product-name Mox-Tessor -- \
      strace -f -c -e trace=%%stat -o "$home/strace.txt" \
      timeout -s INT 3 ./build/app/mox-tessor-panel >/dev/null 2>&1 || true
  calls=$(awk '$NF == "total" { print $4 }' "$home/strace.txt")
  echo "stat-family calls of the panel in its first 3 s: ${calls:-?}"
else
  echo "strace is missing: no count of stat-family calls"
fi
