// The depreciation window: opening, the month edits, computing into the list
// and `zc_zj`, refusals, the search, saving into the register (also through
// the main window, whose asset list shows the saved values at once), export,
// the list printout, the five template printouts and the list's layout.
#include "basedata/treepicker.h"
#include "basedata/workbook.h"
#include "core/appinfo.h"
#include "core/openfile.h"
#include "core/share.h"
#include "db/background.h"
#include "db/clock.h"
#include "db/datafolder.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"
#include "movements/depreciation.h"
#include "movements/zcgl_zczjgl.h"
#include "movements/zcgl_zczjgl_search.h"
#include "printedtable.h"
#include "reports/reportpreview.h"
#include "shell/main.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/gridprinter.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {
const QString SL = QStringLiteral("平均年限法");
const QString SYD = QStringLiteral("年数总和法");
const QString DDB = QStringLiteral("双倍余额递减法");
const QString NotComputed = QStringLiteral("请先进行资产的计提折旧！");

void addAsset(QSqlDatabase db, const QString& code, const QString& method, const char* yz, const char* jczl,
              int life, const QString& bought, const QString& category = QStringLiteral("电子设备"),
              const QString& department = QStringLiteral("财务部")) {
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcfl, sybm, zcsl, zjff, yz, jczl, yjsynx, gzrq, ljzj, "
                       "jz) VALUES(?,?,?,?,1,?,?,?,?,?,0,?)"),
        {code, QStringLiteral("资产") + code, category, department, method,
         Money::fromText(QLatin1String(yz)).toDb(), Money::fromText(QLatin1String(jczl)).toDb(), life, bought,
         Money::fromText(QLatin1String(yz)).toDb()});
}

// Four cards of the worked examples and one that is not depreciated.
void addExamples(QSqlDatabase db) {
    addAsset(db, QStringLiteral("E4"), SYD, "10000", "3", 4, QStringLiteral("2010-06-30"),
             QStringLiteral("乙类"), QStringLiteral("技术部"));
    addAsset(db, QStringLiteral("E1"), SL, "12000", "5", 5, QStringLiteral("2009-03-15"));
    addAsset(db, QStringLiteral("E2"), SYD, "12000", "5", 5, QStringLiteral("2009-03-15"));
    addAsset(db, QStringLiteral("E3"), DDB, "12000", "5", 5, QStringLiteral("2009-03-15"));
    addAsset(db, QStringLiteral("N1"), QStringLiteral("不计提折旧"), "500", "5", 5,
             QStringLiteral("2009-03-15"));
}

QLineEdit* edit(QWidget* f, const char* name) {
    return findWidget<QLineEdit>(f, QLatin1String(name));
}

void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}

void setMonth(Tfrmzcgl_zczjgl& f, const QString& year, const QString& month) {
    edit(&f, "Edtyear")->setText(year);
    edit(&f, "Edtmonth")->setText(month);
}

void click(QWidget* f, const char* name) {
    findWidget<QToolButton>(f, QLatin1String(name))->click();
}

QAction* action(QWidget* f, const char* name) {
    return findWidget<QAction>(f, QLatin1String(name));
}

int rowOf(DataGrid* g, const QString& code) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("zcbh")).toString() == code) return r;
    return -1;
}

// The text the list shows for a card's field.
QString shown(DataGrid* g, const QString& code, const QString& field) {
    const int row = rowOf(g, code);
    return g->model()->data(g->model()->index(row, g->model()->columnOf(field))).toString();
}

// 导出 into `file` (nothing opened afterwards), read back.
bool exportList(Tfrmzcgl_zczjgl& f, const QString& file, WorkbookTable* table) {
    TDBGridToExcel::setFileChooser([&](QWidget*) { return file; });
    OpenFile::setOpener([](const QString&) { return true; });
    click(&f, "TBtnExport");
    TDBGridToExcel::setFileChooser({});
    OpenFile::setOpener({});
    QString error;
    if (!Workbook::read(file, table, &error)) qWarning("%s", qPrintable(error));
    return error.isEmpty();
}

QStringList codes(DataGrid* g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QStringLiteral("zcbh")).toString();
    return out;
}

QStringList stored(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT zcbh, byzj, ljzj, jz, cz FROM zc_zj ORDER BY zcbh"));
    while (q.next()) {
        QStringList r{q.value(0).toString()};
        for (int i = 1; i <= 4; ++i)
            r << (q.value(i).isNull() ? QStringLiteral("NULL") : QString::number(q.value(i).toLongLong()));
        rows << r.join(QLatin1Char(' '));
    }
    return rows;
}

QString registerAmounts(QSqlDatabase db, const QString& code) {
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ljzj, jz FROM zcinfo WHERE zcbh=?"), {code});
    q.next();
    return Money::fromDb(q.value(0)).toText(4) + QLatin1Char(' ') + Money::fromDb(q.value(1)).toText(4);
}

void removeRight(const QString& column) {
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET %1=0 WHERE czy=?").arg(column),
              {Session().CurrentCzy});
}

// Drives the search window: each step sets one input; then 查询.
using SearchSteps = std::function<void(Tfrmzcgl_zczjgl_search*)>;
int runSearch(QDialog* d, const SearchSteps& steps) {
    auto* s = qobject_cast<Tfrmzcgl_zczjgl_search*>(d);
    if (!s) return int(QDialog::Rejected);
    steps(s);
    findWidget<QPushButton>(s, QStringLiteral("SearchBtn"))->click();
    return s->result();
}

