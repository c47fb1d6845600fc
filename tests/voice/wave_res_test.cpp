/*
 * Checks the voice store behind WaveResImage and WaveResPlay. Given an id and the library path, a
 * recording comes from the WAVE resources of a Windows DLL built for the test as both PE32 and
 * PE32+. Where no library file exists, it comes from a voice folder beside the library's path
 * instead. Windows paths map into the drives folder without regard to case. A library file that
 * exists but is damaged gives nothing, and the folder store is not tried then.
 */
#include "tests/platform/mingw_dll.h"
#include "tests/support/test_env.h"
#include "voice/wave_res.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace WaveRes;
using testenv::PeKind;

namespace {

// Stand-ins for recordings: the store hands over bytes, whatever they hold.
QByteArray clip(int id) {
    // The bytes differ per id in content and length: for 101, "RIFF-clip-101" is followed by 4
    // bytes of value 101, since 101 % 97 is 4.
    return "RIFF-clip-" + QByteArray::number(id) + QByteArray(id % 97, char(id));
}

class VoiceStore : public ::testing::Test {
protected:
    testenv::Drives drives;
};

} // namespace

TEST_F(VoiceStore, ResourceLibraryGivesEachIdItsRecording) {
    for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
        SCOPED_TRACE(testenv::mingwPrefix(kind).toStdString());
        QString error;
        ASSERT_TRUE(testenv::buildResourceDll(drives.path("c/DudAruvAR/kovcall.dll"), kind,
                                              {{"WAVE", 101, clip(101)},
                                               {"WAVE", 528, clip(528)},
                                               {"WAVE", 2617, clip(2617)},
                                               {"RCDATA", 2366, clip(2366)}},
                                              &error))
            << error.toStdString();
        // A folder store beside an existing library is not used.
        drives.write("c/DudAruvAR/voice/2366.wav", clip(2366));
        struct Case {
            int id;
            QByteArray expected;
        } cases[] = {{101, clip(101)}, {528, clip(528)}, {2617, clip(2617)}, {2366, {}},
                     {102, {}},        {0, {}},          {-1, {}},           {65536 + 101, {}}};
        // Only WAVE resources count, so 2366, stored as RCDATA, gives nothing even though a folder
        // file exists for it. The ids 0, -1 and the unknown 102 give nothing. 65536 + 101 also
        // gives nothing, so an id is not cut to 16 bits to reach 101.
        for (const Case& c : cases)
            EXPECT_EQ(WaveResImage(c.id, VoiceLibraryPath), c.expected) << c.id;
        // Windows paths match the drives folder without regard to case.
        EXPECT_EQ(WaveResImage(528, "c:\\dudaruvar\\KOVCALL.DLL"), clip(528));
    }
}

TEST_F(VoiceStore, DamagedLibraryPlaysNothing) {
    ASSERT_TRUE(testenv::buildResourceDll(drives.path("c/dudaruvar/kovcall.dll"), PeKind::Pe32,
                                          {{"WAVE", 101, clip(101)}}));
    const QByteArray good = drives.read("c/dudaruvar/kovcall.dll");
    drives.write("c/dudaruvar/voice/101.wav", clip(101));
    // A half file, a 64-byte head, an empty file and a file with its first two bytes changed each
    // give empty bytes, even with 101.wav in the folder store beside them.
    for (const QByteArray& bad : {good.left(good.size() / 2), good.left(64), QByteArray(),
                                  QByteArray(good).replace(0, 2, "ZM")}) {
        drives.write("c/dudaruvar/kovcall.dll", bad);
        EXPECT_EQ(WaveResImage(101, VoiceLibraryPath), QByteArray()) << bad.size();
    }
}

TEST_F(VoiceStore, FolderStoreStandsInWhereNoLibraryExists) {
    // The folder is written as Voice and still found as voice.
    drives.write("c/dudaruvar/Voice/101.wav", clip(101));
    drives.write("c/dudaruvar/Voice/2612.wav", clip(2612));
    drives.write("d/sounds/voice/528.wav", clip(528));
    EXPECT_EQ(WaveResImage(101, VoiceLibraryPath), clip(101));
    EXPECT_EQ(WaveResImage(2612, VoiceLibraryPath), clip(2612));
    EXPECT_EQ(WaveResImage(102, VoiceLibraryPath), QByteArray());
    EXPECT_EQ(WaveResImage(528, "D:\\sounds\\kovcall.dll"), clip(528));
    EXPECT_EQ(WaveResImage(528, drives.path("d/sounds/kovcall.dll")), clip(528));
    // A folder that happens to carry the library's name is no library.
    drives.write("e/kovcall.dll/x", "x");
    drives.write("e/voice/101.wav", clip(101));
    EXPECT_EQ(WaveResImage(101, "E:\\kovcall.dll"), clip(101));
    // VoiceFolderPath replaces the file name with voice, and a bare file name gives a bare voice.
    EXPECT_EQ(VoiceFolderPath(VoiceLibraryPath), "C:\\DudAruvAR\\voice");
    EXPECT_EQ(VoiceFolderPath("kovcall.dll"), "voice");
}

TEST_F(VoiceStore, PlayingIdZeroLeavesThePathAlone) {
    QString path = "D:\\elsewhere.dll";
    EXPECT_EQ(WaveResPlay(0, path), 0u);
    EXPECT_EQ(path, "D:\\elsewhere.dll");
    QString empty;
    EXPECT_EQ(WaveResPlay(0, empty), 0u);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_NE(WaveResPlay(101, empty), 0u); // read and played on the sound thread
    EXPECT_EQ(empty, VoiceLibraryPath);
}

// A file of 2 GB in the folder store is no recording: it is refused, not read.
TEST_F(VoiceStore, HugeRecordingIsRefused) {
    drives.write("c/dudaruvar/voice/101.wav", clip(101));
    QFile huge(drives.path("c/dudaruvar/voice/101.wav"));
    // qint64(2) << 30 is 2147483648 bytes, one past the largest 32-bit signed value.
    ASSERT_TRUE(huge.resize(qint64(2) << 30)); // sparse: takes no room on the disk
    EXPECT_EQ(WaveResImage(101, VoiceLibraryPath), QByteArray());
}
