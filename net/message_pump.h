#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace net {

class MessageReception;

// The queue pump: on a 100 ms tick it hands the waiting messages, oldest first, to messageTaken
// until the tick's time budget is spent, and sleeps while none waits (reception wakes it). A
// call popup pauses it, so calls are shown one after the other. After a burst in which messages
// were dropped it asks once for the waiting lists to be read again.
class MessagePump : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 100;
    // Work a tick may do on messages before it leaves the rest to the next tick, so the screen
    // and the ticker keep moving during a burst: processor time of the screen's thread, so that
    // a machine busy with other programs still clears a burst in as many ticks; and a tick never
    // goes on longer than the wall-clock limit, whatever the machine does.
    static constexpr int BudgetMs = 40;
    static constexpr int WallLimitMs = 250;
    static constexpr int WatchdogMs = 3000;
    // Quiet time after the last drop before a burst counts as passed.
    static constexpr int BurstOverMs = 1000;

    explicit MessagePump(MessageReception& reception, QObject* parent = nullptr);

    // At the end of start-up: messages are taken from now on.
    void start();
    // At the end of the run: nothing more is taken.
    void stop();
    bool started() const { return started_; }

    // A call popup holds the messages behind it. `held` tells whether the pause is still
    // wanted: the watchdog resumes a pump that nothing holds any more.
    void pause(std::function<bool()> held);
    // The popup is gone: the next message is taken at the next tick.
    void resume();
    bool paused() const { return paused_; }
    // A tick is due: messages wait, and the pump runs.
    bool ticking() const { return tick_.isActive(); }

    // One tick: takes messages until none waits, the budget is spent or a popup paused the
    // pump. A tick that comes while a message is being handed on (a popup lets pending events
    // run) leaves the rest to the outer one.
    void tick();
    // The watchdog: a pump that nothing holds never stays paused, and waiting messages never
    // stay without a tick.
    void watch();

    // When the message being handed to messageTaken was received (the display's clock); the
    // current time outside of that.
    QDateTime takenReceivedAt() const;

signals:
    // One message for MessageDispatch, frame included.
    void messageTaken(const QString& message);
    // The messages of one tick have been handed on: what they changed is drawn once.
    void tickDone();
    // Messages were dropped (by the kernel or the full queue) and the burst has passed: the
    // waiting lists should be read again. The counts are those since the last repair.
    void repairDue(long long kernelDropped, long long queueDropped);

private:
    void wake();
    void checkBurstOver();

    MessageReception& reception_;
    // Children, so that whoever stops the window's timers stops these too.
    QTimer tick_{this};
    QTimer watchdog_{this};
    QTimer burstOver_{this};
    QElapsedTimer sinceTick_;
    std::function<bool()> held_;
    bool started_ = false;
    bool paused_ = false;
    bool dispatching_ = false;
    qint64 takenReceivedMs_ = -1;
    long long kernelRepaired_ = 0;
    long long queueRepaired_ = 0;
};

} // namespace net
