// Runs the display on the clinic below $KOVCALL_DRIVES and, once start-up has ended, fills every
// displayed room's waiting table with sample patients, as the readers will, so that screenshots
// show full lists. Ends after the given number of seconds (default 30).
// Messages are taken on a port of its own, so a display running beside it is never disturbed.
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/message_effects.h"
#include "app/screen_modes.h"
#include "platform/fonts.h"
#include "waiting/wait_table.h"

#include <QApplication>
#include <QTimer>

namespace {

void fillTables(app::MainWindow& w) {
    static const char* const names[] = {"김민준", "남궁민수", "이서연", "박지훈", "최수아",
                                        "정우진", "강하은",   "조현우", "윤지민", "장서준",
                                        "임예린", "한도윤",   "오지우", "서하준"};
    const QString digits = w.settings().roomDigits.trimmed();
    int next = 0;
    for (int table = 0; table < 8; ++table) {
        const int panel = waiting::PanelOfTable(digits, w.settings().reservationsApart, table);
        if (panel == 0)
            continue;
        const bool reservations = table >= 4;
        w.waitingTables()[size_t(table)].empty();
        for (int row = 1; row <= 10; ++row) {
            waiting::Patient p;
            p.name = QString::fromUtf8(names[(next++) % std::size(names)]);
            p.code = QString::number(1000 + next);
            const int minutes = 9 * 60 + 5 * row + table;
            p.time = QString("%1%2%3")
                         .arg(minutes / 60, 2, 10, QChar('0'))
                         .arg(minutes % 60, 2, 10, QChar('0'))
                         .arg((row * 7) % 60, 2, 10, QChar('0'));
            // A held patient and a reserved one among the waiting, as the day list has them.
            p.state = reservations ? "8" : row == 4 ? "2" : row == 6 ? "8" : "1";
            w.waitingTables()[size_t(table)].writeRow(row, p);
        }
        w.messageEffects()->drawList(table, panel, "Ins1");
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    platform::installKoreanFontSubstitutes();
    // Arguments: [SECONDS [NAME ROOM [channel]] | [SECONDS channel]]
    const int seconds = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 30;

    app::MainWindow w(nullptr, 0);
    QObject::connect(&w, &app::MainWindow::ended, &app, [] { QCoreApplication::exit(0); });
    if (!w.load())
        return 1;
    QTimer::singleShot(3500, &w, [&w] { fillTables(w); });
    // A call to show: name, room, and "channel" for that screen mode.
    if (argc > 3) {
        const QString name = QString::fromUtf8(argv[2]);
        const QString room = QString::fromUtf8(argv[3]);
        const bool channel = argc > 4 && QString(argv[4]) == "channel";
        QTimer::singleShot(4500, &w, [&w, name, room, channel] {
            if (channel)
                w.screenModes()->switchMode();
            w.callPresenter()->present(name, room);
        });
    }
    // "channel" alone: that screen mode without a call.
    if (argc == 3 && QString(argv[2]) == "channel")
        QTimer::singleShot(4500, &w, [&w] { w.screenModes()->switchMode(); });
    QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
