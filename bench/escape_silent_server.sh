#!/usr/bin/env bash
# How soon ESC ends the display while its sound server takes the connection and never answers,
# against the same with a sound server that answers (a PulseAudio null sink), in one run: the
# seconds from the key to the end of the process, ROUNDS times each, and their ratio. The
# display's sound thread gives up on a silent server after its time limit (5 s); a display
# whose ESC waited for that thread would show it here.
# Usage: bench/escape_silent_server.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"

rounds=${1:-5}
trap 'kovcall_stop_servers; kill "${silent_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d /tmp/kovcall-escape.XXXXXX)
kovcall_start_xvfb
kovcall_start_pulse
answering=$PULSE_SERVER

# A server that takes every connection and never says a word.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(16)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' "$work/silent" &
silent_pid=$!
for _ in $(seq 1 50); do [ -S "$work/silent" ] && break; sleep 0.1; done

# The site of the test: a start sound makes the sound thread connect at once; a voice folder
# keeps a first start from speaking one.
drives=$work/drives
mkdir -p "$drives/c/dudaruvar/sound" "$drives/c/dudaruvar/voice" "$drives/state"
sox -n -r 22050 -b 16 -c 1 "$drives/c/dudaruvar/sound/start.wav" synth 2 sine 440
printf '[소리파일설정]\r\n시작=C:\\DudAruvAR\\sound\\start.wav\r\n' | iconv -f UTF-8 -t CP949 \
  >"$drives/c/dudaruvar/KovCall.ini"

# Seconds from ESC on the start-up window to the end of the display.
escape_once() { # pulse-server
  KOVCALL_DRIVES=$drives XDG_STATE_HOME=$drives/state PULSE_SERVER=$1 \
    "$KOVCALL_BUILD/bin/kovcall" 2>>"$work/display.log" &
  local pid=$! id="" t0 t1
  for _ in $(seq 1 200); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^KovSQL Call' 2>/dev/null | head -1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { kill "$pid" 2>/dev/null; echo "no start-up window:" >&2; cat "$work/display.log" >&2; exit 1; }
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  t0=$(date +%s.%N)
  xdotool key --window "$id" Escape
  wait "$pid" || true
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

silent_times=() answering_times=()
for _ in $(seq 1 "$rounds"); do
  answering_times+=("$(escape_once "$answering")")
  silent_times+=("$(escape_once "unix:$work/silent")")
done
a=$(printf '%s\n' "${answering_times[@]}" | median)
s=$(printf '%s\n' "${silent_times[@]}" | median)
echo "ESC to exit, answering server: median ${a} s (${answering_times[*]})"
echo "ESC to exit, silent server:    median ${s} s (${silent_times[*]})"
awk -v a="$a" -v s="$s" 'BEGIN { printf "silent / answering: %.2fx\n", s / a }'
