#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time. The targets run side by side,
# each with its own corpus and log, at most one a core (TQ_JOBS caps them) and within the free
# memory.
# Usage: fuzz.sh [seconds per target] [build|run]   (default 30; both steps unless one is named)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
step="${2:-all}"
dir="build/fuzz"

if [[ "$step" == "all" || "$step" == "build" ]]; then
  CC=clang CXX=clang++ bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTQ_FUZZ=ON -DTQ_SANITIZE=address,undefined -DTQ_BUILD_GUI=OFF -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF
fi
[[ "$step" == "all" || "$step" == "run" ]] || exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$dir/corpus/sf2_parser_fuzz"
"$dir/fuzz/sf2_make_seed" "$dir/corpus/sf2_parser_fuzz/seed.sf2"

# One target's run; its outcome goes to its .status file.
run_target() {
  local target="$1" name corpus seeds
  name="$(basename "$target")"
  corpus="$dir/corpus/$name"
  seeds="fuzz/seeds/$name"
  mkdir -p "$corpus"
  local args=(-max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus")
  [[ -d "$seeds" ]] && args+=("$seeds")
  if "$target" "${args[@]}" >"$dir/$name.out" 2>"$dir/$name.log"; then
    echo ok >"$dir/$name.status"
  else
    echo failed >"$dir/$name.status"
  fi
}

# Each run's RSS stays well under its limit, but allow 1 GiB a run of the free memory.
source scripts/jobs.sh
jobs="$(jobs_within_memory 1)"

targets=("$dir"/fuzz/*_fuzz)
rm -f "$dir"/*_fuzz.status
running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

# The outcomes in the targets' order.
status=0
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  if [[ "$(cat "$dir/$name.status" 2>/dev/null)" == "ok" ]]; then
    runs="$(grep -E '^stat::number_of_executed_units' "$dir/$name.log" | awk '{print $2}')"
    echo "fuzz: $name ran ${seconds}s (${runs:-?} inputs) without a finding"
  else
    tail -60 "$dir/$name.log"
    echo "fuzz: $name FAILED"
    status=1
  fi
done
exit "$status"
