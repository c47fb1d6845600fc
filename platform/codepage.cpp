#include "codepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

// iconv descriptors keep shift state, so each thread gets its own pair.
struct Converters {
    iconv_t decode = iconv_open("UTF-16LE", "CP949");
    iconv_t encode = iconv_open("CP949", "UTF-16LE");
    ~Converters() {
        if (decode != iconv_t(-1))
            iconv_close(decode);
        if (encode != iconv_t(-1))
            iconv_close(encode);
    }
};

Converters& converters() {
    thread_local Converters c;
    return c;
}

} // namespace

QString fromCp949(const char* data, qsizetype size) {
    QString out;
    if (size <= 0)
        return out;
    iconv_t cd = converters().decode;
    if (cd == iconv_t(-1)) {
        // Without a converter only ASCII is certain.
        for (qsizetype i = 0; i < size; ++i)
            out += static_cast<unsigned char>(data[i]) < 0x80 ? QChar(data[i]) : QChar(0xFFFD);
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(size); // never more UTF-16 units than input bytes
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(size);
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = size_t(size) * 2;
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Skip the offending byte and mark it; the rest of the text still decodes.
            const char16_t replacement = 0xFFFD;
            memcpy(outPtr, &replacement, 2);
            outPtr += 2;
            outLeft -= 2;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break; // E2BIG cannot happen with the size above
    }
    out.resize(qsizetype((reinterpret_cast<QChar*>(outPtr) - out.data())));
    return out;
}

QString fromCp949(const QByteArray& bytes) {
    return fromCp949(bytes.constData(), bytes.size());
}

QByteArray toCp949(const QString& text) {
    QByteArray out;
    if (text.isEmpty())
        return out;
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    iconv_t cd = converters().encode;
    out.resize(text.size() * 2);
    if (cd == iconv_t(-1)) {
        out.clear();
        for (QChar c : text)
            out += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // One unmappable character (a surrogate pair counts as one) becomes "?".
            char16_t unit;
            memcpy(&unit, in, 2);
            size_t skip = (unit >= 0xD800 && unit < 0xDC00 && inLeft >= 4) ? 4 : 2;
            *outPtr++ = '?';
            --outLeft;
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break;
    }
    out.resize(outPtr - out.data());
    return out;
}

int cp949Width(char32_t ch) {
    if (ch < 0x80)
        return 1;
    // Every Hangul syllable has a double-byte code in CP949; skip iconv for the common case.
    if (ch >= 0xAC00 && ch <= 0xD7A3)
        return 2;
    QString s = QString::fromUcs4(&ch, 1);
    QByteArray b = toCp949(s);
    return b.size() >= 2 ? 2 : 1;
}

} // namespace platform
