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
source scripts/jobs.sh
jobs="$(jobs_within_memory 2)"
targets=()
[[ -n "${TQ_BUILD_TARGETS:-}" ]] && targets=(--target ${TQ_BUILD_TARGETS})
cmake --build "$dir" -j"$jobs" "${targets[@]}"
