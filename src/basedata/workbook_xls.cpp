// The .xls side of the workbook reader: the "Workbook" stream of a compound
// file holds BIFF8 records. The workbook globals give the shared strings,
// the number formats of the cell styles (to tell date cells) and where the
// first sheet's records start; the sheet's cell records give the values. A
// formula cell gives the result stored with it (a number, a boolean, an
// error, or the text of the STRING record that follows it). Every record,
// string and index is checked against the stream.
#include "compoundfile.h"
#include "workbook_internal.h"

#include <QHash>
#include <QtEndian>

#include <cstring>
#include <map>

namespace WorkbookReader {
namespace {
constexpr int MaxColumns = 16384;

enum RecordType : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Continue = 0x003C,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Format = 0x041E,
    Xf = 0x00E0,
    Sst = 0x00FC,
    BoundSheet = 0x0085,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    BoolErr = 0x0205,
    Formula = 0x0006,
    String = 0x0207,
};

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
double f64(const char* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, perhaps
// divided by 100.
double rkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100.0 : v;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

struct Record {
    quint16 type = 0;
    const char* data = nullptr;
    qsizetype size = 0;
};

// The records of the stream, one after the other.
class Records {
  public:
    explicit Records(const QByteArray& stream) : m_stream(stream) {}

    bool atEnd() const { return m_pos >= m_stream.size(); }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_stream.size(); }
    void seek(qsizetype pos) {
        if (pos < 0 || pos >= m_stream.size()) fail(brokenWorkbook());
        m_pos = pos;
    }
    Record next() {
        const Record r = peek(m_pos);
        m_pos += 4 + r.size;
        return r;
    }
    // The CONTINUE records that follow, which carry on the last record's data.
    QList<QByteArrayView> continuations() {
        QList<QByteArrayView> parts;
        while (m_pos + 4 <= m_stream.size() && u16(m_stream.constData() + m_pos) == Continue) {
            const Record r = next();
            parts.append(QByteArrayView(r.data, r.size));
        }
        return parts;
    }

  private:
    Record peek(qsizetype pos) const {
        if (pos + 4 > m_stream.size()) fail(brokenWorkbook());
        const char* p = m_stream.constData() + pos;
        Record r{u16(p), p + 4, u16(p + 2)};
        if (pos + 4 + r.size > m_stream.size()) fail(brokenWorkbook());
        return r;
    }

    const QByteArray& m_stream;
    qsizetype m_pos = 0;
};

// Data carried on over a record and its CONTINUE records. Plain fields run
// on across the cut; the characters of a string start each following part
// with a byte telling whether they are one or two bytes wide.
class Segments {
  public:
    explicit Segments(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    bool atEnd() {
        while (m_part < m_parts.size() && m_off >= m_parts[m_part].size()) {
            ++m_part;
            m_off = 0;
        }
        return m_part >= m_parts.size();
    }
    quint8 byte() {
        if (atEnd()) fail(brokenWorkbook());
        return quint8(m_parts[m_part][m_off++]);
    }
    quint16 word() {
        const quint16 lo = byte();
        return quint16(lo | (quint16(byte()) << 8));
    }
    quint32 dword() {
        const quint32 lo = word();
        return lo | (quint32(word()) << 16);
    }
    void skip(qint64 n) {
        while (n > 0) {
            if (atEnd()) fail(brokenWorkbook());
            const qint64 take = qMin<qint64>(n, m_parts[m_part].size() - m_off);
            m_off += take;
            n -= take;
        }
    }
    // `count` characters, the first of them `wide` or not; kept only when
    // `keep` (a string beyond the cell limit is passed over).
    QString chars(int count, bool wide, bool keep) {
        QString text;
        if (keep) text.reserve(count);
        while (count > 0) {
            if (m_part < m_parts.size() && m_off >= m_parts[m_part].size()) {
                // The characters go on in the next part, after its width byte.
                ++m_part;
                m_off = 0;
                wide = byte() & 1;
            }
            if (m_part >= m_parts.size()) fail(brokenWorkbook());
            const QByteArrayView part = m_parts[m_part];
            const qsizetype width = wide ? 2 : 1;
            const int take = int(qMin<qsizetype>(count, (part.size() - m_off) / width));
            if (take == 0) fail(brokenWorkbook());
            const char* p = part.data() + m_off;
            if (keep) {
                if (wide) {
                    for (int i = 0; i < take; ++i)
                        text.append(QChar(u16(p + 2 * i)));
                } else {
                    text.append(QLatin1StringView(p, take));
                }
            }
            m_off += take * width;
            count -= take;
        }
        return text;
    }

  private:
    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_off = 0;
};

// A string of the cell: its text, or overlong when it exceeds the limit.
struct CellString {
    QString text;
    bool overlong = false;
};

// An XLUnicodeString: a 16-bit count, a flags byte, the characters.
CellString unicodeString(Segments& s) {
    const quint16 count = s.word();
    const quint8 flags = s.byte();
    const bool overlong = count > Workbook::MaxCellChars;
    return {s.chars(count, flags & 1, !overlong), overlong};
}

class XlsReader {
  public:
    XlsReader(const QByteArray& stream, WorkbookTable* table, Budget* budget)
        : m_records(stream), m_table(table), m_budget(budget) {}

