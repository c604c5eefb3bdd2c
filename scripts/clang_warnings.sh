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
source scripts/warning_checks.sh
check_setup clang_warnings "$dir"
launcher="$(command -v ccache || true)"
# Files that passed before with what they read unchanged are not checked again.
store="$(check_store_folder)"
planned="$(python3 scripts/clang_warnings.py plan "$dir" "$root" "$scratch" "$launcher" \
  "${TQ_CLANG_SYNTAX_ONLY:-0}" "$store" "$@")"
read -r count stored <<<"$planned"
export CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime CCACHE_NOHASHDIR=true CCACHE_BASEDIR="$root"
# The precompiled headers first, then the files.
run_checks clang-warnings "$jobs" "$log" "$scratch" "$store" "$count" "$stored" \
  "$dir/clang_warnings.pch.commands" "$dir/clang_warnings.commands"
