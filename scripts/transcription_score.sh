#!/usr/bin/env bash
# Notes from sound, scored on material made on the spot (scripts/transcription_score.py tells how).
# Usage: transcription_score.sh [--out DIR] [--jobs N] [--only NAME] [--set main|other] BUILD[=NAME] [BUILD[=NAME]...]
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/transcription_score.py" "$@"
