#!/usr/bin/env bash
# A day's report as a browser shows it: writes the message log of a made-up day of two rooms
# (arrivals all day, a rush in the late morning, each room calling its longest-waiting patient),
# runs kovcall-report on it and takes a screenshot of the page with headless Chromium (Debian's
# `chromium`), which needs no network and runs no script of the page.
# Usage: tests/report/report_shot.sh [OUTPUT.png]   (default build/report.png)
# The picture in docs/tools.md: tests/report/report_shot.sh docs/screenshots/report.png
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

shot=${1:-$KOVCALL_BUILD/report.png}
command -v chromium >/dev/null || { kovcall_say "chromium is missing: apt-get install chromium"; exit 1; }
work=$(mktemp -d /tmp/kovcall-report.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives/c/dudaruvar/logfiles"

# The same day every time: a fixed seed.
awk 'BEGIN {
  srand(7)
  n = 0
  for (t = 8 * 3600 + 30 * 60; t < 17 * 3600 + 30 * 60; ) {
    rush = (t >= 10 * 3600 && t < 11 * 3600 + 30 * 60)
    t += int((rush ? 90 : 200) + rand() * (rush ? 90 : 300))
    room = (rand() < 0.55) ? 1 : 2
    code = 30000 + (++n)
    hms = sprintf("%02d%02d%02d", int(t / 3600), int(t / 60) % 60, t % 60)
    printf "%d\t<0^Ins1^%d^환자%d^1^%d^%s^1>\n", t, code, n, room, hms
    queue[room, ++last[room]] = code; reg[code] = hms
  }
  for (room = 1; room <= 2; room++) {
    t = 8 * 3600 + 45 * 60
    for (i = 1; i <= last[room]; i++) {
      code = queue[room, i]
      r = reg[code]; s = substr(r, 1, 2) * 3600 + substr(r, 3, 2) * 60 + substr(r, 5, 2)
      if (t < s) t = s + 300 + int(rand() * 300)
      if (t >= 18 * 3600) break
      printf "%d\t<%d^Call^%d^환자%d^1^0-%d^%s^1|>\n", t, room, code, code - 30000, room, r
      t += int((room == 1 ? 300 : 360) + rand() * 240)
      if (int(t / 3600) == 12) t += 1800 # lunch
    }
  }
}' | sort -n -k1,1 | awk -F'\t' '{ printf "%02d:%02d:%02d  %s\r\n", $1 / 3600, ($1 / 60) % 60, $1 % 60, $2 }' |
  iconv -f UTF-8 -t CP949 >"$work/drives/c/dudaruvar/logfiles/20261211.txt"

KOVCALL_DRIVES=$work/drives "$KOVCALL_BUILD/bin/kovcall-report" --date 20261211 --out "$work/report.html" >/dev/null
mkdir -p "$(dirname "$shot")"
chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/chromium" \
  --window-size=1100,1780 --screenshot="$(realpath -m "$shot")" "file://$work/report.html" >/dev/null 2>&1
kovcall_say "$shot"
