#include "screen/tv_program.h"

#include <gtest/gtest.h>

TEST(TvWindowTitle, FileNameUpToItsFirstDot) {
    struct Case {
        const char* command;
        const char* title;
    } cases[] = {
        {"C:\\TV\\tvview.exe", "tvview"},
        {"C:\\TV\\my.tv.exe", "my"},
        {"C:\\TV\\tv.exe -full", "tv"},
        {"tvview.exe", "tvview"},
        {"/usr/bin/mpv --fs /srv/tv.m3u", "tv"}, // "/" ends the walk as "\" does
        {"C:\\TV\\", ""},
        {"", ""},
        {"C:\\TV\\viewer", "viewer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen::TvWindowTitle(QString::fromUtf8(c.command)), QString::fromUtf8(c.title))
            << c.command;
}

TEST(TvProgram, ACommandThatCannotStartSaysWhy) {
    screen::TvProgram tv;
    QString reason;
    EXPECT_FALSE(tv.start("C:\\TV\\no-such-viewer.exe -full", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(tv.pid(), 0);
    EXPECT_TRUE(tv.start("   ", &reason)); // an empty command starts nothing and is no failure
    EXPECT_EQ(tv.pid(), 0);
}
