#!/usr/bin/env bash
# A day in the clinic, compressed: the real display under Xvfb, fed over real UDP (in a network
# namespace of its own) with the traffic of an eight-hour day at many times the real pace. Every
# simulated minute the rooms insert new arrivals, move one patient and re-read the lists ("List");
# every other minute a room calls a patient and every third one deletes one. At midday the
# settings are saved (the guidance text changes), and twice an hour the day-list database is
# replaced while the display may be reading it.
# Reports the display's memory after the first simulated hour and at the end, the messages sent
# and logged, and the windows on screen besides the main window (an error box would be one).
# Usage: bench/clinic_day.sh [SECONDS_PER_SIMULATED_MINUTE] [HOURS]   (defaults 1 and 8)
set -euo pipefail
if [ -z "${KOVCALL_DAY_NETNS:-}" ]; then
  exec env KOVCALL_DAY_NETNS=1 unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/../scripts/lib/common.sh"

pace=${1:-1}
hours=${2:-8}
minutes=$((hours * 60))
bin=$KOVCALL_BUILD/bin
drives=$(mktemp -d /tmp/kovcall-day.XXXXXX)
export KOVCALL_DRIVES=$drives
program=$drives/c/dudaruvar
mkdir -p "$program/logfiles"
display_pid=""
cleanup() {
  [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
  kovcall_stop_servers
  rm -rf "$drives"
}
trap cleanup EXIT
kovcall_start_xvfb

"$KOVCALL_ROOT/scripts/lib/demo-clinic.sh" "$drives" "$bin/kovcall-mkdb"
"$bin/kovcall-pictures" 'C:\DudAruvAR\background' >/dev/null
settings() { # guidance text
  printf '[진료실설정]\n진료실1=1\n진료실2=1\n[호출화면보일부분설정]\n호출화면보일부분0=True\n[전환시간설정]\n화면대기=1\n[음성호출설정]\n음성호출사용여부0=True\n[안내멘트설정]\n안내멘트=%s\n' "$1" |
    iconv -f UTF-8 -t CP949 | sed 's/$/\r/' >"$program/KovCall.ini.new"
  mv "$program/KovCall.ini.new" "$program/KovCall.ini"
}
settings "오전 진료 중입니다."

# The day's messages, minute by minute: "MINUTE<TAB>MESSAGE" or "MINUTE<TAB>#ACTION".
schedule=$drives/schedule.tsv
python3 - "$minutes" "$KOVCALL_ROOT/scripts/lib/demo-patients.tsv" >"$schedule" <<'PY'
import random, sys
minutes = int(sys.argv[1])
names = [l.split('\t')[1] for l in open(sys.argv[2], encoding='utf-8')
         if l.strip() and not l.startswith('#')]
rnd = random.Random(8)
waiting = {}  # code -> (name, room, time)
serial = 20000
for m in range(minutes):
    clock = 8 * 3600 + m * 60
    hhmmss = lambda s: '%02d%02d%02d' % (s // 3600, s // 60 % 60, s % 60)
    out = []
    for _ in range(3):
        serial += 1
        code, name, room = str(serial), rnd.choice(names), rnd.choice('12')
        t = hhmmss(clock + rnd.randrange(60))
        waiting[code] = (name, room, t)
        out.append(f'<1^Ins1^{code}^{name}^1^{room}^{t}^1>')
    if waiting:
        code = rnd.choice(list(waiting))
        name, room, t = waiting[code]
        room = '2' if room == '1' else '1'
        waiting[code] = (name, room, t)
        out.append(f'<1^Ins1^{code}^{name}^1^{room}^{t}^1>')
    if m % 2 == 0 and waiting:
        code = min(waiting, key=lambda c: waiting[c][2])
        name, room, t = waiting.pop(code)
        out.append(f'<1^Call^{code}^{name}^1^0-{room}^{t}^1|>')
    if m % 3 == 0 and waiting:
        code = rnd.choice(list(waiting))
        name, room, t = waiting.pop(code)
        out.append(f'<1^Del^{code}^{name}^1^{room}^{t}^1>')
    out.append('<1^List>')
    if m % 30 == 15:
        out.append('#replace-database')
    if m == minutes // 2:
        out.append('#save-settings')
    for line in out:
        print(f'{m}\t{line}')
PY

"$bin/kovcall" 2>"$drives/stderr.txt" &
display_pid=$!
log=$program/logfiles/$(date +%Y%m%d).txt
for _ in $(seq 1 100); do
  "$bin/kovcall-send" '<0^start>' >/dev/null 2>&1 || true
  [ -f "$log" ] && break
  sleep 0.2
done
sleep 4 # the main window is shown three seconds after the start-up stage

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$display_pid/status"; }
drops() { awk '/^Udp:/ {n++; if (n == 2) print $4}' /proc/net/snmp; } # InErrors
drops0=$(drops)
sent=$(wc -l <"$log") # the start probes
writers=()
rss_hour=""
start=$(date +%s.%N)
for m in $(seq 0 $((minutes - 1))); do
  mapfile -t lines < <(awk -F'\t' -v m="$m" '$1 == m {print $2}' "$schedule")
  messages=()
  for l in "${lines[@]}"; do
    case "$l" in
      '#save-settings') settings "오후 진료는 2시부터입니다." ;;
      '#replace-database')
        (sleep 0.05 && "$KOVCALL_ROOT/scripts/lib/demo-clinic.sh" "$drives" "$bin/kovcall-mkdb") &
        writers+=($!)
        ;;
      *) messages+=("$l") ;;
    esac
  done
  printf '%s\n' "${messages[@]}" |
    "$bin/kovcall-send" --interval "$(awk -v p="$pace" -v n="${#messages[@]}" 'BEGIN {print p * 1000 / (n + 1)}')" >/dev/null
  sent=$((sent + ${#messages[@]}))
  [ "$m" = 59 ] && rss_hour=$(rss)
  kill -0 "$display_pid" || { echo "the display ended during minute $m" >&2; exit 1; }
done
for w in "${writers[@]}"; do wait "$w"; done
sending_end=$(date +%s.%N)
# The queue drains: every message is logged on arrival; the calls still waiting each hold the
# queue for a second of popup. Done when no window but the main one shows for three seconds (an
# error box would stay and be reported).
for _ in $(seq 1 600); do
  [ "$(wc -l <"$log")" -ge "$sent" ] && break
  sleep 0.1
done
others() {
  xdotool search --all --onlyvisible --pid "$display_pid" --name '.*' 2>/dev/null |
    while read -r w; do xdotool getwindowname "$w"; done | grep -v '^Kov ' || true
}
quiet=0
for _ in $(seq 1 600); do
  if [ -z "$(others)" ]; then quiet=$((quiet + 1)); else quiet=0; fi
  [ "$quiet" -ge 6 ] && break
  sleep 0.5
done
end=$(date +%s.%N)
rss_end=$(rss)
logged=$(wc -l <"$log")
dropped=$(($(drops) - drops0))
mkdir -p "$KOVCALL_ROOT/../shots"
shot=$(cd "$KOVCALL_ROOT/.." && pwd)/shots/clinic-day-end.png
import -window root "$shot" 2>/dev/null || true
others=$(others)

awk -v m="$minutes" -v s="$start" -v e="$sending_end" -v d="$end" 'BEGIN {printf "simulated %d min sent in %.0f s (%.0f times the real pace), queue drained %.0f s later\n", m, e - s, m * 60 / (e - s), d - e}'
echo "messages sent $sent, logged $logged, dropped by the kernel $dropped"
awk -v h="$rss_hour" -v e="$rss_end" 'BEGIN {printf "display memory: %d KB after the first simulated hour, %d KB at the end (%+d KB, ratio %.3f)\n", h, e, e - h, e / h}'
echo "windows besides the main window: ${others:-none}"
echo "standard error of the display: $(wc -l <"$drives/stderr.txt") lines"
head -n 5 "$drives/stderr.txt"
echo "screenshot: $shot"
