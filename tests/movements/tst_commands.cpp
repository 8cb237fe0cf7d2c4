// The main window's entries of transfer, repair and disposal: enabled, run
// through the one dispatch routine (list test, right, then the command's
// own steps) from the menu, the toolbar and the asset grid's popup alike.
#include "admin/operators.h"
#include "core/share.h"
#include "movementfixture.h"
#include "movements/batchforms.h"
#include "movements/historylist.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/zcgl_zcdb.h"
#include "movements/zcgl_zcgh.h"
#include "movements/zcgl_zcjc.h"
#include "movements/zcgl_zcql.h"
#include "movements/zcwx.h"
#include "register/assetlist.h"
#include "register/zcgl_batch_editzc.h"
#include "shell/main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>

#include <memory>

// Tests how the main window dispatches the movement commands: enabled state, message order,
// rights, batch questions, Ctrl+click selection, shared shortcuts, and the layout and labelling of
// each form.
class TestCommands : public QObject {
    Q_OBJECT
  private slots:
    // Every listed entry must be enabled on a fresh database with the default operator.
    void entriesEnabled_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        for (const char* e :
             {"Menu_zcgl_zcql", "TBtn_zcql", "pop_Zc_QL", "Menu_zcgl_zcdb", "pop_Zc_DB", "Menu_zcgl_zcwx",
              "TBtn_zcwx", "pop_Zc_WX", "Menu_zcgl_zcdb_info", "Menu_zcgl_zcwx_info", "Menu_zcgl_zczjgl",
              "Menu_zcgl_zcpd", "Menu_zcgl_hireout", "TBtn_zcjc", "pop_Zc_JC", "Menu_zcgl_zcql_info"})
            QTest::newRow(e) << QString::fromLatin1(e) << true;
    }
    // entry() looks the action up by objectName; the window need not be shown.
    void entriesEnabled() {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        TestDb t;
        TfrmMain w;
        QCOMPARE(w.entry(entry)->isEnabled(), enabled);
    }

    // Every entry of the menu, the toolbar and the asset grid's popup: the
    // list test before the right for disposal, lending, transfer and repair,
    // the right alone for the others, the batch question with several
    // selected rows, and F8–F12 pressed in the main window.
    void dispatchOrder_data() {
        QTest::addColumn<QString>("entry"); // an entry's objectName, or a key pressed
        QTest::addColumn<int>("rows");      // cards listed; two or more are all selected
        QTest::addColumn<QString>("revoked");
        QTest::addColumn<bool>("answerNo");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("opened");
        // An empty revoked column means every right is kept, and an empty opened means no dialog
        // may open. answerNo makes the batch question get a No.
        const auto row = [](const char* name, const char* entry, int rows, const char* revoked,
                            const QStringList& messages, const char* opened, bool answerNo = false) {
            QTest::newRow(name) << QString::fromLatin1(entry) << rows << QString::fromLatin1(revoked)
                                << answerNo << messages << QString::fromLatin1(opened);
        };
        const QString refused = QStringLiteral("对不起，您没有这个权限！");
        // Disposal.
        row("disposal, empty list, no right", "pop_Zc_QL", 0, "zcgl_zcql", {"表格内没有准备要清理的资产！"},
            "");
        row("disposal, no right", "TBtn_zcql", 1, "zcgl_zcql", {refused}, "");
        row("disposal", "Menu_zcgl_zcql", 1, "", {}, "Tfrmzcgl_zcql");
        // Two selected rows bring the batch question with its count. The batch form opens only
        // after the answer, and with answerNo nothing opens.
        row("disposal, two selected", "pop_Zc_QL", 2, "",
            {"确实要批量清理表格中选中的这些资产吗？  (共计：2条)"}, "Tfrmzcgl_zcql_batch");
        row("disposal, F8", "F8", 1, "", {}, "Tfrmzcgl_zcql");
        // Lending.
        row("lending, empty list", "TBtn_zcjc", 0, "", {"表格内没有准备要借出的资产！"}, "");
        row("lending, empty list, no right, F9", "F9", 0, "zcgl_zcjc", {"表格内没有准备要借出的资产！"}, "");
        row("lending, no right", "pop_Zc_JC", 1, "zcgl_zcjc", {refused}, "");
        row("lending", "Menu_zcgl_hireout", 1, "", {}, "Tfrmzcgl_zcjc");
        row("lending, F9", "F9", 1, "", {}, "Tfrmzcgl_zcjc");
        row("lending, two selected", "pop_Zc_JC", 2, "",
            {"确实要批量借出表格中选中的这些资产吗？  (共计：2条)"}, "Tfrmzcgl_zcjc_batch");
        row("lending, two selected, answered no", "TBtn_zcjc", 2, "",
            {"确实要批量借出表格中选中的这些资产吗？  (共计：2条)"}, "", true);
        row("lending, two selected, no right", "Menu_zcgl_hireout", 2, "zcgl_zcjc", {refused}, "");
        // Return: no list test.
        row("return, empty list", "Menu_zcgl_return", 0, "", {}, "Tfrmzcgl_zcgh");
        row("return, empty list, F10", "F10", 0, "", {}, "Tfrmzcgl_zcgh");
        row("return, toolbar", "TBtn_zcgh", 1, "", {}, "Tfrmzcgl_zcgh");
        row("return, popup", "pop_Zc_GH", 0, "", {}, "Tfrmzcgl_zcgh");
        row("return, no right", "Menu_zcgl_return", 1, "zcgl_zcgh", {refused}, "");
        // Transfer.
        row("transfer, empty list", "pop_Zc_DB", 0, "", {"表格内没有准备要调拨的资产！"}, "");
        row("transfer, empty list, no right", "Menu_zcgl_zcdb", 0, "zcgl_zcdb",
            {"表格内没有准备要调拨的资产！"}, "");
        row("transfer, no right", "pop_Zc_DB", 1, "zcgl_zcdb", {refused}, "");
        row("transfer", "Menu_zcgl_zcdb", 1, "", {}, "Tfrmzcgl_zcdb");
        row("transfer, F11", "F11", 1, "", {}, "Tfrmzcgl_zcdb");
        row("transfer, two selected", "Menu_zcgl_zcdb", 2, "",
            {"确实要批量调拨表格中选中的这些资产吗？  (共计：2条)"}, "Tfrmzcgl_zcdb_batch");
        // Repair: the current row whatever is selected.
        row("repair, empty list", "TBtn_zcwx", 0, "", {"表格内没有要进行维修登记的资产！"}, "");
        row("repair, empty list, no right", "Menu_zcgl_zcwx", 0, "zcgl_zcwx",
            {"表格内没有要进行维修登记的资产！"}, "");
        row("repair, no right", "pop_Zc_WX", 1, "zcgl_zcwx", {refused}, "");
        row("repair", "Menu_zcgl_zcwx", 1, "", {}, "Tfrmzcwx");
        row("repair, F12", "F12", 1, "", {}, "Tfrmzcwx");
        // Repair never asks the batch question; a selection of two still opens the single form.
        row("repair, two selected", "pop_Zc_WX", 2, "", {}, "Tfrmzcwx");
        // The lists, depreciation and stocktaking: the right only, also with
        // an empty register.
        row("disposal list, empty register", "Menu_zcgl_zcql_info", 0, "", {}, "Tfrmzcgl_zcql_info");
        row("disposal list, no right", "Menu_zcgl_zcql_info", 1, "zcgl_zcql_info", {refused}, "");
        row("lending list", "Menu_zcgl_hireout_info", 0, "", {}, "Tfrmzcgl_zcjc_info");
        row("lending list, no right", "Menu_zcgl_hireout_info", 1, "zcgl_zcjc_info", {refused}, "");
        row("return list", "Menu_zcgl_return_info", 0, "", {}, "Tfrmzcgl_zcgh_info");
        // The lists are refused on the right alone, even with an empty register, because no list
        // test comes first.
        row("return list, no right", "Menu_zcgl_return_info", 0, "zcgl_zcgh_info", {refused}, "");
        row("transfer list, empty register", "Menu_zcgl_zcdb_info", 0, "", {}, "Tfrmzcgl_zcdb_info");
        row("transfer list, no right", "Menu_zcgl_zcdb_info", 1, "zcgl_zcdb_info", {refused}, "");
        row("repair list", "Menu_zcgl_zcwx_info", 0, "", {}, "Tfrmzcwx_info");
        row("repair list, no right", "Menu_zcgl_zcwx_info", 0, "zcgl_zcwx_info", {refused}, "");
        row("depreciation", "Menu_zcgl_zczjgl", 0, "", {}, "frmzcgl_zczjgl");
        row("depreciation, toolbar", "TBtn_zcjtzj", 0, "", {}, "frmzcgl_zczjgl");
        row("depreciation, popup", "pop_Zc_ZheJiu", 0, "", {}, "frmzcgl_zczjgl");
        row("depreciation, no right", "Menu_zcgl_zczjgl", 1, "zcgl_zczj", {refused}, "");
        row("stocktaking", "pop_Zc_PD", 0, "", {}, "frmzcpd");
        row("stocktaking, no right", "Menu_zcgl_zcpd", 1, "zcgl_zcpd", {refused}, "");
    }
    void dispatchOrder() {
        QFETCH(QString, entry);
        QFETCH(int, rows);
        QFETCH(QString, revoked);
        QFETCH(bool, answerNo);
        QFETCH(QStringList, messages);
        QFETCH(QString, opened);
        TestDb t;
        QStringList codes;
        // Cards A1…An are inserted, so "A1" is row 0 of the list.
        for (int i = 1; i <= rows; ++i) {
            codes << QStringLiteral("A%1").arg(i);
            insertCard(codes.last(), QStringLiteral("电脑"), QStringLiteral("财务部"), QStringLiteral("一楼"),
                       QStringLiteral("王五"));
        }
        // The right is removed from every operator row.
        if (!revoked.isEmpty()) removeRight(revoked);
        if (answerNo) t.messages().answerNo();
        TfrmMain w;
        const bool key = entry.startsWith(QLatin1Char('F'));
        // Function keys need the window shown and active; a triggered action does not.
        if (key) QVERIFY(showUnlocked(w));
        QVERIFY(AssetList::showAll(w.assetGrid()));
        // With two or more cards all rows are selected, with the first one current; otherwise row
        // 0 is made current.
        if (rows > 1)
            selectInOrder(*w.assetGrid(), codes.first(), codes);
        else
            w.assetGrid()->setCurrentRow(0);
        QString shownCode;
        // Every dialog is rejected at once; the asset code from Edtzcbh is captured if the dialog
        // has that field.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"))) shownCode = e->text();
            return int(QDialog::Rejected);
        });
        if (key) {
            w.assetGrid()->view()->setFocus();
            // For example, "F11" gives Key_F1 + 10, which is Key_F11, because Qt numbers F1 to F35
            // consecutively.
            QTest::keyClick(&w, Qt::Key(Qt::Key_F1 + entry.mid(1).toInt() - 1));
        } else {
            w.entry(entry)->trigger();
        }
        QCOMPARE(t.messages().texts(), messages);
        QCOMPARE(modal.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // A single form shows the current row.
        if (rows == 1 && !opened.endsWith(QLatin1String("_info")) &&
            opened.startsWith(QLatin1String("Tfrmzc")) && opened != QLatin1String("Tfrmzcgl_zcgh"))
            QCOMPARE(shownCode, QStringLiteral("A1"));
        // A batch staged from the selection clears it.
        if (opened.endsWith(QLatin1String("_batch"))) QVERIFY(w.assetGrid()->selectedRows().size() <= 1);
    }

    // The row the list shows current at start is no choice of the user's:
    // two rows Ctrl+clicked through the view (the current one scrolled out of
    // sight first) are exactly the rows 删除资产 deletes, 批量修改资产 edits
    // and the batch lending, transfer and disposal stage, each question
    // counting two; without a click 删除资产 takes the current row alone.
    void ctrlClicksSelectExactlyThoseRows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("question");
        QTest::newRow("delete") << "pop_DeleteZc" << true << "确实要删除选择中的这些资产资料吗？  (共：2条)";
        // Without clicks, delete asks about the current card A01 alone.
        QTest::newRow("delete, no click") << "pop_DeleteZc" << false << "确实要删除该资产资料(编号：A01";
        QTest::newRow("batch edit") << "pop_BatchEditZc" << true
                                    << "确实要批量修改表格中选中的这些资产吗？  (共计：2条)";
        QTest::newRow("lending") << "pop_Zc_JC" << true
                                 << "确实要批量借出表格中选中的这些资产吗？  (共计：2条)";
        QTest::newRow("transfer") << "pop_Zc_DB" << true
                                  << "确实要批量调拨表格中选中的这些资产吗？  (共计：2条)";
        QTest::newRow("disposal") << "pop_Zc_QL" << true
                                  << "确实要批量清理表格中选中的这些资产吗？  (共计：2条)";
    }
    void ctrlClicksSelectExactlyThoseRows() {
        QFETCH(QString, entry);
        QFETCH(bool, click);
        QFETCH(QString, question);
        TestDb t;
        QStringList all;
        // The codes are padded to two digits (A01…A40), so sorting by zcbh matches the order of
        // insertion.
        for (int i = 1; i <= 40; ++i) {
            all << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
            insertCard(all.last(), QStringLiteral("电脑"), QStringLiteral("财务部"), QStringLiteral("一楼"),
                       QStringLiteral("王五"));
        }
        TfrmMain w;
        QVERIFY(showUnlocked(w));
        DataGrid* grid = w.assetGrid();
        QVERIFY(AssetList::showAll(grid));
        QCOMPARE(grid->currentRow(), 0);
        // At start, row 0 is both current and selected.
        QCOMPARE(grid->selectedRows(), QList<int>{0}); // shown selected
        const QStringList picked{QStringLiteral("A19"), QStringLiteral("A21")};
        if (click) {
            QTableView* view = grid->view();
            // A19 is scrolled to the top, which pushes row 0 out of sight; A19 and A21 must then
            // both lie inside the viewport.
            view->scrollTo(grid->model()->index(rowOfCode(*grid, picked.first()), 1),
                           QAbstractItemView::PositionAtTop);
            for (const QString& code : picked) {
                const QRect cell = view->visualRect(grid->model()->index(rowOfCode(*grid, code), 1));
                QVERIFY2(view->viewport()->rect().contains(cell.center()), qPrintable(code));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
            }
        }
        QStringList acted;
        // The acted-on codes come either from the batch edit dialog's codes() or from every cell
        // starting with 'A' in a dialog's ListView1 tree.
        ModalRecorder modals([&acted](QDialog* d) {
            if (auto* edit = qobject_cast<Tfrmzcgl_batch_editzc*>(d)) acted = edit->codes();
            if (auto* list = d->findChild<QTreeWidget*>(QStringLiteral("ListView1")))
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    for (int c = 0; c < list->columnCount(); ++c)
                        if (list->topLevelItem(i)->text(c).startsWith(QLatin1Char('A')))
                            acted << list->topLevelItem(i)->text(c);
            return int(QDialog::Rejected);
        });
        // A Yes is given so the command proceeds past its question to the deletion or the dialog.
        t.messages().answerYes();
        w.entry(entry)->trigger();
        QVERIFY(!t.messages().messages.isEmpty());
        QVERIFY2(t.messages().messages.first().text.startsWith(question),
                 qPrintable(t.messages().messages.first().text));
        // Deletion is checked in the database: exactly the gone codes are missing and all others
        // remain.
        if (entry == QLatin1String("pop_DeleteZc")) {
            const QStringList gone = click ? picked : QStringList{all.first()};
            QStringList left = all;
            for (const QString& code : gone)
                left.removeOne(code);
            QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh")), left);
        } else {
            acted.sort();
            QCOMPARE(acted, picked);
        }
    }

    // F8 to F12 stand on the menu items and on the grid's popup items alike.
    void functionKeys_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("key");
        QTest::newRow("disposal") << "Menu_zcgl_zcql"
                                  << "pop_Zc_QL"
                                  << "F8";
        QTest::newRow("lending") << "Menu_zcgl_hireout"
                                 << "pop_Zc_JC"
                                 << "F9";
        QTest::newRow("return") << "Menu_zcgl_return"
                                << "pop_Zc_GH"
                                << "F10";
        QTest::newRow("transfer") << "Menu_zcgl_zcdb"
                                  << "pop_Zc_DB"
                                  << "F11";
        QTest::newRow("repair") << "Menu_zcgl_zcwx"
                                << "pop_Zc_WX"
                                << "F12";
    }
    void functionKeys() {
        QFETCH(QString, menu);
        QFETCH(QString, popup);
        QFETCH(QString, key);
        TestDb t;
        TfrmMain w;
        // The menu item and the popup item carry the same key and the same text.
        QCOMPARE(w.entry(menu)->shortcut(), QKeySequence(key));
        QCOMPARE(w.entry(popup)->shortcut(), QKeySequence(key));
        QCOMPARE(w.entry(popup)->text(), w.entry(menu)->text());
    }

    // Every window of these commands shows whole on a 1366×768 screen, each
    // input has a caption as buddy (or an accessible name), and no two
    // controls of a window share a mnemonic.
    void formsFitAndNameTheirInputs_data() {
        // The rows pass an index into the switch below. The names serve only as row names, so
        // their order must follow the cases.
        QTest::addColumn<int>("form");
        const char* names[] = {"Tfrmzcgl_zcdb",       "Tfrmzcgl_zcql",       "Tfrmzcwx",
                               "Tfrmzcgl_zcql_batch", "Tfrmzcgl_zcdb_batch", "Tfrmzcgl_zcdb_info",
                               "Tfrmzcwx_info",       "Tfrmzcgl_zcjc",       "Tfrmzcgl_zcjc_hirehistory",
                               "Tfrmzcgl_zcgh",       "Tfrmzcgl_zcjc_info",  "Tfrmzcgl_zcgh_info",
                               "Tfrmzcgl_zcjc_batch"};
        // Thirteen names: index 12 reaches the default case, the batch lending form.
        for (int i = 0; i < 13; ++i)
            QTest::newRow(names[i]) << i;
    }
    void formsFitAndNameTheirInputs() {
        QFETCH(int, form);
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        // The forms built from the grid read card A1 from its current row.
        assets.setCurrentRow(0);
        std::unique_ptr<QDialog> d;
        switch (form) {
        case 0:
            d = std::make_unique<Tfrmzcgl_zcdb>(MovementMode::New, &assets);
            break;
        case 1:
            d = std::make_unique<Tfrmzcgl_zcql>(&assets);
            break;
        case 2:
            d = std::make_unique<Tfrmzcwx>(MovementMode::New, &assets);
            break;
        case 3:
            d = std::make_unique<Tfrmzcgl_zcql_batch>(&assets);
            break;
        case 4:
            d = std::make_unique<Tfrmzcgl_zcdb_batch>(&assets);
            break;
        case 5:
            d = std::make_unique<Tfrmzcgl_zcdb_info>();
            break;
        case 6:
            d = std::make_unique<Tfrmzcwx_info>();
            break;
        case 7:
            d = std::make_unique<Tfrmzcgl_zcjc>(MovementMode::New, &assets);
            break;
        case 8:
            d = std::make_unique<Tfrmzcgl_zcjc_hirehistory>(QStringLiteral("A1"));
            break;
        case 9:
            d = std::make_unique<Tfrmzcgl_zcgh>();
            break;
        case 10:
            d = std::make_unique<Tfrmzcgl_zcjc_info>();
            break;
        case 11:
            d = std::make_unique<Tfrmzcgl_zcgh_info>();
            break;
        default:
            d = std::make_unique<Tfrmzcgl_zcjc_batch>();
            break;
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QSize frame = d->frameGeometry().size();
        // The frame must fit within 1366 pixels of width and 728 pixels of height.
        QVERIFY2(frame.width() <= 1366 && frame.height() <= 768 - 40,
                 qPrintable(QStringLiteral("%1×%2").arg(frame.width()).arg(frame.height())));
        QSet<QWidget*> buddies;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->buddy()) buddies.insert(l->buddy());
        // Inputs are line edits that are not inside a combo box or spin box (those editors are the
        // box's own), plus combo boxes, date edits and tree widgets.
        QList<QWidget*> inputs;
        for (QWidget* w : d->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                 !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) ||
                qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) || qobject_cast<QTreeWidget*>(w))
                inputs << w;
        // Each input needs a label naming it as buddy or an accessible name; the grid view named
        // gridView is exempt.
        for (QWidget* w : inputs)
            QVERIFY2(buddies.contains(w) || !w->accessibleName().isEmpty() ||
                         w->objectName() == QLatin1String("gridView"),
                     qPrintable(w->objectName()));
        // The character after the first '&' in a visible button or label is taken, upper-cased so
        // that a and A clash.
        QStringList keys;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            const int amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < text.size() && w->isVisibleTo(d.get()))
                keys << text.mid(amp + 1, 1).toUpper();
        }
        // Duplicates collapse in the set, so any shared mnemonic makes its size smaller than the
        // list's.
        const QSet<QString> unique(keys.begin(), keys.end());
        QCOMPARE(unique.size(), keys.size());
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
