#!/usr/bin/env bash
# Idle CPU of the display with the guidance ticker running, under Xvfb: CPU seconds of the
# display process per wall second over a measuring window (default 60 s), after start-up.
# A reference run in the same way with the ticker standing still (speed 1000000) shows what the
# rest of the idle display costs. Each frame costs a few context switches more than drawing; the
# display leaves X shared memory out, with which Qt would wait for the server before every frame.
# Usage: bench/ticker_cpu.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"

window=${1:-60}
trap kovcall_stop_servers EXIT
kovcall_start_xvfb
hz=$(getconf CLK_TCK)

cpu_ticks() { # pid -> utime + stime in clock ticks
  awk '{print $14 + $15}' "/proc/$1/stat"
}
switches() { # pid -> context switches so far
  awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"
}

measure() { # label speed
  local label=$1 speed=$2 drives
  drives=$(mktemp -d /tmp/kovcall-bench.XXXXXX)
  mkdir -p "$drives/c/dudaruvar"
  printf '[진료실설정]\n진료실1=1\n진료실2=1\n[템플릿설정]\n템플릿번호=1\n[대기환자표시]\n접수시간=1\n[안내멘트설정]\n안내멘트=데모 의원에 오신 것을 환영합니다. 호출되신 분은 해당 진료실로 들어가 주세요.\n흐르는속도=%s\n' "$speed" |
    iconv -f UTF-8 -t CP949 | sed 's/$/\r/' >"$drives/c/dudaruvar/KovCall.ini"
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall" &
  local pid=$!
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
  rm -rf "$drives"
  awk -v l="$label" -v c="$((c1 - c0))" -v x="$((xvfb1 - xvfb0))" -v s="$((s1 - s0))" \
    -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { w = t1 - t0; printf "%-26s display %.4f CPU s per s (%.2f %% of one core), %4.0f switches/s, Xvfb %.4f, over %.1f s\n", l, c / hz / w, 100 * c / hz / w, s / w, x / hz / w, w }'
}

measure "ticker running" 30
measure "ticker standing" 1000000
