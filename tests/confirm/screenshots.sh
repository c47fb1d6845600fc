#!/usr/bin/env bash
# Screenshots of the confirmation window under Xvfb, one per size mode, with the default pictures.
# Usage: tests/confirm/screenshots.sh [OUTPUT_FOLDER]   (default: build/screenshots)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

out=${1:-$KOVCALL_BUILD/screenshots}
mkdir -p "$out"
trap kovcall_stop_servers EXIT
kovcall_start_xvfb

drives=$(mktemp -d /tmp/kovcall-msgshot.XXXXXX)
KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null

shoot() { # size-mode button-mode text
  local name="frmmsg-$1"
  KOVCALL_DRIVES=$drives "$KOVCALL_BUILD/bin/kovcall-msg-harness" "$1" "$2" "$3" >/dev/null &
  local pid=$!
  sleep 2
  import -window root "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kovcall_say "$out/$name.png"
}

shoot 1 1 "저장되었습니다."
shoot 2 2 "설정을 저장하시겠습니까?\n저장하면 대기자 명단을 다시 읽습니다."
shoot 3 1 "예약환자는 별도 표시 템플릿에서만\n보일 수 있습니다.\n템플릿을 다시 선택해 주십시오."
shoot 4 2 "진료실 설정이 바뀌었습니다.\n\n바뀐 진료실 배치와 명칭, 글꼴, 안내멘트는\n프로그램을 다시 시작하면 화면에 나타납니다.\n\n지금 저장하시겠습니까?"
rm -rf "$drives"
