// The lending and return lists: 过期 by the planned return date against
// today (a loan due today or without a date is not overdue), 归还 staging
// only the current loan and reloading the list after the return, the
// return list without modify, deletes that neither write nor reopen.
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/loanlists.h"
#include "movements/loanreturn.h"
#include "movements/zcgl_zcgh.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

class TestLoanLists : public QObject {
    Q_OBJECT

    static qint64 addLoan(const QString& zcbh, const QString& nhrq) {
        // Every loan added here has the quantity 1, the date 2024-05-01 and the same number. Only
        // the asset and the planned return vary.
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jcrq, jybm, jysl, nhrq) "
                                 "VALUES ('JC202405010001', ?, '2024-05-01', '技术部', 1, ?)"),
                  {zcbh, nhrq});
        // last_insert_rowid is read on the same connection straight after the insert, so it is the
        // id of the loan just added.
        return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    static QStringList codes(DataGrid* g) {
        // Collects the asset codes in the order the grid shows them.
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->value(r, QStringLiteral("zcbh")).toString();
        return out;
    }

  private slots:
    void overdue() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        for (const char* c : {"A1", "A2", "A3"})
            insertCard(QLatin1String(c), QStringLiteral("电脑"), QStringLiteral("财务部"),
                       QStringLiteral("一楼"), QStringLiteral("王五"));
        // A2 is due today and A3 has no planned return, so neither counts as overdue on
        // 2024-05-20. A1 has no loan yet, which leaves two rows.
        addLoan(QStringLiteral("A2"), QStringLiteral("2024-05-20"));
        addLoan(QStringLiteral("A3"), QString(QLatin1String("")));
        Tfrmzcgl_zcjc_info list;
        QCOMPARE(list.grid()->rowCount(), 2);
        list.TBtnGuoqiClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要过期的借出资产！"));
        // When nothing is overdue, the filter only shows a message and leaves all rows in place.
        QCOMPARE(list.grid()->rowCount(), 2);
        // A1's loan was due yesterday. It was added after the list opened, yet the next filter
        // finds it, so the overdue filter queries the table again rather than filtering the loaded
        // rows.
        addLoan(QStringLiteral("A1"), QStringLiteral("2024-05-19"));
        list.TBtnGuoqiClick();
        QCOMPARE(codes(list.grid()), QStringList{QStringLiteral("A1")});
        Clock::reset();
    }

    // 归还 empties the basket, stages the current loan alone, and the list
    // no longer shows it after the return form saved and closed.
    void returnFromTheList() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        addLoan(QStringLiteral("A1"), QString(QLatin1String("")));
        // Both loans are for A1. Only the second loan's id is kept, because it is the one expected
        // in the basket.
        const qint64 second = addLoan(QStringLiteral("A1"), QString(QLatin1String("")));
        // Loan 1 is put in the return basket first; the check below shows 归还 clears it before
        // staging.
        QVERIFY(LoanReturn::add(1, QStringLiteral("GH199901010001"))); // left behind
        Tfrmzcgl_zcjc_info list;
        list.grid()->setCurrentRow(1);
        QList<qint64> staged;
        bool searchLocked = false;
        // The callback records the basket and whether the asset search field is locked, then fills
        // in the executor and saves, handing back the return form's own result.
        ModalRecorder modal([&](QDialog* d) {
            auto* f = qobject_cast<Tfrmzcgl_zcgh*>(d);
            if (!f) return int(QDialog::Rejected);
            staged = LoanReturn::basketIds();
            searchLocked = findWidget<QLineEdit>(f, "Edtzcbh")->isReadOnly();
            findWidget<QLineEdit>(f, "Edtzxr")->setText(QStringLiteral("赵六"));
            findWidget<QPushButton>(f, "BtnSave")->click();
            return f->result();
        });
        list.TBtnReturnClick();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_zcgh")});
        QCOMPARE(staged, QList<qint64>{second});
        QVERIFY(searchLocked);
        // The list is reloaded after the return, so the returned loan disappears and one row
        // remains. zc_gh holds that single return.
        QCOMPARE(list.grid()->rowCount(), 1);
        QCOMPARE(Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_gh")).toLongLong(), 1);
    }

    void returnNeedsTheRight() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        addLoan(QStringLiteral("A1"), QString(QLatin1String("")));
        // Taking away the zcgl_zcgh right stops 归还 before any dialog opens and before the basket
        // is touched.
        removeRight(QStringLiteral("zcgl_zcgh"));
        Tfrmzcgl_zcjc_info list;
        ModalRecorder modal;
        list.TBtnReturnClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(LoanReturn::basketIds().isEmpty());
    }

    // The return list has no modify; deleting a return record leaves the
    // loans as they are.
    void returnListDeleteOnly() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        // A return record is inserted directly with no matching loan, so the delete below has no
        // loan to write back.
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO zc_gh (gh_id, zcbh, jysl, ghrq, zxr) "
                                              "VALUES ('GH202405200001', 'A1', 1, '2024-05-20', '赵六')"));
        Tfrmzcgl_zcgh_info list;
        auto* bar = findWidget<QToolBar>(&list, "ToolBar1");
        // The modify button stays in the toolbar but its action is hidden.
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) &&
                bar->widgetForAction(a)->objectName() == QLatin1String("TBtnModify"))
                QVERIFY(!a->isVisible());
        // The delete asks for confirmation, and yes is answered ahead of time.
        t.messages().answerYes();
        list.TBtnDeleteClick();
        QCOMPARE(list.grid()->rowCount(), 0);
        // Deleting the return neither creates nor reopens a loan: zc_jc stays empty.
        QCOMPARE(Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_jc")).toLongLong(), 0);
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed for the Q_OBJECT class declared in
// this file.
QTEST_MAIN(TestLoanLists)
#include "tst_loanlists.moc"
