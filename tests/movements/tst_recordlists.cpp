// The record query form on its two members: the transfer and the repair
// records lists. The rows listed, footers, modify through the list's dialog
// by the row's id, delete, vouchers over every listed row, designers, the
// layout popup, and the repair dialog's cost field.
#include "core/share.h"
#include "db/clock.h"
#include "db/generator.h"
#include "movementfixture.h"
#include "movements/recordlists.h"
#include "movements/recordno.h"
#include "movements/transfer.h"
#include "movements/zcgl_zcdb.h"
#include "movements/zcwx.h"
#include "register/fieldviewset.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// Drives the two record lists, Tfrmzcgl_zcdb_info over zc_db and Tfrmzcwx_info over zc_wx, against
// a fresh TestDb in each slot. Static helpers write records straight through SQL and read a grid's
// column back in row order, and each slot then builds a list form over those rows and checks rows,
// footers, sorting, deletion, the modify dialog, vouchers, designers and the layout popup. Dialogs
// a form opens are caught by a ModalRecorder whose callback inspects them and returns Rejected,
// and message boxes are collected in t.messages(), so assertions read their texts in the order
// shown. Records are always written before the form is built, since rows are checked straight
// after construction.
class TestRecordLists : public QObject {
    Q_OBJECT

    // A transfer record stored as the list would show it.
    static qint64 transferRecord(const QString& number, const QString& zcbh, const QString& drbm,
                                 const QString& dbrq = QStringLiteral("2024-01-15")) {
        // Only the number, code, date and drbm vary; the other columns take fixed values. Several
        // rows may share one db_id, as a batch's rows do.
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_db (db_id, zcbh, dbrq, dcbm, drbm, xcfdd, xbgry, dbr) "
                                 "VALUES (?,?,?,'财务部',?,'机房','李四','张三')"),
                  {number, zcbh, dbrq, drbm});
        // last_insert_rowid() is the rowid of this connection's latest insert. That id is what the
        // list keys its rows on, unlike the db_id, which may repeat.
        return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    static qint64 repairRecord(const QString& zcbh, const QString& cost,
                               const QString& xlyy = QStringLiteral("坏了")) {
        // The cost goes in through Money::fromText(...).toDb(). repairCostField expects 12.50
        // stored as 125000, so the stored value is in ten-thousandths.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral(
                "INSERT INTO zc_wx (zcbh, xlrq, xlyy, wxqk, wxfy) VALUES (?, '2024-02-01', ?, '已修', ?)"),
            {zcbh, xlyy, Money::fromText(cost).toDb()});
        return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    static QStringList listed(const DataGrid* g, const char* field) {
        QStringList out;
        // Walks rows 0..rowCount-1, so the result keeps the grid's current order and reflects any
        // sort or filter in force.
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->value(r, QLatin1String(field)).toString();
        return out;
    }
    // Both cards share one sybm value. Records whose code has no card, such as "GONE", are the
    // ones the lists leave out.
    static void twoCards() {
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("技术部"),
                   QStringLiteral("机房"), QStringLiteral("李四"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("技术部"),
                   QStringLiteral("机房"), QStringLiteral("李四"));
    }
    // Any ReportPreview that opens has the texts of all its pages collected before it is rejected.
    // Other dialogs are rejected without being recorded, so the command never blocks.
    static QStringList printedBy(const std::function<void()>& command) {
        QStringList printed;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        // The recorder must stay in scope while the command runs, which is why the command is
        // passed in rather than run by the caller.
        command();
        return printed;
    }

  private slots:
    // Records of disposed assets are not listed; the rows come by number,
    // a batch's rows together; the footer counts them.
    void transferListRowsAndFooter() {
        TestDb t;
        twoCards();
        // Ids follow insertion order: 0002/A1 is id 1, 0001/A2 id 2, 0001/A1 id 3, 0003/GONE id 4.
        // The expected order 0001/A2, 0001/A1, 0002 therefore sorts by number first, then by id
        // within a shared number.
        transferRecord(QStringLiteral("DB202401150002"), QStringLiteral("A1"), QStringLiteral("技术部"));
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A2"), QStringLiteral("技术部"));
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"));
        // GONE has no card, so this row is dropped and the footer count is 3, not 4.
        transferRecord(QStringLiteral("DB202401150003"), QStringLiteral("GONE"), QStringLiteral("技术部"));
        Tfrmzcgl_zcdb_info list;
        QCOMPARE(list.windowTitle(), QStringLiteral("资产调拨情况查询"));
        QCOMPARE(listed(list.grid(), "db_id"),
                 (QStringList{"DB202401150001", "DB202401150001", "DB202401150002"}));
        QCOMPARE(listed(list.grid(), "zcbh"), (QStringList{"A2", "A1", "A1"}));
        // The zcbh footer carries the label, while the zcmc footer carries the row count.
        QCOMPARE(list.grid()->footerText(QStringLiteral("zcbh")), QStringLiteral("合计："));
        QCOMPARE(list.grid()->footerText(QStringLiteral("zcmc")), QStringLiteral("3"));
        // zcmc is not stored in zc_db. Row 0 is A2, so its name comes from A2's card.
        QCOMPARE(list.grid()->value(0, QStringLiteral("zcmc")).toString(), QStringLiteral("打印机"));
        // 查找 shows the condition its search window hands back.
        QVERIFY(findWidget<QToolButton>(&list, "TBtnSearch")->isEnabled());
        // The search window is replaced by a callback that returns a RecordFilter: an SQL
        // condition with its bound values, applied as if the user had searched.
        list.setSearch([](QWidget*) {
            return std::optional<RecordFilter>({QStringLiteral("zc_db.zcbh=?"), {QStringLiteral("A2")}});
        });
        findWidget<QToolButton>(&list, "TBtnSearch")->click();
        QCOMPARE(listed(list.grid(), "zcbh"), QStringList{"A2"});
        // The refresh button drops the search in force and lists all three rows again.
        findWidget<QToolButton>(&list, "TBtnRefresh")->click();
        QCOMPARE(list.grid()->rowCount(), 3);
    }

    // Generated transfers: numbered as the program numbers them, each of a
    // generated asset, so all of them are listed and the day's numbering
    // goes on after them.
    void generatedTransfersAreListed() {
        TestDb t;
        Generator::Options o;
        o.assets = 200;
        o.transfers = 90;
        o.staff = 20;
        o.departments = 8;
        o.categories = 5;
        QString error;
        // The generator writes into the data folder under t.dir(). On failure it returns false and
        // fills error, which is shown through QVERIFY2.
        QVERIFY2(Generator::fill(t.dir() + QStringLiteral("/data"), o, &error), qPrintable(error));
        Tfrmzcgl_zcdb_info list;
        // All 90 generated transfers are listed because each one names a generated asset with a
        // card.
        QCOMPARE(list.grid()->rowCount(), 90);
        QCOMPARE(list.grid()->value(0, QStringLiteral("db_id")).toString(), QStringLiteral("DB201501010001"));
        // The proposal for 2015-01-03 is 0011, which shows the generated rows took that day's
        // numbers up to 0010.
        QCOMPARE(NextRecordNo(RecordNo::kind(QStringLiteral("DB")), QDate(2015, 1, 3)),
                 QStringLiteral("DB201501030011"));
    }

    // A title sort on 资产编号 or 调拨日期 is read through the index that holds
    // the list's sort expression, so a long list's first screen does not sort
    // every record; a missing date (NULL or '') sorts first, codes compare
    // without case, ties keep the order the records were written in (id).
    void transferTitleSortsReadAnIndex_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("numbers");
        // Codes a0, A1 and A2 compared without case give a0 < A1 < A2. Insertion order gives ids
        // 0004=1, 0003=2, 0002=3, 0001=4, so the tied A1 rows come out as 0002 (id 3) before 0001
        // (id 4).
        QTest::newRow("code") << "zcbh"
                              << "ix_zc_db_sort_zcbh"
                              << QStringList{"DB202401150003", "DB202401150002", "DB202401150001",
                                             "DB202401150004"};
        // 0004 (empty date, id 1) and 0002 (set to NULL, id 3) both sort first, ordered by id.
        // Then come 0001 on 2024-02-01 and 0003 on 2024-03-01.
        QTest::newRow("date") << "dbrq"
                              << "ix_zc_db_sort_dbrq"
                              << QStringList{"DB202401150004", "DB202401150002", "DB202401150001",
                                             "DB202401150003"};
    }
    void transferTitleSortsReadAnIndex() {
        QFETCH(QString, field);
        QFETCH(QString, index);
        QFETCH(QStringList, numbers);
        TestDb t;
        twoCards();
        // The lower-case code a0 is what exercises the case-free comparison against A1 and A2.
        insertCard(QStringLiteral("a0"), QStringLiteral("椅子"), QStringLiteral("技术部"),
                   QStringLiteral("机房"), QStringLiteral("李四"));
        transferRecord(QStringLiteral("DB202401150004"), QStringLiteral("A2"), QStringLiteral("技术部"),
                       QString());
        transferRecord(QStringLiteral("DB202401150003"), QStringLiteral("a0"), QStringLiteral("技术部"),
                       QStringLiteral("2024-03-01"));
        transferRecord(QStringLiteral("DB202401150002"), QStringLiteral("A1"), QStringLiteral("技术部"),
                       QStringLiteral("2024-03-01"));
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"),
                       QStringLiteral("2024-02-01"));
        // 0002 was written with 2024-03-01. Setting it to SQL NULL puts both forms of a missing
        // date into the same list.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zc_db SET dbrq=NULL WHERE db_id=?"),
                  {QStringLiteral("DB202401150002")});
        Tfrmzcgl_zcdb_info list;
        // The grid is sorted as a title click would sort it, by the column index found from the
        // field name.
        list.grid()->sortByTitle(list.grid()->model()->columnOf(field));
        // The first screen's statement, as the list reads it.
        QCOMPARE(list.grid()->model()->sortField(), field);
        QCOMPARE(listed(list.grid(), "db_id"), numbers);
        // The plan is taken for the same ordered statement, limited to one block of
        // SqlGridModel::BlockRows rows, which is what the first screen reads.
        QSqlQuery plan = Sql::exec(DM->ADOC1(), QStringLiteral("EXPLAIN QUERY PLAN ") +
                                                    list.grid()->model()->orderedSql() +
                                                    QStringLiteral(" LIMIT %1").arg(SqlGridModel::BlockRows));
        QString details;
        while (plan.next())
            details += plan.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(details.contains(index), qPrintable(details));
    }

    // Delete asks with the row's values, removes the record by its id, keeps
    // the card, and lists everything again (a search in force is dropped).
    void deleteKeepsTheCardAndRelists() {
        TestDb t;
        twoCards();
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"));
        const qint64 twin =
            transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"));
        transferRecord(QStringLiteral("DB202401150002"), QStringLiteral("A2"), QStringLiteral("技术部"));
        Tfrmzcgl_zcdb_info list;
        // The filter leaves the two A1 rows, both numbered DB202401150001, in id order: the first
        // insert, then twin.
        list.applyFilter({QStringLiteral("zc_db.zcbh=?"), {QStringLiteral("A1")}});
        list.grid()->setCurrentRow(1);
        QCOMPARE(list.grid()->currentKey().toLongLong(), twin);
        // This snapshot of zcinfo is compared after the delete to show the card is untouched.
        const QStringList cards = tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id"));
        // The answer applies to the first confirmation. After that refusal the filtered list still
        // has its two rows and nothing is deleted.
        t.messages().answerNo();
        list.TBtnDeleteClick();
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("确实要删除资产【电脑】在调拨日期〖2024-01-15〗的这条调拨记录吗？"));
        QCOMPARE(list.grid()->rowCount(), 2);
        // This time the confirmation is not refused, so the record with id twin is removed.
        list.TBtnDeleteClick();
        QCOMPARE(columnValues(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_db WHERE id=?"), {twin}),
                 QStringList{"0"});
        // Two rows remain because the filter was dropped: the other A1 row and the A2 row. With
        // the filter kept, only one row would show.
        QCOMPARE(list.grid()->rowCount(), 2); // the whole list again: one of A1, one of A2
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id")), cards);
    }

    // With no records, each of the five commands on each list must answer with a message and open
    // no dialog. The repair list's modify text differs in form from the others.
    void emptyListAnswersEachCommand() {
        TestDb t;
        Tfrmzcgl_zcdb_info transfers;
        Tfrmzcwx_info repairs;
        // Without a callback the recorder only records what opens, which must stay empty.
        ModalRecorder modal;
        for (TRecordQueryForm* list :
             {static_cast<TRecordQueryForm*>(&transfers), static_cast<TRecordQueryForm*>(&repairs)}) {
            list->TBtnModifyClick();
            list->TBtnDeleteClick();
            list->TBtnExportClick();
            list->printList();
            // printList and printVoucher(0) give the same message on an empty list.
            list->printVoucher(0);
        }
        QCOMPARE(
            t.messages().texts(),
            (QStringList{"表格内没有要修改的资产调拨数据！", "表格内没有要删除的资产调拨数据！",
                         "表格内没有要导出的资产调拨数据！", "表格内没有要打印的资产调拨情况数据！",
                         "表格内没有要打印的资产调拨情况数据！", "表格内没有要修改的数据！",
                         "表格内没有要删除的资产维修数据！", "表格内没有要导出的资产维修数据！",
                         "表格内没有要打印的资产维修情况数据！", "表格内没有要打印的资产维修情况数据！"}));
        QVERIFY(modal.opened.isEmpty());
    }

    // 修改 and a double-click on a data row: the right, then the dialog on the
    // row's record; after a save the list is read again on the same record.
    void modifyThroughTheDialog() {
        TestDb t;
        twoCards();
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"));
        const qint64 id =
            transferRecord(QStringLiteral("DB202401150002"), QStringLiteral("A2"), QStringLiteral("技术部"));
        int assetsChanged = 0;
        // The constructor callback counts how often the list reports that asset cards changed. A
        // save that moves a card should report exactly once.
        Tfrmzcgl_zcdb_info list([&] { ++assetsChanged; });
        list.grid()->setCurrentRow(1);
        // With the edit right removed, a double-click must refuse before any dialog opens.
        removeRight(QStringLiteral("zcgl_zcdb_info_edit"));
        ModalRecorder refused;
        // The signal is emitted directly, in place of a real mouse double-click on row 1.
        emit list.grid()->rowDoubleClicked(1);
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
        QVERIFY(refused.opened.isEmpty());
        // The right is granted again by setting its column on the operator table.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET zcgl_zcdb_info_edit=1"));
        QStringList seen;
        bool navigationShown = false;
        ModalRecorder modal([&](QDialog* d) {
            auto* form = qobject_cast<Tfrmzcgl_zcdb*>(d);
            // Title, code, name and number are read before any edit, for row 1 (A2,
            // DB202401150002).
            seen << form->windowTitle() << findWidget<QLineEdit>(d, "Edtzcbh")->text()
                 << findWidget<QLineEdit>(d, "Edtzcmc")->text() << form->number();
            // The first, previous and next buttons must be visible when the dialog is opened from
            // the list.
            navigationShown = findWidget<QWidget>(d, "Btnfirst")->isVisibleTo(d);
            // A date change keeps the record's number.
            findWidget<QDateEdit>(d, "DTdbrq")->setDate(QDate(2024, 3, 1));
            findWidget<QLineEdit>(d, "Edtdrbm")->setText(QStringLiteral("销售部"));
            findWidget<QPushButton>(d, "BtnSave")->click();
            seen << form->number();
            // Stepping past the ends.
            findWidget<QToolButton>(d, "Btnnext")->click();
            seen << t.messages().lastText();
            findWidget<QToolButton>(d, "Btnfirst")->click();
            // First moves to row 0 (A1), and previous there reports the start. Edtzcbh then shows
            // A1.
            findWidget<QToolButton>(d, "Btnpre")->click();
            seen << t.messages().lastText() << findWidget<QLineEdit>(d, "Edtzcbh")->text();
            return int(QDialog::Rejected);
        });
        list.TBtnModifyClick();
        QVERIFY(navigationShown);
        QCOMPARE(seen, (QStringList{"资产调拨记录修改", "A2", "打印机", "DB202401150002", "DB202401150002",
                                    "已经到最后一条数据记录！", "已经到第一条数据记录！", "A1"}));
        // tableRows renders each row as column=value|type pairs joined by ';'.
        QCOMPARE(tableRows(QStringLiteral("SELECT dbrq, drbm FROM zc_db WHERE id=?"), {id}),
                 QStringList{"dbrq=2024-03-01|QString;drbm=销售部|QString"});
        // The newest transfer of A2: its card follows, the main list is told.
        QCOMPARE(
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT sybm FROM zcinfo WHERE zcbh='A2'")).toString(),
            QStringLiteral("销售部"));
        QCOMPARE(assetsChanged, 1);
        QVERIFY(t.messages().texts().contains(QStringLiteral("资产调拨记录修改成功！")));
    }

    // A voucher from the list prints every listed row.
    void voucherPrintsEveryListedRow_data() {
        // Voucher 0 prints each row on its own, and voucher 1 prints a batch with each number
        // after the label 调拨单号：. The search row checks that only filtered rows print.
        QTest::addColumn<int>("voucher");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("single voucher, three rows")
            << 0 << false << QStringList{"DB202401150001", "DB202401150002", "DB202401150003"};
        QTest::newRow("batch voucher") << 1 << false
                                       << QStringList{"调拨单号：DB202401150001", "调拨单号：DB202401150002",
                                                      "调拨单号：DB202401150003"};
        QTest::newRow("after a search") << 0 << true << QStringList{"DB202401150002"};
    }
    void voucherPrintsEveryListedRow() {
        QFETCH(int, voucher);
        QFETCH(bool, search);
        QFETCH(QStringList, numbers);
        TestDb t;
        twoCards();
        // Vouchers need the report templates installed first.
        installTemplates();
        transferRecord(QStringLiteral("DB202401150001"), QStringLiteral("A1"), QStringLiteral("技术部"));
        transferRecord(QStringLiteral("DB202401150002"), QStringLiteral("A2"), QStringLiteral("销售部"));
        transferRecord(QStringLiteral("DB202401150003"), QStringLiteral("A1"), QStringLiteral("人事部"));
        Tfrmzcgl_zcdb_info list;
        // The drbm filter leaves only DB202401150002 listed.
        if (search) list.applyFilter({QStringLiteral("zc_db.drbm=?"), {QStringLiteral("销售部")}});
        const QStringList printed = printedBy([&] { list.printVoucher(voucher); });
        for (const QString& n : numbers)
            QVERIFY2(printed.contains(n), qPrintable(n));
        // Only with the search in force must the other two numbers be absent from the printout.
        for (const char* other : {"DB202401150001", "DB202401150003"})
            if (search) QVERIFY(!printed.contains(QLatin1String(other)));
        QVERIFY(printed.contains(QStringLiteral("我的单位")));
    }

    // Designers: the template file first, then the right.
    void designerChecksFileThenRight_data() {
        // Each row gives the designer index, whether the templates are installed, whether the
        // right is kept, and the expected message. An empty message means the designer opens.
        QTest::addColumn<int>("designer");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("single, no file, no right")
            << 0 << false << false << "找不到报表文件“zcdb.rmf”，重新安装软件可能会解决问题。";
        QTest::newRow("batch, no file")
            << 1 << false << true << "找不到报表文件“zcdb_batch.rmf”，重新安装软件可能会解决问题。";
        QTest::newRow("single, no right") << 0 << true << false << "对不起，您没有这个权限！";
        QTest::newRow("batch, no right") << 1 << true << false << "对不起，您没有这个权限！";
        QTest::newRow("batch, file and right: the designer opens") << 1 << true << true << "";
    }
    void designerChecksFileThenRight() {
        QFETCH(int, designer);
        QFETCH(bool, file);
        QFETCH(bool, right);
        QFETCH(QString, message);
        TestDb t;
        if (file) installTemplates();
        // Designer 0 and designer 1 are guarded by separate rights.
        if (!right)
            removeRight(designer == 0 ? QStringLiteral("zcgl_zcdb_info_designer_one")
                                      : QStringLiteral("zcgl_zcdb_info_designer_two"));
        Tfrmzcgl_zcdb_info list;
        // The designer is rejected as soon as it opens, so the slot never waits on it.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        list.design(designer);
        if (message.isEmpty()) {
            // The recorder lists dialogs by object name.
            QCOMPARE(modal.opened, QStringList{QStringLiteral("TemplateDesigner")});
            QVERIFY(t.messages().texts().isEmpty());
            return;
        }
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(t.messages().lastText(), message);
        // A missing template also gets its own message box caption.
        if (!file) QCOMPARE(t.messages().last().caption, QStringLiteral("报表文件丢失"));
    }

    void layoutPopup() {
        TestDb t;
        twoCards();
        Tfrmzcgl_zcdb_info list;
        QHeaderView* h = list.grid()->view()->horizontalHeader();
        // The drbm column is widened to 155. Saving the layout must store that width in fieldshow
        // under table_name 'zcdb'.
        h->resizeSection(list.grid()->model()->columnOf(QStringLiteral("drbm")), 155);
        list.pop_gridsaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产调拨情况表格属性保存成功！"));
        QCOMPARE(
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT f_width FROM fieldshow WHERE table_name='zcdb' "
                                                    "AND field_name='drbm'"))
                .toInt(),
            155);
        QStringList opened;
        ModalRecorder modal([&](QDialog* d) {
            opened << d->objectName() << d->windowTitle();
            return int(QDialog::Rejected);
        });
        // The field-display popup must open the Tfrmdbzcfieldviewset dialog with the list's own
        // title.
        list.pop_gridshowClick();
        QCOMPARE(opened, (QStringList{"Tfrmdbzcfieldviewset", "资产调拨情况表格显示字段设置"}));
    }

    // The repair list: its cost footer in "￥###0.00" (also after a search),
    // no sort by 维修情况, no records of disposed assets.
    void repairListFooterAndSort() {
        TestDb t;
        twoCards();
        repairRecord(QStringLiteral("A1"), QStringLiteral("12.50"), QStringLiteral("b"));
        repairRecord(QStringLiteral("A2"), QStringLiteral("1000.05"), QStringLiteral("a"));
        // The GONE record has no card, so the footer sums only 12.50 + 1000.05 = 1012.55 over 2
        // rows.
        repairRecord(QStringLiteral("GONE"), QStringLiteral("7"));
        Tfrmzcwx_info list;
        QCOMPARE(list.grid()->rowCount(), 2);
        QCOMPARE(list.grid()->footerText(QStringLiteral("wxfy")), QStringLiteral("￥1012.55"));
        QCOMPARE(list.grid()->footerText(QStringLiteral("zcmc")), QStringLiteral("2"));
        // Each cell is formatted the same way as the footer: stored 12.50 shows as ￥12.50.
        QCOMPARE(
            list.grid()
                ->model()
                ->data(list.grid()->model()->index(0, list.grid()->model()->columnOf(QStringLiteral("wxfy"))))
                .toString(),
            QStringLiteral("￥12.50"));
        QHeaderView* h = list.grid()->view()->horizontalHeader();
        // A click on the wxqk title does not sort, so the sort field stays id, the list's own
        // order.
        emit h->sectionClicked(list.grid()->model()->columnOf(QStringLiteral("wxqk")));
        QCOMPARE(list.grid()->model()->sortField(), QStringLiteral("id")); // the list's own order
        // Sorting by xlyy puts "a" (A2) before "b" (A1).
        emit h->sectionClicked(list.grid()->model()->columnOf(QStringLiteral("xlyy")));
        QCOMPARE(listed(list.grid(), "zcbh"), (QStringList{"A2", "A1"}));
        // The footer is recomputed for the filtered rows, leaving only A2's 1000.05.
        list.applyFilter({QStringLiteral("zc_wx.zcbh=?"), {QStringLiteral("A2")}});
        QCOMPARE(list.grid()->footerText(QStringLiteral("wxfy")), QStringLiteral("￥1000.05"));
    }

    // Costs whose total passes 64 bits of ten-thousandths keep the ￥ format
    // and every digit in the footer, also after one record is changed.
    void repairFooterPastSixtyFourBits() {
        TestDb t;
        twoCards();
        // In ten-thousandths each cost is 9223372036854770000, which still fits in 64 bits. Two of
        // them make 18446744073709540000, which does not, yet the footer must show
        // 1844674407370954.00.
        repairRecord(QStringLiteral("A1"), QStringLiteral("922337203685477"));
        const qint64 second = repairRecord(QStringLiteral("A2"), QStringLiteral("922337203685477"));
        Tfrmzcwx_info list;
        QCOMPARE(list.grid()->rowCount(), 2);
        QCOMPARE(list.grid()->footerText(QStringLiteral("wxfy")), QStringLiteral("￥1844674407370954.00"));
        // The new value is 0.01 less, so the exact total becomes …953.99.
        Sql::exec(t.db(), QStringLiteral("UPDATE zc_wx SET wxfy=? WHERE id=?"),
                  {Money::fromText(QStringLiteral("922337203685476.99")).toDb(), second});
        // updateRow re-reads one row and moves the footer by the difference. The refresh after it
        // re-sums every row and must reach the same total.
        QVERIFY(list.grid()->updateRow(second)); // the footer moves by the difference
        QCOMPARE(list.grid()->footerText(QStringLiteral("wxfy")), QStringLiteral("￥1844674407370953.99"));
        QVERIFY(list.grid()->refresh());
        QCOMPARE(list.grid()->footerText(QStringLiteral("wxfy")), QStringLiteral("￥1844674407370953.99"));
    }

    // The repair dialog's cost: letters are dropped, a pasted text that is no
    // amount is refused on leaving, an empty one becomes 0, 12.50 is stored
    // as 12.5; the card never changes.
    void repairCostField() {
        TestDb t;
        twoCards();
        DataGrid assets;
        openAssetList(assets);
        // A new repair takes its asset from the current row of this asset grid, here A2.
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("A2")));
        const QStringList cards = tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id"));
        Tfrmzcwx form(MovementMode::New, &assets);
        form.show();
        auto* cost = findWidget<QLineEdit>(&form, "Edtwxfy");
        QCOMPARE(cost->text(), QStringLiteral("0"));
        cost->clear();
        cost->setFocus();
        // Typed one key at a time, the letters are dropped and 1, 2, ., 5, 0 remain as 12.50.
        QTest::keyClicks(cost, QStringLiteral("1a2.5b0"));
        QCOMPARE(cost->text(), QStringLiteral("12.50"));
        // setText bypasses the key filter, so only the focus-out check can refuse "abc".
        cost->setText(QStringLiteral("abc"));
        // The focus-out is sent directly instead of actually moving focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(cost, &out);
        QCOMPARE(t.messages().lastText(), QStringLiteral("输入的不是货币型数据！请检查。"));
        // The refused edit takes the focus back from the event loop; until then other exit checks wait.
        QCoreApplication::processEvents();
        cost->clear();
        QApplication::sendEvent(cost, &out);
        // An emptied field becomes 0 on leaving.
        QCOMPARE(cost->text(), QStringLiteral("0"));
        // The reason is required; a cost that is no amount refuses the save.
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请填写修理原因！"));
        findWidget<QLineEdit>(&form, "Edtxlyy")->setText(QStringLiteral("屏幕坏"));
        // "1.2.3" cannot be typed past the filter but can be set. It is refused at save time,
        // after the reason check passes.
        cost->setText(QStringLiteral("1.2.3"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。"));
        cost->setText(QStringLiteral("12.50"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产维修记录登记成功！"));
        QCOMPARE(tableRows(QStringLiteral("SELECT zcbh, xlyy, wxfy FROM zc_wx")),
                 QStringList{"zcbh=A2|QString;xlyy=屏幕坏|QString;wxfy=125000|qlonglong"});
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id")), cards);
        // After a successful new save the cost field is locked and printing becomes possible.
        QVERIFY(!cost->isEnabled());
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());

        // Modify from the list: the cost in plain decimals; a twin record
        // never reaches the voucher.
        const qint64 twin =
            repairRecord(QStringLiteral("A2"), QStringLiteral("12.5"), QStringLiteral("屏幕坏"));
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("UPDATE zc_wx SET xlrq=(SELECT xlrq FROM zc_wx WHERE id<>?), wxqk='' WHERE id=?"),
            {twin, twin});
        installTemplates();
        Tfrmzcwx_info list;
        // Row 0 is the record saved through the dialog, since the repair list keeps id order.
        list.grid()->setCurrentRow(0);
        Tfrmzcwx modify(MovementMode::Modify, list.grid());
        QCOMPARE(modify.windowTitle(), QStringLiteral("资产维修记录修改"));
        // In modify mode the stored cost shows as a plain decimal without ￥ or trailing zero.
        QCOMPARE(findWidget<QLineEdit>(&modify, "Edtwxfy")->text(), QStringLiteral("12.5"));
        QCOMPARE(findWidget<QLineEdit>(&modify, "Edtsybm")->text(), QStringLiteral("技术部"));
        findWidget<QLineEdit>(&modify, "Edtpjsm")->setText(QStringLiteral("屏幕"));
        findWidget<QPushButton>(&modify, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("该资产维修记录修改成功！"));
        // After the save, the list's current row shows the new pjsm value.
        QCOMPARE(list.grid()->currentValue(QStringLiteral("pjsm")).toString(), QStringLiteral("屏幕"));
        const QStringList printed = printedBy([&] { findWidget<QPushButton>(&modify, "BtnPrint")->click(); });
        // The voucher holds the reason once, so the twin record is not printed with this one.
        QCOMPARE(printed.count(QStringLiteral("屏幕坏")), 1);
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
