#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run): the cost of a
# GUI-thread fader change through the device proxy and the USB traffic of a
# fader sweep, and the cost of the store's settings writes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build --target bench_proxy bench_store
export LD_PRELOAD=libumockdev-preload.so.0 QT_QPA_PLATFORM=offscreen
cfg=$(mktemp -d)
trap 'rm -rf "$cfg"' EXIT
XDG_CONFIG_HOME="$cfg" ./build/tests/device/bench_proxy
XDG_CONFIG_HOME="$cfg" ./build/tests/store/bench_store
