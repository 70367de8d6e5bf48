#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang build (with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time. Exits
# non-zero on any finding. FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
dir=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$dir" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCORVALE_FUZZ=ON -DCORVALE_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" --target state_fuzzer param_changes_fuzzer -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for fuzzer in state_fuzzer param_changes_fuzzer; do
  corpus="$dir/corpus/$fuzzer"
  mkdir -p "$corpus"
  if [ "$fuzzer" = state_fuzzer ]; then
    # Seed: piece size 68, no failing read, then the default state.
    printf '\x43\xff' > "$corpus/seed-default"
    printf '\x00\x00\x00\x00\x00\x00\x34\x40\x00\x00\x00\x00\x00\x00\x59\x40\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x5e\x40\x00\x00\x00\x00\x00\x00\x4e\x40\x00\x00\x00\x00\x00\x00\x39\x40\x00\x00\x00\x00\x00\x00\x59\x40\x00\x00\x00\x00\x00\x00\x39\x40\x00\x00\x00\x00' >> "$corpus/seed-default"
  fi
  echo "-- $fuzzer (${seconds}s)"
  "$dir/tests/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/$fuzzer-" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "$fuzzer: finding (exit $status); see $dir/$fuzzer-*" >&2
    exit "$status"
  fi
done
echo "fuzzers: no finding"
