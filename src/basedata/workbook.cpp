#include "workbook.h"

#include "db/text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace {
// Limits that keep a hostile file from exhausting memory: the largest part
// of a workbook read into memory, the largest sheet and the most cells kept.
constexpr qint64 MaxPartBytes = 512LL * 1024 * 1024;
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr qint64 MaxCells = 16LL * 1024 * 1024;

// A failure while reading; caught once at the top and turned into the message.
struct ReadFailure {
    QString reason;
};

[[noreturn]] void fail(const QString& reason) {
    throw ReadFailure{reason};
}

QString brokenWorkbook() {
    return QStringLiteral("文件已损坏或不是有效的Excel工作簿。");
}

// Collects rows: skips empty ones, takes the first non-empty one as titles
// and keeps the total number of cells within bounds.
class TableBuilder {
  public:
    explicit TableBuilder(WorkbookTable* table) : m_table(table) {}

    void addRow(int number, QStringList cells) {
        while (!cells.isEmpty() && Text::trim(cells.last()).isEmpty())
            cells.removeLast();
        if (cells.isEmpty()) return;
        m_cells += cells.size();
        if (m_cells > MaxCells) fail(QStringLiteral("文件中的数据过多。"));
        if (!m_haveTitles) {
            for (const QString& c : cells)
                m_table->titles.append(Text::trim(c));
            m_haveTitles = true;
            return;
        }
        m_table->rows.append({number, cells});
    }

  private:
    WorkbookTable* m_table;
    bool m_haveTitles = false;
    qint64 m_cells = 0;
};

QString numberText(double v) {
    if (!std::isfinite(v)) return QString::number(v);
    return QString::number(v, 'g', 15);
}

// A spreadsheet serial number as a date ("yyyy-MM-dd") or, with a time part,
// a date-time. The 1900 system counts the non-existent 1900-02-29 (serial 60).
QString serialDateText(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    const qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && days < 60) base = QDate(1899, 12, 31);
    // UTC: no time-zone lookups, and no daylight-saving shift of the wall time.
    const QDateTime dt = QDateTime(base.addDays(days), QTime(0, 0), Qt::UTC).addSecs(seconds);
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---- .xlsx ----------------------------------------------------------------

class XlsxReader {
  public:
    explicit XlsxReader(const QString& path) {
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
        const QString sheetPath = firstSheetPath();
        readSharedStrings();
        readStyles();
        readSheet(part(sheetPath, true), table);
    }

