// Transfers: the single save and its card change, the modify that rewrites
// the card only from the asset's newest transfer, the batch under one
// number, bound values, and the forms that gather them.
#include "basedata/pyjm.h"
#include "basedata/treepicker.h"
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/batchforms.h"
#include "movements/movementdispatch.h"
#include "movements/recordlists.h"
#include "movements/transfer.h"
#include "movements/zcgl_zcdb.h"
#include "reports/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

// Qt Test class whose private slots each run as a test, most of them on a fresh TestDb. The static
// helpers build a standard entry, read the three transfer-facing columns of a card, and propose
// the next transfer number.
class TestTransfer : public QObject {
    Q_OBJECT

    static Transfer::Entry entry(const QString& drbm, const QString& xcfdd, const QString& xbgry) {
        // The fixed date 2024-01-15 matches proposal(), so numbers read DB20240115 followed by a
        // sequence. The padded " 张三 " checks trimming: newTransferWritesRecordAndCard expects
        // dbr=张三 in the stored row.
        return {QDate(2024, 1, 15),    drbm, xcfdd, xbgry, QStringLiteral(" 张三 "), QStringLiteral("王总"),
                QStringLiteral("搬迁")};
    }
    // Joins sybm, cfdd and bgry with slashes and maps NULL to empty, so a card with no location or
    // custodian reads "财务部//". value(0) gives an empty string when no card has the code.
    static QString card(const QString& zcbh) {
        return columnValues(
                   DM->ADOC1(),
                   QStringLiteral("SELECT ifnull(sybm,'')||'/'||ifnull(cfdd,'')||'/'||ifnull(bgry,'') FROM "
                                  "zcinfo WHERE zcbh=?"),
                   {zcbh})
            .value(0);
    }
    // Asks for the next "DB" number dated 2024-01-15. On an empty zc_db this gives DB202401150001.
    // After one saved record it gives DB202401150002, as modifyRewritesTheCardOnlyFromTheNewest
    // checks.
    static QString proposal() {
        return NextRecordNo(RecordNo::kind(QStringLiteral("DB")), QDate(2024, 1, 15));
    }

