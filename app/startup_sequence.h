#pragma once

#include "app/startup_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace app {

// The display's start after the load step. The start-up window shows the progress; a tick after
// the load (Timer2, running from the start) the start-up stage shows it in place of the main
// window, reads the lists and sets the display running, with the messages held as behind a
// call; three seconds later (Timer6) the TV program starts, the main window comes back and the
// start-up window closes.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    explicit StartupSequence(QWidget& mainWindow, QObject* parent = nullptr);
    ~StartupSequence() override;

    // The start-up window, loaded (not shown) over where the main window stands.
    void openWindow(const QString& localAddress, const QString& startSound);
    StartupWindow* window() const { return window_; }
    // A progress line in the start-up window while it is open.
    void progress(const QString& text);

    // The end of the load step: the stage a tick later, the reveal three seconds later.
    void begin();
    // Leaves the stage and the reveal out: the main window stays as it is shown (tests and tools
    // that drive the display by hand).
    void skip();
    // The reveal now, without its wait.
    void revealNow() { reveal(); }

signals:
    // ESC on the start-up window: the display ends at once.
    void escapePressed();
    // The stage: the first read of the lists, then the display runs (messages are taken, the
    // periodic work starts).
    void listsWanted();
    void runningBegins();
    // The reveal: the TV program starts before the main window shows, and the main window has
    // shown.
    void tvProgramWanted();
    void mainWindowShown();

private:
    void runStage();
    void reveal();

    QWidget& mainWindow_;
    QPointer<StartupWindow> window_;
    QTimer stage_{this};
    QTimer reveal_{this};
};

} // namespace app
