#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time.
# Usage: fuzz.sh [seconds per target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
dir="build/fuzz"

CC=clang CXX=clang++ bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTQ_FUZZ=ON -DTQ_SANITIZE=address,undefined -DTQ_BUILD_GUI=OFF -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$dir/corpus/sf2_parser_fuzz"
"$dir/fuzz/sf2_make_seed" "$dir/corpus/sf2_parser_fuzz/seed.sf2"

status=0
for target in "$dir"/fuzz/*_fuzz; do
  name="$(basename "$target")"
  corpus="$dir/corpus/$name"
  seeds="fuzz/seeds/$name"
  mkdir -p "$corpus"
  args=(-max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus")
  [[ -d "$seeds" ]] && args+=("$seeds")
  if "$target" "${args[@]}" 2>"$dir/$name.log"; then
    runs="$(grep -E '^stat::number_of_executed_units' "$dir/$name.log" | awk '{print $2}')"
    echo "fuzz: $name ran ${seconds}s (${runs:-?} inputs) without a finding"
  else
    tail -60 "$dir/$name.log"
    echo "fuzz: $name FAILED"
    status=1
  fi
done
exit "$status"
