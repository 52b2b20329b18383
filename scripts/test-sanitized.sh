#!/usr/bin/env bash
# Builds the panel and its tests with AddressSanitizer, UBSan and
# LeakSanitizer into build-asan/ and runs every test there. Extra arguments
# go to ctest (e.g. -R test_moxmsg).
#
# The tests' waits and time-outs are stretched by the build's time factor,
# 5 here by default (tests/CMakeLists.txt); MOX_TEST_TIME_FACTOR=N in the
# environment sets another for this build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
factor=()
if [ -n "${MOX_TEST_TIME_FACTOR:-}" ]; then
  factor=(-DMOX_TEST_TIME_FACTOR="$MOX_TEST_TIME_FACTOR")
fi
cmake -S . -B build-asan -G Ninja -DMOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "${factor[@]}"
cmake --build build-asan

# umockdev's preload must come before the sanitizer runtime, which ASan
# would otherwise refuse. Full stacks let the suppressions tell the
# toolkit's own leaks from ours (Qt has no frame pointers): with the fast
# unwinder a stack ends at the first Qt frame, the suppressed functions
# further up are never seen, and every window test fails on Qt's screen.
# They cost the most time of all the sanitizers do; the time factor above
# allows for it.
export ASAN_OPTIONS="verify_asan_link_order=0:fast_unwind_on_malloc=0:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
