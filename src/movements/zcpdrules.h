#pragma once
// The stocktaking count (`zc_pd`) and its rules, without widgets: one row per
// asset of the current count with its book quantity (copied from the
// register), the counted quantity, the difference, the date of the count and
// who counted. A count is started from the assets the main window lists, in
// that list's order; quantities are then scanned, typed or imported from a
// workbook or a text file. The register itself is only read.
#include "core/msg.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// The assets a count covers: a statement yielding at least `zcbh` and `zcsl`
// of each asset, in the order of the list it comes from, and its values.
struct AssetListQuery {
    QSqlDatabase db;
    QString sql;
    QVariantList params;
};

namespace Stocktaking {

// The count's list: the columns of the asset and of its count row, for the
// count rows whose asset is registered, in the order the count was written.
// `where` narrows it with conditions on the result's columns (zcbh, zcsl,
// pdsl, yksl, pdrq and pdr of the count; zcmc, ggxh, zcfl, xxpz, cfdd, sccj,
// ccrq, gzrq, yz, zjfs, syqk, sybm, bgry and zjff of the asset) whose values
// are bound.
QString listSql(const QString& where = {});

// Rows of the register and of the count. Throw DbError.
qint64 registeredAssets();
qint64 countRows();

// Starts a new count in one transaction: every row of the count is deleted,
// then one row per asset of the list, in its order, with its book quantity,
// counted quantity and difference 0, no date and no counter. Returns the rows
// written; throws DbError (nothing changed then).
int initialise(const AssetListQuery& list);

enum class ScanResult {
    NoCode,        // nothing typed
    InCount,       // the asset has a count row
    Added,         // a registered asset outside the count: added at its book quantity
    NotRegistered, // no asset has that code
};
struct ScanOutcome {
    ScanResult result = ScanResult::NoCode;
    QString code;     // the code as stored (the register's spelling)
    int quantity = 0; // Added: the book quantity counted
};
// A scanned or typed code (trimmed; compared as the database compares
// codes). An asset outside the count gets a row counted at its book quantity
// with difference 0, dated and signed, in one transaction. Throws DbError.
ScanOutcome scan(const QString& typed, const QDate& date, const QString& counter);

// Enters a counted quantity for the count row of `code` in one transaction:
// the quantity, the difference to the row's book quantity, the date and the
// counter (trimmed). Returns false when the count has no such row. Throws
// DbError.
bool enterCount(const QString& code, int counted, const QDate& date, const QString& counter);

} // namespace Stocktaking

namespace StocktakingImport {

enum class Source {
    ExcelSimple, // workbook: 资产编号, 盘点数量
    ExcelFull,   // workbook: 资产编号, 盘点数量, 盘点日期, 盘点人
    TextSimple,  // text lines: code,quantity
    TextFull,    // text lines: code,quantity,date,counter
};
bool isExcel(Source source);
bool isFull(Source source);

// The template of a source: its file name in the data folder, where it is
// laid down from the program's resources when missing. Returns its path, or
// an empty text with the error.
QString templateFile(Source source);
QString templatePath(Source source, QString* error);

// A counted quantity: a whole number of ASCII digits that fits 32 bits.
std::optional<int> parseQuantity(const QString& text);
// A count date "yyyy-M-d" (with or without leading zeros; a time after it, as
// a date-time cell gives it, is dropped) as "yyyy-MM-dd"; anything else,
// slashes and an empty text included, gives nothing.
std::optional<QString> parseDate(const QString& text);
// The lines of a text file: UTF-8 (with or without a byte-order mark), else
// GBK. Lines end with LF, CRLF or CR; a break at the very end makes no
// further line; at most MaxTextLines lines (as many as a sheet's rows).
// Returns false with the message to show.
constexpr qsizetype MaxTextLines = 1'048'576;
bool readTextLines(const QString& path, QStringList* lines, QString* error);

enum class Phase { Reading, Checking, Writing };
// Called now and then on the calling thread with the phase, the work done and
// the work in all (while the file is read on a thread of its own, at least
// every 50 ms). Returning false cancels the import: nothing is written.
using Progress = std::function<bool(Phase phase, qint64 done, qint64 total)>;

struct Outcome {
    bool ok = false;
    int imported = 0;         // entries written into count rows
    int outside = 0;          // entries of registered assets that have no count row
    QStringList outsideCodes; // the first of those, as the file spells them
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    bool exception = false; // an unreadable file or a database error
    bool cancelled = false; // the progress cancelled: nothing written, nothing to show
    void show() const;
};

// Imports a file: reads and checks every row or line (the first bad one
// refuses the file naming it), then, when the file has data, starts a new
// count from the list and writes the file's quantities into it, all in one
// transaction. Rows of codes the register lacks are skipped. The file is
// read on a thread of its own while the calling thread runs its event loop.
Outcome run(Source source, const QString& path, const AssetListQuery& list, const Progress& progress = {});

} // namespace StocktakingImport
