// kovcall-msg-harness SIZE BUTTONS TEXT: shows the confirmation window until it closes (a click,
// or by itself in button mode 1), for screenshots. Pictures come from $KOVCALL_DRIVES.
#include "confirm/frm_msg.h"
#include "platform/fonts.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::installKoreanFontSubstitutes();
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: kovcall-msg-harness SIZE BUTTONS TEXT\n", stderr);
        return 2;
    }
    QString text = args[3];
    text.replace("\\n", "\n");
    const qint16 result = KovCall::MsgShow(text, qint16(args[1].toInt()), qint16(args[2].toInt()));
    std::printf("MsgResult %d\n", result);
    return 0;
}
