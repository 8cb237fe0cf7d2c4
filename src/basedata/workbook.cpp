/*
 * Reads a .xlsx, .xls or .csv file into a WorkbookTable. Workbook::read detects the format by
 * content and then by extension, and hands the file to the matching reader together with a Budget
 * that tracks limits and progress. It turns any ReadFailure, cancellation or failed allocation
 * into an empty table plus a message. The readers push rows through TableBuilder, which drops
 * trailing blank cells and takes the first row with content as the titles. Cell texts are appended
 * to large shared blocks and addressed by packed references.
 */
#include "workbook.h"

#include "db/text.h"
#include "workbook_internal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace WorkbookReader {

// Every read error leaves through this throw. Workbook::read catches ReadFailure and wraps the
// reason with the file's path.
void fail(const QString& reason) {
    throw ReadFailure{reason};
}

QString brokenWorkbook() {
    return QStringLiteral("文件已损坏或不是有效的Excel工作簿。");
}

QString unsupportedFormat() {
    return QStringLiteral("不支持该文件格式，请在电子表格软件中另存为 .xlsx 或 .xls 后再导入。");
}

QString passwordProtected() {
    return QStringLiteral("文件设有打开密码，请在电子表格软件中取消密码后再导入。");
}

// The limits are printed in whole megabytes, rounded down by the integer division.
QString fileTooLarge() {
    return QStringLiteral("文件大于%1MB的限度。").arg(Workbook::MaxFileBytes / (1024 * 1024));
}

QString tooManyCells() {
    return QStringLiteral("文件中的单元格超过了%1个的限度。").arg(Workbook::MaxCells);
}

QString tooMuchText() {
    return QStringLiteral("文件中单元格文字的总长度超过了%1个字符的限度。").arg(Workbook::MaxTextChars);
}

QString dataTooLong(qint64 limitBytes) {
    return QStringLiteral("文件中有一段数据大于%1KB的限度。").arg(limitBytes / 1024);
}

// c counts columns from 1, and each step prepends the letter for (c-1)%26. Index 26 gives c=27,
// which yields 'A'; then c=1 yields another 'A', so the result is "AA".
void failOverlong(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    fail(QStringLiteral("第%1行%2列的单元格文字超过了%3个字符的限度。")
             .arg(row)
             .arg(letters)
             .arg(Workbook::MaxCellChars));
}

QString partTooLarge() {
    return QStringLiteral("文件中有一部分数据解压后大于%1MB的限度。")
        .arg(Workbook::MaxPartBytes / (1024 * 1024));
}

QString nestedTooDeep() {
    return QStringLiteral("文件中的数据嵌套超过了%1层的限度。").arg(Workbook::MaxDepth);
}

QString outOfMemory() {
    return QStringLiteral("内存不足，无法读取文件。");
}

QString emptyFile() {
    return QStringLiteral("文件是空的（0字节），不是有效的工作簿。");
}

namespace {
QString tooManyColumns() {
    return QStringLiteral("文件中一行的单元格超过了16384个的限度。");
}
} // namespace

void TableBuilder::addRow(int number, QList<WorkbookTable::TextRef> cells, bool counted) {
    // Blank as Text::trim sees it: nothing but characters up to U+0020.
    const auto blank = [](QStringView t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() <= 0x20; });
    };
    // Trailing blank cells are removed first, so a row of nothing but blanks ends up empty and is
    // skipped entirely.
    while (!cells.isEmpty() && blank(m_table->text(cells.last())))
        cells.removeLast();
    if (cells.isEmpty()) return;
    // A row whose cells were not yet counted is charged to the budget here, after trimming, for
    // only the cells it keeps.
    if (!counted) m_budget->keepCells(cells.size());
    // The first row with content becomes the titles, each trimmed, and is not stored as a data
    // row. Every later row is stored under its source row number.
    if (!m_haveTitles) {
        for (const WorkbookTable::TextRef c : std::as_const(cells))
            m_table->titles.append(Text::trim(m_table->text(c).toString()));
        m_haveTitles = true;
        return;
    }
    m_table->appendRow(number, cells);
}

QString numberText(double v) {
    // Infinities and NaN keep Qt's own text for them.
    if (!std::isfinite(v)) return QString::number(v);
    // Fifteen significant digits hide binary noise: a stored 0.30000000000000004 prints as 0.3.
    return QString::number(v, 'g', 15);
}

