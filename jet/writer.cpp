/*
 * Builds a Jet 4 database file in memory from the tables, indexes and rows collected in an
 * MdbWriter, and runs kovcall-mkdb scripts of CREATE TABLE, CREATE INDEX and INSERT statements
 * against one. createTable, createIndex and insert check their input and keep definitions and
 * coerced rows in tables_; no bytes exist until build, which save calls. build reserves the
 * header, the first usage-map page and the catalogue's definition page, then gives each table a
 * definition page, empty index pages, and data and long-value pages that RowPage fills. It then
 * writes the catalogue rows and the usage-map rows, and only last overwrites each definition page
 * and the header, because those need positions known only at the end. Script parses statements
 * with the Lexer and calls the same MdbWriter methods, so a script gets exactly the writer's
 * checks.
 */
#include "jet/writer.h"

#include "jet/lexer.h"
#include "jet/query.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace jet {

namespace {

// Every page has this size; Pages::add and all page arithmetic assume it, so a page's number times
// 4096 is its byte offset in the joined file.
constexpr int kPage = 4096;
// The row count sits at offset 12, and the table of 16-bit row pointers starts right after the
// header at offset 14.
constexpr int kDataHeader = 14;      // type, flags, free space, owner page, 4 unused, row count
constexpr int kMaxRowsPerPage = 255; // a row pointer keeps the row number in one byte
// memoField keeps encoded memo text of up to this many bytes inside the row itself.
constexpr int kInlineMemo = 1024;    // longer memo values go to long-value pages
// Bytes of one column descriptor on a definition page.
constexpr int kColumnEntry = 25;
// 4092 bytes of bits after a 4-byte page header give 32736 pages per map page; usageMapRow sets a
// page's bit at 4 + bit/8 of the map page that covers it.
constexpr int kMapBits = (kPage - 4) * 8; // pages one usage-map page covers
// One type byte and a 4-byte first page leave 59 bytes, so a small map spans 472 pages.
constexpr int kSmallMapBytes = 64;        // a table's usage map row, as Jet writes it

// Every failed definition and every rejected statement is reported under the syntax-error number.
Error badDefinition(const QString& what) {
    return Error(errc::SyntaxError, what);
}

// The put helpers write little-endian values over bytes that must already exist; the array has to
// reach at plus the width.
void put8(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xff);
}
void put16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
// The append helpers grow the array instead, in the same little-endian order.
void append16(QByteArray& b, int v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void append32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Each QChar becomes one 16-bit little-endian unit with no terminator; for example "Id" becomes
// the four bytes 49 00 64 00.
QByteArray ucs2(const QString& s) {
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s)
        append16(b, c.unicode());
    return b;
}

// Text as Jet 4 stores it: the compressed form (FF FE, then one byte a character) when every
// character fits a byte, UCS-2 otherwise.
QByteArray encodeText(const QString& s) {
    // An empty string counts as not narrow, so it comes back from ucs2 as zero bytes instead of a
    // bare FF FE marker. A NUL character also forces UCS-2. Example: "abc" is stored as FF FE 61
    // 62 63, five bytes instead of six.
    bool narrow = !s.isEmpty();
    for (QChar c : s)
        if (c.unicode() == 0 || c.unicode() > 0xff) {
            narrow = false;
            break;
        }
    if (!narrow)
        return ucs2(s);
    QByteArray b("\xff\xfe", 2);
    for (QChar c : s)
        b.append(char(c.unicode()));
    return b;
}

// Boolean counts as fixed but has size 0, so it takes no room in a row; its value lives only in
// the null mask, as packRow writes it.
bool isFixed(ColumnType t) {
    return t != ColumnType::Text && t != ColumnType::Memo && t != ColumnType::OleObject;
}

// Boolean, Binary, Guid, Numeric and the variable types fall to 0 here and so take no bytes of a
// row's fixed part.
int fixedSize(ColumnType t) {
    switch (t) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
        return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    default:
        return 0;
    }
}

// The RC4 stream cipher: the key schedule permutes s, then each byte of data is XORed in place
// with the next keystream byte. Running it twice with the same key restores the data. keyLen must
// be above zero, since the key is indexed modulo it.
void rc4(const unsigned char* key, int keyLen, unsigned char* data, int n) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLen]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[k] ^= s[(s[i] + s[j]) & 0xff];
    }
}

// The file as a growing list of pages.
class Pages {
public:
    // A new zero-filled page's number is its position in the list, which is how the rest of the
    // code names pages.
    int add() {
        pages_.push_back(QByteArray(kPage, '\0'));
        return int(pages_.size()) - 1;
    }
    QByteArray& operator[](int n) { return pages_[size_t(n)]; }
    int count() const { return int(pages_.size()); }
    // Concatenates the pages in number order into the bytes of the file.
    QByteArray join() const {
        QByteArray out;
        out.reserve(qsizetype(pages_.size()) * kPage);
        for (const QByteArray& p : pages_)
            out += p;
        return out;
    }

private:
    std::vector<QByteArray> pages_;
};

