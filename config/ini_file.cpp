#include "config/ini_file.h"

#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace config {

namespace {

bool isProfileSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1a;
}

struct Span {
    const char* b;
    const char* e;
    qsizetype size() const { return e - b; }
};

Span trimmed(Span s) {
    while (s.b < s.e && isProfileSpace(*s.b))
        ++s.b;
    while (s.e > s.b && isProfileSpace(s.e[-1]))
        --s.e;
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Compares CP949 names: ASCII letters without regard to case, double-byte characters exactly
// (their trail bytes may look like ASCII letters and must not be folded).
bool sameName(Span a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    const auto* x = reinterpret_cast<const unsigned char*>(a.b);
    const auto* y = reinterpret_cast<const unsigned char*>(b.constData());
    qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        if (platform::isCp949LeadByte(x[i]) && i + 1 < n) {
            if (x[i] != y[i] || x[i + 1] != y[i + 1])
                return false;
            i += 2;
        } else {
            if (asciiLower(char(x[i])) != asciiLower(char(y[i])))
                return false;
            ++i;
        }
    }
    return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
    Span whole; // without the line break
    Span name;  // section name or key name
    Span value; // key value (trimmed); empty for a key line without "="
    LineKind kind = LineKind::Other;
    qsizetype end = 0; // offset just past the line break
};

// Splits off the line starting at pos.
Line parseLine(const QByteArray& data, qsizetype pos) {
    const char* base = data.constData();
    const char* b = base + pos;
    const char* stop = base + data.size();
    const char* e = b;
    while (e < stop && *e != '\n' && *e != '\r')
        ++e;
    Line line;
    line.whole = {b, e};
    const char* next = e;
    if (next < stop && *next == '\r')
        ++next;
    if (next < stop && *next == '\n')
        ++next;
    line.end = next - base;

    Span t = trimmed(line.whole);
    if (t.size() == 0)
        return line;
    if (*t.b == '[') {
        const char* close = t.e;
        while (close > t.b && close[-1] != ']')
            --close;
        if (close > t.b + 1) {
            line.kind = LineKind::Section;
            line.name = trimmed(Span{t.b + 1, close - 1});
            return line;
        }
    }
    const char* eq = t.b;
    while (eq < t.e && *eq != '=')
        ++eq;
    line.kind = LineKind::Key;
    line.name = trimmed(Span{t.b, eq});
    line.value = eq < t.e ? trimmed(Span{eq + 1, t.e}) : Span{t.e, t.e};
    return line;
}

enum class FileState { Missing, Read, Unreadable };

FileState readAll(const QString& path, QByteArray* data) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        data->clear();
        return f.exists() ? FileState::Unreadable : FileState::Missing;
    }
    *data = f.readAll();
    return f.error() == QFileDevice::NoError ? FileState::Read : FileState::Unreadable;
}

// Where the lines begin: after a UTF-8 byte-order mark that an editor may have put first.
qsizetype firstLine(const QByteArray& data) {
    return data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Cuts a value to at most limit bytes without splitting a double-byte character.
qsizetype cutAtCharBoundary(Span v, qsizetype limit) {
    if (v.size() <= limit)
        return v.size();
    qsizetype i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(v.b);
    while (i < limit) {
        qsizetype w = (platform::isCp949LeadByte(p[i]) && i + 1 < v.size()) ? 2 : 1;
        if (i + w > limit)
            break;
        i += w;
    }
    return i;
}

} // namespace

namespace {

// A name as the reader compares it: ASCII letters in lower case, double-byte characters as they
// are (their trail bytes may look like ASCII letters and must not be folded). Two names are the
// same exactly when their folded forms are equal.
QByteArray foldedName(Span s) {
    QByteArray out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.b);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        if (platform::isCp949LeadByte(p[i]) && i + 1 < n) {
            out.append(char(p[i]));
            out.append(char(p[i + 1]));
            i += 2;
        } else {
            out.append(asciiLower(char(p[i])));
            ++i;
        }
    }
    return out;
}

QByteArray foldedName(const QString& name) {
    const QByteArray bytes = platform::toCp949(name.trimmed());
    return foldedName(Span{bytes.constData(), bytes.constData() + bytes.size()});
}

} // namespace

IniSnapshot IniSnapshot::read(const QString& localPath) {
    IniSnapshot s;
    switch (readAll(localPath, &s.data_)) {
    case FileState::Missing:
        s.state_ = State::Missing;
        return s;
    case FileState::Unreadable:
        s.state_ = State::Unreadable;
        return s;
    case FileState::Read:
        s.state_ = State::Read;
        break;
    }
    const char* base = s.data_.constData();
    QSet<QByteArray> sections;
    QByteArray section; // the folded name and a line break, while its keys count
    bool counts = false;
    for (qsizetype pos = firstLine(s.data_); pos < s.data_.size();) {
        const Line line = parseLine(s.data_, pos);
        pos = line.end;
        if (line.kind == LineKind::Section) {
            // Only the first section of a name counts; keys under a later one are not read.
            const QByteArray name = foldedName(line.name);
            counts = !sections.contains(name);
            sections.insert(name);
            section = name + '\n';
            continue;
        }
        if (!counts || line.kind != LineKind::Key)
            continue;
        // The first key of a name wins.
        const QByteArray name = section + foldedName(line.name);
        if (!s.values_.contains(name))
            s.values_.insert(name, Value{line.value.b - base, line.value.e - base});
    }
    return s;
}

