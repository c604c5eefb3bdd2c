#!/usr/bin/env bash
# Checks the project's tests and benchmarks for the warnings GCC's optimiser gives in a Release
# build (-Wstringop-overflow, -Warray-bounds, -Wmaybe-uninitialized and the like, which a Debug
# or sanitizer build never shows), as errors: every entry of a configured build's compile
# commands under tests/ and bench/ compiled once more with the Release build's optimisation and
# no assertions, without debug information, sanitizers or the precompiled header, to assembly
# that is thrown away. The source files are covered by the TSan build, which is optimised. A
# file that passed is not checked again while its command and every file it read are the same
# (the store of scripts/clang_warnings.py, in the compiler cache's folder).
# Usage: release_warnings.sh BUILD_DIR [FILE...]   (only those files when given; TQ_JOBS caps the
# parallel compiles)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
root="$(pwd)"
source scripts/warning_checks.sh
check_setup release_warnings "$dir"
store="$(check_store_folder)"
# The flags a Release build of this tree compiles with.
optimise="$(sed -n 's/^CMAKE_CXX_FLAGS_RELEASE:[A-Z]*=//p' "$dir/CMakeCache.txt")"
optimise="${optimise:--O3 -DNDEBUG}"
planned="$(python3 scripts/release_warnings.py plan "$dir" "$root" "$scratch" "$store" "$optimise" "$@")"
read -r count stored <<<"$planned"
run_checks release-warnings "$jobs" "$log" "$scratch" "$store" "$count" "$stored" "$dir/release_warnings.commands"
