/*
 * Keeps each shown room's number waiting and estimated wait. Calls feed a CallPace, and each
 * estimate combines that pace with the room's waiting count from the shared tables at the current
 * time. Results are cached per room, drawn beside the room panels while the figures are shown, and
 * copied with each panel's caption and rows into the Status. arrange sets up the placement at
 * start-up and after a Save; the WaitInfo's refreshDue signal then redraws every room, so
 * estimates age.
 */
#include "app/wait_figures.h"

#include "app/status.h"
#include "screen/room_panels.h"
#include "screen/wait_info.h"

namespace app {

WaitFigures::WaitFigures(const waiting::SpData& tables, const config::Settings& settings,
                         const screen::RoomPanels& panels, screen::WaitInfo& waitInfo,
                         Status& status, QObject* parent)
    : QObject(parent), tables_(tables), settings_(settings), panels_(panels), waitInfo_(waitInfo),
      status_(status) {
    connect(&waitInfo_, &screen::WaitInfo::refreshDue, this, &WaitFigures::noteAll);
}

void WaitFigures::noteCall(int table, const QDateTime& at) {
    // Calls are kept per room, as RoomOfTable maps the table under the current reservationsApart
    // setting.
    callPace_.recordCall(waiting::RoomOfTable(table, settings_.reservationsApart), at);
}

waiting::WaitEstimate WaitFigures::estimate(int table) const {
    const bool apart = settings_.reservationsApart;
    const int room = waiting::RoomOfTable(table, apart);
    // The estimate is worked out afresh on every call at the current time in milliseconds, so it
    // changes with time even when no new call arrives.
    return callPace_.estimate(room, waiting::RoomWaiting(tables_, room, apart),
                              QDateTime::currentMSecsSinceEpoch());
}

void WaitFigures::arrange() {
    waitInfo_.setShown(settings_.waitInfoShown);
    QList<int> shownRooms;
    for (const auto& [table, panel] : roomTablePanels())
        shownRooms << panel;
    waitInfo_.arrange(panels_, shownRooms);
    noteAll();
}

void WaitFigures::noteTable(int table) {
    const bool apart = settings_.reservationsApart;
    const int room = waiting::RoomOfTable(table, apart);
    const waiting::WaitEstimate e = estimate(room);
    roomWaits_[room] = e;
    // The cache is filled even while the figures are hidden, so reportPanels can still use it.
    if (!waitInfo_.isShown())
        return;
    if (const int panel = waiting::PanelOfTable(settings_.roomDigits, apart, room))
        waitInfo_.show(panel, e);
}

void WaitFigures::noteAll() {
    // Cleared first, so no estimate survives from before this refresh.
    roomWaits_.clear();
    for (const auto& [table, panel] : roomTablePanels())
        noteTable(table);
    reportPanels();
}

void WaitFigures::reportPanels() {
    std::vector<Status::Panel> shown;
    const QList<std::pair<int, int>> rooms = roomTablePanels();
    for (const screen::RoomPanels::Shown& p : panels_.shown()) {
        Status::Panel panel;
        panel.panel = p.panel;
        panel.caption = p.caption;
        panel.rows = p.rows;
        for (const auto& [table, roomPanel] : rooms) {
            if (roomPanel != p.panel)
                continue;
            const auto it = roomWaits_.find(table);
            // A room missing from the cache is estimated here without being stored; when several
            // room tables map to the same panel, the figures of the last one listed are the ones
            // kept.
            const waiting::WaitEstimate e = it != roomWaits_.end() ? it->second : estimate(table);
            panel.waiting = e.waiting;
            panel.paceMinutes = e.paceMinutes;
            panel.estimateMinutes = e.estimateMinutes;
        }
        shown.push_back(panel);
    }
    status_.setPanels(shown);
}

QList<std::pair<int, int>> WaitFigures::roomTablePanels() const {
    const bool apart = settings_.reservationsApart;
    const QString digits = settings_.roomDigits;
    QList<std::pair<int, int>> out;
    // With reservations apart, only tables 0 to 3 are rooms, otherwise 0 to 7; a table whose
    // PanelOfTable is 0 has no panel and is left out.
    for (int table = 0; table < (apart ? 4 : 8); ++table)
        if (const int panel = waiting::PanelOfTable(digits, apart, table))
            out.append({table, panel});
    return out;
}

} // namespace app
