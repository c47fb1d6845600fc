// kovcall-pictures FOLDER: draws the default picture set into FOLDER (a Linux path, or a
// Windows path such as "C:\DudAruvAR\background" below $KOVCALL_DRIVES). Pictures already in
// the folder, in any letter case, are kept as they are.
#include "pictures/default_pictures.h"
#include "platform/fonts.h"
#include "platform/winpath.h"

#include <QDir>
#include <QGuiApplication>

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
    const pictures::SetResult r = pictures::WriteDefaultSet(
        folder, [](const QString& file, pictures::Outcome o, const QString& error) {
            switch (o) {
            case pictures::Outcome::Written:
                std::printf("written  %s\n", qPrintable(file));
                break;
            case pictures::Outcome::Kept:
                std::printf("kept     %s (already there)\n", qPrintable(file));
                break;
            case pictures::Outcome::Failed:
                std::fprintf(stderr, "kovcall-pictures: %s: %s\n", qPrintable(file),
                             qPrintable(error));
                break;
            }
        });
    std::printf("%d written, %d kept in %s\n", r.written, r.kept, qPrintable(folder));
    return r.failed == 0 ? 0 : 1;
}
