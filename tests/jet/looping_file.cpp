#include "tests/jet/looping_file.h"

#include "tests/support/test_env.h"

#include <QFile>

namespace testclinic {

bool writeLoopingDatabase(const QString& path) {
    const QString sample = testenv::sharedTestData(LoopingSample);
    if (sample.isEmpty())
        return false;
    QFile::remove(path);
    if (!QFile::copy(sample, path))
        return false;
    // A byte inside a long-value page of the catalogue (page 36, at 3232), found by the
    // damaged-file test's generator and narrowed down to the one byte that makes opening the
    // file never end, in a fresh helper and in one that has read other files before.
    QFile f(path);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(150688))
        return false;
    return f.putChar(char(18));
}

} // namespace testclinic
