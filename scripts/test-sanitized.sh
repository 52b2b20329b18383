#!/usr/bin/env bash
# Builds the panel and its tests with AddressSanitizer, UBSan and
# LeakSanitizer into build-asan/ and runs every test there. Extra arguments
# go to ctest (e.g. -R test_moxmsg).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DMOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan

# umockdev's preload must come before the sanitizer runtime, which ASan
# would otherwise refuse. Full stacks let the suppressions tell the
# toolkit's own leaks from ours (Qt has no frame pointers).
export ASAN_OPTIONS="verify_asan_link_order=0:fast_unwind_on_malloc=0:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
