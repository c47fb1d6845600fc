#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The texts of the voice library's recordings, by recording id: one Hangul syllable each for
// 101..2449, then named clips (number series, chimes, digits and room names) up to 2617.
namespace WaveRes {

constexpr int SyllableFirstId = 101;
constexpr int SyllableLastId = 2617;

// Indexed by id; the elements below SyllableFirstId stay empty.
extern std::array<QString, SyllableLastId + 1> SyllableTable;

// Turns CP949 bytes into text.
using Cp949Decoder = std::function<QString(const char* data, qsizetype size)>;

// The texts of the ids SyllableFirstId..SyllableLastId in order, the syllables found through
// decode. Empty, with the reason in error, when decode does not give the library's syllables
// (a system without the CP949 converter): every id would be shifted.
QStringList SyllableTexts(const Cp949Decoder& decode, QString* error);

// Fills SyllableTable through the system's CP949 converter; later calls leave it as it is. A
// table that cannot be built ends the program with the reason on standard error: with shifted
// ids every call would be announced with wrong syllables.
void SyllableTableLoad();
// The same through decode.
void SyllableTableLoad(const Cp949Decoder& decode);

// The id of the entry equal to text (spaces around it ignored, letters compared in upper case),
// or 0 when no recording has that text.
int SyllableFind(const QString& text);

} // namespace WaveRes
