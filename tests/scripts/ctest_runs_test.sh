#!/usr/bin/env bash
# Runs scripts/ctest_runs.sh against a small test folder for the real ctest: one test passes,
# one fails only on its first run, one always fails, one is skipped. Checks the counts and the
# summary test.sh prints. Then the same for a small gtest program (ctest_runs_fixture.cpp, its
# path the first argument) registered one entry a suite, as the test programs are: the counts
# and names are of its gtest tests.
# Usage: ctest_runs_test.sh FIXTURE_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tq_ctest_runs.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cat >"$work/CTestTestfile.cmake" <<'TESTS'
add_test(Steady.Passes "/bin/sh" "-c" "exit 0")
add_test(Flaky.PassesOnTheRerun "/bin/sh" "-c" "[ -e first_run_done ] || { touch first_run_done; exit 1; }")
add_test(Broken.FailsTwice "/bin/sh" "-c" "exit 1")
add_test(Window.Skipped "/bin/sh" "-c" "exit 77")
set_tests_properties(Window.Skipped PROPERTIES SKIP_RETURN_CODE 77)
TESTS

source "$here/../../scripts/ctest_runs.sh"
rc=0
run_ctest "$work" ctest --output-on-failure >"$work/out.txt" 2>&1 || rc=$?
print_test_summary >"$work/summary.txt"

fail() { echo "FAILED: $*"; echo "--- run:"; cat "$work/out.txt"; echo "--- summary:"; cat "$work/summary.txt"; exit 1; }
[[ "$rc" -ne 0 ]] || fail "run_ctest returned 0 with a test failing twice"
[[ "$passed" -eq 3 && "$failed" -eq 1 ]] || fail "counts: passed=$passed failed=$failed (want 3 and 1)"
expected="passed only on the rerun:
  Flaky.PassesOnTheRerun
failed:
  Broken.FailsTwice
tests: 3 passed, 1 failed"
[[ "$(cat "$work/summary.txt")" == "$expected" ]] || fail "summary differs from:
$expected"

# A clean run names nothing and keeps the last line's format.
rm -f "$work/first_run_done"
cat >"$work/CTestTestfile.cmake" <<'TESTS'
add_test(Steady.Passes "/bin/sh" "-c" "exit 0")
TESTS
passed=0; failed=0; failed_names=""; rerun_names=""
run_ctest "$work" ctest >"$work/out.txt" 2>&1 || fail "run_ctest failed on a clean run"
print_test_summary >"$work/summary.txt"
[[ "$(cat "$work/summary.txt")" == "tests: 1 passed, 0 failed" ]] || fail "clean summary"

# The gtest program, one entry a suite, beside a plain entry.
fixture="$1"
rm -f "$work/first_run_done"
cmake -DTQ_EXE="$fixture" -DTQ_PROGRAM=fixture -DTQ_OUT="$work/fixture_suites.cmake" \
  -DTQ_RESULTS="$work/gtest-results" -DTQ_ENTRIES="$work/gtest-entries" -DTQ_WORKDIR="$work" \
  -DTQ_ENV="TQ_FIXTURE=1" -P "$here/../../cmake/TonquillTestSuites.cmake" >"$work/out.txt" 2>&1 \
  || fail "registering the fixture's suites"
cat >"$work/CTestTestfile.cmake" <<TESTS
add_test(Plain.Passes "/bin/sh" "-c" "exit 0")
include("$work/fixture_suites.cmake")
TESTS
entries="$(cd "$work" && ctest -N | grep -cE 'Test +#[0-9]+: fixture:')"
[[ "$entries" -eq 6 ]] || fail "entries: $entries (want one a suite, 6)"
passed=0; failed=0; failed_names=""; rerun_names=""
rc=0
run_ctest "$work" ctest --output-on-failure -j4 >"$work/out.txt" 2>&1 || rc=$?
print_test_summary >"$work/summary.txt"
[[ "$rc" -ne 0 ]] || fail "run_ctest returned 0 with gtest tests failing twice"
grep -qF "[  FAILED  ] Broken.FailsTwice" "$work/out.txt" || fail "the failing entry's output names its failing test"
[[ "$passed" -eq 8 && "$failed" -eq 4 ]] || fail "fixture counts: passed=$passed failed=$failed (want 8 and 4)"
expected="passed only on the rerun:
  Flaky.PassesOnTheRerun
failed:
  Broken.FailsTwice
  Crash.Aborts
  Crash.NeverRuns
  fixture:ExitFails (the process failed after its tests passed)
tests: 8 passed, 4 failed"
[[ "$(cat "$work/summary.txt")" == "$expected" ]] || fail "fixture summary differs from:
$expected"
echo "ctest_runs: ok"
