/*
 * Runs the kovcall-voices tool on an id list and an output folder inside a test drive tree. It
 * checks the WAV files it writes by decoding them with libsndfile, the way a player would. It also
 * checks that the display's WaveResImage finds those files through the folder store, and that
 * existing files survive unless --overwrite is given. Id lists the tool cannot read must end it
 * with exit code 2.
 */
#include "tests/support/test_env.h"
#include "voice/wave_res.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <vector>

namespace {

using testenv::ToolRun;

ToolRun voicesTool(const QStringList& args) {
    return testenv::runTool("kovcall-voices", args);
}

struct Decoded {
    bool ok = false;
    int channels = 0;
    double seconds = 0;
    int peak = 0;
    double leadingSilenceMs = 0;
};

// What a player makes of the file.
Decoded decode(const QString& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!sf)
        return d;
    std::vector<short> s(size_t(info.frames * info.channels));
    sf_readf_short(sf, s.data(), info.frames);
    sf_close(sf);
    d.ok = true;
    d.channels = info.channels;
    d.seconds = double(info.frames) / info.samplerate;
    for (short v : s)
        d.peak = std::max(d.peak, std::abs(int(v)));
    // Where it becomes audible: above 2 % of its loudest.
    size_t firstLoud = 0;
    // Leading silence lasts until a sample is louder than a fiftieth of the peak: with a peak of
    // 10000, the first sample above 200 in size ends it. The count is in samples and is divided by
    // the rate, which equals time for the mono files the tests expect.
    while (firstLoud < s.size() && std::abs(int(s[firstLoud])) * 50 <= d.peak)
        ++firstLoud;
    d.leadingSilenceMs = 1000.0 * double(firstLoud) / info.samplerate;
    return d;
}

class VoicesTool : public ::testing::Test {
protected:
    testenv::Drives drives;
};

} // namespace

TEST_F(VoicesTool, SpeaksWhatTheAnnouncementLooksUp) {
    // Seven ids are asked for and five written. The Windows folder and the --chime path map into
    // the drives folder, where the files are read back.
    const ToolRun run = voicesTool({"--ids", "2366,528,2602,2612,2450,2599,2598", "--chime",
                                    "C:\\DudAruvAR\\sound\\call.wav", "C:\\DudAruvAR\\voice"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("5 written, 0 kept, 0 failed")) << run.output.toStdString();

    // 홍, 님, the digit 2, 주사실, and the chime as "dingdong"
    for (int id : {2366, 528, 2602, 2612, 2598}) {
        const QString path = drives.path(QString("c/DudAruvAR/voice/%1.wav").arg(id));
        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok) << id;
        EXPECT_EQ(d.channels, 1) << id;
        EXPECT_GT(d.seconds, 0.1) << id;
        EXPECT_LT(d.seconds, 3.0) << id;
        EXPECT_GT(d.peak, 3000) << id;
        EXPECT_LT(d.leadingSilenceMs, 30) << id; // trimmed, so the pauses are the pauses heard
        // The display finds it where no resource library exists.
        EXPECT_EQ(WaveRes::WaveResImage(id, WaveRes::VoiceLibraryPath),
                  drives.read(QString("c/DudAruvAR/voice/%1.wav").arg(id)))
            << id;
    }
    // Clips without known wording are left out.
    for (int id : {2450, 2599})
        EXPECT_FALSE(QFileInfo::exists(drives.path(QString("c/DudAruvAR/voice/%1.wav").arg(id))))
            << id;
    const Decoded chime = decode(drives.path("c/DudAruvAR/sound/call.wav"));
    ASSERT_TRUE(chime.ok);
    EXPECT_GT(chime.seconds, 0.5);
    EXPECT_LT(chime.seconds, 1.5); // rings out within the pause that follows it
}

TEST_F(VoicesTool, KeepsFilesThatExistUnlessToldToOverwrite) {
    const QString folder = drives.path("store");
    // A file already at 265.wav, even one that is no WAV, is counted as kept and left byte for
    // byte; only 601 is written.
    drives.write("store/265.wav", "recorded at the site");
    ToolRun run = voicesTool({"--ids", "265,601", folder});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("1 written, 1 kept")) << run.output.toStdString();
    EXPECT_EQ(drives.read("store/265.wav"), "recorded at the site");
    EXPECT_TRUE(decode(folder + "/601.wav").ok);

    // With --overwrite the same id is written again, and now it decodes.
    run = voicesTool({"--ids", "265", "--overwrite", folder});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(decode(folder + "/265.wav").ok);
}

TEST_F(VoicesTool, RefusesIdListsItCannotRead) {
    // Each list is refused with exit code 2, and the store folder is still missing afterwards, so
    // the refusal comes before anything is written.
    for (const char* ids : {"abc", "200-100", "1-2-3", "101,x"})
        EXPECT_EQ(voicesTool({"--ids", ids, drives.path("store")}).exitCode, 2) << ids;
    EXPECT_FALSE(QFileInfo::exists(drives.path("store")));
}
