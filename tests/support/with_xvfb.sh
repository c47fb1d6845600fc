#!/usr/bin/env bash
# Runs a command on an X server of its own, with a screen of the given size.
# Usage: with_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]
set -euo pipefail
size=${1:?usage: with_xvfb.sh WIDTHxHEIGHT COMMAND...}
shift
dir=$(mktemp -d /tmp/kovcall-xvfb.XXXXXX)
# The server picks a free display number itself and writes it to descriptor 3: no race with
# servers of other tests starting at the same moment.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset +extension SHAPE \
  3>"$dir/display" 2>"$dir/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
