#pragma once

#include <QByteArray>
#include <QString>

// The text layer of the PDF files the program writes. Qt's PDF engine maps
// each glyph back to the lowest code point the font gives it; the CJK fonts
// share one glyph between a Kangxi or supplementary radical (U+2E80–U+2FDF)
// and its ideograph, so "门" and "日" would be searched and copied as the
// radicals "⻔" and "⽇". The repair maps those back to the ideographs.
namespace PdfText {

// The unified ideograph a CJK radical or stroke is equivalent to; any other
// code point unchanged.
char32_t unifiedIdeograph(char32_t code);

// A ToUnicode CMap with every radical or stroke target replaced by its
// ideograph; `cmap` itself when there is none (then *changed is false).
QByteArray remapCMap(const QByteArray& cmap, bool* changed = nullptr);

// Whether the PDF file at `path` is whole: the cross-reference table its end
// names is where it says. A file cut short (a full disk) or with bytes lost
// on the way is not.
bool isWhole(const QString& path);

// Rewrites the ToUnicode maps of the fonts of the PDF file at `path` through
// remapCMap, appended as an incremental update (the pages stay untouched).
// False with *error set when the file cannot be read or written; a file
// whose structure it does not know is left as it is.
bool repairTextLayer(const QString& path, QString* error = nullptr);

} // namespace PdfText