  private slots:
    // Each row fills only the leading fields, so the first empty one is the one reported. The
    // expected messages and control names show the check order: drbm, xcfdd, xbgry, dbr.
    void validateInOrder_data() {
        QTest::addColumn<QString>("drbm");
        QTest::addColumn<QString>("xcfdd");
        QTest::addColumn<QString>("xbgry");
        QTest::addColumn<QString>("dbr");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "请填写调入部门！"
                                   << "Edtdrbm";
        // Whitespace-only values count as empty: "  " in drbm is refused even though the other
        // three fields are filled.
        QTest::newRow("blanks are empty") << "  "
                                          << "机房"
                                          << "李四"
                                          << "张三"
                                          << "请填写调入部门！"
                                          << "Edtdrbm";
        QTest::newRow("location") << "技术部"
                                  << ""
                                  << ""
                                  << ""
                                  << "请填写现存放地点！"
                                  << "Cmbxcfdd";
        QTest::newRow("custodian") << "技术部"
                                   << "机房"
                                   << " "
                                   << "张三"
                                   << "请填写现保管人员！"
                                   << "Cmbxbgry";
        QTest::newRow("transferred by") << "技术部"
                                        << "机房"
                                        << "李四"
                                        << ""
                                        << "请填写调拨人！"
                                        << "Edtdbr";
        // pzr and bz are left empty here and the entry still passes, so validate does not require
        // them.
        QTest::newRow("complete") << "技术部"
                                  << "机房"
                                  << "李四"
                                  << "张三"
                                  << ""
                                  << "";
    }
    void validateInOrder() {
        QFETCH(QString, drbm);
        QFETCH(QString, xcfdd);
        QFETCH(QString, xbgry);
        QFETCH(QString, dbr);
        QFETCH(QString, message);
        QFETCH(QString, control);
        // validate returns something that can be tested for null. Null means no problem, and the
        // ternaries below map that to the empty strings of the "complete" row.
        const auto p = Transfer::validate({QDate(2024, 1, 1), drbm, xcfdd, xbgry, dbr, {}, {}});
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->control : QString(), control);
    }

    // A single save copies the card's current sybm, cfdd and bgry into dcbm, ycfdd and ybgry. It
    // trims the entered values (" 技术部 " is stored as 技术部) and writes the new values back to the
    // card.
    void newTransferWritesRecordAndCard() {
        TestDb t;
        const qint64 a = insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                                    QStringLiteral("一楼"), QStringLiteral("王五"));
        // out converts to true on success and carries the new row id that the query below selects
        // by.
        const SaveOutcome out = Transfer::insertOne(
            a, QStringLiteral("A1"),
            entry(QStringLiteral(" 技术部 "), QStringLiteral("机房"), QStringLiteral("李四")), proposal());
        QVERIFY(out);
        QCOMPARE(
            tableRows(QStringLiteral("SELECT db_id, zcbh, dbrq, dcbm, drbm, ycfdd, xcfdd, ybgry, xbgry, dbr, "
                                     "pzr, bz FROM zc_db WHERE id=?"),
                      {out.id}),
            QStringList{QStringLiteral(
                "db_id=DB202401150001|QString;zcbh=A1|QString;dbrq=2024-01-15|QString;dcbm=财务部|QString;"
                "drbm=技术部|QString;ycfdd=一楼|QString;xcfdd=机房|QString;ybgry=王五|QString;"
                "xbgry=李四|QString;dbr=张三|QString;pzr=王总|QString;bz=搬迁|QString")});
        // The card now reads drbm/xcfdd/xbgry of the entry, trimmed.
        QCOMPARE(card(QStringLiteral("A1")), QStringLiteral("技术部/机房/李四"));
    }

    // Every value is bound: a location with quotes is stored as typed, and
    // no other column of any card changes.
    // Every value is bound: a location with quotes is stored as typed, by
    // the single save, the batch and the modify alike, and no other column
    // of any card changes.
    void quotesAreStoredAsTyped_data() {
        QTest::addColumn<int>("path"); // 0 single, 1 batch, 2 modify
        QTest::newRow("single") << 0;
        QTest::newRow("batch") << 1;
        QTest::newRow("modify") << 2;
    }
    // Runs one of the three save paths on card A1 while a second card, A2, stands by to show that
    // nothing else is touched.
    void quotesAreStoredAsTyped() {
        QFETCH(int, path);
        TestDb t;
        const qint64 a = insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                                    QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        // Builds a column list without sybm, cfdd and bgry, the only card columns a transfer may
        // change. Each name is removed together with its trailing comma, so the list stays a valid
        // column list.
        QString untouched = cardColumns();
        for (const char* c : {"sybm,", "cfdd,", "bgry,"})
            untouched.remove(QLatin1String(c));
        const QString snapshot = QStringLiteral("SELECT %1 FROM zcinfo ORDER BY id").arg(untouched);
        // Every other card is compared whole, to show that the save touches only card a.
        const QString others = QStringLiteral("SELECT * FROM zcinfo WHERE id<>%1 ORDER BY id").arg(a);
        // The modify path needs an existing transfer of A1. It is made before the snapshots, so
        // its own card change is already part of the baseline.
        if (path == 2)
            QVERIFY(Transfer::insertOne(
                a, QStringLiteral("A1"),
                entry(QStringLiteral("技术部"), QStringLiteral("机房"), QStringLiteral("李四")), proposal()));
        const QStringList before = tableRows(snapshot);
        const QStringList othersBefore = tableRows(others);
        // The quotes and comma here would end a string literal and append another assignment if
        // pasted into SQL text. Stored unchanged, the value shows it went in as a bound parameter.
        const QString location = QStringLiteral("x',yz=0,cfdd='x");
        const Transfer::Entry e = entry(QStringLiteral("技术部"), location, QStringLiteral("李'四"));
        SaveOutcome out;
        if (path == 0)
            out = Transfer::insertOne(a, QStringLiteral("A1"), e, proposal());
        else if (path == 1)
            out = Transfer::insertBatch({{{QStringLiteral("zcbh"), QStringLiteral("A1")},
                                          {QStringLiteral("zcmc"), QStringLiteral("电脑")}}},
                                        e, proposal());
        else
            out = Transfer::modify(
                Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT max(id) FROM zc_db")).toLongLong(), e);
        QVERIFY(out);
        QCOMPARE(
            columnValues(DM->ADOC1(), QStringLiteral("SELECT cfdd||'|'||bgry FROM zcinfo WHERE id=?"), {a}),
            QStringList{location + QStringLiteral("|李'四")});
        // Exactly one zc_db row exists on every path, so the list holds a single xcfdd.
        QCOMPARE(columnValues(DM->ADOC1(), QStringLiteral("SELECT xcfdd FROM zc_db")), QStringList{location});
        // Columns outside the three transfer columns are equal for every card, and the other cards
        // are unchanged in full.
        QCOMPARE(tableRows(snapshot), before);
        QCOMPARE(tableRows(others), othersBefore);
    }

    // Stages a three-asset selection, unticks one asset, saves the rest under one number, then
    // prints the voucher.
    void batchUnderOneNumber() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        insertCard(QStringLiteral("A3"), QStringLiteral("空调"), QStringLiteral("人事部"),
                   QStringLiteral("三楼"), QStringLiteral("钱七"));
        DataGrid assets;
        openAssetList(assets);
        // A1 is the current row. The selection order A3, A1, A2 is the order that staging keeps.
        selectInOrder(assets, QStringLiteral("A1"),
                      {QStringLiteral("A3"), QStringLiteral("A1"), QStringLiteral("A2")});
        // stage shows the given question with the count appended, here 3 for three selected rows.
        QVERIFY(TBasketBatchForm::stage(Basket::transfer(), &assets,
                                        QStringLiteral("确实要批量调拨表格中选中的这些资产吗？")));
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("确实要批量调拨表格中选中的这些资产吗？  (共计：3条)"));
        // Fixes today so the form proposes DB202401150001. Clock::reset at the end returns later
        // tests to the real clock.
        Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
        Tfrmzcgl_zcdb_batch form(&assets);
        QTreeWidget* list = form.list();
        // Staged in the order selected, all ticked, with the values before.
        QCOMPARE(list->topLevelItemCount(), 3);
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            shown << list->topLevelItem(i)->text(0) + QLatin1Char('/') + list->topLevelItem(i)->text(4);
        QCOMPARE(shown, (QStringList{"A3/人事部", "A1/财务部", "A2/销售部"}));
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
        // Unticking A2 keeps it out of the save: its card stays 销售部/二楼/赵六 and zc_db gets rows only
        // for A3 and A1.
        list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        findWidget<QLineEdit>(&form, "Edtdrbm")->setText(QStringLiteral("技术部"));
        findWidget<QComboBox>(&form, "Cmbxcfdd")->setEditText(QStringLiteral("机房"));
        findWidget<QComboBox>(&form, "Cmbxbgry")->setEditText(QStringLiteral("李四"));
        findWidget<QLineEdit>(&form, "Edtdbr")->setText(QStringLiteral("张三"));
        // Cleared so that texts() below holds only what the save shows: a confirmation, then the
        // success note.
        t.messages().clear();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"确实要批量调拨表格内选择的资产吗？", "资产调拨登记成功！"}));
        // Both rows share DB202401150001 and are written in staged order, each with its own values
        // before the transfer.
        QCOMPARE(
            tableRows(QStringLiteral("SELECT db_id, zcbh, dcbm, ycfdd, ybgry, drbm FROM zc_db ORDER BY id")),
            (QStringList{"db_id=DB202401150001|QString;zcbh=A3|QString;dcbm=人事部|QString;ycfdd=三楼|"
                         "QString;ybgry=钱七|QString;drbm=技术部|QString",
                         "db_id=DB202401150001|QString;zcbh=A1|QString;dcbm=财务部|QString;ycfdd=一楼|"
                         "QString;ybgry=王五|QString;drbm=技术部|QString"}));
        QCOMPARE(card(QStringLiteral("A1")), QStringLiteral("技术部/机房/李四"));
        QCOMPARE(card(QStringLiteral("A3")), QStringLiteral("技术部/机房/李四"));
        QCOMPARE(card(QStringLiteral("A2")), QStringLiteral("销售部/二楼/赵六"));
        // The asset list shows the new values; the form is locked, print open.
        QCOMPARE(assets.value(rowOfCode(assets, QStringLiteral("A1")), QStringLiteral("sybm")).toString(),
                 QStringLiteral("技术部"));
        QVERIFY(!findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
        QVERIFY(!list->isEnabled());
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());

        // The print step: the unticked row leaves the basket, the others get
        // the entries and the number, and the voucher shows them.
        installTemplates();
        QStringList printed;
        // Each modal dialog opened during the click goes through this callback. It collects the
        // preview's page texts, then rejects the dialog so the test does not block.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "BtnPrint")->click();
        // The printed rows live in the temp database reached through ADOC2, so that connection is
        // made before tempzcdb is queried.
        DM->ConnectTempDb();
        QCOMPARE(
            columnValues(DM->ADOC2(),
                         QStringLiteral("SELECT zcbh||'/'||dbrq||'/'||drbm||'/'||xcfdd||'/'||xbgry||'/'||"
                                        "dbr||'/'||db_id FROM tempzcdb ORDER BY rowid")),
            (QStringList{"A3/2024-01-15/技术部/机房/李四/张三/DB202401150001",
                         "A1/2024-01-15/技术部/机房/李四/张三/DB202401150001"}));
        // The voucher shows the shared number and A3, and does not show the unticked A2.
        QVERIFY(printed.contains(QStringLiteral("调拨单号：DB202401150001")));
        QVERIFY(printed.contains(QStringLiteral("A3")));
        QVERIFY(!printed.contains(QStringLiteral("A2")));
        Clock::reset();
    }

    void batchRefusalsWriteNothing_data() {
        QTest::addColumn<int>("case_");
        QTest::addColumn<QString>("message");
        QTest::newRow("no custodian") << 0 << "请填写现保管人员！";
        QTest::newRow("none ticked") << 1 << "表格内还没有选取准备调拨的资产，请选取！";
        QTest::newRow("answered no") << 2 << "确实要批量调拨表格内选择的资产吗？";
        QTest::newRow("card gone meanwhile") << 3 << "资产“A2”已不在资产资料中，未能保存！";
    }
    // Every case must leave zc_db empty, leave A1's card as it was, and keep the save button
    // enabled for another try.
    void batchRefusalsWriteNothing() {
        QFETCH(int, case_);
        QFETCH(QString, message);
        TestDb t;
        // Location and custodian are NULL, so card(A1) reads "财务部//" both before and after.
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"), QString(),
                   QString());
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("财务部"), QString(),
                   QString());
        DataGrid assets;
        openAssetList(assets);
        selectInOrder(assets, QStringLiteral("A1"), {QStringLiteral("A1"), QStringLiteral("A2")});
        QVERIFY(TBasketBatchForm::stage(Basket::transfer(), &assets, QStringLiteral("?")));
        Tfrmzcgl_zcdb_batch form(&assets);
        findWidget<QLineEdit>(&form, "Edtdrbm")->setText(QStringLiteral("技术部"));
        findWidget<QComboBox>(&form, "Cmbxcfdd")->setEditText(QStringLiteral("机房"));
        // Case 0 leaves xbgry empty, so validation stops at the custodian.
        if (case_ != 0) findWidget<QComboBox>(&form, "Cmbxbgry")->setEditText(QStringLiteral("李四"));
        findWidget<QLineEdit>(&form, "Edtdbr")->setText(QStringLiteral("张三"));
        // Unticks every staged row, which triggers the "none ticked" refusal.
        if (case_ == 1) form.pop_select_unallClick();
        // The next question is answered no, so the last message shown is the confirmation itself.
        if (case_ == 2) t.messages().answerNo();
        // Case 3 removes A2's card after staging. The save fails on A2, and A1, though ticked and
        // still present, is not written either.
        if (case_ == 3) Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zcinfo WHERE zcbh='A2'"));
        t.messages().clear();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_db")), 0);
        QCOMPARE(card(QStringLiteral("A1")), QStringLiteral("财务部//"));
        QVERIFY(findWidget<QPushButton>(&form, "BtnSave")->isEnabled());
    }

    // Modifying a record rewrites the card only from the asset's newest
    // transfer; correcting an older one keeps the card where it is.
    void modifyRewritesTheCardOnlyFromTheNewest_data() {
        QTest::addColumn<int>("which"); // 0: the older record, 1: the newest
        QTest::addColumn<QString>("cardAfter");
        QTest::newRow("older record") << 0 << "销售部/二楼/赵六";
        QTest::newRow("newest record") << 1 << "研发部/五楼/孙八";
    }
    // Two transfers of A1 are saved, then one of them is modified. Only the newest record drives
    // the card.
    void modifyRewritesTheCardOnlyFromTheNewest() {
        QFETCH(int, which);
        QFETCH(QString, cardAfter);
        TestDb t;
        const qint64 a = insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                                    QStringLiteral("一楼"), QStringLiteral("王五"));
        // Both saves use the same date, so the second save takes the next sequence number.
        const SaveOutcome first = Transfer::insertOne(
            a, QStringLiteral("A1"),
            entry(QStringLiteral("技术部"), QStringLiteral("机房"), QStringLiteral("李四")), proposal());
        const SaveOutcome second = Transfer::insertOne(
            a, QStringLiteral("A1"),
            entry(QStringLiteral("销售部"), QStringLiteral("二楼"), QStringLiteral("赵六")), proposal());
        QCOMPARE(second.number, QStringLiteral("DB202401150002"));
        const qint64 id = which == 0 ? first.id : second.id;
        const SaveOutcome out = Transfer::modify(
            id, entry(QStringLiteral("研发部"), QStringLiteral("五楼"), QStringLiteral("孙八")));
        QVERIFY(out);
        // cardChanged reports whether the card was rewritten. It is true only when the newest
        // record is modified.
        QCOMPARE(out.cardChanged, which == 1);
        QCOMPARE(card(QStringLiteral("A1")), cardAfter);
        // The record keeps its number, asset and values before.
        QCOMPARE(
            tableRows(QStringLiteral("SELECT db_id, dcbm, drbm, xbgry FROM zc_db WHERE id=?"), {id}).value(0),
            QStringLiteral("db_id=%1|QString;dcbm=%2|QString;drbm=研发部|QString;xbgry=孙八|QString")
                .arg(which == 0 ? first.number : second.number,
                     which == 0 ? QStringLiteral("财务部") : QStringLiteral("技术部")));
    }

    // Drives the single form in New mode on the current asset, from the proposed number through
    // save to the locked state.
    void singleFormSavesAndLocks() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("打印机"), QStringLiteral("销售部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        DataGrid assets;
        openAssetList(assets);
        // The current row picks the asset, so Edtdcbm shows A2's sybm.
        assets.setCurrentRow(rowOfCode(assets, QStringLiteral("A2")));
        Tfrmzcgl_zcdb form(MovementMode::New, &assets);
        QCOMPARE(form.windowTitle(), QStringLiteral("资产调拨登记"));
        QCOMPARE(findWidget<QLineEdit>(&form, "Edtdcbm")->text(), QStringLiteral("销售部"));
        // Proposed from the fixed clock. Changing the date below re-proposes for the new day,
        // giving DB202312310001.
        QCOMPARE(form.number(), QStringLiteral("DB202401150001"));
        // In New mode the number label and the navigation button are hidden.
        QVERIFY(!findWidget<QLabel>(&form, "Lbldb_id")->isVisibleTo(&form));
        QVERIFY(!findWidget<QWidget>(&form, "Btnfirst")->isVisibleTo(&form));
        findWidget<QDateEdit>(&form, "DTdbrq")->setDate(QDate(2023, 12, 31));
        QCOMPARE(form.number(), QStringLiteral("DB202312310001"));
        findWidget<QLineEdit>(&form, "Edtdrbm")->setText(QStringLiteral("技术部"));
        findWidget<QComboBox>(&form, "Cmbxcfdd")->setEditText(QStringLiteral("机房"));
        findWidget<QComboBox>(&form, "Cmbxbgry")->setEditText(QStringLiteral("李四"));
        findWidget<QLineEdit>(&form, "Edtdbr")->setText(QStringLiteral("张三"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产调拨登记成功！"));
        QCOMPARE(card(QStringLiteral("A2")), QStringLiteral("技术部/机房/李四"));
        // Only the current asset's card changes.
        QCOMPARE(card(QStringLiteral("A1")), QStringLiteral("财务部/一楼/王五"));
        // The asset list shows it at once.
        QCOMPARE(assets.value(rowOfCode(assets, QStringLiteral("A2")), QStringLiteral("sybm")).toString(),
                 QStringLiteral("技术部"));
        // After the save, every entry widget and the save button are disabled; only print stays
        // enabled.
        for (const char* name :
             {"BtnSave", "Edtdrbm", "Cmbxcfdd", "Cmbxbgry", "Edtdbr", "Edtpzr", "Edtbz", "DTdbrq"})
            QVERIFY2(!findWidget<QWidget>(&form, QLatin1String(name))->isEnabled(), name);
        QVERIFY(findWidget<QPushButton>(&form, "BtnPrint")->isEnabled());
        Clock::reset();
    }

    // Saved by the accelerator Alt+S with the focus still in the box typed
    // in: the box completes as leaving it would before the save.
    void acceleratorCompletesTheBoxTypedIn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("card");
        QTest::newRow("调入部门") << "Edtdrbm"
                                  << "技术部/机房/ls";
        QTest::newRow("现保管人员") << "Cmbxbgry"
                                    << "jsb/机房/李四";
    }
    void acceleratorCompletesTheBoxTypedIn() {
        QFETCH(QString, box);
        QFETCH(QString, card);
        TestDb t;
        // Adds a department and a custodian with initials JSB and LS, which the lowercase initials
        // typed below match.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("INSERT INTO bmfl (id, bm_name, pyjm, pid) VALUES (50, '技术部', 'JSB', 0)"));
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO bgry (ygxm, pyjm) VALUES ('李四', 'LS')"));
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        Tfrmzcgl_zcdb form(MovementMode::New, &assets);
        findWidget<QComboBox>(&form, "Cmbxcfdd")->setEditText(QStringLiteral("机房"));
        findWidget<QLineEdit>(&form, "Edtdbr")->setText(QStringLiteral("张三"));
        form.show();
        // Focus needs an active window. The waits allow up to 60 seconds for activation and for
        // focus.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* typedIn = findWidget<QWidget>(&form, box);
        typedIn->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(typedIn->hasFocus(), 60000);
        // Both typed as initials; only the box with the focus is completed.
        findWidget<QLineEdit>(&form, "Edtdrbm")->setText(QStringLiteral("jsb"));
        findWidget<QComboBox>(&form, "Cmbxbgry")->setEditText(QStringLiteral("ls"));
        // The key goes to the focus widget, as a real key press would, so the accelerator saves
        // without any focus-out.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(t.messages().lastText(), QStringLiteral("资产调拨登记成功！"), 60000);
        QCOMPARE(TestTransfer::card(QStringLiteral("A1")), card);
    }

    // The voucher prints the saved record by its id, not the records whose
    // typed values look the same.
    void voucherSelectsTheSavedRecord() {
        TestDb t;
        installTemplates();
        const qint64 a = insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                                    QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        // A twin of the record about to be saved, with another number.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("INSERT INTO zc_db (db_id, zcbh, dbrq, dcbm, drbm, xcfdd, xbgry, dbr) "
                           "VALUES ('DB199901010001', 'A1', ?, '财务部', '技术部', '机房', '李四', '张三')"),
            {Clock::todayText()});
        Tfrmzcgl_zcdb form(MovementMode::New, &assets);
        findWidget<QLineEdit>(&form, "Edtdrbm")->setText(QStringLiteral("技术部"));
        findWidget<QComboBox>(&form, "Cmbxcfdd")->setEditText(QStringLiteral("机房"));
        findWidget<QComboBox>(&form, "Cmbxbgry")->setEditText(QStringLiteral("李四"));
        findWidget<QLineEdit>(&form, "Edtdbr")->setText(QStringLiteral("张三"));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QStringList printed;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&form, "BtnPrint")->click();
        // Exactly one modal dialog opens during the print.
        QCOMPARE(modal.opened.size(), 1);
        QVERIFY(printed.contains(form.number()));
        QVERIFY(!printed.contains(QStringLiteral("DB199901010001")));
        // The page also contains the text 我的单位.
        QVERIFY(printed.contains(QStringLiteral("我的单位")));
        // The twin was inserted first, so the largest id for A1 is the form's own record.
        QCOMPARE(form.savedId(),
                 Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT max(id) FROM zc_db WHERE zcbh='A1'"))
                     .toLongLong());
        // a is not read after the card is inserted.
        Q_UNUSED(a);
    }

    // The picker of 调入部门 writes its choice into the form that opened it;
    // closed without a choice, the edit keeps its text.
    void pickerFillsTheDepartment_data() {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("text");
        QTest::newRow("single") << false << true << "技术部";
        QTest::newRow("batch") << true << true << "技术部";
        QTest::newRow("batch, no choice") << true << false << "原来";
    }
    // Opens the department picker from either form and either chooses 技术部 or closes the picker
    // without a choice.
    void pickerFillsTheDepartment() {
        QFETCH(bool, batch);
        QFETCH(bool, choose);
        QFETCH(QString, text);
        TestDb t;
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("INSERT INTO bmfl (id, bm_name, pyjm, pid) VALUES (50, '技术部', 'JSB', 0)"));
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QString(), QString(), QString());
        DataGrid assets;
        openAssetList(assets);
        // Both forms are held as QDialog so that one code path drives either of them.
        std::unique_ptr<QDialog> form;
        if (batch)
            form = std::make_unique<Tfrmzcgl_zcdb_batch>(&assets);
        else
            form = std::make_unique<Tfrmzcgl_zcdb>(MovementMode::New, &assets);
        findWidget<QLineEdit>(form.get(), "Edtdrbm")->setText(QStringLiteral("原来"));
        // When choose is set, the callback selects 技术部 in TreeView1 and calls BtnSelectClick,
        // which fills the edit before the dialog is rejected. Otherwise rejection leaves 原来 in the
        // edit.
        ModalRecorder modal([&](QDialog* d) {
            auto* picker = qobject_cast<TTreePicker*>(d);
            auto* tree = findWidget<QTreeWidget>(d, "TreeView1");
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QStringLiteral("技术部"), Qt::MatchRecursive);
            if (choose && picker && !found.isEmpty()) {
                tree->setCurrentItem(found.first());
                picker->BtnSelectClick();
            }
            return int(QDialog::Rejected);
        });
        // The edit's action opens the picker.
        findWidget<QAction>(form.get(), "EdtdrbmButton")->trigger();
        // Exactly one modal dialog opens, the one named frmchoicedept.
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmchoicedept")});
        QCOMPARE(findWidget<QLineEdit>(form.get(), "Edtdrbm")->text(), text);
    }

    // The completion of 调入部门 (single and batch form) leaves out the root;
    // a quote is refused; 现保管人员 completes to a custodian.
    void completionOnLeaving_data() {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("message");
        // Each case is added once for each form, named with a "single: " or "batch: " prefix.
        for (bool batch : {false, true}) {
            const char* form = batch ? "batch: " : "single: ";
            QTest::addRow("%sinitials", form) << batch << "Edtdrbm"
                                              << "jsb"
                                              << "技术部"
                                              << "";
            QTest::addRow("%sroot left out", form) << batch << "Edtdrbm"
                                                   << "部门"
                                                   << "部门"
                                                   << "";
            // A quote is refused: the text is left as typed and the message appears under the
            // caption 失败.
            QTest::addRow("%squote", form) << batch << "Edtdrbm"
                                           << "j'"
                                           << "j'"
                                           << "调入部门栏内数值里不能出现引号，否则无法定位！";
            QTest::addRow("%scustodian", form) << batch << "Cmbxbgry"
                                               << "ls"
                                               << "李四"
                                               << "";
            QTest::addRow("%scustodian quote", form) << batch << "Cmbxbgry"
                                                     << "'"
                                                     << "'"
                                                     << "现保管人员栏内数值里不能出现引号，否则无法定位！";
        }
    }
    // Types into one box, makes it lose focus, and checks both the completed text and the last
    // message shown.
    void completionOnLeaving() {
        QFETCH(bool, batch);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(QString, message);
        TestDb t;
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("INSERT INTO bmfl (id, bm_name, pyjm, pid) VALUES (50, '技术部', 'JSB', 0)"));
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO bgry (ygxm, pyjm) VALUES ('李四', 'LS')"));
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QString(), QString(), QString());
        DataGrid assets;
        openAssetList(assets);
        std::unique_ptr<QDialog> form;
        if (batch)
            form = std::make_unique<Tfrmzcgl_zcdb_batch>(&assets);
        else
            form = std::make_unique<Tfrmzcgl_zcdb>(MovementMode::New, &assets);
        QWidget* w = findWidget<QWidget>(form.get(), box);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(typed);
        else
            qobject_cast<QComboBox*>(w)->setEditText(typed);
        // A Tab focus-out is delivered directly, so the completion runs without the form being
        // shown.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
        const auto* e = qobject_cast<QLineEdit*>(w);
        // Line edits are read with text() and combo boxes with currentText().
        QCOMPARE(e ? e->text() : qobject_cast<QComboBox*>(w)->currentText(), completed);
        QCOMPARE(t.messages().lastText(), message);
        // Only the refusal rows check the caption.
        if (!message.isEmpty()) QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