// A data page (or long-value page) filled with rows from its end towards its header.
class RowPage {
public:
    // A RowPage starts without a page (page_ is -1), so its first add always opens one through
    // start.
    RowPage(Pages& pages, quint32 owner) : pages_(pages), owner_(owner) {}
    // (page << 8) | row of the stored row, or -1 when it does not fit on the current page.
    qint64 tryAdd(const QByteArray& row) {
        // Nothing has been started yet, so add will open the first page.
        if (page_ < 0)
            return -1;
        // The pointer table must still end below the lowest row after taking one more slot.
        // Example: with 3 rows on the page, the new row must end at or above offset 14 + 2*4 = 22.
        const int headerEnd = kDataHeader + 2 * (rows_ + 1);
        if (rows_ >= kMaxRowsPerPage || end_ - row.size() < headerEnd)
            return -1;
        QByteArray& p = pages_[page_];
        // Rows are packed downwards from the page end; the pointer slot for row k, at 14 + 2k,
        // holds the row's start offset.
        end_ -= int(row.size());
        p.replace(end_, row.size(), row);
        put16(p, kDataHeader + 2 * rows_, end_);
        ++rows_;
        // The row count at 12 and the free space at 2 are the gap left between the pointer table
        // and the lowest row.
        put16(p, 12, rows_);
        put16(p, 2, end_ - (kDataHeader + 2 * rows_));
        // Example: the third row on page 7 gives (7 << 8) | 2 = 0x702.
        return (qint64(page_) << 8) | (rows_ - 1);
    }
    // On failure it opens a fresh page and retries once, so only a row too long for an empty page
    // fails: there a row may be at most 4096 - 16 = 4080 bytes.
    qint64 add(const QByteArray& row) {
        qint64 at = tryAdd(row);
        if (at >= 0)
            return at;
        start();
        at = tryAdd(row);
        if (at < 0)
            throw badDefinition(QStringLiteral("한 행이 너무 깁니다(%1바이트).").arg(row.size()));
        return at;
    }
    // Opens a new data page (type byte 0x01, flags 0x01, owner at 4) and records it in used_; a
    // page left behind keeps its rows and is not written to again.
    void start() {
        page_ = pages_.add();
        QByteArray& p = pages_[page_];
        put8(p, 0, 0x01);
        put8(p, 1, 0x01);
        put32(p, 4, owner_);
        rows_ = 0;
        end_ = kPage;
        put16(p, 2, kPage - kDataHeader);
        used_.push_back(page_);
    }
    // Every page this RowPage opened, in the order opened, which is rising page order; build turns
    // them into usage maps.
    const std::vector<int>& used() const { return used_; }

private:
    Pages& pages_;
    quint32 owner_;
    int page_ = -1;
    int rows_ = 0;
    int end_ = kPage;
    std::vector<int> used_;
};

const quint32 kLval = 0x4c41564c; // "LVAL" where a data page names its table

// Where each column's bytes go in a row; fixedOffset counts from the start of the fixed part, and
// varIndex is a column's rank among the variable columns.
struct Layout {
    std::vector<int> fixedOffset; // per column, -1 for variable ones
    std::vector<int> varIndex;    // per column, -1 for fixed ones
    int fixedBytes = 0;
    int varCount = 0;
};

// Example: columns Long, Text, Integer, Memo give fixedOffset 0, -1, 4, -1, varIndex -1, 0, -1, 1,
// fixedBytes 6 and varCount 2.
Layout layoutOf(const TableDef& t) {
    Layout l;
    for (const ColumnDef& c : t.columns) {
        if (isFixed(c.type)) {
            l.fixedOffset.push_back(l.fixedBytes);
            l.varIndex.push_back(-1);
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset.push_back(-1);
            l.varIndex.push_back(l.varCount++);
        }
    }
    return l;
}

// A long value: inline in the row when short, else a chain of rows on long-value pages.
QByteArray memoField(const QByteArray& data, RowPage& lval) {
    // The field is always a 12-byte head: a length word, a pointer word and a spare word, with the
    // data itself following only when inline.
    QByteArray f;
    // Inline: the length with its high bit set, two zero words, then the data. Example: 10 bytes
    // give the length word 0x8000000A.
    if (data.size() <= kInlineMemo) {
        append32(f, quint32(data.size()) | 0x80000000u);
        append32(f, 0);
        append32(f, 0);
        f += data;
        return f;
    }
    // 4096 - 14 - 2 - 4 = 4076 bytes: one piece plus its 4-byte next pointer makes a 4080-byte
    // row, which exactly fills an empty page holding one row pointer.
    constexpr int chunk = kPage - kDataHeader - 2 - 4;
    std::vector<QByteArray> pieces;
    for (qsizetype at = 0; at < data.size(); at += chunk)
        pieces.push_back(data.mid(at, chunk));
    // Written last to first, so each piece knows where the next one lies.
    quint32 next = 0;
    // Each piece opens its own page through start, and next becomes that piece's (page << 8) |
    // row; the last piece points to 0. When the loop ends, next points to the first piece.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        QByteArray row;
        append32(row, next);
        row += *it;
        lval.start();
        next = quint32(lval.add(row));
    }
    // Stored outside the row: the plain length without the high bit, and the pointer to the first
    // piece.
    append32(f, quint32(data.size()));
    append32(f, next);
    append32(f, 0);
    return f;
}

