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
    const QByteArray line = (eventLine(text, QDateTime::currentDateTime()) + '\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
