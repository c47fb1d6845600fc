// kovcall-query [--timeout SECONDS] FILE.mdb 'SQL' ['SQL'…] — shows what the display sees in a
// clinic database.
//
// Prints each result as tab-separated lines, the column names first; dates as
// YYYY-MM-DD HH:MM:SS, null as an empty field; a tab, line break or backslash inside a text is
// written \t, \n, \r, \\. Several statements are answered in one pass over each table, their
// results separated by an empty line. On an error: the error number and text on stderr, exit
// status 1. A file that does not answer within the time limit (a share that stopped answering, a
// damaged file the database library loops on) ends the program with status 1 and a message
// naming the file; the default limit is 30 seconds.
//
// kovcall-query [--timeout SECONDS] --tables FILE.mdb   lists the tables with their columns and
// indexes.
// kovcall-query --batch             the display's reading helper: framed requests on stdin.

#include "jet/query.h"
#include "jet/reader.h"

#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A person at a terminal waits longer than the display does for its reads, and the whole table
// may be printed; still, a hung share must not hold the terminal.
constexpr double DefaultTimeoutSeconds = 30;

// Written from the alarm's handler, so made before the alarm is set.
QByteArray timeoutMessage;

extern "C" void onTimeout(int) {
    [[maybe_unused]] const ssize_t n =
        ::write(2, timeoutMessage.constData(), size_t(timeoutMessage.size()));
    // Whatever thread or call still waits on the file ends with the process.
    ::_exit(1);
}

bool setTimeout(double seconds, const QString& path) {
    if (!(seconds > 0))
        return false;
    const jet::Error e = jet::timeoutError(path, int(seconds * 1000));
    timeoutMessage = QStringLiteral("kovcall-query: %1: %2\n")
                         .arg(e.number())
                         .arg(e.description())
                         .toLocal8Bit();
    struct sigaction sa {};
    sa.sa_handler = onTimeout;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);
    itimerval t{};
    const auto usec = static_cast<long long>(seconds * 1e6);
    t.it_value.tv_sec = time_t(usec / 1000000);
    t.it_value.tv_usec = suseconds_t(usec % 1000000);
    return ::setitimer(ITIMER_REAL, &t, nullptr) == 0;
}

// Appends a text as UTF-8 with tab, line breaks and backslash escaped.
void appendEscaped(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void flushTo(QByteArray& out, FILE* f) {
    std::fwrite(out.constData(), 1, size_t(out.size()), f);
    out.clear();
}

int fail(const jet::Error& e) {
    QTextStream err(stderr);
    err << "kovcall-query: " << e.number() << ": " << e.description() << '\n';
    return 1;
}

int usage() {
    QTextStream err(stderr);
    err << "usage: kovcall-query [--timeout SECONDS] FILE.mdb 'select … from … [where …] "
           "[order by …]' ['select …'…]\n"
           "       kovcall-query [--timeout SECONDS] FILE.mdb 'seek TABLE index INDEX = VALUE'\n"
           "       kovcall-query [--timeout SECONDS] --tables FILE.mdb\n"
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

int printQueries(const QString& path, const QStringList& statements) {
    const std::vector<jet::Outcome> outcomes = jet::runQueries(path, statements);
    QByteArray out;
    out.reserve(1 << 16);
    int status = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (i > 0)
            out += '\n';
        if (!outcomes[i].ok()) {
            flushTo(out, stdout);
            std::fflush(stdout);
            status = fail(outcomes[i].error());
            continue;
        }
        const jet::Result& r = outcomes[i].result();
        for (size_t c = 0; c < r.columns.size(); ++c) {
            if (c > 0)
                out += '\t';
            appendEscaped(out, r.columns[c].name);
        }
        out += '\n';
        for (const auto& row : r.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    out += '\t';
                appendEscaped(out, row[c].toText());
            }
            out += '\n';
            if (out.size() > (1 << 16))
                flushTo(out, stdout);
        }
    }
    flushTo(out, stdout);
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // No application object: nothing here needs one, and a query of one room should cost little
    // more than its pass over the table.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 1 && args[0] == "--batch")
        return jet::serveBatch(0, 1);
    double timeout = DefaultTimeoutSeconds;
    if (!args.isEmpty() && args[0] == "--timeout") {
        bool ok = false;
        timeout = args.value(1).toDouble(&ok);
        if (!ok || !(timeout > 0))
            return usage();
        args = args.mid(2);
    }
    if (args.size() == 2 && args[0] == "--tables")
        return setTimeout(timeout, args[1]) ? printTables(args[1]) : usage();
    if (args.size() < 2 || args[0].startsWith("--"))
        return usage();
    if (!setTimeout(timeout, args[0]))
        return usage();
    return printQueries(args[0], args.mid(1));
}
