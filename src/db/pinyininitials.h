#pragma once
// Pinyin initials (拼音简码) of names, from the character table compiled into
// the program (resources/pinyin.txt), and the bringing up to date of the
// initials a data folder stored under the table of earlier versions.
#include <QSqlDatabase>
#include <QString>

// One capital letter per Chinese character of the text, from the character
// table compiled into the program. ASCII characters are copied unchanged
// (letters keep their case); full-width digits, capitals, brackets and signs
// give their ASCII forms; other characters (full-width lower-case letters
// among them) add nothing. Blanks and control characters at both ends of the
// result are removed. A table lookup per character; never fails.
QString GetPyjm(const QString& text);

namespace PinyinInitials {

// What GetPyjm gave for the text in earlier versions, whose table took every
// reading of a 1983 dictionary, archaic ones included (市场部 gave FCB).
QString former(const QString& text);

// Rewrites the stored initials (`pyjm`) of departments, custodians, asset
// categories, items, item categories and suppliers that equal what the
// earlier table gave for the row's name (as GetPyjm returns it or in capitals,
// as the editors store it) to what the table gives now, in the same form.
// Initials the user typed otherwise stay. Run it inside a transaction;
// returns the number of rows changed. Throws DbError.
int refreshStored(QSqlDatabase db);

} // namespace PinyinInitials
