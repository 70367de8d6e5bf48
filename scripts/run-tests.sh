#!/usr/bin/env bash
# Runs every test: a Release build with warnings as errors, the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded tests
# under ThreadSanitizer. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() { # <dir> <extra cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCORVALE_WERROR=ON "$@" > /dev/null
}

run_ctest() { # <dir> <extra ctest args...>
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 "$@" 2>&1 | tee -a "$log"
  return "${PIPESTATUS[0]}"
}

echo "== Release build"
configure build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
run_ctest build/release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCORVALE_SANITIZE=address,undefined -DCORVALE_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
run_ctest build/asan -LE 'host|slow'

echo "== ThreadSanitizer build (threaded tests)"
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCORVALE_SANITIZE=thread -DCORVALE_BUILD_BENCH=OFF
# Only the executables that hold Threaded* suites (add one here when it gets
# its first): the rest would add build
# time and run nothing here.
cmake --build build/tsan -j "$jobs" --target plugin_tests vst3_tests editor_tests
run_ctest build/tsan -R '\.Threaded' -LE host --no-tests=ignore

if [ -x scripts/run-fuzzers.sh ]; then
  echo "== Fuzzers (bounded time)"
  scripts/run-fuzzers.sh
fi

# ctest counts a skipped test among the passed in its "out of" line and names
# it only in its list of tests that did not run, marked "(Skipped)".
passed=0; failed=0
while read -r line; do
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
done < <(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log")
skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
passed=$((passed - skipped))
echo "total: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
