// Loans: the quantity rules of a new loan and of a modify against the open
// loans, the planned return date, the single form's save and lock, its
// voucher by the saved loan's id, and the history list of one asset.
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/batchforms.h"
#include "movements/historylist.h"
#include "movements/lending.h"
#include "movements/recordno.h"
#include "movements/zcgl_zcjc.h"
#include "register/fieldchecks.h"
#include "reports/reportpreview.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Qt Test runs every private slot as its own test, and each slot ending in _data supplies the rows
// that the slot of the same name without that suffix reads through QFETCH.
class TestLending : public QObject {
    Q_OBJECT

    static void setQuantity(const QString& zcbh, qint64 q) {
        // Writes the card's quantity straight into zcinfo, so a test can grow or shrink the
        // quantity between saves without going through a form.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET zcsl=? WHERE zcbh=?"), {q, zcbh});
    }
    static void addLoan(const QString& zcbh, qint64 n, const QString& nhrq = QString()) {
        // Every loan added here gets the same number JC202401010001 and the date 2024-01-01, so
        // these loans never share a day prefix with the numbers the tests generate for 2024-03-10.
        // A null QString is replaced by an empty one, so the bound value is empty text, the same
        // form a saved loan without a planned return keeps (see emptyPlannedReturnIsStoredEmpty).
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jcrq, jybm, jysl, nhrq) "
                                 "VALUES ('JC202401010001', ?, '2024-01-01', '技术部', ?, ?)"),
                  {zcbh, n, nhrq.isNull() ? QString(QLatin1String("")) : nhrq});
    }
    static Lending::Entry entry(const QString& jysl, const QString& nhrq = QString()) {
        // The lending date is fixed at 2024-03-10, and validateInOrder's planned return rows are
        // measured against it. Only jysl and nhrq vary; tests that need another department or date
        // overwrite jybm or date on the returned value.
        return {QDate(2024, 3, 10),
                QStringLiteral("张三"),
                QStringLiteral("技术部"),
                QStringLiteral("李四"),
                jysl,
                QStringLiteral("王总"),
                nhrq,
                QStringLiteral("借用")};
    }
    // Reads the first column of a one-value query as an integer, so it also serves for max(id) and
    // for a single jysl.
    static qint64 count(const QString& sql) { return Sql::scalar(DM->ADOC1(), sql).toLongLong(); }

  private slots:
    // An empty message and control mean the entry is accepted. Otherwise control names the widget
    // the refusal points at.
    void validateInOrder_data() {
        QTest::addColumn<QString>("jybm");
        QTest::addColumn<QString>("jysl");
        QTest::addColumn<QString>("nhrq");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        // The first row breaks every field at once: a blank department, an empty quantity, and a
        // planned return before 2024-03-10. Only the department message comes back, which shows
        // the checks run in order and stop at the first failure. A department of one space counts
        // as blank.
        QTest::newRow("department blank") << " "
                                          << ""
                                          << "2024-03-01"
                                          << "请填写借用部门！"
                                          << "Edtjybm";
        // A quantity of only blanks is reported as not filled in, not as zero.
        QTest::newRow("quantity empty") << "技术部"
                                        << " "
                                        << ""
                                        << "请填写借用数量！"
                                        << "Edtjysl";
        // "000" is read as the number 0, so it fails the zero check rather than the empty one.
        QTest::newRow("quantity zero") << "技术部"
                                       << "000"
                                       << ""
                                       << "借用数量不能为0！"
                                       << "Edtjysl";
        // 2147483648 is one past the largest 32-bit signed value and is refused with
        // Lending::QuantityTooLong. The next row shows 2147483647 itself passes.
        QTest::newRow("quantity beyond 32 bits") << "技术部"
                                                 << "2147483648"
                                                 << "" << Lending::QuantityTooLong << "Edtjysl";
        QTest::newRow("largest 32-bit quantity") << "技术部"
                                                 << "2147483647"
                                                 << ""
                                                 << ""
                                                 << "";
        // The planned return must be strictly later than the lending date 2024-03-10: the 9th and
        // the 10th are refused, and the 11th passes.
        QTest::newRow("planned return earlier") << "技术部"
                                                << "1"
                                                << "2024-03-09"
                                                << "拟还日期不能小于和等于借出日期！"
                                                << "DTnhrq";
        QTest::newRow("planned return same day") << "技术部"
                                                 << "1"
                                                 << "2024-03-10"
                                                 << "拟还日期不能小于和等于借出日期！"
                                                 << "DTnhrq";
        QTest::newRow("planned return next day") << "技术部"
                                                 << "1"
                                                 << "2024-03-11"
                                                 << ""
                                                 << "";
        // Leaving the planned return out passes every check.
        QTest::newRow("no planned return") << "技术部"
                                           << "1"
                                           << ""
                                           << ""
                                           << "";
        // A planned return may be left out, but what is typed must be a date.
        const QString notADate = FieldCheck::dateRefusal(QStringLiteral("拟还日期"));
        // "2024-3-" is an incomplete date and gets FieldCheck's date refusal for 拟还日期.
        QTest::newRow("planned return not a date") << "技术部"
                                                   << "1"
                                                   << "2024-3-" << notADate << "DTnhrq";
        // The text is well formed, but February 2027 has only 28 days, so the 30th is refused as
        // not a date.
        QTest::newRow("planned return not a day of the month") << "技术部"
                                                               << "1"
                                                               << "2027-02-30" << notADate << "DTnhrq";
        QTest::newRow("planned return letters") << "技术部"
                                                << "1"
                                                << "abc" << notADate << "DTnhrq";
        // A planned return of only blanks is treated like an empty one and accepted, unlike the
        // letters above.
        QTest::newRow("planned return blanks") << "技术部"
                                               << "1"
                                               << "  "
                                               << ""
                                               << "";
    }
    // A null problem maps to empty strings in both comparisons, so accepted rows compare equal to
    // their empty message and control.
    void validateInOrder() {
        QFETCH(QString, jybm);
        QFETCH(QString, jysl);
        QFETCH(QString, nhrq);
        QFETCH(QString, message);
        QFETCH(QString, control);
        Lending::Entry e = entry(jysl, nhrq);
        e.jybm = jybm;
        const auto p = Lending::validate(e);
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->control : QString(), control);
    }

    // n lent now, s out already, q the asset's quantity.
    void newLoanRule_data() {
        // The refusal comes when n + s exceeds q. With nothing out the short message is used;
        // otherwise the three numbers appear in the message. For example, 1 + 4 = 5 equals q = 5
        // and fits, while 2 + 4 = 6 > 5 is refused.
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("s");
        QTest::addColumn<qint64>("q");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("fits, none out") << qint64(1) << qint64(0) << qint64(1) << "";
        QTest::newRow("over, none out")
            << qint64(2) << qint64(0) << qint64(1) << "本次借用数量大于资产数量，不能借出！";
        QTest::newRow("fits the rest") << qint64(1) << qint64(4) << qint64(5) << "";
        QTest::newRow("over the rest")
            << qint64(2) << qint64(4) << qint64(5)
            << "本次借用数量：2，该资产未还数量：4，两者之和\r\r已超过资产总数量：5，不能借出！";
        // 2147483647 + 2147483647 = 4294967294 no longer fits in 32 bits. The qint64 arguments
        // still hold it, so the sum compares above q and the loan is refused.
        QTest::newRow("32-bit sum") << qint64(2147483647) << qint64(2147483647) << qint64(2147483647)
                                    << "本次借用数量：2147483647，该资产未还数量：2147483647，两者之和\r\r"
                                       "已超过资产总数量：2147483647，不能借出！";
    }
    void newLoanRule() {
        QFETCH(qint64, n);
        QFETCH(qint64, s);
        QFETCH(qint64, q);
        QFETCH(QString, refusal);
        // value_or turns an accepted loan into an empty string, which matches the empty refusal
        // column.
        QCOMPARE(Lending::newLoanRefusal(n, s, q).value_or(QString()), refusal);
    }

    // o the loan's quantity before, n after, s out in all, q the asset's.
    void modifyRule_data() {
        // The other loans count as s − o, and the new total as n + s − o, compared with q.
        QTest::addColumn<qint64>("o");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("s");
        QTest::addColumn<qint64>("q");
        QTest::addColumn<QString>("refusal");
        // The quantity is unchanged at 3, so no check runs, even though the card now holds only 1.
        QTest::newRow("unchanged, card smaller now")
            << qint64(3) << qint64(3) << qint64(3) << qint64(1) << "";
        // Here s = o = 1, so no other loan is out. n = 3 fits q = 3; the next row's 4 > 3 gets the
        // short message used when nothing else is out.
        QTest::newRow("only loan 1 to 3 of 3") << qint64(1) << qint64(3) << qint64(1) << qint64(3) << "";
        QTest::newRow("only loan 1 to 4 of 3") << qint64(1) << qint64(4) << qint64(1) << qint64(3)
                                               << "准备修改的借用数量大于资产数量，不能修改！";
        // The other loans are 3 − 1 = 2. 2 + 2 = 4 fits q = 4; in the next row 3 + 2 = 5 > 4, and
        // the message shows that sum, 5.
        QTest::newRow("with others, fits") << qint64(1) << qint64(2) << qint64(3) << qint64(4) << "";
        QTest::newRow("with others, over")
            << qint64(1) << qint64(3) << qint64(3) << qint64(4)
            << "准备修改的借用数量与未还数量之和：5，已超过资产总数量：4，不能修改！";
    }
    // As in newLoanRule, an accepted change is compared as an empty string.
    void modifyRule() {
        QFETCH(qint64, o);
        QFETCH(qint64, n);
        QFETCH(qint64, s);
        QFETCH(qint64, q);
        QFETCH(QString, refusal);
        QCOMPARE(Lending::modifyRefusal(o, n, s, q).value_or(QString()), refusal);
    }

    // Quantity 5 with loans of 2 and 2 out: 2 more is refused, 1 is saved
    // under the day's next number, and the card is left as it was.
    void saveAgainstOpenLoans() {
        // The two loans added below total 4 of the quantity 5, so only 1 more can go out.
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        setQuantity(QStringLiteral("A1"), 5);
        addLoan(QStringLiteral("A1"), 2);
        addLoan(QStringLiteral("A1"), 2);
        const QStringList cardBefore = tableRows(QStringLiteral("SELECT * FROM zcinfo"));
        // The existing loans are numbered on 2024-01-01, so the first number for 2024-03-10 is
        // expected to be JC202403100001, as the stored row confirms.
        const QString number = NextRecordNo(RecordNo::kind(QStringLiteral("JC")), QDate(2024, 3, 10));
        // 2 + 4 = 6 > 5 is refused with the long message, and the loan count below stays at the 2
        // added rows.
        SaveOutcome out = Lending::insert(QStringLiteral("A1"), entry(QStringLiteral("2")), number);
        QCOMPARE(out.refusal.value_or(QString()),
                 QStringLiteral(
                     "本次借用数量：2，该资产未还数量：4，两者之和\r\r已超过资产总数量：5，不能借出！"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), 2);
        // The code " A1 " with blanks around it is still matched to the card, and the row stores
        // it as A1. jysl is kept as an integer, while both dates are kept as text.
        out = Lending::insert(QStringLiteral(" A1 "),
                              entry(QStringLiteral("1"), QStringLiteral("2024-03-11")), number);
        QVERIFY(out);
        QCOMPARE(
            tableRows(QStringLiteral("SELECT jc_id, zcbh, jcrq, jcr, jybm, jyr, jysl, pzr, nhrq, bz FROM "
                                     "zc_jc WHERE id=?"),
                      {out.id}),
            QStringList{QStringLiteral(
                "jc_id=JC202403100001|QString;zcbh=A1|QString;jcrq=2024-03-10|QString;jcr=张三|QString;"
                "jybm=技术部|QString;jyr=李四|QString;jysl=1|qlonglong;pzr=王总|QString;"
                "nhrq=2024-03-11|QString;bz=借用|QString")});
        // Lending does not touch zcinfo: the card's quantity and every other column stay as they
        // were before the save.
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM zcinfo")), cardBefore);
        // Quantity now full: nothing more goes out.
        QVERIFY(!Lending::insert(QStringLiteral("A1"), entry(QStringLiteral("1")), number));
    }

    void emptyPlannedReturnIsStoredEmpty() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        // No setQuantity is called here, and lending 1 from the card as inserted succeeds.
        const SaveOutcome out = Lending::insert(QStringLiteral("A1"), entry(QStringLiteral("1")),
                                                QStringLiteral("JC202403100001"));
        QVERIFY(out);
        // The stored planned return is empty text, not NULL.
        QCOMPARE(tableRows(QStringLiteral("SELECT nhrq FROM zc_jc WHERE id=?"), {out.id}),
                 QStringList{QStringLiteral("nhrq=|QString")});
    }

    void modifyChecksOnlyAChangedQuantity() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        setQuantity(QStringLiteral("A1"), 3);
        // The loan is 1 of a quantity of 3, and id is the rowid of that single loan.
        addLoan(QStringLiteral("A1"), 1);
        const qint64 id = count(QStringLiteral("SELECT max(id) FROM zc_jc"));
        // Raising 1 to 3 leaves no other loans (s − o = 0), and 3 ≤ 3 fits.
        QVERIFY(Lending::modify(id, entry(QStringLiteral("3"))));
        // The stored quantity is now 3, so o = 3 and s = 3. Going to 4 gives 4 > 3 and is refused.
        QCOMPARE(Lending::modify(id, entry(QStringLiteral("4"))).refusal.value_or(QString()),
                 QStringLiteral("准备修改的借用数量大于资产数量，不能修改！"));
        // Shrinking the card to 1 below the 3 already lent shows that an unchanged quantity is
        // still saved.
        setQuantity(QStringLiteral("A1"), 1);
        QVERIFY(Lending::modify(id, entry(QStringLiteral("3"))));
        QCOMPARE(count(QStringLiteral("SELECT jysl FROM zc_jc")), 3);
        // Modify keeps the loan's own number and does not assign a new one.
        QCOMPARE(tableRows(QStringLiteral("SELECT jc_id FROM zc_jc")),
                 QStringList{QStringLiteral("jc_id=JC202401010001|QString")});
    }

    void singleFormSavesAndLocks() {
        TestDb t;
        installTemplates();
        // Fixing the clock makes the form's default lending date, and so its number, fall on
        // 2024-03-10.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        // A twin of the loan about to be saved, under another number.
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jcrq, jybm, jysl, nhrq) "
                                 "VALUES ('JC199901010001', 'A2', '2024-03-10', '技术部', 1, '')"));
        DataGrid assets;
        openAssetList(assets);
        // The form takes its asset from the grid's current row: A2's department and a quantity of
        // 1 appear already filled in.
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("A2")));
        Tfrmzcgl_zcjc form(MovementMode::New, &assets);
        QCOMPARE(form.windowTitle(), QStringLiteral("资产借出登记"));
        QCOMPARE(findWidget<QLineEdit>(&form, "Edtjcbm")->text(), QStringLiteral("销售部"));
        QCOMPARE(findWidget<QLineEdit>(&form, "Edtjysl")->text(), QStringLiteral("1"));
        QCOMPARE(findWidget<QPushButton>(&form, "BtnSave")->text(), QStringLiteral("借出(&S)"));
        // The twin is dated 2024-03-10 but numbered JC1999…, and the number still starts at 0001.
        // Numbering therefore follows the numbers already used under the date's prefix, not the
        // loans' jcrq.
        QCOMPARE(form.number(), QStringLiteral("JC202403100001"));
        QVERIFY(!findWidget<QWidget>(&form, "Btnfirst")->isVisibleTo(&form));
        findWidget<QDateEdit>(&form, "DTjcrq")->setDate(QDate(1999, 1, 1));
        // Changing the lending date renumbers at once. JC199901010001 is taken by the twin, so
        // 1999-01-01 gets 0002.
        QCOMPARE(form.number(), QStringLiteral("JC199901010002"));
        findWidget<QDateEdit>(&form, "DTjcrq")->setDate(QDate(2024, 3, 10));
        findWidget<QLineEdit>(&form, "Edtjybm")->setText(QStringLiteral("技术部"));
        // DTnhrq is a line edit, so the planned return is typed text. The same day as the lending
        // date is refused under the caption 提醒.
        findWidget<QLineEdit>(&form, "DTnhrq")->setText(QStringLiteral("2024-03-10"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("拟还日期不能小于和等于借出日期！"));
        findWidget<QLineEdit>(&form, "DTnhrq")->setText(QStringLiteral("2024-03-11"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产借出记录登记成功！"));
        // After a successful save every input and the save button are disabled, and only printing
        // stays available.
        for (const char* name :
             {"BtnSave", "DTjcrq", "Edtjybm", "Edtjysl", "DTnhrq", "Edtbz", "Edtjcr", "Edtjyr", "Edtpzr"})
            QVERIFY2(!findWidget<QWidget>(&form, QLatin1String(name))->isEnabled(), name);
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());
        QStringList printed;
        // The recorder collects the text of every page of the report preview and rejects the
        // dialog, so the click returns without a user.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "BtnPrint")->click();
        QCOMPARE(modal.opened.size(), 1);
        // The twin matches the saved loan in asset, date, department and quantity. Only its number
        // differs, so the voucher must select the saved loan by its id.
        QVERIFY(printed.contains(QStringLiteral("JC202403100001")));
        QVERIFY(!printed.contains(QStringLiteral("JC199901010001")));
        QVERIFY(printed.contains(QStringLiteral("销售部")));
        // Clock::reset returns the clock to real time for the tests that follow.
        Clock::reset();
    }

    // The history button: refused for an asset without loans; otherwise the
    // asset's open loans with their count and sum.
    void historyList() {
        TestDb t;
        // The apostrophe in the code checks that A'1 reaches the history query and the caption
        // unchanged.
        insertCard(QStringLiteral("A'1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        DataGrid assets;
        openAssetList(assets);
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("A'1")));
        Tfrmzcgl_zcjc form(MovementMode::New, &assets);
        // A recorder without a callback only notes dialogs; it stays empty because the refusal
        // comes before any list opens.
        ModalRecorder none;
        findWidget<QPushButton>(&form, "Btnhirehistory")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有找到该资产的借出记录！"));
        QVERIFY(none.opened.isEmpty());
        // A'1 gets loans of 2 and 3, and A2 gets 1. The list should show only A'1's two rows: a
        // count of 2 in the zcmc footer and 2 + 3 = 5 in the jysl footer.
        addLoan(QStringLiteral("A'1"), 2);
        addLoan(QStringLiteral("A'1"), 3);
        addLoan(QStringLiteral("A2"), 1);
        QString caption, countText, sumText;
        int rows = -1;
        ModalRecorder modal([&](QDialog* d) {
            auto* h = qobject_cast<Tfrmzcgl_zcjc_hirehistory*>(d);
            if (!h) return int(QDialog::Rejected);
            caption = h->windowTitle();
            rows = h->grid()->rowCount();
            countText = h->grid()->footerText(QStringLiteral("zcmc"));
            sumText = h->grid()->footerText(QStringLiteral("jysl"));
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "Btnhirehistory")->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_zcjc_hirehistory")});
        QCOMPARE(caption, QStringLiteral("资产编号：A'1 的借出记录"));
        QCOMPARE(rows, 2);
        QCOMPARE(countText, QStringLiteral("2"));
        QCOMPARE(sumText, QStringLiteral("5"));
    }

    // The batch: the planned return date against today first, then against
    // the lending date, as the single dialog does.
    void validateBatch_data() {
        // Today is passed in as 2024-05-20. The today check comes first, so 05-19 gets the today
        // message even though it also precedes the lending date.
        QTest::addColumn<QDate>("jcrq");
        QTest::addColumn<QString>("nhrq");
        QTest::addColumn<QString>("message");
        const QDate today(2024, 5, 20);
        QTest::newRow("before today") << today << "2024-05-19"
                                      << "拟还日期不能小于当前日期！";
        // A planned return equal to today passes the today check but equals the lending date, so
        // it is refused.
        QTest::newRow("today, lent today") << today << "2024-05-20"
                                           << "拟还日期不能小于和等于借出日期！";
        // A lending date of 05-23 with a return of 05-20 passes the today check and fails the
        // lending date check.
        QTest::newRow("today, lent later") << today.addDays(3) << "2024-05-20"
                                           << "拟还日期不能小于和等于借出日期！";
        QTest::newRow("after the lending date") << today << "2024-05-21"
                                                << "";
        // Without a planned return the entry passes, even with a lending date in the future.
        QTest::newRow("none") << today.addDays(3) << ""
                              << "";
    }
    void validateBatch() {
        QFETCH(QDate, jcrq);
        QFETCH(QString, nhrq);
        QFETCH(QString, message);
        Lending::Entry e = entry(QStringLiteral("1"), nhrq);
        e.date = jcrq;
        const auto p = Lending::validateBatch(e, QDate(2024, 5, 20));
        QCOMPARE(p ? p->message : QString(), message);
        // Every batch refusal carries the caption 提醒.
        if (p) QCOMPARE(p->caption, QStringLiteral("提醒"));
    }

    void batchRowRule_data() {
        // c is the asset's quantity, and the test is the same n + s > c as for a single loan. For
        // example, 1 + 1 = 2 > 1 is refused. Both messages name the asset by code and name and end
        // by asking the user to untick or remove it.
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("s");
        QTest::addColumn<qint64>("c");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("fits") << qint64(1) << qint64(0) << qint64(1) << "";
        QTest::newRow("over, none out") << qint64(2) << qint64(0) << qint64(1)
                                        << "本次借用数量大于“A'1”，“电脑”的资产数量，不能借出！\r\r"
                                           "请取消选择或移除该资产！";
        QTest::newRow("over the rest")
            << qint64(1) << qint64(1) << qint64(1)
            << "本次借用数量：1，该资产未还数量：1，两者之和已超过资产\r\r"
               "“A'1”，“电脑”的总资产数量：1，不能借出！\r\r请取消选择或移除该资产！";
    }
    void batchRowRule() {
        QFETCH(qint64, n);
        QFETCH(qint64, s);
        QFETCH(qint64, c);
        QFETCH(QString, refusal);
        QCOMPARE(Lending::batchRowRefusal(QStringLiteral("A'1"), QStringLiteral("电脑"), n, s, c)
                     .value_or(QString()),
                 refusal);
    }

    // Two assets, one of quantity 1 already lent: the save stops at it and
    // writes nothing; unticked, the other is lent alone; all ticked rows
    // share one number.
    void batchForm() {
        TestDb t;
        // The fixed clock gives the batch form's number the prefix JC20240520.
        Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        for (const char* c : {"A1", "A2", "A3"})
            insertCard(QLatin1String(c), QStringLiteral("电脑"), QStringLiteral("财务部"),
                       QStringLiteral("一楼"), QStringLiteral("王五"));
        // A2 has a quantity of 1 and 1 already out, so any further loan of A2 is refused.
        setQuantity(QStringLiteral("A2"), 1);
        addLoan(QStringLiteral("A2"), 1);
        DataGrid assets;
        openAssetList(assets);
        // A1 is the current row, and the three codes are selected in this order. The next check
        // shows all three reach the form.
        selectInOrder(assets, QStringLiteral("A1"),
                      {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
        // stage takes the grid's selection into the lending basket after the confirmation question
        // and returns true. The batch form built next reads its three rows from that basket.
        QVERIFY(TBasketBatchForm::stage(Basket::lending(), &assets,
                                        QStringLiteral("确实要批量借出表格中选中的这些资产吗？")));
        Tfrmzcgl_zcjc_batch form;
        QCOMPARE(form.list()->topLevelItemCount(), 3);
        QCOMPARE(form.number(), QStringLiteral("JC202405200001"));
        findWidget<QLineEdit>(&form, "Edtjybm")->setText(QStringLiteral("技术部"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        // The save stops at A2 with 1 + 1 > 1. The table still holds only addLoan's row, so A1,
        // listed before A2, was not written either.
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("本次借用数量：1，该资产未还数量：1")));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_jc")), 1);
        // Item 1 is A2, the second row in selection order. Unticking it lets the same save go
        // through for A1 and A3.
        form.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产批量借出登记成功！"));
        // The LIKE filter leaves out addLoan's JC20240101 row. Both new rows carry the one batch
        // number JC202405200001.
        QCOMPARE(
            tableRows(
                QStringLiteral("SELECT zcbh, jc_id, jybm, jysl FROM zc_jc WHERE jc_id LIKE 'JC20240520%' "
                               "ORDER BY id")),
            (QStringList{QStringLiteral("zcbh=A1|QString;jc_id=JC202405200001|QString;jybm=技术部|QString;"
                                        "jysl=1|qlonglong"),
                         QStringLiteral("zcbh=A3|QString;jc_id=JC202405200001|QString;jybm=技术部|QString;"
                                        "jysl=1|qlonglong")}));
        // After a successful save the save button is disabled.
        QVERIFY(!findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
        Clock::reset();
    }
};

// QTEST_MAIN supplies main() for this test class. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestLending)
#include "tst_lending.moc"
