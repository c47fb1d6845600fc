#include "platform/codepage.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

constexpr int kFirstLead = 0x81;
constexpr int kLeads = 0xFE - kFirstLead + 1;
constexpr char16_t kNone = 0;

// The code page as two tables, built once by asking the platform's converter about each byte
// pair on its own. Decoding and encoding then never depend on where a converter says it
// stopped inside a longer buffer (glibc consumes some illegal pairs whole), and a character
// with a code always re-encodes to the pair it was read from.
struct Tables {
    bool complete = false; // false: no converter, only ASCII is certain
    std::array<char16_t, kLeads * 256> decode{};
    std::array<quint16, 0x10000> encode{}; // the pair as lead << 8 | trail; 0 for none
};

char16_t convertPair(iconv_t cd, unsigned char lead, unsigned char trail) {
    char in[2] = {char(lead), char(trail)};
    char out[8];
    char* inPtr = in;
    size_t inLeft = 2;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
        outPtr - out != 2)
        return kNone;
    char16_t unit;
    memcpy(&unit, out, 2);
    // A pair standing for ASCII or half of a surrogate would let two bytes pass for another
    // message's characters; no CP949 code does that.
    if (unit < 0x80 || (unit >= 0xD800 && unit < 0xE000) || unit == 0xFFFD)
        return kNone;
    return unit;
}

std::unique_ptr<Tables> buildTables() {
    auto t = std::make_unique<Tables>();
    iconv_t cd = iconv_open("UTF-16LE", "CP949");
    if (cd == iconv_t(-1))
        return t;
    for (int lead = kFirstLead; lead <= 0xFE; ++lead)
        for (int trail = 0; trail < 256; ++trail) {
            const char16_t u = convertPair(cd, uchar(lead), uchar(trail));
            t->decode[size_t((lead - kFirstLead) * 256 + trail)] = u;
            // A character read from two pairs is written as the first.
            if (u != kNone && t->encode[u] == 0)
                t->encode[u] = quint16(lead << 8 | trail);
        }
    iconv_close(cd);
    t->complete = true;
    return t;
}

const Tables& tables() {
    static const std::unique_ptr<Tables> t = buildTables();
    return *t;
}

} // namespace

QString fromCp949(const char* data, qsizetype size) {
    QString out;
    if (size <= 0)
        return out;
    out.reserve(size);
    const Tables* t = nullptr;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b < 0x80) {
            out += QChar(b);
            continue;
        }
        if (!t)
            t = &tables();
        if (isCp949LeadByte(b) && i + 1 < size && t->complete) {
            const auto trail = static_cast<unsigned char>(data[i + 1]);
            const char16_t u = t->decode[size_t((b - kFirstLead) * 256 + trail)];
            if (u != kNone) {
                out += QChar(u);
                ++i;
                continue;
            }
        }
        // Only this byte is lost: the next one may be a separator or start a character.
        out += QChar(0xFFFD);
    }
    return out;
}

QString fromCp949(const QByteArray& bytes) {
    return fromCp949(bytes.constData(), bytes.size());
}

QByteArray toCp949(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    const Tables* t = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Nothing beyond the Basic Multilingual Plane has a code; the pair is one "?".
            out += '?';
            ++i;
            continue;
        }
        if (!t)
            t = &tables();
        const quint16 pair = t->encode[u];
        if (pair == 0) {
            out += '?';
            continue;
        }
        out += char(pair >> 8);
        out += char(pair & 0xFF);
    }
    return out;
}

int cp949Width(char32_t ch) {
    if (ch < 0x80 || ch > 0xFFFF)
        return 1;
    return tables().encode[ch] != 0 ? 2 : 1;
}

} // namespace platform