// Many cards of every method, amounts and dates spread, some not
// depreciated, codes in another order than the keys: enough for the list to
// be filled in several blocks.
void addMany(QSqlDatabase db, int n) {
    Sql::exec(db,
              QStringLiteral(
                  "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<?) "
                  "INSERT INTO zcinfo(zcbh, zcmc, zcfl, sybm, zcsl, zjff, yz, jczl, yjsynx, gzrq, ljzj, jz) "
                  "SELECT printf('M%07d', (i*7919) % 1000003), 'O''Neil ' || i, '电子设备', '财务部', 1, "
                  "CASE i % 5 WHEN 0 THEN '平均年限法' WHEN 1 THEN '年数总和法' "
                  "WHEN 2 THEN '双倍余额递减法' WHEN 3 THEN '不计提折旧' ELSE '其他方法' END, "
                  "(i % 99991) * 10000 + i % 10000, (i % 11) * 10000 + i % 7, 1 + i % 15, "
                  "printf('%04d-%02d-%02d', 1990 + i % 40, 1 + i % 12, 1 + i % 28), 0, 0 FROM k"),
              {n});
}

// The result list as the window's connection reads it, every column.
QStringList resultRows(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, Depreciation::resultSql());
    const int columns = q.record().count();
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < columns; ++i)
            r << q.value(i).toString();
        rows << r.join(QLatin1Char('|'));
    }
    return rows;
}

// Every card's amounts in the register.
QStringList registerRows(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT zcbh, ljzj, jz FROM zcinfo ORDER BY id"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
                    q.value(2).toString();
    return rows;
}

// The list's cells as shown, row by row.
QStringList gridTexts(DataGrid* g) {
    QStringList rows;
    const QAbstractItemModel* m = g->model();
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Gives 取消 on the progress of the next computation or save as soon as the
// window's thread turns to its events, before the progress is first asked.
void cancelNextProgress(QWidget* f) {
    QTimer::singleShot(0, f, [f] {
        auto* p = f->findChild<QProgressDialog*>(QStringLiteral("DepreciationProgress"));
        QVERIFY(p);
        p->cancel();
    });
}
} // namespace