QByteArray IniSnapshot::keyName(const QString& section, const QString& key) {
    return foldedName(section) + '\n' + foldedName(key);
}

QByteArray IniSnapshot::readBytes(const QString& section, const QString& key,
                                  int bufferSize) const {
    return readBytes(keyName(section, key), bufferSize);
}

QByteArray IniSnapshot::readBytes(const QByteArray& keyName, int bufferSize) const {
    if (state_ != State::Read || bufferSize <= 1)
        return {};
    const auto value = values_.constFind(keyName);
    if (value == values_.constEnd())
        return {};
    Span v{data_.constData() + value->begin, data_.constData() + value->end};
    if (v.size() >= 2 && (*v.b == '"' || *v.b == '\'') && v.e[-1] == *v.b)
        v = Span{v.b + 1, v.e - 1};
    return QByteArray(v.b, cutAtCharBoundary(v, bufferSize - 1));
}

QByteArray IniFile::readBytes(const QString& section, const QString& key, int bufferSize) const {
    return IniSnapshot::read(path_).readBytes(section, key, bufferSize);
}

namespace {

// The file's bytes with one key set: the key's line replaced where it exists (keeping the key as
// spelled in the file and everything around the line), else added at the end of its section, else
// a new section at the end of the file.
QByteArray withValue(const QByteArray& data, bool exists, const QString& section,
                     const QString& key, const QString& value) {
    const QByteArray eol =
        (!exists || data.contains("\r\n") || !data.contains('\n')) ? "\r\n" : "\n";
    const QByteArray wantSection = platform::toCp949(section.trimmed());
    const QByteArray wantKey = platform::toCp949(key.trimmed());
    // A line break inside a value would start a new line of the file, and with it a new key.
    QString flat = value;
    flat.replace('\r', ' ').replace('\n', ' ');
    const QByteArray newValue = platform::toCp949(flat);

    QByteArray out;
    out.reserve(data.size() + wantKey.size() + newValue.size() + 64);
    qsizetype sectionStart = -1; // offset just past the header of the first matching section
    qsizetype insertAt = -1;     // end of the last non-blank line of that section
    qsizetype replaceBegin = -1, replaceEnd = -1;
    Span keySpelling{nullptr, nullptr};
    bool inSection = false;
    for (qsizetype pos = firstLine(data); pos < data.size();) {
        Line line = parseLine(data, pos);
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            if (sectionStart < 0 && sameName(line.name, wantSection)) {
                inSection = true;
                sectionStart = insertAt = line.end;
            }
        } else if (inSection) {
            if (trimmed(line.whole).size() > 0)
                insertAt = line.end;
            if (line.kind == LineKind::Key && sameName(line.name, wantKey)) {
                replaceBegin = line.whole.b - data.constData();
                replaceEnd = line.whole.e - data.constData();
                keySpelling = line.name;
                break;
            }
        }
        pos = line.end;
    }

    if (replaceBegin >= 0) {
        out.append(data.constData(), replaceBegin);
        out.append(keySpelling.b, keySpelling.size());
        out.append('=');
        out.append(newValue);
        out.append(data.constData() + replaceEnd, data.size() - replaceEnd);
    } else if (sectionStart >= 0) {
        out.append(data.constData(), insertAt);
        if (insertAt > 0 && data[insertAt - 1] != '\n' && data[insertAt - 1] != '\r')
            out.append(eol);
        out.append(wantKey + '=' + newValue + eol);
        out.append(data.constData() + insertAt, data.size() - insertAt);
    } else {
        out = data;
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out.append(eol);
        out.append('[' + wantSection + ']' + eol + wantKey + '=' + newValue + eol);
    }
    return out;
}

bool replaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

bool IniFile::write(const QString& section, const QString& key, const QString& value) const {
    return write({{section, key, value}});
}

namespace {
// A section or key name is stored on one line, and a key's name ends at the first "=": a name
// that breaks either rule would come back as other lines, sections or keys of the file.
bool storableNames(const IniFile::Entry& e) {
    auto oneLine = [](const QString& name) { return !name.contains('\r') && !name.contains('\n'); };
    return oneLine(e.section) && oneLine(e.key) && !e.key.contains('=');
}
} // namespace

bool IniFile::write(const QList<Entry>& entries) const {
    for (const Entry& e : entries)
        if (!storableNames(e))
            return false;
    QByteArray data;
    const FileState state = readAll(path_, &data);
    // A file that is there but cannot be read is never replaced by one holding only our keys.
    if (state == FileState::Unreadable)
        return false;
    bool exists = state == FileState::Read;
    for (const Entry& e : entries) {
        data = withValue(data, exists, e.section, e.key, e.value);
        exists = true;
    }
    return replaceFile(path_, data);
}

int IniFile::removeLeftoverTempFiles() const {
    return config::removeLeftoverTempFiles(path_);
}

int removeLeftoverTempFiles(const QString& path) {
    const QFileInfo file(path);
    const QString prefix = file.fileName() + '.';
    // The temporary files of a write are named after the file with a dot and six letters or
    // digits; nothing else is touched.
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir folder = file.dir();
    for (const QFileInfo& entry :
         folder.entryInfoList({prefix + "??????"}, QDir::Files | QDir::Hidden)) {
        if (!entry.fileName().startsWith(prefix) ||
            !suffix.match(entry.fileName().mid(prefix.size())).hasMatch())
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace config
