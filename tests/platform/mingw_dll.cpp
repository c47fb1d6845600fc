/*
 * Builds resource-only Windows DLLs for tests. Each resource is written to its own file and listed
 * in an rc script, which the MinGW windres compiles to a COFF object and the MinGW ld links into a
 * DLL with no entry point. run executes each tool and turns a start failure, a crash or a nonzero
 * exit into false, with the tool's merged output in error. The work folder and its files are
 * removed when buildResourceDll returns.
 */
#include "tests/platform/mingw_dll.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace testenv {

namespace {

bool run(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    // Merging stderr into stdout lets the error text carry the tool's diagnostics.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = program + ": " + p.errorString();
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + ": " + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

} // namespace

QString mingwPrefix(PeKind kind) {
    return kind == PeKind::Pe32 ? QStringLiteral("i686-w64-mingw32-")
                                : QStringLiteral("x86_64-w64-mingw32-");
}

bool buildResourceDll(const QString& path, PeKind kind, const QList<PeResourceItem>& resources,
                      QString* error) {
    QTemporaryDir work;
    QString rc;
    for (int i = 0; i < resources.size(); ++i) {
        const PeResourceItem& r = resources[i];
        const QString file = work.filePath(QString("r%1.bin").arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(r.bytes) != r.bytes.size()) {
            if (error)
                *error = "cannot write " + file;
            return false;
        }
        f.close();
        // A LANGID splits into a low 10-bit primary language and a sublanguage above it, as rc's
        // LANGUAGE statement takes them; 0x0412 gives "LANGUAGE 18, 1".
        if (r.language >= 0)
            rc += QString("LANGUAGE %1, %2\n").arg(r.language & 0x3FF).arg(r.language >> 10);
        rc += QString("%1 %2 \"%3\"\n").arg(r.id).arg(r.type, file);
    }
    const QString rcFile = work.filePath("library.rc");
    QFile f(rcFile);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = "cannot write " + rcFile;
        return false;
    }
    f.write(rc.toUtf8());
    f.close();

    const QString object = work.filePath("library.o");
    const QString prefix = mingwPrefix(kind);
    QDir().mkpath(QFileInfo(path).path());
    // ld runs only after windres succeeded, and error holds the first tool's failure.
    return run(prefix + "windres", {rcFile, "-O", "coff", "-o", object}, error) &&
           run(prefix + "ld", {"-shared", "--entry=0", "-o", path, object}, error);
}

} // namespace testenv
