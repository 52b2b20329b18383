#!/usr/bin/env bash
# Installs what the panel needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The real panel under re-plugs, faults and a fader drag (a short run).
bash scripts/stress-replug.sh --cycles 5

# Every test again under AddressSanitizer, UBSan and LeakSanitizer.
bash scripts/test-sanitized.sh

# A short run of each fuzz target.
bash scripts/fuzz.sh 60
