#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QStringList>
#include <vector>

#include <cstdint>
#include <stdexcept>

// Values and errors of the clinic's Jet (.mdb) databases as the display sees them.
namespace jet {

// Column types as the file stores them.
enum class ColumnType : int {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    OleObject = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
};

QString columnTypeName(ColumnType type);

// One field's value. Integer types share `integer`; Single and Double share `number`; a currency
// is held in ten-thousandths, exactly as stored; a date/time is the stored day count from
// 1899-12-30 with the time as its fraction.
struct Value {
    enum class Kind { Null, Boolean, Integer, Number, Currency, DateTime, Text, Binary };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double number = 0;
    QString text;
    QByteArray bytes;

    static Value null() { return {}; }
    static Value fromBool(bool b);
    static Value fromInteger(qint64 i);
    static Value fromNumber(double d);
    static Value fromCurrency(qint64 tenThousandths);
    static Value fromDate(double days);
    static Value fromText(const QString& s);
    static Value fromBytes(const QByteArray& b);

    bool isNull() const { return kind == Kind::Null; }
    bool isNumeric() const {
        return kind == Kind::Boolean || kind == Kind::Integer || kind == Kind::Number ||
               kind == Kind::Currency || kind == Kind::DateTime;
    }
    // The numeric value: a boolean True is -1, a currency its amount, a date its day count.
    double toDouble() const;
    // How kovcall-query prints it: dates "YYYY-MM-DD HH:MM:SS", currency with four decimals,
    // booleans 1/0 as mdb-export does, null as the empty text.
    QString toText() const;
    // The date/time of a DateTime value (local calendar, no time zone).
    QDateTime toDateTime() const;

    bool operator==(const Value& o) const;
};

// Day count (days since 1899-12-30, time as fraction; negative days keep a positive time as
// Jet does) of a calendar date and time.
double dateToDays(const QDate& date, const QTime& time);
// Calendar date and time (to the second, rounded) of a day count; invalid when out of range.
QDateTime daysToDateTime(double days);
// Jet's reading of a date literal: "10:30:00" (a time on 1899-12-30), "2024-03-15",
// "2024-03-15 10:30:00", "2024/3/15", "20:05", "10:30:00 PM". False when it is no date.
bool parseDateLiteral(const QString& text, double* days);

// A failure as DAO reports one: an error number and a description. The caller may retry.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& description);
    int number() const { return number_; }
    QString description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The error numbers the display reports, chosen to match DAO's for the same failures.
namespace errc {
constexpr int FileNotFound = 3024;   // no such file
constexpr int CannotOpen = 3049;     // unreadable or damaged file, or the reader died
constexpr int SyntaxError = 3075;    // a statement the evaluator does not understand
constexpr int TableNotFound = 3078;  // no such table
constexpr int ColumnNotFound = 3061; // no such column (DAO: "too few parameters")
constexpr int TypeMismatch = 3464;   // comparison of values that do not compare
constexpr int NotDatabase = 3343;    // not a Jet database at all
constexpr int IndexNotFound = 3800;  // no such index on the table
constexpr int ReaderTimeout = 3046;  // the reader did not answer in time
} // namespace errc

// An index: its name, the columns of its key in order, and whether keys are unique.
struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

// Position of the item named name in a list of columns (without regard to case, as Jet matches
// names), or -1.
template <class T> int columnPosition(const std::vector<T>& columns, const QString& name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace jet
