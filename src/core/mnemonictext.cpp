#include "mnemonictext.h"

#include <QKeySequence>

namespace {
// Where the marking '&' stands, passing over each "&&"; -1 when none (a
// '&' at the very end marks nothing).
qsizetype markerAt(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return i;
        ++i;
    }
    return -1;
}
} // namespace

QString withoutMnemonic(const QString& caption) {
    QString text = caption;
    if (const qsizetype at = markerAt(text); at >= 0) text.remove(at, 1);
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

QString mnemonicKey(const QString& caption) {
    const qsizetype at = markerAt(caption);
    if (at < 0) return {};
    return QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + caption[at + 1];
}