// A row is laid out as the 16-bit column count, the fixed part, the variable data, the variable
// offsets last to first, the variable count and the null mask. values must hold one Value per
// column in column order, as insert ensures. Long memo values are written to long-value pages as a
// side effect, before the row itself is stored.
QByteArray packRow(const TableDef& t, const Layout& l, const std::vector<Value>& values,
                   RowPage& lval) {
    const int n = int(t.columns.size());
    QByteArray fixed(l.fixedBytes, '\0');
    QByteArray nullMask((n + 7) / 8, '\0');
    std::vector<QByteArray> var(size_t(l.varCount));
    std::vector<bool> varPresent(size_t(l.varCount), false);
    for (int i = 0; i < n; ++i) {
        const ColumnDef& c = t.columns[size_t(i)];
        const Value& v = values[size_t(i)];
        bool present = !v.isNull();
        // A Boolean's mask bit is its value; a null Boolean has already become false in coerce.
        if (c.type == ColumnType::Boolean) {
            present = v.boolean; // a boolean's bit is its value
        } else if (present) {
            // at is -1 for Text and Memo columns, but only the fixed cases below use it.
            const int at = l.fixedOffset[size_t(i)];
            switch (c.type) {
            case ColumnType::Byte:
                put8(fixed, at, int(v.integer));
                break;
            case ColumnType::Integer:
                put16(fixed, at, int(v.integer));
                break;
            case ColumnType::Long:
                // Truncated to 32 bits in two's complement; coerce has already checked the Long
                // range.
                put32(fixed, at, quint32(qint32(v.integer)));
                break;
            // A currency's integer already holds ten-thousandths, written as an 8-byte
            // little-endian integer.
            case ColumnType::Currency:
                for (int k = 0; k < 8; ++k)
                    fixed[at + k] = char((quint64(v.integer) >> (8 * k)) & 0xff);
                break;
            // Narrowed to float, and its four bytes are copied as they lie in memory.
            case ColumnType::Single: {
                const float f = float(v.number);
                std::memcpy(fixed.data() + at, &f, 4);
                break;
            }
            case ColumnType::Double:
            case ColumnType::DateTime:
                std::memcpy(fixed.data() + at, &v.number, 8);
                break;
            case ColumnType::Text:
                var[size_t(l.varIndex[size_t(i)])] = encodeText(v.text);
                varPresent[size_t(l.varIndex[size_t(i)])] = true;
                break;
            case ColumnType::Memo:
                var[size_t(l.varIndex[size_t(i)])] = memoField(encodeText(v.text), lval);
                varPresent[size_t(l.varIndex[size_t(i)])] = true;
                break;
            // Binary, Guid, Numeric and OleObject write nothing here, though a value that is not
            // null still sets its null-mask bit below.
            default:
                break;
            }
        }
        // A set bit means the value is present: column i uses bit i % 8 of byte i / 8, so column 9
        // is bit 1 of byte 1.
        if (present)
            nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
    }
    QByteArray row;
    append16(row, n);
    row += fixed;
    // Offsets count from the row start, one per variable column plus the end; an empty value gives
    // two equal offsets. Example: one Long and a Text "ab" give count 6 bytes in, text FF FE 61 62
    // ending at 10, the offsets 10 and 6, the variable count 1 and one mask byte: 17 bytes in all.
    if (l.varCount > 0) {
        std::vector<int> offsets;
        for (int k = 0; k < l.varCount; ++k) {
            offsets.push_back(int(row.size()));
            row += var[size_t(k)];
        }
        offsets.push_back(int(row.size())); // end of the variable data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            append16(row, *it);
        append16(row, l.varCount);
    }
    row += nullMask;
    return row;
}

// A usage-map row takes one of three forms. An empty list gives type 0, first page 0 and no bits,
// 64 bytes in all. Pages spanning fewer than 472 give type 0, the first page and one bit per page
// counted from it; example: pages 5, 6 and 9 set bits 0, 1 and 4, so byte 0 is 0x13. Larger spans
// give type 1 and pointers to map pages.
QByteArray usageMapRow(const std::vector<int>& pages, Pages& file) {
    QByteArray row;
    if (pages.empty()) {
        row.append(char(0));
        append32(row, 0);
        row.append(QByteArray(kSmallMapBytes - 5, '\0'));
        return row;
    }
    const int first = *std::min_element(pages.begin(), pages.end());
    const int last = *std::max_element(pages.begin(), pages.end());
    if (last - first < (kSmallMapBytes - 5) * 8) {
        row.append(char(0));
        append32(row, quint32(first));
        QByteArray bits(kSmallMapBytes - 5, '\0');
        for (int p : pages)
            bits[(p - first) / 8] = char(bits[(p - first) / 8] | (1 << ((p - first) % 8)));
        return row + bits;
    }
    // Too many pages for the small map: point to map pages of their own.
    std::map<int, int> mapPages;
    for (int p : pages) {
        const int k = p / kMapBits;
        if (!mapPages.count(k)) {
            const int mp = file.add();
            put8(file[mp], 0, 0x05);
            put8(file[mp], 1, 0x01);
            mapPages[k] = mp;
        }
        QByteArray& mp = file[mapPages[k]];
        const int bit = p % kMapBits;
        mp[4 + bit / 8] = char(mp[4 + bit / 8] | (1 << (bit % 8)));
    }
    row.append(char(1));
    // One pointer for every block up to the highest used, with 0 for blocks that have no map page,
    // so the row is 1 + 4 * pointers bytes long.
    const int pointers = mapPages.rbegin()->first + 1;
    for (int k = 0; k < pointers; ++k)
        append32(row, mapPages.count(k) ? quint32(mapPages[k]) : 0u);
    return row;
}

// Everything build learns about one table's pages. usedMap and freeMap are the (page << 8) | row
// positions of its two usage-map rows, filled in before tdefPage reads them.
struct TableBuild {
    const TableDef* def = nullptr;
    int tdefPage = 0;
    std::vector<int> dataPages;
    std::vector<int> indexPages;
    quint32 usedMap = 0, freeMap = 0;
    bool system = false;
};

