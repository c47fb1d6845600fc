/*
 * Checks the mapping between Windows paths, as the clinic's settings write them, and local paths
 * below a test drives folder, in both directions. testenv::Drives gives each test its own drives
 * folder, and drives.path() spells the local path a test expects. localPath goes from Windows to
 * local and windowsPath goes back. The existence checks and createFolder take Windows spellings
 * and match them to existing folders without regard to case.
 */
#include "platform/winpath.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

// Drive letters become lower-case folders and a UNC path goes under unc/. Both kinds of slash turn
// into '/', and a path already in POSIX form passes unchanged.
TEST(WinPath, DrivesFolderStandsForDriveLetters) {
    testenv::Drives drives;
    struct Case {
        const char* windows;
        QString expected;
    } cases[] = {
        {"C:\\Kov\\Setup.mdb", drives.path("c/Kov/Setup.mdb")},
        {"d:\\data\\list2026.mdb", drives.path("d/data/list2026.mdb")},
        {"\\\\server\\share\\x.mdb", drives.path("unc/server/share/x.mdb")},
        {"/srv/clinic/list", "/srv/clinic/list"},
        {"C:/Mixed/Slashes\\a.txt", drives.path("c/Mixed/Slashes/a.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::localPath(QString::fromUtf8(c.windows)), c.expected) << c.windows;
}

TEST(WinPath, ComponentsMatchExistingFoldersWithoutRegardToCase) {
    testenv::Drives drives;
    // Only the folders exist, not the file. Matched components take the spelling on disk, and the
    // last, unmatched component keeps the spelling it was given.
    QDir().mkpath(drives.path("c/DudAruvAR/BackGround"));
    EXPECT_EQ(platform::localPath("c:\\dudaruvar\\background\\bg1_1_bar.gif"),
              drives.path("c/DudAruvAR/BackGround/bg1_1_bar.gif"));
    EXPECT_TRUE(platform::folderExists("C:\\DUDARUVAR"));
    EXPECT_FALSE(platform::fileExists("C:\\DUDARUVAR"));
    EXPECT_FALSE(platform::entryExists("C:\\dudaruvar\\logfiles"));
}

TEST(WinPath, RelativePathsAreRelativeToTheWorkingFolder) {
    testenv::Drives drives;
    // A name with no drive and no leading slash is joined to QDir::currentPath(). An empty name
    // gives a null QString, not the working folder.
    EXPECT_EQ(platform::localPath("2026.mdb"), QDir::currentPath() + "/2026.mdb");
    EXPECT_EQ(platform::localPath(""), QString());
}

// Names the clinic's files give without a drive, as the Windows program took them from its
// current folder.
TEST(WinPath, FullWindowsPathsOfNamesWithoutADrive) {
    // Surrounding spaces are trimmed, and a folder's trailing backslash gives no doubled
    // separator. A leading backslash keeps only the folder's drive. Drive, UNC and POSIX names
    // pass unchanged, and empty stays empty.
    struct Case {
        const char* name;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"2026.mdb", "C:\\DudAruvAR", "C:\\DudAruvAR\\2026.mdb"},
        {" List2026.mdb ", "C:\\DudAruvAR\\", "C:\\DudAruvAR\\List2026.mdb"},
        {"data\\List2026.mdb", "D:\\Kov", "D:\\Kov\\data\\List2026.mdb"},
        {"\\Kov\\List2026.mdb", "C:\\DudAruvAR", "C:\\Kov\\List2026.mdb"},
        {"E:\\Kov\\List2026.mdb", "C:\\DudAruvAR", "E:\\Kov\\List2026.mdb"},
        {"\\\\server\\kov\\List", "C:\\DudAruvAR", "\\\\server\\kov\\List"},
        {"/srv/kov/List2026.mdb", "C:\\DudAruvAR", "/srv/kov/List2026.mdb"},
        {"", "C:\\DudAruvAR", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fullWindowsPath(c.name, c.folder), c.expected) << c.name;
}

TEST(WinPath, CreateFolderMakesParents) {
    testenv::Drives drives;
    EXPECT_TRUE(platform::createFolder("c:\\DudAruvAR\\logfiles"));
    EXPECT_TRUE(QDir(drives.path("c/DudAruvAR/logfiles")).exists());
    // A second spelling finds the same folder instead of making another.
    EXPECT_TRUE(platform::createFolder("C:\\dudaruvar\\LOGFILES"));
    // A single folder under c after both calls shows that the second spelling matched the first.
    EXPECT_EQ(QDir(drives.path("c")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"DudAruvAR"});
}

// The drive letter comes back upper-case, a drive root keeps its trailing backslash, and UNC paths
// regain their two leading backslashes. A folder under drives whose name is not one letter, such
// as tools, stays a local path.
TEST(WinPath, AChosenFileIsStoredAsItsWindowsPath) {
    testenv::Drives drives;
    struct Case {
        QString local;
        QString stored;
    } cases[] = {
        {drives.path("c/DudAruvAR/logo.gif"), "C:\\DudAruvAR\\logo.gif"},
        {drives.path(QString::fromUtf8("d/wave/딩동.wav")),
         QString::fromUtf8("D:\\wave\\딩동.wav")},
        {drives.path("c"), "C:\\"},
        {drives.path("unc/server/share/x.wav"), "\\\\server\\share\\x.wav"},
        {"/usr/bin/mpv", "/usr/bin/mpv"},
        {drives.path("tools/x"), drives.path("tools/x")},
    };
    for (const auto& c : cases) {
        const QString stored = platform::windowsPath(c.local);
        EXPECT_EQ(stored, c.stored) << c.local.toStdString();
        // Only drive-letter results are mapped back. UNC and POSIX results are left out of the
        // round trip.
        if (stored.contains(':')) {
            EXPECT_EQ(platform::localPath(stored), c.local) << "and back";
        }
    }
}
