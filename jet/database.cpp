#include "jet/database.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <mdbtools.h>
}

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace jet {

namespace {

// The first bytes of every Jet file after the page type and version word.
constexpr char kJetSignature[] = "Standard Jet DB";
constexpr char kAceSignature[] = "Standard ACE DB";
constexpr qint64 kMaxMemoBytes = 64 * 1024 * 1024;

QString quoted(const QString& name) {
    return "'" + name + "'";
}

Error damaged(const QString& path) {
    return Error(
        errc::CannotOpen,
        QStringLiteral("데이터베이스 %1 이(가) 손상되었거나 읽을 수 없습니다.").arg(quoted(path)));
}

// Jet 3 text in a code page other than 949: glibc's iconv knows them as "CPnnnn".
QString fromCodePage(const char* data, int size, int codePage) {
    if (codePage == 949)
        return platform::fromCp949(data, size);
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return QString::fromLatin1(data, size);
    QByteArray out(size * 4 + 4, '\0');
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(size);
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            if (errno == E2BIG)
                break;
            // An undefined byte: one replacement character, then go on after it.
            if (outLeft < 3)
                break;
            std::memcpy(o, "\xEF\xBF\xBD", 3);
            o += 3;
            outLeft -= 3;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft));
}

// Jet 4 text: UCS-2 little endian, or the compressed form that starts with FF FE and toggles
// between one-byte (high byte zero) and two-byte characters at each zero byte.
QString fromJet4Text(const unsigned char* p, int size) {
    QString s;
    if (size >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        s.reserve(size);
        bool compressed = true;
        int i = 2;
        while (i < size) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                s += QChar(char16_t(p[i]));
                ++i;
            } else if (i + 1 < size) {
                s += QChar(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return s;
    }
    s.resize(size / 2);
    for (int i = 0; i < size / 2; ++i)
        s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return s;
}

qint64 le(const unsigned char* p, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return qint64(v);
}

double leDouble(const unsigned char* p) {
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

float leFloat(const unsigned char* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

QString guidText(const unsigned char* p) {
    return QString::asprintf(
        "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", p[3], p[2], p[1],
        p[0], p[5], p[4], p[7], p[6], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
}

// Scaled decimal: sign byte, then a 96-bit magnitude stored as three little-endian words
// in the order high, low, middle after a leading unused word.
double numericValue(const unsigned char* p, int scale) {
    const quint64 w0 = quint64(le(p + 1, 4)) & 0xffffffffu;
    const quint64 w1 = quint64(le(p + 5, 4)) & 0xffffffffu;
    const quint64 w2 = quint64(le(p + 9, 4)) & 0xffffffffu;
    const quint64 w3 = quint64(le(p + 13, 4)) & 0xffffffffu;
    double v = double(w3) * 4294967296.0 * 4294967296.0 * 4294967296.0 +
               double(w2) * 4294967296.0 * 4294967296.0 + double(w1) * 4294967296.0 + double(w0);
    for (int i = 0; i < scale; ++i)
        v /= 10;
    return (p[0] & 0x80) ? -v : v;
}

} // namespace

struct Database::Impl {
    MdbHandle* mdb = nullptr;
    int codePage = 949;
    qint64 pages = 0;

    ~Impl() {
        if (mdb)
            mdb_close(mdb);
    }

    struct OpenTable {
        MdbTableDef* def = nullptr;
        ~OpenTable() {
            if (def)
                mdb_free_tabledef(def);
        }
    };

    MdbCatalogEntry* entry(const QString& name) const {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE &&
                QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
        return nullptr;
    }

    void openTable(const QString& name, OpenTable& t, bool withIndexes, const QString& path) const {
        MdbCatalogEntry* e = entry(name);
        if (!e)
            throw Error(errc::TableNotFound,
                        QStringLiteral("%1 테이블이 데이터베이스에 없습니다.").arg(quoted(name)));
        t.def = mdb_read_table(e);
        if (!t.def || !mdb_read_columns(t.def))
            throw damaged(path);
        // Reads on from the definition page that mdb_read_columns left current; its return value
        // says nothing, the list it fills does.
        if (withIndexes) {
            mdb_read_indices(t.def);
            if (!t.def->indices)
                throw damaged(path);
        }
    }

    QString text(const unsigned char* p, int size) const {
        if (size <= 0)
            return {};
        if (mdb->f->jet_version == MDB_VER_JET3)
            return fromCodePage(reinterpret_cast<const char*>(p), size, codePage);
        return fromJet4Text(p, size);
    }

    // The bytes of a memo or OLE field: inline, on one long-value page, or on a chain of them.
    QByteArray longValue(const unsigned char* p, int size, const QString& path) const {
        if (size < MDB_MEMO_OVERHEAD)
            throw damaged(path);
        const quint32 head = quint32(le(p, 4));
        const qint64 total = head & 0x3fffffff;
        if (head & 0x80000000u)
            return QByteArray(reinterpret_cast<const char*>(p) + MDB_MEMO_OVERHEAD,
                              size - MDB_MEMO_OVERHEAD);
        if (total > kMaxMemoBytes)
            throw damaged(path);
        qint32 pgRow = qint32(le(p + 4, 4));
        const bool single = head & 0x40000000u;
        if ((head & 0xff000000u) && !single)
            throw damaged(path);
        QByteArray out;
        for (qint64 hops = 0; hops <= pages; ++hops) {
            void* buf = nullptr;
            int start = 0;
            size_t len = 0;
            if (quint32(pgRow >> 8) >= quint64(pages) ||
                mdb_find_pg_row(mdb, pgRow, &buf, &start, &len) != 0 ||
                start + qint64(len) > mdb->fmt->pg_size)
                throw damaged(path);
            const auto* b = static_cast<const unsigned char*>(buf) + start;
            if (single) {
                out.append(reinterpret_cast<const char*>(b), qsizetype(len));
                return out;
            }
            if (len < 4)
                throw damaged(path);
            out.append(reinterpret_cast<const char*>(b) + 4, qsizetype(len) - 4);
            if (out.size() > total)
                throw damaged(path);
            pgRow = qint32(le(b, 4));
            if ((pgRow >> 8) == 0)
                return out;
        }
        throw damaged(path);
    }

    Value decode(const MdbColumn* col, const MdbField& f, const QString& path) const {
        if (col->col_type == MDB_BOOL)
            return Value::fromBool(!f.is_null);
        if (f.is_null)
            return Value::null();
        const auto* p = static_cast<const unsigned char*>(f.value);
        const int n = f.siz;
        if (!p || n < 0 || f.start < 0 || f.start + n > mdb->fmt->pg_size)
            throw damaged(path);
        auto need = [&](int bytes) {
            if (n < bytes)
                throw damaged(path);
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            return Value::fromInteger(p[0]);
        case MDB_INT:
            need(2);
            return Value::fromInteger(qint16(le(p, 2)));
        case MDB_LONGINT:
            need(4);
            return Value::fromInteger(qint32(le(p, 4)));
        case MDB_MONEY:
            need(8);
            return Value::fromCurrency(le(p, 8));
        case MDB_FLOAT:
            need(4);
            return Value::fromNumber(double(leFloat(p)));
        case MDB_DOUBLE:
            need(8);
            return Value::fromNumber(leDouble(p));
        case MDB_DATETIME:
            need(8);
            return Value::fromDate(leDouble(p));
        case MDB_TEXT:
            return Value::fromText(text(p, n));
        case MDB_MEMO: {
            const QByteArray b = longValue(p, n, path);
            return Value::fromText(
                text(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size())));
        }
        case MDB_OLE:
            return Value::fromBytes(longValue(p, n, path));
        case MDB_REPID:
            need(16);
            return Value::fromText(guidText(p));
        case MDB_NUMERIC:
            need(17);
            return Value::fromNumber(numericValue(p, col->col_scale));
        default:
            return Value::fromBytes(QByteArray(reinterpret_cast<const char*>(p), n));
        }
    }
};

namespace {

class ScanRow : public Row {
public:
    ScanRow(const Database::Impl* impl, MdbTableDef* def, const QString& path)
        : impl_(impl), def_(def), path_(path), fields_(def->num_cols) {}
    Value value(int column) const override {
        if (column < 0 || unsigned(column) >= def_->num_cols)
            return Value::null();
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def_->columns, column));
        return impl_->decode(col, fields_[size_t(column)], path_);
    }
    bool integer(int column, qint64* value, bool* isNull) const override {
        if (column < 0 || unsigned(column) >= def_->num_cols)
            return false;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def_->columns, column));
        const int size = col->col_type == MDB_BYTE      ? 1
                         : col->col_type == MDB_INT     ? 2
                         : col->col_type == MDB_LONGINT ? 4
                                                        : 0;
        if (size == 0)
            return false;
        const MdbField& f = fields_[size_t(column)];
        *isNull = f.is_null;
        if (f.is_null)
            return true;
        // The same checks as a decoded value; a damaged row must not be read past.
        const auto* p = static_cast<const unsigned char*>(f.value);
        if (!p || f.siz < size || f.start < 0 || f.start + f.siz > impl_->mdb->fmt->pg_size)
            throw damaged(path_);
        *value = size == 1   ? qint64(p[0])
                 : size == 2 ? qint64(qint16(le(p, 2)))
                             : qint64(qint32(le(p, 4)));
        return true;
    }
    MdbField* fields() { return fields_.data(); }

