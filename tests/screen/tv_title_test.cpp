/*
 * Tests how a TV command is read and started. TvWindowTitle takes the window title from the
 * program's file name, and SplitTvCommand separates the program from its arguments.
 * TvProgram::start launches the command or reports why it cannot. testenv::Drives gives drive
 * paths such as C:\Program Files real files under its folder.
 */
#include "screen/tv_program.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

// The title is the file name up to its first dot, so my.tv.exe gives my; quotes keep a spaced path
// whole.
TEST(TvWindowTitle, FileNameOfTheProgramUpToItsFirstDot) {
    struct Case {
        const char* command;
        const char* title;
    } cases[] = {
        {"C:\\TV\\tvview.exe", "tvview"},
        {"C:\\TV\\my.tv.exe", "my"},
        {"C:\\TV\\tv.exe -full", "tv"},
        {"C:\\Program Files\\TV\\tv.exe -full", "tv"},
        {"\"C:\\Program Files\\TV\\tv.exe\" -full", "tv"},
        {"tvview.exe", "tvview"},
        // A Linux command's program is its first word.
        {"/usr/bin/mpv --fs /srv/tv.m3u", "mpv"},
        {"mpv --fs /srv/tv.m3u", "mpv"},
        {"/usr/bin/xmessage TV", "xmessage"},
        {"\"/opt/tv viewer/tvview.bin\" --full", "tvview"},
        {"C:\\TV\\", ""},
        {"", ""},
        {"C:\\TV\\viewer", "viewer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen::TvWindowTitle(QString::fromUtf8(c.command)), QString::fromUtf8(c.title))
            << c.command;
}

TEST(TvProgram, AnUnquotedWindowsPathWithSpacesIsTheLongestExistingFile) {
    testenv::Drives drives;
    const QString command = "C:\\Program Files\\TV\\tv.exe -full -x";
    drives.write("c/Program Files/TV/tv.exe", "#!/bin/sh\n");
    drives.write("c/Program Files/TV/tv.exe -full", "a file of that name is the program\n");
    screen::TvCommand c = screen::SplitTvCommand(command);
    EXPECT_EQ(c.program, "C:\\Program Files\\TV\\tv.exe -full");
    EXPECT_EQ(c.arguments, QStringList{"-x"});

    QFile::remove(drives.path("c/Program Files/TV/tv.exe -full"));
    c = screen::SplitTvCommand(command);
    EXPECT_EQ(c.program, "C:\\Program Files\\TV\\tv.exe");
    EXPECT_EQ(c.arguments, (QStringList{"-full", "-x"}));

    // Nothing there: split at the spaces, and the start says it cannot find the program.
    c = screen::SplitTvCommand("D:\\No TV\\tv.exe -full");
    EXPECT_EQ(c.program, "D:\\No");
    EXPECT_EQ(c.arguments, (QStringList{"TV\\tv.exe", "-full"}));
}

TEST(TvProgram, AWindowsPathWithSpacesStartsWithItsArguments) {
    testenv::Drives drives;
    const QString marker = drives.path("started");
    const QString program = "c/Program Files/TV/tv.exe";
    // The script writes to a .part file and renames it, so the wait loop, at most 250 × 20 ms,
    // sees the marker only when complete.
    drives.write(program, ("#!/bin/sh\necho \"$@\" > '" + marker + ".part'\nmv '" + marker +
                           ".part' '" + marker + "'\n")
                              .toUtf8());
    QFile::setPermissions(drives.path(program),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    screen::TvProgram tv;
    QString reason;
    ASSERT_TRUE(tv.start("C:\\Program Files\\TV\\tv.exe -full", &reason)) << reason.toStdString();
    QFile f(marker);
    for (int i = 0; i < 250 && !f.exists(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), "-full");
}

TEST(TvProgram, ACommandThatCannotStartSaysWhy) {
    screen::TvProgram tv;
    QString reason;
    // A failed start fills reason and leaves pid 0; a blank command returns true and starts
    // nothing.
    EXPECT_FALSE(tv.start("C:\\TV\\no-such-viewer.exe -full", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(tv.pid(), 0);
    EXPECT_TRUE(tv.start("   ", &reason)); // an empty command starts nothing and is no failure
    EXPECT_EQ(tv.pid(), 0);
}
