/*
 * Keeps the stocktaking rules behind the forms: the count lives in zc_pd, one row per asset code
 * with book quantity (zcsl), count (pdsl), difference (yksl), date and counter, joined to the
 * register zcinfo for the list. initialise and an import rebuild zc_pd from the main window's list
 * through writeCount inside a transaction, so a failure or cancel leaves the old count; scan adds
 * one asset and enterCount updates one row. An import reads its file into entries for registered
 * assets, writes them, then counts how many entries found their row.
 */
#include "zcpdrules.h"

#include "basedata/importfromexcel.h"
#include "basedata/workbook.h"
#include "db/background.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <atomic>

// The shipped templates live in the program's resources (static library:
// initialised by name, outside any namespace).
static void initTemplateResources() {
    // Called by templatePath before it copies a :/templates path.
    Q_INIT_RESOURCE(templates);
}

namespace {

// Text columns hold '' for "none", never NULL.
QString stored(const QString& text) {
    // Only a null QString is replaced, so a missing date or counter binds the empty literal rather
    // than a null value.
    return text.isNull() ? QStringLiteral("") : text;
}

// Leaves the transaction of an import the user cancelled (it rolls back).
struct ImportCancelled : std::exception {};

// A count row to write: the file's values for one asset.
struct CountValues {
    int quantity = 0;
    // Counted minus book quantity, e.g. 3 counted of 5 on the books gives -2; qint64 because the
    // book quantity is read as qint64.
    qint64 difference = 0;
    // Already formatted by Clock::dateText in parseDate; empty in the simple forms.
    QString date;
    QString counter;
};

// Deletes the count and writes one row per asset of the list, in its order;
// an asset with values in `counts` (keyed by NocaseKey of its code) takes
// them, the others are uncounted. The codes that found their row go into
// `matched`. Runs inside the caller's transaction. Returns the rows written.
int writeCount(const AssetListQuery& list, const QHash<QString, CountValues>& counts, QSet<QString>* matched,
               const StocktakingImport::Progress& progress = {}) {
    // Rows are written through DM->ADOC1() while the assets are read through the list's own
    // connection.
    const QSqlDatabase db = DM->ADOC1();
    // The total is counted only when there is a progress callback, by wrapping the list's
    // statement as a subquery.
    const qint64 total =
        progress ? Sql::count(list.db, QStringLiteral("SELECT count(*) FROM (%1)").arg(list.sql), list.params)
                 : 0;
    // The old count goes first; the caller's transaction undoes the delete if a later step throws.
    Sql::exec(db, QStringLiteral("DELETE FROM zc_pd"));
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO zc_pd(zcbh, zcsl, pdsl, yksl, pdrq, pdr) VALUES(?, ?, ?, ?, ?, ?)")))
        throw DbError(insert.lastError());
    QSqlQuery assets =
        Sql::exec(list.db, QStringLiteral("SELECT zcbh, zcsl FROM (%1)").arg(list.sql), list.params);
    int rows = 0;
    while (assets.next()) {
        const QString code = assets.value(0).toString();
        const qint64 book = assets.value(1).toLongLong();
        // Lookup and matched both use NocaseKey of the code, the key the entries were stored
        // under.
        const auto it = counts.constFind(NocaseKey(code));
        const bool counted = it != counts.constEnd();
        if (counted && matched) matched->insert(it.key());
        insert.bindValue(0, code);
        insert.bindValue(1, book);
        // An asset the file doesn't name gets count 0, difference 0 and empty date and counter.
        insert.bindValue(2, counted ? it->quantity : 0);
        insert.bindValue(3, counted ? it->difference : 0);
        insert.bindValue(4, stored(counted ? it->date : QString()));
        insert.bindValue(5, stored(counted ? it->counter : QString()));
        if (!insert.exec()) throw DbError(insert.lastError());
        ++rows;
        // Progress is reported at rows 256, 512 and so on; a false answer throws ImportCancelled,
        // which ends the caller's transaction without a commit.
        if (progress && rows % 256 == 0 && !progress(StocktakingImport::Phase::Writing, rows, total))
            throw ImportCancelled();
    }
    // The final total-of-total report lets the bar reach its end; even that one can still cancel.
    if (progress && !progress(StocktakingImport::Phase::Writing, total, total)) throw ImportCancelled();
    return rows;
}

// Runs body in a DM transaction and turns its failure into a DbError carrying the error text.
void commit(const std::function<void()>& body) {
    QString error;
    if (!DM->transaction(body, &error)) throw DbError(error);
}

} // namespace

