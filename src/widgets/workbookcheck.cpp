#include "workbookcheck.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstring>
#include <memory>

namespace WorkbookCheck {

namespace {

constexpr zip_uint64_t Slice = 1 << 18;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Reads an entry to its end in slices, handing each to `take`; false when
// the entry cannot be read whole (its data cut, its CRC wrong) or `take`
// refuses a slice. libzip checks the CRC once the last byte was read.
template <class Take> bool readEntry(zip_t* zip, zip_uint64_t index, Take take) {
    const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(zip, index, 0));
    if (!file) return false;
    QByteArray buffer(qsizetype(Slice), Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), Slice);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!take(buffer.constData(), qsizetype(n))) return false;
    }
}

// A part other than a worksheet: well-formed XML from its first byte to its
// last (the package's parts are all XML but for none of ours).
bool isWholeXml(zip_t* zip, zip_uint64_t index) {
    QXmlStreamReader xml;
    bool ended = false;
    const auto parse = [&] {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.tokenType() == QXmlStreamReader::EndDocument) ended = true;
        }
        return !xml.hasError() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    };
    if (!readEntry(zip, index, [&](const char* data, qsizetype n) {
            xml.addData(QByteArray(data, n));
            return parse();
        }))
        return false;
    return ended && !xml.hasError();
}

// A worksheet as libxlsxwriter writes it: the XML declaration, one <row …>
// start tag per row written (text in cells is escaped, so "<row " is never
// part of it), and the closing tag last. Read as bytes, a worksheet of a
// million cells costs only its unpacking.
bool isWholeSheet(zip_t* zip, zip_uint64_t index, int rows) {
    static const char Row[] = "<row ";
    constexpr qsizetype RowLength = sizeof Row - 1;
    qint64 found = 0;
    // The last bytes of the slice before, so that a tag cut between two
    // slices is found once, and the end of the part is seen.
    QByteArray carry;
    QByteArray head;
    if (!readEntry(zip, index, [&](const char* data, qsizetype n) {
            if (head.size() < 5) head.append(data, qMin<qsizetype>(n, 5 - head.size()));
            QByteArray seen = carry;
            seen.append(data, qMin<qsizetype>(n, RowLength - 1));
            for (qsizetype at = seen.indexOf(Row); at >= 0; at = seen.indexOf(Row, at + 1))
                if (at < carry.size() && at + RowLength > carry.size()) ++found; // across the two
            const char* p = data;
            const char* end = data + n;
            while (const void* hit = memmem(p, size_t(end - p), Row, RowLength)) {
                ++found;
                p = static_cast<const char*>(hit) + RowLength;
            }
            carry = n >= 64 ? QByteArray(end - 64, 64) : (carry + QByteArray(data, n)).right(64);
            return true;
        }))
        return false;
    return head == "<?xml" && carry.trimmed().endsWith("</worksheet>") && found == rows;
}

} // namespace

bool isWhole(const QString& path, const QList<int>& rows) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) return false;
    QSet<QString> required{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                           QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                           QStringLiteral("xl/styles.xml")};
    for (int i = 1; i <= rows.size(); ++i)
        required.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
    static const QRegularExpression sheetName(QStringLiteral("^xl/worksheets/sheet([0-9]+)\\.xml$"));
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = zip_get_name(zip.get(), zip_uint64_t(i), 0);
        if (!raw) return false;
        const QString name = QString::fromUtf8(raw);
        const QRegularExpressionMatch sheet = sheetName.match(name);
        if (sheet.hasMatch()) {
            const int number = sheet.captured(1).toInt();
            if (number < 1 || number > rows.size() ||
                !isWholeSheet(zip.get(), zip_uint64_t(i), rows[number - 1]))
                return false;
        } else if (!isWholeXml(zip.get(), zip_uint64_t(i))) {
            return false;
        }
        required.remove(name);
    }
    return required.isEmpty();
}

} // namespace WorkbookCheck
