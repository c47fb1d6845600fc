#pragma once

#include <QByteArray>
#include <QString>

// The clinic's programs and files speak the Korean ANSI code page 949 (Unified Hangul Code).
namespace platform {

// Undecodable bytes become U+FFFD, one per byte that could not start a character; the byte
// after such a byte is read again on its own, so nothing that follows is lost.
QString fromCp949(const QByteArray& bytes);
QString fromCp949(const char* data, qsizetype size);

// Characters without a CP949 code become "?", as Windows' ANSI conversion does (a surrogate
// pair is one character; a lone surrogate is one "?" too).
QByteArray toCp949(const QString& text);

// Bytes one character takes in CP949: 2 for a double-byte code, otherwise 1.
int cp949Width(char32_t ch);

// True when byte b starts a double-byte character in CP949.
inline bool isCp949LeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

} // namespace platform
