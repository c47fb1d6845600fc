/*
 * Delays and merges what the messages do on screen and aloud within one pump tick. messageTaken
 * opens a tick. drawList then parks each non-call drawing in a map keyed by panel, and
 * playReceivedSound keeps only the latest path. finishTick draws what is parked, plays the kept
 * sound once, closes the tick and records the last message in the status. A "Call" drawing first
 * flushes what is parked, then draws and presents the call at once.
 */
#include "app/message_effects.h"

#include "app/call_presenter.h"
#include "app/status.h"
#include "app/wait_figures.h"
#include "platform/sound.h"
#include "screen/room_panels.h"

#include <QDateTime>
#include <QLabel>

#include <utility>

namespace app {

MessageEffects::MessageEffects(const waiting::SpData& tables, const net::CallFields& lastCall,
                               screen::RoomPanels& panels, WaitFigures& waits, CallPresenter& calls,
                               Status& status, QObject* parent)
    : QObject(parent), tables_(tables), lastCall_(lastCall), panels_(panels), waits_(waits),
      calls_(calls), status_(status) {}

void MessageEffects::messageTaken(const QString& message) {
    inTick_ = true;
    lastMessage_ = message;
}

void MessageEffects::drawList(int table, int panel, const QString& mode) {
    if (inTick_ && mode != "Call") {
        // One entry per panel: if two messages in a tick both change panel 2, only the second
        // one's table and mode are drawn.
        pendingDraws_[panel] = {table, mode};
        return;
    }
    // What the messages before a call changed is on screen before the call.
    drawPending();
    // An out-of-range table draws nothing, but it still goes to noteTable and the panel report.
    if (table >= 0 && table < int(tables_.size()))
        panels_.RoomListDraw(tables_[size_t(table)], panel, mode, lastCall_.CallName);
    waits_.noteTable(table);
    waits_.reportPanels();
    if (mode == "Call")
        calls_.present(lastCall_.CallName, lastCall_.CallRoom);
}

void MessageEffects::playReceivedSound(const QString& path) {
    // Once a tick: a burst is not a burst of sounds.
    if (inTick_)
        pendingSound_ = path;
    else
        platform::Sound::instance().playFileAsync(path);
}

void MessageEffects::finishTick() {
    drawPending();
    inTick_ = false;
    if (!pendingSound_.isEmpty())
        platform::Sound::instance().playFileAsync(pendingSound_);
    pendingSound_.clear();
    status_.setLastMessage(QDateTime::currentDateTime(), lastMessage_);
}

void MessageEffects::drawRead(const waiting::ListReadResult& result) {
    for (const waiting::DrawCall& d : result.draws)
        drawList(d.table, d.panel, d.mode);
    if (result.clearEmptyCurrentBoxes) {
        // The first name label of panel p is numbered p*100+1, so 201 for panel 2; when that label
        // is empty, the panel's current-patient box is emptied as well.
        for (int p = 1; p <= 4; ++p) {
            QLabel* first = panels_.lblNm(p * 100 + 1);
            QLabel* box = panels_.pnlNm(p);
            if (first && box && first->text().isEmpty())
                box->setText(QString());
        }
    }
    waits_.reportPanels();
}

void MessageEffects::drawPending() {
    if (pendingDraws_.empty())
        return;
    // The map is emptied in the same step, and the drawings run from the copy in ascending panel
    // order.
    const std::map<int, PendingDraw> draws = std::exchange(pendingDraws_, {});
    for (const auto& [panel, d] : draws) {
        if (d.table >= 0 && d.table < int(tables_.size()))
            panels_.RoomListDraw(tables_[size_t(d.table)], panel, d.mode, lastCall_.CallName);
        waits_.noteTable(d.table);
    }
    waits_.reportPanels();
}

} // namespace app
