/*
 * Checks how TimelineCompose lays pieces of sound one after another. Each piece has an optional
 * sound, a pause, and a flag saying whether the pause counts from the piece's start (as for a
 * chime) or from its end. The parameterised cases fix the start frame of every piece and the total
 * length. A second test feeds recordings of other rates and channel counts and checks that length
 * and pitch survive conversion to the timeline's format.
 */
#include "voice/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace voice;

namespace {

constexpr double FramesPerMs = TimelineRate / 1000.0;

// A piece of constant sound (its number, so the timeline shows whose samples lie where) of a
// length in the timeline's format; a negative length is no sound at all.
TimelinePiece piece(int lengthMs, int pauseMs, bool pauseFromStart, qint16 value) {
    TimelinePiece p;
    p.pauseMs = pauseMs;
    p.pauseFromStart = pauseFromStart;
    // A negative length leaves sound unset, which the cases use for a recording that is missing.
    if (lengthMs >= 0) {
        platform::Pcm pcm;
        pcm.rate = TimelineRate;
        pcm.channels = TimelineChannels;
        // The frame count is lengthMs times FramesPerMs, rounded down, and each frame holds
        // TimelineChannels samples all equal to value, so any sample tells which piece put it
        // there.
        pcm.samples.assign(size_t(lengthMs * FramesPerMs) * TimelineChannels, value);
        p.sound = pcm;
    }
    return p;
}

struct PieceCase {
    int lengthMs;
    int pauseMs;
    bool chime;
};

struct LayoutCase {
    const char* name;
    std::vector<PieceCase> pieces;
    std::vector<int> startsMs;
    int lengthMs;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class TimelineLayout : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(TimelineLayout, PiecesStartWhereTheListSays) {
    const LayoutCase& c = GetParam();
    std::vector<TimelinePiece> pieces;
    for (size_t i = 0; i < c.pieces.size(); ++i)
        pieces.push_back(
            piece(c.pieces[i].lengthMs, c.pieces[i].pauseMs, c.pieces[i].chime, qint16(i + 1)));
    // Piece i carries the value i + 1, so no piece is marked with 0.
    const Timeline t = TimelineCompose(pieces);
    // starts holds one entry per piece, pieces without sound included, as
    // MissingSoundsKeepTheirPauses shows.
    ASSERT_EQ(t.starts.size(), c.startsMs.size());
    for (size_t i = 0; i < t.starts.size(); ++i)
        EXPECT_EQ(t.starts[i], qint64(c.startsMs[i] * FramesPerMs)) << i;
    EXPECT_EQ(t.pcm.frames(), qint64(c.lengthMs * FramesPerMs));
    // Each piece's samples from its start on; the frame before a start is not the piece's.
    for (size_t i = 0; i < t.starts.size(); ++i) {
        // A piece without frames has no sample at its start to check.
        if (c.pieces[i].lengthMs <= 0)
            continue;
        EXPECT_EQ(t.pcm.samples[size_t(t.starts[i]) * TimelineChannels], qint16(i + 1)) << i;
        // The frame before a start must hold another value, so the piece begins exactly at the
        // listed frame and not earlier.
        if (t.starts[i] > 0) {
            EXPECT_NE(t.pcm.samples[size_t(t.starts[i] - 1) * TimelineChannels], qint16(i + 1));
        }
    }
}

// Traced for RecordingPausesStartAtTheirEnd: the chime starts at 0 and its 1500 ms pause counts
// from its start, so the next piece starts at 1500. That piece's pause counts from its end, giving
// 1500 + 120 + 10 = 1630, then 1630 + 200 + 300 = 2130. The last piece ends at 2130 + 80 = 2210,
// with no pause added after it. A 2000 ms chime is cut at 1500 when a sound follows it and heard
// whole when none does.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineLayout,
    ::testing::Values(
        LayoutCase{
            "ChimeRunsUnderItsPause", {{300, 1500, true}, {120, 10, false}}, {0, 1500}, 1620},
        LayoutCase{"LongChimeIsCutByTheNextSound",
                   {{2000, 1500, true}, {120, 10, false}},
                   {0, 1500},
                   1620},
        LayoutCase{"LastSoundIsHeardWhole", {{2000, 1500, true}}, {0}, 2000},
        LayoutCase{"RecordingPausesStartAtTheirEnd",
                   {{300, 1500, true}, {120, 10, false}, {200, 300, false}, {80, 10, false}},
                   {0, 1500, 1630, 2130},
                   2210},
        LayoutCase{"MissingSoundsKeepTheirPauses",
                   {{-1, 1500, true}, {-1, 10, false}, {120, 300, false}},
                   {0, 1500, 1510},
                   1630},
        LayoutCase{"NothingToHear", {{-1, 1500, true}, {-1, 10, false}}, {0, 1500}, 0}),
    [](const auto& c) { return std::string(c.param.name); });

// A recording of another sound card lasts as long in the timeline and is heard on both sides.
TEST(TimelineFormat, OtherRatesAndChannelsAreConverted) {
    struct Case {
        int rate;
        int channels;
    } cases[] = {{22050, 1}, {8000, 1}, {48000, 2}, {44100, 1}, {11025, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        platform::Pcm pcm;
        pcm.rate = c.rate;
        pcm.channels = c.channels;
        // At 22050 Hz this is 4410 frames; whatever the input, the timeline must hold about 0.2 s
        // of its own frames, within 2.
        const int frames = c.rate / 5; // 200 ms of a 500 Hz tone
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                pcm.samples.push_back(
                    qint16(8000 * std::sin(2 * std::numbers::pi * 500 * f / c.rate)));
        const Timeline t = TimelineCompose({TimelinePiece{pcm, 10, false}});
        EXPECT_NEAR(double(t.pcm.frames()), 0.2 * TimelineRate, 2);
        int crossings = 0;
        for (qint64 f = 1; f < t.pcm.frames(); ++f) {
            // The timeline is read as two samples per frame, left at f * 2 and right at f * 2 + 1.
            // Every input channel holds the same value, so both sides must come out equal.
            const qint16 left = t.pcm.samples[size_t(f) * 2];
            EXPECT_EQ(left, t.pcm.samples[size_t(f) * 2 + 1]) << f;
            // A crossing is a change of sign on the left channel between neighbouring frames.
            crossings += (t.pcm.samples[size_t(f - 1) * 2] < 0) != (left < 0);
        }
        EXPECT_NEAR(crossings, 200, 4); // still 500 Hz: 100 periods, two crossings each
    }
}
