/*
 * Turns a value into a BarcodeSymbol through zint and paints that symbol into a rectangle.
 * encodeBarcode checks the value, encodes it and copies zint's modules into one bit row per line:
 * every row for QR, only the first for linear codes. paintBarcode takes that symbol and sizes
 * modules in whole device dots. Matrix codes are centred both ways. Linear codes are centred
 * across, with bars filling the height left above an optional text line.
 */
#include "reports/reportbarcode.h"

#include "core/pdftext.h"

#include <QFontMetrics>
#include <QPainter>

#include <zint.h>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// zint packs eight modules per byte, lowest bit first: column 10 reads bit 2 of byte 1.
bool moduleSet(const zint_symbol* s, int row, int col) {
    return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

// Any type not listed here is encoded as Code 128.
int zintType(BarcodeType type) {
    switch (type) {
    case BarcodeType::Code39:
        return BARCODE_CODE39;
    case BarcodeType::Ean13:
        return BARCODE_EANX;
    case BarcodeType::Qr:
        return BARCODE_QRCODE;
    default:
        return BARCODE_CODE128;
    }
}

// An empty string passes, but encodeBarcode rejects empty values before calling this.
bool isDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeType type, const QString& value, QString* error) {
    if (value.isEmpty()) {
        *error = QStringLiteral("条码内容为空");
        return nullptr;
    }
    // zint would take 7 or 8 digits as EAN-8 and add-ons after '+'; only EAN-13 is offered.
    if (type == BarcodeType::Ean13 && (!isDigits(value) || (value.size() != 12 && value.size() != 13))) {
        *error = QStringLiteral("EAN-13 条码须为12或13位数字");
        return nullptr;
    }
    // The deleter frees the zint symbol on every return path, errors included.
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    s->symbology = zintType(type);
    s->input_mode = UNICODE_MODE;
    const QByteArray utf8 = value.toUtf8();
    if (type == BarcodeType::Qr) {
        bool ascii = true;
        for (char c : utf8)
            ascii = ascii && c > 0;
        if (!ascii) s->eci = 26; // UTF-8
    }
    const int rc =
        ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Codes below ZINT_ERROR are warnings, so the symbol is still kept.
    if (rc >= ZINT_ERROR) {
        *error = QString::fromUtf8(s->errtxt);
        return nullptr;
    }
    auto sym = std::make_shared<BarcodeSymbol>();
    sym->width = s->width;
    sym->matrix = type == BarcodeType::Qr;
    sym->humanText = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    // Linear codes keep only row 0; paintBarcode stretches that row to the bar height.
    const int rows = sym->matrix ? s->rows : 1;
    for (int r = 0; r < rows; ++r) {
        QBitArray bits(s->width);
        for (int c = 0; c < s->width; ++c)
            bits.setBit(c, moduleSet(s.get(), r, c));
        sym->rows.append(bits);
    }
    return sym;
}

namespace {

// The largest whole-dot module size with the quiet zone, else without it,
// never below one dot.
int moduleDots(int available, int modules, int quiet) {
    // For example, 300 dots over 21 modules with quiet 4 gives 300/29 = 10 dots per module, while
    // 25 dots gives 25/29 = 0 and falls back to 25/21 = 1.
    const int withQuiet = available / (modules + 2 * quiet);
    return qMax(1, withQuiet > 0 ? withQuiet : available / modules);
}

// Each run of set bits becomes one filled rectangle, module dots wide per bit.
void paintRow(QPainter& p, const QBitArray& bits, int x0, int y, int module, int height) {
    int c = 0;
    while (c < bits.size()) {
        if (!bits.testBit(c)) {
            ++c;
            continue;
        }
        int end = c;
        while (end < bits.size() && bits.testBit(end))
            ++end;
        p.fillRect(QRect(x0 + c * module, y, (end - c) * module, height), Qt::black);
        c = end;
    }
}

} // namespace

void paintBarcode(QPainter& p, const QRect& r, const BarcodeSymbol& symbol, bool showText,
                  const QFont& font) {
    // Saving first keeps the antialiasing and font changes local to this call.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (symbol.matrix) {
        const int n = int(symbol.rows.size());
        // The smaller of the two sizes is used, so square modules fit both the width and the
        // height.
        const int module = qMin(moduleDots(r.width(), symbol.width, 4), moduleDots(r.height(), n, 4));
        const int x0 = r.left() + (r.width() - symbol.width * module) / 2;
        const int y0 = r.top() + (r.height() - n * module) / 2;
        for (int row = 0; row < n; ++row)
            paintRow(p, symbol.rows[row], x0, y0 + row * module, module, module);
    } else {
        int textHeight = 0;
        if (showText && !symbol.humanText.isEmpty()) {
            p.setFont(font);
            // The text height is measured on the painting device, so the bars lose exactly one
            // text line.
            textHeight = QFontMetrics(font, p.device()).height();
        }
        // Linear codes ask for a quiet zone of 10 modules on each side.
        const int module = moduleDots(r.width(), symbol.width, 10);
        const int x0 = r.left() + (r.width() - symbol.width * module) / 2;
        const int barHeight = qMax(1, r.height() - textHeight);
        paintRow(p, symbol.rows.front(), x0, r.top(), module, barHeight);
        if (textHeight > 0) {
            p.drawText(QRect(r.left(), r.top() + barHeight, r.width(), textHeight), Qt::AlignCenter,
                       symbol.humanText);
            PdfText::noteDrawn(symbol.humanText);
        }
    }
    p.restore();
}