namespace Stocktaking {

// The count's rows joined to their register rows, so a zc_pd code without a zcinfo row doesn't
// show; where applies to the outer select and can name any inner column, and the list is ordered
// by zc_pd's rowid, the order writeCount inserted the main window's list in.
QString listSql(const QString& where) {
    QString sql = QStringLiteral(
        "SELECT * FROM (SELECT zcinfo.zcmc, zcinfo.ggxh, zcinfo.zcfl, zcinfo.xxpz, zcinfo.cfdd, "
        "zcinfo.sccj, zcinfo.ccrq, zcinfo.gzrq, zcinfo.yz, zcinfo.zjfs, zcinfo.syqk, zcinfo.sybm, "
        "zcinfo.bgry, zcinfo.zjff, zc_pd.zcbh, zc_pd.zcsl, zc_pd.pdsl, zc_pd.yksl, zc_pd.pdrq, zc_pd.pdr, "
        "zc_pd.rowid AS pd_order FROM zcinfo, zc_pd WHERE zcinfo.zcbh=zc_pd.zcbh)");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return sql + QStringLiteral(" ORDER BY pd_order");
}

qint64 registeredAssets() {
    return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) AS zc_sum FROM zcinfo"));
}

// Every row of the current count, counted or not.
qint64 countRows() {
    return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) AS pd_sum FROM zc_pd"));
}

// Writes the whole list uncounted: no counts, no matched set and no progress.
int initialise(const AssetListQuery& list) {
    int rows = 0;
    commit([&] { rows = writeCount(list, {}, nullptr); });
    return rows;
}

// Blank typed text returns the default outcome with nothing done. A code already in the count
// comes back as InCount with its stored code and nothing changes; a code zcinfo lacks is
// NotRegistered. Otherwise the asset is added counted at its book quantity with difference 0,
// dated and signed with the date and counter passed in.
ScanOutcome scan(const QString& typed, const QDate& date, const QString& counter) {
    ScanOutcome o;
    const QString code = Text::trim(typed);
    if (code.isEmpty()) return o;
    const QSqlDatabase db = DM->ADOC1();
    const QVariant inCount =
        Sql::scalar(db, QStringLiteral("SELECT zcbh FROM zc_pd WHERE zcbh=? LIMIT 1"), {code});
    if (inCount.isValid()) {
        o.result = ScanResult::InCount;
        o.code = inCount.toString();
        return o;
    }
    QSqlQuery asset =
        Sql::exec(db, QStringLiteral("SELECT zcbh, zcsl FROM zcinfo WHERE zcbh=? LIMIT 1"), {code});
    if (!asset.next()) {
        o.result = ScanResult::NotRegistered;
        return o;
    }
    o.code = asset.value(0).toString();
    o.quantity = asset.value(1).toInt();
    commit([&] {
        Sql::exec(
            db,
            QStringLiteral("INSERT INTO zc_pd(zcbh, zcsl, pdsl, yksl, pdrq, pdr) VALUES(?, ?, ?, 0, ?, ?)"),
            {o.code, o.quantity, o.quantity, stored(Clock::dateText(date)), stored(Text::trim(counter))});
    });
    o.result = ScanResult::Added;
    return o;
}

// The count is bound twice, once as pdsl and once for yksl, so the difference is worked out in SQL
// against the stored zcsl, e.g. counted 4 with zcsl 6 gives -2; false when no row has the code,
// with nothing changed.
bool enterCount(const QString& code, int counted, const QDate& date, const QString& counter) {
    bool found = false;
    commit([&] {
        QSqlQuery q = Sql::exec(
            DM->ADOC1(), QStringLiteral("UPDATE zc_pd SET pdsl=?, yksl=?-zcsl, pdrq=?, pdr=? WHERE zcbh=?"),
            {counted, qint64(counted), stored(Clock::dateText(date)), stored(Text::trim(counter)), code});
        found = Sql::affected(q) > 0;
    });
    return found;
}

} // namespace Stocktaking