private:
    const Database::Impl* impl_;
    MdbTableDef* def_;
    const QString& path_;
    std::vector<MdbField> fields_;
};

} // namespace

int TableInfo::columnIndex(const QString& column) const {
    return columnPosition(columns, column);
}

Database::Database(std::unique_ptr<Impl> impl, const QString& path)
    : d(std::move(impl)), path_(path) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(errc::FileNotFound,
                    QStringLiteral("%1 파일을 찾을 수 없습니다.").arg(quoted(path)));
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw Error(errc::CannotOpen,
                    QStringLiteral("%1 파일을 열 수 없습니다.").arg(quoted(path)));
    const QByteArray head = f.read(0x80);
    f.close();
    // libmdb accepts anything whose first byte is zero; check the signature ourselves.
    if (head.size() < 0x80 || head[0] != 0 ||
        (!head.mid(4).startsWith(kJetSignature) && !head.mid(4).startsWith(kAceSignature)))
        throw Error(errc::NotDatabase,
                    QStringLiteral("%1 은(는) 데이터베이스 파일이 아닙니다.").arg(quoted(path)));
    const int version = head[0x14];
    if (version != MDB_VER_JET3 && version != MDB_VER_JET4)
        throw Error(errc::NotDatabase,
                    QStringLiteral("%1 의 데이터베이스 형식(버전 %2)을 읽을 수 없습니다.")
                        .arg(quoted(path))
                        .arg(version));
    const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    if (info.size() < 3 * pageSize)
        throw damaged(path);

    auto impl = std::make_unique<Impl>();
    impl->pages = info.size() / pageSize;
    impl->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!impl->mdb)
        throw damaged(path);
    const int cp = impl->mdb->f->code_page;
    // Korean systems write 949 or leave the field empty; a Western file names 1252.
    impl->codePage = (cp == 0) ? 949 : cp;
    if (!mdb_read_catalog(impl->mdb, MDB_TABLE))
        throw damaged(path);
    return std::unique_ptr<Database>(new Database(std::move(impl), path));
}

