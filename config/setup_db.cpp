#include "setup_db.h"

#include "config/kovcall.h"
#include "jet/reader.h"
#include "platform/winpath.h"

#include <QFileInfo>

namespace KovCall {

QString SetupCodeRead(qint16 code) {
    return SetupCodeRead(code, jet::threadReader());
}

QString SetupCodeRead(qint16 code, jet::Reader& reader) {
    const QString path = platform::localPath(SetupDbPath);
    if (!QFileInfo(path).isFile())
        return {};
    const std::vector<jet::Outcome> out =
        reader.run(path, {QStringLiteral("seek setup index code = %1").arg(code)});
    const jet::Result& r = out.front().result(); // throws the reader's error
    if (r.rows.empty())
        return {};
    for (size_t c = 0; c < r.columns.size(); ++c)
        if (r.columns[c].name.compare(QLatin1String("nm"), Qt::CaseInsensitive) == 0)
            // A null value reads as empty text rather than failing every read of the lists.
            return KovCall::TrimSpaces(r.rows.front()[c].toText());
    throw jet::Error(jet::errc::ColumnNotFound,
                     QStringLiteral("'nm' 열이 'setup' 테이블에 없습니다."));
}

} // namespace KovCall
