// The disposal records list and the disposed-assets history: the list's
// rows and toolbar, 删除 (archived card, record and pictures in one
// transaction), 恢复 (right, question, a code taken meanwhile, the card back
// exactly as archived), the history of one code or of all, its search,
// pictures and layout; codes and names with quotes all the way through.
#include "core/share.h"
#include "db/clock.h"
#include "db/generator.h"
#include "db/rights.h"
#include "movementfixture.h"
#include "movements/disposal.h"
#include "movements/movementdispatch.h"
#include "movements/recordlists.h"
#include "movements/recordno.h"
#include "movements/zcgl_zcql_info_history.h"
#include "movements/zcgl_zcql_info_history_search.h"
#include "register/assetrules.h"
#include "reports/reportpreview.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

// Each slot opens its own TestDb and makes its records through dispose(), the same call the single
// disposal uses, so every archived card and record starts out as a real disposal writes it.
class TestDisposedList : public QObject {
    Q_OBJECT

    // Disposes of the card with that code through the single disposal.
    static void dispose(const QString& zcbh, const QString& number = QStringLiteral("QL202401150001"),
                        const QDate& date = QDate(2024, 1, 15)) {
        // disposeOne takes the card's id as well as its code, so the id is looked up first. The
        // entries are the date, 报废, 张三, 王总 and an empty last field.
        const qint64 id =
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM zcinfo WHERE zcbh=?"), {zcbh})
                .toLongLong();
        const SaveOutcome out = Disposal::disposeOne(
            id, zcbh,
            {date, QStringLiteral("报废"), QStringLiteral("张三"), QStringLiteral("王总"), QString()},
            number);
        // A successful SaveOutcome tests true. On failure its refusal text, or an empty string
        // when there is none, becomes the failure message.
        QVERIFY2(out, qPrintable(out.refusal.value_or(QString())));
    }
    // Stores a 4×3 red PNG for the code in zctp under the given picture name, which is enough for
    // the picture counts below.
    static void picture(const QString& zcbh, const QString& name = QStringLiteral("正面")) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zctp (zcbh, tpmc, photo, photo_type) VALUES (?,?,?,'png')"),
                  {zcbh, name, bytes});
    }
    // Parameters are bound rather than pasted, so codes with quotes can be counted.
    static qint64 count(const QString& sql, const QVariantList& params = {}) {
        return Sql::count(DM->ADOC1(), sql, params);
    }
    // The field's value for each grid row, top to bottom.
    static QStringList listed(const DataGrid* g, const char* field) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->value(r, QLatin1String(field)).toString();
        return out;
    }
    // The card's stored values and types, `id` left out.
    static QStringList card(const QString& zcbh) {
        return tableRows(QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh=?").arg(cardColumns()), {zcbh});
    }
    // Object names of the buttons on ToolBar1, in order. Hidden actions, separators and actions
    // without a widget are left out, so the list matches what the user sees.
    static QStringList toolbar(QWidget* form) {
        auto* bar = findWidget<QToolBar>(form, "ToolBar1");
        QStringList names;
        for (QAction* a : bar->actions())
            if (a->isVisible() && bar->widgetForAction(a) && !a->isSeparator())
                names << bar->widgetForAction(a)->objectName();
        return names;
    }
    // Sets the asset-code rule to the prefix ZC, the middle 0000 and no suffix, which gives codes
    // such as ZC0004 as restoreUnderANewCode expects.
    static void codeRule() {
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("UPDATE baseset SET zcid_first='ZC', zcid_mid='0000', zcid_last=''"));
    }

  private slots:
    // Records are listed by number with their archived card's values; a
    // record whose archived card is gone is not. No modify, and a double
    // click opens nothing.
    void listRowsAndToolbar() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("A2"), QStringLiteral("空调"), QStringLiteral("人事部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        // A1 gets the higher number, so listing by number puts A2 first.
        dispose(QStringLiteral("A1"), QStringLiteral("QL202401150002"));
        dispose(QStringLiteral("A2"), QStringLiteral("QL202401150001"));
        // This record's code has no archived card. It must stay out of the list, which leaves two
        // rows and a footer count of 2.
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_ql (ql_id, zcbh) VALUES ('QL202401150003','GONE')"));
        Tfrmzcgl_zcql_info list;
        QCOMPARE(list.windowTitle(), QStringLiteral("资产清理情况查询"));
        QCOMPARE(toolbar(&list),
                 (QStringList{"TBtnSearch", "TBtnRefresh", "TBtnRecove", "TBtnDelete", "TBtnExport",
                              "TBtnHistory", "TBtnPrint", "TBtnDesigner", "TBtnClose"}));
        QCOMPARE(findWidget<QToolButton>(&list, "TBtnRecove")->toolTip(), QStringLiteral("取消该资产清理"));
        QCOMPARE(findWidget<QToolButton>(&list, "TBtnHistory")->toolTip(),
                 QStringLiteral("查看已清理的历史资产记录"));
        QCOMPARE(listed(list.grid(), "zcbh"), (QStringList{"A2", "A1"}));
        QCOMPARE(listed(list.grid(), "zcmc"), (QStringList{"空调", "电脑"}));
        QCOMPARE(listed(list.grid(), "sybm"), (QStringList{"人事部", "财务部"}));
        // The footer shows a caption under the code column and the row count under the name
        // column.
        QCOMPARE(list.grid()->footerText(QStringLiteral("zcbh")), QStringLiteral("合计："));
        QCOMPARE(list.grid()->footerText(QStringLiteral("zcmc")), QStringLiteral("2"));
        // A recorder without a handler only notes dialogs; none opens on the double click.
        ModalRecorder modal;
        emit list.grid()->rowDoubleClicked(0);
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(t.messages().texts().isEmpty());
    }

    void emptyListAnswersEachCommand() {
        TestDb t;
        // With the restore right removed, the empty-list message still comes, so the restore
        // command tests for an empty list before the right.
        removeRight(QStringLiteral("zcgl_zcql_info_restore"));
        Tfrmzcgl_zcql_info list;
        // Rejects every dialog, so the history opened at the end closes at once.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        list.TBtnRecoveClick();
        list.TBtnDeleteClick();
        list.TBtnExportClick();
        list.printList();
        list.printVoucher(0);
        // The list print and both voucher layouts give the same message on an empty list.
        list.printVoucher(1);
        QCOMPARE(
            t.messages().texts(),
            (QStringList{"表格内没有准备要恢复的资产数据！", "表格内没有要删除的资产清理数据！",
                         "没有要导出的资产清理数据！", "表格内没有要打印的资产清理情况数据！",
                         "表格内没有要打印的资产清理情况数据！", "表格内没有要打印的资产清理情况数据！"}));
        // The history of an empty list shows every archived card.
        list.TBtnHistoryClick();
        QCOMPARE(modal.opened, QStringList{"Tfrmzcgl_zcql_info_history"});
    }

    // An asset with a custom number of 12.5 and a picture, disposed of and
    // restored, is back with every value and type as it was, its picture
    // still there; its record leaves the list and the asset list shows it.
    void restoreBringsTheCardBack() {
        TestDb t;
        insertCard(QStringLiteral("R1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("R2"), QStringLiteral("空调"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        picture(QStringLiteral("R1"));
        // R1's card, values and types, taken before the disposal, to compare with the restored
        // card.
        const QStringList before = card(QStringLiteral("R1"));
        dispose(QStringLiteral("R1"));
        DataGrid assets;
        openAssetList(assets);
        // Only R2 is on the asset list once R1 is disposed of.
        QCOMPARE(assets.rowCount(), 1);
        // The restore runs from inside the list dialog that the dispatch command opens modally.
        // The asset grid passed along is then expected to show R1 again.
        ModalRecorder modal([&](QDialog* d) {
            auto* list = qobject_cast<Tfrmzcgl_zcql_info*>(d);
            list->TBtnRecoveClick();
            return int(QDialog::Rejected);
        });
        MovementDispatch::disposalList(nullptr, &assets);
        QCOMPARE(t.messages().texts(),
                 (QStringList{"确实要恢复已清理的资产【R1】，【电脑】吗？", "该清理资产恢复成功！"}));
        // The first message was asked as a question, not just shown.
        QVERIFY(t.messages().messages.first().question);
        QCOMPARE(card(QStringLiteral("R1")), before);
        QCOMPARE(Money::fromDb(
                     Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT zdysz1 FROM zcinfo WHERE zcbh='R1'")))
                     .toPlainText(),
                 QStringLiteral("12.5"));
        // The picture stays through the disposal and the restore, under the same code.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='R1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qlzcinfo")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_ql")), 0);
        // A new id: the register's numbering goes on.
        QVERIFY(
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM zcinfo WHERE zcbh='R1'")).toLongLong() >
            2);
        // The asset grid handed to the dispatch now shows both cards.
        QCOMPARE(assets.rowCount(), 2);
        Tfrmzcgl_zcql_info list;
        // A fresh list is empty, because the record left zc_ql.
        QVERIFY(list.grid()->isEmpty());
    }

    // The code was given to another asset meanwhile (data written before
    // archived codes counted as taken): the rule's next code that is free
    // in the register and among archived cards, with the warning. The
    // pictures and other records stay under the old code; the other asset
    // keeps its card.
    void restoreUnderANewCode() {
        TestDb t;
        codeRule();
        insertCard(QStringLiteral("ZC0001"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        insertCard(QStringLiteral("ZC0002"), QStringLiteral("空调"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        picture(QStringLiteral("ZC0001"));
        // A repair record under ZC0001. It must keep the old code after the restore.
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_wx (zcbh, xlrq) VALUES ('ZC0001','2023-01-01')"));
        const QStringList before = card(QStringLiteral("ZC0001"));
        dispose(QStringLiteral("ZC0001"));
        // A lower-case zc0001 for the new asset. The restore treats it as a clash with ZC0001, so
        // codes are compared without letter case.
        insertCard(QStringLiteral("zc0001"), QStringLiteral("新电脑"), QStringLiteral("技术部"),
                   QStringLiteral("二楼"), QStringLiteral("赵六"));
        const QStringList other = card(QStringLiteral("zc0001"));
        // The newest id is 3, so the rule proposes ZC0004, held by an
        // archived card, then ZC0005, held by the register (under the id the
        // disposal freed).
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO qlzcinfo (zcbh, zcmc) VALUES ('ZC0004','旧')"));
        insertCard(QStringLiteral("ZC0005"), QStringLiteral("桌子"), QString(), QString(), QString());
        // Moves ZC0005 to id 1, freed by the disposal, so the newest id stays 3 (zc0001). The rule
        // therefore proposes ZC0004, then ZC0005, both taken, and lands on ZC0006.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET id=1 WHERE zcbh='ZC0005'"));
        Tfrmzcgl_zcql_info list;
        // The list holds one record, at row 0.
        list.grid()->setCurrentRow(0);
        list.TBtnRecoveClick();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"确实要恢复已清理的资产【ZC0001】，【电脑】吗？",
                              "因准备恢复的该资产编号已经重复，现恢复后的新资产编号为：ZC0006！",
                              "该清理资产恢复成功！"}));
        // The renumbering message has its own caption and a warning icon.
        QCOMPARE(t.messages().messages[1].caption, QStringLiteral("资产编号重新赋值"));
        QCOMPARE(t.messages().messages[1].icon, MsgIcon::Warning);
        QStringList expected = before;
        // The expected card is the old one with only its code changed.
        expected.first().replace(QStringLiteral("zcbh=ZC0001|"), QStringLiteral("zcbh=ZC0006|"));
        QCOMPARE(card(QStringLiteral("ZC0006")), expected);
        // The asset that took the code keeps its card unchanged.
        QCOMPARE(card(QStringLiteral("zc0001")), other);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='ZC0001'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_wx WHERE zcbh='ZC0001'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qlzcinfo")), 1); // ZC0004 only
        QVERIFY(list.grid()->isEmpty());
    }

    // The right is tested before the question; No changes nothing; the
    // history needs no right.
    void restoreRightAndQuestion() {
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QString(), QString(), QString());
        dispose(QStringLiteral("A1"));
        // The right is removed only after the disposal, so the disposal itself could still run.
        removeRight(QStringLiteral("zcgl_zcql_info_restore"));
        Tfrmzcgl_zcql_info list;
        list.TBtnRecoveClick();
        // The refusal comes before the question, so it is the only message.
        QCOMPARE(t.messages().texts(), QStringList{"对不起，您没有这个权限！"});
        // Gives the right back by setting the operator's column directly.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET zcgl_zcql_info_restore=1"));
        t.messages().clear();
        // Answering No to the question leaves the register, the archive and the list as they were.
        t.messages().answerNo();
        list.TBtnRecoveClick();
        QCOMPARE(t.messages().texts(), QStringList{"确实要恢复已清理的资产【A1】，【电脑】吗？"});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zcinfo")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qlzcinfo")), 1);
        QCOMPARE(list.grid()->rowCount(), 1);
        // Even without the list's own right, the history opens from a list already open.
        removeRight(QStringLiteral("zcgl_zcql_info"));
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        list.TBtnHistoryClick();
        QCOMPARE(modal.opened, QStringList{"Tfrmzcgl_zcql_info_history"});
    }

    // A failure at any step of a restore or a delete leaves the register,
    // the archive, the record and the pictures as they were.
    void failuresWriteNothing_data() {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("trigger");
        // Each trigger aborts a different delete inside the restore or the delete command.
        QTest::newRow("restore, record delete fails") << true << "BEFORE DELETE ON zc_ql";
        QTest::newRow("restore, archive delete fails") << true << "BEFORE DELETE ON qlzcinfo";
        QTest::newRow("delete, pictures fail") << false << "BEFORE DELETE ON zctp";
        QTest::newRow("delete, record fails") << false << "BEFORE DELETE ON zc_ql";
    }
    void failuresWriteNothing() {
        QFETCH(bool, restore);
        QFETCH(QString, trigger);
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QString(), QString(), QString());
        picture(QStringLiteral("A1"));
        dispose(QStringLiteral("A1"));
        // All four tables are read in full before and after, so any partial write shows up.
        const QStringList tables{"zcinfo", "qlzcinfo", "zc_ql", "zctp"};
        QStringList snapshot;
        for (const QString& table : tables)
            snapshot << tableRows(QStringLiteral("SELECT * FROM %1").arg(table));
        Sql::exec(DM->ADOC1(), QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN "
                                              "SELECT RAISE(ABORT, 'refused by test'); END")
                                   .arg(trigger));
        Tfrmzcgl_zcql_info list;
        if (restore)
            list.TBtnRecoveClick();
        else
            list.TBtnDeleteClick();
        // The database's error text reaches the user.
        QVERIFY(t.messages().lastText().contains(QStringLiteral("refused by test")));
        QStringList after;
        for (const QString& table : tables)
            after << tableRows(QStringLiteral("SELECT * FROM %1").arg(table));
        QCOMPARE(after, snapshot);
        // The record stays listed after the failure.
        QCOMPARE(list.grid()->rowCount(), 1);
    }

    // The archived card or the record gone while the list showed it: the
    // restore is refused with the reason and writes nothing.
    void restoreOfAGoneRowIsRefused_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("message");
        QTest::newRow("archived card") << "DELETE FROM qlzcinfo"
                                       << "已清理资产“A1”的资料已不存在，未能恢复！";
        QTest::newRow("record") << "DELETE FROM zc_ql"
                                << "该资产清理记录已不存在，未能恢复！";
    }
    void restoreOfAGoneRowIsRefused() {
        QFETCH(QString, removal);
        QFETCH(QString, message);
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QString(), QString(), QString());
        dispose(QStringLiteral("A1"));
        Tfrmzcgl_zcql_info list;
        // The row is on screen before the data is removed underneath it.
        QCOMPARE(list.grid()->currentValue(QStringLiteral("zcbh")).toString(),
                 QStringLiteral("A1")); // on screen
        // Deletes the whole table, as only A1's rows exist.
        Sql::exec(DM->ADOC1(), removal);
        // The tables are read after the removal; the refused restore must leave them exactly so.
        const QStringList archive = tableRows(QStringLiteral("SELECT * FROM qlzcinfo"));
        const QStringList records = tableRows(QStringLiteral("SELECT * FROM zc_ql"));
        list.TBtnRecoveClick();
        QCOMPARE(t.messages().lastText(), message);
        // Nothing went back into the register.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zcinfo")), 0);
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM qlzcinfo")), archive);
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM zc_ql")), records);
    }

    // 删除 needs no right: the archived card, this record and the pictures
    // of the code go; the asset stays out of the register; the list is read
    // again in full, even after a search. Another archived card and its
    // pictures stay, and so do the pictures of a code the register holds.
    void deleteRemovesCardRecordAndPictures() {
        TestDb t;
        for (const char* c : {"D1", "D2", "D3"})
            insertCard(QLatin1String(c), QStringLiteral("电脑") + QLatin1String(c), QString(), QString(),
                       QString());
        picture(QStringLiteral("D1"));
        // D1 has two pictures, and both must go.
        picture(QStringLiteral("D1"), QStringLiteral("背面"));
        picture(QStringLiteral("D2"));
        picture(QStringLiteral("D3"));
        dispose(QStringLiteral("D1"), QStringLiteral("QL202401150001"));
        dispose(QStringLiteral("D2"), QStringLiteral("QL202401150002"));
        dispose(QStringLiteral("D3"), QStringLiteral("QL202401150003"));
        // D3's code was given to a new asset, which holds the pictures now.
        insertCard(QStringLiteral("D3"), QStringLiteral("新资产"), QString(), QString(), QString());
        // Every right but the list's own is removed, which shows that 删除 needs none.
        for (const Right& r : allRights())
            if (r.column != QLatin1String("zcgl_zcql_info")) removeRight(r.column);
        Tfrmzcgl_zcql_info list;
        // Filters the list down to D1. After the delete the list is read again without the filter,
        // so D2 and D3 show.
        list.applyFilter({QStringLiteral("zc_ql.zcbh=?"), {QStringLiteral("D1")}});
        QCOMPARE(list.grid()->rowCount(), 1);
        list.TBtnDeleteClick();
        // The question names the card's name and the disposal date, 2024-01-15 by default in
        // dispose().
        QCOMPARE(t.messages().texts(),
                 QStringList{"确实要删除资产【电脑D1】在清理日期〖2024-01-15〗的这条清理记录吗？"});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qlzcinfo WHERE zcbh='D1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zc_ql WHERE zcbh='D1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='D1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh='D1'")), 0);
        QCOMPARE(listed(list.grid(), "zcbh"), (QStringList{"D2", "D3"}));
        // The pictures of another archived card stay.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='D2'")), 1);
        // D3: archived card and record go, the register's pictures stay.
        list.grid()->setCurrentRow(1);
        list.TBtnDeleteClick();
        QCOMPARE(listed(list.grid(), "zcbh"), QStringList{"D2"});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='D3'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh='D3'")), 1);
        // No: nothing goes.
        t.messages().answerNo();
        list.TBtnDeleteClick();
        // Answering No keeps the one remaining row.
        QCOMPARE(list.grid()->rowCount(), 1);
    }

    // A code and a name with quotes are bound all the way: disposed of,
    // listed, found by the history search, restored, disposed of again and
    // deleted.
    void quotesAllTheWay() {
        TestDb t;
        // A single quote in both the code and the name would break any SQL made by pasting text.
        const QString code = QStringLiteral("Q'1");
        const QString name = QStringLiteral("显示器 19'");
        insertCard(code, name, QString(), QString(), QString());
        picture(code);
        dispose(code);
        {
            // This block frees the list before the second disposal, so the later list reads the
            // records afresh.
            Tfrmzcgl_zcql_info list;
            QCOMPARE(listed(list.grid(), "zcmc"), QStringList{name});
            QStringList names;
            // The history opened from the list must show the quoted name.
            ModalRecorder modal([&](QDialog* d) {
                names = listed(qobject_cast<Tfrmzcgl_zcql_info_history*>(d)->grid(), "zcmc");
                return int(QDialog::Rejected);
            });
            list.TBtnHistoryClick();
            QCOMPARE(names, QStringList{name});
            // The restore runs on the same list after the history has closed.
            list.TBtnRecoveClick();
            QCOMPARE(t.messages().lastText(), QStringLiteral("该清理资产恢复成功！"));
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh=? AND zcmc=?"), {code, name}),
                 1);
        // The second disposal uses another day and number, so the question below names 2024-01-16.
        dispose(code, QStringLiteral("QL202401160001"), QDate(2024, 1, 16));
        Tfrmzcgl_zcql_info_history history;
        // One search dialog is run twice, first fuzzy on 19' and then exact on the full name. It
        // is accepted, so the history shows the last result.
        ModalRecorder modal([&](QDialog* d) {
            for (const bool exact : {false, true}) {
                auto* search = qobject_cast<Tfrmzcgl_zcql_info_history_search*>(d);
                findWidget<QRadioButton>(d, exact ? "Opt2" : "Opt1")->setChecked(true);
                findWidget<QComboBox>(d, "Cmbzcmc")->setEditText(exact ? name : QStringLiteral("19'"));
                search->BtnSearchClick();
            }
            return int(QDialog::Accepted);
        });
        history.TBtnSearchClick();
        QCOMPARE(listed(history.grid(), "zcbh"), QStringList{code});
        Tfrmzcgl_zcql_info list;
        // Deletes the only record. Afterwards all four tables are empty, the
        // restored-then-disposed card's picture included.
        list.TBtnDeleteClick();
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("确实要删除资产【显示器 19'】在清理日期〖2024-01-16〗的这条清理记录吗？"));
        for (const char* table : {"zcinfo", "qlzcinfo", "zc_ql", "zctp"})
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0);
    }

    // The history: the cards of the code handed over, 全部 every card (and
    // the code no longer applies); in the order they were archived, with
    // the footer; the main grid's stored layout applied.
    void historyOfOneCodeThenAll() {
        TestDb t;
        for (const char* c : {"H3", "H1", "H2"})
            insertCard(QLatin1String(c), QStringLiteral("资产") + QLatin1String(c), QString(), QString(),
                       QString());
        // Disposal order H3, H1, H2 with rising numbers, so archive order reads H3,H1,H2 rather
        // than code order.
        dispose(QStringLiteral("H3"), QStringLiteral("QL202401150001"));
        dispose(QStringLiteral("H1"), QStringLiteral("QL202401150002"));
        dispose(QStringLiteral("H2"), QStringLiteral("QL202401150003"));
        // Hides ggxh in the main grid's stored layout; the history grid must hide it too.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("UPDATE fieldshow SET is_show=0 WHERE table_name='zcinfo' AND field_name='ggxh'"));
        Tfrmzcgl_zcql_info list;
        // Row 1 by number is H1, the code handed to the history.
        list.grid()->setCurrentRow(1);
        QStringList seen;
        ModalRecorder modal([&](QDialog* d) {
            auto* h = qobject_cast<Tfrmzcgl_zcql_info_history*>(d);
            // The first read shows only H1. Refresh (全部) then shows every card, and calling
            // FormShow again still shows all, because the handed code no longer applies.
            seen << listed(h->grid(), "zcbh").join(QLatin1Char(','));
            findWidget<QToolButton>(d, "TBtnRefresh")->click();
            seen << listed(h->grid(), "zcbh").join(QLatin1Char(','));
            h->FormShow(); // the code handed over no longer applies
            seen << listed(h->grid(), "zcbh").join(QLatin1Char(','));
            // The footer caption, then the row count and the sums of the quantity and value
            // columns.
            seen << h->grid()->footerText(QStringLiteral("zcbh"))
                 << h->grid()->footerText(QStringLiteral("zcmc"))
                 << h->grid()->footerText(QStringLiteral("zcsl"))
                 << h->grid()->footerText(QStringLiteral("yz"));
            const QList<GridColumn> columns = h->grid()->columns();
            const int ggxh = h->grid()->model()->columnOf(QStringLiteral("ggxh"));
            seen << (columns[ggxh].visible ? "ggxh shown" : "ggxh hidden");
            return int(QDialog::Rejected);
        });
        list.TBtnHistoryClick();
        QCOMPARE(seen, (QStringList{"H1", "H3,H1,H2", "H3,H1,H2", "数据记录：", "3", "9", "3000.75",
                                    "ggxh hidden"}));
    }

    // The search: nothing filled lists every card; a fuzzy or exact name,
    // a number criterion on an amount, a date range; a range whose start is
    // after its end finds nothing. It leaves the history's code alone.
    void historySearch_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("nothing filled") << ""
                                        << "" << false << QStringList{"S1", "S2", "S3"};
        QTest::newRow("fuzzy name") << "Cmbzcmc"
                                    << "电脑" << false << QStringList{"S1", "S2"};
        QTest::newRow("exact name") << "Cmbzcmc"
                                    << "电脑" << true << QStringList{"S1"};
        // S3 stores 2000.5001, just above 2000.5, so the > criterion compares stored amounts at
        // full precision, and S1 and S2, at exactly 2000.5, are left out.
        QTest::newRow("price above 2000.5") << "dj>"
                                            << "2000.5" << false << QStringList{"S3"};
        QTest::newRow("quantity = 2") << "zcsl="
                                      << "2" << false << QStringList{"S2"};
        // Only S2's purchase date is set to 2024-03-15, inside the default range from 2024-03-01
        // to 2024-03-31.
        QTest::newRow("bought in the last 30 days") << "gzrq"
                                                    << "" << false << QStringList{"S2"};
        // The start moves to 2024-04-01, after the end 2024-03-31, so the range finds nothing and
        // gives no message.
        QTest::newRow("start after end") << "gzrq reversed"
                                         << "" << false << QStringList();
    }
    void historySearch() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        TestDb t;
        // The fixed clock sets the search's default dates.
        Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
        insertCard(QStringLiteral("S1"), QStringLiteral("电脑"), QString(), QString(), QString());
        insertCard(QStringLiteral("S2"), QStringLiteral("电脑桌"), QString(), QString(), QString());
        insertCard(QStringLiteral("S3"), QStringLiteral("空调"), QString(), QString(), QString());
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET zcsl=2, gzrq='2024-03-15' WHERE zcbh='S2'"));
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET dj=? WHERE zcbh='S3'"),
                  {Money::fromText(QStringLiteral("2000.5001")).toDb()});
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET dj=? WHERE zcbh<>'S3'"),
                  {Money::fromText(QStringLiteral("2000.5")).toDb()});
        // The number ends in the code's last digit, so S1 gets QL202401150001.
        for (const char* c : {"S1", "S2", "S3"})
            dispose(QLatin1String(c), QStringLiteral("QL20240115000") + QLatin1String(c).right(1));
        // A history opened for S1 lists its one card. The search then lists all matches regardless
        // of that code.
        Tfrmzcgl_zcql_info_history history(QStringLiteral("S1"));
        QCOMPARE(history.grid()->rowCount(), 1);
        QStringList shown;
        ModalRecorder modal([&](QDialog* d) {
            // Records the title, the default dates and whether fuzzy is the default, before
            // anything is changed.
            shown << d->windowTitle() << findWidget<QDateEdit>(d, "DTP1_gzrq")->date().toString(Qt::ISODate)
                  << findWidget<QDateEdit>(d, "DTP2_gzrq")->date().toString(Qt::ISODate)
                  << QString::number(findWidget<QRadioButton>(d, "Opt1")->isChecked());
            findWidget<QRadioButton>(d, exact ? "Opt2" : "Opt1")->setChecked(true);
            if (control == QLatin1String("Cmbzcmc")) {
                findWidget<QComboBox>(d, control)->setEditText(value);
            } else if (control.startsWith(QLatin1String("gzrq"))) {
                findWidget<QCheckBox>(d, "Check_gzrq")->setChecked(true);
                if (control.endsWith(QLatin1String("reversed")))
                    findWidget<QDateEdit>(d, "DTP1_gzrq")->setDate(QDate(2024, 4, 1));
            } else if (!control.isEmpty()) {
                // "column" and the operator after it
                const QString column = control.chopped(1);
                // For example, "dj>" gives the column dj and the operator ">".
                findWidget<QComboBox>(d, QStringLiteral("Cmbtj_") + column)->setCurrentText(control.right(1));
                findWidget<QLineEdit>(d, QStringLiteral("Edtvalue_") + column)->setText(value);
            }
            findWidget<QPushButton>(d, "SearchBtn")->click();
            // Returns the dialog's own result, as set by its search button.
            return d->result();
        });
        history.TBtnSearchClick();
        QCOMPARE(modal.opened, QStringList{"Tfrmzcgl_zcql_info_history_search"});
        // The default range runs from the first of the month to the fixed day.
        QCOMPARE(shown, (QStringList{"查询", "2024-03-01", "2024-03-31", "1"}));
        QCOMPARE(listed(history.grid(), "zcbh"), codes);
        QVERIFY(t.messages().texts().isEmpty());
        Clock::reset();
    }

    // 资产图片: an empty list, an archived asset without pictures, and one
    // with pictures, shown without add, modify and delete.
    void historyPictures() {
        TestDb t;
        insertCard(QStringLiteral("P1"), QStringLiteral("电脑"), QString(), QString(), QString());
        insertCard(QStringLiteral("P2"), QStringLiteral("空调"), QString(), QString(), QString());
        picture(QStringLiteral("P2"));
        // A history over an empty archive: the picture and export commands both refuse.
        Tfrmzcgl_zcql_info_history empty;
        empty.ToolButton1Click();
        empty.TBtnExportClick();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"表格内没有要查看图片的资产数据！", "没有要导出的清理历史资产数据！"}));
        dispose(QStringLiteral("P1"), QStringLiteral("QL202401150001"));
        dispose(QStringLiteral("P2"), QStringLiteral("QL202401150002"));
        // The picture right is removed. The picture view still opens, with its add, modify and
        // delete buttons all disabled.
        removeRight(QStringLiteral("zcgl_zctp"));
        Tfrmzcgl_zcql_info_history history;
        QStringList enabled;
        ModalRecorder modal([&](QDialog* d) {
            enabled << d->windowTitle();
            for (const char* b : {"TBtnAddPic", "TBtnEditPic", "TBtnDeletePic"})
                enabled << QString::number(findWidget<QToolButton>(d, b)->isEnabled());
            return int(QDialog::Rejected);
        });
        t.messages().clear();
        // Row 0 is P1, which has no pictures, so only a message is shown and no dialog opens.
        history.grid()->setCurrentRow(0);
        history.ToolButton1Click();
        QCOMPARE(t.messages().texts(), QStringList{"没有该资产的图片信息！"});
        QVERIFY(modal.opened.isEmpty());
        history.grid()->setCurrentRow(1);
        history.ToolButton1Click();
        QCOMPARE(enabled, (QStringList{"资产编号为“P2”的图片信息", "0", "0", "0"}));
        // The viewed code is left in the session as the selected key.
        QCOMPARE(Session().SelectedKey, QStringLiteral("P2"));
    }

    // Both vouchers print the rows listed; the designers test the file,
    // then their right.
    void vouchersAndDesigners() {
        TestDb t;
        installTemplates();
        insertCard(QStringLiteral("V1"), QStringLiteral("电脑"), QString(), QString(), QString());
        insertCard(QStringLiteral("V2"), QStringLiteral("空调"), QString(), QString(), QString());
        dispose(QStringLiteral("V1"), QStringLiteral("QL202401150001"));
        dispose(QStringLiteral("V2"), QStringLiteral("QL202401150002"));
        Tfrmzcgl_zcql_info list;
        // Filters the list to V2. Both vouchers must print V2's number and not V1's.
        list.applyFilter({QStringLiteral("zc_ql.zcbh=?"), {QStringLiteral("V2")}});
        for (int voucher : {0, 1}) {
            QStringList printed;
            ModalRecorder modal([&](QDialog* d) {
                if (auto* p = qobject_cast<ReportPreview*>(d))
                    for (int i = 0; i < p->prepared().pageCount(); ++i)
                        printed << p->prepared().texts(i);
                return int(QDialog::Rejected);
            });
            list.printVoucher(voucher);
            QVERIFY(printed.join(QLatin1Char('|')).contains(QStringLiteral("QL202401150002")));
            QVERIFY(!printed.join(QLatin1Char('|')).contains(QStringLiteral("QL202401150001")));
        }
        // Without the second designer's right, design(1) is refused while design(0) still opens.
        removeRight(QStringLiteral("zcgl_zcql_info_designer_two"));
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        list.design(1);
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
        list.design(0);
        QCOMPARE(modal.opened, QStringList{"TemplateDesigner"});
        // With the template file gone, design(0) reports the missing file by name.
        QFile::remove(PrintFromTemplate::templatePath(QStringLiteral("zcql")));
        list.design(0);
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("找不到报表文件“zcql.rmf”，重新安装软件可能会解决问题。"));
    }

    // Generated disposals: every record listed with its archived card, the
    // codes before the register's, so the asset-code rule and the day's
    // numbering go on after them.
    void generatedDisposalsAreListed() {
        TestDb t;
        Generator::Options o;
        o.assets = 50;
        o.disposed = 30;
        o.staff = 20;
        o.departments = 8;
        o.categories = 5;
        QString error;
        // Fills the test's data folder with 50 assets and 30 disposals, plus staff, departments
        // and categories.
        QVERIFY2(Generator::fill(t.dir() + QStringLiteral("/data"), o, &error), qPrintable(error));
        Tfrmzcgl_zcql_info list;
        QCOMPARE(list.grid()->rowCount(), 30);
        // The first row by number is the earliest number, with the first code.
        QCOMPARE(list.grid()->value(0, QStringLiteral("ql_id")).toString(), QStringLiteral("QL201601010001"));
        QCOMPARE(list.grid()->value(0, QStringLiteral("zcbh")).toString(), QStringLiteral("ZC00001"));
        Tfrmzcgl_zcql_info_history history;
        QCOMPARE(history.grid()->rowCount(), 30);
        // 50 register codes plus 30 archived ones make 80 codes, so the next is ZC00081 and
        // archived codes count as taken.
        QCOMPARE(AssetRules::NextAssetCode(), QStringLiteral("ZC00081"));
        // QL201601010031 follows the 30 generated numbers of that day.
        QCOMPARE(NextRecordNo(RecordNo::kind(QStringLiteral("QL")), QDate(2016, 1, 1)),
                 QStringLiteral("QL201601010031"));
    }

    // One archived card per code, whatever the letter case.
    void oneArchivedCardPerCode() {
        TestDb t;
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO qlzcinfo (zcbh) VALUES ('U1')"));
        try {
            // The archive itself refuses u1 beside U1 and raises DbError. QFAIL is reached only if
            // the insert succeeds.
            Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO qlzcinfo (zcbh) VALUES ('u1')"));
            QFAIL("a second archived card with one code was written");
        } catch (const DbError&) {
        }
        // The first card alone remains.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qlzcinfo")), 1);
    }
};

QTEST_MAIN(TestDisposedList)
#include "tst_disposedlist.moc"
