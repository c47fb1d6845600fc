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

# The patients come from the list the demo traffic uses too, so both speak of the same people.
patients="$(dirname "${BASH_SOURCE[0]}")/demo-patients.tsv"
rows() { grep -v '^#' "$patients" | grep -v '^$'; }
clock() { printf '%s:%s:%s' "${1:0:2}" "${1:2:2}" "${1:4:2}"; }

# Day list: today's waiting and held patients over rooms 1 to 4, and a few from yesterday that
# must not show.
{
  echo "CREATE TABLE list (ymd TEXT(8), code TEXT(10), nm TEXT(20), gb1 TEXT(10), gb2 TEXT(10),"
  echo "  gb3 TEXT(10), gb4 TEXT(10), gb5 BYTE, tme DATETIME, sw1 BYTE);"
  echo "CREATE INDEX ymd ON list (ymd);"
  echo "INSERT INTO list VALUES"
  sep=" "
  while IFS=$'\t' read -r code name room time state category; do
    [ "$state" = 8 ] && continue
    printf "%s('%s','%s','%s','0','%s','','0',%d,'%s',%d)\n" "$sep" "$today" "$code" "$name" \
      "$category" "$room" "$(clock "$time")" "$state"
    sep=","
  done < <(rows)
  printf ",('%s','9001','%s','0','1','','0',1,'09:00:00',1)\n" "$yesterday" "홍길순"
  printf ",('%s','9002','%s','0','1','','0',2,'09:01:00',1)\n" "$yesterday" "문영호"
  echo ";"
} | "$mkdb" "$kov/List$year.mdb"

# Reservations of today.
{
  echo "CREATE TABLE reserve (ymd TEXT(8), tn1 BYTE, tme DATETIME, gb1 TEXT(10), gb2 BYTE,"
  echo "  code TEXT(10), nm TEXT(20));"
  echo "INSERT INTO reserve VALUES"
  sep=" "
  while IFS=$'\t' read -r code name room time state category; do
    [ "$state" = 8 ] || continue
    printf "%s('%s',1,'%s','%s',%d,'%s','%s')\n" "$sep" "$today" "$(clock "$time")" "$category" \
      "$room" "$code" "$name"
    sep=","
  done < <(rows)
  echo ";"
} | "$mkdb" "$kov/Reserve.mdb"
