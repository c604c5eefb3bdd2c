#!/usr/bin/env bash
# Runs a command on the X display $DISPLAY (as xvfb-run gives it) with an XSETTINGS manager
# that serves the window scale and the theme. Without them the framework asks for each by
# forking /usr/bin/gsettings from the process that opens a window; a fork in a many-threaded
# sanitizer program can stop before its exec on a lock another thread held, leaving a child
# that spins for ever. Usage: xsettings.sh COMMAND [ARGS...]
set -uo pipefail
if ! command -v xsettingsd >/dev/null 2>&1 || [[ -z "${DISPLAY:-}" ]]; then
  exec "$@"
fi
conf="$(mktemp "${TMPDIR:-/tmp}/tq_xsettings.XXXXXX")"
log="$conf.log"
printf 'Gdk/WindowScalingFactor 1\nNet/ThemeName "Adwaita"\n' >"$conf"
xsettingsd -c "$conf" 2>"$log" &
daemon=$!
# The settings count only once the manager owns its selection.
for _ in $(seq 100); do
  grep -q 'Took ownership of selection' "$log" 2>/dev/null && break
  kill -0 "$daemon" 2>/dev/null || break
  sleep 0.1
done
grep -q 'Took ownership of selection' "$log" 2>/dev/null || { echo "xsettings.sh: xsettingsd did not start:"; cat "$log"; } >&2
rc=0
"$@" || rc=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -f "$conf" "$log"
exit "$rc"
