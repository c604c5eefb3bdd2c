#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh DIR [cmake options...]
# TQ_BUILD_TARGETS, when set, names the targets to build (all by default); TQ_JOBS caps the
# compile jobs (for several builds on one machine).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null

# Sanitizer builds of the large JUCE modules take up to 2 GiB a compiler: keep the jobs
# within the memory that is free, so a cold build does not run out of it.
jobs="${TQ_JOBS:-$(nproc)}"
avail_kib="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
if [[ "$avail_kib" -gt 0 ]]; then
  by_memory=$((avail_kib / (2 * 1024 * 1024)))
  ((by_memory < 1)) && by_memory=1
  ((by_memory < jobs)) && jobs="$by_memory"
fi
targets=()
[[ -n "${TQ_BUILD_TARGETS:-}" ]] && targets=(--target ${TQ_BUILD_TARGETS})
cmake --build "$dir" -j"$jobs" "${targets[@]}"
