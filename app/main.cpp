#include "app/frm_call.h"
#include "platform/fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("kovcall");
    app.setQuitOnLastWindowClosed(false);
    platform::installKoreanFontSubstitutes();

    FrmCall frmCall;
    QObject::connect(&frmCall, &FrmCall::ended, &app, [] { QCoreApplication::exit(0); });
    if (!frmCall.load())
        return 0; // another display runs
    return app.exec();
}
