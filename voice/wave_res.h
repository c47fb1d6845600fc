#pragma once

#include <QByteArray>
#include <QString>

// The voice library: one recording (a complete wave file image) per SyllableTable id.
//
// A site keeps it in one of two stores. The resource library "C:\DudAruvAR\kovcall.dll" holds
// each recording as a resource of type "WAVE" with the id as its number. Where that file does
// not exist, the folder "voice" beside it holds one file "<id>.wav" per recording, as
// kovcall-voices writes it. When the library file exists it alone is used.
namespace WaveRes {

inline const QString VoiceLibraryPath = QStringLiteral("C:\\DudAruvAR\\kovcall.dll");

// The folder store that stands in for the library at libraryPath (a Windows path).
QString VoiceFolderPath(const QString& libraryPath);

// The recording of id from the library at libraryPath (a Windows path) or, where no library
// file exists, from the folder store beside it. Empty when the store has no recording of id or
// the library is damaged, or when the recording is larger than platform::SoundFileLimit.
QByteArray WaveResImage(int id, const QString& libraryPath);

// Starts playing the recording of id on the display's sound channel and returns at once; the
// recording is read on the sound thread. An empty libraryPath is first set to VoiceLibraryPath.
// Returns the ticket that platform::Sound::finished reports when the recording has ended, or 0
// for id 0, which plays nothing and leaves libraryPath as it was. A recording that is missing
// plays nothing and stops what still plays.
quint64 WaveResPlay(int id, QString& libraryPath);

} // namespace WaveRes