    void read() {
        readGlobals();
        if (m_firstSheet < 0) fail(QStringLiteral("工作簿中没有工作表。"));
        m_records.seek(m_firstSheet);
        readSheet();
    }

  private:
    void readGlobals() {
        const Record bof = m_records.next();
        if (bof.type == 0x0009 || bof.type == 0x0209 || bof.type == 0x0409) fail(unsupportedFormat());
        if (bof.type != Bof || bof.size < 4) fail(brokenWorkbook());
        // BIFF5 (Excel 5.0/95) has another layout of strings and records.
        if (u16(bof.data) != 0x0600) fail(unsupportedFormat());
        if (u16(bof.data + 2) != 0x0005) fail(brokenWorkbook());
        for (;;) {
            if (m_records.atEnd()) fail(brokenWorkbook());
            const Record r = m_records.next();
            m_budget->progress(m_records.pos(), m_records.size());
            switch (r.type) {
            case Eof:
                return;
            case FilePass:
                fail(passwordProtected());
            case DateMode:
                if (r.size < 2) fail(brokenWorkbook());
                m_date1904 = u16(r.data) != 0;
                break;
            case Format: {
                if (r.size < 2) fail(brokenWorkbook());
                Segments s({QByteArrayView(r.data + 2, r.size - 2)});
                m_dateFormats.insert(u16(r.data), isDateFormatCode(unicodeString(s).text));
                break;
            }
            case Xf:
                if (r.size < 4) fail(brokenWorkbook());
                if (m_xfFormats.size() >= 65536) fail(brokenWorkbook());
                m_xfFormats.append(u16(r.data + 2));
                break;
            case Sst: {
                QList<QByteArrayView> parts{QByteArrayView(r.data, r.size)};
                parts.append(m_records.continuations());
                readSharedStrings(Segments(std::move(parts)));
                break;
            }
            case BoundSheet:
                if (r.size < 6) fail(brokenWorkbook());
                if (m_firstSheet < 0) m_firstSheet = qsizetype(u32(r.data));
                break;
            default:
                break;
            }
        }
    }

    // The shared strings: each counts as a cell of the budget and its text
    // as kept text. Rich-text runs and phonetic data are passed over.
    void readSharedStrings(Segments s) {
        s.skip(4); // the number of references
        const quint32 unique = s.dword();
        for (quint32 i = 0; i < unique && !s.atEnd(); ++i) {
            const quint16 count = s.word();
            const quint8 flags = s.byte();
            const quint32 runs = (flags & 0x08) ? s.word() : 0;
            const quint32 extra = (flags & 0x04) ? s.dword() : 0;
            const bool overlong = count > Workbook::MaxCellChars;
            QString text = s.chars(count, flags & 1, !overlong);
            s.skip(qint64(runs) * 4 + extra);
            m_budget->keepCells(1);
            m_budget->keepText(text.size());
            m_shared.append({m_table->keep(text), overlong});
        }
    }

    bool isDateStyle(quint16 xf) const {
        if (xf >= m_xfFormats.size()) return false;
        const int format = m_xfFormats.at(xf);
        const auto custom = m_dateFormats.constFind(format);
        return custom != m_dateFormats.constEnd() ? *custom : isBuiltInDateFormat(format);
    }

    QString numberCell(double v, quint16 xf) const {
        return isDateStyle(xf) ? serialDateText(v, m_date1904) : numberText(v);
    }

    struct Row {
        QList<WorkbookTable::TextRef> cells;
    };
    // A shared string, kept once in the table; its cells refer to it.
    struct SharedString {
        WorkbookTable::TextRef text = 0;
        bool overlong = false;
    };

    // The row of a cell, padded up to the cell's column.
    Row& padded(quint16 row, quint16 column) {
        if (column >= MaxColumns) fail(brokenWorkbook());
        Row& r = m_rows[row];
        if (r.cells.size() <= column) {
            m_budget->keepCells(column + 1 - r.cells.size());
            while (r.cells.size() <= column)
                r.cells.append(0);
        }
        return r;
    }
    void setCell(quint16 row, quint16 column, const SharedString& value) {
        Row& r = padded(row, column);
        if (value.overlong) failOverlong(row + 1, column);
        m_budget->keepText(WorkbookTable::length(value.text));
        r.cells[column] = value.text;
    }
    void setCell(quint16 row, quint16 column, const CellString& value) {
        Row& r = padded(row, column);
        if (value.overlong) failOverlong(row + 1, column);
        // Counted before it is kept, so the budget bounds what is kept.
        m_budget->keepText(value.text.size());
        r.cells[column] = m_table->keep(value.text);
    }
    void setCell(quint16 row, quint16 column, const QString& text) { setCell(row, column, CellString{text}); }

