#include "platform/event_log.h"

#include <cstdio>

namespace platform {

QString eventLine(const QString& text, const QDateTime& when) {
    QString one = text;
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    one.replace('\n', QStringLiteral(" / "));
    one.replace('\r', QStringLiteral(" / "));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" kovcall: ") +
           one;
}

void logEvent(const QString& text) {
    // One write a line: lines of several threads never mix.
    const QByteArray line = (eventLine(text, QDateTime::currentDateTime()) + '\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

namespace {

void qtMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Qt's own messages name their category ("qt.qpa.xcb"); the display's own have none.
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    logEvent(category == QLatin1String("default") ? text : category + QStringLiteral(": ") + text);
}

} // namespace

void logQtMessages() {
    qInstallMessageHandler(qtMessage);
}

} // namespace platform
