#!/usr/bin/env bash
# The real window's frame under zoom and scroll (scripts/realwin_bench.py tells how).
# Usage: realwin_bench.sh [--sketches TOOL] [--rounds N] PROGRAM [PROGRAM2]
set -euo pipefail
exec python3 "$(dirname "$0")/realwin_bench.py" "$@"
