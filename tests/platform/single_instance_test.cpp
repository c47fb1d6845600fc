#include "platform/single_instance.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Result = platform::SingleInstance::Result;

namespace {

void writeLock(const QString& path, const QByteArray& bytes, qint64 ageSeconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                  QFileDevice::FileModificationTime);
}

} // namespace

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/prog/kovcall.lock";
    auto first = std::make_unique<platform::SingleInstance>(lock);
    ASSERT_EQ(first->acquire(), Result::Acquired);
    platform::SingleInstance second(lock);
    EXPECT_EQ(second.acquire(), Result::OtherRunning);
    first.reset();
    platform::SingleInstance third(lock);
    EXPECT_EQ(third.acquire(), Result::Acquired);
}

TEST(SingleInstance, TheLockOfADisplayThatDiedDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/kovcall.lock";
    // A process that has ended, named in the lock as a display would name itself.
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    writeLock(lock,
              QByteArray::number(pid) + "\nkovcall\n" + QSysInfo::machineHostName().toUtf8() + "\n",
              0);
    EXPECT_EQ(platform::SingleInstance(lock).acquire(), Result::Acquired);
}

TEST(SingleInstance, ALockCutShortWhileBeingWrittenCountsAsLeftBehind) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/kovcall.lock";
    // Just written by a display that is starting: its owner is about to fill it in.
    writeLock(lock, "", 0);
    EXPECT_EQ(platform::SingleInstance(lock).acquire(), Result::OtherRunning);
    // Still empty a minute later: the display died writing it.
    writeLock(lock, "", 60);
    EXPECT_EQ(platform::SingleInstance(lock).acquire(), Result::Acquired);
}

TEST(SingleInstance, ALockThatCannotBeTakenIsAFailureNotASecondDisplay) {
    QTemporaryDir dir;
    // The program folder's place is taken by a file: no lock can be made there.
    QFile blocker(dir.path() + "/prog");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::SingleInstance instance(dir.path() + "/prog/kovcall.lock");
    QString error;
    EXPECT_EQ(instance.acquire(&error), Result::Failed);
    EXPECT_TRUE(error.contains("prog/kovcall.lock")) << error.toStdString();
}
