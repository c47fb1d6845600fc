#pragma once

#include "config/settings.h"
#include "waiting/wait_table.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace jet {
class Reader;
struct Value;
} // namespace jet

namespace waiting {

// What a read takes from the display's settings, copied on the user-interface thread so that the
// read itself may run elsewhere.
struct ReadSettings {
    QString roomDigits;
    config::CurrentBox currentBox = config::CurrentBox::Unset;
    bool heldListed = false;
    static ReadSettings from(const config::Settings& settings);
    // The rooms read: one a digit, at most eight.
    int roomCount() const;
};

struct DrawCall {
    int table = 0;
    int panel = 0;
    QString mode;
    bool operator==(const DrawCall&) const = default;
};

// The outcome of one read, applied by the main window in one step: the tables, the redraws in
// their order, and the message when the read gave up.
struct ListReadResult {
    SpData tables;
    std::vector<DrawCall> draws;
    // Ordinary mode, read completed and the boxes show the patient in consultation (or no
    // option is chosen): empty the current-patient box of each
    // panel 1..4 whose first name label is empty.
    bool clearEmptyCurrentBoxes = false;
    // "오류번호 : …" CR LF "오류내용 : …" CR LF "(file)" after more than 5000 failed steps; the
    // file is the Windows name of the one whose read failed.
    std::optional<QString> errorMessage;
    // With an error, when the setup database is not where it belongs: one line for the
    // installer, naming where it was looked for and what to do.
    QString setupHint;
    int failedSteps = 0; // every failed attempt of the read, retries included
};

// Steps of a read are retried at once while the error counter is at most this.
constexpr int MaxRetries = 5000;

// CallListRead: reserved patients merged into their room's table. Starts from `current` (the
// tables a failing read leaves as they were).
ListReadResult CallListRead(const SpData& current, const ReadSettings& settings,
                            const QDateTime& now, jet::Reader& reader);
// CallListReserveRead: reserved patients in table k + 4, shown in panel p + 4.
ListReadResult CallListReserveRead(const SpData& current, const ReadSettings& settings,
                                   const QDateTime& now, jet::Reader& reader);

// The time column's text of a day list's or reservation's time field: "HHMMSS"; empty when it
// holds no time.
QString TimeColumnText(const jet::Value& v);

// The reception times ("HHMMSS") the day list holds for each patient code (trimmed, lower
// case) on one day, from the list database the setup database names. Throws jet::Error when
// it cannot be read.
std::map<QString, QStringList> DayListReceptionTimes(const QDate& day, jet::Reader& reader);

// The two query texts for room digit d ('0' for all rooms).
QString ListQuery(const QDate& today, bool heldListed, QChar digit, const QString& order325);
QString ReserveQuery(const QDate& today, const QTime& now, const QString& value100, QChar digit);

} // namespace waiting
