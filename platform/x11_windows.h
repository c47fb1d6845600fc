#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <sys/types.h>

// Other programs' windows on the X server: finding them and asking them to close.
namespace platform {

struct XWindowInfo {
    unsigned long id = 0;
    QString title;
    qint64 pid = 0; // from _NET_WM_PID; 0 when the window does not say
};

// The client windows at the top level (below any window-manager frame), with titles and pids.
// Empty when no X server can be reached.
QList<XWindowInfo> topLevelWindows();

// True when a window manager announces itself on the root window.
bool windowManagerRunning();

// Asks one window to close the way a user's click on its close box would: through the window
// manager (_NET_CLOSE_WINDOW) where one runs, otherwise with WM_DELETE_WINDOW.
bool requestClose(unsigned long window);

// Asks every top-level window whose title equals title, without regard to case, to close.
// Returns how many were asked.
int closeWindowsTitled(const QString& title);
// Asks every top-level window of the process pid to close; returns how many were asked.
int closeWindowsOfProcess(qint64 pid);

// Marks a window that is not mapped yet to stay out of task bars and pagers
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), keeping the states it already has.
void keepOutOfTaskBar(unsigned long window);

// The union of rectangles of a window's bounding shape as the X server holds it (XShape);
// the whole window when it has no shape. Empty when the window is unknown.
QList<QRect> windowShape(unsigned long window);

} // namespace platform

#include <QObject>

class QSocketNotifier;

namespace platform {

// Tells when another program maps a top-level window. Without a window manager nothing keeps
// a "stays on top" window above a program started later; the owner raises itself on this signal.
class ForeignWindowWatch : public QObject {
    Q_OBJECT
public:
    explicit ForeignWindowWatch(QObject* parent = nullptr);
    ~ForeignWindowWatch() override;

signals:
    void foreignWindowMapped();

private:
    void drain();
    struct Connection;
    Connection* c_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
