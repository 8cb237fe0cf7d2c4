// The stocktaking window: 初始化 from the main list, scanning and counting
// from the keyboard, the row shown in the scan panel, modes, the import and
// search windows, export, printouts, the designer, layout and sorting.
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/zcpd.h"
#include "movements/zcpd_search.h"
#include "movements/zcpd_select_indata.h"
#include "register/assetlist.h"
#include "reports/printtemplate.h"
#include "reports/reportpreview.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

// This stays outside the anonymous namespace because Q_INIT_RESOURCE declares the resource's init
// function where it is used. The call makes the :/reports files readable.
static void initTemplates() {
    Q_INIT_RESOURCE(templates);
}

namespace {
// Today matches the fixed clock set by Fixture, so a fresh window shows it. CountDay differs from
// it, so a date the tests choose in the panel can be told apart from the default.
const QDate Today(2024, 6, 1);
const QDate CountDay(2024, 3, 5);

// Registered assets: code, book quantity, category, cost value.
void addAsset(QSqlDatabase db, const char* code, int quantity, const char* category = "电子设备",
              qint64 cost = 100) {
    // The asset's name and department are fixed. The cost goes through Money::toDb, so it is
    // stored in the database's money form rather than as the plain int.
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl, zcfl, yz, sybm) VALUES(?, '台式电脑', ?, ?, ?, "
                       "'财务部')"),
        {QLatin1String(code), quantity, QString::fromUtf8(category), Money::fromInt(cost).toDb()});
}

void addStaff(QSqlDatabase db, const QString& name) {
    // The staff name serves as both the number and the name. With the two names from Fixture, the
    // counter combo holds 2 entries.
    Sql::exec(db, QStringLiteral("INSERT INTO bgry(ygbh, ygxm) VALUES(?, ?)"), {name, name});
}

void setRight(const char* column, bool on) {
    // A placeholder cannot name a column, so the column is spliced in with arg. Only the test's
    // own constant names reach it. The row changed is the current operator's.
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET %1=? WHERE czy=?").arg(QLatin1String(column)),
              {on ? 1 : 0, Session().CurrentCzy});
}

// Rows come back in insertion order. Each reads code|book|counted|difference|date|counter, and a
// missing date or counter leaves nothing between the bars. For example,
// "A001|10|7|-3|2024-03-05|张三" is a count of 7 against a book quantity of 10.
QStringList countRows(QSqlDatabase db) {
    return columnValues(db,
                        QStringLiteral("SELECT zcbh||'|'||zcsl||'|'||pdsl||'|'||yksl||'|'||pdrq||'|'||pdr "
                                       "FROM zc_pd ORDER BY rowid"));
}

// The codes the grid shows, in its order.
QStringList gridCodes(const DataGrid* grid) {
    QStringList codes;
    // The codes are read row by row through the grid's value, so they follow its current sort and
    // filter.
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << grid->value(r, QStringLiteral("zcbh")).toString();
    return codes;
}

// The main window's asset list, set up as the register does it.
struct MainList {
    DataGrid grid;
    // The grid is set up first and the condition applied after. The default empty condition shows
    // every registered asset.
    explicit MainList(const AssetCondition& c = {}) {
        AssetList::setup(&grid);
        AssetList::apply(&grid, c);
    }
    // The shared DM->AQR_Zcinfo is reset when this list goes away, so a later window does not see
    // a stale main list.
    ~MainList() { DM->AQR_Zcinfo = nullptr; }
};

// A shown window, active, so keys and the focus behave as on screen.
void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    // A failing QVERIFY returns only from this helper. The calling test goes on, and its later
    // checks then fail.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Types into whichever control has the focus: '\r' Return, '\n' the
// keypad's Enter, '\b' Backspace, anything else as typed.
void typeKeys(const QString& keys) {
    // The focus widget is read again for every character, because a Return can move the focus, for
    // example from the code edit to the count edit.
    for (const QChar c : keys) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        // '\r' and '\n' send different keys, so the tests can show that Return and the keypad's
        // Enter act alike.
        if (c == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClicks(w, QString(c));
    }
}

