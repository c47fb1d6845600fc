// CP949 decoding and encoding: every byte sequence decodes, undecodable bytes cost only
// themselves, and what decodes cleanly encodes back to the same bytes.
#include "fuzz/fuzz_support.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy: a read past the end is caught.
    const QByteArray in = fuzz::bytes(data, size);
    const QString text = platform::fromCp949(in.constData(), in.size());

    // Each U+FFFD stands for one byte, each other character below U+0080 for one, every other
    // character for two: together exactly the input.
    qsizetype consumed = 0;
    for (QChar c : text)
        consumed += (c.unicode() < 0x80 || c.unicode() == 0xFFFD) ? 1 : 2;
    fuzz::check(consumed == in.size(), "decoded text does not account for the input", in);
    if (!text.contains(QChar(0xFFFD)))
        fuzz::check(platform::toCp949(text) == in, "clean text does not re-encode", in);

    // The same bytes as UTF-16: each character (a surrogate pair counts as one) becomes its
    // code or one "?", and the result decodes without a replacement character.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    memcpy(units.data(), data, (size / 2) * 2);
    const QByteArray encoded = platform::toCp949(units);
    const QString back = platform::fromCp949(encoded);
    fuzz::check(!back.contains(QChar(0xFFFD)), "encoded text does not decode", encoded);
    qsizetype i = 0;
    for (QChar c : back) {
        fuzz::check(i < units.size(), "encoding made up characters", encoded);
        if (units[i].isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
            fuzz::check(c == '?', "a pair beyond the BMP did not become ?", encoded);
            i += 2;
            continue;
        }
        fuzz::check(c == units[i] || c == '?', "encoding changed a character", encoded);
        ++i;
    }
    fuzz::check(i == units.size(), "encoding dropped characters", encoded);
    return 0;
}
