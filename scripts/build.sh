#!/usr/bin/env bash
# Configures and builds the panel and its tests into build/. A
# MOX_TEST_TIME_FACTOR in the environment becomes the build folder's time
# factor for the tests' waits (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
factor=()
if [ -n "${MOX_TEST_TIME_FACTOR:-}" ]; then
  factor=(-DMOX_TEST_TIME_FACTOR="$MOX_TEST_TIME_FACTOR")
fi
cmake -S . -B build -G Ninja "${factor[@]}" "$@"
cmake --build build
