// kovcall-voices: builds the folder store of the voice library with espeak-ng's Korean voice.

#include "platform/winpath.h"
#include "voice/builder/voice_builder.h"
#include "voice/wave_res.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// "101-200,528" -> the ids; false on anything else.
bool parseIds(const QString& text, QList<int>& ids) {
    // Empty pieces are skipped, so "101,,528" is accepted. An empty text leaves ids empty, which
    // buildVoiceFolder takes as every entry.
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        bool ok1 = false, ok2 = false;
        const int from = ends.value(0).trimmed().toInt(&ok1);
        // A single id stands as the range id-id. "101-103" gives 101, 102 and 103, while "5-3",
        // "1-2-3" or "a" make the whole list fail.
        const int to = ends.size() == 2 ? ends[1].trimmed().toInt(&ok2) : from;
        // The span limit keeps one range from expanding to more than 100001 ids.
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2 || to < from ||
            to - from > 100000)
            return false;
        for (int id = from; id <= to; ++id)
            ids << id;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kovcall-voices");
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes the voice library's folder store, one <id>.wav per recording the announcement "
        "can ask for, spoken by espeak-ng's Korean voice. Files that exist are kept.");
    parser.addHelpOption();
    parser.addPositionalArgument(
        "folder", "the store, a Windows or Linux path (default: C:\\DudAruvAR\\voice)", "[folder]");
    QCommandLineOption chimeOption("chime", "also write a call chime to <file> unless it exists",
                                   "file");
    QCommandLineOption idsOption("ids", "only these ids, such as 101-200,528", "list");
    QCommandLineOption overwriteOption("overwrite", "rewrite files that exist");
    parser.addOptions({chimeOption, idsOption, overwriteOption});
    // process exits with its own message on an unknown option, and it handles --help.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // More than one folder prints the usage and exits with code 2.
    if (args.size() > 1)
        parser.showHelp(2);
    // With no folder argument the voice library's folder is used. Either way, localPath maps a
    // Windows path onto this system.
    const QString folder = platform::localPath(
        args.isEmpty() ? WaveRes::VoiceFolderPath(WaveRes::VoiceLibraryPath) : args[0]);
    QList<int> ids;
    if (!parseIds(parser.value(idsOption), ids)) {
        err << "kovcall-voices: --ids takes ids and ranges such as 101-200,528\n";
        return 2;
    }
    const bool overwrite = parser.isSet(overwriteOption);

    // A chime that cannot be written sets status to 1, but the voices are still built.
    int status = 0;
    if (parser.isSet(chimeOption)) {
        const QString chime = platform::localPath(parser.value(chimeOption));
        if (!voices::writeChime(chime, overwrite)) {
            err << "kovcall-voices: cannot write the chime " << chime << '\n';
            status = 1;
        }
    }

    // Without espeak-ng or its Korean voice the run stops here with 1; the chime above may already
    // have been written.
    voices::Speaker speaker;
    if (!speaker.ok()) {
        err << "kovcall-voices: " << speaker.error() << '\n';
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const voices::BuildResult r = voices::buildVoiceFolder(folder, ids, overwrite, speaker);
    out << folder << ": " << r.written << " written, " << r.kept << " kept, " << r.failed.size()
        << " failed (" << clock.elapsed() / 1000.0 << " s)\n";
    for (const QString& f : r.failed)
        err << "kovcall-voices: could not write " << f << '\n';
    // Any voice file that failed makes the exit code 1; otherwise the chime's status stands.
    return r.failed.isEmpty() ? status : 1;
}
