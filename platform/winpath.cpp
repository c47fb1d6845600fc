/*
 * Maps the Windows paths in the clinic's files onto a tree below the drives folder, and back
 * again. localPath splits a path on either separator and picks the drive sub-folder, which is a
 * lower-case letter or "unc" for \\server\share. resolveBelow then walks the parts, with ".."
 * going up, and asks matchComponent for the spelling that exists on disk. windowsPath reverses the
 * mapping for paths below the drives folder, and every exists and create helper goes through
 * localPath.
 */
#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

QString drivesRoot() {
    QByteArray env = qgetenv("KOVCALL_DRIVES");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    QByteArray xdg = qgetenv("XDG_DATA_HOME");
    QString data = xdg.isEmpty() ? QDir::homePath() + "/.local/share" : QString::fromLocal8Bit(xdg);
    return QDir::cleanPath(data + "/kovcall/drives");
}

namespace {

// Finds the entry of dir whose name equals name without regard to case; an exact match wins.
QString matchComponent(const QString& dir, const QString& name) {
    // An empty dir stands for the root. The given spelling is tried first with lstat, so a name
    // that exists as given needs no listing. When nothing matches, or the folder cannot be opened,
    // the name keeps its given spelling.
    QByteArray dirBytes = QFile::encodeName(dir.isEmpty() ? QStringLiteral("/") : dir);
    struct stat st;
    QByteArray exact = dirBytes + '/' + QFile::encodeName(name);
    if (::lstat(exact.constData(), &st) == 0)
        return name;
    DIR* d = ::opendir(dirBytes.constData());
    if (!d)
        return name;
    QString found = name;
    while (dirent* e = ::readdir(d)) {
        QString entry = QFile::decodeName(e->d_name);
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            found = entry;
            break;
        }
    }
    ::closedir(d);
    return found;
}

QString resolveBelow(QString base, const QStringList& parts) {
    for (const QString& part : parts) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // ".." drops the last component built so far, without looking at the disk.
            base = QFileInfo(base).path();
            continue;
        }
        base += '/' + matchComponent(base, part);
    }
    return base;
}

} // namespace

namespace {

// Both separators: the clinic's files name Windows paths, and people type either.
QStringList components(const QString& path) {
    static const QRegularExpression separators(QStringLiteral(R"([\\/])"));
    return path.split(separators, Qt::SkipEmptyParts);
}

} // namespace

QString localPath(const QString& windowsPath) {
    QString p = windowsPath.trimmed();
    if (p.isEmpty())
        return p;
    if (p.startsWith('/'))
        return p; // already a Linux path
    QString root = drivesRoot();
    // "\\srv\share\x" becomes <drives>/unc/srv/share/x, with the unc folder matched by case like
    // any other component.
    if (p.startsWith("\\\\") || p.startsWith("//")) {
        QStringList parts = components(p.mid(2));
        return resolveBelow(resolveBelow(root, {QStringLiteral("unc")}), parts);
    }
    // The parts are taken after the colon, so "D:x" and "D:\x" both land at <drives>/d/x.
    if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) {
        QString drive = QString(p[0].toLower());
        QStringList parts = components(p.mid(2));
        return resolveBelow(root + '/' + drive, parts);
    }
    QStringList parts = components(p);
    return resolveBelow(QDir::currentPath(), parts);
}

QString fullWindowsPath(const QString& name, const QString& currentFolder) {
    const QString n = name.trimmed();
    const bool hasDrive = n.size() >= 2 && n[1] == ':' && n[0].isLetter();
    if (n.isEmpty() || hasDrive || n.startsWith('/') || n.startsWith("\\\\"))
        return n;
    // "\x" is the root of the current folder's drive.
    if (n.startsWith('\\'))
        return currentFolder.left(2) + n;
    QString folder = currentFolder;
    // Trailing backslashes are dropped so that "C:\" and "C:\Kov\" give a single separator before
    // the name.
    while (folder.endsWith('\\'))
        folder.chop(1);
    return folder + '\\' + n;
}

QString windowsPath(const QString& localPath) {
    const QString path = QDir::cleanPath(localPath);
    QStringList roots{drivesRoot()};
    // The drives folder may be reached through a symbolic link, so its canonical form is also
    // tried; a path chosen through the link's target still maps back.
    const QString canonical = QFileInfo(drivesRoot()).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != roots.first())
        roots << canonical;
    for (const QString& root : roots) {
        if (!path.startsWith(root + '/'))
            continue;
        QStringList parts = path.mid(root.size() + 1).split('/', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            break;
        const QString first = parts.takeFirst();
        // A unc path needs at least a server and a share. "<drives>/unc/s", or a first folder that
        // is not one letter, moves on to the next root and, after the last root, to the path as
        // given.
        if (first == QLatin1String("unc") && parts.size() >= 2)
            return "\\\\" + parts.join('\\');
        if (first.size() == 1 && first[0].isLetter())
            return first.toUpper() + ":\\" + parts.join('\\');
    }
    return localPath;
}

bool fileExists(const QString& windowsPath) {
    QString p = localPath(windowsPath);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

bool folderExists(const QString& windowsPath) {
    QString p = localPath(windowsPath);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool entryExists(const QString& windowsPath) {
    QString p = localPath(windowsPath);
    return !p.isEmpty() && QFileInfo::exists(p);
}

bool createFolder(const QString& windowsPath) {
    QString p = localPath(windowsPath);
    return !p.isEmpty() && QDir().mkpath(p);
}

} // namespace platform
