/*
 * Builds zip packages through libzip in which each entry comes from a callback source. The bytes
 * of a part are produced on demand from its head, repeated unit and tail while zip_close reads and
 * deflates them. writeGeneratedWorkbook puts fixed workbook and relationship parts in front of a
 * sheet part. writeInlineWorkbook builds a sheet whose repeated unit is one row of cells.
 * PeakMemory reads the kernel's resident-size figures from /proc/self/status before and after a
 * stretch of work.
 */
#include "generatedpackage.h"

#include <QFile>

#include <zip.h>

#include <cstring>

namespace {
// A part made of a head, a unit repeated many times and a tail, produced
// while the package is written so that no part is ever whole in memory.
struct Generated {
    QByteArray head, unit, tail;
    qint64 repeat = 0;
    // The read position within the whole part; the next byte fill hands out.
    qint64 pos = 0;
    // The error that libzip reads back through ZIP_SOURCE_ERROR.
    zip_error_t error;

    // For example, a head of 5 bytes, a unit of 3 repeated 4 times and a tail of 2 give 19.
    qint64 size() const { return head.size() + unit.size() * repeat + tail.size(); }
    // Copies up to len bytes, one piece at a time. Each piece lies within the head, within one
    // copy of the unit, or within the tail. It returns less than len only at the end of the part,
    // and 0 once pos reaches size().
    qint64 fill(char* out, qint64 len) {
        qint64 n = 0;
        while (n < len && pos < size()) {
            const qint64 body = unit.size() * repeat;
            const char* from;
            qint64 avail;
            if (pos < head.size()) {
                from = head.constData() + pos;
                avail = head.size() - pos;
            } else if (pos < head.size() + body) {
                // With a head of 5 bytes and unit "abc" repeated 4 times, pos 9 gives at = 4 % 3 =
                // 1 and avail = min(2, 17 - 9) = 2, so "bc" is copied.
                const qint64 at = (pos - head.size()) % unit.size();
                from = unit.constData() + at;
                // Avail is capped at what is left of the body, so a piece never runs past the last
                // repeat into the tail.
                avail = qMin(unit.size() - at, head.size() + body - pos);
            } else {
                const qint64 at = pos - head.size() - body;
                from = tail.constData() + at;
                avail = tail.size() - at;
            }
            const qint64 take = qMin(avail, len - n);
            std::memcpy(out + n, from, size_t(take));
            n += take;
            pos += take;
        }
        return n;
    }
};

zip_int64_t generate(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* g = static_cast<Generated*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Each open starts the part again from its first byte.
        g->pos = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return g->fill(static_cast<char*>(data), qint64(len));
    case ZIP_SOURCE_CLOSE:
        return 0;
    // Only the size is reported, so libzip knows the uncompressed length before it reads.
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(g->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&g->error, data, len);
    // Once zip_source_function succeeds, the source owns g, and this is where it is deleted.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&g->error);
        delete g;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Only these commands are supported: the source is read in order and cannot seek or be
        // written.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

bool writeGeneratedPackage(const QString& path, const QList<GeneratedPart>& parts) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const GeneratedPart& p : parts) {
        auto* g = new Generated{p.head, p.unit, p.tail, p.repeat, 0, {}};
        zip_error_init(&g->error);
        zip_source_t* s = zip_source_function(z, generate, g);
        // The source was not made, so g is still owned here and is deleted by hand. zip_discard
        // drops the archive without writing it.
        if (!s) {
            delete g;
            zip_discard(z);
            return false;
        }
        const zip_int64_t index = zip_file_add(z, p.name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive did not take the source, so it is freed here, which sends
            // ZIP_SOURCE_FREE and deletes g.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        // Deflate at level 9, so a long run of one repeated unit packs to a small fraction of its
        // size.
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // Every part is generated and compressed only now, part by part.
    return zip_close(z) == 0;
}

const QByteArray GeneratedWorkbookXml =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray GeneratedWorkbookRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"x/worksheet\"/>"
    "<Relationship Id=\"rId2\" Target=\"sharedStrings.xml\" Type=\"x/sharedStrings\"/></Relationships>";

bool writeGeneratedWorkbook(const QString& path, const GeneratedPart& sheet,
                            const QList<GeneratedPart>& more) {
    QList<GeneratedPart> parts{{QStringLiteral("xl/workbook.xml"), GeneratedWorkbookXml},
                               {QStringLiteral("xl/_rels/workbook.xml.rels"), GeneratedWorkbookRels}};
    GeneratedPart s = sheet;
    // The default name matches the target named in GeneratedWorkbookRels.
    if (s.name.isEmpty()) s.name = QStringLiteral("xl/worksheets/sheet1.xml");
    parts << s << more;
    return writeGeneratedPackage(path, parts);
}

bool writeInlineWorkbook(const QString& path, const QStringList& titles, qint64 rows, int columns,
                         const QString& text) {
    const auto cell = [](const QString& t) {
        // Escaped so that <, >, & and quotes in a title or text stay text inside the XML.
        return "<c t=\"inlineStr\"><is><t>" + t.toHtmlEscaped().toUtf8() + "</t></is></c>";
    };
    QByteArray head = "<worksheet><sheetData><row>";
    for (const QString& t : titles)
        head += cell(t);
    head += "</row>";
    QByteArray row = "<row>";
    for (int c = 0; c < columns; ++c)
        row += cell(text);
    row += "</row>";
    // A sheet part with no name takes the default name. The title row is the head, one row of
    // cells is the unit repeated rows times, and the tail closes the sheet.
    return writeGeneratedWorkbook(path, {{}, head, row, rows, "</sheetData></worksheet>"});
}

namespace {
long statusKb(const QByteArray& key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

PeakMemory::PeakMemory() {
    // "5" resets the high-water mark (VmHWM) to the current resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the reset fails, VmHWM still holds an older peak and growth would be overstated, so the
    // measurement is marked invalid.
    m_valid = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    m_startKb = statusKb("VmRSS");
    m_valid = m_valid && m_startKb >= 0;
}

long PeakMemory::growthKb() const {
    // For example, a start of 100000 and a peak of 150000 give 50000. If the status file cannot be
    // read, peakKb is -1 and the result is negative.
    return peakKb() - m_startKb;
}

long PeakMemory::peakKb() const {
    return statusKb("VmHWM");
}
