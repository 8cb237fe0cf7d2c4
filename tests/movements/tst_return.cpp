// Returns: the basket refuses a loan twice by its id whatever number tags
// it, the save moves every basket loan to zc_gh under one number and
// deletes the loans in one transaction, and the Enter search matches code
// and model exactly, the name in part, a quote as a quote.
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/loanreturn.h"
#include "movements/recordno.h"
#include "movements/zcgl_zcgh.h"
#include "reports/reportpreview.h"
#include "widgets/datagrid.h"

#include <QApplication>

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

class TestReturn : public QObject {
    Q_OBJECT

    static qint64 addLoan(const QString& zcbh, qint64 n) {
        // Every loan gets the same jc_id and differs only by row. The return value is SQLite's
        // last_insert_rowid(), which the tests use as the loan's id, both in zc_jc.id and in the
        // basket.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jcrq, jcr, jybm, jyr, jysl, pzr, nhrq, bz) "
                           "VALUES ('JC202401010001', ?, '2024-01-01', '张三', '技术部', '李四', ?, '王总', "
                           "'', '借')"),
            {zcbh, n});
        return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    // Reads the one value of a query such as count(*) as a number.
    static qint64 count(const QString& sql) { return Sql::scalar(DM->ADOC1(), sql).toLongLong(); }
    // The signer's spaces do not reach zc_gh: the saved row in saveAllOrNone shows zxr 赵六, so save
    // trims it.
    static LoanReturn::Entry entry() {
        return {QDate(2024, 5, 20), QStringLiteral(" 赵六 "), QStringLiteral("王总"), QStringLiteral("还")};
    }
    // Gives the next return number of kind GH for that day. With no returns yet, 2024-05-20 gives
    // GH202405200001, and the number after a save is GH202405200002.
    static QString number(const QDate& d) { return NextRecordNo(RecordNo::kind(QStringLiteral("GH")), d); }

  private slots:
    // Three loans returned, or a loan gone since it was put in the basket:
    // all of them or none.
    void saveAllOrNone_data() {
        // -1 means no loan is deleted before the save.
        QTest::addColumn<int>("goneIndex"); // -1: none gone
        QTest::addColumn<int>("returned");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("three returned") << -1 << 3 << "";
        // Deleting any one basket loan before saving refuses the whole save with LoanGone.
        QTest::newRow("second gone") << 1 << 0 << LoanReturn::LoanGone;
        QTest::newRow("last gone") << 2 << 0 << LoanReturn::LoanGone;
    }
    void saveAllOrNone() {
        QFETCH(int, goneIndex);
        QFETCH(int, returned);
        QFETCH(QString, refusal);
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        // A lent twice: each loan is its own basket row.
        const QList<qint64> loans{addLoan(QStringLiteral("A1"), 1), addLoan(QStringLiteral("A1"), 2),
                                  addLoan(QStringLiteral("A2"), 1)};
        // This second open loan of A2 stays outside the basket, so a save must delete only the
        // basket's loans.
        addLoan(QStringLiteral("A2"), 1); // stays open
        const QString n = number(QDate(2024, 5, 20));
        // Every loan is tagged with the same number n. add returns false when it refuses.
        for (qint64 id : loans)
            QVERIFY(LoanReturn::add(id, n));
        // The loan disappears from zc_jc while its id stays in the basket.
        if (goneIndex >= 0)
            Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zc_jc WHERE id=?"), {loans[goneIndex]});
        const SaveOutcome out = LoanReturn::save(entry(), n);
        QCOMPARE(out.refusal.value_or(QString()), refusal);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_gh")), returned);
        // On success zc_gh holds three rows under one gh_id. DISTINCT collapsing them to one row
        // shows each has the same date, zxr, zxpzr and bz, and the loans' pzr 王总 as jcpzr. Only
        // the open A2 loan stays in zc_jc, and the basket is emptied.
        if (returned) {
            QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT gh_id) FROM zc_gh")), 1);
            QCOMPARE(
                tableRows(QStringLiteral("SELECT DISTINCT gh_id, ghrq, zxr, zxpzr, bz, jcpzr FROM zc_gh")),
                QStringList{QStringLiteral("gh_id=GH202405200001|QString;ghrq=2024-05-20|QString;"
                                           "zxr=赵六|QString;zxpzr=王总|QString;bz=还|QString;"
                                           "jcpzr=王总|QString")});
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), 1);
            QVERIFY(LoanReturn::basketIds().isEmpty());
        } else {
            // On a refusal nothing is written. zc_gh stays empty, zc_jc keeps its three remaining
            // loans, and the basket still lists all three ids in order, the deleted one included.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), goneIndex >= 0 ? 3 : 4);
            QCOMPARE(LoanReturn::basketIds(), loans);
        }
    }

    // Loans put in the basket, then the date and so the number changed: the
    // same loans are returned, and a loan already in is refused whatever
    // number tags it.
    void basketKeepsItsLoansAcrossNumbers() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        const qint64 a = addLoan(QStringLiteral("A1"), 1);
        const qint64 b = addLoan(QStringLiteral("A1"), 1);
        addLoan(QStringLiteral("A1"), 1);
        // a and b go in under the 2024-05-20 number; the third loan stays out.
        QVERIFY(LoanReturn::add(a, number(QDate(2024, 5, 20))));
        QVERIFY(LoanReturn::add(b, number(QDate(2024, 5, 20))));
        const QString later = number(QDate(2024, 5, 21));
        // a is refused again even though the number differs, because the basket keys on the loan
        // id alone.
        QVERIFY(!LoanReturn::add(a, later));
        LoanReturn::Entry e = entry();
        e.date = QDate(2024, 5, 21);
        // The save takes every basket loan, whatever number tags it, and writes them all under the
        // later number.
        const SaveOutcome out = LoanReturn::save(e, later);
        QVERIFY(out);
        QCOMPARE(out.number, QStringLiteral("GH202405210001"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_gh")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc WHERE id IN (1,2)")), 0);
        // Only the two basket loans are gone; the third remains open.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), 1);
    }

    // No database is needed: validate reads only the entry and the basket's row count.
    void validateInOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("zxr");
        QTest::addColumn<QString>("message");
        // The empty basket is reported even though the signer is also empty, so the basket is
        // checked before the signer.
        QTest::newRow("empty basket") << 0 << ""
                                      << "表格内还没有选择有要归还的资产！";
        // A signer of spaces counts as missing.
        QTest::newRow("no signer") << 2 << "  "
                                   << "请填写注销人！";
        QTest::newRow("complete") << 1 << "赵六"
                                  << "";
    }
    void validateInOrder() {
        QFETCH(int, rows);
        QFETCH(QString, zxr);
        QFETCH(QString, message);
        LoanReturn::Entry e = entry();
        e.zxr = zxr;
        const auto p = LoanReturn::validate(e, rows);
        // validate returns a problem with its message, or nothing when the entry is complete.
        QCOMPARE(p ? p->message : QString(), message);
    }

    void searchMatches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // A01 must not also find A010, because the code compares whole.
        QTest::newRow("code exact") << "A01" << QStringList{QStringLiteral("A01")};
        QTest::newRow("model exact") << "X-1" << QStringList{QStringLiteral("A010")};
        QTest::newRow("name in part") << "电" << QStringList{QStringLiteral("A01"), QStringLiteral("A010")};
        QTest::newRow("quote literally") << "O'Neil" << QStringList{QStringLiteral("B'1")};
        // % finds nothing, so it is not read as a LIKE wildcard.
        QTest::newRow("percent literally") << "%" << QStringList{};
        // A prefix of a code is no match.
        QTest::newRow("code part is no match") << "A0" << QStringList{};
    }
    void searchMatches() {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDb t;
        insertCard(QStringLiteral("A01"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A010"), QStringLiteral("电视"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("B'1"), QStringLiteral("O'Neil 台灯"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        // Sets the model of A010 to X-1, the value the model row searches for.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET ggxh='X-1' WHERE zcbh='A010'"));
        for (const char* c : {"A01", "A010", "B'1"})
            addLoan(QLatin1String(c), 1);
        QStringList found;
        // The search SQL and its values are used exactly as LoanReturn gives them. Ordering by
        // loan id keeps found in the insertion order A01, A010, B'1.
        QSqlQuery q = Sql::exec(DM->ADOC1(), LoanReturn::searchSql() + QStringLiteral(" ORDER BY zc_jc.id"),
                                LoanReturn::searchParams(text));
        while (q.next())
            found << q.value(QStringLiteral("zcbh")).toString();
        QCOMPARE(found, codes);
    }

    // The form: the Enter search fills the basket (a loan twice refused),
    // several matches open the picker, the voucher prints the basket with
    // the entered number and signer, the save returns and starts afresh.
    void formSearchPrintAndSave() {
        TestDb t;
        // Templates are installed for the voucher printed below. The clock is pinned so the form's
        // number is GH202405200001.
        installTemplates();
        Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        insertCard(QStringLiteral("A01"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A02"), QStringLiteral("电视"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        addLoan(QStringLiteral("A01"), 1);
        const qint64 tv = addLoan(QStringLiteral("A02"), 2);
        // Rows left behind by an earlier return are gone when the form opens.
        QVERIFY(LoanReturn::add(tv, QStringLiteral("GH199901010001")));
        Tfrmzcgl_zcgh form;
        QCOMPARE(form.basket()->rowCount(), 0);
        QCOMPARE(form.number(), QStringLiteral("GH202405200001"));
        auto* search = findWidget<QLineEdit>(&form, "Edtzcbh");
        // Enter in the field searches (it does not just move on).
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        search->setFocus();
        search->setText(QStringLiteral("A01"));
        // Return is sent only when the field really holds the focus; otherwise the Enter slot is
        // called directly. The test therefore does not depend on the window receiving the focus.
        if (QApplication::focusWidget() == search)
            QTest::keyClick(search, Qt::Key_Return);
        else
            form.EdtzcbhEnter();
        QCOMPARE(form.basket()->rowCount(), 1);
        // A found loan goes into the basket, and the field is cleared for the next code.
        QCOMPARE(search->text(), QString());
        search->setText(QStringLiteral("A01"));
        // The same code again is refused with AlreadyInBasket under the caption 提醒.
        form.EdtzcbhEnter();
        QCOMPARE(t.messages().lastText(), LoanReturn::AlreadyInBasket);
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        {
            // 电 matches both cards, so the picker opens. It must narrow to one row for A02, widen
            // again when emptied, and take row 1 on BtnSave.
            ModalRecorder pick([](QDialog* d) {
                // Typing narrows the matches; emptied, the search's matches again.
                findWidget<QLineEdit>(d, "Edtsearch")->setText(QStringLiteral("A02"));
                if (findWidget<DataGrid>(d, "DBGridEh1")->rowCount() != 1) return int(QDialog::Rejected);
                findWidget<QLineEdit>(d, "Edtsearch")->clear();
                findWidget<DataGrid>(d, "DBGridEh1")->setCurrentRow(1);
                findWidget<QPushButton>(d, "BtnSave")->click();
                return int(QDialog::Accepted);
            });
            search->setText(QStringLiteral("电"));
            form.EdtzcbhEnter();
            QCOMPARE(pick.opened, QStringList{QStringLiteral("Tfrmzcgl_zcgh_hireoutinfo")});
        }
        // The basket now holds A01's loan from the field and the second loan from the picker.
        QCOMPARE(LoanReturn::basketIds(), (QList<qint64>{1, tv}));
        // A save without a signer is refused before anything else.
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请填写注销人！"));
        findWidget<QLineEdit>(&form, "Edtzxr")->setText(QStringLiteral("赵六"));
        QStringList printed;
        {
            // Every dialog the print opens is recorded. A ReportPreview has its page texts
            // collected and is then closed as rejected.
            ModalRecorder modal([&](QDialog* d) {
                if (auto* p = qobject_cast<ReportPreview*>(d))
                    for (int i = 0; i < p->prepared().pageCount(); ++i)
                        printed << p->prepared().texts(i);
                return int(QDialog::Rejected);
            });
            findWidget<QPushButton>(&form, "BtnPrint")->click();
            QCOMPARE(modal.opened.size(), 1);
        }
        // The voucher shows the form's number, the entered signer and the basket's assets.
        QVERIFY(printed.contains(QStringLiteral("GH202405200001")));
        QVERIFY(printed.contains(QStringLiteral("赵六")));
        QVERIFY(printed.contains(QStringLiteral("A02")));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        // The save returns both loans under GH202405200001 and empties zc_jc. It then resets the
        // form: an empty basket, the next number GH202405200002 and no signer.
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产归还登记成功！"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_gh WHERE gh_id='GH202405200001'")), 2);
        QCOMPARE(form.basket()->rowCount(), 0);
        QCOMPARE(form.number(), QStringLiteral("GH202405200002"));
        QCOMPARE(findWidget<QLineEdit>(&form, "Edtzxr")->text(), QString());
        Clock::reset();
    }

    // The drop-down picker: a borderless window under the search field; over
    // every open loan (查找借出资产) its titles sort, over the matches of
    // the search they do not; Enter, in the list or in its search field,
    // puts the current loan into the basket.
    void pickerUnderTheSearchSortsAllAndTakesEnter_data() {
        QTest::addColumn<bool>("allLoans");
        QTest::addColumn<bool>("enterInFilter");
        QTest::newRow("every open loan, Enter in the list") << true << false;
        QTest::newRow("the search's matches, Enter in the filter") << false << true;
    }
    void pickerUnderTheSearchSortsAllAndTakesEnter() {
        QFETCH(bool, allLoans);
        QFETCH(bool, enterInFilter);
        TestDb t;
        // Names whose title order differs from the loans' order.
        insertCard(QStringLiteral("A01"), QStringLiteral("电脑乙"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A02"), QStringLiteral("电脑甲"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        const qint64 first = addLoan(QStringLiteral("A01"), 1);
        const qint64 second = addLoan(QStringLiteral("A02"), 1);
        Tfrmzcgl_zcgh form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* search = findWidget<QLineEdit>(&form, "Edtzcbh");
        // The global point at the bottom-left of the search field, where the picker must open.
        const QPoint under = search->mapToGlobal(QPoint(0, search->height()));
        QString sortedFirst;
        QRect placed;
        Qt::WindowFlags flags;
        // The callback records the picker's flags and geometry, clicks the zcmc title, then
        // chooses row 1 before pressing Enter.
        ModalRecorder pick([&](QDialog* d) {
            flags = d->windowFlags();
            placed = d->geometry();
            auto* grid = findWidget<DataGrid>(d, "DBGridEh1");
            if (grid->rowCount() != 2) return int(QDialog::Rejected);
            const int name = grid->model()->columnOf(QStringLiteral("zcmc"));
            // Emitting sectionClicked acts as a click on the name column's title.
            emit grid->view()->horizontalHeader()->sectionClicked(name);
            sortedFirst = grid->value(0, QStringLiteral("zcmc")).toString();
            grid->setCurrentRow(1);
            QWidget* target =
                enterInFilter ? static_cast<QWidget*>(findWidget<QLineEdit>(d, "Edtsearch")) : grid->view();
            // Enter goes either to the filter field or to the grid's view; either way it takes the
            // current row. The dialog's result is returned unchanged.
            QTest::keyClick(target, Qt::Key_Return);
            return d->result();
        });
        // Btnsearch opens the picker over every open loan. Enter in the field with 电脑 opens it
        // over the two matches.
        if (allLoans) {
            findWidget<QPushButton>(&form, "Btnsearch")->click();
        } else {
            search->setText(QStringLiteral("电脑"));
            form.EdtzcbhEnter();
        }
        QCOMPARE(pick.opened, QStringList{QStringLiteral("Tfrmzcgl_zcgh_hireoutinfo")});
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // The picker's top sits exactly at the field's bottom edge, and its left edge is no
        // further right than the field's.
        QCOMPARE(placed.top(), under.y());
        QVERIFY(placed.left() <= under.x());
        // Sorted by name, 电脑甲 (A02) comes first; unsorted, A01's loan does.
        QCOMPARE(sortedFirst, allLoans ? QStringLiteral("电脑甲") : QStringLiteral("电脑乙"));
        // The second row in the picker's order was chosen.
        QCOMPARE(LoanReturn::basketIds(), QList<qint64>{allLoans ? first : second});
        // Exactly one row was added, and no message was shown.
        QCOMPARE(form.basket()->rowCount(), 1);
        QVERIFY(t.messages().texts().isEmpty());
    }

    // The browser: 保存 keeps what it added; 返回 takes out only what it
    // added, the loans put in from the search field stay.
    void browserKeepsOrTakesBackItsOwn_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("保存") << true;
        QTest::newRow("返回") << false;
    }
    void browserKeepsOrTakesBackItsOwn() {
        QFETCH(bool, keep);
        TestDb t;
        insertCard(QStringLiteral("A01"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A02"), QStringLiteral("电视"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        const qint64 a = addLoan(QStringLiteral("A01"), 1);
        const qint64 b = addLoan(QStringLiteral("A02"), 1);
        Tfrmzcgl_zcgh form;
        // A01's loan goes in from the search field before the browser opens.
        findWidget<QLineEdit>(&form, "Edtzcbh")->setText(QStringLiteral("A01"));
        form.EdtzcbhEnter();
        ModalRecorder modal([&](QDialog* d) {
            // 视 narrows the browser to A02's loan, which is added. Clearing the filter puts A01's
            // loan at row 0, and adding it again gives the duplicate message.
            findWidget<QLineEdit>(d, "Edtsearch")->setText(QStringLiteral("视"));
            auto* loans = findWidget<DataGrid>(d, "DBGridEh1");
            if (loans->rowCount() != 1) return int(QDialog::Rejected);
            loans->setCurrentRow(0);
            findWidget<QPushButton>(d, "BtnAdd")->click();
            findWidget<QLineEdit>(d, "Edtsearch")->clear();
            loans->setCurrentRow(0); // A01's loan, already in
            findWidget<QPushButton>(d, "BtnAdd")->click();
            // BtnSave keeps what the browser added. BtnClose, the 返回 button, takes back only b.
            findWidget<QPushButton>(d, keep ? "BtnSave" : "BtnClose")->click();
            return d->result();
        });
        // The browser opens as Tfrmzcgl_zcgh_select.
        form.BtnviewinfoClick();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_zcgh_select")});
        QCOMPARE(t.messages().lastText(), QStringLiteral("该资产已经在欲还资产表格内了，不能重复选择！"));
        // A01's loan, added from the field, stays in the basket in both cases.
        QCOMPARE(LoanReturn::basketIds(), keep ? (QList<qint64>{a, b}) : QList<qint64>{a});
        QCOMPARE(form.basket()->rowCount(), keep ? 2 : 1);
    }
};

QTEST_MAIN(TestReturn)
#include "tst_return.moc"
