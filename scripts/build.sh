#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh DIR [cmake options...]
# TQ_BUILD_TARGETS, when set, names the targets to build (all by default); TQ_JOBS caps the
# compile jobs (for several builds on one machine).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
# A sanitizer build of one of the framework's module units takes up to 2.5 GiB a compiler, one of
# ours up to 1.1: the jobs are kept within the memory that is free, so a cold build does not run
# out of it, with room kept for the one or two module units that compile at once (their pool).
source scripts/jobs.sh
heavy=1
[[ "$(jobs_within_mib 1100)" -ge 12 ]] && heavy=2
jobs="$(jobs_within_mib 1100 $((2500 * heavy)))"
cmake -S . -B "$dir" -G Ninja "$@" -DTQ_HEAVY_COMPILE_JOBS="$heavy" >/dev/null

targets=()
[[ -n "${TQ_BUILD_TARGETS:-}" ]] && targets=(--target ${TQ_BUILD_TARGETS})
cmake --build "$dir" -j"$jobs" "${targets[@]}"
