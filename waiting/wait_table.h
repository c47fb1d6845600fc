#pragma once

#include <QList>
#include <QString>
#include <array>

namespace waiting {

// Columns of a waiting table, numbered from 1 as the rest of the display counts them.
enum Column { Name = 1, Code = 2, Category = 3, Room = 4, Time = 5, State = 6 };

struct Patient {
    QString name, code, category, room, time, state;
    QString column(int c) const;
    bool operator==(const Patient&) const = default;
};

} // namespace waiting

// Rows move by memmove when one is inserted or deleted: a burst moves patients all the time.
Q_DECLARE_TYPEINFO(waiting::Patient, Q_RELOCATABLE_TYPE);

namespace waiting {

// One room's waiting patients: exactly 300 rows of six text cells. Occupied rows are one block
// from row 1; rows after it are empty.
class WaitTable {
public:
    static constexpr int Rows = 300;
    static constexpr int Columns = 6;

    WaitTable();

    void empty();
    // Writes row n (1..300); rows outside the table are ignored.
    void writeRow(int n, const Patient& p);
    // Orders rows 1..n by the time column as text; rows with equal times keep their order.
    void sort(int n);
    // First row (1..300) whose code matches without regard to case and surrounding spaces;
    // the search ends at the first row with an empty code. 0 when none.
    int findByCode(const QString& code) const;
    // Removes row r; the rows below move up and row 300 becomes empty.
    void deleteRow(int r);
    // Puts the patient before the first row whose time is empty or later; equal times go after.
    // Returns false (nothing changes) when all 300 rows hold times not later than the new one.
    bool insertInTimeOrder(const Patient& p);
    // Text of one cell; empty outside the table.
    QString cell(int row, int column) const;
    // Row 1..300 itself; an empty row outside the table.
    const Patient& row(int r) const;
    // Number of rows with a name or a code, counted from row 1 up to the first empty row.
    int count() const;

    bool operator==(const WaitTable& other) const { return rows_ == other.rows_; }

private:
    QList<Patient> rows_; // index 0 is row 1
};

// The eight tables SpData(0..7): table k holds the room at position k + 1 of the room digit
// string; table k + 4 that room's reservations when they are shown apart.
using SpData = std::array<WaitTable, 8>;

// Panel of table k for the room digit string (slot 2): the panel of the digit at position k + 1
// ("0" in panel 1). With reservations apart, tables 4..7 are the reservations of positions
// 1..4, in the room's panel + 4. 0 when the table belongs to no panel.
int PanelOfTable(const QString& roomDigits, bool reservationsApart, int table);

} // namespace waiting
