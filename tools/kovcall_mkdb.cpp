// kovcall-mkdb FILE.mdb < statements.sql — writes a new Jet 4 database.
//
// Statements, separated by semicolons:
//   CREATE TABLE t (col TYPE, …)   TEXT(n) MEMO BYTE INTEGER LONG SINGLE DOUBLE CURRENCY
//                                  DATETIME BOOLEAN
//   CREATE [UNIQUE] INDEX name ON t (col, …)
//   INSERT INTO t [(col, …)] VALUES (…), (…)
// Text literals in single quotes; dates as '2024-03-15 10:30:00' or #2024-03-15#. The file is
// replaced only when every statement succeeded.

#include "jet/writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 1 || args[0].startsWith("--")) {
        err << "usage: kovcall-mkdb FILE.mdb < statements.sql\n";
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "kovcall-mkdb: cannot read standard input\n";
        return 1;
    }
    const QString script = QString::fromUtf8(in.readAll());
    try {
        jet::MdbWriter writer;
        jet::executeScript(writer, script);
        writer.save(args[0]);
    } catch (const jet::Error& e) {
        err << "kovcall-mkdb: " << e.number() << ": " << e.description() << '\n';
        return 1;
    }
    return 0;
}
