// kovcall-pictures FOLDER: draws the default picture set into FOLDER (a Linux path, or a
// Windows path such as "C:\DudAruvAR\background" below $KOVCALL_DRIVES). Pictures already in
// the folder, in any letter case, are kept as they are.
#include "default_pictures.h"
#include "gif_writer.h"
#include "platform/fonts.h"
#include "platform/winpath.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fputs("usage: kovcall-pictures FOLDER\n"
               "Draws the display's default background and call pictures into FOLDER.\n"
               "Pictures that are already there are never replaced.\n",
               out);
}

} // namespace

int main(int argc, char* argv[]) {
    // Only drawing happens here; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installKoreanFontSubstitutes();

    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        usage(stdout);
        return 0;
    }
    if (args.size() != 1 || args[0].startsWith('-')) {
        usage(stderr);
        return 2;
    }
    const QString folder = platform::localPath(args[0]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kovcall-pictures: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // Windows finds pictures without regard to case, and so does the display.
    QSet<QString> present;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        present.insert(name.toLower());

    int written = 0, kept = 0, failed = 0;
    for (const pictures::DefaultPicture& pic : pictures::DefaultPictureSet()) {
        QString error;
        pictures::WriteResult r = pictures::WriteResult::Exists;
        if (!present.contains(pic.file.toLower()))
            r = pictures::WriteGif(pictures::Draw(pic), folder + '/' + pic.file, &error);
        switch (r) {
        case pictures::WriteResult::Written:
            ++written;
            std::printf("written  %s\n", qPrintable(pic.file));
            break;
        case pictures::WriteResult::Exists:
            ++kept;
            std::printf("kept     %s (already there)\n", qPrintable(pic.file));
            break;
        case pictures::WriteResult::Failed:
            ++failed;
            std::fprintf(stderr, "kovcall-pictures: %s: %s\n", qPrintable(pic.file),
                         qPrintable(error));
            break;
        }
    }
    std::printf("%d written, %d kept in %s\n", written, kept, qPrintable(folder));
    return failed == 0 ? 0 : 1;
}
