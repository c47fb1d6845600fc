#pragma once

#include "config/settings.h"
#include "waiting/wait_table.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace jet {
class Reader;
}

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
    // "오류번호 : …" CR LF "오류내용 : …" CR LF "(file)" after more than 5000 failed steps.
    std::optional<QString> errorMessage;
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

// The two query texts for room digit d ('0' for all rooms).
QString ListQuery(const QDate& today, bool heldListed, QChar digit, const QString& order325);
QString ReserveQuery(const QDate& today, const QTime& now, const QString& value100, QChar digit);

} // namespace waiting
