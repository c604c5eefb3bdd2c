#!/usr/bin/env bash
# The long run of the first-click sequence through the real standalone (the test runs 1 round by
# default): one click on the output mode card and the close of the Quick Start panel at a new
# user's start, then 50 rounds of a scan of a short sox tone (FILE > Scan Audio, the chooser, the
# set-up's Scan), editing in the roll, Escape over the roll, a cancelled confirmation, a closed
# menu, the Quick Start panel and Open Sketch cancelled with one click, each followed by one
# click on FILE, the gear and Grid settings. Needs sox.
# Usage: first_clicks.sh [BUILD_DIR] [ROUNDS]   (build/asan and 50 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
export TQ_FIRST_CLICK_ROUNDS="${2:-50}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash scripts/xsettings.sh "$build/tests/tq_tests_app" \
  --gtest_filter='StandaloneFirstClickRounds.EveryFirstClickOnAMenuButtonOpensAMenuThatStays'
