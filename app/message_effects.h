#pragma once

#include "net/message_interpreter.h"
#include "waiting/call_list_reader.h"
#include "waiting/wait_table.h"

#include <QObject>
#include <QString>

#include <map>

namespace screen {
class RoomPanels;
}

namespace app {

class CallPresenter;
class Status;
class WaitFigures;

// What the messages do on screen and aloud. Within a pump tick each room panel the messages
// changed is drawn once, at the tick's end, however many messages changed it, and the received
// sound plays once; a call is drawn at once, after what the messages before it changed, and
// presented. A read of the lists that lands inside a tick draws in the same way.
class MessageEffects : public QObject {
    Q_OBJECT
public:
    // tables and lastCall: the display's waiting tables and last call, as the messages and the
    // reads leave them.
    MessageEffects(const waiting::SpData& tables, const net::CallFields& lastCall,
                   screen::RoomPanels& panels, WaitFigures& waits, CallPresenter& calls,
                   Status& status, QObject* parent = nullptr);

    // The pump hands a message on: a tick runs.
    void messageTaken(const QString& message);
    // Draws waiting table `table` into room panel `panel` (RoomListDraw). Mode "Call" marks the
    // drawing that follows a call and goes on to present it; the current-patient box then shows
    // the called patient's name.
    void drawList(int table, int panel, const QString& mode);
    // The sound of a received message ([소리파일설정] 메세지).
    void playReceivedSound(const QString& path);
    // The messages of a tick have been handed on.
    void finishTick();
    // The drawings of a read whose tables have replaced the display's.
    void drawRead(const waiting::ListReadResult& result);

private:
    void drawPending();

    const waiting::SpData& tables_;
    const net::CallFields& lastCall_;
    screen::RoomPanels& panels_;
    WaitFigures& waits_;
    CallPresenter& calls_;
    Status& status_;
    bool inTick_ = false;
    struct PendingDraw {
        int table;
        QString mode;
    };
    std::map<int, PendingDraw> pendingDraws_; // by panel
    QString pendingSound_;
    QString lastMessage_;
};

} // namespace app