namespace StocktakingImport {

namespace {
// The titles a workbook's first row must carry; the simple forms need only the first two.
const QString CodeTitle = QStringLiteral("资产编号");
const QString QuantityTitle = QStringLiteral("盘点数量");
const QString DateTitle = QStringLiteral("盘点日期");
const QString CounterTitle = QStringLiteral("盘点人");
// How many of the codes outside the count the message names.
constexpr int NamedOutside = 5;

// One accepted row or line of a file, for an asset of the register.
struct Entry {
    QString code;
    // NocaseKey of code: the key registeredQuantities, run's merge and writeCount's lookup all
    // use.
    QString key;
    CountValues values;
};

Outcome cancelledImport() {
    Outcome o;
    o.cancelled = true;
    return o;
}

// A warning box, or, with exception set, a message that Outcome::show sends through
// Msg::exception.
Outcome refused(const QString& text, bool exception = false) {
    Outcome o;
    o.caption = QStringLiteral("提示");
    o.text = text;
    o.icon = MsgIcon::Warning;
    o.exception = exception;
    return o;
}

// The success text gives the entries taken and, when some matched no row of the count, how many,
// with up to NamedOutside of their codes and an ellipsis when there are more than are named; e.g.
// 8 outside with 5 codes named ends in "……".
Outcome succeeded(Source source, int imported, int outside, const QStringList& codes) {
    Outcome o;
    o.ok = true;
    o.imported = imported;
    o.outside = outside;
    o.outsideCodes = codes;
    o.caption = QStringLiteral("提醒");
    o.icon = MsgIcon::Information;
    o.text = QStringLiteral("外部%1盘点数据导入成功！本次共导入符合条件的盘点数据 %2 条。")
                 .arg(isExcel(source) ? QStringLiteral("Excel") : QStringLiteral("Txt"))
                 .arg(imported);
    if (outside > 0) {
        o.text += QStringLiteral("\n另有%1条数据的资产不在本次盘点范围内，未导入。").arg(outside);
        o.text += QStringLiteral("\n") + codes.join(QStringLiteral("、"));
        if (outside > codes.size()) o.text += QStringLiteral("……");
    }
    return o;
}

// zcinfo: code (as the database compares it) -> book quantity.
QHash<QString, qint64> registeredQuantities() {
    QHash<QString, qint64> h;
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zcbh, zcsl FROM zcinfo"));
    while (q.next())
        h.insert(NocaseKey(q.value(0).toString()), q.value(1).toLongLong());
    return h;
}

// Workbook messages give the sheet's own row number (row.number); text messages give the line
// counted from 1.
QString excelMessage(int row, const QString& reason) {
    return QStringLiteral("要导入的EXCEL数据中，第%1行的%2").arg(row).arg(reason);
}
QString textMessage(int line, const QString& reason) {
    return QStringLiteral("要导入的Txt数据中，第%1行的%2").arg(line).arg(reason);
}
const QString BadQuantity = QStringLiteral("盘点数量数据格式不是整数型，不能导入！");
const QString BadDate = QStringLiteral("盘点日期格式不是日期型，日期格式为“yyyy-mm-dd”！");

// Reads and checks a workbook: every row is checked before its code is
// looked up. Returns false with the refusal in *outcome.
bool excelEntries(Source source, const QString& path, const Progress& progress, QList<Entry>* entries,
                  bool* empty, Outcome* outcome) {
    WorkbookTable table;
    const WorkbookTableRelease release(&table);
    QString error;
    bool cancelled = false;
    // Reading reports as Phase::Reading; a read that stopped because progress said no sets
    // cancelled and ends as a silent cancel, any other failure shows as an exception.
    const bool read = ReadWorkbookBeside(
        path, &table, &error,
        [&](qint64 done, qint64 total) { return !progress || progress(Phase::Reading, done, total); },
        &cancelled);
    if (!read) {
        *outcome = cancelled ? cancelledImport() : refused(error, true);
        return false;
    }
    *empty = table.rows.isEmpty();
    // A sheet without rows is not an error: run reports success with nothing imported and the
    // count untouched.
    if (*empty) return true;
    QStringList titles{CodeTitle, QuantityTitle};
    if (isFull(source)) titles << DateTitle << CounterTitle;
    // All needed titles are checked before any row, so a missing column refuses the file outright;
    // column returns below 0 for an absent title.
    for (const QString& title : titles)
        if (table.column(title) < 0) {
            *outcome = refused(QStringLiteral("要导入的EXCEL数据中缺少“%1”栏，不能导入！").arg(title));
            return false;
        }
    const int codeColumn = table.column(CodeTitle);
    const int quantityColumn = table.column(QuantityTitle);
    // dateColumn and counterColumn may be below 0 in the simple form; they are read only when
    // isFull.
    const int dateColumn = table.column(DateTitle);
    const int counterColumn = table.column(CounterTitle);
    const QHash<QString, qint64> registered = registeredQuantities();
    const qint64 total = table.rows.size();
    for (qint64 i = 0; i < total; ++i) {
        const WorkbookRow& row = table.rows[i];
        const QString code = Text::trim(table.cell(row, codeColumn));
        // Blank code, quantity and (full form) date are all checked before the register lookup, so
        // a bad row refuses the file even when its asset is unregistered.
        if (code.isEmpty()) {
            *outcome = refused(excelMessage(row.number, QStringLiteral("资产编号为空，不能导入！")));
            return false;
        }
        const std::optional<int> quantity = parseQuantity(table.cell(row, quantityColumn));
        if (!quantity) {
            *outcome = refused(excelMessage(row.number, BadQuantity));
            return false;
        }
        Entry e;
        if (isFull(source)) {
            const std::optional<QString> date = parseDate(table.cell(row, dateColumn));
            if (!date) {
                *outcome = refused(excelMessage(row.number, BadDate));
                return false;
            }
            e.values.date = *date;
            e.values.counter = Text::trim(table.cell(row, counterColumn));
        }
        // Reports at i 0, 256, 512 and the last row, as i+1 of total; e.g. 600 rows report 1, 257,
        // 513 and 600.
        if (progress && (i % 256 == 0 || i + 1 == total) && !progress(Phase::Checking, i + 1, total)) {
            *outcome = cancelledImport();
            return false;
        }
        e.key = NocaseKey(code);
        const auto book = registered.constFind(e.key);
        // Codes zcinfo lacks are dropped without a word, neither imported nor counted as outside.
        if (book == registered.constEnd()) continue;
        e.code = code;
        e.values.quantity = *quantity;
        // Against the register's book quantity, e.g. counted 7 with 10 on the books gives -3.
        e.values.difference = *quantity - *book;
        entries->append(e);
    }
    return true;
}

// Reads and checks a text file: the code of each line is looked up first;
// only the lines of registered assets are checked further.
bool textEntries(Source source, const QString& path, const Progress& progress, QList<Entry>* entries,
                 bool* empty, Outcome* outcome) {
    QStringList lines;
    QString error;
    // Read on a thread of its own; a cancel counts once the read ended.
    std::atomic<bool> stop{false};
    bool read = false;
    // While the read runs, each call of the second lambda asks progress once; after a false answer
    // stop stays set and progress isn't asked again during the read.
    Background::runBeside([&] { read = readTextLines(path, &lines, &error); },
                          [&] {
                              if (progress && !stop && !progress(Phase::Reading, 0, 1)) stop = true;
                          });
    // After the read a final 1-of-1 Reading report goes out; a stop during the read or at that
    // report is a cancel, whether the read succeeded or not.
    if (stop || (progress && !progress(Phase::Reading, 1, 1))) {
        *outcome = cancelledImport();
        return false;
    }
    if (!read) {
        *outcome = refused(error, true);
        return false;
    }
    *empty = lines.isEmpty();
    if (*empty) return true;
    const QHash<QString, qint64> registered = registeredQuantities();
    // The full form needs code, quantity, date and counter; fields past the needed ones are
    // ignored.
    const int needed = isFull(source) ? 4 : 2;
    const qint64 total = lines.size();
    for (qint64 i = 0; i < total; ++i) {
        const int number = int(i + 1);
        if (progress && (i % 256 == 0 || i + 1 == total) && !progress(Phase::Checking, i + 1, total)) {
            *outcome = cancelledImport();
            return false;
        }
        // Fields are split on every comma; only the first two, or four in the full form, are read.
        const QStringList fields = lines[i].split(QLatin1Char(','));
        Entry e;
        e.code = Text::trim(fields.first());
        e.key = NocaseKey(e.code);
        const auto book = registered.constFind(e.key);
        // Unlike a workbook, a blank or unregistered code skips the line before its fields are
        // checked, so malformed lines of other assets don't refuse the file.
        if (e.code.isEmpty() || book == registered.constEnd()) continue;
        if (fields.size() < needed) {
            *outcome = refused(textMessage(number, QStringLiteral("数据项不全，不能导入！")));
            return false;
        }
        const std::optional<int> quantity = parseQuantity(fields[1]);
        if (!quantity) {
            *outcome = refused(textMessage(number, BadQuantity));
            return false;
        }
        if (isFull(source)) {
            const std::optional<QString> date = parseDate(fields[2]);
            if (!date) {
                *outcome = refused(textMessage(number, BadDate));
                return false;
            }
            e.values.date = *date;
            e.values.counter = Text::trim(fields[3]);
        }
        e.values.quantity = *quantity;
        e.values.difference = *quantity - *book;
        entries->append(e);
    }
    return true;
}

struct TemplateSource {
    const char* file;
    const char* resource;
};
// TextFull, and any value not handled above, falls through to the full text template.
TemplateSource templateSource(Source source) {
    switch (source) {
    case Source::ExcelSimple:
        return {"Excel盘点数据模板简化版.xlsx", ":/templates/zcpd_simple.xlsx"};
    case Source::ExcelFull:
        return {"Excel盘点数据模板完全版.xlsx", ":/templates/zcpd_full.xlsx"};
    case Source::TextSimple:
        return {"Txt盘点数据模板简化版.txt", ":/templates/zcpd_simple.txt"};
    case Source::TextFull:
        break;
    }
    return {"Txt盘点数据模板完全版.txt", ":/templates/zcpd_full.txt"};
}
} // namespace

bool isExcel(Source source) {
    return source == Source::ExcelSimple || source == Source::ExcelFull;
}

bool isFull(Source source) {
    return source == Source::ExcelFull || source == Source::TextFull;
}

QString templateFile(Source source) {
    return QString::fromUtf8(templateSource(source).file);
}

// An existing file in the data directory is used as it is, so edits to it are kept; only a missing
// one is copied from the resources.
QString templatePath(Source source, QString* error) {
    initTemplateResources();
    const QString path = QDir(DM->dataDir()).filePath(templateFile(source));
    if (QFile::exists(path)) return path;
    if (!QFile::copy(QString::fromLatin1(templateSource(source).resource), path)) {
        *error = QStringLiteral("无法建立模板文件“%1”。").arg(QDir::toNativeSeparators(path));
        return {};
    }
    // Resource files are read-only; the copy is the user's to edit.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// After trimming only digits pass, so a sign, a decimal point or blank text gives nothing, and a
// digit string too big for int fails in toInt; e.g. " 12 " gives 12, "-1" and "1.0" give nothing.
std::optional<int> parseQuantity(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString t = Text::trim(text);
    if (!digits.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Accepts a four-digit year with one- or two-digit month and day, optionally followed by h:mm or
// h:mm:ss, which is dropped; the day must exist, so month 13 or a day past the month's end fails,
// and the result is Clock::dateText's form.
std::optional<QString> parseDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?: [0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?)?$"));
    const QRegularExpressionMatch m = form.match(Text::trim(text));
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? std::optional<QString>(Clock::dateText(d)) : std::nullopt;
}

bool readTextLines(const QString& path, QStringList* lines, QString* error) {
    lines->clear();
    const auto failed = [&](const QString& reason) {
        *error = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    QFile f(path);
    QString reason;
    if (!Workbook::open(&f, &reason)) return failed(reason);
    // The size is checked before reading and again on what was read (one byte more than the limit
    // is asked for), so a file that grew in between is still refused.
    if (f.size() > Workbook::MaxFileBytes)
        return failed(QStringLiteral("文件大于%1MB的限度。").arg(Workbook::MaxFileBytes / (1024 * 1024)));
    QByteArray bytes = f.read(Workbook::MaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return failed(QStringLiteral("文件无法读取（没有读取权限或已损坏）。"));
    if (bytes.size() > Workbook::MaxFileBytes)
        return failed(QStringLiteral("文件大于%1MB的限度。").arg(Workbook::MaxFileBytes / (1024 * 1024)));
    QString text;
    // A UTF-8 byte order mark is stripped and the rest decoded as UTF-8; otherwise strict UTF-8 is
    // tried, then GBK, and a file neither decodes is refused.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        text = QString::fromUtf8(bytes);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError()) {
            QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
            if (!gbk.isValid()) return failed(QStringLiteral("文件的编码既不是UTF-8也不是GBK。"));
            text = gbk(bytes);
            if (gbk.hasError()) return failed(QStringLiteral("文件的编码既不是UTF-8也不是GBK。"));
        }
    }
    // The raw bytes are freed before the text is split, lowering the peak memory.
    bytes = QByteArray();
    // CRLF and lone CR become LF and one trailing newline is dropped, so it adds no empty last
    // line; an empty text gives no lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty()) return true;
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // Every line is kept as a text of its own: a file of millions of short
    // lines would cost gigabytes.
    if (text.count(QLatin1Char('\n')) >= MaxTextLines)
        return failed(QStringLiteral("文件的行数超过了%1行的限度。").arg(MaxTextLines));
    *lines = text.split(QLatin1Char('\n'));
    return true;
}

// A cancelled outcome shows nothing; exceptions go through Msg::exception, other outcomes through
// Msg::show with their caption and icon.
void Outcome::show() const {
    if (cancelled) return;
    if (exception)
        Msg::exception(text);
    else
        Msg::show(caption, text, icon);
}

Outcome run(Source source, const QString& path, const AssetListQuery& list, const Progress& progress) {
    QList<Entry> entries;
    bool empty = false;
    Outcome outcome;
    try {
        const bool read = isExcel(source) ? excelEntries(source, path, progress, &entries, &empty, &outcome)
                                          : textEntries(source, path, progress, &entries, &empty, &outcome);
        if (!read) return outcome;
    } catch (const DbError& e) {
        return refused(e.message(), true);
    }
    // A file without data leaves the count as it was.
    if (empty) return succeeded(source, 0, 0, {});

    // A later row of the same asset overrides an earlier one.
    QHash<QString, CountValues> counts;
    for (const Entry& e : std::as_const(entries))
        counts.insert(e.key, e.values);
    QSet<QString> matched;
    QString error;
    bool cancelled = false;
    // ImportCancelled is rethrown so the transaction doesn't commit; cancelled tells it apart from
    // a database failure, whose text comes back in error.
    const bool written = DM->transaction(
        [&] {
            try {
                writeCount(list, counts, &matched, progress);
            } catch (const ImportCancelled&) {
                cancelled = true;
                throw;
            }
        },
        &error);
    if (cancelled) return cancelledImport();
    if (!written) return refused(error, true);

    // Every entry counts once, duplicates included: two rows of the same matched asset count 2
    // imported though they write one row. Unmatched entries, registered assets outside the main
    // window's list, count as outside, and the named list keeps distinct codes up to NamedOutside.
    int imported = 0;
    int outside = 0;
    QStringList named;
    for (const Entry& e : std::as_const(entries)) {
        if (matched.contains(e.key)) {
            ++imported;
            continue;
        }
        ++outside;
        if (named.size() < NamedOutside && !named.contains(e.code)) named << e.code;
    }
    return succeeded(source, imported, outside, named);
}

} // namespace StocktakingImport