// The page is built as a 63-byte head, 12 bytes per index, a 25-byte entry per column, the column
// names, the index key entries, the index entries, the index names and a final 0xffff. It must fit
// one page or the build fails.
QByteArray tdefPage(const TableBuild& b) {
    const TableDef& t = *b.def;
    const Layout l = layoutOf(t);
    const int n = int(t.columns.size());
    const int nIdx = int(t.indexes.size());
    QByteArray p(63, '\0');
    put8(p, 0, 0x02);
    put8(p, 1, 0x01);
    put32(p, 4, 0);                       // no continuation page
    // The row count of what is stored; the catalogue's count includes its own row.
    put32(p, 16, quint32(t.rows.size())); // rows
    put8(p, 40, b.system ? 0x53 : 0x4e);  // table type
    put16(p, 41, n);                      // columns a row may have
    put16(p, 43, l.varCount);
    put16(p, 45, n);
    put32(p, 47, quint32(nIdx)); // logical indexes
    put32(p, 51, quint32(nIdx)); // physical indexes
    put32(p, 55, b.usedMap);
    put32(p, 59, b.freeMap);
    // One 12-byte entry per index, its middle word being the table's row count.
    for (int i = 0; i < nIdx; ++i) {
        append32(p, 0);
        append32(p, quint32(t.rows.size()));
        append32(p, 0);
    }
    for (int i = 0; i < n; ++i) {
        const ColumnDef& c = t.columns[size_t(i)];
        QByteArray e(kColumnEntry, '\0');
        put8(e, 0, int(c.type));
        put16(e, 5, i); // column number
        // Variable columns get their rank at 7, fixed columns their offset at 21; the other field
        // is 0.
        put16(e, 7, l.varIndex[size_t(i)] < 0 ? 0 : l.varIndex[size_t(i)]);
        put16(e, 9, i); // number within the row
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            put16(e, 11, 0x0409); // general sort order
            put8(e, 16, 0x01);    // compressed text allowed
        } else if (c.type == ColumnType::Currency) {
            put8(e, 11, 4);
            put8(e, 12, 19);
        }
        // Bit 0x01 marks fixed-length columns; 0x02 is set on every column.
        put8(e, 15, (isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        put16(e, 21, l.fixedOffset[size_t(i)] < 0 ? 0 : l.fixedOffset[size_t(i)]);
        int size = fixedSize(c.type);
        // A TEXT column's size is twice its length in characters, room for UCS-2: TEXT(50) gives
        // 100.
        if (c.type == ColumnType::Text)
            size = c.length * 2;
        put16(e, 23, size);
        p += e;
    }
    for (const ColumnDef& c : t.columns) {
        const QByteArray name = ucs2(c.name);
        append16(p, int(name.size()));
        p += name;
    }
    for (int i = 0; i < nIdx; ++i) {
        const Index& x = t.indexes[size_t(i)];
        QByteArray e;
        append32(e, 0);
        // Ten key slots; unused slots hold 0xffff and order 0. createIndex allows at most ten
        // columns.
        for (int k = 0; k < 10; ++k) {
            if (k < x.columns.size()) {
                // createIndex has already checked that every key column exists, so this is never
                // -1.
                append16(e, t.columnIndex(x.columns[k]));
                e.append(char(0x01)); // ascending
            } else {
                append16(e, 0xffff);
                e.append(char(0));
            }
        }
        append32(e, 0);                                // index usage map
        // indexPages was filled in the order of t.indexes, so entry i names index i's page.
        append32(e, quint32(b.indexPages[size_t(i)])); // first index page
        append32(e, 0);
        e.append(char(x.unique ? 0x01 : 0x00)); // flags
        e.append(QByteArray(5, '\0'));
        p += e;
    }
    for (int i = 0; i < nIdx; ++i) {
        QByteArray e;
        append32(e, 0);
        append32(e, quint32(i)); // index number
        append32(e, quint32(i)); // its physical index
        e.append(char(0));       // no related table
        append32(e, 0xffffffffu);
        append32(e, 0);
        e.append(char(0));
        e.append(char(0));
        e.append(char(0)); // an ordinary index
        append32(e, 0);
        p += e;
    }
    for (const Index& x : t.indexes) {
        const QByteArray name = ucs2(x.name);
        append16(p, int(name.size()));
        p += name;
    }
    append16(p, 0xffff);
    if (p.size() > kPage)
        throw badDefinition(
            QStringLiteral("%1 테이블의 정의가 한 페이지(4096바이트)를 넘습니다.").arg(t.name));
    // The definition's length goes to 8 and the free space to 2. Example: a 300-byte definition
    // records 4096 - 300 - 8 = 3788.
    put32(p, 8, quint32(p.size()));
    put16(p, 2, int(kPage - p.size() - 8));
    p.append(QByteArray(kPage - p.size(), '\0'));
    return p;
}

// Writes the Jet 4 marker and version, then sets code page, encryption and sort fields in plain
// form and scrambles the 128 bytes from 0x18 with RC4 and a fixed key, so that readers who
// unscramble that region find those values.
QByteArray headerPage() {
    QByteArray p(kPage, '\0');
    put8(p, 0, 0x00);
    put8(p, 1, 0x01);
    p.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    put8(p, 0x14, 0x01); // Jet 4
    // The fields that readers take from the page's scrambled part, before scrambling.
    put16(p, 0x3c, 1252);   // code page; Jet 4 text is UCS-2 whatever it says
    put32(p, 0x3e, 0);      // no page encryption
    put16(p, 0x6e, 0x0409); // general sort order
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(key, 4, reinterpret_cast<unsigned char*>(p.data()) + 0x18, 128);
    return p;
}

// The catalogue's six columns; build fills its rows, and LvProp is always null here.
TableDef catalogTable() {
    TableDef t;
    t.name = QStringLiteral("MSysObjects");
    t.columns = {{"Id", ColumnType::Long, 0},     {"ParentId", ColumnType::Long, 0},
                 {"Name", ColumnType::Text, 128}, {"Type", ColumnType::Integer, 0},
                 {"Flags", ColumnType::Long, 0},  {"LvProp", ColumnType::OleObject, 0}};
    return t;
}

} // namespace

