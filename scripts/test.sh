#!/usr/bin/env bash
# Installs what the panel needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The real panel under re-plugs, faults and a fader drag (a short run).
bash scripts/stress-replug.sh --cycles 5

# The message codec also runs under AddressSanitizer and UBSan: it parses
# what the unit sends and must never step outside its buffer.
cmake -S . -B build-asan -G Ninja -DMOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan --target test_moxmsg
ctest --test-dir build-asan --output-on-failure -R '^test_moxmsg$'
