// The files the package puts outside /usr/bin, as systemd and the desktop read them: a key they
// do not know is ignored with a warning, and the display would then not restart or not start.
#include "tests/support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Check {
    int exitCode = -1;
    QString output;
};

Check run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll()).trimmed()};
}

} // namespace

TEST(PackageFiles, TheUserUnitIsOneSystemdReadsWithoutAWarning) {
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QFile built(testenv::binDir() + "/../packaging/kovcall.service");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << built.fileName().toStdString();
    QString unit = QString::fromUtf8(built.readAll());
    // The installed program's place: the built one stands in for it, since systemd checks it.
    const qsizetype at = unit.indexOf("ExecStart=");
    ASSERT_GE(at, 0);
    const qsizetype end = unit.indexOf('\n', at);
    unit.replace(at, end - at, "ExecStart=" + testenv::binDir() + "/kovcall");

    QTemporaryDir dir;
    QFile copy(dir.filePath("kovcall.service"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(unit.toUtf8());
    copy.close();
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const Check c = run("systemd-analyze", {"verify", "--user", "--man=no", copy.fileName()}, env);
    EXPECT_EQ(c.exitCode, 0) << c.output.toStdString();
    EXPECT_EQ(c.output, "") << "systemd warned about the unit";
}

TEST(PackageFiles, TheAutostartEntryIsAValidDesktopEntry) {
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const Check c =
        run("desktop-file-validate", {testenv::sourceDir() + "/packaging/kovcall.desktop"},
            QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(c.exitCode, 0) << c.output.toStdString();
    EXPECT_EQ(c.output, "") << c.output.toStdString();
}
