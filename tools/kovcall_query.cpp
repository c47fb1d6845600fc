// kovcall-query FILE.mdb 'SQL' ['SQL'…] — shows what the display sees in a clinic database.
//
// Prints each result as tab-separated lines, the column names first; dates as
// YYYY-MM-DD HH:MM:SS, null as an empty field; a tab, line break or backslash inside a text is
// written \t, \n, \r, \\. Several statements are answered in one pass over each table, their
// results separated by an empty line. On an error: the error number and text on stderr, exit
// status 1.
//
// kovcall-query --tables FILE.mdb   lists the tables with their columns and indexes.
// kovcall-query --batch             the display's reading helper: framed requests on stdin.

#include "jet/query.h"
#include "jet/reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QString escaped(QString s) {
    s.replace('\\', QStringLiteral("\\\\"));
    s.replace('\t', QStringLiteral("\\t"));
    s.replace('\n', QStringLiteral("\\n"));
    s.replace('\r', QStringLiteral("\\r"));
    return s;
}

int fail(const jet::Error& e) {
    QTextStream err(stderr);
    err << "kovcall-query: " << e.number() << ": " << e.description() << '\n';
    return 1;
}

int usage() {
    QTextStream err(stderr);
    err << "usage: kovcall-query FILE.mdb 'select … from … [where …] [order by …]' ['select …'…]\n"
           "       kovcall-query FILE.mdb 'seek TABLE index INDEX = VALUE'\n"
           "       kovcall-query --tables FILE.mdb\n"
           "       kovcall-query --batch\n";
    return 2;
}

int printTables(const QString& path) {
    try {
        const auto db = jet::Database::open(path);
        QTextStream out(stdout);
        for (const QString& t : db->tableNames()) {
            const jet::TableInfo info = db->table(t);
            out << info.name << '\n';
            for (const jet::Column& c : info.columns)
                out << '\t' << c.name << '\t' << jet::columnTypeName(c.type) << '\t' << c.size
                    << '\n';
            for (const jet::Index& i : info.indexes)
                out << "\tindex " << i.name << (i.unique ? " unique" : "") << " ("
                    << i.columns.join(", ") << ")\n";
        }
        return 0;
    } catch (const jet::Error& e) {
        return fail(e);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && args[0] == "--batch")
        return jet::serveBatch(0, 1);
    if (args.size() == 2 && args[0] == "--tables")
        return printTables(args[1]);
    if (args.size() < 2 || args[0].startsWith("--"))
        return usage();
    const std::vector<jet::Outcome> outcomes = jet::runQueries(args[0], args.mid(1));
    QTextStream out(stdout);
    int status = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (i > 0)
            out << '\n';
        if (!outcomes[i].ok()) {
            out.flush();
            status = fail(outcomes[i].error());
            continue;
        }
        const jet::Result& r = outcomes[i].result();
        QStringList line;
        for (const jet::Column& c : r.columns)
            line << escaped(c.name);
        out << line.join('\t') << '\n';
        for (const auto& row : r.rows) {
            line.clear();
            for (const jet::Value& v : row)
                line << escaped(v.toText());
            out << line.join('\t') << '\n';
        }
    }
    return status;
}
