// Stored grid layouts: load, save with renumbered positions, rights of the
// asset grid, and the column-visibility editor of each key.
#include "core/share.h"
#include "db/schema.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/fieldviewset.h"
#include "register/gridlayout.h"
#include "widgets/datagrid.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {
// Returns the field names of g's columns in on-screen order. With visibleOnly it reads
// visibleColumns(); otherwise it reads columnsInGridOrder(), which the tests below show also holds
// hidden columns.
QStringList fieldsInGridOrder(const DataGrid& g, bool visibleOnly) {
    QStringList out;
    for (const GridColumn& c : visibleOnly ? g.visibleColumns() : g.columnsInGridOrder())
        out << c.field;
    return out;
}

// Reads every row caption of a list widget from top to bottom, so a whole list can be compared as
// one QStringList.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

// Selects, in the list, the item whose text equals each caption exactly; every caption must
// already be an item of the list.
void select(QListWidget* list, const QStringList& captions) {
    for (const QString& c : captions)
        list->findItems(c, Qt::MatchExactly).first()->setSelected(true);
}

// Sets one right column to 0 on the operator row of the current session's czy. The column name is
// spliced into the SQL text because it cannot be bound, while the czy value is bound as a
// parameter.
void revokeRight(QSqlDatabase db, const char* right) {
    Sql::exec(db, QStringLiteral("UPDATE operator SET %1=0 WHERE czy=?").arg(QString::fromLatin1(right)),
              {Session().CurrentCzy});
}
} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
  private slots:
    // The fieldshow rows of a key drive LoadGridLayout. index_id -1 puts wxfy ahead of every other
    // position, f_name and f_width become its caption and width, and is_show=0 hides ggxh without
    // dropping it as a column.
    void loadAppliesRowsInPositionOrder() {
        TestDb t;
        Sql::exec(
            t.db(),
            QStringLiteral("UPDATE fieldshow SET is_show=0 WHERE table_name='zcwx' AND field_name='ggxh'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE fieldshow SET index_id=-1, f_name='费用', f_width=120 "
                                         "WHERE table_name='zcwx' AND field_name='wxfy'"));
        DataGrid g;
        QVERIFY(LoadGridLayout(&g, QStringLiteral("zcwx")));
        QCOMPARE(g.layoutKey(), QStringLiteral("zcwx"));
        const QList<GridColumn> cols = g.columnsInGridOrder();
        // The column count matches the schema's layout columns, so a row with is_show=0 still
        // yields a column.
        QCOMPARE(cols.size(), Schema::layoutColumns(QStringLiteral("zcwx")).size());
        QCOMPARE(cols.first().field, QStringLiteral("wxfy"));
        QCOMPARE(cols.first().caption, QStringLiteral("费用"));
        QCOMPARE(cols.first().width, 120);
        QVERIFY(!fieldsInGridOrder(g, true).contains(QStringLiteral("ggxh")));
        QVERIFY(fieldsInGridOrder(g, false).contains(QStringLiteral("ggxh")));
    }

    // Loading a layout onto a grid that already holds a result set must also apply the key's
    // footer sums, alignments and display formats to the open rows.
    void loadSetsTheKeysFormatsAndSums() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO zcinfo (zcbh, zdysz1, jczl) VALUES ('A', 15000, 50000), "
                                 "('B', 25000, 0)"));
        DataGrid g;
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        QVERIFY(LoadGridLayout(&g, QStringLiteral("zcinfo"))); // on the open list
        // The footer sums zdysz1 over both rows: 15000 + 25000 = 40000, expected as 4.00. jczl
        // 50000 is expected as 5.00%. Both expected texts equal the raw value divided by 10000,
        // with two decimals.
        QCOMPARE(g.footerText(QStringLiteral("zdysz1")), QStringLiteral("4.00"));
        QCOMPARE(g.model()->alignment(QStringLiteral("zdysz1")), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(g.model()->displayText(QStringLiteral("jczl"), 50000), QStringLiteral("5.00%"));
    }

    // Saving writes the grid's current order, widths and hidden flags, and a fresh load must give
    // back the same order.
    void saveRenumbersEveryRowAndReloadsTheSame() {
        TestDb t;
        DataGrid g;
        QVERIFY(LoadGridLayout(&g, QStringLiteral("zcinfo")));
        QHeaderView* h = g.view()->horizontalHeader();
        const int yz = g.model()->columnOf(QStringLiteral("yz"));
        // moveSection takes visual indexes, so visualIndex(yz) finds where yz is now and moves it
        // to visual slot 0. resizeSection takes the logical index yz.
        h->moveSection(h->visualIndex(yz), 0);
        h->resizeSection(yz, 140);
        g.view()->setColumnHidden(g.model()->columnOf(QStringLiteral("bz")), true);
        // The order is captured before saving and includes the hidden bz column. Reloading must
        // reproduce it exactly.
        const QStringList order = fieldsInGridOrder(g, false);
        QVERIFY(SaveGridLayout(&g, QStringLiteral("zcinfo")));
        QCOMPARE(t.messages().lastText(), QStringLiteral("固定资产管理表格属性保存成功！"));
        // Every row has its own position, hidden ones too.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT index_id) FROM fieldshow "
                                                   "WHERE table_name='zcinfo'")),
                 qint64(order.size()));
        // After the move, yz is first in grid order. The row with index_id=0 carrying width 140
        // shows that positions are renumbered from 0 in visual order.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT f_width FROM fieldshow WHERE table_name='zcinfo' "
                                                    "AND index_id=0"))
                     .toInt(),
                 140);
        // A new grid reads only from fieldshow, so matching order proves the saved rows alone
        // rebuild the layout.
        DataGrid again;
        QVERIFY(LoadGridLayout(&again, QStringLiteral("zcinfo")));
        QCOMPARE(fieldsInGridOrder(again, false), order);
        // Other keys are untouched.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT COUNT(*) FROM fieldshow WHERE table_name='zcwx' "
                                                   "AND index_id=0 AND field_name='zcbh'")),
                 qint64(1));
    }

    // The zcinfo asset grid checks the operator's grid rights, while zcql checks none.
    void assetGridAsksRights_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zcinfo") << QStringLiteral("zcinfo") << true;
        QTest::newRow("zcql asks none") << QStringLiteral("zcql") << false;
    }
    // With both grid rights cleared, a resized first section is saved only for the key that does
    // not check rights. EditGridLayout returns false in both rows: through refusal for zcinfo, and
    // for zcql because the recorder rejects the dialog.
    void assetGridAsksRights() {
        QFETCH(QString, key);
        QFETCH(bool, refused);
        TestDb t;
        revokeRight(t.db(), "xtgl_savegrid");
        revokeRight(t.db(), "xtgl_setgrid");
        DataGrid g;
        QVERIFY(LoadGridLayout(&g, key));
        g.view()->horizontalHeader()->resizeSection(0, 222);
        // Every modal dialog opened during the test is recorded by class name and answered with
        // Rejected.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        QCOMPARE(SaveGridLayout(&g, key), !refused);
        QCOMPARE(EditGridLayout(&g, key), false);
        if (refused) {
            // Two identical refusal messages appear, one from saving and one from editing, and the
            // refusal comes before any dialog opens.
            QCOMPARE(t.messages().texts(), QStringList(2, QStringLiteral("对不起，您没有这个权限！")));
            QVERIFY(modal.opened.isEmpty());
        } else {
            QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmqlzcfieldviewset")});
        }
        // The count runs over all keys. Width 222 exists only when the save went through, so it is
        // 0 for zcinfo and 1 for zcql.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT COUNT(*) FROM fieldshow WHERE f_width=222")),
                 qint64(refused ? 0 : 1));
    }

    // Adds one row per key from Schema::layoutKeys, so every key's editor is checked.
    void mandatoryCaptionCannotBeHidden_data() {
        QTest::addColumn<QString>("key");
        for (const QString& k : Schema::layoutKeys())
            QTest::newRow(qPrintable(k)) << k;
    }
    // Selecting one mandatory caption together with an optional one and pressing BitBtn2 refuses
    // the whole hide. The key's own warning appears, and the shown list keeps every item,
    // including the optional one.
    void mandatoryCaptionCannotBeHidden() {
        QFETCH(QString, key);
        TestDb t;
        const GridLayoutKey* k = gridLayoutKey(key);
        QVERIFY(k);
        Tfrmfieldviewset ed(*k);
        auto* shown = findWidget<QListWidget>(&ed, QStringLiteral("ListBox1"));
        // Every mandatory caption is one of the key's columns.
        for (const QString& m : k->mandatory)
            QVERIFY2(!shown->findItems(m, Qt::MatchExactly).isEmpty(), qPrintable(m));
        const QStringList before = texts(shown);
        QString optional;
        // optional ends up as the last caption in the list that is not mandatory.
        for (const QString& c : before)
            if (!k->mandatory.contains(c)) optional = c;
        select(shown, {k->mandatory.first(), optional});
        findWidget<QPushButton>(&ed, QStringLiteral("BitBtn2"))->click();
        // The caption and warning icon are checked as well as the text, since other refusals in
        // this file use a different caption.
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(t.messages().lastText(), k->mandatoryMessage);
        QCOMPARE(texts(shown), before);
    }

    // One BitBtn2 click hides all selected optional columns at once, and Btnok then writes and
    // applies the result. Fifteen columns, the ones left unselected, stay visible both in the grid
    // and in fieldshow.
    void hidingEveryOptionalColumnShowsAtOnce() {
        TestDb t;
        DataGrid g;
        QVERIFY(LoadGridLayout(&g, QStringLiteral("zcinfo")));
        ModalRecorder modal([](QDialog* d) {
            auto* shown = findWidget<QListWidget>(d, QStringLiteral("ListBox1"));
            const GridLayoutKey* k = gridLayoutKey(QStringLiteral("zcinfo"));
            for (int r = 0; r < shown->count(); ++r)
                shown->item(r)->setSelected(!k->mandatory.contains(shown->item(r)->text()));
            findWidget<QPushButton>(d, QStringLiteral("BitBtn2"))->click();
            findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
            // Returns the result that Btnok set, so EditGridLayout sees an accepted dialog.
            return d->result();
        });
        QVERIFY(EditGridLayout(&g, QStringLiteral("zcinfo")));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcglfieldviewset")});
        QCOMPARE(t.messages().lastText(), QStringLiteral("固定资产管理表格显示字段显示设置成功！"));
        QCOMPARE(g.visibleColumns().size(), 15);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT COUNT(*) FROM fieldshow WHERE table_name='zcinfo' "
                                                   "AND is_show=1")),
                 qint64(15));
    }

    // Checked items of the hidden list move via BitBtn1 to the end of the shown list in reverse of
    // their checked order. Items 0 and 1 are checked, so item 1 comes before item 0, and the
    // unchecked item stays hidden.
    void checkedHiddenColumnsReturnInReverse() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE fieldshow SET is_show=0 WHERE table_name='zcwx' "
                                         "AND field_name IN ('ggxh','sybm','bz')"));
        Tfrmfieldviewset ed(*gridLayoutKey(QStringLiteral("zcwx")));
        auto* shown = findWidget<QListWidget>(&ed, QStringLiteral("ListBox1"));
        auto* hidden = findWidget<QListWidget>(&ed, QStringLiteral("CheckList"));
        QCOMPARE(texts(hidden), (QStringList{"规格型号", "使用部门", "备注"}));
        hidden->item(0)->setCheckState(Qt::Checked);
        hidden->item(1)->setCheckState(Qt::Checked);
        findWidget<QPushButton>(&ed, QStringLiteral("BitBtn1"))->click();
        // mid(count - 2) takes the last two captions of the shown list, where the returned items
        // land.
        QCOMPARE(texts(shown).mid(shown->count() - 2), (QStringList{"使用部门", "规格型号"}));
        QCOMPARE(texts(hidden), QStringList{"备注"});
        // Cancel writes nothing.
        findWidget<QPushButton>(&ed, QStringLiteral("Btnclose"))->click();
        // Btnclose discards the edits, so all three is_show=0 rows remain in the database.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT COUNT(*) FROM fieldshow WHERE table_name='zcwx' "
                                                   "AND is_show=0")),
                 qint64(3));
    }

    // Three ways of acting on empty lists. The "check all" row calls setAllChecked directly
    // instead of a button and expects the same message as the show button.
    void emptyListsRefuse_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("hide") << QStringLiteral("BitBtn2") << QStringLiteral("没有选择已显示的字段！");
        QTest::newRow("show") << QStringLiteral("BitBtn1") << QStringLiteral("没有待选的不显示字段！");
        QTest::newRow("check all") << QString() << QStringLiteral("没有待选的不显示字段！");
    }
    // Each path produces exactly one message, under a different caption from the mandatory-column
    // warning.
    void emptyListsRefuse() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb t;
        // An editor whose shown list is empty (no mandatory columns apply) and
        // whose hidden list is empty too.
        Sql::exec(t.db(), QStringLiteral("DELETE FROM fieldshow WHERE table_name='zcjc'"));
        // With every zcjc row deleted, both lists of the editor open empty.
        Tfrmfieldviewset ed(*gridLayoutKey(QStringLiteral("zcjc")));
        if (button.isEmpty())
            ed.setAllChecked(true);
        else
            findWidget<QPushButton>(&ed, button)->click();
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
