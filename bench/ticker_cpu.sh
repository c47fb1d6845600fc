#!/usr/bin/env bash
# Idle CPU of the display with the guidance ticker running, under Xvfb: CPU seconds of the
# display process per wall second over a measuring window (default 60 s), after start-up.
# A run in the same way with the ticker standing still (speed 1000000) shows what the rest of the
# idle display costs, and kovcall_bench_ticker_reference, a plain Xlib client scrolling the same
# band at the same pace, what the ticker's frames cost at the least: the display is given as a
# ratio to it. Each frame costs a few context switches more than drawing; the display leaves X
# shared memory out, with which Qt would wait for the server before every frame.
# OTHER_BUILD: a second build folder whose display is measured in the same run (before and after
# a change).
# Usage: bench/ticker_cpu.sh [SECONDS] [OTHER_BUILD]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"

window=${1:-60}
other=${2:-}
trap kovcall_stop_servers EXIT
kovcall_start_xvfb
hz=$(getconf CLK_TCK)

cpu_ticks() { # pid -> utime + stime in clock ticks
  awk '{print $14 + $15}' "/proc/$1/stat"
}
switches() { # pid -> context switches so far
  awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"
}

# CPU seconds per wall second of a process over the window, after its start-up; ends it.
watch_cpu() { # label pid
  local label=$1 pid=$2
  sleep 8 # start-up stage and the main window's first drawing
  local xvfb0 t0 c0 t1 c1 xvfb1 s0 s1
  xvfb0=$(cpu_ticks "$KOVCALL_XVFB_PID")
  s0=$(switches "$pid")
  c0=$(cpu_ticks "$pid")
  t0=$(date +%s.%N)
  sleep "$window"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  s1=$(switches "$pid")
  xvfb1=$(cpu_ticks "$KOVCALL_XVFB_PID")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  last=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { print c / hz / (t1 - t0) }')
  awk -v l="$label" -v r="$last" -v x="$((xvfb1 - xvfb0))" -v s="$((s1 - s0))" \
    -v hz="$hz" -v t0="$t0" -v t1="$t1" -v ref="${reference:-0}" \
    'BEGIN { w = t1 - t0; printf "%-26s %.4f CPU s per s (%.2f %% of one core), %4.0f switches/s, Xvfb %.4f, over %.1f s", l, r, 100 * r, s / w, x / hz / w, w; if (ref > 0) printf ", %.1fx the reference", r / ref; printf "\n" }'
}

measure() { # label speed [build]
  local label=$1 speed=$2 build=${3:-$KOVCALL_BUILD} drives
  drives=$(mktemp -d /tmp/kovcall-bench.XXXXXX)
  # A voice folder of its own: a new site would otherwise speak one in the background, which
  # is no part of what the idle display costs.
  mkdir -p "$drives/c/dudaruvar/voice" "$drives/state"
  printf '[진료실설정]\n진료실1=1\n진료실2=1\n[템플릿설정]\n템플릿번호=1\n[대기환자표시]\n접수시간=1\n[안내멘트설정]\n안내멘트=데모 의원에 오신 것을 환영합니다. 호출되신 분은 해당 진료실로 들어가 주세요.\n흐르는속도=%s\n' "$speed" |
    iconv -f UTF-8 -t CP949 | sed 's/$/\r/' >"$drives/c/dudaruvar/KovCall.ini"
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null
  KOVCALL_DRIVES=$drives XDG_STATE_HOME=$drives/state "$build/bin/kovcall" &
  watch_cpu "$label" $!
  rm -rf "$drives"
}

reference=""
"$KOVCALL_BUILD/bin/kovcall_bench_ticker_reference" &
watch_cpu "reference Xlib client" $!
reference=$last
measure "ticker running" 30
if [ -n "$other" ]; then
  measure "ticker running ($(basename "$other"))" 30 "$other"
fi
measure "ticker standing" 1000000
