#!/usr/bin/env bash
# Whole-command benchmark of the clinic database reads against mdbtools' own programs on the
# same file, in the same hyperfine run: a day list of a year (100,000 rows by default, 2024), one
# mdb-export of the table, the day-list query of one room by kovcall-query and by mdb-sql (the
# same WHERE; mdb-sql has no ORDER BY and takes the table "list" only in brackets), and the four
# rooms' queries of one read in one pass.
# Usage: bench/jet_query.sh [BUILD_DIR] [ROWS]   (needs hyperfine and mdbtools)
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
rows=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/list.sql" "$rows" <<'PY'
import random, sys
count = int(sys.argv[2])
random.seed(2024)
names = ['김민준', '이서연', '박지호', '최수아', '정예준', '강하은', '조도윤', '윤서윤']
out = ["CREATE TABLE list (ymd TEXT(8), code TEXT(10), nm TEXT(20), gb1 TEXT(10), gb2 TEXT(10),"
       " gb3 TEXT(10), gb4 TEXT(10), gb5 BYTE, tme DATETIME, sw1 BYTE);"]
rows = []
for i in range(count):
    day = i * 365 // count                        # the patients spread evenly through the year
    month, mday = divmod(day, 28)
    ymd = '2024%02d%02d' % (min(month + 1, 12), mday + 1)
    rows.append("('%s','%d','%s','0','%d','','%d',%d,'%02d:%02d:%02d',%d)" % (
        ymd, 100000 + i, random.choice(names), i % 3, random.randint(0, 1),
        random.randint(1, 4), random.randint(8, 18), random.randint(0, 59),
        random.randint(0, 59), random.choice([1, 1, 1, 2, 3])))
for k in range(0, len(rows), 1000):
    out.append("INSERT INTO list VALUES " + ",".join(rows[k:k + 1000]) + ";")
open(sys.argv[1], 'w').write("\n".join(out))
PY
"$build/bin/kovcall-mkdb" "$work/list.mdb" <"$work/list.sql"

q() {
  echo "select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' and sw1 = 1 and gb5 = $1 order by gb4 desc,tme asc"
}
where="select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from [list] where ymd = '20240315' and sw1 = 1 and gb5 = 2"
printf '%s\ngo\n' "$where" >"$work/room.sql"
hyperfine -N --warmup 3 --runs 20 \
  -n "mdb-export list" "mdb-export $work/list.mdb list" \
  -n "mdb-sql, one room (no order)" "mdb-sql -H -F -P -i $work/room.sql $work/list.mdb" \
  -n "kovcall-query, one room" "$build/bin/kovcall-query $work/list.mdb \"$(q 2)\"" \
  -n "kovcall-query, four rooms in one pass" \
  "$build/bin/kovcall-query $work/list.mdb \"$(q 1)\" \"$(q 2)\" \"$(q 3)\" \"$(q 4)\""
