#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for the
# given number of seconds (default 60), all at once. A finding stops that
# target and fails the script; its input is left in build-fuzz/findings/.
# Once the fault is mended, move the input to tests/fuzz/regressions/<target>/
# so the normal test run replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(fuzz_moxmsg fuzz_moxctl_replies fuzz_settings)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DMOX_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0"
mkdir -p build-fuzz/findings
pids=()
for t in "${targets[@]}"; do
  work=build-fuzz/work/$t
  mkdir -p "$work/corpus" "$work/config"
  seeds=(tests/fuzz/corpus/$t)
  [ -d tests/fuzz/regressions/$t ] && seeds+=(tests/fuzz/regressions/$t)
  XDG_CONFIG_HOME=$PWD/$work/config \
    build-fuzz/tests/fuzz/$t -max_total_time="$seconds" -max_len=4096 -timeout=30 \
      -rss_limit_mb=4096 -artifact_prefix=build-fuzz/findings/$t- \
      "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' build-fuzz/work/$t/log | tail -n 1)"
  else
    status=1
    echo "$t: FAILED, see build-fuzz/work/$t/log and build-fuzz/findings/" >&2
    tail -n 40 build-fuzz/work/$t/log >&2
  fi
done
exit $status