void layDownSheetTemplate() {
    initTemplates();
    const QString path = PrintFromTemplate::templatePath(QStringLiteral("gdzcpdinfo"));
    // QFile::copy fails when the target already exists, so each test lays the template down at
    // most once.
    QVERIFY(QFile::copy(QStringLiteral(":/reports/gdzcpdinfo.rmf"), path));
    // A file copied from a resource keeps the resource's read-only flag. Owner read and write are
    // set on the copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The mnemonic letter of a caption ("初始化(&C)" -> 'C'), or none.
QChar mnemonic(const QString& text) {
    // The letter is upper-cased, so 'c' and 'C' count as the same mnemonic. For example, "导入&D)"
    // gives 'D'.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("&([^&])")).match(text);
    return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

// Every input is named by a buddy label or an accessible name; no two
// controls share a mnemonic; the window fits a 1366 × 768 screen.
void checkUsable(QWidget* form) {
    // These are the widgets that some label names as its buddy. An input passes if it is in this
    // set or has an accessible name.
    QSet<const QWidget*> named;
    QHash<QChar, QString> mnemonics;
    const auto takeMnemonic = [&](const QString& text) {
        const QChar m = mnemonic(text);
        if (m.isNull()) return;
        // A clash fails the check and reports both captions, the new one and the one that first
        // took the letter.
        QVERIFY2(!mnemonics.contains(m), qPrintable(text + QStringLiteral(" / ") + mnemonics.value(m)));
        mnemonics.insert(m, text);
    };
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (l->buddy()) named.insert(l->buddy());
        takeMnemonic(l->text());
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        takeMnemonic(b->text());
    // Line edits, combos, date edits and progress bars are the controls that must be named. The
    // inner edit of a combo or date edit is skipped, since its owner carries the name.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QDateEdit*>(w) || qobject_cast<QProgressBar*>(w);
        // The form's own controls: a window of its own parented to it (an
        // import's progress, deleted later once the import ended) is not.
        if (!input || w->window() != form || qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QDateEdit*>(w->parentWidget()))
            continue;
        QVERIFY2(named.contains(w) || !w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
    // The larger of the current size and the minimum size hint is taken, so a window that happens
    // to be shown smaller must still fit when laid out at its hint.
    const QSize size = form->size().expandedTo(form->minimumSizeHint());
    QVERIFY2(size.width() <= 1366 && size.height() <= 700,
             qPrintable(QStringLiteral("%1×%2").arg(size.width()).arg(size.height())));
}

struct Fixture {
    // Each Fixture opens its own TestDb, so every test starts from a fresh register.
    TestDb t;
    Fixture() {
        // The assets are A001 (10, 电子设备), A002 (3, 办公家具) and A003 (4, 电子设备). Their book quantities
        // sum to 17, and there are two staff.
        Clock::setFixed(QDateTime(Today, QTime(9, 0)));
        addAsset(t.db(), "A001", 10);
        addAsset(t.db(), "A002", 3, "办公家具");
        addAsset(t.db(), "A003", 4);
        addStaff(t.db(), QStringLiteral("张三"));
        addStaff(t.db(), QStringLiteral("李四"));
    }
};
} // namespace

// Takes the desktop's opening of files: the names of the files opened.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QStringList files;
  public slots:
    // Only the file name is kept, so the comparisons do not depend on the folder.
    void open(const QUrl& url) { files << QFileInfo(url.toLocalFile()).fileName(); }
};

class TestZcpd : public QObject {
    Q_OBJECT

    static QLineEdit* code(QWidget* f) { return findWidget<QLineEdit>(f, QStringLiteral("Edtid")); }
    // These find the panel's code, count, counter and date controls by object name, so the tests
    // share the same lookups.
    static QLineEdit* count(QWidget* f) { return findWidget<QLineEdit>(f, QStringLiteral("Edtpdsl")); }
    static QComboBox* counter(QWidget* f) { return findWidget<QComboBox>(f, QStringLiteral("Cmbpdr")); }
    static QDateEdit* date(QWidget* f) { return findWidget<QDateEdit>(f, QStringLiteral("DTpdrq")); }

  private slots:
    void opensEmptyInImportMode() {
        Fixture f;
        Tfrmzcpd form;
        // FormShow is called without showing the window, which is enough for the state checked
        // here.
        form.FormShow();
        QCOMPARE(form.windowTitle(), QStringLiteral("资产盘点"));
        QVERIFY(form.grid()->isEmpty());
        QCOMPARE(date(&form)->date(), Today);
        // The count edit starts at "1", the same value an emptied count falls back to.
        QCOMPARE(count(&form)->text(), QStringLiteral("1"));
        QCOMPARE(counter(&form)->count(), 2);
        QVERIFY(findWidget<QRadioButton>(&form, QStringLiteral("Opt1"))->isChecked());
        QVERIFY(findWidget<QWidget>(&form, QStringLiteral("Panel2"))->isHidden());
        QCOMPARE(findWidget<QToolButton>(&form, QStringLiteral("TBtnDrsj"))->text(),
                 QStringLiteral("导入&D)"));
        // The layout 'zcpd' with the list's footers.
        QCOMPARE(form.grid()->visibleColumns().first().caption, QStringLiteral("资产编号"));
        QCOMPARE(form.grid()->footerText(QStringLiteral("zcbh")), QStringLiteral("合计："));
        checkUsable(&form);
    }

    // 资产盘点 in the menu and the popup: the right, then the window, also
    // with an empty register.
    void entryOpensTheWindow() {
        // This test uses no Fixture, so the register is empty. The window still opens once the
        // right is granted.
        TestDb t;
        TfrmMain w;
        ModalRecorder modal;
        setRight("zcgl_zcpd", false);
        w.entry(QStringLiteral("Menu_zcgl_zcpd"))->trigger();
        // With the right turned off, the menu entry shows only the refusal and opens no dialog.
        QCOMPARE(t.messages().texts(), QStringList{"对不起，您没有这个权限！"});
        QVERIFY(modal.opened.isEmpty());
        setRight("zcgl_zcpd", true);
        // The popup entry is the second way in. Here it opens frmzcpd after the right is restored.
        w.entry(QStringLiteral("pop_Zc_PD"))->trigger();
        QCOMPARE(modal.opened, QStringList{"frmzcpd"});
    }

    void modes() {
        Fixture f;
        Tfrmzcpd form;
        showActive(&form);
        auto* panel = findWidget<QWidget>(&form, QStringLiteral("Panel2"));
        auto* import = findWidget<QToolButton>(&form, QStringLiteral("TBtnDrsj"));
        // Opt2 shows the panel, disables the import button and puts the focus on the counter
        // combo. Opt1 undoes the first two.
        findWidget<QRadioButton>(&form, QStringLiteral("Opt2"))->click();
        QVERIFY(panel->isVisible());
        QVERIFY(!import->isEnabled());
        QCOMPARE(QApplication::focusWidget(), counter(&form));
        findWidget<QRadioButton>(&form, QStringLiteral("Opt1"))->click();
        QVERIFY(!panel->isVisible());
        QVERIFY(import->isEnabled());
    }

    // 初始化: the right, then the register, then the question; the count
    // covers the main list as it stands (here narrowed to one category and
    // sorted by code, descending).
    void initialise_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("assets");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("rows");
        // An old counted row, A009, stands for an earlier count. Any refusal or a "no" must leave
        // it as it was, while a completed 初始化 replaces it.
        const QStringList before{"A009|1|1|0|2020-01-01|旧"};
        QTest::newRow("no right") << false << true << true << QStringList{"对不起，您没有这个权限！"}
                                  << before;
        // Deleting zcinfo comes after the right check, so this row proves the register is tested
        // second.
        QTest::newRow("no assets") << true << false << true << QStringList{"没有资产数据，无法进行初始化！"}
                                   << before;
        QTest::newRow("answered no") << true << true << false
                                     << QStringList{"初始化后，将清除所有已盘点的数据，是否确认？"} << before;
        // The list is narrowed to 电子设备, giving A001 and A003. Sorted descending, the new count
        // rows are written A003 first, uncounted and with neither date nor counter.
        QTest::newRow("narrowed list")
            << true << true << true
            << QStringList{"初始化后，将清除所有已盘点的数据，是否确认？", "资产盘点数据初始货成功！"}
            << QStringList{"A003|4|0|0||", "A001|10|0|0||"};
    }
    void initialise() {
        QFETCH(bool, right);
        QFETCH(bool, assets);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, rows);
        Fixture f;
        if (!assets) Sql::exec(f.t.db(), QStringLiteral("DELETE FROM zcinfo"));
        // The old row is inserted after any deletion from zcinfo, so it is present in every case.
        Sql::exec(f.t.db(), QStringLiteral("INSERT INTO zc_pd VALUES('A009', 1, 1, 0, '2020-01-01', '旧')"));
        setRight("zcgl_zcpd_csh", right);
        MainList main({QStringLiteral("zcfl=?"), {QStringLiteral("电子设备")}});
        // The first title click sorts by code ascending and the second makes it descending.
        main.grid.sortByTitle(main.grid.model()->columnOf(QStringLiteral("zcbh")));
        main.grid.sortByTitle(main.grid.model()->columnOf(QStringLiteral("zcbh")));
        Tfrmzcpd form;
        form.FormShow();
        // The answer is set before the click, because the question is asked during it.
        if (!yes) f.t.messages().answerNo();
        findWidget<QToolButton>(&form, QStringLiteral("TBtnCsh"))->click();
        QCOMPARE(f.t.messages().texts(), messages);
        QCOMPARE(countRows(f.t.db()), rows);
        // The grid is checked only in the case that completed. It then shows the new rows in the
        // list's order.
        if (rows.first().startsWith(QLatin1String("A003")))
            QCOMPARE(gridCodes(form.grid()), (QStringList{"A003", "A001"}));
    }

    // With the main list narrowed to 2 of 5 assets, 初始化 gives exactly 2
    // rows, uncounted, without date or counter.
    void initialiseTwoOfFive() {
        Fixture f;
        // A004 and A005 are 办公家具, like A002, so the 电子设备 list holds only A001 and A003.
        addAsset(f.t.db(), "A004", 1, "办公家具");
        addAsset(f.t.db(), "A005", 2, "办公家具");
        MainList main({QStringLiteral("zcfl=?"), {QStringLiteral("电子设备")}});
        QCOMPARE(main.grid.rowCount(), 2);
        Tfrmzcpd form;
        form.FormShow();
        form.TBtnCshClick();
        // Without a sort, the rows come out in code order.
        QCOMPARE(countRows(f.t.db()), (QStringList{"A001|10|0|0||", "A003|4|0|0||"}));
    }

    // Scanning and counting from the keyboard, the counter 张三 and the date
    // chosen in the panel; A001 and A002 are in the count, A003 is not.
    void scanAndCount_data() {
        // keys is typed into the focused control. focus is the object name expected to have the
        // focus afterwards, and codeText is the code edit's final text.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("codeText");
        // Every counted row is signed with the panel's CountDay and counter, not with today's
        // date.
        const QString signedBy = QStringLiteral("2024-03-05|张三");
        const QString a001 = QStringLiteral("A001|10|0|0||"), a002 = QStringLiteral("A002|3|0|0||");
        // The typed code is lower case and still finds A001. The difference is 7 − 10 = −3, and
        // the focus returns to the code edit, which is emptied for the next scan.
        QTest::newRow("7 for a book quantity of 10")
            << "a001\r7\r" << QStringList{"A001|10|7|-3|" + signedBy, a002} << QStringList() << "Edtid"
            << "";
        QTest::newRow("keypad Enter")
            << "a001\n7\n"
            << QStringList{"A001|10|7|-3|" + signedBy, a002} << QStringList() << "Edtid"
            << "";
        QTest::newRow("12 for 10") << "A001\r12\r" << QStringList{"A001|10|12|2|" + signedBy, a002}
                                   << QStringList() << "Edtid"
                                   << "";
        // Backspace clears the count that the scan selected. An empty count is taken as 1, giving
        // 1 − 10 = −9.
        QTest::newRow("an empty count counts 1")
            << "a001\r\b\r" << QStringList{"A001|10|1|-9|" + signedBy, a002} << QStringList() << "Edtid"
            << "";
        // A second count replaces the first rather than adding to it: 9 − 10 = −1.
        QTest::newRow("counted again")
            << "a001\r7\ra001\r9\r" << QStringList{"A001|10|9|-1|" + signedBy, a002} << QStringList()
            << "Edtid"
            << "";
        // A003 is left out of the main list, so it is not in the count. Scanning it adds a row at
        // its book quantity (4, difference 0), keeps its code in the edit and waits in the count
        // edit.
        QTest::newRow("outside the count: added at its book quantity")
            << "a003\r" << QStringList{a001, a002, "A003|4|4|0|" + signedBy} << QStringList() << "Edtpdsl"
            << "A003";
        QTest::newRow("outside the count, then counted")
            << "a003\r2\r" << QStringList{a001, a002, "A003|4|2|-2|" + signedBy} << QStringList() << "Edtid"
            << "";
        // The unknown code is shown upper-cased as "ZZZ" and adds nothing.
        QTest::newRow("not registered")
            << "zzz\r" << QStringList{a001, a002} << QStringList{"没有该编号的资产信息！"} << "Edtid"
            << "ZZZ";
        QTest::newRow("nothing typed")
            << "\r" << QStringList{a001, a002} << QStringList{"请扫描资产的编号，或输入资产编号后按回车键！"}
            << "Edtid"
            << "";
        // Eleven digits do not fit an int. The focus stays in the count edit with A001 kept, and
        // nothing is written.
        QTest::newRow("more than 32 bits")
            << "a001\r99999999999\r" << QStringList{a001, a002}
            << QStringList{"输入的数据已经超过整型数据长度！整型数据长度只有10位。"} << "Edtpdsl"
            << "A001";
        // The count edit takes no letters, so "x7" arrives as 7.
        QTest::newRow("letters never reach the count")
            << "a001\rx7\r" << QStringList{"A001|10|7|-3|" + signedBy, a002} << QStringList() << "Edtid"
            << "";
    }
    void scanAndCount() {
        QFETCH(QString, keys);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        QFETCH(QString, codeText);
        Fixture f;
        // The main list leaves A003 out, so the count covers only A001 and A002.
        MainList main({QStringLiteral("zcbh<>?"), {QStringLiteral("A003")}});
        Tfrmzcpd form;
        showActive(&form);
        form.TBtnCshClick();
        // The messages from 初始化 are cleared, so only those caused by the keys are compared.
        f.t.messages().clear();
        findWidget<QRadioButton>(&form, QStringLiteral("Opt2"))->click();
        counter(&form)->setEditText(QStringLiteral("张三"));
        date(&form)->setDate(CountDay);
        // The code edit is emptied and focused, so the keys start a fresh scan.
        code(&form)->clear();
        code(&form)->setFocus();
        typeKeys(keys);
        QCOMPARE(countRows(f.t.db()), rows);
        QCOMPARE(f.t.messages().texts(), messages);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(code(&form)->text(), codeText);
        // The panel keeps the chosen counter and date.
        QCOMPARE(counter(&form)->currentText(), QStringLiteral("张三"));
        QCOMPARE(date(&form)->date(), CountDay);
    }

    // After a scan the grid holds the scanned asset alone; an unknown code
    // empties it.
    void scanNarrowsTheList() {
        Fixture f;
        MainList main;
        Tfrmzcpd form;
        showActive(&form);
        form.TBtnCshClick();
        // With an unnarrowed main list, the count holds all 3 assets.
        QCOMPARE(form.grid()->rowCount(), 3);
        findWidget<QRadioButton>(&form, QStringLiteral("Opt2"))->click();
        code(&form)->clear();
        code(&form)->setFocus();
        typeKeys(QStringLiteral("a002\r"));
        QCOMPARE(gridCodes(form.grid()), QStringList{"A002"});
        // After a scan, the count edit holds the row's count, 0, selected so that typing replaces
        // it.
        QCOMPARE(count(&form)->selectedText(), QStringLiteral("0"));
        code(&form)->setFocus();
        // The old code is selected so that the next typing replaces it.
        code(&form)->selectAll();
        typeKeys(QStringLiteral("nope\r"));
        QVERIFY(form.grid()->isEmpty());
        // Enter in the count edit with no list counts nothing.
        count(&form)->setFocus();
        typeKeys(QStringLiteral("5\r"));
        QCOMPARE(countRows(f.t.db()), (QStringList{"A001|10|0|0||", "A002|3|0|0||", "A003|4|0|0||"}));
    }

    // A count goes to the grid's current row, not to the code in the edit.
    void countGoesToTheCurrentRow() {
        Fixture f;
        MainList main;
        Tfrmzcpd form;
        showActive(&form);
        form.TBtnCshClick();
        findWidget<QRadioButton>(&form, QStringLiteral("Opt2"))->click();
        // Making row 1 current fills the code edit with A002. The code edit is then overwritten to
        // show that the count ignores it.
        form.grid()->setCurrentRow(1);
        QCOMPARE(code(&form)->text(), QStringLiteral("A002"));
        code(&form)->setText(QStringLiteral("A001"));
        count(&form)->setFocus();
        count(&form)->selectAll();
        typeKeys(QStringLiteral("5\r"));
        // A002 gets 5 − 3 = 2, signed with the panel's default date, today, and no counter. A001
        // is untouched.
        QCOMPARE(countRows(f.t.db()).mid(0, 2), (QStringList{"A001|10|0|0||", "A002|3|5|2|2024-06-01|"}));
        // The list was read again, its current row kept.
        QCOMPARE(form.grid()->currentRow(), 1);
        QCOMPARE(form.grid()->currentValue(QStringLiteral("pdsl")).toInt(), 5);
    }

    // The current row fills the panel: its date (today when it has none),
    // counter, code and count; an open list without rows empties it.
    void rowFillsThePanel() {
        Fixture f;
        MainList main;
        Tfrmzcpd form;
        form.FormShow();
        form.TBtnCshClick();
        // The database is changed behind the window. The refresh must read it again before the
        // panel can show it.
        Sql::exec(f.t.db(),
                  QStringLiteral(
                      "UPDATE zc_pd SET pdsl=7, yksl=-3, pdrq='2024-02-02', pdr='李四' WHERE zcbh='A001'"));
        form.TBtnRefreshClick();
        QCOMPARE(date(&form)->date(), QDate(2024, 2, 2));
        QCOMPARE(counter(&form)->currentText(), QStringLiteral("李四"));
        QCOMPARE(code(&form)->text(), QStringLiteral("A001"));
        QCOMPARE(count(&form)->text(), QStringLiteral("7"));
        form.grid()->setCurrentRow(2);
        // Row 2 is A003, which is uncounted. Having no date, it shows today in the panel, together
        // with an empty counter and a count of 0.
        QCOMPARE(date(&form)->date(), Today);
        QCOMPARE(counter(&form)->currentText(), QString());
        QCOMPARE(code(&form)->text(), QStringLiteral("A003"));
        QCOMPARE(count(&form)->text(), QStringLiteral("0"));

        // The search dialog is answered with a code that matches nothing, so the count's list ends
        // up empty.
        ModalRecorder modal([](QDialog* d) {
            findWidget<QLineEdit>(d, QStringLiteral("Edtzcbh"))->setText(QStringLiteral("nothing"));
            static_cast<Tfrmzcpd_search*>(d)->BtnSearchClick();
            return d->result();
        });
        // The date is moved off today first, so its reset to today by the empty list can be seen.
        date(&form)->setDate(CountDay);
        form.TBtnSearchClick();
        QVERIFY(form.grid()->isEmpty());
        QCOMPARE(code(&form)->text(), QString());
        QCOMPARE(count(&form)->text(), QStringLiteral("0"));
        QCOMPARE(date(&form)->date(), Today);
    }

    // Clicking into the code or count edit selects its text for the next
    // scan; a click after the edit took the focus by keyboard restores the
    // selection it had then.
    void quickSelection() {
        Fixture f;
        Tfrmzcpd form;
        showActive(&form);
        findWidget<QRadioButton>(&form, QStringLiteral("Opt2"))->click();
        QLineEdit* id = code(&form);
        QLineEdit* n = count(&form);
        id->setText(QStringLiteral("A001"));
        n->setText(QStringLiteral("12"));
        // The click lands 4 pixels in, inside the text, as a user's click would.
        QTest::mouseClick(id, Qt::LeftButton, {}, QPoint(4, id->height() / 2));
        QCOMPARE(id->selectedText(), QStringLiteral("A001"));
        // The watch is spent: a second click only places the cursor.
        QTest::mouseClick(id, Qt::LeftButton, {}, QPoint(4, id->height() / 2));
        QVERIFY(!id->hasSelectedText());
        // Tab selects the whole count; a click then keeps that selection.
        QTest::keyClick(id, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), n);
        QCOMPARE(n->selectedText(), QStringLiteral("12"));
        QTest::mouseClick(n, Qt::LeftButton, {}, QPoint(4, n->height() / 2));
        QCOMPARE(n->selectedText(), QStringLiteral("12"));
        QVERIFY(!id->hasSelectedText());
        // Leaving the count empty makes it 1.
        n->clear();
        // Leaving the count edit with it empty puts "1" back in it.
        id->setFocus();
        QCOMPARE(n->text(), QStringLiteral("1"));
    }

    // 导入: the register is tested before the right.
    void importEntry_data() {
        QTest::addColumn<bool>("assets");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");
        // With neither assets nor the right, only the register message appears, which shows that
        // the register is checked first.
        QTest::newRow("no assets, no right")
            << false << false << QStringList{"没有初始资产记录，不能导入盘点数据！"} << QStringList();
        QTest::newRow("no right") << true << false << QStringList{"对不起，您没有这个权限！"}
                                  << QStringList();
        QTest::newRow("opens") << true << true << QStringList() << QStringList{"frmzcpd_select_indata"};
    }
    void importEntry() {
        QFETCH(bool, assets);
        QFETCH(bool, right);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);
        Fixture f;
        if (!assets) Sql::exec(f.t.db(), QStringLiteral("DELETE FROM zcinfo"));
        setRight("zcgl_zcpd_indata", right);
        Tfrmzcpd form;
        form.FormShow();
        ModalRecorder modal;
        findWidget<QToolButton>(&form, QStringLiteral("TBtnDrsj"))->click();
        QCOMPARE(f.t.messages().texts(), messages);
        QCOMPARE(modal.opened, opened);
    }

    // The import window: the kinds, the file chooser, the refusals and an
    // import that the stocktaking list then shows (the main list holds two of
    // the three assets).
    void importWindow() {
        Fixture f;
        // The main list holds A001 and A002, so a file row for A003 falls outside the count.
        MainList main({QStringLiteral("zcbh<>?"), {QStringLiteral("A003")}});
        Tfrmzcpd form;
        form.FormShow();
        const QString simple = QFINDTESTDATA("data/simple.xlsx");
        const QString text = QFINDTESTDATA("data/full_gbk.txt");
        QStringList titles;
        QStringList seen; // what the window showed, step by step
        ModalRecorder modal([&](QDialog* d) {
            // The same callback answers the file choosers and the import window. The first chooser
            // picks the xlsx file and the second the text file, decided by how many titles have
            // been seen.
            if (auto* chooser = qobject_cast<QFileDialog*>(d)) {
                titles << chooser->windowTitle() + QLatin1Char(' ') +
                              chooser->nameFilters().join(QLatin1Char(';'));
                chooser->selectFile(titles.size() == 1 ? simple : text);
                return int(QDialog::Accepted);
            }
            auto* path = findWidget<QLineEdit>(d, QStringLiteral("EdtFilePath"));
            auto* hint1 = findWidget<QLabel>(d, QStringLiteral("LblHint1"));
            auto* hint2 = findWidget<QLabel>(d, QStringLiteral("LblHint2"));
            auto* ok = findWidget<QPushButton>(d, QStringLiteral("Btnok"));
            // Each note records the first hint, " +" when the second hint is shown or " -" when it
            // is hidden, and the path.
            const auto note = [&] {
                seen << hint1->text() + (hint2->isHidden() ? QStringLiteral(" -") : QStringLiteral(" +")) +
                            QLatin1Char(' ') + path->text();
            };
            note();
            // This first OK has no path and is refused. BitBtn1 then opens the chooser, and the
            // second OK imports two rows, after which the path is empty and the progress bar reads
            // 0.
            ok->click();
            findWidget<QPushButton>(d, QStringLiteral("BitBtn1"))->click();
            note();
            ok->click();
            note();
            seen << QString::number(findWidget<QProgressBar>(d, QStringLiteral("ProgressBar1"))->value());
            // The list shows the new count at once.
            seen << gridCodes(form.grid()).join(QLatin1Char(','));

            // Choosing the text kind hides the second hint. Its OK without a path is refused
            // before the chooser fills the path.
            findWidget<QRadioButton>(d, QStringLiteral("Rdo_Txt_2"))->click();
            note();
            ok->click();
            findWidget<QPushButton>(d, QStringLiteral("BitBtn1"))->click();
            findWidget<QRadioButton>(d, QStringLiteral("Rdo_Txt_1"))->click();
            note(); // another kind clears the path
            // The path is set directly after the kind change has cleared it. This OK imports one
            // row and names A003 as outside the count.
            findWidget<QRadioButton>(d, QStringLiteral("Rdo_Txt_2"))->click();
            path->setText(text);
            ok->click();
            // The window is closed by rejecting it, so the callback returns its result to the
            // form.
            d->reject();
            return d->result();
        });
        form.TBtnDrsjClick();
        QCOMPARE(seen, (QStringList{"外部Excel盘点数据文件位置： + ",
                                    "外部Excel盘点数据文件位置： + " + QDir::toNativeSeparators(simple),
                                    "外部Excel盘点数据文件位置： + ", "0", "A001,A002",
                                    "外部Txt盘点数据文件位置： - ", "外部Txt盘点数据文件位置： - "}));
        QCOMPARE(titles, (QStringList{"请选择相应的外部Excel盘点数据文件 Excel(*.xls *.xlsx)",
                                      "请选择相应的外部Txt盘点数据文件 Txt(*.txt)"}));
        QCOMPARE(f.t.messages().texts(),
                 (QStringList{"请选择要导入的盘点EXCEL数据文件！",
                              "外部Excel盘点数据导入成功！本次共导入符合条件的盘点数据 2 条。",
                              "请选择要导入的盘点Txt数据文件！",
                              "外部Txt盘点数据导入成功！本次共导入符合条件的盘点数据 1 条。\n"
                              "另有1条数据的资产不在本次盘点范围内，未导入。\nA003"}));
        QCOMPARE(f.t.messages().messages[0].caption, QStringLiteral("提醒"));
        // After both imports the count holds the file's values for A001, while A002 stays
        // uncounted.
        QCOMPARE(countRows(f.t.db()), (QStringList{"A001|10|7|-3|2024-01-05|张三", "A002|3|0|0||"}));
    }

    // A refused row names its row and leaves the count as it was.
    void importRefusedKeepsTheCount() {
        Fixture f;
        MainList main;
        Tfrmzcpd form;
        form.FormShow();
        form.TBtnCshClick();
        const QStringList before = countRows(f.t.db());
        f.t.messages().clear();
        // The import window is built directly on the main list, without going through the form's
        // button.
        Tfrmzcpd_select_indata dialog(MainAssetList());
        findWidget<QLineEdit>(&dialog, QStringLiteral("EdtFilePath"))
            ->setText(QFINDTESTDATA("data/quantity_abc.xlsx"));
        // BtnokClick returns false when a row is refused. The message gives the file row, and the
        // count and the path stay as they were.
        QVERIFY(!dialog.BtnokClick());
        QCOMPARE(f.t.messages().texts(),
                 QStringList{"要导入的EXCEL数据中，第6行的盘点数量数据格式不是整数型，不能导入！"});
        QCOMPARE(f.t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(countRows(f.t.db()), before);
        QVERIFY(!findWidget<QLineEdit>(&dialog, QStringLiteral("EdtFilePath"))->text().isEmpty());
        // The window is sized to its hint before the usability check, so it is judged at its
        // laid-out size.
        dialog.resize(dialog.sizeHint());
        checkUsable(&dialog);
    }

    // 打开模板 lays the kind's template down in the data folder and opens it
    // with the desktop.
    void openTemplate() {
        Fixture f;
        UrlRecorder opener;
        // While this handler is set, opening any file URL calls opener.open instead of the
        // desktop. Unsetting it keeps later tests on the default.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        Tfrmzcpd_select_indata dialog(MainAssetList());
        findWidget<QPushButton>(&dialog, QStringLiteral("BtnOpen"))->click();
        findWidget<QRadioButton>(&dialog, QStringLiteral("Rdo_Txt_2"))->click();
        findWidget<QPushButton>(&dialog, QStringLiteral("BtnOpen"))->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The first click opens the default kind's template, the simplified Excel one. After
        // Rdo_Txt_2, the full text template opens.
        QCOMPARE(opener.files, (QStringList{"Excel盘点数据模板简化版.xlsx", "Txt盘点数据模板完全版.txt"}));
        QVERIFY(QFile::exists(QDir(DM->dataDir()).filePath(QStringLiteral("Txt盘点数据模板完全版.txt"))));
        QVERIFY(f.t.messages().messages.isEmpty());
    }

    // 查找 needs a count; its criteria narrow the count's list.
    void search_data() {
        // The value is everything after the first '=', so "Cmbpdsl_tj=>=" gives ">=". For a
        // button, the value is ignored and the button is checked.
        QTest::addColumn<QString>("criterion"); // objectName=value; ...
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("difference below zero")
            << "Cmbyksl_tj=<;Edtyksl=0" << QStringList{"A001"} << QStringList();
        QTest::newRow("difference not zero")
            << "Cmbyksl_tj=<>;Edtyksl=0" << QStringList{"A001"} << QStringList();
        // A002's cost is raised to 200 in the test, so "> 150" matches it alone, since the others
        // cost 100.
        QTest::newRow("cost value in ten-thousandths")
            << "Cmbyz_tj=>;Edtyz=150" << QStringList{"A002"} << QStringList();
        QTest::newRow("code, fuzzy") << "Edtzcbh=00" << QStringList{"A001", "A002", "A003"} << QStringList();
        QTest::newRow("code, exact") << "Opt2=;Edtzcbh=a002" << QStringList{"A002"} << QStringList();
        QTest::newRow("counter") << "Cmbpdr=张" << QStringList{"A001"} << QStringList();
        QTest::newRow("count date") << "Check1=" << QStringList{"A001"} << QStringList();
        QTest::newRow("category picked") << "Edtzcfl=办公家具" << QStringList{"A002"} << QStringList();
        // An operator without a value is refused with the focus on the value edit, and the list
        // keeps all three rows.
        QTest::newRow("operator without value")
            << "Cmbpdsl_tj=>=;Edtpdsl=" << QStringList{"A001", "A002", "A003"}
            << QStringList{"请输入盘点数量！"};
        // A quote in the text matches as a character, finding no row and raising no error.
        QTest::newRow("a quote matches literally") << "Edtxxpz='" << QStringList() << QStringList();
    }
    void search() {
        QFETCH(QString, criterion);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, messages);
        Fixture f;
        Sql::exec(f.t.db(), QStringLiteral("UPDATE zcinfo SET yz=? WHERE zcbh='A002'"),
                  {Money::fromInt(200).toDb()});
        MainList main;
        Tfrmzcpd form;
        form.FormShow();
        form.TBtnCshClick();
        // A001 alone is counted, 7 on 2024-05-01 by 张三. This gives the counter, date and
        // difference criteria a single match.
        QVERIFY(
            Stocktaking::enterCount(QStringLiteral("A001"), 7, QDate(2024, 5, 1), QStringLiteral("张三")));
        form.TBtnRefreshClick();
        f.t.messages().clear();
        QString focus;
        ModalRecorder modal([&](QDialog* d) {
            for (const QString& pair : criterion.split(QLatin1Char(';'))) {
                const QString name = pair.section(QLatin1Char('='), 0, 0);
                const QString value = pair.section(QLatin1Char('='), 1);
                QWidget* w = findWidget<QWidget>(d, name);
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->setText(value);
                else if (auto* c = qobject_cast<QComboBox*>(w))
                    c->isEditable() ? c->setEditText(value) : c->setCurrentIndex(c->findText(value));
                else if (auto* b = qobject_cast<QAbstractButton*>(w))
                    b->setChecked(true);
            }
            static_cast<Tfrmzcpd_search*>(d)->BtnSearchClick();
            // The focus is recorded only when the search is refused, to see which edit was asked
            // for.
            if (d->result() != QDialog::Accepted)
                focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            return d->result();
        });
        form.TBtnSearchClick();
        QCOMPARE(modal.opened, QStringList{"frmzcpd_search"});
        QCOMPARE(f.t.messages().texts(), messages);
        QCOMPARE(gridCodes(form.grid()), codes);
        if (!messages.isEmpty()) QCOMPARE(focus, QStringLiteral("Edtpdsl"));
    }

    void searchNeedsACount() {
        Fixture f;
        Tfrmzcpd form;
        form.FormShow();
        ModalRecorder modal;
        form.TBtnSearchClick();
        QCOMPARE(f.t.messages().texts(), QStringList{"还没有资产盘点数据，不能查询！"});
        QVERIFY(modal.opened.isEmpty());
    }

    void searchForm() {
        Fixture f;
        Tfrmzcpd_search search;
        QCOMPARE(search.windowTitle(), QStringLiteral("查询"));
        QVERIFY(search.sizeHint().height() <= 700); // twenty criteria on a 1366 × 768 screen
        // Each operator combo begins with an empty entry, which the other tests leave chosen when
        // they set no operator.
        const QStringList operators{"", "=", "<>", ">", "<", ">=", "<="};
        for (const char* op : {"Cmbyz_tj", "Cmbzmsl_tj", "Cmbpdsl_tj", "Cmbyksl_tj"}) {
            auto* box = findWidget<QComboBox>(&search, QLatin1String(op));
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, operators);
        }
        for (const char* value : {"Edtyz", "Edtzmsl", "Edtpdsl", "Edtyksl"})
            QCOMPARE(findWidget<QLineEdit>(&search, QLatin1String(value))->text(), QStringLiteral("0"));
        auto* category = findWidget<QLineEdit>(&search, QStringLiteral("Edtzcfl"));
        // The category edit is read-only, so it is filled only through its button action.
        QVERIFY(category->isReadOnly());
        QStringList opened;
        ModalRecorder modal([&](QDialog* d) {
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        findWidget<QAction>(&search, QStringLiteral("EdtzcflButton"))->trigger();
        QCOMPARE(opened, QStringList{"frmchoicezcfl"});
        QCOMPARE(findWidget<QDateEdit>(&search, QStringLiteral("PD_DTP1"))->date(), QDate(2024, 1, 1));
        QCOMPARE(findWidget<QDateEdit>(&search, QStringLiteral("GZ_DTP2"))->date(), Today);
    }

    void exportAndPrintNeedRows() {
        Fixture f;
        Tfrmzcpd form;
        form.FormShow();
        // Every dialog is rejected at once, so preview windows only get recorded.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        // On the empty count, both calls refuse with a message and open nothing.
        form.TBtnExportClick();
        form.pop_print_girdpdinfoClick();
        QCOMPARE(f.t.messages().texts(),
                 (QStringList{"没有要导出的资产盘点数据！", "表格内没有要打印的资产盘点数据！"}));
        MainList main;
        form.TBtnCshClick();
        f.t.messages().clear();
        // After 初始化 the same action opens the grid preview and shows no message.
        findWidget<QAction>(&form, QStringLiteral("pop_print_girdpdinfo"))->trigger();
        QCOMPARE(modal.opened, QStringList{"GridPrintPreview"});
        QVERIFY(f.t.messages().messages.isEmpty());
    }

    // The blank sheet lists every registered asset, whatever the count holds,
    // under the organisation's name.
    void blankSheet() {
        Fixture f;
        Sql::exec(f.t.db(), QStringLiteral("UPDATE baseset SET gs_name=?"), {QStringLiteral("重庆某单位")});
        // The main list holds only A002, yet the sheet must list all three assets.
        MainList main({QStringLiteral("zcbh=?"), {QStringLiteral("A002")}});
        Tfrmzcpd form;
        form.FormShow();
        form.TBtnCshClick();
        f.t.messages().clear();
        QList<QStringList> texts;
        ModalRecorder modal([&](QDialog* d) {
            // Only previews are read, taking the texts of page 0 of the prepared report.
            if (auto* p = qobject_cast<ReportPreview*>(d)) texts << p->prepared().texts(0);
            return int(QDialog::Rejected);
        });
        // The template has not been laid down yet, so the first print reports the missing file
        // under its own caption.
        form.pop_print_kongbaipdinfoClick();
        QCOMPARE(f.t.messages().texts(),
                 QStringList{"找不到报表文件“gdzcpdinfo.rmf”，重新安装软件可能会解决问题。"});
        QCOMPARE(f.t.messages().last().caption, QStringLiteral("报表文件丢失"));
        layDownSheetTemplate();
        form.pop_print_kongbaipdinfoClick();
        QCOMPARE(texts.size(), 1);
        for (const char* t : {"制表单位：重庆某单位", "A001", "A002", "A003", "固定资产盘点表"})
            QVERIFY2(texts.first().contains(QString::fromUtf8(t)), t);
        // With the register emptied, the sheet is refused and no further preview opens, so the
        // count stays at 1.
        Sql::exec(f.t.db(), QStringLiteral("DELETE FROM zcinfo"));
        f.t.messages().clear();
        form.pop_print_kongbaipdinfoClick();
        QCOMPARE(f.t.messages().texts(), QStringList{"还没有录入资产数据！无法打印。"});
        QCOMPARE(texts.size(), 1);
    }

    // 报表设计: the template file, then the right.
    void designer() {
        Fixture f;
        Tfrmzcpd form;
        form.FormShow();
        // The first click has no template and reports the missing file. The second has the file
        // but no right, so the file is checked before the right.
        form.ToolButton1Click();
        layDownSheetTemplate();
        setRight("zcgl_zcpd_designer", false);
        form.ToolButton1Click();
        QCOMPARE(f.t.messages().texts(),
                 (QStringList{"找不到报表文件“gdzcpdinfo.rmf”，重新安装软件可能会解决问题。",
                              "对不起，您没有这个权限！"}));
    }

    void layoutAndSorting() {
        Fixture f;
        MainList main;
        Tfrmzcpd form;
        form.FormShow();
        QHeaderView* header = form.grid()->view()->horizontalHeader();
        const int codeColumn = form.grid()->model()->columnOf(QStringLiteral("zcbh"));
        // A title click on the list not yet opened does nothing.
        emit header->sectionClicked(codeColumn);
        QVERIFY(form.grid()->model()->sortField().isEmpty());
        form.TBtnCshClick();
        // Two clicks sort by code descending, giving A003, A002, A001.
        emit header->sectionClicked(codeColumn);
        emit header->sectionClicked(codeColumn);
        QCOMPARE(gridCodes(form.grid()), (QStringList{"A003", "A002", "A001"}));
        f.t.messages().clear();
        findWidget<QAction>(&form, QStringLiteral("pop_gridsave"))->trigger();
        QCOMPARE(f.t.messages().texts(), QStringList{"资产盘点情况表格属性保存成功！"});
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        findWidget<QAction>(&form, QStringLiteral("pop_gridshow"))->trigger();
        QCOMPARE(modal.opened, QStringList{"Tfrmzcpdfieldviewset"});
        // Footer: the row count under 资产名称, sums of the quantities.
        QCOMPARE(form.grid()->footerText(QStringLiteral("zcmc")), QStringLiteral("3"));
        // The zcmc footer counts the 3 rows, and zcsl sums the book quantities: 10 + 3 + 4 = 17.
        QCOMPARE(form.grid()->footerText(QStringLiteral("zcsl")), QStringLiteral("17"));
    }
};

QTEST_MAIN(TestZcpd)
#include "tst_zcpd.moc"
