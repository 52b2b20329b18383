#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run): the cost of a
# GUI-thread fader change through the device proxy and the USB traffic of a
# fader sweep; the store's settings reads and writes, one fader step set
# against a plain atomic replacement of a file of the same size; the main
# window's construction on a full and on an empty settings file and with no
# settings folder; and the stat-family calls of the panel itself in its
# first 3 seconds, on a full file and on a first start.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build --target bench_proxy bench_store bench_window mox-tessor-panel unitsim-run
export LD_PRELOAD=libumockdev-preload.so.0 QT_QPA_PLATFORM=offscreen
cfg=$(mktemp -d)
trap 'rm -rf "$cfg"' EXIT
XDG_CONFIG_HOME="$cfg/proxy" ./build/tests/device/bench_proxy
XDG_CONFIG_HOME="$cfg/store" ./build/tests/store/bench_store

# One window per process. The three starting points take turns, so that
# each figure has its references measured under the same load: a full
# settings file, an empty one, and no settings folder at all (a first
# start). The medians and their ratios to the full file's follow.
declare -A built
for run in 1 2 3 4 5; do
  for settings in full empty none; do
    home="$cfg/window-$settings-$run"
    line=$(XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/store/bench_window "$settings" 2>/dev/null |
           grep construction)
    echo "$settings: $line"
    ms=${line##*: }
    built[$settings]+="${ms% ms} "
  done
done
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
full=$(echo "${built[full]}" | median)
for settings in full empty none; do
  m=$(echo "${built[$settings]}" | median)
  echo "MainWindow construction, $settings: median $m ms, $(awk -v a="$m" -v b="$full" 'BEGIN { printf "%.2f", a / b }') x the full file's"
done

# The panel against the simulated unit as a user starts it (TZ unset; the
# panel fixes the zone itself at start): on a full settings file, and on a
# first start with no settings folder.
if command -v strace >/dev/null; then
  for settings in full none; do
    home="$cfg/panel-$settings"
    mkdir -p "$home"
    if [ "$settings" = full ]; then
      XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/store/bench_window write 2>/dev/null
    fi
    env -u TZ XDG_CONFIG_HOME="$home" HOME="$home" ./build/tests/unitsim/unitsim-run \
        --firmware-version 258 --build 48 --product-name Mox-Tessor -- \
        strace -f -c -e trace=%%stat -o "$home/strace.txt" \
        timeout -s INT 3 ./build/app/mox-tessor-panel >/dev/null 2>&1 || true
    calls=$(awk '$NF == "total" { print $4 }' "$home/strace.txt")
    echo "stat-family calls of the panel in its first 3 s, $settings: ${calls:-?}"
  done
else
  echo "strace is missing: no count of stat-family calls"
fi
