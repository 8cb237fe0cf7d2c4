// The .xlsx side of the workbook reader: the parts that hold cells (the
// workbook and its relationships, the shared strings, the styles and the
// first sheet) are streamed from the package in slices; no part is read into
// memory whole and parts without cells (comments, drawings) are never opened.
// A part is read up to Workbook::MaxPartBytes unpacked (its declared size is
// checked before it is opened, the bytes it gives while it is read) and its
// elements nest at most Workbook::MaxDepth deep: the XML parser keeps every
// open element, so deep nesting would cost memory however small the file.
#include "workbook_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

namespace WorkbookReader {
namespace {
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// Bytes read from a part for one token of XML. Any token of a real workbook
// is far smaller (a cell's text of MaxCellChars characters takes at most
// ~330 KB even written as character references); the parser keeps a token
// whole in memory, so a longer one is refused.
constexpr qint64 MaxTokenBytes = 2 * 1024 * 1024;
// A run of character data longer than this is cut (the rest skipped up to
// the next tag) and the text it belongs to is marked overlong, so a cell's
// huge text costs neither memory nor the whole file.
constexpr qint64 MaxTextRunBytes = 512 * 1024;
constexpr qint64 SliceBytes = 64 * 1024;

// The bytes read so far and in all, over every part the reader opens.
struct PartProgress {
    Budget* budget = nullptr;
    qint64 done = 0;
    qint64 total = 0;
};

// Drops the tail of over-long character data between tags. It follows the
// bytes as they are fed: inside a tag (after '<') nothing is cut; outside,
// once a run exceeds MaxTextRunBytes, the bytes are dropped from the next
// character boundary that is not inside an entity reference up to the next
// '<'. Works on any ASCII-compatible encoding of the markup.
class TextRunCutter {
  public:
    // Appends the bytes to keep to `out`.
    void filter(const char* data, qsizetype n, QByteArray* out) {
        out->reserve(out->size() + n);
        for (qsizetype i = 0; i < n; ++i) {
            const uchar b = uchar(data[i]);
            if (m_skipping) {
                if (b != '<') continue;
                m_skipping = false;
            }
            if (b == '<') {
                m_inTag = true;
                m_run = 0;
                m_inEntity = false;
            } else if (m_inTag) {
                if (b == '>') m_inTag = false;
            } else {
                ++m_run;
                if (b == '&') m_inEntity = true;
                if (m_run > MaxTextRunBytes && !m_inEntity && (b < 0x80 || b >= 0xC0)) {
                    m_skipping = true;
                    m_cut = true;
                    continue;
                }
                if (b == ';') m_inEntity = false;
            }
            out->append(char(b));
        }
    }
    // Whether a run was cut since the last call.
    bool takeCut() { return std::exchange(m_cut, false); }

  private:
    bool m_inTag = false;
    bool m_inEntity = false;
    bool m_skipping = false;
    bool m_cut = false;
    qint64 m_run = 0;
};

// One XML part of the package, parsed as it is read.
class XmlPart {
  public:
    XmlPart(zip_t* zip, const QString& name, PartProgress* progress) : m_progress(progress) {
        if (!zip) return;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > quint64(Workbook::MaxPartBytes))
            fail(partTooLarge());
        m_file = zip_fopen(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (!m_file) fail(brokenWorkbook());
    }
    ~XmlPart() {
        if (m_file) zip_fclose(m_file);
    }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    QXmlStreamReader xml;

    // The next token; false at the end of the document. Malformed XML fails.
    bool next() {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::Invalid &&
                xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                if (m_sinceToken > MaxTokenBytes) fail(dataTooLong(MaxTokenBytes));
                feed();
                continue;
            }
            if (t == QXmlStreamReader::Invalid) {
                // A part without any content reads as an empty document.
                if (m_fed == 0 && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) return false;
                fail(brokenWorkbook());
            }
            m_sinceToken = 0;
            if (t == QXmlStreamReader::StartElement) {
                if (++m_depth > Workbook::MaxDepth) fail(nestedTooDeep());
            } else if (t == QXmlStreamReader::EndElement) {
                --m_depth;
            }
            if (m_cutter.takeCut()) {
                // Only the text of a cell may be cut; anything else this long
                // is no workbook.
                if (!m_collecting) fail(dataTooLong(MaxTextRunBytes));
                m_textCut = true;
            }
            return t != QXmlStreamReader::EndDocument;
        }
    }

