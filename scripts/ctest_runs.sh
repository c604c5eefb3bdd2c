# What scripts/test.sh does with ctest, in functions of their own so that
# tests/scripts/ctest_runs_test.sh can run them against a small test folder. Sourced.

passed=0
failed=0
failed_names=""
rerun_names=""

ctest_runs_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The names of the outcome lines of ctest_results.py that start with $1, one a line.
outcome_names() {
  sed -n "s/^$1 //p" <<<"$2"
}

# Runs ctest in a build folder and adds its counts to the totals. The counts are of gtest
# tests: an entry runs a whole test suite, and ctest_results.py reads what each of its tests
# did. Entries that fail run once more: the machine may be loaded, and a test that waits on a
# window manager or a child process can miss its deadline. Both runs' failures are printed;
# only a test that fails twice counts as failed, and one that passes on the rerun is named in
# the summary, so flakiness stays seen.
run_ctest() {
  local dir="$1"; shift
  local log="$dir/ctest.log" results="$dir/gtest-results"
  local rc=0
  rm -rf "$results" "$results-first" && mkdir -p "$results"
  (cd "$dir" && "$@") 2>&1 | tee "$log" || rc=$?
  grep -qE '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || return "$rc"
  local outcomes first
  outcomes="$(python3 "$ctest_runs_dir/ctest_results.py" "$dir" "$log" "$results")"
  first="$(outcome_names first "$outcomes")"
  if [[ -n "$first" ]]; then
    echo "failed on the first run:"; sed 's/^/  /' <<<"$first"
    local again="$dir/ctest-again.log"
    mv "$results" "$results-first" && mkdir -p "$results"
    rc=0
    (cd "$dir" && "$@" --rerun-failed) 2>&1 | tee "$again" || rc=$?
    # Without the rerun's own results every first failure counts as failed twice.
    if grep -qE '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$again"; then
      outcomes="$(python3 "$ctest_runs_dir/ctest_results.py" "$dir" "$log" "$results-first" "$again" "$results")"
    else
      outcomes="$(python3 "$ctest_runs_dir/ctest_results.py" "$dir" "$log" "$results-first")"
    fi
    local twice name
    twice="$(outcome_names failed "$outcomes")"
    if [[ -n "$twice" ]]; then
      echo "failed twice:"; sed 's/^/  /' <<<"$twice"
      failed_names+="$(sed 's/^/  /' <<<"$twice")"$'\n'
    fi
    while IFS= read -r name; do
      [[ -n "$name" ]] || continue
      grep -qxF -- "$name" <<<"$twice" || rerun_names+="  ${name}"$'\n'
    done <<<"$first"
  fi
  local good bad
  good="$(grep -c '^passed ' <<<"$outcomes" || true)"
  bad="$(grep -c '^failed ' <<<"$outcomes" || true)"
  passed=$((passed + good))
  failed=$((failed + bad))
  return "$rc"
}

# The closing lines; CI reads the last one.
print_test_summary() {
  [[ -z "$rerun_names" ]] || { echo "passed only on the rerun:"; echo -n "$rerun_names"; }
  [[ -z "$failed_names" ]] || { echo "failed:"; echo -n "$failed_names"; }
  echo "tests: ${passed} passed, ${failed} failed"
}