  private:
    // One part of the package; a missing optional part gives an empty array.
    QByteArray part(const QString& name, bool required) {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), ZIP_FL_NOCASE, &st) != 0) {
            if (required) fail(brokenWorkbook());
            return {};
        }
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(MaxPartBytes))
            fail(QStringLiteral("文件中的数据过多。"));
        zip_file_t* f = zip_fopen(m_zip, n.constData(), ZIP_FL_NOCASE);
        if (!f) fail(brokenWorkbook());
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        qint64 got = 0;
        while (got < qint64(st.size)) {
            const zip_int64_t r = zip_fread(f, data.data() + got, st.size - quint64(got));
            if (r <= 0) break;
            got += r;
        }
        zip_fclose(f);
        if (got != qint64(st.size)) fail(brokenWorkbook());
        return data;
    }

    // An absent optional part reads as an empty document, which is no error.
    static void checkXml(const QXmlStreamReader& xml) {
        const bool emptyPart =
            xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && xml.characterOffset() == 0;
        if (xml.hasError() && !emptyPart) fail(brokenWorkbook());
    }

    // Resolves a relationship target against the folder "xl/".
    static QString resolve(const QString& target) {
        if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }

    // The first sheet in workbook order, through the workbook's relationships.
    QString firstSheetPath() {
        QXmlStreamReader wb(part(QStringLiteral("xl/workbook.xml"), true));
        QString rid;
        while (!wb.atEnd() && wb.readNext() != QXmlStreamReader::Invalid) {
            if (!wb.isStartElement()) continue;
            if (wb.name() == QLatin1String("workbookPr")) {
                const QString v = wb.attributes().value(QLatin1String("date1904")).toString();
                m_date1904 =
                    v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (wb.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const QXmlStreamAttribute& a : wb.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
            }
        }
        checkXml(wb);
        if (rid.isEmpty()) fail(QStringLiteral("工作簿中没有工作表。"));

        QXmlStreamReader rels(part(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        QString sheet;
        while (!rels.atEnd() && rels.readNext() != QXmlStreamReader::Invalid) {
            if (!rels.isStartElement() || rels.name() != QLatin1String("Relationship")) continue;
            const QXmlStreamAttributes a = rels.attributes();
            const QString target = resolve(a.value(QLatin1String("Target")).toString());
            const QString type = a.value(QLatin1String("Type")).toString();
            if (a.value(QLatin1String("Id")) == rid) sheet = target;
            if (type.endsWith(QLatin1String("/sharedStrings"))) m_sharedStringsPath = target;
            if (type.endsWith(QLatin1String("/styles"))) m_stylesPath = target;
        }
        checkXml(rels);
        if (sheet.isEmpty()) fail(brokenWorkbook());
        return sheet;
    }

    // The text of an <si> or <is> element: its <t> runs, without the
    // phonetic guides (<rPh>) that East Asian workbooks add.
    static QString richText(QXmlStreamReader& xml) {
        QString text;
        const QString end = xml.name().toString();
        int phonetic = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t") && phonetic == 0)
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.isEndElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }

    void readSharedStrings() {
        const QString path =
            m_sharedStringsPath.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPath;
        QXmlStreamReader xml(part(path, false));
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) m_shared.append(richText(xml));
        }
        checkXml(xml);
    }

    static bool isDateFormatCode(QString code) {
        // Quoted literals, escaped characters and bracketed parts ([Red],
        // [$-804]) are no date parts; "General" has none of the letters.
        code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
        return code.contains(QRegularExpression(QStringLiteral("[dDmMyYhHsS]"))) &&
               code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0;
    }

    static bool isBuiltInDateFormat(int id) {
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
               (id >= 50 && id <= 58);
    }

    void readStyles() {
        const QString path = m_stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : m_stylesPath;
        QXmlStreamReader xml(part(path, false));
        QSet<int> customDates;
        bool inCellXfs = false;
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellXfs = false;
            if (!xml.isStartElement()) continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                if (isDateFormatCode(a.value(QLatin1String("formatCode")).toString()))
                    customDates.insert(a.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles.append(customDates.contains(id) || isBuiltInDateFormat(id));
            }
        }
        checkXml(xml);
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

    QString cellText(const QString& type, int style, const QString& value) const {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= m_shared.size()) fail(brokenWorkbook());
            return m_shared.at(i);
        }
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
        return value; // "str" (formula text), "e" (error), "inlineStr" handled by the caller
    }

    void readSheet(const QByteArray& data, WorkbookTable* table) {
        TableBuilder builder(table);
        QXmlStreamReader xml(data);
        QStringList cells;
        int rowNumber = 0, lastRow = 0;
        bool inRow = false;
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
                builder.addRow(rowNumber, cells);
                inRow = false;
                continue;
            }
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("row")) {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                bool ok = true;
                rowNumber = r.isEmpty() ? lastRow + 1 : r.toInt(&ok);
                if (!ok || rowNumber <= lastRow || rowNumber > MaxRows) fail(brokenWorkbook());
                lastRow = rowNumber;
                cells.clear();
                inRow = true;
            } else if (xml.name() == QLatin1String("c") && inRow) {
                readCell(xml, rowNumber, &cells);
            }
        }
        checkXml(xml);
    }

    void readCell(QXmlStreamReader& xml, int rowNumber, QStringList* cells) {
        const QXmlStreamAttributes a = xml.attributes();
        int column = int(cells->size()), row = rowNumber;
        const QStringView ref = a.value(QLatin1String("r"));
        if (!ref.isEmpty() && (!parseRef(ref, &column, &row) || row != rowNumber)) fail(brokenWorkbook());
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
        QString text;
        bool hasValue = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("v")) {
                text = cellText(type, style, xml.readElementText());
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                text = richText(xml);
                hasValue = true;
            }
        }
        checkXml(xml);
        if (!hasValue || text.isEmpty()) return;
        while (cells->size() <= column)
            cells->append(QString());
        (*cells)[column] = text;
    }

    zip_t* m_zip = nullptr;
    bool m_date1904 = false;
    QString m_sharedStringsPath, m_stylesPath;
    QStringList m_shared;
    QList<bool> m_dateStyles;
};

