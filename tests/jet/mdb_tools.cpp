/*
 * Runs the mdbtools programs and the project's kovcall-mkdb as child processes and turns their
 * output into what the tests compare against: raw text, a parsed CSV export with its header row
 * first, or an exit status.
 */
#include "tests/jet/mdb_tools.h"

#include "tests/support/test_env.h"

#include <QProcess>

namespace testmdb {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A timeout, a crash or a nonzero exit all give an empty string.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<QStringList> exportTable(const QString& file, const QString& table) {
    const QString csv = run("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", file, table});
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    // any marks that the current line has content, so a trailing newline adds no empty row.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a newline stays in the field:
            // "x""y",z gives x"y and z.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\n') {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

int mkdb(const QString& file, const QString& script, QString* errors) {
    QProcess p;
    p.start(testenv::binDir() + "/kovcall-mkdb", {file});
    p.waitForStarted();
    p.write(script.toUtf8());
    // Closing the write channel gives the tool end of input, after which it can finish.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    // A crash reports -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testmdb
