#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then runs the concurrency tests
# again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

jobs="$(nproc)"
passed=0
failed=0
failed_names=""

# Runs ctest in a build folder and adds its counts to the totals. Tests that
# fail run once more on their own: the machine may be loaded, and a test that
# waits on a window manager or a child process can miss its deadline. Both
# runs' failures are printed; only a test that fails twice counts as failed.
run_ctest() {
  local dir="$1"; shift
  local log="$dir/ctest.log"
  local rc=0
  (cd "$dir" && "$@") 2>&1 | tee "$log" || rc=$?
  local line
  line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)"
  [[ -n "$line" ]] || return "$rc"
  local total bad
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  bad="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
  if [[ "$bad" -gt 0 ]]; then
    local names
    names="$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)"
    echo "failed on the first run:"; echo "$names"
    local again="$dir/ctest-again.log"
    rc=0
    (cd "$dir" && "$@" --rerun-failed) 2>&1 | tee "$again" || rc=$?
    line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$again" | tail -1 || true)"
    bad="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    [[ -n "$bad" ]] || bad="$(grep -c -E '^[[:space:]]+[0-9]+ - ' <<<"$names" || true)"
    if [[ "$bad" -gt 0 ]]; then
      echo "failed twice:"
      local twice
      twice="$(sed -n '/The following tests FAILED:/,$p' "$again" | grep -E '^[[:space:]]+[0-9]+ - ' || true)"
      echo "$twice"
      failed_names+="${twice:-$names}"$'\n'
    fi
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  return "$rc"
}

status=0
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=address,undefined \
  -DTQ_BUILD_BENCH=ON -DTQ_BENCH_COMPILE_ONLY=ON
run_ctest build/asan xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --output-on-failure -j"$jobs" || status=1

# A CI machine's disk is small: the ASan build goes before the TSan one is made.
if [[ "${CI:-}" == "true" ]]; then
  mkdir -p build/logs
  cp build/asan/ctest*.log build/logs/ 2>/dev/null || true
  rm -rf build/asan
fi

# Only the test programs that hold concurrency tests are built under ThreadSanitizer.
tsan_targets="$(grep -rlE 'TEST(_F|_P)? *\([^)]*Concurrency' tests | awk -F/ '{print "tq_tests_" $2}' | sort -u | tr '\n' ' ')"
TQ_BUILD_TARGETS="$tsan_targets" bash scripts/build.sh build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTQ_SANITIZE=thread -DTQ_BUILD_BENCH=OFF
run_ctest build/tsan ctest --output-on-failure -j"$jobs" -R 'Concurrency' || status=1

# The libFuzzer targets (clang) for a bounded time each.
bash scripts/fuzz.sh 30 || status=1

[[ -z "$failed_names" ]] || { echo "failed:"; echo -n "$failed_names"; }
echo "tests: ${passed} passed, ${failed} failed"
exit "$status"
