#include "exportgrid.h"

#include "core/msg.h"
#include "core/progresswindow.h"
#include "db/background.h"
#include "db/money.h"
#include "db/partialfile.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "widgets/datagrid.h"
#include "widgets/workbookcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/statvfs.h>

namespace {

constexpr int MaxCellText = 32767; // the longest text a worksheet cell holds

const SaveFile::Dialog& excelDialog() {
    static const SaveFile::Dialog dialog{QStringLiteral("SaveExcelDialog"), QStringLiteral("导出到Excel文件"),
                                         QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")};
    return dialog;
}

// A test's replacement of the file dialog; none: the dialog.
TDBGridToExcel::FileChooser& fileChooser() {
    static TDBGridToExcel::FileChooser chooser;
    return chooser;
}

// The formats of one workbook: header, and one per kind of data cell.
struct Formats {
    lxw_format* header;
    lxw_format* text;
    lxw_format* integer;
    lxw_format* money;
    lxw_format* percent;
    lxw_format* amountText; // an amount too wide for a number cell, as its column shows numbers

    explicit Formats(lxw_workbook* wb) {
        header = font(wb, true);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        text = font(wb, false);
        format_set_num_format(text, "@");
        integer = font(wb, false);
        format_set_num_format(integer, "0");
        money = font(wb, false);
        format_set_num_format(money, "0.00");
        percent = font(wb, false);
        format_set_num_format(percent, "0.00\"%\"");
        amountText = font(wb, false);
        format_set_num_format(amountText, "@");
        format_set_align(amountText, LXW_ALIGN_RIGHT);
    }
    lxw_format* of(GridFormat f) const {
        switch (f) {
        case GridFormat::Integer:
            return integer;
        case GridFormat::Money:
        case GridFormat::Real:
        case GridFormat::Yuan:
            return money;
        case GridFormat::Percent:
            return percent;
        default:
            return text;
        }
    }

  private:
    // "宋体" 9 points with thin borders, as every list exports.
    static lxw_format* font(lxw_workbook* wb, bool bold) {
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, 9);
        if (bold) format_set_bold(f);
        format_set_border(f, LXW_BORDER_THIN);
        return f;
    }
};

// Writes the header block at the top of a sheet. In constant-memory mode a
// row cannot be written once a later one was, and a merge is refused once its
// last row has passed; so each row's cells go first and the merges ending on
// that row right after (their earlier cells were written already).
void writeHeader(lxw_worksheet* ws, const HeaderLayout& h, const QList<ExportField>& fields,
                 const Formats& fmt) {
    for (int c = 0; c < fields.size(); ++c) {
        const bool text = fields[c].format == GridFormat::Text || fields[c].format == GridFormat::Auto;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMin(255, fields[c].widthPx / 7),
                             text ? fmt.text : nullptr);
    }
    for (int r = 0; r < h.levels; ++r) {
        for (int c = 0; c < fields.size(); ++c)
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), h.rows[r][c].toUtf8().constData(),
                                   fmt.header);
        for (const HeaderMerge& m : h.merges) {
            if (m.lastRow != r) continue;
            const QByteArray text = h.rows[m.firstRow][m.firstCol].toUtf8();
            worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
                                  lxw_col_t(m.lastCol), text.constData(), fmt.header);
        }
    }
}