    void readSheet() {
        const Record bof = m_records.next();
        if (bof.type != Bof) fail(brokenWorkbook());
        int depth = 1; // charts embedded in the sheet bring their own BOF and EOF
        struct Pending {
            bool waiting = false;
            quint16 row = 0, column = 0;
        } pending; // a formula whose text result follows in a STRING record
        while (depth > 0) {
            if (m_records.atEnd()) fail(brokenWorkbook());
            const Record r = m_records.next();
            m_budget->progress(m_records.pos(), m_records.size());
            if (r.type == Bof) {
                ++depth;
                continue;
            }
            if (r.type == Eof) {
                --depth;
                continue;
            }
            if (depth != 1) continue;
            const bool cell = r.type == Number || r.type == Rk || r.type == MulRk || r.type == LabelSst ||
                              r.type == Label || r.type == RString || r.type == BoolErr || r.type == Formula;
            if (cell) {
                pending.waiting = false;
                if (r.size < 6) fail(brokenWorkbook());
            }
            const quint16 row = cell ? u16(r.data) : 0;
            const quint16 column = cell ? u16(r.data + 2) : 0;
            const quint16 xf = cell ? u16(r.data + 4) : 0;
            switch (r.type) {
            case Number:
                if (r.size < 14) fail(brokenWorkbook());
                setCell(row, column, numberCell(f64(r.data + 6), xf));
                break;
            case Rk:
                if (r.size < 10) fail(brokenWorkbook());
                setCell(row, column, numberCell(rkValue(u32(r.data + 6)), xf));
                break;
            case MulRk: {
                // The first column, then a style and a number per cell, then the last column.
                const qsizetype count = (r.size - 6) / 6;
                if (r.size < 12 || (r.size - 6) % 6 != 0 || u16(r.data + r.size - 2) != column + count - 1)
                    fail(brokenWorkbook());
                for (qsizetype i = 0; i < count; ++i) {
                    const char* p = r.data + 4 + 6 * i;
                    setCell(row, quint16(column + i), numberCell(rkValue(u32(p + 2)), u16(p)));
                }
                break;
            }
            case LabelSst: {
                if (r.size < 10) fail(brokenWorkbook());
                const quint32 index = u32(r.data + 6);
                if (index >= quint32(m_shared.size())) fail(brokenWorkbook());
                setCell(row, column, m_shared.at(index));
                break;
            }
            case Label:
            case RString: {
                QList<QByteArrayView> parts{QByteArrayView(r.data + 6, r.size - 6)};
                parts.append(m_records.continuations());
                Segments s(std::move(parts));
                setCell(row, column, unicodeString(s));
                break;
            }
            case BoolErr:
                if (r.size < 8) fail(brokenWorkbook());
                if (r.data[7])
                    setCell(row, column, errorText(quint8(r.data[6])));
                else
                    setCell(row, column, r.data[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case Formula: {
                if (r.size < 20) fail(brokenWorkbook());
                const char* value = r.data + 6;
                if (u16(value + 6) != 0xFFFF) {
                    setCell(row, column, numberCell(f64(value), xf));
                    break;
                }
                switch (quint8(value[0])) {
                case 0: // text, in the STRING record that follows
                    pending = {true, row, column};
                    break;
                case 1:
                    setCell(row, column, value[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case 2:
                    setCell(row, column, errorText(quint8(value[2])));
                    break;
                default: // an empty text
                    break;
                }
                break;
            }
            case String: {
                QList<QByteArrayView> parts{QByteArrayView(r.data, r.size)};
                parts.append(m_records.continuations());
                Segments s(std::move(parts));
                const CellString text = unicodeString(s);
                if (pending.waiting) setCell(pending.row, pending.column, text);
                pending.waiting = false;
                break;
            }
            default:
                break;
            }
        }
        TableBuilder builder(m_table, m_budget);
        for (auto& [number, row] : m_rows)
            builder.addRow(int(number) + 1, std::move(row.cells), true);
    }

    Records m_records;
    WorkbookTable* m_table;
    Budget* m_budget;
    bool m_date1904 = false;
    QHash<int, bool> m_dateFormats; // format id -> shows a date
    QList<quint16> m_xfFormats;     // cell style -> format id
    QList<SharedString> m_shared;
    qsizetype m_firstSheet = -1;
    std::map<quint16, Row> m_rows;
};
} // namespace

void readXls(const QString& path, WorkbookTable* table, Budget* budget) {
    CompoundFile file;
    if (file.open(path) != CompoundFile::Status::Ok) fail(brokenWorkbook());
    const QStringList streams = file.rootStreams();
    const auto has = [&](const char* name) {
        return streams.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    if (!has("Workbook")) {
        if (has("EncryptedPackage")) fail(passwordProtected()); // an .xlsx with a password
        if (has("Book")) fail(unsupportedFormat());             // Excel 5.0/95
        fail(brokenWorkbook());
    }
    QByteArray stream;
    switch (file.readStream(QStringLiteral("Workbook"), &stream, Workbook::MaxFileBytes)) {
    case CompoundFile::Status::Ok:
        break;
    case CompoundFile::Status::TooLarge:
        fail(fileTooLarge());
    case CompoundFile::Status::Damaged:
        fail(brokenWorkbook());
    }
    XlsReader(stream, table, budget).read();
}

} // namespace WorkbookReader
