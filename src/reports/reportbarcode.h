#pragma once
// Barcodes of report templates, encoded with zint: Code 128 (the default),
// Code 39, EAN-13 and QR. The symbol is kept as its module pattern and painted
// with every module a whole number of device dots, so labels printed on a
// 203-dpi label printer scan.
#include "reports/reporttemplate.h"

#include <QBitArray>
#include <QFont>
#include <QVector>

#include <memory>

class QPainter;

struct BarcodeSymbol {
    int width = 0;       // modules across
    bool matrix = false; // 2-D symbol: square modules, one row per module row
    QVector<QBitArray> rows;
    QString humanText; // the text printed under a linear symbol
};

// Encodes a value; nullptr with zint's reason when the symbology cannot
// encode it (a letter in EAN-13, a Chinese character in Code 128).
std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeType type, const QString& value, QString* error);

// Paints the symbol centred in a rectangle given in device dots, with quiet
// zones where they fit and the human-readable line when asked for.
void paintBarcode(QPainter& p, const QRect& deviceRect, const BarcodeSymbol& symbol, bool showText,
                  const QFont& font);
