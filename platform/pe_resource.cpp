/*
 * Reads one resource out of a PE image through Image, which checks every read against the device
 * size. open() follows the headers to record the resource tree's address and the section table; it
 * must succeed before directory, entryName and data are used, since these map addresses to file
 * offsets through that state. peResource then walks the tree's three levels: the type by name, the
 * entry by integer id, and the language, and reads the chosen data entry with its size capped.
 */
#include "platform/pe_resource.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr quint32 HighBit = 0x80000000u;
constexpr int ResourceDirectoryIndex = 2;
// Language ids compared against the leaf entries of the tree's third level.
constexpr quint16 LanguageNeutral = 0x0000;
constexpr quint16 LanguageKorean = 0x0412;

struct Section {
    quint32 virtualAddress;
    quint32 mappedSize; // the part of the section that has bytes in the file
    quint32 rawOffset;
};

struct DirEntry {
    quint32 name;   // an integer id, or HighBit | offset of a name string
    quint32 target; // HighBit | offset of a subdirectory, or offset of a data entry
};

// All reads go through here, so no offset from the file is ever used unchecked.
class Image {
public:
    // A device that reports a negative size counts as empty, so every read on it fails.
    explicit Image(QIODevice& device)
        : dev_(device), size_(quint64(std::max<qint64>(0, device.size()))) {}

    bool bytes(quint64 offset, quint64 count, QByteArray& out) {
        // offset <= size_ is tested first so the subtraction cannot wrap, and count is compared
        // with the rest so offset + count is never formed.
        if (offset > size_ || count > size_ - offset)
            return false;
        if (!dev_.seek(qint64(offset)))
            return false;
        out = dev_.read(qint64(count));
        // A short read from the device counts as a failure.
        return quint64(out.size()) == count;
    }
    std::optional<quint16> u16(quint64 offset) {
        QByteArray b;
        if (!bytes(offset, 2, b))
            return std::nullopt;
        return qFromLittleEndian<quint16>(b.constData());
    }
    std::optional<quint32> u32(quint64 offset) {
        QByteArray b;
        if (!bytes(offset, 4, b))
            return std::nullopt;
        return qFromLittleEndian<quint32>(b.constData());
    }

    // Reads the headers and the section table; false when this is no PE image with resources.
    bool open() {
        // The 4 bytes at 0x3C hold the file offset of the PE signature.
        const auto mz = u16(0);
        const auto peOffset = u32(0x3C);
        if (!mz || *mz != 0x5A4D || !peOffset)
            return false;
        const auto signature = u32(*peOffset);
        if (!signature || *signature != 0x00004550) // "PE\0\0"
            return false;
        // The COFF header follows the 4-byte signature: the section count is at +2, the optional
        // header size at +16, and the optional header starts at +20.
        const quint64 coff = quint64(*peOffset) + 4;
        const auto sectionCount = u16(coff + 2);
        const auto optionalSize = u16(coff + 16);
        if (!sectionCount || !optionalSize)
            return false;
        const quint64 optional = coff + 20;
        const auto magic = u16(optional);
        if (!magic)
            return false;
        quint64 directories;
        // Data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one;
        // the directory count is the 4 bytes just before them.
        if (*magic == 0x10B) // PE32
            directories = 96;
        else if (*magic == 0x20B) // PE32+
            directories = 112;
        else
            return false;
        const auto directoryCount = u32(optional + directories - 4);
        // Each directory is 8 bytes (address, size), so the resource one at index 2 sits 16 bytes
        // further on: at 112 for PE32, whose 8 bytes must end within the declared optional header
        // size.
        const quint64 resourceEntry = directories + 8 * ResourceDirectoryIndex;
        if (!directoryCount || *directoryCount <= ResourceDirectoryIndex ||
            resourceEntry + 8 > *optionalSize)
            return false;
        const auto rva = u32(optional + resourceEntry);
        // A zero address means the image has no resource tree.
        if (!rva || *rva == 0)
            return false;
        resourceRva_ = *rva;

        QByteArray table;
        // Section headers are 40 bytes each and follow the optional header; the whole table is
        // read and checked at once, so the loop reads without further checks.
        if (!bytes(optional + *optionalSize, quint64(*sectionCount) * 40, table))
            return false;
        for (int i = 0; i < *sectionCount; ++i) {
            const char* s = table.constData() + i * 40;
            // Within a section header the virtual size is at +8, the virtual address at +12, the
            // raw size at +16 and the raw file offset at +20.
            const quint32 virtualSize = qFromLittleEndian<quint32>(s + 8);
            const quint32 rawSize = qFromLittleEndian<quint32>(s + 16);
            // Bytes past the virtual size are file padding the loader never maps.
            const quint32 mapped = virtualSize ? std::min(virtualSize, rawSize) : rawSize;
            sections_.push_back(
                {qFromLittleEndian<quint32>(s + 12), mapped, qFromLittleEndian<quint32>(s + 20)});
        }
        return true;
    }

