#!/usr/bin/env bash
# Screenshots of the display under Xvfb with sample waiting lists and the default pictures:
# one room (template 1), two rooms (templates 1 and 3) and four rooms, calls shown over the
# ticker in both screen modes, and for the README the two-room demo in both screen modes and
# during a call (docs/screenshots/).
# Usage: tests/screen/screenshots.sh [OUTPUT_FOLDER]   (default: build/screenshots)
# The README's pictures: tests/screen/screenshots.sh /tmp/shots && cp /tmp/shots/demo-*.png docs/screenshots/
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

out=${1:-$KOVCALL_BUILD/screenshots}
mkdir -p "$out"
trap kovcall_stop_servers EXIT
kovcall_start_xvfb

# CALL="name room [channel]" shows a call over the ticker; DEMO=1 the number waiting, as the demo.
shoot() { # name template rooms...
  local name=$1 template=$2
  shift 2
  local call=()
  [[ -n ${CALL:-} ]] && read -r -a call <<<"$CALL"
  local drives
  drives=$(mktemp -d /tmp/kovcall-shot.XXXXXX)
  mkdir -p "$drives/c/dudaruvar"
  {
    echo "[진료실설정]"
    local r
    for r in "$@"; do echo "진료실$r=1"; done
    echo "[템플릿설정]"
    echo "템플릿번호=$template"
    echo "[안내멘트설정]"
    echo "안내멘트=데모 의원에 오신 것을 환영합니다. 호출되신 분은 해당 진료실로 들어가 주세요."
    echo "흐르는속도=30"
    echo "[대기환자표시]"
    echo "접수시간=1"
    if [[ -n ${DEMO:-} ]]; then
      echo "[대기정보설정]"
      echo "표시=1"
    fi
    if ((${#call[@]})); then
      echo "[호출화면보일부분설정]"
      echo "호출화면보일부분0=False"
      echo "호출화면보일부분1=True"
      echo "[전환시간설정]"
      echo "화면대기=10"
    fi
  } | iconv -f UTF-8 -t CP949 | sed 's/$/\r/' >"$drives/c/dudaruvar/KovCall.ini"
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null
  # The demo clinic's databases, so the display reads lists as on a site.
  "$KOVCALL_ROOT/scripts/lib/demo-clinic.sh" "$drives" "$KOVCALL_BUILD/bin/kovcall-mkdb" >/dev/null
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-display-harness" 12 "${call[@]}" &
  local pid=$!
  sleep 7
  import -window root "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$drives"
  kovcall_say "$out/$name.png"
}

shoot one-room-t1 1 1
shoot two-rooms-t1 1 1 2
shoot two-rooms-t3 3 1 2
shoot four-rooms 1 1 2 3 4
CALL="남궁민수 12" shoot callpanel-bar-남궁민수 1 1 2
CALL="황보민준 12 channel" shoot callpanel-channel-황보민준 1 1 2
# The README's pictures: the two-room demo in both screen modes and during a call.
DEMO=1 shoot demo-bar 1 1 2
DEMO=1 CALL="channel" shoot demo-channel 1 1 2
DEMO=1 CALL="홍길동 1" shoot demo-call 1 1 2
