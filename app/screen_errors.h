#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

namespace app {

class Status;

// The messages the display shows on screen. The display runs unattended: none stops it or
// waits for an answer, and while one is open the status names it.
class ScreenErrors : public QObject {
    Q_OBJECT
public:
    // The messages are windows of their own over `window`.
    ScreenErrors(QWidget& window, Status& status, QObject* parent = nullptr);

    // The message socket could not be bound; the lists still come from the databases.
    void socketBindFailed(const QString& error);
    // A read of the lists failed. hint: a line for the installer, told on its own line of
    // standard error and under the error on screen. A read that keeps failing every minute
    // updates the one message instead of piling up new ones.
    void listReadFailed(const QString& error, const QString& hint);
    // The TV program could not be started. The window's shape cuts the TV opening away, so
    // the message is a window of its own.
    void tvProgramFailed(const QString& command, const QString& reason);

    // A settings file that could not be read or written, told once in the system's message
    // window when the main window first shows; a Save that works forgets it.
    void holdSettingsProblem(const QString& text) { settingsProblem_ = text; }
    void forgetSettingsProblem() { settingsProblem_.clear(); }
    void showSettingsProblem();

private:
    void show(QMessageBox* box);
    void noteOpen();

    QWidget& window_;
    Status& status_;
    QPointer<QMessageBox> readError_;
    QString settingsProblem_;
};

} // namespace app
