#pragma once

#include <QString>

#include <array>

// The texts of the voice library's recordings, by recording id: one Hangul syllable each for
// 101..2449, then named clips (number series, chimes, digits and room names) up to 2617.
namespace WaveRes {

constexpr int SyllableFirstId = 101;
constexpr int SyllableLastId = 2617;

// Indexed by id; the elements below SyllableFirstId stay empty.
extern std::array<QString, SyllableLastId + 1> SyllableTable;

// Fills SyllableTable; later calls leave it as it is.
void SyllableTableLoad();

// The id of the entry equal to text (spaces around it ignored, letters compared in upper case),
// or 0 when no recording has that text.
int SyllableFind(const QString& text);

} // namespace WaveRes
