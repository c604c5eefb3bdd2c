#!/usr/bin/env bash
# Runs scripts/ctest_runs.sh against a small test folder for the real ctest: one test passes,
# one fails only on its first run, one always fails, one is skipped. Checks the counts and the
# summary test.sh prints.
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
$(printf '\t')  3 - Broken.FailsTwice (Failed)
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
echo "ctest_runs: ok"
