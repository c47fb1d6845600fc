#include "app/frm_call.h"
#include "platform/fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // With shared memory Qt waits for the X server before every frame of the ticker; plain
    // requests cost the idle display about a third less CPU.
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    app.setApplicationName("kovcall");
    app.setQuitOnLastWindowClosed(false);
    platform::installKoreanFontSubstitutes();

    FrmCall frmCall;
    QObject::connect(&frmCall, &FrmCall::ended, &app, [] { QCoreApplication::exit(0); });
    if (!frmCall.load()) {
        if (frmCall.startError().isEmpty())
            return 0; // another display runs
        qCritical("kovcall: %s", qPrintable(frmCall.startError()));
        return 1;
    }
    return app.exec();
}
