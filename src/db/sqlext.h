#pragma once
// What the program adds to SQLite on each of its connections: the pinyin
// collation of Chinese text, its sort keys, a column total that cannot
// overflow, a share of a total in percent, and no commit into a file that is gone or is no longer the one
// the connection's name leads to. Installed when a connection opens (TDM and
// Sql::exec do it).
#include <QByteArray>
#include <QSqlDatabase>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <optional>

struct sqlite3;

namespace SqlExt {

// `x COLLATE PINYIN`: Chinese text in pinyin order, as a Chinese dictionary
// orders it (ICU's collation of the "zh" locale): digits first, then Han
// characters by pinyin, then Latin letters; letter case only as the last
// difference.
inline constexpr const char* Pinyin = "PINYIN";
// `PINYIN_KEY(x)`: the sort key of x under that collation, a blob that orders
// with a plain byte comparison exactly as `x COLLATE PINYIN` orders. NULL
// gives the key of '' (no value and an empty text sort alike). Sorting a list
// by keys costs one ICU call per row instead of one per comparison.
inline constexpr const char* PinyinKey = "PINYIN_KEY";
// `SUM128(x)`: the exact total of whole numbers (money in ten-thousandths,
// quantities) summed in 128 bits: an integer while it fits in 64 bits, else
// its decimal digits as text. Floating values (computed amounts) are summed
// unrounded; a total with a fraction comes as decimal text with up to 20
// decimals, cut rather than rounded ("683.33333333333333333333"). A floating
// value beyond 10^24 (or not a number) makes the result the plain floating
// sum. 0 over no rows; NULL values count as nothing. Its own totals count
// again exactly: a whole number as text (its digits past 64 bits) is added
// as that number, so a total of totals is exact too.
inline constexpr const char* Sum128 = "SUM128";

// A whole number as SUM128 gives it: an integer while it fits in 64 bits,
// else its decimal digits (a minus first). Also the value to bind for one.
QVariant wideValue(__int128 v);
// Such a value read back: an integer, or text of decimal digits; no value
// and the empty text are 0. False for anything else (a fraction, a floating
// value, other text).
bool wideWhole(const QVariant& v, __int128* out);
// The whole number a value holds only as text, past the 64-bit range (a
// total, a share): how a list shows and exports it apart from the numbers
// that fit. False for every other value.
bool beyond64Bits(const QVariant& v, __int128* out);

// `KV_SHARE(part, total)`: part × 100 / total rounded half away from zero
// to two decimals, in ten-thousandths of a percent (the money scale, so a
// list shows it with its percent format); 0 when total is 0, NULL reads as
// 0. Both may be totals past 64 bits (SUM128's text, or such text bound),
// and so may the result (as SUM128 gives it). Lists read on connections of
// their own (an export, a printout), so every function a list's statement
// uses is installed on every connection.
inline constexpr const char* Share = "KV_SHARE";
__int128 share(__int128 part, __int128 total);

// `OPENED_AS()`: the database file's name as the connection was given it
// (an absolute path; a symbolic link on the way is not resolved), which the
// check before each commit compares with the file open.
inline constexpr const char* OpenedAsName = "OPENED_AS";

// Registers the five on an open connection (again is harmless), and a check
// before each commit that refuses to write into a database file that is no
// longer the file the connection's name leads to: moved or removed since it
// was opened, or a symbolic link on the way re-pointed to another file (the
// refusal's DbError says so). Throws DbError when the connection has no
// SQLite handle or SQLite refuses.
void install(QSqlDatabase db);
// The same check, asked before work that is no commit (a backup reads the
// file open): true while the file open is the one the connection's name
// leads to, and for a connection that is not open.
bool fileInPlace(const QSqlDatabase& db);
// Opens the connection's database file only where it exists: a file moved
// or removed (its data folder moved away while the program runs) is never
// made anew, empty, under its old name, as SQLite would by default. False
// when the connection could not be opened (its lastError() says why).
// Every connection to a database the program did not just create opens so.
bool openExisting(QSqlDatabase db);
// Makes the program's file system SQLite's default, for every connection
// opened from then on (again is harmless): SQLite's own, with what
// openExisting() asks of it, and the notes of writes refused for want of
// room. The data module makes it before its first connection.
void installFileSystem();
// A write that SQLite could not make for want of room (SQLITE_FULL): the
// file's path; for one of SQLite's nameless temporary files (sorts,
// temporary tables) a name in the folder SQLite puts them in (SQLITE_TMPDIR,
// TMPDIR, else /var/tmp, /usr/tmp or /tmp).
struct RefusedWrite {
    QString file;
    bool nameless = false;
};
// The last such write of the calling thread (the thread that runs the
// statement), taken: the next call says nothing until another is refused.
std::optional<RefusedWrite> takeRefusedWrite();
// Tests: every write into a file for which `refuse` returns true (given the
// file as RefusedWrite names it) fails as on a full disk, on any thread. An
// empty function lets them through again.
void setWritesRefused(std::function<bool(const RefusedWrite& file)> refuse);

// The connection's SQLite handle, or nullptr when it is not open.
sqlite3* handleOf(const QSqlDatabase& db);

// The same comparison and keys for code outside SQL.
int comparePinyin(QStringView a, QStringView b);
QByteArray pinyinSortKey(QStringView text);
// The version of the collation behind PINYIN_KEY ("a.b.c.d"): keys stored in
// an index are good only under the version that made them.
QString pinyinKeyVersion();

} // namespace SqlExt