// The 1900 system counts the non-existent 1900-02-29 (serial 60).
QString serialDateText(double serial, bool date1904) {
    // Negative serials, non-finite ones and those above the upper bound are shown as plain
    // numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    // The fraction of a day becomes rounded seconds; a fraction of 0.5 gives 43200 seconds, which
    // is 12:00:00.
    const qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Below 60 the base moves one day later, so that serials before the phantom leap day still
    // land on the right day. Serial 59 with this base and serial 60 with the usual base give the
    // same day.
    if (!date1904 && days < 60) base = QDate(1899, 12, 31);
    // UTC: no time-zone lookups, and no daylight-saving shift of the wall time.
    const QDateTime dt = QDateTime(base.addDays(days), QTime(0, 0), Qt::UTC).addSecs(seconds);
    // A whole serial prints as a date only. A fraction that rounds up to a full day also lands on
    // midnight and prints as the next date.
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isDateFormatCode(QString code) {
    // Quoted literals, escaped characters and bracketed parts ([Red],
    // [$-804]) are no date parts; "General" has none of the letters.
    static const QRegularExpression literals(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    static const QRegularExpression dateLetters(QStringLiteral("[dDmMyYhHsS]"));
    // "[Red]0.00" loses [Red] and keeps no date letter, so it is not a date format; "yyyy-mm-dd"
    // keeps y, m and d, so it is one.
    code.remove(literals);
    return code.contains(dateLetters) && code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0;
}

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

} // namespace WorkbookReader

using namespace WorkbookReader;

namespace {
constexpr int MaxColumns = 16384;

// ---- .csv -----------------------------------------------------------------

// Whether the bytes are valid UTF-8, checked in slices cut before an ASCII
// byte (always a character boundary) so no slice holds more than ~1 MB of
// decoded text. Each slice is decoded without state: a sequence cut short at
// the end is an error, not something kept for a next call.
bool isUtf8(QByteArrayView data) {
    constexpr qsizetype Slice = 512 * 1024;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = qMin(data.size(), pos + Slice);
        if (end < data.size()) {
            qsizetype cut = end;
            // Stepping back over bytes of 0x80 and above puts the cut just before an ASCII byte.
            // If the slice holds no ASCII byte, it keeps its full length.
            while (cut > pos && uchar(data[cut]) >= 0x80)
                --cut;
            if (cut > pos) end = cut;
        }
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoded text is only produced so that hasError can be checked; it is then dropped.
        const QString part = utf8(data.sliced(pos, end - pos));
        if (utf8.hasError()) return false;
        pos = end;
    }
    return true;
}

// Comma-separated values with double-quoted fields ("" inside for a quote);
// lines end with LF, CRLF or CR. The delimiters are ASCII and never occur
// inside a UTF-8 or GBK character, so fields are cut from the bytes and each
// is decoded on its own (without state: a lead byte at the end of a field or
// of the file is an error).
class CsvParser {
  public:
    CsvParser(QByteArrayView data, bool utf8, WorkbookTable* table, Budget* budget)
        : m_data(data), m_utf8(utf8), m_table(table), m_builder(table, budget), m_budget(budget),
          m_gbk("GBK", QStringConverter::Flag::Stateless) {
        // GBK needs a working converter only when the bytes are not UTF-8.
        if (!m_utf8 && !m_gbk.isValid()) fail(QStringLiteral("文件的编码既不是UTF-8也不是GBK。"));
    }

    void parse() {
        bool quoted = false;
        int line = 1;
        m_rowStart = 1;
        const qsizetype n = m_data.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char ch = m_data[i];
            if (quoted) {
                if (ch == '"') {
                    // Inside quotes, a doubled quote adds one quote character and the field
                    // continues.
                    if (i + 1 < n && m_data[i + 1] == '"') {
                        append(ch);
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    // Line breaks inside a quoted field still count lines, so the number of the
                    // next row stays the line it really starts on.
                    if (ch == '\n') ++line;
                    append(ch);
                }
            } else if (ch == '"' && m_field.isEmpty() && !m_fieldOverlong) {
                quoted = true;
            } else if (ch == ',') {
                endField();
            } else if (ch == '\n' || ch == '\r') {
                // CR LF is consumed as one line end, so it never produces an empty row in between.
                if (ch == '\r' && i + 1 < n && m_data[i + 1] == '\n') ++i;
                endRow();
                m_rowStart = ++line;
                m_budget->progress(i, n);
            } else {
                append(ch);
            }
        }
        // A last line without a line break still ends its row. A file ending in a newline adds no
        // extra row, since nothing is pending.
        if (!m_field.isEmpty() || m_fieldOverlong || !m_cells.isEmpty()) endRow();
    }

  private:
    // A field longer than this many bytes holds more than MaxCellChars
    // characters in either encoding; its bytes are no longer kept.
    static constexpr qsizetype MaxFieldBytes = 3 * qsizetype(Workbook::MaxCellChars) + 4;

    void append(char ch) {
        if (m_fieldOverlong) return;
        // Past the byte limit the field's bytes are dropped and only the flag remains. Memory
        // stays bounded while the rest of the field is skipped, and endField then reports the
        // field.
        if (m_field.size() >= MaxFieldBytes) {
            m_fieldOverlong = true;
            m_field.clear();
            return;
        }
        m_field.append(ch);
    }

    void endField() {
        // A row may hold at most MaxColumns fields; the next field fails before it is decoded.
        if (m_cells.size() >= MaxColumns) fail(tooManyColumns());
        QString text;
        bool overlong = m_fieldOverlong;
        if (!overlong && !m_field.isEmpty()) {
            if (m_utf8) {
                text = QString::fromUtf8(m_field);
            } else {
                text = m_gbk(m_field);
                if (m_gbk.hasError()) fail(QStringLiteral("文件的编码既不是UTF-8也不是GBK。"));
            }
            // The byte limit is only an upper bound, so the decoded length is checked against
            // MaxCellChars as well.
            if (text.size() > Workbook::MaxCellChars) overlong = true;
        }
        // m_cells.size() is the zero-based index of this field, which failOverlong turns into a
        // column letter.
        if (overlong) failOverlong(m_rowStart, int(m_cells.size()));
        m_budget->keepText(text.size());
        // An empty field is kept as reference 0 and takes no room in the text blocks.
        m_cells.append(m_table->keep(text));
        m_field.clear();
        m_fieldOverlong = false;
    }

    void endRow() {
        endField();
        m_builder.addRow(m_rowStart, std::move(m_cells));
        // The list was moved into the builder, so a fresh one is assigned for the next row.
        m_cells = QList<WorkbookTable::TextRef>();
    }

    QByteArrayView m_data;
    bool m_utf8;
    WorkbookTable* m_table;
    TableBuilder m_builder;
    Budget* m_budget;
    QStringDecoder m_gbk;
    QByteArray m_field;
    bool m_fieldOverlong = false;
    QList<WorkbookTable::TextRef> m_cells;
    int m_rowStart = 1;
};

QString unreadableFile() {
    return QStringLiteral("文件无法读取（没有读取权限或已损坏）。");
}

void openOrFail(QFile* f) {
    QString reason;
    if (!Workbook::open(f, &reason)) fail(reason);
}

void readCsv(const QString& path, WorkbookTable* table, Budget* budget) {
    QFile f(path);
    openOrFail(&f);
    if (f.size() > Workbook::MaxFileBytes) fail(fileTooLarge());
    // Reading one byte past the limit catches a file that grew after its size was checked.
    const QByteArray bytes = f.read(Workbook::MaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) fail(unreadableFile());
    if (bytes.size() > Workbook::MaxFileBytes) fail(fileTooLarge());
    QByteArrayView data(bytes);
    // The UTF-8 byte-order mark is removed before the encoding check and parsing, so it never
    // becomes part of the first title.
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    // One decision covers the whole file: it is decoded as UTF-8 if every byte sequence is valid
    // UTF-8, and as GBK otherwise.
    CsvParser(data, isUtf8(data), table, budget).parse();
}

enum class Format { Xlsx, Xls, Csv, Markup, Unknown };

// By content first (a workbook saved under the other extension still reads),
// then by extension.
Format detect(const QString& path) {
    QFile f(path);
    openOrFail(&f);
    if (f.size() > Workbook::MaxFileBytes) fail(fileTooLarge());
    const QByteArray head = f.read(8);
    if (f.error() != QFileDevice::NoError) fail(unreadableFile());
    if (head.isEmpty()) fail(emptyFile());
    if (head.startsWith("PK\x03\x04")) return Format::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return Format::Xls;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The csv and txt extensions are trusted only after neither workbook signature has matched.
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return Format::Csv;
    // A web page or an XML spreadsheet saved with a workbook's extension.
    QByteArray start = head + f.read(56);
    if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
    // Up to 64 bytes are examined; after the mark and leading whitespace, a first '<' marks a web
    // page or an XML file.
    if (start.trimmed().startsWith('<')) return Format::Markup;
    return Format::Unknown;
}
} // namespace