int Database::jetVersion() const {
    return d->mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
}

int Database::codePage() const {
    return d->codePage;
}

QStringList Database::tableNames() const {
    QStringList names;
    for (unsigned i = 0; i < d->mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d->mdb->catalog, i));
        if (mdb_is_user_table(e))
            names << QString::fromUtf8(e->object_name);
    }
    return names;
}

TableInfo Database::table(const QString& name) const {
    Impl::OpenTable t;
    d->openTable(name, t, true, path_);
    TableInfo info;
    info.name = QString::fromUtf8(t.def->name);
    for (unsigned i = 0; i < t.def->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t.def->columns, i));
        info.columns.push_back({QString::fromUtf8(c->name), ColumnType(c->col_type), c->col_size});
    }
    for (unsigned i = 0; t.def->indices && i < t.def->indices->len; ++i) {
        auto* x = static_cast<MdbIndex*>(g_ptr_array_index(t.def->indices, i));
        Index idx;
        idx.name = QString::fromUtf8(x->name);
        idx.unique = x->flags & 0x01;
        for (unsigned k = 0; k < x->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            const int c = x->key_col_num[k] - 1;
            if (c >= 0 && size_t(c) < info.columns.size())
                idx.columns << info.columns[size_t(c)].name;
        }
        info.indexes.push_back(idx);
    }
    return info;
}

namespace {

// The data pages of a table as its usage map lists them, in ascending order. The database
// library's own walk asks for the file's size and seeks before every page, and reads a page of a
// reference map again for every data page: three system calls or more a page where one will do.
// Empty when the map is of a kind not known here or the pages are encoded with the file's key;
// the library's walk then does the work.
std::vector<quint32> usageMapPages(MdbHandle* mdb, MdbTableDef* def, qint64 filePages,
                                   const QString& path) {
    std::vector<quint32> pages;
    const auto* map = reinterpret_cast<const unsigned char*>(def->usage_map);
    const qint64 size = def->map_sz;
    if (!map || size < 1 || mdb->f->db_key != 0)
        return pages;
    const int fd = fileno(mdb->f->stream);
    auto take = [&](qint64 page) {
        if (page >= filePages)
            throw damaged(path);
        pages.push_back(quint32(page));
    };
    auto bits = [&](const unsigned char* bitmap, qint64 bytes, qint64 firstPage) {
        for (qint64 i = 0; i < bytes; ++i)
            for (int b = 0; bitmap[i] && b < 8; ++b)
                if (bitmap[i] & (1 << b))
                    take(firstPage + i * 8 + b);
    };
    if (map[0] == 0 && size >= 5) {
        // Inline: the first page's number, then one bit a page.
        bits(map + 5, size - 5, qint64(mdb_get_int32(const_cast<unsigned char*>(map), 1)));
    } else if (map[0] == 1) {
        // Reference: numbers of bitmap pages, each one covering the next (page size - 4) * 8.
        const qint64 pageSize = mdb->fmt->pg_size;
        const qint64 perMapPage = (pageSize - 4) * 8;
        std::vector<unsigned char> bitmap(static_cast<size_t>(pageSize));
        for (qint64 k = 0; 1 + 4 * k + 4 <= size; ++k) {
            const qint64 mapPage = mdb_get_int32(const_cast<unsigned char*>(map), int(1 + 4 * k));
            if (mapPage == 0)
                continue;
            if (mapPage >= filePages || pread(fd, bitmap.data(), size_t(pageSize),
                                              off_t(mapPage * pageSize)) != ssize_t(pageSize))
                throw damaged(path);
            bits(bitmap.data() + 4, pageSize - 4, k * perMapPage);
        }
    }
    return pages;
}

} // namespace

