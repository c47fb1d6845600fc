// The settings file: any file reads without harm, into settings the display can use, and a write
// changes exactly the one value, which then reads back as written (trimmed and without one pair
// of quotes, as Windows does).
#include "config/settings.h"
#include "config/ini_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/codepage.h"

#include <QFile>

#include <utility>
#include <vector>

namespace {

QString drivesRoot;

bool profileSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1a;
}

// Names that mean the same on every line of a file: CP949 that survives a round trip, no
// brackets, "=" or control characters, nothing to trim.
bool plainName(const QString& name) {
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    const QByteArray b = platform::toCp949(name);
    if (platform::fromCp949(b) != name)
        return false;
    for (char c : b)
        if (c == '[' || c == ']' || c == '=' || (unsigned char)c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// What reading back a written value must give.
QByteArray expectedValue(const QString& value) {
    QString flat = value;
    flat.replace('\r', ' ').replace('\n', ' ');
    QByteArray b = platform::toCp949(flat);
    qsizetype s = 0, e = b.size();
    while (s < e && profileSpace(b[s]))
        ++s;
    while (e > s && profileSpace(b[e - 1]))
        --e;
    b = b.mid(s, e - s);
    if (b.size() >= 2 && (b[0] == '"' || b[0] == '\'') && b.back() == b[0])
        b = b.mid(1, b.size() - 2);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    drivesRoot = fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file = fuzz::bytes(data, size);
    const QString path = drivesRoot + "/KovCall.ini";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    const config::IniFile ini(path);

    // Whatever the file holds, the display's settings stay within what its parts can use.
    const config::Settings s = config::Settings::from(config::SettingsFile::read(path));
    fuzz::check(s.roomCount() >= 1 && s.roomCount() <= 8, "rooms outside 1..8", file);
    fuzz::check(s.templateNo >= 1 && s.templateNo <= 99, "template outside 1..99", file);
    fuzz::check(s.callWaitSeconds >= 1 && s.callWaitSeconds <= 99, "popup time beyond 1..99", file);
    fuzz::check(s.tickerSpeed >= 1 && s.tickerSpeed <= 2000, "ticker speed beyond 1..2000", file);
    fuzz::check(s.voiceSpeed >= -1 && s.voiceSpeed <= 1, "voice speed beyond -1..1", file);

    // The names the file itself uses, and two it may lack.
    std::vector<std::pair<QString, QString>> names = {
        {"FormSet", "Left"}, {QString::fromUtf8("진료실설정"), QString::fromUtf8("진료실1")}};
    QString section;
    for (const QByteArray& raw : file.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.contains(']'))
            section = platform::fromCp949(line.mid(1, line.lastIndexOf(']') - 1)).trimmed();
        else if (line.contains('=') && names.size() < 10)
            names.emplace_back(section,
                               platform::fromCp949(line.left(line.indexOf('='))).trimmed());
    }
    std::vector<QByteArray> before;
    for (const auto& [s, k] : names) {
        before.push_back(ini.readBytes(s, k));
        fuzz::check(before.back().size() < 10000, "value longer than the buffer", file);
        fuzz::check(ini.readBytes(s, k, 5).size() <= 4, "value longer than a small buffer", file);
    }

    // Write the value taken from the file's last bytes under the last name found.
    const auto& [ws, wk] = names.back();
    const QString value = platform::fromCp949(file.right(40));
    if (!ini.write(ws, wk, value))
        return 0;
    if (plainName(ws) && plainName(wk))
        fuzz::check(ini.readBytes(ws, wk) == expectedValue(value),
                    "a written value does not read back", file);
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        const auto& [s, k] = names[i];
        if (s.compare(ws, Qt::CaseInsensitive) == 0)
            continue;
        fuzz::check(ini.readBytes(s, k) == before[i], "a write changed another section", file);
    }
    return 0;
}