int WorkbookTable::column(const QString& title) const {
    // Titles are trimmed when stored and the lookup trims too, so " 编号 " finds 编号. A missing title
    // gives -1.
    return int(titles.indexOf(Text::trim(title)));
}

namespace {
// A text reference: its block (28 bits), its offset in the block (20 bits)
// and its length (16 bits).
constexpr int BlockBits = 20;
// Each block holds 2^20 (1,048,576) characters, the range of the 20-bit offset.
constexpr qsizetype BlockChars = qsizetype(1) << BlockBits;
} // namespace

QString WorkbookTable::cell(const WorkbookRow& row, int column) const {
    // A column beyond the row's cells, for example one cut as a trailing blank, reads as an empty
    // string.
    if (column < 0 || column >= row.count) return QString();
    return text(m_cells.at(qsizetype(row.first) + column)).toString();
}

QStringList WorkbookTable::cells(const WorkbookRow& row) const {
    QStringList out;
    out.reserve(row.count);
    for (int c = 0; c < row.count; ++c)
        out.append(cell(row, c));
    return out;
}

WorkbookTable::TextRef WorkbookTable::keep(QStringView text) {
    Q_ASSERT(text.size() <= 0xFFFF);
    // Reference 0 has length 0, so text() returns an empty view without touching any block.
    if (text.isEmpty()) return 0;
    // A new block is started whenever the text would not fit, so no text ever spans two blocks.
    if (m_blocks.isEmpty() || m_blocks.last().size() + text.size() > BlockChars) {
        m_blocks.append(QString());
        m_blocks.last().reserve(BlockChars);
    }
    QString& block = m_blocks.last();
    // Block 2, offset 100 and length 5 pack to (2<<36)|(100<<16)|5.
    const TextRef ref = (TextRef(m_blocks.size() - 1) << (BlockBits + 16)) | (TextRef(block.size()) << 16) |
                        TextRef(text.size());
    block.append(text);
    return ref;
}

