#include "compoundfile.h"

#include <QSet>
#include <QtEndian>

#include <cstring>

namespace {
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 MaxRegularSector = 0xFFFFFFFA;
constexpr int HeaderDifatEntries = 109;

struct Damaged {};
struct TooLarge {};

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
} // namespace

CompoundFile::Status CompoundFile::open(const QString& path) {
    m_file.close();
    m_file.setFileName(path);
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniStream.clear();
    m_miniLoaded = false;
    if (!m_file.open(QIODevice::ReadOnly)) return Status::Damaged;
    m_fileSize = m_file.size();
    try {
        readHeader();
    } catch (const Damaged&) {
        return Status::Damaged;
    }
    return Status::Ok;
}

void CompoundFile::readHeader() {
    char h[512];
    if (m_file.read(h, sizeof h) != qint64(sizeof h)) throw Damaged{};
    if (std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) throw Damaged{};
    if (u16(h + 0x1C) != 0xFFFE) throw Damaged{};
    const quint16 major = u16(h + 0x1A);
    m_sectorShift = u16(h + 0x1E);
    if (!((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12))) throw Damaged{};
    if (u16(h + 0x20) != 6) throw Damaged{};
    m_sectorSize = qint64(1) << m_sectorShift;
    // The header takes the place of sector -1; a last sector may be short.
    m_sectorCount = (m_fileSize - 512 + m_sectorSize - 1) / m_sectorSize;
    if (m_sectorCount <= 0) throw Damaged{};

    // The sectors of the allocation table: 109 listed in the header, the
    // rest in a chain of list sectors.
    const quint32 fatSectors = u32(h + 0x2C);
    if (fatSectors == 0 || fatSectors > m_sectorCount) throw Damaged{};
    QList<quint32> fatList;
    for (int i = 0; i < HeaderDifatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(u32(h + 0x4C + 4 * i));
    quint32 difat = u32(h + 0x44);
    const quint32 difatSectors = u32(h + 0x48);
    const qint64 perDifat = m_sectorSize / 4 - 1;
    QByteArray sector(m_sectorSize, Qt::Uninitialized);
    QSet<quint32> seen;
    for (quint32 n = 0; quint32(fatList.size()) < fatSectors; ++n) {
        if (n >= difatSectors || difat > MaxRegularSector || seen.contains(difat)) throw Damaged{};
        seen.insert(difat);
        readSector(difat, sector.data());
        for (qint64 i = 0; i < perDifat && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32(sector.constData() + 4 * i));
        difat = u32(sector.constData() + 4 * perDifat);
    }
    // Entries past the sectors the file holds could never be followed.
    for (quint32 s : fatList) {
        if (m_fat.size() >= m_sectorCount) break;
        readSector(s, sector.data());
        for (qint64 i = 0; i < m_sectorSize / 4; ++i)
            m_fat.append(u32(sector.constData() + 4 * i));
    }

    m_miniCutoff = u32(h + 0x38);
    if (m_miniCutoff != 4096) throw Damaged{};
    m_firstMiniFat = u32(h + 0x3C);
    m_miniFatSectors = u32(h + 0x40);

    // The directory: 128-byte entries in a chain of sectors.
    const QByteArray dir = readChain(u32(h + 0x30), -1);
    const qsizetype count = dir.size() / 128;
    m_entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char* e = dir.constData() + 128 * i;
        Entry entry;
        const int nameBytes = qMin<int>(u16(e + 0x40), 64);
        const int chars = qMax(0, nameBytes / 2 - 1); // the length counts the closing null
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), chars);
        entry.type = quint8(e[0x42]);
        entry.left = u32(e + 0x44);
        entry.right = u32(e + 0x48);
        entry.child = u32(e + 0x4C);
        entry.start = u32(e + 0x74);
        // Version 3 files may leave garbage in the high half of the size.
        entry.size = major == 3 ? u32(e + 0x78) : qFromLittleEndian<quint64>(e + 0x78);
        m_entries.append(entry);
    }
    if (m_entries.isEmpty() || m_entries.first().type != 5) throw Damaged{};
}

void CompoundFile::readSector(quint32 sector, char* out) {
    if (qint64(sector) >= m_sectorCount) throw Damaged{};
    const qint64 offset = (qint64(sector) + 1) << m_sectorShift;
    if (!m_file.seek(offset)) throw Damaged{};
    const qint64 got = m_file.read(out, m_sectorSize);
    if (got <= 0) throw Damaged{};
    if (got < m_sectorSize) std::memset(out + got, 0, size_t(m_sectorSize - got));
}

