/*
 * Lists top-level X11 windows, asks them to close, marks them, and watches for windows that other
 * processes map. Each free function opens its own Xlib connection through openDisplay, whose error
 * handler swallows protocol errors, and closes it when the DisplayPtr leaves scope. Windows are
 * found by walking the root's viewable children and descending through frames to the client, whose
 * title and _NET_WM_PID identify it. Closing goes through the window manager when one announces
 * itself, and otherwise straight to the client's WM_DELETE_WINDOW. ForeignWindowWatch keeps one
 * connection open, subscribed to the root's substructure events and read from the event loop.
 */
#include "platform/x11_windows.h"

#include <QCoreApplication>
#include <QRect>
#include <QSocketNotifier>

// Xlib's macros (Status, None, Bool...) clash with Qt's names: Qt headers come first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const {
        if (d)
            XCloseDisplay(d);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection of our own: these calls are rare and must not depend on the toolkit's.
DisplayPtr openDisplay() {
    // Errors such as a window vanishing between listing and asking are expected; never abort.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return DisplayPtr(XOpenDisplay(nullptr));
}

QByteArray property(Display* d, Window w, Atom prop, Atom type, int* format = nullptr) {
    Atom actualType;
    int actualFormat = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for up to 4096 32-bit units from offset 0 without deleting the property, so a longer
    // property is cut there.
    if (XGetWindowProperty(d, w, prop, 0, 4096, False, type, &actualType, &actualFormat, &items,
                           &after, &data) != Success ||
        !data)
        return {};
    // Xlib returns format-32 items as longs in client memory, so 3 items take 3 × 8 = 24 bytes on
    // a 64-bit system, while 8- and 16-bit items take 1 and 2 bytes. Callers read longs for that
    // reason.
    const int unit = actualFormat == 32 ? int(sizeof(long)) : actualFormat / 8;
    QByteArray out(reinterpret_cast<const char*>(data), int(items) * unit);
    XFree(data);
    if (format)
        *format = actualFormat;
    return out;
}

QString titleOf(Display* d, Window w) {
    // The UTF-8 _NET_WM_NAME is preferred. The older WM_NAME, taken in the local encoding, is used
    // only when the UTF-8 name is absent or empty.
    const QByteArray utf8 =
        property(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        QString s = QString::fromLocal8Bit(name);
        XFree(name);
        return s;
    }
    return {};
}

qint64 pidOf(Display* d, Window w) {
    const QByteArray p = property(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL);
    // _NET_WM_PID is one CARDINAL that arrives as a long. A missing property gives 0, which
    // closeWindowsOfProcess rejects as a process id.
    if (p.size() < int(sizeof(long)))
        return 0;
    long v = 0;
    memcpy(&v, p.constData(), sizeof(long));
    return v;
}

bool hasProperty(Display* d, Window w, Atom a) {
    int n = 0;
    Atom* atoms = XListProperties(d, w, &n);
    bool found = false;
    for (int i = 0; i < n && !found; ++i)
        found = atoms[i] == a;
    if (atoms)
        XFree(atoms);
    return found;
}

// The client window inside a top-level: itself when it is one, else the first descendant that
// a window manager marked with WM_STATE (a frame holds its client a level or two down).
Window clientOf(Display* d, Window w, Atom wmState, int depth = 0) {
    // At depth 0 a WM_NAME also counts, which catches windows mapped with no window manager;
    // deeper down only WM_STATE counts. Depths 0 to 4 are checked, and the first match wins in the
    // order XQueryTree lists the children, bottom-most first.
    if (hasProperty(d, w, wmState) || (depth == 0 && hasProperty(d, w, XA_WM_NAME)))
        return w;
    if (depth > 3)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = clientOf(d, children[i], wmState, depth + 1);
    if (children)
        XFree(children);
    return found;
}

QList<XWindowInfo> listWindows(Display* d) {
    QList<XWindowInfo> out;
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        // Unmapped top-levels are skipped, and so are those whose client cannot be found within
        // the depth limit.
        if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        if (Window c = clientOf(d, children[i], wmState))
            out.append({c, titleOf(d, c), pidOf(d, c)});
    }
    if (children)
        XFree(children);
    return out;
}

bool wmRunning(Display* d) {
    const QByteArray check = property(d, DefaultRootWindow(d),
                                      XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    // An EWMH window manager names a check window on the root. Its presence, one window id stored
    // as a long, is taken to mean a manager runs; the code does not check that the named window
    // still exists.
    return check.size() >= int(sizeof(long));
}

bool askToClose(Display* d, Window w) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.format = 32;
    // With a manager, the request goes to the root as _NET_CLOSE_WINDOW so that the manager closes
    // the window in its own way. True here means only that the message was sent, not that the
    // window closed.
    if (wmRunning(d)) {
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 2; // from a pager-like source, as a user's request
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        Atom* list = nullptr;
        int count = 0;
        bool supported = false;
        // Without a manager, the message goes to the client itself, and only when it lists
        // WM_DELETE_WINDOW in WM_PROTOCOLS.
        if (XGetWMProtocols(d, w, &list, &count)) {
            for (int i = 0; i < count; ++i)
                supported = supported || list[i] == del;
            XFree(list);
        }
        if (!supported)
            return false; // a window that cannot be asked is left alone
        ev.xclient.window = w;
        ev.xclient.message_type = protocols;
        ev.xclient.data.l[0] = long(del);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &ev);
    }
    XFlush(d);
    return true;
}

} // namespace