    // Reads up to the end of the current element. Its text: all character
    // data, or with `rich` only that of its <t> runs without the phonetic
    // guides (<rPh>) East Asian workbooks add. A text beyond MaxCellChars is
    // not kept: *overlong is set and the text is empty.
    QString elementText(bool rich, bool* overlong) {
        QString text;
        bool tooLong = false;
        int depth = 0, phonetic = 0, runs = 0;
        m_collecting = true;
        m_textCut = false;
        while (next()) {
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t"))
                    ++runs;
            } else if (xml.isEndElement()) {
                if (depth == 0) break;
                --depth;
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (xml.name() == QLatin1String("t"))
                    --runs;
            } else if (xml.isCharacters() && (!rich || (runs > 0 && phonetic == 0)) && !tooLong) {
                if (text.size() + xml.text().size() > Workbook::MaxCellChars) {
                    tooLong = true;
                    text.clear();
                } else {
                    text += xml.text();
                }
            }
        }
        m_collecting = false;
        if (std::exchange(m_textCut, false)) tooLong = true;
        if (tooLong) text.clear();
        if (overlong) *overlong = tooLong;
        return text;
    }

    // Reads up to the end of the current element, keeping nothing.
    void skipElement() {
        int depth = 0;
        m_collecting = true;
        while (next()) {
            if (xml.isStartElement())
                ++depth;
            else if (xml.isEndElement() && depth-- == 0)
                break;
        }
        m_collecting = false;
        m_textCut = false;
    }

  private:
    void feed() {
        char buffer[SliceBytes];
        const zip_int64_t n = m_file ? zip_fread(m_file, buffer, sizeof buffer) : 0;
        if (n < 0) fail(brokenWorkbook());
        if (n == 0) {
            m_eof = true;
            return;
        }
        m_fed += n;
        // The declared size may be false: what the part gives counts.
        if (m_fed > Workbook::MaxPartBytes) fail(partTooLarge());
        QByteArray kept;
        m_cutter.filter(buffer, qsizetype(n), &kept);
        // Skipped bytes cost no memory: only what the parser holds counts.
        m_sinceToken += kept.size();
        xml.addData(kept);
        if (m_progress->budget) {
            m_progress->done += n;
            m_progress->budget->progress(m_progress->done, m_progress->total);
        }
    }

    PartProgress* m_progress;
    zip_file_t* m_file = nullptr;
    TextRunCutter m_cutter;
    bool m_eof = false;
    bool m_collecting = false;
    bool m_textCut = false;
    qint64 m_fed = 0;
    qint64 m_sinceToken = 0;
    int m_depth = 0;
};