QStringView WorkbookTable::text(TextRef ref) const {
    const qsizetype length = qsizetype(ref & 0xFFFF);
    if (length == 0) return {};
    const qsizetype block = qsizetype(ref >> (BlockBits + 16));
    // The mask keeps only the 20 offset bits and leaves out the block number above them.
    const qsizetype offset = qsizetype((ref >> 16) & (BlockChars - 1));
    return QStringView(m_blocks.at(block)).sliced(offset, length);
}

void WorkbookTable::appendRow(int number, const QList<TextRef>& cells) {
    // Rows index into one flat list of cells: first is the position of the row's first cell in
    // m_cells.
    rows.append({number, quint32(m_cells.size()), int(cells.size())});
    m_cells.append(cells);
}

namespace Workbook {
bool read(const QString& path, WorkbookTable* table, QString* error, const Progress& progress,
          bool* cancelled) {
    *table = WorkbookTable();
    if (cancelled) *cancelled = false;
    const auto failed = [&](const QString& reason) {
        *table = WorkbookTable();
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    try {
        Budget budget(progress);
        switch (detect(path)) {
        case Format::Xlsx:
            readXlsx(path, table, &budget);
            break;
        case Format::Xls:
            readXls(path, table, &budget);
            break;
        case Format::Csv:
            readCsv(path, table, &budget);
            break;
        // fail throws, so the Markup case never reaches the Unknown case below it.
        case Format::Markup:
            fail(unsupportedFormat());
        case Format::Unknown:
            fail(brokenWorkbook());
        }
        return true;
    } catch (const ReadFailure& f) {
        return failed(f.reason);
    } catch (const ReadCancelled&) {
        *table = WorkbookTable();
        if (error) error->clear();
        if (cancelled) *cancelled = true;
        return false;
    } catch (const std::bad_alloc&) {
        return failed(outOfMemory());
    }
}

bool open(QFile* file, QString* reason) {
    // A missing file and an unreadable one get different reasons.
    if (!file->exists()) {
        *reason = QStringLiteral("文件不存在或无法打开。");
        return false;
    }
    if (!file->open(QIODevice::ReadOnly)) {
        *reason = unreadableFile();
        return false;
    }
    return true;
}

std::optional<QString> normalizeDate(const QString& text) {
    const QString t = Text::trim(text);
    // A blank text counts as a valid date that is empty, which is how optional date cells pass.
    if (t.isEmpty()) return QString();
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A calendar date that does not exist, such as month 13 or day 31 of a 30-day month, fails
    // even though it matches the pattern.
    if (!d.isValid()) return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace Workbook
