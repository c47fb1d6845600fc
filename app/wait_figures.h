#pragma once

#include "config/settings.h"
#include "waiting/wait_estimate.h"
#include "waiting/wait_table.h"

#include <QList>
#include <QObject>

#include <map>
#include <utility>

namespace screen {
class RoomPanels;
class WaitInfo;
} // namespace screen

namespace app {

class Status;

// The number waiting and the estimated wait of each shown room: beside its panel when the
// settings show them, and, with what every panel shows, in the status.
class WaitFigures : public QObject {
    Q_OBJECT
public:
    WaitFigures(const waiting::SpData& tables, const config::Settings& settings,
                const screen::RoomPanels& panels, screen::WaitInfo& waitInfo, Status& status,
                QObject* parent = nullptr);

    // The times each room called today, for the estimated waits.
    waiting::CallPace& callPace() { return callPace_; }
    // A call in the room of a table, received at `at`.
    void noteCall(int table, const QDateTime& at);
    // The number waiting and the estimate of the room of a table (its own or its reservation
    // table), now.
    waiting::WaitEstimate estimate(int table) const;

    // Start-up and Save: the figures beside the panels shown or not, placed for the arranged
    // panels, and written afresh.
    void arrange();
    // After a table changed: the figures of its room.
    void noteTable(int table);
    // Every room's figures afresh (estimates age).
    void noteAll();
    // What each shown panel holds, for the status.
    void reportPanels();

private:
    // Room tables and the panels that show them.
    QList<std::pair<int, int>> roomTablePanels() const;

    const waiting::SpData& tables_;
    const config::Settings& settings_;
    const screen::RoomPanels& panels_;
    screen::WaitInfo& waitInfo_;
    Status& status_;
    waiting::CallPace callPace_;
    std::map<int, waiting::WaitEstimate> roomWaits_; // by the room's own table
};

} // namespace app
