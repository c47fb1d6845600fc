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

WaitTable::WaitTable() : rows_(Rows) {}

void WaitTable::empty() {
    std::fill(rows_.begin(), rows_.end(), Patient{});
}

void WaitTable::writeRow(int n, const Patient& p) {
    if (n >= 1 && n <= Rows)
        rows_[size_t(n - 1)] = p;
}

void WaitTable::sort(int n) {
    n = std::clamp(n, 0, Rows);
    std::stable_sort(rows_.begin(), rows_.begin() + n,
                     [](const Patient& a, const Patient& b) { return a.time < b.time; });
}

int WaitTable::findByCode(const QString& code) const {
    const QString want = code.trimmed().toLower();
    for (int r = 0; r < Rows; ++r) {
        const QString have = rows_[size_t(r)].code.trimmed();
        if (have.isEmpty())
            return 0;
        if (have.toLower() == want)
            return r + 1;
    }
    return 0;
}

void WaitTable::deleteRow(int r) {
    if (r < 1 || r > Rows)
        return;
    rows_.erase(rows_.begin() + (r - 1));
    rows_.emplace_back();
}

bool WaitTable::insertInTimeOrder(const Patient& p) {
    for (int j = 0; j < Rows; ++j) {
        const QString& t = rows_[size_t(j)].time;
        if (t.isEmpty() || p.time < t) {
            rows_.insert(rows_.begin() + j, p);
            rows_.pop_back();
            return true;
        }
    }
    return false;
}

QString WaitTable::cell(int row, int column) const {
    if (row < 1 || row > Rows)
        return {};
    return rows_[size_t(row - 1)].column(column);
}

int WaitTable::count() const {
    int n = 0;
    while (n < Rows && !(rows_[size_t(n)].name.isEmpty() && rows_[size_t(n)].code.isEmpty()))
        ++n;
    return n;
}

int PanelOfTable(const QString& roomDigits, bool reservationsApart, int table) {
    if (table < 0 || table > 7)
        return 0;
    int k = table;
    int offset = 0;
    if (reservationsApart && table >= 4) {
        k = table - 4;
        offset = 4;
    }
    const QString digits = roomDigits.trimmed();
    if (k >= digits.size())
        return 0;
    const int panel = KovCall::PanelOfDigit(digits[k]) + offset;
    return panel <= 8 ? panel : 0;
}

} // namespace waiting
