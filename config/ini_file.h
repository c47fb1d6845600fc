#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace config {

// Removes what atomic replacements of the file at path, cut short by a crash, left beside it
// (its name, a dot and six letters or digits, as QSaveFile and QTemporaryFile name them). Only
// while no other process replaces that file. Returns how many.
int removeLeftoverTempFiles(const QString& path);

// The whole of a private-profile file read at once: every lookup answers as a read of the file
// at that moment would (see IniFile), without going to the file again.
class IniSnapshot {
public:
    enum class State { Missing, Read, Unreadable };

    static IniSnapshot read(const QString& localPath);

    State state() const { return state_; }
    // As IniFile::readBytes.
    QByteArray readBytes(const QString& section, const QString& key, int bufferSize = 10000) const;
    // The same for a name made once by keyName, for readers that ask for one key many times.
    static QByteArray keyName(const QString& section, const QString& key);
    QByteArray readBytes(const QByteArray& keyName, int bufferSize = 10000) const;

private:
    struct Value {
        qsizetype begin = 0, end = 0;
    };
    State state_ = State::Missing;
    QByteArray data_;
    // Section and key name folded as the reader compares them: the first section of a name and
    // the first key of a name in it.
    QHash<QByteArray, Value> values_;
};

// A Windows private-profile file, read and written with the rules of GetPrivateProfileString and
// WritePrivateProfileString: CP949 on disk, section and key names compared without regard to
// case, values trimmed and stripped of one pair of enclosing quotes, and the first of duplicate
// sections or keys wins. Every call goes to the file itself; nothing is cached.
class IniFile {
public:
    explicit IniFile(QString localPath) : path_(std::move(localPath)) {}

    // The value's bytes as the platform reader copies them into a buffer of bufferSize bytes
    // (at most bufferSize - 1 bytes, never half a double-byte character). Empty when the file,
    // section or key is missing or the value is empty.
    QByteArray readBytes(const QString& section, const QString& key, int bufferSize = 10000) const;

    // Stores the value, creating the file, section or key as needed; every other line of the
    // file keeps its bytes. The file is replaced atomically. False when it could not be written,
    // and when the file is there but cannot be read (it is then left as it is).
    bool write(const QString& section, const QString& key, const QString& value) const;

    struct Entry {
        QString section, key, value;
    };
    // Stores every entry, in order, as write() does one: one read of the file and one atomic
    // replacement, so the file holds either all of them or none. False when it could not be
    // written.
    bool write(const QList<Entry>& entries) const;

    // Removes what writes cut short by a crash left beside the file (its name, a dot and six
    // letters or digits). Only while no other process writes the file. Returns how many.
    int removeLeftoverTempFiles() const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace config