// Matches column names without regard to case, as columnPosition does.
int TableDef::columnIndex(const QString& column) const {
    return columnPosition(columns, column);
}

namespace {
// Names are stored as UCS-2 and read back through readers that know no surrogate pairs, so a
// character beyond the Basic Multilingual Plane would come back as another name.
bool usableName(const QString& name) {
    // A usable name has 1 to 64 characters, with no control character, no DEL and no surrogate.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name)
        if (c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}
} // namespace

// Table names are matched without regard to case; a null return means no such table.
TableDef* MdbWriter::find(const QString& table) {
    for (TableDef& t : tables_)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Checks run in order: name, clash, column count, then each column; a failure leaves tables_
// unchanged because the table is only added at the end. Names beginning with MSys count as
// existing, which keeps the catalogue's name out of reach.
void MdbWriter::createTable(const QString& name, const std::vector<ColumnDef>& columns) {
    if (!usableName(name))
        throw badDefinition(QStringLiteral("테이블 이름 '%1' 은(는) 쓸 수 없습니다.").arg(name));
    if (find(name) || name.startsWith("MSys", Qt::CaseInsensitive))
        throw badDefinition(QStringLiteral("'%1' 테이블이 이미 있습니다.").arg(name));
    if (columns.empty() || columns.size() > 255)
        throw badDefinition(
            QStringLiteral("'%1' 테이블의 열은 1개에서 255개여야 합니다.").arg(name));
    TableDef t;
    t.name = name;
    for (const ColumnDef& c : columns) {
        // A duplicate is checked against the columns already accepted, without regard to case.
        if (!usableName(c.name) || t.columnIndex(c.name) >= 0)
            throw badDefinition(QStringLiteral("'%1' 테이블의 열 이름 '%2' 은(는) 쓸 수 없습니다.")
                                    .arg(name, c.name));
        if (c.type == ColumnType::Text && (c.length < 1 || c.length > 255))
            throw badDefinition(
                QStringLiteral("TEXT 열 '%1' 의 길이는 1에서 255까지입니다.").arg(c.name));
        t.columns.push_back(c);
    }
    tables_.push_back(std::move(t));
}

// The unique flag is only kept and written into the definition; insert never checks keys against
// it.
void MdbWriter::createIndex(const QString& table, const Index& index) {
    TableDef* t = find(table);
    if (!t)
        throw Error(errc::TableNotFound, QStringLiteral("'%1' 테이블이 없습니다.").arg(table));
    if (!usableName(index.name))
        throw badDefinition(
            QStringLiteral("인덱스 이름 '%1' 은(는) 쓸 수 없습니다.").arg(index.name));
    if (index.columns.isEmpty() || index.columns.size() > 10)
        throw badDefinition(
            QStringLiteral("인덱스 '%1' 의 열은 1개에서 10개여야 합니다.").arg(index.name));
    for (const Index& x : t->indexes)
        if (x.name.compare(index.name, Qt::CaseInsensitive) == 0)
            throw badDefinition(
                QStringLiteral("인덱스 '%1' 이(가) 이미 있습니다.").arg(index.name));
    for (const QString& c : index.columns) {
        const int k = t->columnIndex(c);
        if (k < 0)
            throw Error(errc::ColumnNotFound,
                        QStringLiteral("'%1' 열이 '%2' 테이블에 없습니다.").arg(c, t->name));
        const ColumnType type = t->columns[size_t(k)].type;
        if (type == ColumnType::Memo || type == ColumnType::OleObject)
            throw badDefinition(
                QStringLiteral("MEMO 열 '%1' 에는 인덱스를 만들 수 없습니다.").arg(c));
    }
    t->indexes.push_back(index);
}

// The row is coerced in place, one value per column in definition order, and stored only after
// every value passes, so a mismatch leaves the table unchanged.
void MdbWriter::insert(const QString& table, std::vector<Value> row) {
    TableDef* t = find(table);
    if (!t)
        throw Error(errc::TableNotFound, QStringLiteral("'%1' 테이블이 없습니다.").arg(table));
    if (row.size() != t->columns.size())
        throw badDefinition(QStringLiteral("'%1' 테이블에는 값이 %2개 필요합니다.")
                                .arg(t->name)
                                .arg(t->columns.size()));
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = coerce(t->columns[i], row[i]);
    t->rows.push_back(std::move(row));
}

// Turns a literal into what the column stores, or throws TypeMismatch. A null stays null except in
// a Boolean column, which becomes false because a boolean has no null bit of its own. whole
// accepts a number only when it is whole and in range: 3.0 into a Byte gives 3, while 3.5 or 256
// are refused. Text length counts QChar units.
Value MdbWriter::coerce(const ColumnDef& c, const Value& v) {
    auto mismatch = [&] {
        return Error(errc::TypeMismatch,
                     QStringLiteral("'%1' 은(는) %2 열 '%3' 에 넣을 수 없습니다.")
                         .arg(v.kind == Value::Kind::Text ? textLiteral(v.text) : v.toText(),
                              columnTypeName(c.type), c.name));
    };
    if (v.isNull())
        return c.type == ColumnType::Boolean ? Value::fromBool(false) : Value::null();
    const bool number = v.kind == Value::Kind::Integer || v.kind == Value::Kind::Number;
    auto whole = [&](qint64 lo, qint64 hi) {
        if (!number)
            throw mismatch();
        const double d = v.kind == Value::Kind::Integer ? double(v.integer) : v.number;
        if (d != std::floor(d) || d < double(lo) || d > double(hi))
            throw mismatch();
        return Value::fromInteger(qint64(d));
    };
    switch (c.type) {
    case ColumnType::Text:
        if (v.kind != Value::Kind::Text)
            throw mismatch();
        if (v.text.size() > c.length)
            throw Error(errc::TypeMismatch,
                        QStringLiteral("%1 은(는) TEXT(%2) 열 '%3' 보다 깁니다.")
                            .arg(textLiteral(v.text))
                            .arg(c.length)
                            .arg(c.name));
        return v;
    case ColumnType::Memo:
        if (v.kind != Value::Kind::Text)
            throw mismatch();
        return v;
    case ColumnType::Byte:
        return whole(0, 255);
    case ColumnType::Integer:
        return whole(-32768, 32767);
    case ColumnType::Long:
        return whole(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case ColumnType::Single:
    case ColumnType::Double:
        if (!number)
            throw mismatch();
        return Value::fromNumber(v.toDouble());
    case ColumnType::Currency:
        // The limit keeps the amount times 10000 within qint64. Example: 12 becomes 120000, and
        // 1.23456 becomes llround(12345.6) = 12346.
        if (!number || std::fabs(v.toDouble()) > 922337203685477.0)
            throw mismatch();
        return Value::fromCurrency(
            v.kind == Value::Kind::Integer ? v.integer * 10000 : std::llround(v.number * 10000.0));
    // Text is read as a date literal, and numbers are taken as day counts.
    case ColumnType::DateTime: {
        double days = 0;
        if (v.kind == Value::Kind::DateTime)
            return v;
        if (v.kind == Value::Kind::Text && parseDateLiteral(v.text, &days))
            return Value::fromDate(days);
        if (number)
            return Value::fromDate(v.toDouble());
        throw mismatch();
    }
    case ColumnType::Boolean:
        if (v.kind == Value::Kind::Boolean)
            return v;
        if (!number)
            throw mismatch();
        // Any number other than zero becomes True.
        return Value::fromBool(v.toDouble() != 0);
    default:
        throw mismatch();
    }
}

// Pages 0, 1 and 2 are taken first so that the header, the first map page and the catalogue's
// definition page keep fixed numbers. Each table then gets a placeholder definition page, its
// index pages and its data pages. The catalogue rows come after all tables because they name the
// definition pages; usage maps come after all data pages are known; definition pages and the
// header are written last because they need the map positions.
QByteArray MdbWriter::build() const {
    Pages file;
    file.add(); // header
    const int mapPage = file.add();
    const int catalogTdef = file.add();

    std::vector<TableBuild> builds;
    TableDef catalog = catalogTable();
    for (const TableDef& t : tables_) {
        TableBuild b;
        b.def = &t;
        b.tdefPage = file.add();
        for (size_t i = 0; i < t.indexes.size(); ++i) {
            // An index leaf page without entries: readers see the definition; nothing ever
            // walks its pages to find rows.
            const int ip = file.add();
            put8(file[ip], 0, 0x04);
            put8(file[ip], 1, 0x01);
            put16(file[ip], 2, kPage - 0x1e0);
            // The index page names its table's definition page as its owner.
            put32(file[ip], 4, quint32(b.tdefPage));
            b.indexPages.push_back(ip);
        }
        const Layout l = layoutOf(t);
        RowPage data(file, quint32(b.tdefPage));
        RowPage lval(file, kLval);
        // Rows are packed in insertion order; long-value pages are opened while packing, so a
        // table's data and long-value pages can alternate.
        for (const auto& row : t.rows)
            data.add(packRow(t, l, row, lval));
        b.dataPages = data.used();
        builds.push_back(b);
    }
    // The catalogue: itself, then one row per table, each naming its definition page.
    auto catalogRow = [](qint64 id, const QString& name, qint64 flags) {
        // Each catalogue row holds the definition page number as Id, the fixed ParentId and Type
        // values, the name, the flags and a null LvProp.
        return std::vector<Value>{Value::fromInteger(id),    Value::fromInteger(0x0F000001),
                                  Value::fromText(name),     Value::fromInteger(1),
                                  Value::fromInteger(flags), Value::null()};
    };
    // The catalogue describes itself first, with its own definition page; the flags pass through
    // qint32, so the stored value is negative.
    catalog.rows.push_back(catalogRow(catalogTdef, catalog.name, qint32(0x80000002u)));
    for (const TableBuild& b : builds)
        catalog.rows.push_back(catalogRow(b.tdefPage, b.def->name, 0));
    TableBuild cat;
    cat.def = &catalog;
    cat.tdefPage = catalogTdef;
    cat.system = true;
    {
        const Layout l = layoutOf(catalog);
        RowPage data(file, quint32(catalogTdef));
        RowPage lval(file, kLval);
        for (const auto& row : catalog.rows)
            data.add(packRow(catalog, l, row, lval));
        cat.dataPages = data.used();
    }
    // The catalogue goes first so its two map rows are the first on page 1.
    builds.insert(builds.begin(), cat);

    // Usage maps: rows on page 1, then on further pages when page 1 is full.
    RowPage maps(file, 0);
    // Page 1 is reserved for the maps; the writer fills it before it takes new pages.
    {
        std::vector<QByteArray> rows;
        // Two rows per table: the map of its data pages, then an empty free-space map, later read
        // back as where[2i] and where[2i+1].
        for (TableBuild& b : builds) {
            rows.push_back(usageMapRow(b.dataPages, file));
            rows.push_back(usageMapRow({}, file));
        }
        // Fill page 1 by hand, then spill to new pages.
        QByteArray& p1 = file[mapPage];
        put8(p1, 0, 0x01);
        put8(p1, 1, 0x01);
        int end = kPage, count = 0;
        size_t next = 0;
        std::vector<quint32> where;
        // The same fitting rule as RowPage::tryAdd, written out because page 1 already exists and
        // a RowPage only fills pages it started itself.
        for (; next < rows.size(); ++next) {
            const QByteArray& r = rows[next];
            if (count >= kMaxRowsPerPage || end - r.size() < kDataHeader + 2 * (count + 1))
                break;
            end -= int(r.size());
            QByteArray& pg = file[mapPage];
            pg.replace(end, r.size(), r);
            put16(pg, kDataHeader + 2 * count, end);
            where.push_back(quint32((mapPage << 8) | count));
            ++count;
        }
        QByteArray& pg = file[mapPage];
        put16(pg, 12, count);
        put16(pg, 2, end - (kDataHeader + 2 * count));
        // Rows that did not fit go onto new pages opened by maps.
        for (; next < rows.size(); ++next)
            where.push_back(quint32(maps.add(rows[next])));
        for (size_t i = 0; i < builds.size(); ++i) {
            builds[i].usedMap = where[2 * i];
            builds[i].freeMap = where[2 * i + 1];
        }
    }
    // Each placeholder is replaced now that usedMap and freeMap are known.
    for (const TableBuild& b : builds)
        file[b.tdefPage] = tdefPage(b);
    file[0] = headerPage();
    return file.join();
}

// The whole file is built before anything is opened. QSaveFile replaces the target only on commit,
// so a failed write leaves an existing file as it was; the error carries Qt's error text.
void MdbWriter::save(const QString& path) const {
    const QByteArray bytes = build();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(errc::CannotOpen,
                    QStringLiteral("'%1' 을(를) 쓸 수 없습니다: %2").arg(path, f.errorString()));
}

// ---- kovcall-mkdb's statements ----

namespace {

using detail::Lexer;
using detail::Token;

struct TypeName {
    const char* word;
    ColumnType type;
};
const TypeName kTypes[] = {
    {"text", ColumnType::Text},         {"varchar", ColumnType::Text},
    {"char", ColumnType::Text},         {"memo", ColumnType::Memo},
    {"longtext", ColumnType::Memo},     {"byte", ColumnType::Byte},
    {"integer", ColumnType::Integer},   {"short", ColumnType::Integer},
    {"smallint", ColumnType::Integer},  {"long", ColumnType::Long},
    {"single", ColumnType::Single},     {"real", ColumnType::Single},
    {"double", ColumnType::Double},     {"float", ColumnType::Double},
    {"currency", ColumnType::Currency}, {"money", ColumnType::Currency},
    {"datetime", ColumnType::DateTime}, {"date", ColumnType::DateTime},
    {"boolean", ColumnType::Boolean},   {"bit", ColumnType::Boolean},
    {"yesno", ColumnType::Boolean},
};

// Parses by recursive descent over Lexer tokens, one statement per call of one(), each applied to
// the writer as soon as it is parsed. When a later statement fails, the earlier ones stay applied.
class Script {
public:
    Script(MdbWriter& w, const QString& s) : w_(w), lx_(s) {}

    // Empty statements such as ";;" are skipped and not counted. Errors from one statement are
    // rethrown with its number in front, keeping their error number.
    void run() {
        for (;;) {
            while (lx_.isSymbol(";"))
                lx_.take();
            if (lx_.peek().kind == Token::End)
                return;
            ++statement_;
            try {
                one();
            } catch (const Error& e) {
                throw Error(e.number(),
                            QStringLiteral("%1번째 문장: %2").arg(statement_).arg(e.description()));
            }
            // After each statement the next token must be ";" or the end of the script.
            if (!lx_.isSymbol(";") && lx_.peek().kind != Token::End)
                throw Error(errc::SyntaxError,
                            QStringLiteral("%1번째 문장: '%2' 앞에 ; 이(가) 와야 합니다.")
                                .arg(statement_)
                                .arg(lx_.describe()));
        }
    }

private:
    // Reports the 1-based position of the token being looked at.
    [[noreturn]] void expected(const QString& what) {
        throw detail::syntaxError(
            QStringLiteral("%1번째 글자에 %2 이(가) 와야 하는데 '%3' 이(가) 있습니다.")
                .arg(lx_.peek().pos + 1)
                .arg(what, lx_.describe()));
    }
    // A keyword is accepted whether the lexer gives it as a name or as a reserved word.
    void keyword(const char* w) {
        if (!lx_.isName(w) && !lx_.isWord(w))
            expected(QString::fromLatin1(w).toUpper());
        lx_.take();
    }
    void symbol(const char* s) {
        if (!lx_.isSymbol(s))
            expected(QString::fromLatin1(s));
        lx_.take();
    }
    QString name() {
        if (lx_.peek().kind != Token::Name)
            expected(QStringLiteral("이름"));
        return lx_.take().text;
    }

    // UNIQUE may only lead to INDEX, so CREATE UNIQUE TABLE is refused.
    void one() {
        if (lx_.isName("create")) {
            lx_.take();
            bool unique = false;
            if (lx_.isName("unique")) {
                lx_.take();
                unique = true;
            }
            if (!unique && lx_.isName("table")) {
                lx_.take();
                createTable();
            } else if (lx_.isWord("index")) {
                lx_.take();
                createIndex(unique);
            } else {
                expected(QStringLiteral("TABLE 이나 INDEX"));
            }
        } else if (lx_.isName("insert")) {
            lx_.take();
            insert();
        } else {
            expected(QStringLiteral("CREATE 나 INSERT"));
        }
    }

    // Each column is a name, a type word, an optional (length) and an optional NOT NULL. All
    // columns are parsed before createTable checks any of them.
    void createTable() {
        const QString table = name();
        symbol("(");
        std::vector<ColumnDef> cols;
        for (;;) {
            ColumnDef c;
            c.name = name();
            const Token t = lx_.take();
            bool known = false;
            for (const TypeName& tn : kTypes)
                if ((t.kind == Token::Name || t.kind == Token::Word) &&
                    t.text.compare(QLatin1String(tn.word), Qt::CaseInsensitive) == 0) {
                    c.type = tn.type;
                    known = true;
                }
            if (!known)
                throw detail::syntaxError(
                    QStringLiteral("'%1' 은(는) 알 수 없는 열 형식입니다.").arg(t.text));
            if (lx_.isSymbol("(")) {
                lx_.take();
                if (lx_.peek().kind != Token::Number)
                    expected(QStringLiteral("길이"));
                // A length that is no whole number reads as 0, which createTable refuses for TEXT:
                // "text(12.5)" fails there.
                c.length = lx_.take().text.toInt();
                symbol(")");
            }
            if (lx_.isWord(
                    "not")) { // accepted and not enforced: the writer stores what it is given
                lx_.take();
                keyword("null");
            }
            cols.push_back(c);
            if (lx_.isSymbol(",")) {
                lx_.take();
                continue;
            }
            symbol(")");
            break;
        }
        w_.createTable(table, cols);
    }

    // ASC and DESC are accepted and dropped; every key is written ascending.
    void createIndex(bool unique) {
        Index x;
        x.unique = unique;
        x.name = name();
        keyword("on");
        const QString table = name();
        symbol("(");
        for (;;) {
            x.columns << name();
            if (lx_.isWord("asc") || lx_.isWord("desc"))
                lx_.take();
            if (lx_.isSymbol(",")) {
                lx_.take();
                continue;
            }
            symbol(")");
            break;
        }
        w_.createIndex(table, x);
    }

    // A sign is only allowed before a number: "-'a'", "-#date#" or "-null" are refused. Integers
    // are tried first, so "-12" gives Integer -12 and "1.5" gives Number 1.5; an integer too large
    // for qlonglong becomes a double.
    Value literal() {
        bool negative = false;
        if (lx_.isSymbol("-") || lx_.isSymbol("+"))
            negative = lx_.take().text == "-";
        const Token t = lx_.take();
        switch (t.kind) {
        case Token::Text:
            if (!negative)
                return Value::fromText(t.text);
            break;
        case Token::Number: {
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok)
                return Value::fromInteger(negative ? -i : i);
            const double d = t.text.toDouble(&ok);
            if (ok)
                return Value::fromNumber(negative ? -d : d);
            break;
        }
        case Token::Date: {
            double days = 0;
            if (!negative && parseDateLiteral(t.text, &days))
                return Value::fromDate(days);
            break;
        }
        case Token::Word:
            if (t.text == "null")
                return Value::null();
            if (t.text == "true" || t.text == "false")
                return Value::fromBool(t.text == "true");
            break;
        default:
            break;
        }
        throw detail::syntaxError(QStringLiteral("%1번째 글자에 값이 와야 합니다.").arg(t.pos + 1));
    }

    // The table is looked up at parse time. An optional column list maps each value to a column
    // position; unlisted columns stay null, which coerce turns into false for Boolean columns.
    // Several tuples may follow VALUES, each inserted as soon as it is read.
    void insert() {
        keyword("into");
        const QString table = name();
        TableDef* t = w_.find(table);
        if (!t)
            throw Error(errc::TableNotFound, QStringLiteral("'%1' 테이블이 없습니다.").arg(table));
        std::vector<int> target;
        if (lx_.isSymbol("(")) {
            lx_.take();
            for (;;) {
                const QString c = name();
                const int k = t->columnIndex(c);
                if (k < 0)
                    throw Error(
                        errc::ColumnNotFound,
                        QStringLiteral("'%1' 열이 '%2' 테이블에 없습니다.").arg(c, t->name));
                target.push_back(k);
                if (lx_.isSymbol(",")) {
                    lx_.take();
                    continue;
                }
                symbol(")");
                break;
            }
        } else {
            for (size_t k = 0; k < t->columns.size(); ++k)
                target.push_back(int(k));
        }
        keyword("values");
        for (;;) {
            symbol("(");
            std::vector<Value> row(t->columns.size());
            size_t given = 0;
            for (;;) {
                const Value v = literal();
                if (given < target.size())
                    row[size_t(target[given])] = v;
                ++given;
                if (lx_.isSymbol(",")) {
                    lx_.take();
                    continue;
                }
                symbol(")");
                break;
            }
            // given counts every value read, so too many or too few both fail after the whole
            // tuple has been parsed.
            if (given != target.size())
                throw detail::syntaxError(QStringLiteral("값이 %1개 필요한데 %2개 있습니다.")
                                              .arg(target.size())
                                              .arg(given));
            // The writer's insert does the coercion, so a type mismatch surfaces here.
            w_.insert(t->name, std::move(row));
            if (!lx_.isSymbol(","))
                break;
            lx_.take();
        }
    }

    MdbWriter& w_;
    Lexer lx_;
    int statement_ = 0;
};

} // namespace

// Runs the whole script and stops at the first failing statement; what the earlier statements did
// remains in writer.
void executeScript(MdbWriter& writer, const QString& script) {
    Script(writer, script).run();
}

} // namespace jet