class XlsxReader {
  public:
    XlsxReader(const QString& path, Budget* budget) : m_budget(budget) {
        m_progress.budget = budget;
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_zip) fail(brokenWorkbook());
    }
    ~XlsxReader() {
        if (m_zip) zip_discard(m_zip);
    }
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    void read(WorkbookTable* table) {
        m_table = table;
        refuseOtherPackages();
        m_progress.total = sizeOrZero(QStringLiteral("xl/workbook.xml")) +
                           sizeOrZero(QStringLiteral("xl/_rels/workbook.xml.rels"));
        const QString sheetPath = firstSheetPath();
        const QString sharedPath =
            m_sharedStringsPath.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPath;
        const QString stylesPath = m_stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : m_stylesPath;
        m_progress.total += sizeOrZero(sharedPath) + sizeOrZero(stylesPath) + sizeOrZero(sheetPath);
        readSharedStrings(sharedPath);
        readStyles(stylesPath);
        readSheet(sheetPath, table);
    }

  private:
    // The uncompressed size of a part, or -1 when it is missing.
    qint64 partSize(const QString& name) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) != 0) return -1;
        return (st.valid & ZIP_STAT_SIZE) ? qint64(qMin(st.size, quint64(1) << 50)) : 0;
    }

    qint64 sizeOrZero(const QString& name) { return qMax<qint64>(0, partSize(name)); }

    // An OpenDocument spreadsheet or a binary workbook is a package too, but
    // not one this reader understands.
    void refuseOtherPackages() {
        if (partSize(QStringLiteral("mimetype")) > 0) {
            zip_file_t* f = zip_fopen(m_zip, "mimetype", 0);
            char head[64] = {};
            const zip_int64_t n = f ? zip_fread(f, head, sizeof head - 1) : -1;
            if (f) zip_fclose(f);
            if (n > 0 && QByteArray(head, int(n)).startsWith("application/vnd.oasis.opendocument"))
                fail(unsupportedFormat());
        }
        if (partSize(QStringLiteral("xl/workbook.xml")) < 0 &&
            partSize(QStringLiteral("xl/workbook.bin")) >= 0)
            fail(unsupportedFormat());
    }

    // A part to parse; a missing optional part reads as an empty document.
    std::unique_ptr<XmlPart> open(const QString& name, bool required) {
        const qint64 size = partSize(name);
        if (size < 0) {
            if (required) fail(brokenWorkbook());
            return std::make_unique<XmlPart>(nullptr, name, &m_progress);
        }
        return std::make_unique<XmlPart>(m_zip, name, &m_progress);
    }

    // Resolves a relationship target against the folder "xl/".
    static QString resolve(const QString& target) {
        if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }

    // The first sheet in workbook order, through the workbook's relationships.
    QString firstSheetPath() {
        QString rid;
        {
            const auto wb = open(QStringLiteral("xl/workbook.xml"), true);
            QXmlStreamReader& xml = wb->xml;
            while (wb->next()) {
                if (!xml.isStartElement()) continue;
                if (xml.name() == QLatin1String("workbookPr")) {
                    const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
                    m_date1904 =
                        v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                } else if (xml.name() == QLatin1String("sheet") && rid.isEmpty()) {
                    for (const QXmlStreamAttribute& a : xml.attributes())
                        if (a.name() == QLatin1String("id")) rid = a.value().toString();
                }
            }
        }
        if (rid.isEmpty()) fail(QStringLiteral("工作簿中没有工作表。"));

        QString sheet;
        const auto rels = open(QStringLiteral("xl/_rels/workbook.xml.rels"), true);
        QXmlStreamReader& xml = rels->xml;
        while (rels->next()) {
            if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = resolve(a.value(QLatin1String("Target")).toString());
            const QString type = a.value(QLatin1String("Type")).toString();
            if (a.value(QLatin1String("Id")) == rid) sheet = target;
            if (type.endsWith(QLatin1String("/sharedStrings"))) m_sharedStringsPath = target;
            if (type.endsWith(QLatin1String("/styles"))) m_stylesPath = target;
        }
        if (sheet.isEmpty()) fail(brokenWorkbook());
        return sheet;
    }

    // Every shared string is kept in the table (cells that use it refer to
    // it): each counts as a cell of the budget and its text as kept text.
    void readSharedStrings(const QString& path) {
        const auto part = open(path, false);
        while (part->next()) {
            if (!part->xml.isStartElement() || part->xml.name() != QLatin1String("si")) continue;
            bool overlong = false;
            const QString s = part->elementText(true, &overlong);
            m_budget->keepCells(1);
            m_budget->keepText(s.size());
            if (overlong) m_overlongShared.insert(m_shared.size());
            m_shared.append(m_table->keep(s));
        }
    }

    void readStyles(const QString& path) {
        const auto part = open(path, false);
        QXmlStreamReader& xml = part->xml;
        QSet<int> customDates;
        bool inCellXfs = false;
        while (part->next()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellXfs = false;
            if (!xml.isStartElement()) continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                if (isDateFormatCode(a.value(QLatin1String("formatCode")).toString()))
                    customDates.insert(a.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                if (m_dateStyles.size() >= MaxColumns * 4) fail(brokenWorkbook());
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles.append(customDates.contains(id) || isBuiltInDateFormat(id));
            }
        }
    }

    // "BC12" -> column 54 (0-based) and row 12; returns false when malformed.
    static bool parseRef(QStringView ref, int* column, int* row) {
        int c = 0, i = 0;
        while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
            c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
            if (c > MaxColumns) return false;
            ++i;
        }
        if (i == 0) return false;
        bool ok = false;
        const int r = ref.mid(i).toInt(&ok);
        if (!ok || r < 1 || r > MaxRows) return false;
        *column = c - 1;
        *row = r;
        return true;
    }

    // The shared string a cell's value names.
    WorkbookTable::TextRef sharedText(const QString& value, bool* overlong) const {
        bool ok = false;
        const int i = value.toInt(&ok);
        if (!ok || i < 0 || i >= m_shared.size()) fail(brokenWorkbook());
        if (m_overlongShared.contains(i)) *overlong = true;
        return m_shared.at(i);
    }

    QString cellText(const QString& type, int style, const QString& value) const {
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (!dt.isValid()) return value;
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok) return value;
            if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style))
                return serialDateText(v, m_date1904);
            return numberText(v);
        }
        return value; // "str" (a formula's text), "e" (an error) as written
    }

    struct Row {
        int number = 0;
        QList<WorkbookTable::TextRef> cells;
        int nextColumn = 0; // the column of a following cell without a reference
    };

    void readSheet(const QString& path, WorkbookTable* table) {
        TableBuilder builder(table, m_budget);
        const auto part = open(path, true);
        QXmlStreamReader& xml = part->xml;
        Row row;
        int lastRow = 0;
        bool inRow = false;
        while (part->next()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
                builder.addRow(row.number, std::move(row.cells));
                row = Row();
                inRow = false;
                continue;
            }
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("row")) {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                bool ok = true;
                const int number = r.isEmpty() ? lastRow + 1 : r.toInt(&ok);
                if (!ok || number <= lastRow || number > MaxRows) fail(brokenWorkbook());
                lastRow = number;
                row = Row();
                row.number = number;
                inRow = true;
            } else if (xml.name() == QLatin1String("c") && inRow) {
                readCell(*part, &row);
            }
        }
    }

    void readCell(XmlPart& part, Row* row) {
        const QXmlStreamAttributes a = part.xml.attributes();
        // A cell without a reference follows the one before it; either way
        // the column stays within the sheet.
        int column = row->nextColumn, number = row->number;
        const QStringView ref = a.value(QLatin1String("r"));
        if (!ref.isEmpty() && (!parseRef(ref, &column, &number) || number != row->number))
            fail(brokenWorkbook());
        if (column >= MaxColumns) fail(brokenWorkbook());
        row->nextColumn = column + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
        QString text;
        // A shared string is kept once, in the table; its cells refer to it.
        WorkbookTable::TextRef shared = 0;
        bool isShared = false, overlong = false;
        while (part.next()) {
            if (part.xml.isEndElement()) break; // </c>
            if (!part.xml.isStartElement()) continue;
            if (part.xml.name() == QLatin1String("v")) {
                const QString value = part.elementText(false, &overlong);
                isShared = false;
                text.clear();
                if (overlong) continue;
                isShared = type == QLatin1String("s");
                if (isShared)
                    shared = sharedText(value, &overlong);
                else
                    text = cellText(type, style, value);
            } else if (part.xml.name() == QLatin1String("is")) {
                isShared = false;
                text = part.elementText(true, &overlong);
            } else {
                part.skipElement(); // <f>, <extLst>
            }
        }
        if (overlong) failOverlong(row->number, column);
        const qsizetype length = isShared ? WorkbookTable::length(shared) : text.size();
        if (length == 0) return;
        m_budget->keepText(length);
        while (row->cells.size() <= column)
            row->cells.append(0);
        row->cells[column] = isShared ? shared : m_table->keep(text);
    }

    zip_t* m_zip = nullptr;
    Budget* m_budget;
    PartProgress m_progress;
    bool m_date1904 = false;
    QString m_sharedStringsPath, m_stylesPath;
    WorkbookTable* m_table = nullptr;
    QList<WorkbookTable::TextRef> m_shared;
    QSet<qsizetype> m_overlongShared;
    QList<bool> m_dateStyles;
};
} // namespace

void readXlsx(const QString& path, WorkbookTable* table, Budget* budget) {
    XlsxReader(path, budget).read(table);
}

} // namespace WorkbookReader
