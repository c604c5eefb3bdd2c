#!/usr/bin/env bash
# Checks the project's own sources, tests and benchmarks for clang's warnings, as errors: every
# entry of a configured build's compile commands that is our code (src/, tests/, bench/, fuzz/)
# compiled once more by clang as a release build (assertions off, which leaves what only they
# used unused), without debug information or sanitizers, into a scratch folder and through the
# compiler cache. The framework's modules and the system's headers come in as system headers and
# do not count. A file that passed is not checked again while its command and every file it read
# are the same (scripts/clang_warnings.py keeps the store, in the compiler cache's folder).
# Clang's warnings come from its front end: with TQ_CLANG_SYNTAX_ONLY=1 each file is only parsed
# and checked (-fsyntax-only, no object, not through the compiler cache), which finds the same
# warnings at a fraction of the cost.
# Usage: clang_warnings.sh BUILD_DIR [FILE...]   (only those files when given; TQ_JOBS caps the
# parallel compiles)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
root="$(pwd)"
# A clang on the framework's headers takes up to 1 GiB: keep the jobs within the free memory.
source scripts/jobs.sh
jobs="$(jobs_within_memory 1)"
log="$dir/clang_warnings.log"

scratch="$(cd "$dir" && pwd)/clang_warnings"
rm -rf "$scratch" && mkdir -p "$scratch"
launcher="$(command -v ccache || true)"
# Files that passed before with what they read unchanged are not checked again: the store lives
# in the compiler cache's folder, so it is warm exactly when the cache is.
store=""
if [[ -n "$launcher" ]]; then
  store="$(ccache -k cache_dir 2>/dev/null || true)"
fi
store="${store:-${CCACHE_DIR:-}}"
[[ -n "$store" ]] && store="$store/tq-clang-check"
planned="$(python3 scripts/clang_warnings.py plan "$dir" "$root" "$scratch" "$launcher" \
  "${TQ_CLANG_SYNTAX_ONLY:-0}" "$store" "$@")"
read -r count stored <<<"$planned"
export CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime CCACHE_NOHASHDIR=true CCACHE_BASEDIR="$root"
: >"$log"
status=0
# Each check prints its warnings; a failing one also prints the file it checked.
# The precompiled headers first, then the files.
for commands in "$dir/clang_warnings.pch.commands" "$dir/clang_warnings.commands"; do
  xargs -r -P "$jobs" -d '\n' -n 1 bash -c 'eval "set -- $1"; cd "$1"; f="$2"; ok="$3"; shift 3
    if "$@" 2>&1; then : >"$ok"; else echo "clang-warnings: FAILED $f"; fi' _ \
    <"$commands" >>"$log" || status=1
done
# Only a pass is stored.
[[ -n "$store" ]] && { python3 scripts/clang_warnings.py record "$scratch" "$store" || status=1; }
if grep -q '^clang-warnings: FAILED' "$log"; then
  grep -E 'warning:|error:' "$log" | sort -u | head -200
  echo "clang-warnings: $(grep -c '^clang-warnings: FAILED' "$log") of $count files have warnings (all in $log)"
  exit 1
fi
rm -rf "$scratch"
echo "clang-warnings: $count files checked, no warning ($stored of them known from the store)"
exit "$status"
