/*
 * Maps Windows CJK font names to installed Noto CJK families through one table: cjkFontFamily
 * looks a name up directly, installCjkFontSubstitutions registers the same table with QFont, and
 * installProgramFont uses both for the application font.
 */
#include "fonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace {
struct FontMap {
    const char* windowsName;
    const char* family;
};
const FontMap fontMap[] = {{"宋体", "Noto Serif CJK SC"},        {"新宋体", "Noto Serif CJK SC"},
                           {"黑体", "Noto Sans CJK SC"},         {"楷体_GB2312", "Noto Serif CJK SC"},
                           {"仿宋_GB2312", "Noto Serif CJK SC"}, {"微软雅黑", "Noto Sans CJK SC"}};
} // namespace

QString cjkFontFamily(const QString& family) {
    for (const FontMap& m : fontMap)
        if (family == QString::fromUtf8(m.windowsName)) return QString::fromUtf8(m.family);
    return family;
}

void installCjkFontSubstitutions() {
    for (const FontMap& m : fontMap) {
        const QString name = QString::fromUtf8(m.windowsName);
        // Only names with no substitute yet are registered, so a second call adds nothing and
        // keeps any substitution set earlier.
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitutions(name, {QString::fromUtf8(m.family), QStringLiteral("Noto Sans CJK SC")});
    }
}

void installProgramFont() {
    installCjkFontSubstitutions();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(withMappedGlyphs(font));
}

QFont withMappedGlyphs(QFont font) {
    // The OR keeps the font's other strategy bits and only adds PreferNoShaping.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}
