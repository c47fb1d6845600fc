#pragma once

#include "config/settings.h"
#include "net/message_interpreter.h"
#include "waiting/call_list_reader.h"
#include "waiting/wait_table.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <thread>

namespace app {

class Status;

// Re-reads the waiting lists from the clinic's databases, with the reader the settings choose:
// every 60 seconds (Timer8, running from the start), and whenever asked (start-up, F5, the
// message "List", a Save, a burst that dropped messages). The read runs off the screen's thread
// while messages go on being applied; its tables, with the table changes of those messages
// applied again on top, replace the waiting tables here in one step. A request while a read
// runs, or within a pump tick of its end, makes one more read after it.
class ListReadController : public QObject {
    Q_OBJECT
public:
    // tables and lastCall: the display's waiting tables and last call, which the messages
    // change too; settings: the display's, read at each read.
    ListReadController(waiting::SpData& tables, const net::CallFields& lastCall,
                       const config::Settings& settings, Status& status, QObject* parent = nullptr);
    ~ListReadController() override;

    // Reads the lists now, or after the read that runs.
    void reread();
    bool reading() const { return reading_; }
    // The reading helper and its time limit per request (the defaults: kovcall-query beside the
    // program, jet::DefaultTimeoutMs); tests slow the helper down or shorten the limit.
    void setReader(const QString& helper, int timeoutMs);

    // A message is being applied to the tables: a running read applies it to its own too.
    void noteApplied(const QString& message);
    // Messages were dropped in a burst that has now passed: the lists are read again, and the
    // read's end tells whether it repaired them.
    void repair(long long kernelDropped, long long queueDropped);

    // A call holds the periodic read off while it is shown; it starts a full period afresh
    // after it.
    void holdPeriodicRead() { periodic_.stop(); }
    void restartPeriodicRead() { periodic_.start(); }

signals:
    // The tables hold the read's lists now: its drawings are to be made.
    void tablesReplaced(const waiting::ListReadResult& result);
    // The read failed; hint: a line for the installer, or empty.
    void readFailed(const QString& error, const QString& hint);
    // A read has ended and no other is to follow: what waits for fresh lists may show.
    void readsSettled();

private:
    void apply(const waiting::ListReadResult& r);
    void reportRepair(bool readFailed);

    waiting::SpData& tables_;
    const net::CallFields& lastCall_;
    const config::Settings& settings_;
    Status& status_;
    QTimer periodic_{this};
    // Runs from a read's end for one pump tick: reads never follow each other back to back.
    QTimer gap_{this};
    bool reading_ = false;
    bool pending_ = false;
    // The messages applied while the read runs, for its result.
    QStringList appliedDuringRead_;
    // Drops the next read repairs, and those the running read repairs.
    struct Drops {
        long long kernel = 0;
        long long queue = 0;
    };
    Drops repairPending_;
    Drops repairInRead_;
    QDateTime started_;
    QElapsedTimer clock_;
    QString helper_;
    int timeoutMs_;
    std::thread thread_;
};

} // namespace app
