/*
 * Tests platform::peResource and peResourceFile against DLLs built by the MinGW toolchain, once as
 * PE32 and once as PE32+, through the parameterized PeResource fixture. Each test builds a library
 * from random-byte payloads and then checks lookups by type name and id, choice of language, input
 * that is not a PE file, single damaged header and tree fields, truncation and random corruption.
 * resourceOf reads from an in-memory copy, so damaged bytes never reach the disk.
 * resourceSectionOffset takes the .rsrc offset from objdump, so damage lands where intended
 * without relying on the reader under test.
 */
#include "platform/pe_resource.h"
#include "tests/platform/mingw_dll.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using platform::peResource;
using testenv::PeKind;

namespace testenv {
// Failures name the kind of file, not the bytes of the enumeration.
void PrintTo(PeKind kind, std::ostream* os) {
    *os << (kind == PeKind::Pe32 ? "PE32" : "PE32+");
}
} // namespace testenv

namespace {

// Seeded, so each run produces the same payload bytes and failures repeat.
QByteArray noise(quint32 seed, int size) {
    QRandomGenerator g(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

std::optional<QByteArray> resourceOf(const QByteArray& image, const QString& type, quint16 id) {
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    return peResource(buffer, type, id);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// File offset of the resource section, found by binutils rather than by the reader under test.
qint64 resourceSectionOffset(PeKind kind, const QString& dll) {
    QProcess p;
    // objdump -h prints "Idx Name Size VMA LMA File off Algn": f[1] is the section name and f[5]
    // the file offset in hex. The result is -1 when no .rsrc line appears, including when objdump
    // fails.
    p.start(testenv::mingwPrefix(kind) + "objdump", {"-h", dll});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromLocal8Bit(p.readAll()).split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 6 && f[1] == ".rsrc")
            return f[5].toLongLong(nullptr, 16);
    }
    return -1;
}

class PeResource : public ::testing::TestWithParam<PeKind> {
protected:
    QString build(const QList<testenv::PeResourceItem>& resources) {
        // The pre-increment gives each build in one test its own file: library1.dll, library2.dll,
        // and so on.
        const QString path = dir.filePath(QString("library%1.dll").arg(++built));
        QString error;
        EXPECT_TRUE(testenv::buildResourceDll(path, GetParam(), resources, &error))
            << error.toStdString();
        return path;
    }
    QTemporaryDir dir;
    int built = 0;
};

// Payloads differ in seed and size, so bytes returned for the wrong type, id or language fail the
// comparison.
const QByteArray A = noise(1, 333);
const QByteArray B = noise(2, 64);
const QByteArray C = noise(3, 17);
const QByteArray D = noise(4, 40);
const QByteArray Korean = noise(5, 50);
const QByteArray English = noise(6, 51);
const QByteArray Neutral = noise(7, 52);

} // namespace

TEST_P(PeResource, ReturnsTheBytesOfTypeAndId) {
    // Ids 105 and 106 each carry two languages, so the cases below check which language the reader
    // prefers.
    const QString dll = build({
        {"WAVE", 101, A},
        {"WAVE", 2617, B},
        {"WAVE", 300, {}},
        {"OTHER", 102, C},
        {"RCDATA", 103, D},
        {"WAVE", 105, English, 0x0409},
        {"WAVE", 105, Korean, 0x0412},
        {"WAVE", 106, Korean, 0x0412},
        {"WAVE", 106, Neutral, 0},
    });
    struct Case {
        const char* type;
        quint16 id;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"WAVE", 101, A},
        {"wave", 101, A}, // Windows matches type names without regard to case
        {"WAVE", 2617, B},
        {"WAVE", 300, QByteArray()}, // present but empty
        {"OTHER", 102, C},
        {"WAVE", 102, std::nullopt}, // the id exists only under another type
        {"WAVE", 103, std::nullopt}, // ... or under an integer type
        {"WAVE", 999, std::nullopt},
        {"WAVE", 0, std::nullopt},
        {"WAV", 101, std::nullopt},
        {"WAVES", 101, std::nullopt},
        {"WAVE", 105, Korean},  // of English and Korean, Korean
        {"WAVE", 106, Neutral}, // the neutral language before any other
    };
    for (const Case& c : cases) {
        const auto got = platform::peResourceFile(dll, c.type, c.id);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.type << ' ' << c.id;
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.type << ' ' << c.id;
        }
    }
}

TEST_P(PeResource, NotAPeFileGivesNothing) {
    const QString missing = dir.filePath("missing.dll");
    EXPECT_FALSE(platform::peResourceFile(missing, "WAVE", 101));
    EXPECT_FALSE(platform::peResourceFile(dir.path(), "WAVE", 101)); // a folder
    for (const QByteArray& bytes : {QByteArray(), QByteArray("MZ"), QByteArray(4096, 'M'), A,
                                    QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)})
        EXPECT_FALSE(resourceOf(bytes, "WAVE", 101));
}

