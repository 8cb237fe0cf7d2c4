#pragma once
// Small text routines shared by every form.
#include <QString>

namespace Text {
// Strips only characters up to U+0020 at both ends, as the original trim did
// (QString::trimmed would also strip U+3000, the ideographic space).
QString trim(const QString& s);
// Escapes %, _ and the escape character itself for "LIKE ? ESCAPE '\'".
QString likeEscape(const QString& s);
// "%" + escaped text + "%", for a bound fuzzy LIKE.
QString likeContains(const QString& s);
QString likeStartsWith(const QString& s);
} // namespace Text

// Number of non-overlapping occurrences of part in text (0 for an empty part).
int CountSubStr(const QString& text, const QString& part);
// The computer's name, for log-in keys and pending note lines.
QString GetLocalComputerName();