QList<XWindowInfo> topLevelWindows() {
    DisplayPtr d = openDisplay();
    return d ? listWindows(d.get()) : QList<XWindowInfo>{};
}

bool windowManagerRunning() {
    DisplayPtr d = openDisplay();
    return d && wmRunning(d.get());
}

bool requestClose(unsigned long window) {
    DisplayPtr d = openDisplay();
    return d && askToClose(d.get(), Window(window));
}

int closeWindowsTitled(const QString& title) {
    DisplayPtr d = openDisplay();
    // An empty title asks nothing. The count is of windows asked, not of windows that closed.
    if (!d || title.isEmpty())
        return 0;
    int asked = 0;
    for (const XWindowInfo& w : listWindows(d.get()))
        if (w.title.compare(title, Qt::CaseInsensitive) == 0 && askToClose(d.get(), w.id))
            ++asked;
    return asked;
}

int closeWindowsOfProcess(qint64 pid) {
    DisplayPtr d = openDisplay();
    if (!d || pid <= 0)
        return 0;
    int asked = 0;
    for (const XWindowInfo& w : listWindows(d.get()))
        if (w.pid == pid && askToClose(d.get(), w.id))
            ++asked;
    return asked;
}

void keepOutOfTaskBar(unsigned long window) {
    DisplayPtr d = openDisplay();
    if (!d || !window)
        return;
    const Atom state = XInternAtom(d.get(), "_NET_WM_STATE", False);
    const Atom wanted[] = {XInternAtom(d.get(), "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(d.get(), "_NET_WM_STATE_SKIP_PAGER", False)};
    // The current state atoms are read first so that each wanted atom is appended only when it is
    // missing, and PropModeAppend keeps the others. Atoms come back as longs, which is why they
    // are scanned as unsigned long.
    const QByteArray have = property(d.get(), window, state, XA_ATOM);
    const auto* atoms = reinterpret_cast<const unsigned long*>(have.constData());
    const qsizetype count = have.size() / qsizetype(sizeof(unsigned long));
    for (Atom a : wanted)
        if (std::find(atoms, atoms + count, a) == atoms + count)
            XChangeProperty(d.get(), window, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&a), 1);
    // The toolkit maps the window through its own connection: the change must be there first.
    XSync(d.get(), False);
}

QList<QRect> windowShape(unsigned long window) {
    QList<QRect> out;
    DisplayPtr d = openDisplay();
    if (!d)
        return out;
    int count = 0, ordering = 0;
    // When the call returns nothing, count stays 0 and the list is empty. The rectangles are
    // relative to the window.
    XRectangle* rects =
        XShapeGetRectangles(d.get(), Window(window), ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i)
        out.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    if (rects)
        XFree(rects);
    return out;
}

} // namespace platform

namespace platform {

struct ForeignWindowWatch::Connection {
    DisplayPtr display;
};

// Without a display there is no notifier, so the watch never fires.
ForeignWindowWatch::ForeignWindowWatch(QObject* parent) : QObject(parent), c_(new Connection) {
    c_->display = openDisplay();
    Display* d = c_->display.get();
    if (!d)
        return;
    // SubstructureNotifyMask on the root delivers a MapNotify for every top-level, this program's
    // own windows included.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XFlush(d);
    notifier_ = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ForeignWindowWatch::drain);
}

ForeignWindowWatch::~ForeignWindowWatch() {
    delete c_;
}

void ForeignWindowWatch::drain() {
    Display* d = c_->display.get();
    const qint64 self = QCoreApplication::applicationPid();
    bool foreign = false;
    // XPending also reads what the socket holds, so the loop empties both the socket and Xlib's
    // queue. Events left queued would not wake the notifier again.
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        // Only MapNotify counts, and override-redirect windows such as menus and tooltips are
        // ignored.
        if (ev.type != MapNotify || ev.xmap.override_redirect)
            continue;
        const Atom wmState = XInternAtom(d, "WM_STATE", False);
        const Window client = clientOf(d, ev.xmap.window, wmState);
        const qint64 pid = client ? pidOf(d, client) : 0;
        // A window whose client or PID cannot be found gives pid 0 and counts as foreign. Several
        // maps in one batch give a single signal.
        if (pid != self)
            foreign = true;
    }
    if (foreign)
        emit foreignWindowMapped();
}

} // namespace platform
