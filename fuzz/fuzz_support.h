#pragma once

// What every fuzz target shares: a Qt application object, a drives folder of its own, and the
// check that stops the run on a broken invariant.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Set up once from LLVMFuzzerInitialize: the Qt application and $KOVCALL_DRIVES pointing at a
// fresh folder (on tmpfs when there is one), so files the parsers write stay out of the way.
inline QString setUp(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir drives(qEnvironmentVariable("KOVCALL_FUZZ_TMP", "/dev/shm") +
                                "/kovcall-fuzz-XXXXXX");
    static QTemporaryDir fallback;
    const QString root = drives.isValid() ? drives.path() : fallback.path();
    qputenv("KOVCALL_DRIVES", root.toLocal8Bit());
    return root;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.toHex(' ').constData());
    std::abort();
}

inline void check(bool ok, const char* what, const QByteArray& detail = {}) {
    if (!ok)
        fail(what, detail);
}

} // namespace fuzz
