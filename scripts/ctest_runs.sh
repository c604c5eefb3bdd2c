# What scripts/test.sh does with ctest, in functions of their own so that
# tests/scripts/ctest_runs_test.sh can run them against a small test folder. Sourced.

passed=0
failed=0
failed_names=""
rerun_names=""

# The "  12 - Suite.Name (Failed)" lines of a ctest log's failure list.
failure_lines() {
  sed -n '/The following tests FAILED:/,$p' "$1" | grep -E '^[[:space:]]+[0-9]+ - ' || true
}

# The test names of such lines, one a line.
names_of() {
  sed -E 's/^[[:space:]]+[0-9]+ - (.*) \([^()]*\)[[:space:]]*$/\1/' <<<"$1"
}

# Runs ctest in a build folder and adds its counts to the totals. Tests that
# fail run once more on their own: the machine may be loaded, and a test that
# waits on a window manager or a child process can miss its deadline. Both
# runs' failures are printed; only a test that fails twice counts as failed, and
# one that passes on the rerun is named in the summary, so flakiness stays seen.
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
    names="$(failure_lines "$log")"
    echo "failed on the first run:"; echo "$names"
    local again="$dir/ctest-again.log"
    rc=0
    (cd "$dir" && "$@" --rerun-failed) 2>&1 | tee "$again" || rc=$?
    line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$again" | tail -1 || true)"
    bad="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    local twice=""
    [[ -n "$bad" ]] || bad="$(grep -c -E '^[[:space:]]+[0-9]+ - ' <<<"$names" || true)"
    if [[ "$bad" -gt 0 ]]; then
      echo "failed twice:"
      twice="$(failure_lines "$again")"
      echo "$twice"
      failed_names+="${twice:-$names}"$'\n'
    fi
    # Without the rerun's own list of failures every first failure counts as failed twice.
    if [[ -n "$line" && ( "$bad" -eq 0 || -n "$twice" ) ]]; then
      local first name
      first="$(names_of "$names")"
      while IFS= read -r name; do
        [[ -n "$name" ]] || continue
        grep -qxF -- "$name" <<<"$(names_of "$twice")" || rerun_names+="  ${name}"$'\n'
      done <<<"$first"
    fi
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  return "$rc"
}

# The closing lines; CI reads the last one.
print_test_summary() {
  [[ -z "$rerun_names" ]] || { echo "passed only on the rerun:"; echo -n "$rerun_names"; }
  [[ -z "$failed_names" ]] || { echo "failed:"; echo -n "$failed_names"; }
  echo "tests: ${passed} passed, ${failed} failed"
}
