/*
 * Holds one room's waiting list as a QList of exactly 300 Patient rows, numbered 1..300 for
 * callers and 0..299 inside. Insertions and deletions keep the size at 300: a deletion appends an
 * empty row, and an insertion drops the last row. findByCode and count both stop at the first
 * empty row, so they rely on the occupied rows forming one block from row 1. PanelOfTable maps a
 * table index to a display panel through the room digit string.
 */
#include "waiting/wait_table.h"

#include "config/kovcall.h"

#include <algorithm>

namespace waiting {

QString Patient::column(int c) const {
    switch (c) {
    case Name:
        return name;
    case Code:
        return code;
    case Category:
        return category;
    case Room:
        return room;
    case Time:
        return time;
    case State:
        return state;
    default:
        return {};
    }
}

WaitTable::WaitTable() : rows_(Rows) {
    // Room for the row an insert adds before the last one goes.
    rows_.reserve(Rows + 1);
}

void WaitTable::empty() {
    // Cells are reset, but all 300 rows stay.
    std::fill(rows_.begin(), rows_.end(), Patient{});
}

void WaitTable::writeRow(int n, const Patient& p) {
    if (n >= 1 && n <= Rows)
        rows_[n - 1] = p;
}

void WaitTable::sort(int n) {
    // Clamping makes sort(500) order all 300 rows, and a negative n sort nothing.
    n = std::clamp(n, 0, Rows);
    std::stable_sort(rows_.begin(), rows_.begin() + n,
                     [](const Patient& a, const Patient& b) { return a.time < b.time; });
}

namespace {

// have.toLower() == lowered, without making a lower-case copy of the usual ASCII code.
bool equalsLowered(QStringView have, const QString& lowered) {
    // Characters outside ASCII go through QString::toLower on a copy, because their case mapping
    // is more than a fixed shift.
    if (!std::all_of(have.begin(), have.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return have.toString().toLower() == lowered;
    if (have.size() != lowered.size())
        return false;
    for (qsizetype i = 0; i < have.size(); ++i) {
        const char16_t c = have[i].unicode();
        // ASCII letters 'A'..'Z' shift by 32, so "AB12" matches a wanted "ab12".
        if (char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != lowered[i].unicode())
            return false;
    }
    return true;
}

} // namespace

int WaitTable::findByCode(const QString& code) const {
    const QString want = code.trimmed().toLower();
    // A burst searches every table for every message: no copies per row.
    for (int r = 0; r < Rows; ++r) {
        QStringView have(rows_[r].code);
        // Trimming is done only when an edge is a space.
        if (!have.isEmpty() && (have.front().isSpace() || have.back().isSpace()))
            have = have.trimmed();
        // A row whose code is empty or all spaces ends the search even if it holds a name.
        if (have.isEmpty())
            return 0;
        if (equalsLowered(have, want))
            return r + 1;
    }
    return 0;
}

void WaitTable::deleteRow(int r) {
    if (r < 1 || r > Rows)
        return;
    rows_.remove(r - 1);
    // The appended empty row brings the size back to 300.
    rows_.emplace_back();
}

bool WaitTable::insertInTimeOrder(const Patient& p) {
    for (int j = 0; j < Rows; ++j) {
        const QString& t = rows_.at(j).time;
        // The strict comparison puts a new time after equal ones. A row with an empty time,
        // including an empty row, takes the patient before it.
        if (t.isEmpty() || p.time < t) {
            // The insert briefly makes 301 rows, which the constructor's reserve allows for.
            // removeLast then drops row 300, which is a patient when the table is full.
            rows_.insert(j, p);
            rows_.removeLast();
            return true;
        }
    }
    return false;
}

QString WaitTable::cell(int row, int column) const {
    if (row < 1 || row > Rows)
        return {};
    return rows_.at(row - 1).column(column);
}

const Patient& WaitTable::row(int r) const {
    static const Patient none;
    return r < 1 || r > Rows ? none : rows_[size_t(r - 1)];
}

int WaitTable::count() const {
    int n = 0;
    while (n < Rows && !(rows_.at(n).name.isEmpty() && rows_.at(n).code.isEmpty()))
        ++n;
    return n;
}

int PanelOfTable(const QString& roomDigits, bool reservationsApart, int table) {
    if (table < 0 || table > 7)
        return 0;
    int k = table;
    int offset = 0;
    // For example, table 6 with reservations apart reads the digit at index 2, and its panel is
    // raised by 4.
    if (reservationsApart && table >= 4) {
        k = table - 4;
        offset = 4;
    }
    const QString digits = roomDigits.trimmed();
    if (k >= digits.size())
        return 0;
    const int panel = KovCall::PanelOfDigit(digits[k]) + offset;
    // Panels above 8 map to 0, as do digit positions past the string at the check above.
    return panel <= 8 ? panel : 0;
}

} // namespace waiting
