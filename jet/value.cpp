/*
 * Holds the typed cell values of a read table and converts them to numbers, text and dates. A
 * Value carries one kind tag and uses only the field that kind names: boolean, integer (also
 * currency in ten-thousandths), number (also dates), text or bytes. Dates are doubles counting
 * days from kDayZero, with the fraction giving the time of day. dateToDays, daysToDateTime and
 * parseDateLiteral convert between that count, QDate/QTime and literal text, and toText and
 * toDateTime go through daysToDateTime.
 */
#include "jet/value.h"

#include <QRegularExpression>

#include <cmath>

namespace jet {

namespace {
// Day 0 of the day count, so 1900-01-01 is day 2 and 1899-12-29 is day -1.
const QDate kDayZero(1899, 12, 30);
}

QString columnTypeName(ColumnType type) {
    switch (type) {
    case ColumnType::Boolean:
        return QStringLiteral("BOOLEAN");
    case ColumnType::Byte:
        return QStringLiteral("BYTE");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Long:
        return QStringLiteral("LONG");
    case ColumnType::Currency:
        return QStringLiteral("CURRENCY");
    case ColumnType::Single:
        return QStringLiteral("SINGLE");
    case ColumnType::Double:
        return QStringLiteral("DOUBLE");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Binary:
        return QStringLiteral("BINARY");
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::OleObject:
        return QStringLiteral("OLEOBJECT");
    case ColumnType::Memo:
        return QStringLiteral("MEMO");
    case ColumnType::Guid:
        return QStringLiteral("GUID");
    case ColumnType::Numeric:
        return QStringLiteral("NUMERIC");
    }
    // Reached only for a value outside the enumerators listed.
    return QStringLiteral("UNKNOWN");
}

Value Value::fromBool(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}
Value Value::fromInteger(qint64 i) {
    Value v;
    v.kind = Kind::Integer;
    v.integer = i;
    return v;
}
Value Value::fromNumber(double d) {
    Value v;
    v.kind = Kind::Number;
    v.number = d;
    return v;
}
// Currency is kept as an exact integer: 12.50 is stored as 125000.
Value Value::fromCurrency(qint64 tenThousandths) {
    Value v;
    v.kind = Kind::Currency;
    v.integer = tenThousandths;
    return v;
}
Value Value::fromDate(double days) {
    Value v;
    v.kind = Kind::DateTime;
    v.number = days;
    return v;
}
Value Value::fromText(const QString& s) {
    Value v;
    v.kind = Kind::Text;
    v.text = s;
    return v;
}
Value Value::fromBytes(const QByteArray& b) {
    Value v;
    v.kind = Kind::Binary;
    v.bytes = b;
    return v;
}

double Value::toDouble() const {
    switch (kind) {
    case Kind::Boolean:
        // True converts to -1 and false to 0; Null, Text and Binary give 0.
        return boolean ? -1 : 0;
    case Kind::Integer:
        return double(integer);
    case Kind::Currency:
        return double(integer) / 10000.0;
    case Kind::Number:
    case Kind::DateTime:
        return number;
    default:
        return 0;
    }
}

QString Value::toText() const {
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return boolean ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Currency: {
        // The magnitude is taken without negating the value directly, so the smallest qint64 does
        // not overflow. For example, -12345 prints as -1.2345 and 50 as 0.0050.
        const quint64 a = integer < 0 ? quint64(-(integer + 1)) + 1 : quint64(integer);
        return QStringLiteral("%1%2.%3")
            .arg(integer < 0 ? "-" : "")
            .arg(a / 10000)
            .arg(a % 10000, 4, 10, QChar('0'));
    }
    case Kind::Number:
        return QString::number(number, 'g', 15);
    case Kind::DateTime: {
        const QDateTime dt = daysToDateTime(number);
        // A day count too large or not finite for a date prints as the bare number.
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QString::number(number, 'g', 15);
    }
    case Kind::Text:
        return text;
    case Kind::Binary:
        // Binary prints as hex digits, two per byte.
        return QString::fromLatin1(bytes.toHex());
    }
    return {};
}

QDateTime Value::toDateTime() const {
    return kind == Kind::DateTime ? daysToDateTime(number) : QDateTime();
}

bool Value::operator==(const Value& o) const {
    // Kinds must match exactly: Integer 1 and Number 1.0 are unequal.
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return boolean == o.boolean;
    case Kind::Integer:
    case Kind::Currency:
        return integer == o.integer;
    case Kind::Number:
    case Kind::DateTime:
        // NaN is treated as equal to NaN, so the defaulted Result comparison still holds for rows
        // holding NaN.
        return number == o.number || (std::isnan(number) && std::isnan(o.number));
    case Kind::Text:
        return text == o.text;
    case Kind::Binary:
        return bytes == o.bytes;
    }
    return false;
}

double dateToDays(const QDate& date, const QTime& time) {
    // An invalid time counts as midnight. For example, 1899-12-29 06:00 gives day -1 and fraction
    // 0.25, so -1.25.
    const double day = double(kDayZero.daysTo(date));
    const double frac = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // Before day zero the time still counts forward from midnight.
    return day < 0 ? day - frac : day + frac;
}

QDateTime daysToDateTime(double days) {
    // Non-finite counts, or more than 3e6 days from day zero, give an invalid QDateTime.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    double whole = std::trunc(days);
    // The fraction is rounded to whole seconds. 0.9999999 rounds to 86400 s and carries into the
    // next day at 00:00.
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days < 0 ? -1 : 1;
    }
    // -1.5 gives whole -1 and 43200 s, that is 1899-12-29 12:00.
    const QDate date = kDayZero.addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

bool parseDateLiteral(const QString& input, double* days) {
    // An optional date whose two separators must match, then an optional h:mm[:ss] time with an
    // optional AM or PM.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,4})([-/.])(\d{1,2})\2(\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(AM|PM|am|pm)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(input);
    // The pattern also matches blank input, which is refused here.
    if (!m.hasMatch() || input.trimmed().isEmpty())
        return false;
    // A time alone keeps day zero as its date, so the result is just the fraction: 6:00 PM gives
    // 0.75.
    QDate date = kDayZero;
    if (!m.captured(1).isEmpty()) {
        int a = m.captured(1).toInt(), b = m.captured(3).toInt(), c = m.captured(4).toInt();
        int y, mo, d;
        if (m.captured(1).size() >= 3) { // year first: 2024-03-15
            y = a, mo = b, d = c;
        } else { // month/day/year, as Jet reads # and text dates
            mo = a, d = b, y = c;
            // Two-digit years pivot at 30: 3/15/24 is 2024 and 3/15/85 is 1985.
            if (m.captured(4).size() <= 2)
                y += y < 30 ? 2000 : 1900;
        }
        // Impossible dates such as 2/30/2024 are refused.
        date = QDate(y, mo, d);
        if (!date.isValid())
            return false;
    }
    QTime time(0, 0);
    if (!m.captured(5).isEmpty()) {
        int h = m.captured(5).toInt();
        const int mi = m.captured(6).toInt();
        const int s = m.captured(7).isEmpty() ? 0 : m.captured(7).toInt();
        const QString ampm = m.captured(8).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return false;
            // 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13.
            h = (h % 12) + (ampm == "PM" ? 12 : 0);
        }
        // Without AM or PM, the hour is read as 24-hour; QTime refuses values such as 24:00 or
        // minute 60.
        time = QTime(h, mi, s);
        if (!time.isValid())
            return false;
    }
    *days = dateToDays(date, time);
    return true;
}

// what() returns the description converted to UTF-8, and description() keeps the original QString.
Error::Error(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

} // namespace jet