void Database::scan(const QString& table, const std::function<bool(const Row&)>& visit) const {
    Impl::OpenTable t;
    d->openTable(table, t, false, path_);
    MdbHandle* mdb = d->mdb;
    MdbTableDef* def = t.def;
    ScanRow row(d.get(), def, path_);
    mdb_rewind_table(def);
    const int rowCountOffset = mdb->fmt->row_count_offset;
    const qint64 pageSize = mdb->fmt->pg_size;
    const std::vector<quint32> listed = usageMapPages(mdb, def, d->pages, path_);
    size_t nextListed = 0;
    // Fills the library's page buffer with the next data page of the table; false at the end.
    auto nextPage = [&] {
        if (listed.empty())
            return mdb_read_next_dpg(def) != 0;
        while (nextListed < listed.size()) {
            const quint32 page = listed[nextListed++];
            if (pread(fileno(mdb->f->stream), mdb->pg_buf, size_t(pageSize),
                      off_t(page * pageSize)) != ssize_t(pageSize))
                throw damaged(path_);
            mdb->cur_pg = page;
            // A map bit left on a page that holds no rows of this table names nothing to read.
            if (mdb->pg_buf[0] == 0x01 &&
                quint32(mdb_get_int32(mdb->pg_buf, 4)) == def->entry->table_pg)
                return true;
        }
        return false;
    };
    // A damaged usage map could send the walk round in circles; no table has more data pages
    // than the file has pages.
    qint64 visited = 0;
    while (nextPage()) {
        if (++visited > d->pages)
            throw damaged(path_);
        const int rows = mdb_get_int16(mdb->pg_buf, rowCountOffset);
        if (rows < 0 || rows > 1000)
            throw damaged(path_);
        for (int r = 0; r < rows; ++r) {
            int start = 0;
            size_t len = 0;
            if (mdb_find_row(mdb, r, &start, &len) != 0)
                throw damaged(path_);
            if (len == 0 || (start & 0x4000))
                continue; // deleted
            if (start & 0x8000)
                continue; // the row moved; its pointer is skipped as mdbtools does
            start &= 0x1fff;
            if (mdb_crack_row(def, start, len, row.fields()) < 0)
                throw damaged(path_);
            if (!visit(row))
                return;
        }
    }
}

std::optional<std::vector<Value>> Database::seek(const QString& table, const QString& index,
                                                 const Value& key) const {
    const TableInfo info = this->table(table);
    const Index* idx = nullptr;
    for (const Index& i : info.indexes)
        if (i.name.compare(index, Qt::CaseInsensitive) == 0)
            idx = &i;
    if (!idx || idx->columns.isEmpty())
        throw Error(errc::IndexNotFound, QStringLiteral("%1 은(는) %2 테이블의 인덱스가 아닙니다.")
                                             .arg(quoted(index), quoted(info.name)));
    const int keyColumn = info.columnIndex(idx->columns.first());
    // A setup table holds a few hundred rows: comparing keys on the walk finds the row the
    // index would, without trusting index pages that a damaged file may have torn.
    std::optional<std::vector<Value>> found;
    scan(info.name, [&](const Row& row) {
        const Value v = row.value(keyColumn);
        if (v.isNull() || key.isNull())
            return true;
        const bool equal = (v.isNumeric() && key.isNumeric())
                               ? v.toDouble() == key.toDouble()
                               : v.toText().compare(key.toText(), Qt::CaseInsensitive) == 0;
        if (!equal)
            return true;
        std::vector<Value> values;
        for (size_t c = 0; c < info.columns.size(); ++c)
            values.push_back(row.value(int(c)));
        found = std::move(values);
        return false;
    });
    return found;
}

} // namespace jet