    // Bytes [rva, rva + count) of the loaded image, when one section holds them in the file.
    bool mapped(quint64 rva, quint64 count, QByteArray& out) {
        // The first section that holds the whole range wins, and a range that crosses from one
        // section into the next is refused.
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress)
                continue;
            const quint64 inside = rva - s.virtualAddress;
            // With a section at 0x1000 that maps 0x200 bytes, rva 0x1100 with count 0x100 fits and
            // is read from rawOffset + 0x100, while count 0x101 does not fit.
            if (inside > s.mappedSize || count > s.mappedSize - inside)
                continue;
            return bytes(quint64(s.rawOffset) + inside, count, out);
        }
        return false;
    }
    std::optional<quint32> mappedU32(quint64 rva) {
        QByteArray b;
        if (!mapped(rva, 4, b))
            return std::nullopt;
        return qFromLittleEndian<quint32>(b.constData());
    }

    // A resource directory; offsets are relative to the start of the resource tree.
    std::optional<std::vector<DirEntry>> directory(quint32 offset) {
        QByteArray header;
        if (!mapped(quint64(resourceRva_) + offset, 16, header))
            return std::nullopt;
        // A directory header is 16 bytes, with the count of named entries at +12 and of id entries
        // at +14; the 8-byte entries follow it.
        const quint64 count = quint64(qFromLittleEndian<quint16>(header.constData() + 12)) +
                              qFromLittleEndian<quint16>(header.constData() + 14);
        QByteArray raw;
        // The count is at most 131070, so count * 8 stays small and the whole range is checked
        // through mapped before any entry is decoded.
        if (!mapped(quint64(resourceRva_) + offset + 16, count * 8, raw))
            return std::nullopt;
        std::vector<DirEntry> entries;
        entries.reserve(size_t(count));
        for (quint64 i = 0; i < count; ++i)
            entries.push_back({qFromLittleEndian<quint32>(raw.constData() + i * 8),
                               qFromLittleEndian<quint32>(raw.constData() + i * 8 + 4)});
        return entries;
    }

    std::optional<QString> entryName(const DirEntry& e) {
        if (!(e.name & HighBit))
            return std::nullopt;
        // A name offset, like a directory offset, counts from the start of the resource tree.
        const quint64 at = quint64(resourceRva_) + (e.name & ~HighBit);
        QByteArray length;
        if (!mapped(at, 2, length))
            return std::nullopt;
        QByteArray text;
        const quint16 chars = qFromLittleEndian<quint16>(length.constData());
        // A name is a 16-bit character count followed by that many UTF-16 code units, with no
        // terminator read.
        if (!mapped(at + 2, quint64(chars) * 2, text))
            return std::nullopt;
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), chars);
    }

    // A data entry holds an address in the image (not in the tree) and a size; the size is
    // compared with maxBytes before any data byte is read.
    std::optional<QByteArray> data(quint32 entryOffset, quint32 maxBytes) {
        const quint64 at = quint64(resourceRva_) + entryOffset;
        const auto rva = mappedU32(at);
        const auto size = mappedU32(at + 4);
        QByteArray out;
        if (!rva || !size || *size > maxBytes || !mapped(*rva, *size, out))
            return std::nullopt;
        return out;
    }

private:
    QIODevice& dev_;
    quint64 size_;
    quint32 resourceRva_ = 0;
    std::vector<Section> sections_;
};

// The high bit of the target marks a subdirectory; without it the target is a data entry.
bool isDirectory(const DirEntry& e) {
    return e.target & HighBit;
}

} // namespace

std::optional<QByteArray> peResource(QIODevice& device, const QString& typeName, quint16 id,
                                     quint32 maxBytes) {
    // Image seeks to every offset it reads, so a sequential device cannot be used.
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        return std::nullopt;
    Image image(device);
    if (!image.open())
        return std::nullopt;

    // Level one, the types: only named entries that lead to subdirectories are compared, so an
    // integer type id never matches typeName.
    const auto types = image.directory(0);
    if (!types)
        return std::nullopt;
    std::optional<quint32> names;
    for (const DirEntry& e : *types) {
        if (!isDirectory(e))
            continue;
        const auto name = image.entryName(e);
        if (name && name->compare(typeName, Qt::CaseInsensitive) == 0) {
            names = e.target & ~HighBit;
            break;
        }
    }
    if (!names)
        return std::nullopt;

    const auto ids = image.directory(*names);
    if (!ids)
        return std::nullopt;
    // Level two: an integer entry equal to id that leads to a subdirectory; a named entry is
    // skipped even when its offset bits equal id.
    const auto found = std::find_if(ids->begin(), ids->end(), [id](const DirEntry& e) {
        return !(e.name & HighBit) && e.name == id && isDirectory(e);
    });
    if (found == ids->end())
        return std::nullopt;

    const auto languages = image.directory(found->target & ~HighBit);
    if (!languages)
        return std::nullopt;
    const DirEntry* chosen = nullptr;
    // All neutral entries are searched before any Korean one, and chosen keeps the first match, so
    // the preference holds whatever order the entries come in.
    for (quint16 wanted : {LanguageNeutral, LanguageKorean})
        for (const DirEntry& e : *languages)
            if (!chosen && !isDirectory(e) && e.name == wanted)
                chosen = &e;
    // With neither language present, the first leaf entry of any language is taken.
    for (const DirEntry& e : *languages)
        if (!chosen && !isDirectory(e))
            chosen = &e;
    if (!chosen)
        return std::nullopt;
    // chosen is a leaf, so its target is a data entry offset and needs no bit masked off.
    return image.data(chosen->target, maxBytes);
}

std::optional<QByteArray> peResourceFile(const QString& localPath, const QString& typeName,
                                         quint16 id, quint32 maxBytes) {
    // A path that is missing or is not a regular file gives nothing before any open is tried.
    if (!QFileInfo(localPath).isFile())
        return std::nullopt;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return peResource(file, typeName, id, maxBytes);
}

} // namespace platform
