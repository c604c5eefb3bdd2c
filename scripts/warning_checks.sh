# Sourced by clang_warnings.sh and release_warnings.sh: the set-up, the store of files known to
# pass, and the run of the planned checks with its report.

# check_setup NAME BUILD_DIR sets jobs (a compile takes up to 1 GiB: as many as the free memory
# holds), log (BUILD_DIR/NAME.log) and scratch (a fresh BUILD_DIR/NAME folder).
check_setup() {
  source scripts/jobs.sh
  jobs="$(jobs_within_memory 1)"
  log="$2/$1.log"
  scratch="$(cd "$2" && pwd)/$1"
  rm -rf "$scratch" && mkdir -p "$scratch"
}

# The folder of the store: in the compiler cache's folder, so it is warm exactly when the cache
# is; empty without a compiler cache.
check_store_folder() {
  local store=""
  command -v ccache >/dev/null && store="$(ccache -k cache_dir 2>/dev/null || true)"
  store="${store:-${CCACHE_DIR:-}}"
  [[ -n "$store" ]] && store="$store/tq-clang-check"
  echo "$store"
}

# run_checks NAME JOBS LOG SCRATCH STORE COUNT STORED COMMANDS...: runs each file of checks (one a
# line: the folder, the file, its pass mark, the command) with JOBS side by side, stores the
# passes, and reports; exits with 1 when a check warned.
run_checks() {
  local name="$1" jobs="$2" log="$3" scratch="$4" store="$5" count="$6" stored="$7" status=0
  shift 7
  : >"$log"
  # Each check prints its warnings; a failing one also prints the file it checked.
  for commands in "$@"; do
    CHECK_NAME="$name" xargs -r -P "$jobs" -d '\n' -n 1 bash -c 'eval "set -- $1"; cd "$1"; f="$2"; ok="$3"; shift 3
      if "$@" 2>&1; then : >"$ok"; else echo "$CHECK_NAME: FAILED $f"; fi' _ \
      <"$commands" >>"$log" || status=1
  done
  # Only a pass is stored.
  [[ -n "$store" ]] && { python3 scripts/clang_warnings.py record "$scratch" "$store" || status=1; }
  if grep -q "^$name: FAILED" "$log"; then
    grep -E 'warning:|error:' "$log" | sort -u | head -200
    echo "$name: $(grep -c "^$name: FAILED" "$log") of $count files have warnings (all in $log)"
    exit 1
  fi
  rm -rf "$scratch"
  echo "$name: $count files checked, no warning ($stored of them known from the store)"
  exit "$status"
}
