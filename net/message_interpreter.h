#pragma once

#include "config/settings.h"
#include "waiting/wait_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace net {

// The last called patient, set from the first record of a "Call"; the drawing, the popup and
// the announcement read it.
struct CallFields {
    QString CallCode;
    QString CallName;
    QString CallCategory;
    QString CallFromRoom; // "0": the room the patient comes from is not given
    QString CallRoom;
    QString CallTime;
    QString CallState;
};

// Carries out the messages of the consultation rooms on the waiting tables. It owns nothing of
// the screen: what the main window has to do (draw a panel, empty a current-patient box, hide the
// call panel, re-read the lists, play the received sound) it asks for by signal, in the order the
// steps happen.
class MessageInterpreter : public QObject {
    Q_OBJECT
public:
    // settings: the display's settings, read at each message.
    MessageInterpreter(waiting::SpData& tables, CallFields& call, const config::Settings& settings,
                       QObject* parent = nullptr);

    // One whole message, frame included: "<source^command^body>".
    void MessageDispatch(const QString& message);
    // The list commands "All" and "Call".
    void RecordListApply(const QString& body, const QString& source, const QString& command);
    // One patient record; mode "Call" for the records a call produces, else empty.
    void RecordApply(const QString& record, const QString& source, const QString& command,
                     const QString& mode);
    // action "insert" or "delete" of the patient in MessageField on one table; panel is the room
    // column's value for an insert and is made positive.
    void WaitTableUpdate(int table, const QString& action, long long& panel, const QString& mode);

    // Panel (1..8) that shows a table under the current settings; 0 when it shows none.
    int panelOfTable(int table) const;

    // Fields of the record being applied, 1..10 (element 0 unused).
    std::array<QString, 11> MessageField;
    // Records of an "All" or "Call" body, 1..300 (element 0 unused).
    std::array<QString, 301> MessageRecord;

    static constexpr int MaxRecords = 300;

signals:
    // RoomListDraw(table, panel, mode); mode "Call" goes on to the call popup.
    void drawRoomList(int table, int panel, const QString& mode);
    // The patient left the panel's table: its current-patient box is emptied when it shows
    // exactly this name.
    void clearCurrentPatient(int panel, const QString& name);
    // A room called the patient of its table (the room's own table or, with reservations apart,
    // its reservation table); the drawing in Call mode follows.
    void patientCalled(int table);
    // Hide the call panel pnlCall over the ticker.
    void hideCallPanel();
    void rereadWaitingLists();
    // Start the message-received sound, a local file path, without waiting for it.
    void playReceivedSound(const QString& localPath);

private:
    void splitRecord(const QString& record, int lastField);
    QString roomDigits() const;
    int roomPosition(const QString& room) const;
    void reservationPosition(int& position, QString& room, const QString& mode) const;
    bool reservationsApart() const;
    void receivedSound();

    waiting::SpData& tables_;
    CallFields& call_;
    const config::Settings& settings_;
};

// The head of a message "<source^command^body>": the source field, the command and the body.
struct MessageHead {
    QString source;
    QString command;
    QString body;
};
MessageHead SplitHead(const QString& message);

// Name of a patient as the display shows it: the text after the first "-", then before the
// first "(".
QString CleanName(const QString& name);

// The text split at sep into at most max parts; the part after the last kept one is dropped.
QStringList SplitUpTo(const QString& text, QChar sep, int max);

} // namespace net
