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
source scripts/ctest_runs.sh

status=0
mkdir -p build

# The time of each phase, printed in the summary.
phase_times=""
phase_start=$SECONDS
end_phase() {
  phase_times+="  $1: $((SECONDS - phase_start)) s"$'\n'
  phase_start=$SECONDS
}

# A warning in our own sources fails the run. The compiler cache replays a cached compile's
# warnings, so a build's log holds every one; read from the log, the check costs no cache misses
# (TQ_WERROR=ON gives the same rule as -Werror, for a build of one's own).
check_build_log() {
  local log="$1" found="${1%.log}-warnings.log"
  if grep -E '(^|[ /])(src|tests|bench|fuzz)/[^ :]+:[0-9]+:([0-9]+:)? warning:' "$log" \
      | grep -v '^/usr/' | sort -u > "$found" && [[ -s "$found" ]]; then
    echo "build: warnings in the project's own code ($log):"
    cat "$found"
    return 1
  fi
}

bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=address,undefined \
  -DTQ_BUILD_BENCH=ON -DTQ_BENCH_SHARED_LAYERS=ON 2>&1 | tee build/asan-build.log
check_build_log build/asan-build.log || status=1
end_phase "ASan build"

# A CI machine's disk is small: the tests need the ASan build's programs, not its objects and
# precompiled headers (about half of its size, and in the compiler cache), which go before the
# other builds start.
if [[ "${CI:-}" == "true" ]]; then
  find build/asan \( -name '*.o' -o -name '*.gch' \) -type f -delete
fi

# Runs a step in the background: its log, its time and its outcome go to build/<name>.*.
background() {
  local name="$1" start=$SECONDS rc=0; shift
  "$@" >"build/$name.log" 2>&1 || rc=$?
  echo "$((SECONDS - start))" >"build/$name.seconds"
  echo "$rc" >"build/$name.status"
  return "$rc"
}
background_times=""
# Waits for a background step and prints its log (a build's in full, as the run's log had it).
finish_background() {
  local pid="$1" name="$2" when="$3"
  wait "$pid" || true
  cat "build/$name.log"
  background_times+="  $name ($when): $(cat "build/$name.seconds" 2>/dev/null || echo "?") s"$'\n'
  [[ "$(cat "build/$name.status" 2>/dev/null)" == "0" ]] || status=1
}
rm -f build/*.status build/*.seconds

# Beside the ASan tests, at the lowest priority, on the cores they leave idle (the tests keep
# their memory: half the cores for the one, a quarter for the other): clang's warnings in the
# same files, as errors (its front end only, skipping files known to pass), and the fuzz targets.
quarter_jobs="$(( (jobs + 3) / 4 ))"
background clang-check nice -n 19 env TQ_CLANG_SYNTAX_ONLY=1 TQ_JOBS="$(( (jobs + 1) / 2 ))" \
  bash scripts/clang_warnings.sh build/asan &
clang_check=$!
background fuzz-build nice -n 19 env TQ_JOBS="$quarter_jobs" bash scripts/fuzz.sh 30 build &
fuzz_build=$!
# GCC's optimiser warns where a Debug build does not: the tests and benchmarks compiled as a
# Release build compiles them (skipping files known to pass).
background release-warnings nice -n 19 env TQ_JOBS="$quarter_jobs" bash scripts/release_warnings.sh build/asan &
release_warnings=$!

# The X server gets an XSETTINGS manager, so that no test forks a child to ask for the scale.
run_ctest build/asan xvfb-run -a -s "-screen 0 1600x1000x24" bash "$PWD/scripts/xsettings.sh" \
  ctest --output-on-failure -j"$jobs" || status=1
end_phase "ASan tests"

# Only the concurrency tests (and the files without tests that they may use) are built under
# ThreadSanitizer, in the test programs of the folders that hold them. The build starts once the
# tests are done, beside what is left of the clang check.
tsan_targets="$(grep -rlE 'TEST(_F|_P)? *\([^)]*Concurrency' tests | awk -F/ '{print "tq_tests_" $2}' | sort -u | tr '\n' ' ')"
# A failed build fails the run after the steps still running beside it have reported.
tsan_built=0
if TQ_BUILD_TARGETS="$tsan_targets" bash scripts/build.sh build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTQ_SANITIZE=thread -DTQ_BUILD_BENCH=OFF -DTQ_TESTS_MATCHING=Concurrency 2>&1 | tee build/tsan-build.log; then
  tsan_built=1
else
  echo "build: the TSan build failed"
  status=1
fi
# The optimiser's warnings show only in this build.
check_build_log build/tsan-build.log || status=1
end_phase "TSan build (beside the rest of the clang check)"
if ((tsan_built)); then
  run_ctest build/tsan ctest --output-on-failure -j"$jobs" -R 'Concurrency' || status=1
fi
end_phase "TSan tests"

finish_background "$clang_check" clang-check "from the ASan tests on"
finish_background "$fuzz_build" fuzz-build "beside the ASan tests"
finish_background "$release_warnings" release-warnings "beside the ASan tests"
end_phase "the wait for the clang check, the fuzz build and the Release warning check"

if [[ "${CI:-}" == "true" ]]; then
  mkdir -p build/logs
  cp build/asan/ctest*.log build/logs/ 2>/dev/null || true
  rm -rf build/asan
fi

# The libFuzzer targets for a bounded time each.
bash scripts/fuzz.sh 30 run || status=1
end_phase "fuzz"

echo "time of each phase:"
echo -n "$phase_times"
echo -n "$background_times"
echo "  in all: ${SECONDS} s"

print_test_summary
exit "$status"