// The number a cell holds for value × 10^-decimals, when the workbook shows
// exactly that: spreadsheets show a number (and the import reads it) to 15
// significant digits, and every decimal of at most 15 significant digits
// comes back from its nearest double. Nothing for a wider value
// (922337203685477.58 would show as 922337203685478.00), which goes as text.
// libxlsxwriter writes the double with 16 significant digits: the decimal
// itself, or, where a double's step is wider than the 16th digit, a
// neighbour of it (0.07000000000000001) nearer to that double than to any
// other, which a reader reads back as the same double (Excel writes such
// digits itself) and shows to 15 digits as the decimal.
std::optional<double> exactNumber(qint64 value, int decimals) {
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 Limit = 1'000'000'000'000'000ULL; // 10^15
    quint64 digits = value < 0 ? 0 - quint64(value) : quint64(value);
    int exponent = -decimals;
    while (digits >= Limit && digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    if (digits >= Limit) return std::nullopt;
    // Both operands exact, one rounding: the nearest double.
    const double d = exponent < 0 ? double(digits) / Powers[-exponent] : double(digits) * Powers[exponent];
    return value < 0 ? -d : d;
}

// An amount as a number in its column's format, or as the text that format
// would show when no number cell holds it exactly.
template <class Shown>
lxw_error writeAmount(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, std::optional<double> number,
                      const Shown& shown, lxw_format* format, const Formats& fmt) {
    if (number) return worksheet_write_number(ws, row, col, *number, format);
    return worksheet_write_string(ws, row, col, shown().toUtf8().constData(), fmt.amountText);
}

// Writes a value as the grid shows it; false when nothing was written (an
// empty value, or one the library refused).
bool writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, GridFormat format, const QVariant& v,
               const Formats& fmt) {
    // An empty cell: no value and the empty text alike (rows written before
    // empty values were stored as '' hold NULL).
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return false;
    lxw_error done = LXW_NO_ERROR;
    // A figure past 64 bits (a group's total): no number cell holds it to
    // the cent, so the cell holds the text the grid shows, as for every
    // amount past 15 digits (without the "￥", as there).
    __int128 wide = 0;
    if (format != GridFormat::Text && format != GridFormat::Auto && SqlExt::beyond64Bits(v, &wide)) {
        QString shown = SqlGridModel::formatText(format, v);
        if (format == GridFormat::Yuan) shown.remove(QChar(0xFFE5));
        return worksheet_write_string(ws, row, col, shown.toUtf8().constData(), fmt.amountText) == LXW_NO_ERROR;
    }
    switch (format) {
    case GridFormat::Integer: {
        const qint64 n = v.toLongLong();
        done = writeAmount(
            ws, row, col, exactNumber(n, 0), [n] { return QString::number(n); }, fmt.integer, fmt);
        break;
    }
    case GridFormat::Money:
    case GridFormat::Yuan:
    case GridFormat::Percent: {
        // The figure the grid shows, rounded to the cent as it rounds the
        // stored ten-thousandths: a sum over the column adds what the user
        // sees, and 123456789012.3456 (16 digits stored) is the number
        // 123456789012.35. As text when even that is too wide: the grid's
        // digits (its "￥" is no part of the column's number format, its
        // "%" is).
        const Money shown = Money::fromDb(v).rounded(2);
        done = writeAmount(
            ws, row, col, exactNumber(shown.units(), 4),
            [&] {
                return format == GridFormat::Percent ? shown.toText() + QLatin1Char('%') : shown.toText();
            },
            fmt.of(format), fmt);
        break;
    }
    case GridFormat::Real: {
        // The cent the grid and its printout show, not the unrounded double
        // (whose binary value may lie just below a half cent).
        const double d = v.toDouble();
        const std::optional<Money> cents = Money::fromComputed(d);
        done = writeAmount(
            ws, row, col, cents ? exactNumber(cents->units(), 4) : std::nullopt,
            [&] { return SqlGridModel::formatText(GridFormat::Real, v); }, fmt.money, fmt);
        break;
    }
    default:
        // Always a string, never a formula: a value starting with "=" stays text.
        done = worksheet_write_string(ws, row, col, v.toString().left(MaxCellText).toUtf8().constData(),
                                      fmt.text);
    }
    return done == LXW_NO_ERROR;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool diskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// The message of a workbook not written because libxlsxwriter's temporary
// files in `folder` could not be written: led by the full-disk words where
// that is why, then the folder, then the workbook's name.
QString tempFolderFailed(const QString& folder, const QString& target, int error) {
    QString words;
    switch (error) {
    case ENOSPC:
        words = QStringLiteral("临时文件夹“%1”所在的磁盘已满，导出的数据无法在那里暂存。");
        break;
    case EDQUOT:
        words = QStringLiteral("临时文件夹“%1”所在磁盘的配额已用完，导出的数据无法在那里暂存。");
        break;
    default:
        words = QStringLiteral("临时文件夹“%1”无法写入，导出的数据无法在那里暂存。");
    }
    return SaveFile::writeFailed(words.arg(native(folder)) + QStringLiteral("\n“%1”").arg(native(target)),
                                 error);
}

// Whether a sheet's rows went whole into its temporary file (in
// constant-memory mode libxlsxwriter keeps them there until the workbook is
// closed, and its writes there are not checked); the file's size in *bytes.
bool sheetFileWhole(lxw_worksheet* ws, qint64* bytes) {
    FILE* f = ws->optimize_tmpfile;
    if (!f) return true;
    if (std::fflush(f) != 0 || std::ferror(f)) return false;
    *bytes = qMax<qint64>(*bytes, ::ftello(f));
    return true;
}

// While alive, the calling thread prints numbers as C does, whatever the
// user's locale: libxlsxwriter writes a number cell with the C library,
// and a locale with a decimal comma would make 1234.5 "1234,5", which no
// reader takes for a number.
class CNumbersInThisThread {
  public:
    CNumbersInThisThread() : m_c(::newlocale(LC_NUMERIC_MASK, "C", ::duplocale(LC_GLOBAL_LOCALE))) {
        if (m_c) m_saved = ::uselocale(m_c);
    }
    ~CNumbersInThisThread() {
        if (!m_c) return;
        ::uselocale(m_saved);
        ::freelocale(m_c);
    }
    CNumbersInThisThread(const CNumbersInThisThread&) = delete;
    CNumbersInThisThread& operator=(const CNumbersInThisThread&) = delete;

  private:
    locale_t m_c;
    locale_t m_saved = nullptr;
};

// Bytes free to this user in the folder's file system, or -1.
qint64 freeBytes(const QByteArray& folder) {
    struct statvfs st {};
    if (::statvfs(folder.constData(), &st) != 0) return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

} // namespace

HeaderLayout layoutHeader(const QStringList& captions) {
    const int n = int(captions.size());
    QList<QStringList> parts;
    HeaderLayout h;
    for (const QString& c : captions) {
        parts << c.split(QLatin1Char('|'));
        h.levels = qMax(h.levels, int(parts.last().size()));
    }
    const auto text = [&](int r, int c) { return parts[c].value(r, parts[c].last()); };
    const auto repeated = [&](int r, int c) { return r >= parts[c].size(); };
    QList<QList<bool>> covered(h.levels, QList<bool>(n, false));
    h.rows = QList<QStringList>(h.levels, QStringList(n));
    for (int r = 0; r < h.levels; ++r)
        for (int c = 0; c < n; ++c) {
            if (covered[r][c]) continue;
            const QString t = text(r, c);
            const auto sameAbove = [&](int col) {
                for (int up = 0; up < r; ++up)
                    if (text(up, col) != text(up, c)) return false;
                return true;
            };
            int w = 1;
            while (c + w < n && !covered[r][c + w] && text(r, c + w) == t && sameAbove(c + w))
                ++w;
            int h2 = 1;
            for (bool grow = true; grow && r + h2 < h.levels; h2 += grow ? 1 : 0)
                for (int col = c; col < c + w && grow; ++col)
                    grow = repeated(r + h2, col) && !covered[r + h2][col];
            for (int rr = r; rr < r + h2; ++rr)
                for (int cc = c; cc < c + w; ++cc)
                    covered[rr][cc] = true;
            h.rows[r][c] = t;
            if (w > 1 || h2 > 1) h.merges.append({r, c, r + h2 - 1, c + w - 1});
        }
    return h;
}

bool TDBGridToExcel::chooseFile() {
    m_choice = SaveFile::choose(m_owner, excelDialog(), fileChooser());
    FileName = m_choice.path;
    return !FileName.isEmpty();
}

void TDBGridToExcel::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

TDBGridToExcel::TDBGridToExcel(QWidget* owner) : QObject(owner), m_owner(owner) {}

int TDBGridToExcel::ExportGrid(DataGrid* grid) {
    QList<ExportField> fields;
    for (const GridColumn& c : grid->visibleColumns())
        fields.append({c.field, c.caption, c.width, grid->model()->format(c.field)});
    QStringList quoted;
    for (const ExportField& f : fields)
        quoted << Sql::ident(f.field);
    const SqlGridModel* m = grid->model();
    if (fields.isEmpty() || !m->hasQuery() || m->rowCount() == 0) return 0;
    // The count of a long list may still be on its way: the export counts then.
    return write({m->database(), m->orderedSql(quoted.join(QLatin1Char(','))), m->params()}, fields,
                 m->totalsPending() ? -1 : m->rowCount());
}

int TDBGridToExcel::ExportDataSet(const ExportSource& source, const QList<ExportField>& fields) {
    if (fields.isEmpty() || source.sql.isEmpty()) return 0;
    const int total = int(
        Sql::count(source.db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(source.sql), source.params));
    if (total == 0) return 0;
    return write(source, fields, total);
}

void TDBGridToExcel::cancel() {
    m_cancelled = true;
}

// The rows are read and the workbook written on a thread of its own with
// its own connection, while this thread shows the progress (with 取消) and
// keeps the windows painting. The workbook is written beside the target and
// replaces it only when complete, so a failed or cancelled export leaves no
// partial file and never costs the file that was there; and only over what
// stood there when the user agreed (SaveFile::place).
int TDBGridToExcel::write(const ExportSource& source, const QList<ExportField>& fields, int total) {
    if (fields.size() > MaxFields) {
        Msg::error(QStringLiteral("字段太多或者字段开始行太大"));
        return 0;
    }
    if (FileName.isEmpty() && !chooseFile()) return 0;
    // The agreement covers this export alone.
    SaveFile::Choice target = m_choice.path == FileName ? m_choice : SaveFile::given(FileName);
    m_choice = {};
    if (!SaveFile::mayWrite(FileName)) return 0;

    QStringList captions;
    for (const ExportField& f : fields)
        captions << f.caption;
    const HeaderLayout header = layoutHeader(captions);
    const int dataRowsPerSheet = MaxSheetRows - header.levels;

    ProgressWindow progress(m_owner ? new QProgressDialog(QStringLiteral("正在导出数据，请稍候……"),
                                                          QStringLiteral("取消"), 0, qMax(total, 0), m_owner)
                                    : nullptr);
    if (progress) {
        progress->setObjectName(QStringLiteral("ExportProgress"));
        progress->setWindowTitle(QStringLiteral("导出到Excel文件"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    m_cancelled = false;
    emit workBegin(total);

    // Written under a new name of its own beside the target, which it
    // replaces in one step once complete; nothing else there is touched.
    PartialFile partial(FileName);
    if (!partial.isValid()) {
        Msg::error(SaveFile::notWritten(FileName, partial.error()));
        emit workEnd();
        return 0;
    }
    const QByteArray path = QFile::encodeName(partial.path());
    // libxlsxwriter's temporary files go to the temporary folder (TMPDIR),
    // named to it so that a failure there names that folder.
    const QString tempFolder = QDir::tempPath();
    const QByteArray tempPath = QFile::encodeName(tempFolder);
    // What the writing thread learnt of the temporary files while they held
    // their space: they could not be written (and the folder's refusal), or
    // the room left there for the copy of the largest sheet made on closing.
    struct {
        bool failed = false;
        int error = 0;
        qint64 roomBeforeClose = -1;
        qint64 largestSheet = 0;
    } temp;
    const auto tempFailed = [&] {
        temp.failed = true;
        temp.error = whyFolderRefuses(tempFolder);
    };
    std::atomic<int> written{0};
    std::atomic<int> counted{total};
    bool opened = true, closed = true, whole = false, replaced = false;
    // Reads the rows through `db` and writes the workbook; `stopped` says
    // when to give up, `step` runs after every ProgressStep rows.
    const auto writeRows = [&](QSqlDatabase db, const std::function<bool()>& stopped,
                               const std::function<void(int)>& step) {
        if (counted < 0)
            counted = int(
                Sql::count(db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(source.sql), source.params));
        QSqlQuery q = Sql::exec(db, source.sql, source.params);
        const CNumbersInThisThread cNumbers;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tempPath.constData());
        lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
        if (!wb) {
            opened = false;
            return;
        }
        const Formats fmt(wb);
        QList<lxw_worksheet*> sheets;
        QList<int> sheetRows; // the rows of each sheet that hold a cell, header included
        lxw_worksheet* ws = nullptr;
        int sheetRow = 0;
        int n = 0;
        while (!stopped() && q.next()) {
            if (!ws || sheetRow == dataRowsPerSheet) {
                // Its temporary file is made now: nothing when it cannot be.
                ws = workbook_add_worksheet(wb, nullptr);
                if (!ws) {
                    tempFailed();
                    break;
                }
                sheets.append(ws);
                sheetRows.append(header.levels);
                writeHeader(ws, header, fields, fmt);
                sheetRow = 0;
            }
            const lxw_row_t row = lxw_row_t(header.levels + sheetRow);
            bool any = false;
            for (int c = 0; c < fields.size(); ++c)
                any = writeCell(ws, row, lxw_col_t(c), fields[c].format, q.value(c), fmt) || any;
            if (any) ++sheetRows.last();
            ++sheetRow;
            if (++n % ProgressStep == 0) {
                // A full temporary folder ends the export here, not after
                // the last row.
                if (ws->optimize_tmpfile && std::ferror(ws->optimize_tmpfile)) {
                    tempFailed();
                    break;
                }
                written = n;
                emit work(n);
                step(n);
            }
        }
        written = n;
        if (!temp.failed && !stopped()) {
            for (lxw_worksheet* sheet : std::as_const(sheets))
                if (!sheetFileWhole(sheet, &temp.largestSheet)) {
                    tempFailed();
                    break;
                }
            temp.roomBeforeClose = freeBytes(tempPath);
        }
        const lxw_error closing = workbook_close(wb);
        closed = closing == LXW_NO_ERROR;
        if (closing == LXW_ERROR_CREATING_TMPFILE && !temp.failed) tempFailed();
        if (stopped()) return;
        if (q.lastError().isValid()) throw DbError(q.lastError());
        // Never placed unless whole: the parts went through temporary files
        // whose failed writes libxlsxwriter does not report. A workbook
        // without rows (they went meanwhile) has the one empty sheet.
        whole = closed && !temp.failed &&
                WorkbookCheck::isWhole(partial.path(), sheetRows.isEmpty() ? QList<int>{0} : sheetRows);
        // Replacing a large workbook frees its blocks, which takes a while:
        // done here too rather than on the window's thread. A name taken
        // meanwhile is left to the window's thread (below).
        replaced = whole && partial.commitOver(target.standing);
    };
    const auto showProgress = [&] {
        if (!progress) return;
        if (counted > 0 && progress->maximum() != counted) progress->setMaximum(counted);
        progress->setValue(qMin(int(written), qMax(0, progress->maximum() - 1)));
        if (progress->wasCanceled()) cancel();
    };
    // A failure to read keeps SQLite's code, for the reason its message gives.
    std::optional<DbError> failure;
    if (!Background::canReadBeside(source.db)) {
        // Rows only this connection sees (its temporary tables, a
        // transaction of its own): written here, the progress shown between.
        try {
            writeRows(
                source.db, [this] { return bool(m_cancelled); },
                [&](int) {
                    showProgress();
                    QCoreApplication::processEvents();
                });
        } catch (const DbError& e) {
            failure = e;
        }
    } else {
        QEventLoop loop;
        m_job = Background::Job::start(
            source.db,
            [&](QSqlDatabase db, Background::Job& job) {
                try {
                    writeRows(
                        db, [&] { return job.cancelled() || m_cancelled; }, [](int) {});
                } catch (const DbError& e) {
                    failure = e;
                }
            },
            this, [&loop](const QString&) { loop.quit(); });
        // A cancelled job delivers nothing: the loop also ends when it finished.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            showProgress();
            if (m_cancelled) m_job->cancel(); // also stops a statement that runs long
            if (m_job->finished()) loop.quit();
        });
        tick.start(50);
        if (!m_job->finished()) loop.exec();
        tick.stop();
        // What went wrong before the work began (the connection's opening).
        if (const QString error = m_job->takeError(); !error.isEmpty() && !failure) failure = DbError(error);
        m_job.reset();
    }
    progress.finish();
    if (m_cancelled && !replaced) {
        partial.discard();
        emit workEnd();
        return 0;
    }
    if (failure) {
        partial.discard();
        emit workEnd();
        throw *failure;
    }
    if (whole && !replaced && partial.isValid()) {
        // Another file took the name while the export ran: the user names
        // another one for the workbook.
        const SaveFile::Placed placed =
            SaveFile::place(m_owner, excelDialog(), partial, target, fileChooser());
        replaced = placed == SaveFile::Placed::Yes;
        if (replaced) FileName = target.path;
        if (placed == SaveFile::Placed::Cancelled) {
            emit workEnd();
            return 0;
        }
    }
    if (!opened || !replaced) {
        QString message;
        if (temp.failed) {
            message = tempFolderFailed(tempFolder, target.path, temp.error);
        } else {
            // Why, asked while the workbook still holds the space it took.
            const int why = partial.whyNotWritten();
            if (closed && !whole && !diskFull(why)) {
                // Cut short with room beside it: the temporary folder is full
                // now, or had no room for the copy of the largest sheet that
                // closing makes there (gone again by now).
                int tempWhy = whyFolderRefuses(tempFolder);
                if (!diskFull(tempWhy) && temp.roomBeforeClose >= 0 &&
                    temp.roomBeforeClose < temp.largestSheet)
                    tempWhy = ENOSPC;
                if (diskFull(tempWhy)) message = tempFolderFailed(tempFolder, target.path, tempWhy);
            }
            if (message.isEmpty()) message = SaveFile::notWritten(target.path, why);
        }
        partial.discard();
        Msg::error(message);
        emit workEnd();
        return 0;
    }
    emit work(written);
    emit workEnd();
    return written;
}