// Each case breaks one field that the reader must check before following it.
TEST_P(PeResource, DamagedHeadersAndTreesGiveNothing) {
    const QString dll = build({{"WAVE", 101, A}});
    const QByteArray good = readAll(dll);
    ASSERT_EQ(resourceOf(good, "WAVE", 101), A);
    const qint64 rsrc = resourceSectionOffset(GetParam(), dll);
    ASSERT_GT(rsrc, 0);
    // The dword at 0x3C is the PE signature's offset; the optional header follows the 4-byte
    // signature and the 20-byte COFF header, and its data directories start 96 bytes in for PE32
    // and 112 for PE32+.
    const quint32 pe = qFromLittleEndian<quint32>(good.constData() + 0x3C);
    const quint32 optional = pe + 24;
    const quint32 directories = optional + (GetParam() == PeKind::Pe32 ? 96 : 112);

    // Each case overwrites width bytes, little-endian, at offset. The resource entry is the third
    // data directory, hence directories + 16; pe + 6 and pe + 20 are the section count and
    // optional header size; directories - 4 is the directory count. rsrc + 12 is the root's
    // named-entry count, and rsrc + 16 and + 20 are the first entry's name and offset.
    struct Case {
        const char* what;
        qint64 offset;
        quint32 value;
        int width;
    } cases[] = {
        {"no MZ", 0, 0x5A4E, 2},
        {"PE header past the end", 0x3C, quint32(good.size()), 4},
        {"PE header far past the end", 0x3C, 0xFFFFFFF0, 4},
        {"no PE signature", pe, 0x00004551, 4},
        {"unknown optional header", optional, 0x0107, 2},
        {"optional header too short for the resource entry", pe + 20, directories - optional + 8,
         2},
        {"no resource directory entry", directories - 4, 2, 4},
        {"resource tree at RVA 0", directories + 16, 0, 4},
        {"resource tree outside every section", directories + 16, 0x7FFF0000, 4},
        {"section table past the end", pe + 6, 0xFFFF, 2},
        {"type directory with more entries than the section holds", rsrc + 12, 0xFFFF, 2},
        {"type name outside the section", rsrc + 16, 0xFFFFFFF0, 4},
        {"type entry leading back to the root", rsrc + 20, 0x80000000, 4},
        {"type entry leading to data instead of a directory", rsrc + 20, 0x00000000, 4},
        {"type entry leading outside the section", rsrc + 20, 0xFFFFFFFF, 4},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        // Keeps each patch inside the file, so a wrong offset fails here instead of writing past
        // the buffer.
        ASSERT_LE(c.offset + c.width, bad.size()) << c.what;
        if (c.width == 2)
            qToLittleEndian<quint16>(quint16(c.value), bad.data() + c.offset);
        else
            qToLittleEndian<quint32>(c.value, bad.data() + c.offset);
        EXPECT_FALSE(resourceOf(bad, "WAVE", 101)) << c.what;
    }
}

TEST_P(PeResource, TruncatedFileGivesNothingOnceTheDataIsCut) {
    const QString dll = build({{"WAVE", 101, A}, {"WAVE", 102, B}});
    const QByteArray good = readAll(dll);
    // If A is not found, end is A.size() - 1 and the assertion below fails.
    const qint64 end = good.indexOf(A) + A.size();
    ASSERT_GT(end, A.size());
    for (qint64 cut = 0; cut < good.size(); ++cut) {
        const auto got = resourceOf(good.left(cut), "WAVE", 101);
        // Cuts before the end of A's bytes must give nothing; from that point on, A is whole and
        // must come back, even though B's bytes are cut.
        if (cut < end)
            ASSERT_FALSE(got) << cut;
        else
            ASSERT_EQ(got, A) << cut;
    }
}

// Random damage, most of it in the resource tree, where most of the offsets are: whatever comes
// back lies inside the file, and nothing crashes (run under AddressSanitizer to see overreads).
TEST_P(PeResource, RandomDamageNeverCrashes) {
    const QString dll = build({{"WAVE", 101, A}, {"WAVE", 102, B}, {"OTHER", 101, C}});
    const QByteArray good = readAll(dll);
    const qint64 rsrc = resourceSectionOffset(GetParam(), dll);
    ASSERT_GT(rsrc, 0);
    QRandomGenerator g(42);
    int intact = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        const int flips = 1 + int(g.bounded(4));
        for (int i = 0; i < flips; ++i) {
            // Three flips in four land between .rsrc and the end of the file.
            const bool inTree = g.bounded(4) != 0;
            const qint64 at = inTree ? rsrc + g.bounded(qint64(good.size() - rsrc))
                                     : g.bounded(qint64(good.size()));
            bad[at] = char(g.bounded(256));
        }
        for (quint16 id : {101, 102}) {
            const auto got = resourceOf(bad, "WAVE", id);
            if (got) {
                // A damaged read only has to stay within the file's size; intact counts returns
                // that still match exactly.
                ASSERT_LE(got->size(), bad.size());
                intact += *got == (id == 101 ? A : B);
            }
        }
    }
    EXPECT_GT(intact, 0); // damage away from the tree leaves resources readable
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeResource, ::testing::Values(PeKind::Pe32, PeKind::Pe32Plus),
                         [](const ::testing::TestParamInfo<PeKind>& kind) {
                             return kind.param == PeKind::Pe32 ? "Pe32" : "Pe32Plus";
                         });
