#pragma once
// Windows font names used by forms and report templates ("宋体", "黑体" ...)
// map to the CJK fonts installed here (Noto CJK).
#include <QFont>
#include <QString>

// The installed family standing for a Windows font name (others unchanged).
QString cjkFontFamily(const QString& family);
// Registers the mapping as QFont substitutions (once is enough).
void installCjkFontSubstitutions();
// The substitutions and the program's font (Noto Sans CJK at 12 pixels), set
// on the application before any window is made.
void installProgramFont();
// `font` drawing Latin letters and digits with the glyphs the font's
// character map names. Shaped as Latin text, the Noto CJK fonts swap digits
// for glyphs no character maps to, which a PDF's text layer then loses
// ("ZC00051" read as "ZC"); complex scripts are shaped all the same.
QFont withMappedGlyphs(QFont font);
