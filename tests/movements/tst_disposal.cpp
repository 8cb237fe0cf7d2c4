// Disposals: the command's checks in their order, staging in the order of
// the selection, the single and the batch save (archive equal to the card in
// every column, all or nothing), the basket's list commands, its print step
// and its emptying on close.
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/batchforms.h"
#include "movements/disposal.h"
#include "movements/movementdispatch.h"
#include "movements/zcgl_zcql.h"
#include "reports/reportpreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Each slot below opens its own TestDb before it touches data and builds its own asset grid, so no
// slot reads rows made by another.
class TestDisposal : public QObject {
    Q_OBJECT

    static void threeCards() {
        // Three cards with different names, departments, places and keepers, so a row can be told
        // apart by any column; the staging test, for example, expects B2 to carry 打印机, 销售部, 二楼 and
        // 赵六.
        insertCard(QStringLiteral("B1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("B2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        insertCard(QStringLiteral("B3"), QStringLiteral("空调"), QStringLiteral("人事部"),
                   QStringLiteral("三楼"), QStringLiteral("钱七"));
    }
    // Reads the disposal basket from the temporary database in the order rows were written (rowid)
    // and joins the codes with commas. For example, "B3,B1,B2" means B3 was staged first. An empty
    // basket gives an empty string.
    static QString basket() {
        // The basket lives on the ADOC2 connection, so it is connected before the read.
        DM->ConnectTempDb();
        return columnValues(DM->ADOC2(), QStringLiteral("SELECT zcbh FROM tempzcql ORDER BY rowid"))
            .join(QLatin1Char(','));
    }
    // Counts the rows of a table on the main connection. The name is pasted into the SQL, so only
    // literal table names from this file are passed.
    static qint64 count(const char* table) {
        return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    }
    // Fills every entry a save needs. The method is given with blanks around it, and the saved
    // records show 变卖 without them, so the form trims the method before it writes.
    static void fillEntries(QDialog* form) {
        findWidget<QComboBox>(form, "Cmbqlfs")->setEditText(QStringLiteral(" 变卖 "));
        findWidget<QLineEdit>(form, "Edtqlr")->setText(QStringLiteral("张三"));
        findWidget<QLineEdit>(form, "Edtpzr")->setText(QStringLiteral("王总"));
        findWidget<QLineEdit>(form, "Edtbz")->setText(QStringLiteral("到期"));
    }

  private slots:
    // 资产清理 after the list test and the right: the current row's loans
    // (it is one of the selected rows), then the batch question and the
    // loans of the selected rows in the order they were selected.
    void commandChecksInOrder_data() {
        // Each row gives the current row, the selection in click order, the codes put on loan, the
        // messages expected in order, the dialogs expected to open, and the basket expected
        // afterwards as joined codes (empty when nothing is staged).
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("selected"); // in click order
        QTest::addColumn<QStringList>("onLoan");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("staged");
        // With no selection only the single form opens and no message is shown. The leftover
        // basket stays OLD, because a single disposal does not stage.
        QTest::newRow("single, free")
            << "B2" << QStringList() << QStringList() << QStringList() << QStringList{"Tfrmzcgl_zcql"} << "";
        // The loan check on the current row refuses before any form opens.
        QTest::newRow("single, on loan")
            << "B2" << QStringList() << QStringList{"B2"}
            << QStringList{"该资产(编号：“B2”，名称：“打印机”)借出过，暂时不能被清理！"} << QStringList()
            << "";
        // The current row is tested before the batch question, so B2 on loan refuses the whole
        // batch even though B3 is free.
        QTest::newRow("current row on loan, several selected")
            << "B2" << QStringList{"B2", "B3"} << QStringList{"B2"}
            << QStringList{"该资产(编号：“B2”，名称：“打印机”)借出过，暂时不能被清理！"} << QStringList()
            << "";
        // A current row left out of the selection (code can leave one, the
        // user cannot) is neither acted on nor looked at.
        QTest::newRow("unselected current row on loan")
            << "B1" << QStringList{"B2", "B3"} << QStringList{"B1"}
            << QStringList{"确实要批量清理表格中选中的这些资产吗？  (共计：2条)"}
            << QStringList{"Tfrmzcgl_zcql_batch"} << "B2,B3";
        // The question comes first here. The loan check then walks B1, B3, B2 in click order and
        // stops at B3, the first one on loan, so B2 is never named.
        QTest::newRow("second selected row on loan")
            << "B1" << QStringList{"B1", "B3", "B2"} << QStringList{"B2", "B3"}
            << QStringList{"确实要批量清理表格中选中的这些资产吗？  (共计：3条)",
                           "所选中的资产中有“编号：B3”、“名称：空调”借出过，\n\n暂时不能被清理！请另选。。。"}
            << QStringList() << "";
        // The basket follows click order (B3,B1,B2), not the order of the rows in the grid.
        QTest::newRow("batch in click order")
            << "B1" << QStringList{"B3", "B1", "B2"} << QStringList()
            << QStringList{"确实要批量清理表格中选中的这些资产吗？  (共计：3条)"}
            << QStringList{"Tfrmzcgl_zcql_batch"} << "B3,B1,B2";
    }
    void commandChecksInOrder() {
        QFETCH(QString, current);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, onLoan);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);
        QFETCH(QString, staged);
        TestDb t;
        threeCards();
        // Loans are opened before the command runs, so its checks find them.
        for (const QString& c : onLoan)
            openLoan(c);
        DataGrid assets;
        openAssetList(assets);
        // The current row is set apart from the selection, so it can be left unselected, as the
        // fourth data row needs.
        selectInOrder(assets, current, selected);
        // A basket left over is replaced, never added to.
        Basket::stage(Basket::disposal(), {{{QStringLiteral("zcbh"), QStringLiteral("OLD")}}});
        QString seen;
        // Every dialog is answered Rejected, so nothing is saved. For the batch form, the recorder
        // keeps how many rows its list held when it opened, to compare with the staged codes.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* f = qobject_cast<Tfrmzcgl_zcql_batch*>(d))
                seen = QString::number(f->list()->topLevelItemCount());
            return int(QDialog::Rejected);
        });
        // Runs the 资产清理 command with no parent widget, on this grid.
        MovementDispatch::disposal(nullptr, &assets);
        QCOMPARE(t.messages().texts(), messages);
        QCOMPARE(modal.opened, opened);
        if (!staged.isEmpty()) {
            // The number of commas plus one is the number of staged codes. For example, "B3,B1,B2"
            // has two commas, so the batch list must have held 3 rows.
            QCOMPARE(seen, QString::number(staged.count(QLatin1Char(',')) + 1));
            // Once staging succeeds, the grid's selection is cut back to the current row alone.
            QCOMPARE(assets.selectedRows(), QList<int>{assets.currentRow()});
        }
        // Refused while staging: the selection is dropped, the current row
        // stays shown selected.
        if (messages.size() == 2) QCOMPARE(assets.selectedRows(), QList<int>{assets.currentRow()});
        // Nothing staged after a refusal; a batch form empties its basket
        // when it is freed.
        QCOMPARE(basket(), staged.isEmpty() ? QStringLiteral("OLD") : QString());
        // No path of the command removes a card.
        QCOMPARE(count("zcinfo"), 3);
    }

    // Staging copies each selected card's columns into the basket in selection order and leaves
    // the method and the number unset. ifnull turns those NULLs into '', which shows as the
    // trailing "//".
    void stagingCopiesTheSelectedRows() {
        TestDb t;
        threeCards();
        DataGrid assets;
        openAssetList(assets);
        selectInOrder(assets, QStringLiteral("B1"), {QStringLiteral("B2"), QStringLiteral("B1")});
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        DM->ConnectTempDb();
        QCOMPARE(columnValues(DM->ADOC2(),
                              QStringLiteral("SELECT zcbh||'/'||zcmc||'/'||ggxh||'/'||syqk||'/'||sybm||'/'||"
                                             "cfdd||'/'||bgry||'/'||ifnull(qlfs,'')||'/'||ifnull(ql_id,'') "
                                             "FROM tempzcql ORDER BY rowid")),
                 (QStringList{"B2/打印机/ggxh-B2/syqk-B2/销售部/二楼/赵六//",
                              "B1/电脑/ggxh-B1/syqk-B1/财务部/一楼/王五//"}));
        // Staging again leaves only the second selection.
        selectInOrder(assets, QStringLiteral("B3"), {QStringLiteral("B3")});
        // Adds B1 after B3 to the selection, so the second staging holds B3 then B1 and nothing
        // from the first one.
        assets.view()->selectionModel()->select(
            assets.model()->index(rowOfCode(assets, QStringLiteral("B1")), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        QCOMPARE(basket(), QStringLiteral("B3,B1"));
    }

    // Three staged, one unticked: two cards archived equal in every column
    // (12.5 stays 12.5) under one number, the third kept.
    void batchOfThreeWithOneUnticked() {
        TestDb t;
        threeCards();
        // The card rows are read before the save, so each archive row can be compared with its
        // card column for column.
        const QString card2 =
            tableRows(QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh='B2'").arg(cardColumns())).value(0);
        const QString card3 =
            tableRows(QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh='B3'").arg(cardColumns())).value(0);
        DataGrid assets;
        openAssetList(assets);
        // Click order B3, B1, B2 puts B3 at item 0, B1 at item 1 and B2 at item 2 of the batch
        // list, so unticking item 1 leaves B1 out.
        selectInOrder(assets, QStringLiteral("B1"),
                      {QStringLiteral("B3"), QStringLiteral("B1"), QStringLiteral("B2")});
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        // The fixed clock makes the number predictable: the date 2024-05-06 and the first serial
        // of that day, 0001, give QL202405060001.
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        Tfrmzcgl_zcql_batch form(&assets);
        QCOMPARE(form.number(), QStringLiteral("QL202405060001"));
        form.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // B1
        fillEntries(&form);
        // Clears the messages left from staging, so only the save's question and its success
        // message remain.
        t.messages().clear();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"确实要批量清理表格内选择的资产吗？", "资产批量清理登记成功！"}));
        // Records are written in list order, each with the trimmed method and the fixed day. The
        // unticked B1 gets none.
        QCOMPARE(
            tableRows(QStringLiteral("SELECT ql_id, zcbh, qlrq, qlfs, qlr, pzr, bz FROM zc_ql ORDER BY id")),
            (QStringList{
                "ql_id=QL202405060001|QString;zcbh=B3|QString;qlrq=2024-05-06|QString;qlfs=变卖|QString;"
                "qlr=张三|QString;pzr=王总|QString;bz=到期|QString",
                "ql_id=QL202405060001|QString;zcbh=B2|QString;qlrq=2024-05-06|QString;qlfs=变卖|QString;"
                "qlr=张三|QString;pzr=王总|QString;bz=到期|QString"}));
        QCOMPARE(tableRows(QStringLiteral("SELECT %1 FROM qlzcinfo WHERE zcbh='B2'").arg(cardColumns())),
                 QStringList{card2});
        QCOMPARE(tableRows(QStringLiteral("SELECT %1 FROM qlzcinfo WHERE zcbh='B3'").arg(cardColumns())),
                 QStringList{card3});
        // The custom money column, read back through Money, still shows 12.5, so the archive copy
        // kept its value.
        QCOMPARE(Money::fromDb(
                     Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT zdysz1 FROM qlzcinfo WHERE zcbh='B2'")))
                     .toPlainText(),
                 QStringLiteral("12.5"));
        // Only the unticked B1 is left on the register.
        QCOMPARE(columnValues(DM->ADOC1(), QStringLiteral("SELECT zcbh FROM zcinfo")), QStringList{"B1"});
        // The asset list follows; the form is locked, print open.
        QCOMPARE(assets.rowCount(), 1);
        // After a save the list, Save and the method are disabled and Print is enabled, so the
        // saved batch cannot be changed.
        QVERIFY(!form.list()->isEnabled());
        QVERIFY(!findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
        QVERIFY(!findWidget<QComboBox>(&form, "Cmbqlfs")->isEnabled());
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());

        // The print step drops the unticked row from the basket, completes
        // the others, and prints them.
        installTemplates();
        // Collects the texts of every page the preview prepared. The preview is rejected, so
        // nothing reaches a printer.
        QStringList printed;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "BtnPrint")->click();
        // The basket is read after printing. B1 is gone, and B3 and B2 now carry the entered date,
        // method, person and number.
        DM->ConnectTempDb();
        QCOMPARE(columnValues(DM->ADOC2(),
                              QStringLiteral("SELECT zcbh||'/'||qlrq||'/'||qlfs||'/'||qlr||'/'||ql_id "
                                             "FROM tempzcql ORDER BY rowid")),
                 (QStringList{"B3/2024-05-06/变卖/张三/QL202405060001",
                              "B2/2024-05-06/变卖/张三/QL202405060001"}));
        // The form's list still shows all three rows; only the basket was trimmed.
        QCOMPARE(form.list()->topLevelItemCount(), 3);
        QVERIFY(printed.contains(QStringLiteral("清理单号：QL202405060001")));
        QVERIFY(printed.contains(QStringLiteral("B3")));
        QVERIFY(!printed.contains(QStringLiteral("B1")));
        // Closing empties the basket.
        form.reject();
        // Rejecting the form empties the basket.
        QCOMPARE(basket(), QString());
        // Puts the real clock back, so the fixed time does not carry into another slot.
        Clock::reset();
    }

    // A failure on the second archive write leaves every table as it was.
    void failureOnTheSecondArchiveWriteRollsBack_data() {
        // true installs a trigger that aborts the archive insert for B2. false renames B2's card
        // after staging, and the save then reports the card as no longer in the register, so a
        // card whose name differs from the staged one counts as gone.
        QTest::addColumn<bool>("databaseError"); // else: the card is gone
        QTest::addColumn<QString>("message");
        QTest::newRow("database error") << true << "archive refused";
        QTest::newRow("card gone") << false << "资产“B2”已不在资产资料中，未能保存！";
    }
    void failureOnTheSecondArchiveWriteRollsBack() {
        QFETCH(bool, databaseError);
        QFETCH(QString, message);
        TestDb t;
        threeCards();
        DataGrid assets;
        openAssetList(assets);
        // All three are selected in row order, so B2 is the second archive write. B1's write has
        // already succeeded by then and must be undone.
        selectInOrder(assets, QStringLiteral("B1"),
                      {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")});
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        Tfrmzcgl_zcql_batch form(&assets);
        fillEntries(&form);
        // A TEMP trigger lives only on this connection. It is dropped at the end, so it cannot
        // refuse later writes.
        if (databaseError)
            Sql::exec(DM->ADOC1(),
                      QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON qlzcinfo "
                                     "WHEN NEW.zcbh='B2' BEGIN SELECT RAISE(ABORT, 'archive refused'); END"));
        else
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET zcmc='改名' WHERE zcbh='B2'"));
        // The whole register, ids included, is read to show that nothing was deleted or changed.
        const QStringList cards = tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id"));
        t.messages().clear();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        // Only contains is required, as the trigger's text may come inside a longer message.
        QVERIFY(t.messages().lastText().contains(message));
        QCOMPARE(count("zc_ql"), 0);
        QCOMPARE(count("qlzcinfo"), 0);
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM zcinfo ORDER BY id")), cards);
        // The form stays in entry.
        QVERIFY(findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
        // Print stays disabled, because nothing was saved to print.
        QVERIFY(!findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());
        if (databaseError) Sql::exec(DM->ADOC1(), QStringLiteral("DROP TRIGGER refuse"));
    }

    void singleDisposal() {
        TestDb t;
        threeCards();
        const QString card =
            tableRows(QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh='B2'").arg(cardColumns())).value(0);
        DataGrid assets;
        openAssetList(assets);
        // The single form works on the grid's current row, here B2.
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("B2")));
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        Tfrmzcgl_zcql form(&assets);
        // The form opens with the card's keeper already filled in.
        QCOMPARE(findWidget<QLineEdit>(&form, "Edtbgry")->text(), QStringLiteral("赵六"));
        QCOMPARE(form.number(), QStringLiteral("QL202405060001"));
        // Changing the disposal date renumbers the form: 2024-05-01 gives QL202405010001, the
        // first number of that day.
        findWidget<QDateEdit>(&form, "DTqlrq")->setDate(QDate(2024, 5, 1));
        QCOMPARE(form.number(), QStringLiteral("QL202405010001"));
        // A method of blanks is refused; one outside the dictionary is accepted.
        findWidget<QComboBox>(&form, "Cmbqlfs")->setEditText(QStringLiteral("   "));
        // A method of only blanks counts as empty, so the save stops before writing anything.
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请填写清理方式！"));
        fillEntries(&form);
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产清理登记成功！"));
        // The archive now holds exactly B2's card as it was before the save.
        QCOMPARE(tableRows(QStringLiteral("SELECT %1 FROM qlzcinfo").arg(cardColumns())), QStringList{card});
        QCOMPARE(
            tableRows(QStringLiteral("SELECT ql_id, zcbh, qlrq, qlfs FROM zc_ql")),
            QStringList{
                "ql_id=QL202405010001|QString;zcbh=B2|QString;qlrq=2024-05-01|QString;qlfs=变卖|QString"});
        // B2 leaves the asset grid at once (rowOfCode gives -1), and two rows remain.
        QCOMPARE(rowOfCode(assets, QStringLiteral("B2")), -1);
        QCOMPARE(assets.rowCount(), 2);
        QVERIFY(!findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
        QVERIFY(!findWidget<QLineEdit>(&form, "Edtqlr")->isEnabled());
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());

        // The voucher: the saved record with its archived card.
        installTemplates();
        QStringList printed;
        ModalRecorder modal([&](QDialog* d) {
            // Only the texts of the first prepared page are kept.
            if (auto* p = qobject_cast<ReportPreview*>(d)) printed = p->prepared().texts(0);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "BtnPrint")->click();
        // The voucher must show the record's number and method and the archived card's code, name,
        // department, place and keeper.
        for (const char* text : {"QL202405010001", "B2", "打印机", "销售部", "二楼", "赵六", "变卖"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
        Clock::reset();
    }

    // The card is deleted after the form opened, so the form still shows it. The save must look
    // the card up again, refuse, write no record and no archive, and leave Save enabled so the
    // user can act.
    void singleSaveRefusedWhenTheCardIsGone() {
        TestDb t;
        threeCards();
        DataGrid assets;
        openAssetList(assets);
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("B3")));
        Tfrmzcgl_zcql form(&assets);
        Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zcinfo WHERE zcbh='B3'"));
        fillEntries(&form);
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产“B3”已不在资产资料中，未能保存！"));
        QCOMPARE(count("zc_ql"), 0);
        QCOMPARE(count("qlzcinfo"), 0);
        QVERIFY(findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
    }

    // The list commands of the basket form, with the member's noun.
    void listCommands() {
        TestDb t;
        threeCards();
        DataGrid assets;
        openAssetList(assets);
        selectInOrder(assets, QStringLiteral("B1"),
                      {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")});
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        Tfrmzcgl_zcql_batch form(&assets);
        QTreeWidget* list = form.list();
        t.messages().clear();
        // No row chosen: nothing to remove.
        list->setCurrentItem(nullptr);
        list->clearSelection();
        // With no current item and no selection, remove only warns.
        form.pop_delete_selectClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有在表格内选取要移除的待清理资产！"));
        // Remove the current row, after the question.
        list->setCurrentItem(list->topLevelItem(1));
        // Remove asks first. The default answer lets it go ahead, so B2 leaves both the list and
        // the basket.
        form.pop_delete_selectClick();
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("确实要移除当前行待清理资产(资产编号：B2，资产名称：打印机)吗？"));
        QCOMPARE(list->topLevelItemCount(), 2);
        // The basket keeps the remaining codes in their old order.
        QCOMPARE(basket(), QStringLiteral("B1,B3"));
        // Unticking all leaves no ticked rows in rows(true); ticking all brings both back.
        form.pop_select_unallClick();
        QCOMPARE(form.rows(true).size(), 0);
        form.pop_select_allClick();
        QCOMPARE(form.rows(true).size(), 2);
        // Remove all: then every command answers the empty list.
        t.messages().answerNo();
        // Answered No, so both rows stay.
        form.pop_delete_allClick();
        QCOMPARE(list->topLevelItemCount(), 2);
        // The No answered only one question, so this call goes through and empties the list and
        // the basket.
        form.pop_delete_allClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要移除当前表格内的所有待清理资产吗？"));
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(basket(), QString());
        // On the empty list, each command gives its own message. Save reports the empty list even
        // though every entry is filled.
        t.messages().clear();
        form.pop_select_allClick();
        form.pop_select_unallClick();
        form.pop_delete_selectClick();
        form.pop_delete_allClick();
        fillEntries(&form);
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"表格内没有要选择的待清理资产！", "表格内没有要取消的待清理资产！",
                              "表格内没有要移除的待清理资产！", "表格内没有要移除的待清理资产！",
                              "表格内没有要准备要清理的资产！"}));
    }

    // The rows follow the order of the checks: method, then person, then ticked rows. In each row
    // the later checks would fail as well, so only the first failure may be reported.
    void batchEntryChecksInOrder_data() {
        QTest::addColumn<QString>("qlfs");
        QTest::addColumn<QString>("qlr");
        QTest::addColumn<bool>("untickAll");
        QTest::addColumn<QString>("message");
        QTest::newRow("method") << ""
                                << "" << true << "请填写清理方式！";
        // A single space for the person counts as empty.
        QTest::newRow("person") << "报废"
                                << " " << true << "请填写清理人！";
        QTest::newRow("none ticked") << "报废"
                                     << "张三" << true << "表格内还没有选取准备要清理的资产，请选取！";
    }
    void batchEntryChecksInOrder() {
        QFETCH(QString, qlfs);
        QFETCH(QString, qlr);
        QFETCH(bool, untickAll);
        QFETCH(QString, message);
        TestDb t;
        threeCards();
        DataGrid assets;
        openAssetList(assets);
        selectInOrder(assets, QStringLiteral("B1"), {QStringLiteral("B1"), QStringLiteral("B2")});
        QVERIFY(TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?")));
        Tfrmzcgl_zcql_batch form(&assets);
        findWidget<QComboBox>(&form, "Cmbqlfs")->setEditText(qlfs);
        findWidget<QLineEdit>(&form, "Edtqlr")->setText(qlr);
        // Every row unticks all, so the ticked-rows check would fail whenever it is reached.
        if (untickAll) form.pop_select_unallClick();
        t.messages().clear();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        // Exactly one message: the save stops at the first failing check.
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(count("zcinfo"), 3);
    }
};

// QTEST_MAIN builds the application and runs each private slot, feeding each test from its _data
// function.
QTEST_MAIN(TestDisposal)
#include "tst_disposal.moc"
