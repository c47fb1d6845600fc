// kovcall-report: a day of the clinic from the display's message log, as one HTML page.
#include "jet/reader.h"
#include "net/message_log.h"
#include "platform/fonts.h"
#include "platform/winpath.h"
#include "report/day_report.h"
#include "report/report_page.h"
#include "waiting/call_list_reader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// Exit statuses: 2 is for a bad command line, 1 is for a missing log or a failed read or write.
enum Exit { Written = 0, Failed = 1, Usage = 2 };

void fail(const QString& text) {
    std::fprintf(stderr, "kovcall-report: %s\n", qPrintable(text));
}

} // namespace

// The report needs a QApplication rather than a core one because charts are drawn. The offscreen
// platform is chosen only when the environment sets none.
int main(int argc, char* argv[]) {
    // The charts are drawn without any screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("kovcall-report");
    platform::installKoreanFontSubstitutes();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a day's report of the waiting room from the display's message log "
        "(c:\\dudaruvar\\logfiles\\yyyymmdd.txt below the drives folder): per room the patients "
        "called, their median and 90th-percentile wait, the calls per hour and the number "
        "waiting through the day, as one HTML page. It never shows a name.");
    parser.addHelpOption();
    const QCommandLineOption dateOption("date", "The day (default today).", "YYYYMMDD");
    const QCommandLineOption outOption(
        "out", "The page to write (default kovcall-report-YYYYMMDD.html here; - for stdout).",
        "FILE");
    const QCommandLineOption codesOption("codes", "List every call with the patient's code.");
    parser.addOption(dateOption);
    parser.addOption(outOption);
    parser.addOption(codesOption);
    // parse() is used so that a bad option returns status 2 here instead of ending the process
    // inside the parser.
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return Usage;
    }
    // showHelp() prints the help and ends the process with status 0.
    if (parser.isSet("help"))
        parser.showHelp(Written);
    if (!parser.positionalArguments().isEmpty()) {
        fail("unexpected argument \"" + parser.positionalArguments().first() + "\"");
        return Usage;
    }

    QDate day = QDate::currentDate();
    if (parser.isSet(dateOption)) {
        day = QDate::fromString(parser.value(dateOption), "yyyyMMdd");
        // The length check together with the validity check accepts exactly eight digits, for
        // example 20261213.
        if (parser.value(dateOption).size() != 8 || !day.isValid()) {
            fail(QString("bad date \"%1\": give it as YYYYMMDD, for example 20261213")
                     .arg(parser.value(dateOption)));
            return Usage;
        }
    }

    const QString logName = net::MessageLog::fileName(day);
    const QString path = platform::localPath(logName);
    // A missing log fails with status 1, not 2. The message names both the log name and the local
    // path it maps to.
    if (!QFileInfo(path).isFile()) {
        fail(QString("no message log for %1: %2 (%3) does not exist. The display logs only "
                     "while the folder %4 exists.")
                 .arg(day.toString("yyyy-MM-dd"), logName, path, net::MessageLog::Folder));
        return Failed;
    }
    QString error;
    const std::optional<net::LogFile> log = net::ReadMessageLog(path, &error);
    if (!log) {
        fail(QString("cannot read %1: %2").arg(path, error));
        return Failed;
    }

    // Registration times the log lacks come from the day list, where it can be reached.
    const report::DayReport r = report::BuildDayReport(day, *log, [&day] {
        jet::HelperReader reader;
        return waiting::DayListReceptionTimes(day, reader);
    });
    report::PageOptions options;
    options.codes = parser.isSet(codesOption);
    options.logPath = logName;
    options.made = QDateTime::currentDateTime();
    const QByteArray page = report::ReportPage(r, options).toUtf8();

    const QString out = parser.isSet(outOption)
                            ? parser.value(outOption)
                            : QString("kovcall-report-%1.html").arg(day.toString("yyyyMMdd"));
    // "-" sends the page to stdout, and a failed flush gives status 1.
    if (out == "-") {
        std::fwrite(page.constData(), 1, size_t(page.size()), stdout);
        return std::fflush(stdout) == 0 ? Written : Failed;
    }
    QSaveFile file(out);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any earlier file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
        fail(QString("cannot write %1: %2").arg(out, file.errorString()));
        return Failed;
    }
    // On success the name of the written page is printed.
    std::printf("%s\n", qPrintable(out));
    return Written;
}