class TestZczjgl : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 9), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    // Opening: this month in the edits, the stored results emptied, the list
    // under its layout and empty.
    void opening() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zc_zj(zcbh, byzj) VALUES('OLD', 1)"));
        Tfrmzcgl_zczjgl f;
        f.show();
        QCOMPARE(f.objectName(), QStringLiteral("frmzcgl_zczjgl"));
        QCOMPARE(f.windowTitle(), QStringLiteral("固定资产计提折旧情况"));
        QCOMPARE(edit(&f, "Edtyear")->text(), QStringLiteral("2024"));
        QCOMPARE(edit(&f, "Edtmonth")->text(), QStringLiteral("7"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_zj")), qint64(0));
        QVERIFY(!f.grid()->model()->hasQuery());
        QStringList captions;
        for (const GridColumn& c : f.grid()->visibleColumns())
            captions << c.caption;
        QCOMPARE(captions.mid(0, 5), (QStringList{QStringLiteral("资产分类"), QStringLiteral("资产编号"),
                                                  QStringLiteral("资产名称"), QStringLiteral("规格型号"),
                                                  QStringLiteral("折旧方法")}));
        QCOMPARE(captions.size(), 17);
        QCOMPARE(f.grid()->footerText(QStringLiteral("zcfl")), QStringLiteral("合计："));
        // The designers need no data: each opens on its template once the file and the right are there.
        QString layDownError;
        QVERIFY2(DataFolder::layDownReportTemplates(DM->dataDir(), &layDownError), qPrintable(layDownError));
        for (const char* name : {"pop_designer_ptdy2", "pop_designer_zcfl", "pop_designer_sybm",
                                 "pop_designer_zcfl_hz", "pop_designer_sybm_hz"}) {
            ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
            QVERIFY2(action(&f, name)->isEnabled(), name);
            action(&f, name)->trigger();
            QCOMPARE(modal.opened, QStringList{QStringLiteral("TemplateDesigner")});
        }
        // A title click before any computation does nothing.
        f.grid()->view()->horizontalHeader()->sectionClicked(1);
        QVERIFY(t.messages().messages.isEmpty());
        QVERIFY(!f.grid()->model()->hasQuery());
    }

    // The edits take digits only, four and two at most; leaving them or
    // computing puts the current year or month in place of what is out of
    // range.
    void monthEdits() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        QLineEdit* year = edit(&f, "Edtyear");
        QLineEdit* month = edit(&f, "Edtmonth");
        year->clear();
        QTest::keyClicks(year, QStringLiteral("2a0-1.0 9"));
        QCOMPARE(year->text(), QStringLiteral("2010"));
        month->clear();
        QTest::keyClicks(month, QStringLiteral("x123"));
        QCOMPARE(month->text(), QStringLiteral("12"));
        year->setText(QStringLiteral("0"));
        leave(year);
        QCOMPARE(year->text(), QStringLiteral("2024"));
        month->setText(QStringLiteral("13"));
        leave(month);
        QCOMPARE(month->text(), QStringLiteral("7"));
        // Computing checks again without the edits being left.
        setMonth(f, QStringLiteral("1899"), QStringLiteral("0"));
        click(&f, "TBtnJszj");
        QCOMPARE(year->text(), QStringLiteral("2024"));
        QCOMPARE(month->text(), QStringLiteral("7"));
        QCOMPARE(f.grid()->value(rowOf(f.grid(), QStringLiteral("E1")), QStringLiteral("yf")).toInt(),
                 (2024 - 2009) * 12 + 4);
        setMonth(f, QStringLiteral("2070"), QStringLiteral("03"));
        click(&f, "TBtnJszj");
        QCOMPARE(year->text(), QStringLiteral("2070"));
        QCOMPARE(month->text(), QStringLiteral("03"));
        QCOMPARE(f.grid()->value(rowOf(f.grid(), QStringLiteral("E1")), QStringLiteral("yf")).toInt(),
                 (2070 - 2009) * 12);
        QVERIFY(t.messages().messages.isEmpty());
    }

    void emptyRegister() {
        TestDb t;
        Tfrmzcgl_zczjgl f;
        f.show();
        click(&f, "TBtnJszj");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("没有资产记录，不能进行计提折旧！")});
        QVERIFY(!f.grid()->model()->hasQuery());
    }

    // The list shows the unrounded amounts with two decimals, `zc_zj` holds
    // them rounded to four; the sorting follows the titles.
    void computing() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        QVERIFY(t.messages().messages.isEmpty());
        DataGrid* g = f.grid();
        QCOMPARE(codes(g), (QStringList{QStringLiteral("E4"), QStringLiteral("E1"), QStringLiteral("E2"),
                                        QStringLiteral("E3")}));
        QCOMPARE(shown(g, QStringLiteral("E4"), QStringLiteral("byzj")), QStringLiteral("323.33"));
        QCOMPARE(shown(g, QStringLiteral("E4"), QStringLiteral("jz")), QStringLiteral("9676.67"));
        QCOMPARE(shown(g, QStringLiteral("E4"), QStringLiteral("jczl")), QStringLiteral("3.00%"));
        QCOMPARE(g->footerText(QStringLiteral("zcbh")), QStringLiteral("4"));
        QCOMPARE(stored(t.db()), (QStringList{QStringLiteral("E1 1900000 30400000 89600000 6000000"),
                                              QStringLiteral("E2 2533333 48133333 71866667 6000000"),
                                              QStringLiteral("E3 2400000 57600000 62400000 6000000"),
                                              QStringLiteral("E4 3233333 3233333 96766667 3000000")}));
        // Sorting by a title, then the other way; a column without a title
        // button leaves the order.
        const int code = g->model()->columnOf(QStringLiteral("zcbh"));
        g->view()->horizontalHeader()->sectionClicked(code);
        QCOMPARE(codes(g), (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"),
                                        QStringLiteral("E4")}));
        g->view()->horizontalHeader()->sectionClicked(code);
        QCOMPARE(codes(g).first(), QStringLiteral("E4"));
        g->view()->horizontalHeader()->sectionClicked(g->model()->columnOf(QStringLiteral("jldw")));
        QCOMPARE(g->model()->sortField(), QStringLiteral("zcbh"));
        g->view()->horizontalHeader()->sectionClicked(g->model()->columnOf(QStringLiteral("byzj")));
        QCOMPARE(codes(g).first(), QStringLiteral("E1"));
        // Closing keeps the stored results; opening again empties them.
        f.close();
        QCOMPARE(stored(t.db()).size(), 4);
        Tfrmzcgl_zczjgl again;
        again.show();
        QVERIFY(stored(t.db()).isEmpty());
    }

    // The footer sums the unrounded amounts: thirty times 0.00046667 is
    // shown 0.01, where the stored amounts (0.0005 each) would give 0.02 and
    // whole yuan 0.00.
    void footerSumsUnroundedAmounts() {
        TestDb t;
        for (int i = 0; i < 30; ++i)
            addAsset(t.db(), QStringLiteral("T%1").arg(i), SL, "0.0056", "0", 1,
                     QStringLiteral("2024-01-10"));
        Tfrmzcgl_zczjgl f;
        f.show();
        click(&f, "TBtnJszj");
        QCOMPARE(f.grid()->footerText(QStringLiteral("byzj")), QStringLiteral("0.01"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT sum(byzj) FROM zc_zj")), qint64(150));
    }

    // The month's depreciation of the three methods (and a card that is not
    // depreciated) adds up to the cent: 190 + 253.33 + 240 in 2010/12.
    void footerOfTheExampleCards_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("byzj");
        QTest::newRow("2010/12") << "2010"
                                 << "12"
                                 << "683.33";
        QTest::newRow("2012/12") << "2012"
                                 << "12"
                                 << "399.67";
    }
    void footerOfTheExampleCards() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, byzj);
        TestDb t;
        addAsset(t.db(), QStringLiteral("E1"), SL, "12000", "5", 5, QStringLiteral("2009-03-15"));
        addAsset(t.db(), QStringLiteral("E2"), SYD, "12000", "5", 5, QStringLiteral("2009-03-15"));
        addAsset(t.db(), QStringLiteral("E3"), DDB, "12000", "5", 5, QStringLiteral("2009-03-15"));
        addAsset(t.db(), QStringLiteral("N1"), QStringLiteral("不计提折旧"), "12000", "5", 5,
                 QStringLiteral("2009-03-15"));
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, year, month);
        click(&f, "TBtnJszj");
        QVERIFY(t.messages().messages.isEmpty());
        DataGrid* g = f.grid();
        QCOMPARE(g->footerText(QStringLiteral("byzj")), byzj);
        // Every amount footer is the unrounded total to the cent, as the
        // list's own values add up.
        for (const char* field : {"byzj", "ljzj", "jz", "cz"}) {
            const QString name = QLatin1String(field);
            if (g->model()->footer(name).kind != FooterKind::Sum) continue;
            double total = 0;
            for (int r = 0; r < g->rowCount(); ++r)
                total += g->value(r, name).toDouble();
            QCOMPARE(g->footerText(name), QString::number(total, 'f', 2));
        }
    }

    // A card with useful life 0 (or without a purchase date) is named and
    // nothing is computed: `zc_zj` and the list keep the last results, and
    // no row without values appears.
    void refusal() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        click(&f, "TBtnJszj");
        const QStringList before = stored(t.db());
        addAsset(t.db(), QStringLiteral("L0"), SL, "100", "5", 0, QStringLiteral("2020-01-01"));
        addAsset(t.db(), QStringLiteral("D0"), DDB, "100", "5", 5, QString());
        setMonth(f, QStringLiteral("2011"), QStringLiteral("1"));
        click(&f, "TBtnJszj");
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("以下资产的使用年限或购置日期不正确，不能计提折旧：\nL0、D0")});
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(stored(t.db()), before);
        QCOMPARE(codes(f.grid()).size(), 4);
        QVERIFY(!stored(t.db()).join(QLatin1Char(' ')).contains(QLatin1String("NULL")));
        QVERIFY(!QApplication::overrideCursor());
        // Many codes: the first twenty and the count.
        for (int i = 0; i < 25; ++i)
            addAsset(t.db(), QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), SYD, "1", "0", 0,
                     QStringLiteral("2020-01-01"));
        click(&f, "TBtnJszj");
        QVERIFY(t.messages().lastText().endsWith(QStringLiteral("Z17……（共27项）")));
    }

    // The computation beside the window's thread gives, card for card, what
    // the computation on the window's thread gives: `zc_zj`, and the list
    // (every column, the unrounded amounts, the order).
    void besideEqualsWindowThread() {
        TestDb t;
        addExamples(t.db());
        addMany(t.db(), 30000);
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2019"), QStringLiteral("11"));
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals(); // counted beside
        QVERIFY(t.messages().messages.isEmpty());
        const QStringList beside = resultRows(t.db());
        const QStringList besideStored = stored(t.db());
        QCOMPARE(f.grid()->rowCount(), beside.size());
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE zjff<>'不计提折旧'")),
                 qint64(beside.size()));
        QCOMPARE(besideStored.size(), beside.size());
        const Depreciation::RunOutcome out = Depreciation::run(2019, 11);
        QCOMPARE(out.rows, beside.size());
        QCOMPARE(stored(t.db()), besideStored);
        const QStringList here = resultRows(t.db());
        QCOMPARE(here.size(), beside.size());
        for (int i = 0; i < here.size(); ++i)
            QCOMPARE(beside[i], here[i]);
        // The list keeps no temporary table on the window's connection:
        // its count and sums, and every other list's, are read beside.
        QVERIFY(Background::canReadBeside(t.db()));
        f.reject();
        QVERIFY(Background::canReadBeside(t.db()));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM kvlist.zczj_result")), qint64(0));
        QCOMPARE(stored(t.db()), besideStored);
    }

    // A card that cannot be computed at the end of a long register: the rows
    // before it were already being written beside when it was read, and all
    // of them are rolled back.
    void refusalAfterRowsWereWritten() {
        TestDb t;
        addMany(t.db(), 20000);
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2019"), QStringLiteral("11"));
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals();
        const QStringList storedBefore = stored(t.db());
        const QStringList listBefore = resultRows(t.db());
        QVERIFY(storedBefore.size() > 10000);
        addAsset(t.db(), QStringLiteral("L0"), SL, "100", "5", 0, QStringLiteral("2020-01-01"));
        setMonth(f, QStringLiteral("2021"), QStringLiteral("3"));
        click(&f, "TBtnJszj");
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("以下资产的使用年限或购置日期不正确，不能计提折旧：\nL0")});
        QCOMPARE(stored(t.db()), storedBefore);
        QCOMPARE(resultRows(t.db()), listBefore);
        QCOMPARE(f.grid()->rowCount(), listBefore.size());
    }

    // 取消 during 计提折旧 leaves `zc_zj`, the list and its cells as they
    // were, says nothing, and a later computation runs as usual.
    void cancelledComputation() {
        TestDb t;
        addExamples(t.db());
        addMany(t.db(), 20000);
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals(); // counted beside
        const QStringList storedBefore = stored(t.db());
        const QStringList listBefore = resultRows(t.db());
        const QStringList cellsBefore = gridTexts(f.grid());
        QVERIFY(!listBefore.isEmpty());
        setMonth(f, QStringLiteral("2021"), QStringLiteral("3"));
        cancelNextProgress(&f);
        click(&f, "TBtnJszj");
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(stored(t.db()), storedBefore);
        QCOMPARE(resultRows(t.db()), listBefore);
        QCOMPARE(gridTexts(f.grid()), cellsBefore);
        QCOMPARE(f.listing(), Tfrmzcgl_zczjgl::Listing::Computed);
        QVERIFY(!QApplication::overrideCursor());
        // The next one without 取消 changes both.
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals();
        QVERIFY(stored(t.db()) != storedBefore);
        QVERIFY(resultRows(t.db()) != listBefore);
        QCOMPARE(f.grid()->rowCount(), listBefore.size());
    }

    // 计提折旧 on a full disk (writes made to fail as there: a full disk
    // cannot be made without privileges): the result list's file in the
    // temporary folder, or the data folder. One message names the folder
    // whose disk is full and says the data are as they were, as they are:
    // `zc_zj` and the list of the run before; with room the run goes on.
    void fullDiskNamesItsFolder_data() {
        QTest::addColumn<bool>("temporary");
        QTest::newRow("temporary folder") << true;
        QTest::newRow("data folder") << false;
    }
    void fullDiskNamesItsFolder() {
        QFETCH(bool, temporary);
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals();
        const QStringList storedBefore = stored(t.db());
        const QStringList listBefore = resultRows(t.db());
        QCOMPARE(storedBefore.size(), 4);
        const QString data = QFileInfo(t.dir()).canonicalFilePath() + QLatin1Char('/');
        SqlExt::setWritesRefused(
            [&](const SqlExt::RefusedWrite& w) { return w.file.startsWith(data) != temporary; });
        auto lift = qScopeGuard([] { SqlExt::setWritesRefused({}); });
        setMonth(f, QStringLiteral("2021"), QStringLiteral("3"));
        click(&f, "TBtnJszj");
        lift.dismiss();
        SqlExt::setWritesRefused({});
        const QString where = temporary ? QStringLiteral("临时文件夹“%1”").arg(Background::temporaryFolder())
                                        : QStringLiteral("数据文件夹“%1”").arg(t.dm().dataDir());
        QCOMPARE(t.messages().texts(),
                 QStringList{where + QStringLiteral("所在的磁盘空间不足，数据未能保存，原有数据未受影响。")});
        QCOMPARE(t.messages().last().caption, AppInfo::title());
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(stored(t.db()), storedBefore);
        QCOMPARE(resultRows(t.db()), listBefore);
        click(&f, "TBtnJszj");
        f.grid()->model()->waitForTotals();
        QCOMPARE(t.messages().texts().size(), 1);
        QVERIFY(stored(t.db()) != storedBefore);
        QCOMPARE(stored(t.db()).size(), 4);
    }

    // 保存数据 beside the window's thread: 取消 writes nothing into the
    // register and says nothing more; without it, the register takes the
    // amounts of `zc_zj` (those of the computed list, rounded), card for
    // card, after a computation and after a search alike.
    void savingBeside() {
        TestDb t;
        addExamples(t.db());
        addMany(t.db(), 20000);
        int refreshed = 0;
        Tfrmzcgl_zczjgl f([&] { ++refreshed; });
        f.show();
        setMonth(f, QStringLiteral("2015"), QStringLiteral("5"));
        click(&f, "TBtnJszj");
        const QStringList before = registerRows(t.db());
        cancelNextProgress(&f);
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("保存之后，将会覆盖资产原有累计折旧、净值等数据！确定吗？")});
        QCOMPARE(registerRows(t.db()), before);
        QCOMPARE(refreshed, 0);
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("2015年5月的折旧数据保存成功！"));
        QCOMPARE(refreshed, 1);
        const QString differing =
            QStringLiteral("SELECT count(*) FROM zcinfo z JOIN zc_zj s ON s.zcbh=z.zcbh "
                           "WHERE z.ljzj IS NOT s.ljzj OR z.jz IS NOT s.jz");
        QCOMPARE(Sql::count(t.db(), differing), qint64(0));
        QCOMPARE(
            Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo z JOIN zc_zj s ON s.zcbh=z.zcbh")),
            qint64(f.grid()->rowCount()));
        // A search lists the stored rows; its save reads them again beside.
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET ljzj=0, jz=0"));
        ModalRecorder modal([](QDialog* d) { return runSearch(d, [](Tfrmzcgl_zczjgl_search*) {}); });
        click(&f, "TBtnSearch");
        QCOMPARE(f.listing(), Tfrmzcgl_zczjgl::Listing::Searched);
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("2015年5月的折旧数据保存成功！"));
        QCOMPARE(Sql::count(t.db(), differing), qint64(0));
    }

    // 保存数据: the right, then the rows, then the question; the success
    // message names the month in the edits as they are at saving.
    void saving() {
        TestDb t;
        addExamples(t.db());
        int refreshed = 0;
        Tfrmzcgl_zczjgl f([&] { ++refreshed; });
        f.show();
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格里没有要保存的资产计提折旧数据！"));
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        removeRight(QStringLiteral("zcgl_zczj_save"));
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_zczj_save=1"));
        t.messages().answerNo();
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("保存之后，将会覆盖资产原有累计折旧、净值等数据！确定吗？"));
        QCOMPARE(registerAmounts(t.db(), QStringLiteral("E4")), QStringLiteral("0.0000 10000.0000"));
        QCOMPARE(refreshed, 0);
        setMonth(f, QStringLiteral("2030"), QStringLiteral("12"));
        click(&f, "TBtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("2030年12月的折旧数据保存成功！"));
        QCOMPARE(refreshed, 1);
        QCOMPARE(registerAmounts(t.db(), QStringLiteral("E4")), QStringLiteral("323.3333 9676.6667"));
        QCOMPARE(registerAmounts(t.db(), QStringLiteral("E3")), QStringLiteral("5760.0000 6240.0000"));
        QCOMPARE(registerAmounts(t.db(), QStringLiteral("N1")), QStringLiteral("0.0000 500.0000"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // After a search by method, 保存数据 changes only the cards found, and the
    // main window's asset list shows their new values at once.
    void searchThenSaveThroughTheMainWindow() {
        TestDb t;
        addExamples(t.db());
        TfrmMain w;
        w.LoadNavTree(); // selects the root, which lists every card
        DataGrid* assets = w.assetGrid();
        QCOMPARE(assets->rowCount(), 5);
        QStringList seen;
        ModalRecorder modal([&](QDialog* d) {
            if (d->objectName() == QLatin1String("frmzcgl_zczjgl_search"))
                return runSearch(d, [](Tfrmzcgl_zczjgl_search* s) {
                    findWidget<QComboBox>(s, QStringLiteral("Cmbzjff"))
                        ->setEditText(QStringLiteral("年数总和"));
                });
            auto* f = qobject_cast<Tfrmzcgl_zczjgl*>(d);
            if (!f) return int(QDialog::Rejected);
            f->show();
            setMonth(*f, QStringLiteral("2010"), QStringLiteral("12"));
            click(f, "TBtnJszj");
            click(f, "TBtnSearch");
            seen = codes(f->grid());
            click(f, "TBtnSave");
            // The main list shows the new values while the window is still open.
            for (const QString& code : {QStringLiteral("E2"), QStringLiteral("E4"), QStringLiteral("E1")}) {
                const int row = rowOf(assets, code);
                seen << code + QLatin1Char(' ') +
                            assets->model()->displayText(QStringLiteral("ljzj"),
                                                         assets->value(row, QStringLiteral("ljzj")));
            }
            return int(QDialog::Accepted);
        });
        w.entry(QStringLiteral("TBtn_zcjtzj"))->trigger();
        QCOMPARE(modal.opened,
                 (QStringList{QStringLiteral("frmzcgl_zczjgl"), QStringLiteral("frmzcgl_zczjgl_search")}));
        QCOMPARE(seen, (QStringList{QStringLiteral("E4"), QStringLiteral("E2"), QStringLiteral("E2 6080.00"),
                                    QStringLiteral("E4 1940.00"), QStringLiteral("E1 0.00")}));
        QCOMPARE(registerAmounts(t.db(), QStringLiteral("E3")), QStringLiteral("0.0000 12000.0000"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("2010年12月的折旧数据保存成功！"));
    }

    // The search: its conditions on the register and on the stored results,
    // values bound, the refusal of an operator without a value.
    void search_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        const QStringList all{QStringLiteral("E4"), QStringLiteral("E1"), QStringLiteral("E2"),
                              QStringLiteral("E3")};
        QTest::newRow("nothing set") << ""
                                     << "" << false << all;
        QTest::newRow("code, fuzzy") << "Edtzcbh"
                                     << "e" << false << all;
        QTest::newRow("code, exact") << "Edtzcbh"
                                     << "e2" << true << QStringList{QStringLiteral("E2")};
        QTest::newRow("method, exact") << "Cmbzjff"
                                       << "年数" << true << QStringList();
        QTest::newRow("quote is a value") << "Edtggxh"
                                          << "a'b" << false << QStringList();
        QTest::newRow("percent is a value") << "Edtzcbh"
                                            << "%" << false << QStringList();
        QTest::newRow("department") << "Cmbsybm"
                                    << "技术部" << false << QStringList{QStringLiteral("E4")};
        QTest::newRow("this month not 190")
            << "byzj:<>"
            << "190" << false
            << QStringList{QStringLiteral("E4"), QStringLiteral("E2"), QStringLiteral("E3")};
        QTest::newRow("accumulated above 6000")
            << "ljzj:>"
            << "6000" << false << QStringList{QStringLiteral("E2"), QStringLiteral("E3")};
        QTest::newRow("net value 8060") << "jz:="
                                        << "8060" << false << QStringList{QStringLiteral("E4")};
        QTest::newRow("cost value below 12000") << "yz:<"
                                                << "12000" << false << QStringList{QStringLiteral("E4")};
        QTest::newRow("life at least 5")
            << "zjnx:>="
            << "5" << false << QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
        QTest::newRow("residual rate 3") << "jczl:="
                                         << "3" << false << QStringList{QStringLiteral("E4")};
        QTest::newRow("bought this year") << "Check1"
                                          << "" << false << QStringList();
        QTest::newRow("bought 2010") << "Check1"
                                     << "2010" << false << QStringList{QStringLiteral("E4")};
    }
    void search() {
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("12"));
        click(&f, "TBtnJszj");
        ModalRecorder modal([&](QDialog* d) {
            return runSearch(d, [&](Tfrmzcgl_zczjgl_search* s) {
                findWidget<QRadioButton>(s, exact ? QStringLiteral("Opt2") : QStringLiteral("Opt1"))
                    ->setChecked(true);
                if (input == QLatin1String("Check1")) {
                    findWidget<QCheckBox>(s, input)->setChecked(true);
                    if (!value.isEmpty()) {
                        findWidget<QDateEdit>(s, QStringLiteral("IN_DTP1"))->setDate(QDate(2010, 1, 1));
                        findWidget<QDateEdit>(s, QStringLiteral("IN_DTP2"))->setDate(QDate(2010, 12, 31));
                    }
                } else if (input.contains(QLatin1Char(':'))) {
                    const QStringList parts = input.split(QLatin1Char(':'));
                    findWidget<QComboBox>(s, QStringLiteral("Cmb%1_tj").arg(parts[0]))
                        ->setCurrentText(parts[1]);
                    findWidget<QLineEdit>(s, QStringLiteral("Edt") + parts[0])->setText(value);
                } else if (auto* e = s->findChild<QLineEdit*>(input)) {
                    e->setText(value);
                } else if (auto* c = s->findChild<QComboBox*>(input)) {
                    c->setEditText(value);
                }
            });
        });
        click(&f, "TBtnSearch");
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmzcgl_zczjgl_search")});
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(f.listing(), Tfrmzcgl_zczjgl::Listing::Searched);
        QCOMPARE(codes(f.grid()), found);
        // The stored amounts show with two decimals; yf and nf are empty.
        if (found.contains(QStringLiteral("E4"))) {
            QCOMPARE(shown(f.grid(), QStringLiteral("E4"), QStringLiteral("byzj")), QStringLiteral("323.33"));
            QVERIFY(f.grid()->value(rowOf(f.grid(), QStringLiteral("E4")), QStringLiteral("yf")).isNull());
        }
    }

    void searchRefusals() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        {
            ModalRecorder modal;
            click(&f, "TBtnSearch");
            QCOMPARE(t.messages().texts(), QStringList{NotComputed});
            QVERIFY(modal.opened.isEmpty());
        }
        click(&f, "TBtnJszj");
        t.messages().clear();
        // An operator without a value: the message, the focus on the value
        // and the window stays open; the list keeps its rows.
        QStringList seen;
        ModalRecorder modal([&](QDialog* d) {
            auto* s = qobject_cast<Tfrmzcgl_zczjgl_search*>(d);
            s->show();
            seen << QStringLiteral("%1 operators")
                        .arg(findWidget<QComboBox>(s, QStringLiteral("Cmbyz_tj"))->count());
            findWidget<QComboBox>(s, QStringLiteral("Cmbcz_tj"))->setCurrentText(QStringLiteral(">="));
            findWidget<QLineEdit>(s, QStringLiteral("Edtcz"))->clear();
            findWidget<QComboBox>(s, QStringLiteral("Cmbjz_tj"))->setCurrentText(QStringLiteral("<"));
            findWidget<QLineEdit>(s, QStringLiteral("Edtjz"))->clear();
            findWidget<QPushButton>(s, QStringLiteral("SearchBtn"))->click();
            seen << s->focusWidget()->objectName();
            seen << QString::number(s->result());
            // The category comes from the picker, never from typing.
            seen << QLatin1String(
                findWidget<QLineEdit>(s, QStringLiteral("Edtzcfl"))->isReadOnly() ? "read-only" : "typed");
            return int(QDialog::Rejected);
        });
        click(&f, "TBtnSearch");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("请输入净值！")});
        QCOMPARE(seen, (QStringList{QStringLiteral("7 operators"), QStringLiteral("Edtjz"),
                                    QStringLiteral("0"), QStringLiteral("read-only")}));
        QCOMPARE(f.listing(), Tfrmzcgl_zczjgl::Listing::Computed);
        QCOMPARE(codes(f.grid()).size(), 4);
    }

    // The category picker writes the chosen category; the search then finds
    // that category's cards.
    void searchByCategory() {
        TestDb t;
        addExamples(t.db());
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcfl(id, lb_name, pid) VALUES(5, '乙类', 0)"));
        Tfrmzcgl_zczjgl f;
        f.show();
        click(&f, "TBtnJszj");
        ModalRecorder modal([&](QDialog* d) {
            if (auto* picker = qobject_cast<TTreePicker*>(d)) {
                QTreeWidgetItem* root = picker->tree()->topLevelItem(0);
                picker->tree()->setCurrentItem(root->child(0));
                findWidget<QPushButton>(d, QStringLiteral("BtnSelect"))->click();
                return d->result();
            }
            return runSearch(d, [](Tfrmzcgl_zczjgl_search* s) {
                findWidget<QAction>(s, QStringLiteral("EdtzcflButton"))->trigger();
                QCOMPARE(findWidget<QLineEdit>(s, QStringLiteral("Edtzcfl"))->text(), QStringLiteral("乙类"));
            });
        });
        click(&f, "TBtnSearch");
        QCOMPARE(modal.opened,
                 (QStringList{QStringLiteral("frmzcgl_zczjgl_search"), QStringLiteral("frmchoicezcfl")}));
        QCOMPARE(codes(f.grid()), QStringList{QStringLiteral("E4")});
    }

    // Export and the list printout take the list as shown; export writes the
    // amounts to the cent the list shows.
    void exportAndListPrintout() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        click(&f, "TBtnExport");
        action(&f, "pop_print_pt1")->trigger();
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("没有要导出的资产计提折旧数据！"),
                                                    QStringLiteral("表格内没有要打印的资产折旧数据！")}));
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        WorkbookTable table;
        QVERIFY(exportList(f, QDir(t.dir()).filePath(QStringLiteral("zj.xlsx")), &table));
        const int byzj = table.column(QStringLiteral("本月折旧"));
        QCOMPARE(table.rows.size(), 4);
        QCOMPARE(table.cell(table.rows[0], table.column(QStringLiteral("资产编号"))), QStringLiteral("E4"));
        QCOMPARE(table.cell(table.rows[0], byzj), QStringLiteral("323.33"));
        action(&f, "pop_print_pt1")->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
    }

    // The computed list of two thousand generated cards printed in portrait
    // reads as a table: a smaller type where that saves pages (never below
    // 6.5 pt), short Chinese texts on at most two lines, the pages few.
    void generatedListPrintsAsATable() {
        TestDb t;
        Generator::Options o;
        o.assets = 2000;
        QString error;
        QVERIFY2(Generator::fill(t.dm().dataDir(), o, &error), qPrintable(error));
        Tfrmzcgl_zczjgl f;
        f.show();
        click(&f, "TBtnJszj");
        const DataGrid* g = f.grid();
        QVERIFY(g->rowCount() > 1000);
        GridPrintJob job = GridPrintJob::forPrinting(g, QStringLiteral("资产计提折旧"), true);
        QVERIFY(GridPrinter::measure(job));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        const GridPrintLayout l = GridPrinter::layout(job, &printer, QRectF(0, 0, printer.width(), printer.height()));
        QVERIFY2(l.pages.size() <= 60, qPrintable(QString::number(l.pages.size())));
        QVERIFY2(l.scale * 9 >= 6.5 - 1e-9, qPrintable(QString::number(l.scale * 9)));
        static const QRegularExpression chinese(QStringLiteral("^\\p{Han}{1,6}$"));
        const QList<GridColumn> columns = g->visibleColumns();
        int checked = 0;
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < columns.size(); ++c) {
                const QString text =
                    g->model()->data(g->model()->index(r, g->model()->columnOf(columns[c].field))).toString();
                if (!chinese.match(text).hasMatch()) continue;
                ++checked;
                const QStringList lines = GridPrinter::wrap(text, (l.columnW[c] - 2 * l.pad) / l.em);
                QVERIFY2(lines.size() <= 2, qPrintable(columns[c].caption + QLatin1Char(' ') + lines.join(u'/')));
            }
        QVERIFY(checked > 1000);

        // Printed, every cell is whole inside its rules.
        const QString pdf = QDir(t.dir()).filePath(QStringLiteral("zj.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(GridPrinter::print(job, &printer));
        const PrintedTable printed = readPrintedTable(pdf, 150);
        QVERIFY(printed.read);
        QCOMPARE(printed.pages.size(), l.pages.size());
        QVERIFY2(printed.faults.isEmpty(), qPrintable(printed.faults.mid(0, 10).join(u'\n')));
        QCOMPARE(printed.bodyRows().size(), g->rowCount() + 1); // the footer row after the rows
    }

    // A computed amount on a half cent whose double lies just below it
    // (154003.30 × 5 % = 7700.165, stored as 7700.16499…) is rounded up as a
    // reader rounds its decimal value, alike in the list, its printout and
    // its workbook; so is one just above, and whole cents stay.
    void halfCentsRoundUpEverywhere() {
        TestDb t;
        addAsset(t.db(), QStringLiteral("H1"), SL, "154003.30", "5", 5, QStringLiteral("2009-03-15"));
        addAsset(t.db(), QStringLiteral("H2"), SL, "20.10", "5", 5, QStringLiteral("2009-03-15"));
        addAsset(t.db(), QStringLiteral("H3"), SL, "1.30", "5", 5, QStringLiteral("2009-03-15"));
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        const QStringList residuals{QStringLiteral("7700.17"), QStringLiteral("1.01"),
                                    QStringLiteral("0.07")};
        QStringList shownResiduals;
        for (const char* code : {"H1", "H2", "H3"})
            shownResiduals << shown(f.grid(), QLatin1String(code), QStringLiteral("cz"));
        QCOMPARE(shownResiduals, residuals);

        WorkbookTable table;
        QVERIFY(exportList(f, QDir(t.dir()).filePath(QStringLiteral("half.xlsx")), &table));
        const int code = table.column(QStringLiteral("资产编号"));
        const int residual = table.column(QStringLiteral("残值"));
        // Every amount of every row, as the list shows it.
        QCOMPARE(table.rows.size(), f.grid()->rowCount());
        for (const WorkbookRow& row : std::as_const(table.rows))
            for (const GridColumn& c : f.grid()->visibleColumns()) {
                if (f.grid()->model()->format(c.field) != GridFormat::Real) continue;
                const QString inList = shown(f.grid(), table.cell(row, code), c.field);
                const Money inBook = Money::fromText(table.cell(row, table.column(c.caption)));
                QCOMPARE(inBook.toText(), inList);
            }
        QStringList booked;
        for (const WorkbookRow& row : std::as_const(table.rows))
            booked << table.cell(row, residual);
        booked.sort();
        QStringList expected = residuals;
        expected.sort();
        QCOMPARE(booked, expected);

        // The printout, read on its own connection, prints the same cents.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        const GridPrintJob job = GridPrintJob::forPrinting(f.grid(), QStringLiteral("折旧"), false);
        QVERIFY(job.source.isSet());
        const QString pdf = QDir(t.dir()).filePath(QStringLiteral("half.pdf"));
        bool printed = false;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printed = GridPrinter::print(job, &printer, [](int, int) { return true; });
        }));
        thread->start();
        QVERIFY(thread->wait(60000) && printed);
        QProcess p;
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& r : residuals)
            QVERIFY2(text.contains(r), qPrintable(r));
        QVERIFY(!text.contains(QStringLiteral("7700.16")));
    }

    // The five templates ship with their reserve copies; each printout
    // checks its file, then the stored results, and prints all of them
    // whatever the list shows.
    void templatePrintouts() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        QList<QStringList> previews;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d)) {
                QStringList texts;
                for (int page = 0; page < p->prepared().pageCount(); ++page)
                    texts += p->prepared().texts(page);
                previews << texts;
                return int(QDialog::Rejected);
            }
            return runSearch(d, [](Tfrmzcgl_zczjgl_search* s) {
                findWidget<QLineEdit>(s, QStringLiteral("Edtzcbh"))->setText(QStringLiteral("E4"));
            });
        });
        action(&f, "pop_print_sybm")->trigger();
        QCOMPARE(t.messages().last().caption, QStringLiteral("报表文件丢失"));
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("找不到报表文件“zczj_sybm.rmf”，重新安装软件可能会解决问题。"));
        QString layDownError;
        QVERIFY2(DataFolder::layDownReportTemplates(DM->dataDir(), &layDownError), qPrintable(layDownError));
        const QStringList names{QStringLiteral("zczj_ptdy2.rmf"), QStringLiteral("zczj_zcfl.rmf"),
                                QStringLiteral("zczj_sybm.rmf"), QStringLiteral("zczj_zcfl_hz.rmf"),
                                QStringLiteral("zczj_sybm_hz.rmf")};
        for (const QString& n : names) {
            QVERIFY(QFile::exists(QDir(DM->reportDir()).filePath(n)));
            QVERIFY(QFile::exists(QDir(DM->backReportDir()).filePath(n)));
        }
        t.messages().clear();
        action(&f, "pop_print_zcfl")->trigger();
        QCOMPARE(t.messages().texts(), QStringList{NotComputed});
        QVERIFY(previews.isEmpty());
        t.messages().clear();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        click(&f, "TBtnSearch");
        QCOMPARE(codes(f.grid()), QStringList{QStringLiteral("E4")});
        for (const char* name : {"pop_print_pt2", "pop_print_zcfl", "pop_print_sybm", "pop_print_zcflgroup",
                                 "pop_print_sybmgroup"})
            action(&f, name)->trigger();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(previews.size(), 5);
        for (const QStringList& p : previews)
            QVERIFY(p.contains(QStringLiteral("我的单位")));
        for (int i = 0; i < 3; ++i)
            for (const QString& code : {QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E4")})
                QVERIFY2(previews[i].contains(code), qPrintable(QString::number(i) + code));
        QVERIFY(previews[0].contains(QStringLiteral("323.33")));
        QVERIFY(previews[1].contains(QStringLiteral("资产分类：乙类")));
        // Category totals: 电子设备 holds three cards of 12000.00.
        QVERIFY(previews[3].contains(QStringLiteral("36000.00")));
        QVERIFY(previews[3].contains(QStringLiteral("乙类")));
        QVERIFY(previews[4].contains(QStringLiteral("技术部")));
    }

    // The column editor and the layout save of the list.
    void layout() {
        TestDb t;
        addExamples(t.db());
        Tfrmzcgl_zczjgl f;
        f.show();
        setMonth(f, QStringLiteral("2010"), QStringLiteral("7"));
        click(&f, "TBtnJszj");
        ModalRecorder modal([](QDialog* d) {
            auto* shown = findWidget<QListWidget>(d, QStringLiteral("ListBox1"));
            shown->findItems(QStringLiteral("规格型号"), Qt::MatchExactly).first()->setSelected(true);
            findWidget<QPushButton>(d, QStringLiteral("BitBtn2"))->click();
            findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
            return d->result();
        });
        action(&f, "pop_gridshow")->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzczjfieldviewset")});
        QVERIFY(f.grid()->view()->isColumnHidden(f.grid()->model()->columnOf(QStringLiteral("ggxh"))));
        QCOMPARE(shown(f.grid(), QStringLiteral("E4"), QStringLiteral("byzj")), QStringLiteral("323.33"));
        action(&f, "pop_gridsave")->trigger();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产折旧情况表格属性保存成功！"));
    }
};

QTEST_MAIN(TestZczjgl)
#include "tst_zczjgl.moc"