// ---- .xls -----------------------------------------------------------------

void readXls(const QString& path, WorkbookTable* table) {
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        fail(brokenWorkbook());
    }
    std::unique_ptr<const void, int (*)(const void*)> guard(handle, freexl_close);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        fail(QStringLiteral("工作簿中没有工作表。"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        fail(brokenWorkbook());
    if (qint64(rows) * columns > MaxCells) fail(QStringLiteral("文件中的数据过多。"));
    TableBuilder builder(table);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) fail(brokenWorkbook());
            switch (v.type) {
            case FREEXL_CELL_INT:
                cells.append(QString::number(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cells.append(numberText(v.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells.append(QString::fromUtf8(v.value.text_value));
                break;
            default:
                cells.append(QString());
            }
        }
        builder.addRow(int(r) + 1, cells);
    }
}

// ---- .csv -----------------------------------------------------------------

QString decodeCsv(QByteArray data) {
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GBK");
    text = gbk(data);
    if (!gbk.isValid() || gbk.hasError()) fail(QStringLiteral("文件的编码既不是UTF-8也不是GBK。"));
    return text;
}

// Comma-separated values with double-quoted fields ("" inside for a quote);
// lines end with LF, CRLF or CR.
void parseCsv(const QString& text, WorkbookTable* table) {
    TableBuilder builder(table);
    QStringList cells;
    QString field;
    bool quoted = false;
    int line = 1, rowStart = 1;
    const auto endRow = [&] {
        cells.append(field);
        field.clear();
        builder.addRow(rowStart, cells);
        cells.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (ch == QLatin1Char('\n')) ++line;
                field += ch;
            }
        } else if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            cells.append(field);
            field.clear();
            if (cells.size() > MaxColumns) fail(QStringLiteral("文件中的数据过多。"));
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            endRow();
            rowStart = ++line;
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty() || !cells.isEmpty()) endRow();
}

void readCsv(const QString& path, WorkbookTable* table) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("文件不存在或无法打开。"));
    if (f.size() > MaxPartBytes) fail(QStringLiteral("文件中的数据过多。"));
    parseCsv(decodeCsv(f.readAll()), table);
}

enum class Format { Xlsx, Xls, Csv, Unknown };

// By content first (a workbook saved under the other extension still reads),
// then by extension.
Format detect(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("文件不存在或无法打开。"));
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04")) return Format::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return Format::Xls;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return Format::Csv;
    return Format::Unknown;
}
} // namespace

int WorkbookTable::column(const QString& title) const {
    return int(titles.indexOf(Text::trim(title)));
}

QString WorkbookTable::cell(const WorkbookRow& row, int column) {
    return column >= 0 && column < row.cells.size() ? row.cells.at(column) : QString();
}

namespace Workbook {
bool read(const QString& path, WorkbookTable* table, QString* error) {
    *table = WorkbookTable();
    try {
        switch (detect(path)) {
        case Format::Xlsx:
            XlsxReader(path).read(table);
            break;
        case Format::Xls:
            readXls(path, table);
            break;
        case Format::Csv:
            readCsv(path, table);
            break;
        case Format::Unknown:
            fail(brokenWorkbook());
        }
        return true;
    } catch (const ReadFailure& f) {
        *table = WorkbookTable();
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.reason);
        return false;
    } catch (const std::bad_alloc&) {
        *table = WorkbookTable();
        if (error)
            *error =
                QStringLiteral("无法读取文件“%1”：文件中的数据过多。").arg(QDir::toNativeSeparators(path));
        return false;
    }
}

std::optional<QString> normalizeDate(const QString& text) {
    const QString t = Text::trim(text);
    if (t.isEmpty()) return QString();
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace Workbook
