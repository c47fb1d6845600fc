/*
 * Looks up setup codes in the clinic's setup database through a jet reader. The single-code forms
 * go through SetupCodesRead, which sends one index seek per code in a single request. Each answer
 * becomes the trimmed nm value of its first row, or empty text when there is no row.
 */
#include "config/setup_db.h"

#include "config/kovcall.h"
#include "jet/reader.h"
#include "platform/winpath.h"

#include <QFileInfo>

namespace KovCall {

QString SetupCodeRead(qint16 code) {
    return SetupCodeRead(code, jet::threadReader());
}

QString SetupCodeRead(qint16 code, jet::Reader& reader) {
    return SetupCodesRead({code}, reader).front();
}

QStringList SetupCodesRead(const QList<qint16>& codes, jet::Reader& reader) {
    const QString path = platform::localPath(SetupDbPath);
    // With no database file, every code reads as empty text and the reader is never asked, so the
    // list still holds one entry per code.
    if (!QFileInfo(path).isFile())
        return QStringList(codes.size(), QString());
    QStringList seeks;
    for (qint16 code : codes)
        seeks << QStringLiteral("seek setup index code = %1").arg(code);
    const std::vector<jet::Outcome> out = reader.run(path, seeks);
    QStringList values;
    for (const jet::Outcome& o : out) {
        const jet::Result& r = o.result(); // throws the reader's error
        if (r.rows.empty()) {
            values << QString();
            continue;
        }
        int nm = -1;
        // The column is matched by name regardless of case; the first match wins.
        for (size_t c = 0; c < r.columns.size() && nm < 0; ++c)
            if (r.columns[c].name.compare(QLatin1String("nm"), Qt::CaseInsensitive) == 0)
                nm = int(c);
        if (nm < 0)
            throw jet::Error(jet::errc::ColumnNotFound,
                             QStringLiteral("'nm' 열이 'setup' 테이블에 없습니다."));
        // A null value reads as empty text rather than failing every read of the lists.
        values << KovCall::TrimSpaces(r.rows.front()[size_t(nm)].toText());
    }
    return values;
}

} // namespace KovCall
