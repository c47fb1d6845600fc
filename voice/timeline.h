#pragma once

#include "platform/pcm.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// An announcement as one stream of samples: the chime, the recordings and their pauses laid out
// in advance, so that every piece starts exactly where the announcement says, whatever the
// sound server's latency.
namespace voice {

// The format announcements are composed in; pieces in another one are converted.
constexpr int TimelineRate = 44100;
constexpr int TimelineChannels = 2;

struct TimelinePiece {
    std::optional<platform::Pcm> sound; // nothing to hear: no file, no recording, no wave data
    int pauseMs = 0;
    // The chime plays under its pause, which runs from its start; the next sound cuts it off.
    // A recording's pause starts at its end.
    bool pauseFromStart = false;
};

struct Timeline {
    platform::Pcm pcm;
    std::vector<qint64> starts; // the frame at which each piece starts
};

// Lays the pieces out one after the other. The last piece is heard whole; the timeline ends
// where the last sound heard ends.
Timeline TimelineCompose(const std::vector<TimelinePiece>& pieces);

// One element of the sound list: the chime (chime is true) or a recording of the voice library.
struct TimelineStep {
    int id = 0;
    int pauseMs = 0;
    bool chime = false;
};

// Reads and decodes the sounds of the steps: the chime from chimeFile (a Linux path; empty: no
// chime), the recordings from the voice library at libraryPath. Runs off the user-interface
// thread; gives nothing once cancelled() turns true.
std::optional<std::vector<TimelinePiece>> TimelineLoad(const std::vector<TimelineStep>& steps,
                                                       const QString& chimeFile,
                                                       const QString& libraryPath,
                                                       const std::function<bool()>& cancelled);

} // namespace voice