// The sectors of a chain in the given table; a chain that leaves the table
// or the file, or runs in a circle, is damage. `limit` bounds its length.
QList<quint32> CompoundFile::chain(quint32 start, const QList<quint32>& table, qint64 limit) const {
    QList<quint32> sectors;
    quint32 s = start;
    while (s != EndOfChain) {
        if (s >= quint32(table.size()) || qint64(sectors.size()) >= limit) throw Damaged{};
        sectors.append(s);
        s = table.at(s);
    }
    return sectors;
}

// A stream in regular sectors; size -1 takes the whole chain.
QByteArray CompoundFile::readChain(quint32 start, qint64 size) {
    // No chain is longer than the sectors in the file; any longer one loops.
    const QList<quint32> sectors = chain(start, m_fat, qMin<qint64>(m_sectorCount, m_fat.size()));
    const qint64 have = qint64(sectors.size()) * m_sectorSize;
    if (size < 0) size = have;
    if (size > have) throw Damaged{};
    QByteArray data(size, Qt::Uninitialized);
    QByteArray sector(m_sectorSize, Qt::Uninitialized);
    qint64 pos = 0;
    for (quint32 s : sectors) {
        if (pos >= size) break;
        readSector(s, sector.data());
        const qint64 n = qMin(m_sectorSize, size - pos);
        std::memcpy(data.data() + pos, sector.constData(), size_t(n));
        pos += n;
    }
    return data;
}

// A small stream, in 64-byte sectors of the mini stream (the root entry's
// data) chained through the mini allocation table.
QByteArray CompoundFile::readMiniChain(quint32 start, qint64 size) {
    if (!m_miniLoaded) {
        const Entry& root = m_entries.first();
        if (root.size > quint64(m_fileSize)) throw Damaged{};
        m_miniStream = readChain(root.start, qint64(root.size));
        if (m_miniFatSectors > m_sectorCount) throw Damaged{};
        const QByteArray table = m_miniFatSectors ? readChain(m_firstMiniFat, -1) : QByteArray();
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            m_miniFat.append(u32(table.constData() + i));
        m_miniLoaded = true;
    }
    const QList<quint32> sectors = chain(start, m_miniFat, m_miniStream.size() / 64 + 1);
    if (size > qint64(sectors.size()) * 64) throw Damaged{};
    QByteArray data(size, Qt::Uninitialized);
    qint64 pos = 0;
    for (quint32 s : sectors) {
        if (pos >= size) break;
        const qint64 offset = qint64(s) * 64;
        const qint64 n = qMin<qint64>(64, size - pos);
        if (offset + n > m_miniStream.size()) throw Damaged{};
        std::memcpy(data.data() + pos, m_miniStream.constData() + offset, size_t(n));
        pos += n;
    }
    return data;
}

// The entries directly in the root storage: a tree through left, right and
// child links, walked with a guard against links that loop.
QList<quint32> CompoundFile::rootChildren() const {
    QList<quint32> found, pending{m_entries.first().child};
    QSet<quint32> seen;
    while (!pending.isEmpty()) {
        const quint32 id = pending.takeLast();
        if (id == NoStream) continue;
        if (id >= quint32(m_entries.size()) || seen.contains(id)) throw Damaged{};
        seen.insert(id);
        found.append(id);
        pending.append(m_entries.at(id).left);
        pending.append(m_entries.at(id).right);
    }
    return found;
}

QStringList CompoundFile::rootStreams() const {
    QStringList names;
    try {
        for (quint32 id : rootChildren())
            if (m_entries.at(id).type == 2) names.append(m_entries.at(id).name);
    } catch (const Damaged&) {
    }
    return names;
}

CompoundFile::Status CompoundFile::readStream(const QString& name, QByteArray* out, qint64 maxBytes) {
    out->clear();
    try {
        for (quint32 id : rootChildren()) {
            const Entry& e = m_entries.at(id);
            if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            if (e.size > quint64(maxBytes)) return Status::TooLarge;
            if (e.size > quint64(m_fileSize)) return Status::Damaged;
            *out = e.size < m_miniCutoff ? readMiniChain(e.start, qint64(e.size))
                                         : readChain(e.start, qint64(e.size));
            return Status::Ok;
        }
    } catch (const Damaged&) {
        out->clear();
    }
    return Status::Damaged;
}
