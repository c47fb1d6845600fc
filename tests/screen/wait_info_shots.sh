#!/usr/bin/env bash
# Screenshots of the number waiting and the estimated wait as a new site sees them: the display
# program on the demo clinic (its databases, the default pictures) with [대기정보설정] 표시=1, in
# every template, in both screen modes, at the design's 1024 x 768 and fitted to 1920 x 1080.
# The rooms call their patients through kovcall-send; the display's clock runs thirty times as
# fast (faketime; its timers keep the real pace), so calls a few seconds apart are minutes apart
# for the display: room 1 calls every 3 minutes, room 2 every 6 (with more patients waiting, so
# its estimate goes beyond 90 minutes), room 4 every 3, room 3 does not call.
# Each picture has a text file beside it with `kovcall --status` at that moment.
# Usage: tests/screen/wait_info_shots.sh [OUTPUT_FOLDER] [SIZE...]
#   (default build/wait-info-shots; sizes 1024x768 1920x1080)
set -euo pipefail
# Port 9030 of this machine may be another display's: as root the run takes a network of its own.
if [ -z "${KOVCALL_SHOTS_NETNS:-}" ] && [ "$(id -u)" -eq 0 ]; then
  KOVCALL_SHOTS_NETNS=1 exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/../../scripts/lib/common.sh"

out=${1:-$KOVCALL_BUILD/wait-info-shots}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1024x768 1920x1080)
mkdir -p "$out"
# libfaketime itself rather than the faketime program, which would stand between the display
# and its signals.
faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1)
[ -n "$faketime_lib" ] || { kovcall_say "libfaketime is missing (Debian package faketime)"; exit 1; }
patients="$KOVCALL_ROOT/scripts/lib/demo-patients.tsv"
bin="$KOVCALL_BUILD/bin"
display_pid=""
trap '[ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null; kovcall_stop_servers' EXIT

# The waiting patients of a room in the demo clinic, in order: code, name, time, category.
waiting_in() {
  awk -F'\t' -v r="$1" '!/^#/ && $3 == r && $5 == 1 {print $1 "\t" $2 "\t" $4 "\t" $6}' "$patients"
}

call() { # room n: the room calls its n-th waiting patient
  local code name time category
  IFS=$'\t' read -r code name time category < <(waiting_in "$1" | sed -n "$2p")
  "$bin/kovcall-send" "<$1^Call^$code^$name^$category^0-$1^$time^1|>" >/dev/null
}

shoot() { # size name template rooms...
  local size=$1 name=$2 template=$3
  shift 3
  local rooms=("$@")
  local drives state
  drives=$(mktemp -d /tmp/kovcall-wait.XXXXXX)
  state=$(mktemp -d /tmp/kovcall-wait-state.XXXXXX)
  # An empty voice folder: calls are silent, and no voice is spoken for the new site meanwhile.
  mkdir -p "$drives/c/dudaruvar/logfiles" "$drives/c/dudaruvar/voice"
  local apart=0
  if { ((${#rooms[@]} == 1)) && ((template >= 2)); } ||
    { ((${#rooms[@]} == 2)) && ((template % 2 == 0)); }; then apart=1; fi
  local fit=0
  [ "$size" != 1024x768 ] && fit=1
  {
    echo "[진료실설정]"
    local r
    for r in "${rooms[@]}"; do echo "진료실$r=1"; done
    echo "[템플릿설정]"
    echo "템플릿번호=$template"
    echo "[예약환자보일설정]"
    echo "따로보이기=$apart"
    echo "[안내멘트설정]"
    echo "안내멘트=데모 의원에 오신 것을 환영합니다. 호출되신 분은 해당 진료실로 들어가 주세요."
    echo "[대기환자표시]"
    echo "접수시간=1"
    echo "[전환시간설정]"
    echo "화면대기=1"
    echo "[화면크기설정]"
    echo "화면맞춤=$fit"
    echo "[대기정보설정]"
    echo "표시=1"
  } | iconv -f UTF-8 -t CP949 | sed 's/$/\r/' >"$drives/c/dudaruvar/KovCall.ini"
  KOVCALL_DRIVES=$drives "$bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null
  "$KOVCALL_ROOT/scripts/lib/demo-clinic.sh" "$drives" "$bin/kovcall-mkdb" >/dev/null

  KOVCALL_DRIVES=$drives XDG_STATE_HOME=$state LD_PRELOAD=$faketime_lib FAKETIME='+0 x30' \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$bin/kovcall" 2>/dev/null &
  display_pid=$!
  sleep 6
  local has2=0 has4=0
  for r in "${rooms[@]}"; do
    [ "$r" = 2 ] && has2=1
    [ "$r" = 4 ] && has4=1
  done
  # New arrivals for room 2, so that its line is long.
  if ((has2)); then
    local records=() i
    for i in $(seq 1 12); do records+=("2000$i^환자$i^1^2^1300$((10 + i))^1"); done
    "$bin/kovcall-send" "<0^All^$(IFS='|'; echo "${records[*]}")>" >/dev/null
  fi
  # Seconds of the run: room 2 at 0, 12, 24; room 1 at 12, 18, 24; room 4 at 6, 12, 18.
  ((has2)) && call 2 1
  sleep 6
  ((has4)) && call 4 1
  sleep 6
  ((has2)) && call 2 2
  call "${rooms[0]}" 1
  ((has4)) && call 4 2
  sleep 6
  call "${rooms[0]}" 2
  ((has4)) && call 4 3
  sleep 6
  ((has2)) && call 2 3
  call "${rooms[0]}" 3
  sleep 3
  local shots=("$out/$name-$size-bar.png" "$out/$name-$size-channel.png")
  import -window root "${shots[0]}"
  KOVCALL_DRIVES=$drives XDG_STATE_HOME=$state "$bin/kovcall" --status >"${shots[0]%.png}.txt" || true
  local window
  window=$(xdotool search --onlyvisible --pid "$display_pid" | head -n 1 || true)
  [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key F12
  sleep 2
  import -window root "${shots[1]}"
  KOVCALL_DRIVES=$drives XDG_STATE_HOME=$state "$bin/kovcall" --status >"${shots[1]%.png}.txt" || true
  kill "$display_pid" 2>/dev/null || true
  wait "$display_pid" 2>/dev/null || true
  display_pid=""
  rm -rf "$drives" "$state"
  kovcall_say "${shots[*]}"
}

for size in "${sizes[@]}"; do
  unset DISPLAY
  kovcall_start_xvfb "$size"
  shoot "$size" one-room-t1 1 1
  shoot "$size" one-room-t2 2 1
  shoot "$size" one-room-t3 3 1
  for t in 1 2 3 4 5 6; do shoot "$size" two-rooms-t$t "$t" 1 2; done
  shoot "$size" three-rooms 1 1 2 3
  shoot "$size" four-rooms 1 1 2 3 4
  kovcall_stop_servers
done
