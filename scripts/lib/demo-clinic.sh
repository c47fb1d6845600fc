#!/usr/bin/env bash
# Writes the demo clinic's databases for today into a drives folder:
#   C:\Kov\Setup.mdb      setup codes 27, 28, 100 and 325
#   C:\Kov\List<year>.mdb today's day list (rooms 1 to 4, some patients held)
#   C:\Kov\Reserve.mdb    today's reservations
# Run it again on another day and the lists are that day's.
# Usage: demo-clinic.sh DRIVES_FOLDER [KOVCALL_MKDB]
set -euo pipefail

drives=${1:?usage: demo-clinic.sh DRIVES_FOLDER [KOVCALL_MKDB]}
mkdb=${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/bin/kovcall-mkdb}
kov="$drives/c/Kov"
mkdir -p "$kov"

today=$(date +%Y%m%d)
yesterday=$(date -d yesterday +%Y%m%d)
year=$(date +%Y)

"$mkdb" "$kov/Setup.mdb" <<'SQL'
CREATE TABLE setup (code INTEGER, nm TEXT(255));
CREATE UNIQUE INDEX code ON setup (code);
INSERT INTO setup VALUES
  (27, 'C:\Kov\Reserve'),
  (28, 'C:\Kov\List'),
  (100, 'YES'),
  (325, 'NO');
SQL

names=(김민준 이서연 박지호 최수아 정예준 강하은 조도윤 윤서윤 장시우 임지유
       한지민 오세훈 서하준 신유나 권도현 황예린 안준서 송하윤 전민재 홍채원
       유지환 고은서 문태윤 양지아 손현우 배수빈 백승민 허다인 남궁민 노하린)

# Day list: 40 patients today over rooms 1 to 4 (every fifth one held), and a few from
# yesterday that must not show.
{
  echo "CREATE TABLE list (ymd TEXT(8), code TEXT(10), nm TEXT(20), gb1 TEXT(10), gb2 TEXT(10),"
  echo "  gb3 TEXT(10), gb4 TEXT(10), gb5 BYTE, tme DATETIME, sw1 BYTE);"
  echo "CREATE INDEX ymd ON list (ymd);"
  echo "INSERT INTO list VALUES"
  sep=" "
  for i in $(seq 0 39); do
    nm=${names[$((i % ${#names[@]}))]}
    room=$((i % 4 + 1))
    minutes=$((8 * 60 + 40 + i * 7))
    tme=$(printf '%02d:%02d:%02d' $((minutes / 60)) $((minutes % 60)) $(((i * 13) % 60)))
    sw1=1
    if [ $((i % 5)) -eq 4 ]; then sw1=2; fi
    gb4=0
    if [ $((i % 9)) -eq 0 ]; then gb4=1; fi
    printf "%s('%s','%d','%s','0','%d','','%d',%d,'%s',%d)\n" "$sep" "$today" $((10001 + i)) \
      "$nm" $((i % 3 + 1)) "$gb4" "$room" "$tme" "$sw1"
    sep=","
  done
  for i in 0 1 2; do
    printf ",('%s','%d','%s','0','1','','0',%d,'09:0%d:00',1)\n" "$yesterday" $((9001 + i)) \
      "${names[$((i + 20))]}" $((i + 1)) "$i"
  done
  echo ";"
} | "$mkdb" "$kov/List$year.mdb"

# Reservations: two or three a room today.
{
  echo "CREATE TABLE reserve (ymd TEXT(8), tn1 BYTE, tme DATETIME, gb1 TEXT(10), gb2 BYTE,"
  echo "  code TEXT(10), nm TEXT(20));"
  echo "INSERT INTO reserve VALUES"
  sep=" "
  for i in $(seq 0 9); do
    nm=${names[$(((i + 12) % ${#names[@]}))]}
    room=$((i % 4 + 1))
    minutes=$((9 * 60 + 30 + i * 25))
    tme=$(printf '%02d:%02d:00' $((minutes / 60)) $((minutes % 60)))
    printf "%s('%s',1,'%s','1',%d,'R%03d','%s')\n" "$sep" "$today" "$tme" "$room" $((i + 1)) "$nm"
    sep=","
  done
  echo ";"
} | "$mkdb" "$kov/Reserve.mdb"
