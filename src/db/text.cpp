/*
 * Text helpers for forms and queries: trimming, escaping for LIKE with a backslash, counting
 * occurrences, and the host name.
 */
#include "text.h"

#include <QSysInfo>

namespace Text {
QString trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    // Anything up to U+0020 counts, control characters included: "\t ab\n" gives "ab", and an
    // all-blank text gives an empty one.
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString likeEscape(const QString& s) {
    QString out;
    out.reserve(s.size() + 4);
    for (QChar c : s) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString& s) {
    return QLatin1Char('%') + likeEscape(s) + QLatin1Char('%');
}
QString likeStartsWith(const QString& s) {
    return likeEscape(s) + QLatin1Char('%');
}
} // namespace Text

int CountSubStr(const QString& text, const QString& part) {
    if (part.isEmpty()) return 0;
    QString rest = text;
    rest.remove(part, Qt::CaseSensitive);
    // Each removed match shortens the text by the part's length: "aaaa" with "aa" loses 4
    // characters, so the count is 2.
    return static_cast<int>((text.size() - rest.size()) / part.size());
}

QString GetLocalComputerName() {
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) name = QStringLiteral("localhost");
    return name;
}
