#!/usr/bin/env bash
# Installs what is missing, builds the standalone instrument and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF
app="build/release/Standalone/Tonquill"
if [[ ! -x "$app" ]]; then
  echo "The standalone instrument is not built yet: see \"Not there yet\" in README.md." >&2
  exit 1
fi
exec "$app" "$@"
