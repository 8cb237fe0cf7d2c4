// The custom-lists form: four lists on four tabs, each with its own dialog.
#include "basedata/dict_set_add.h"
#include "basedata/dictlist.h"
#include "basedata/listgrid.h"
#include "basedata/zdszrules.h"
#include "basedata/zdylbset.h"
#include "db/sql.h"
#include "fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {
void insert(TestDb& t, int list, const QString& value) {
    // Both %1 take the list number, so list 3 means table zdy3 and its column zdy3.
    Sql::exec(t.db(), QStringLiteral("INSERT INTO zdy%1(zdy%1) VALUES(?)").arg(list), {value});
}
QString footer(Tfrmzdylbset& form, int list) {
    // Each list's grid is named DBGridEh plus its number, 1 to 4.
    return findWidget<ListGrid>(&form, QStringLiteral("DBGridEh%1").arg(list))->footerText();
}
// A modal handler that types each text in turn into the dialog and saves.
std::function<int(QDialog*)> typing(const QStringList& texts) {
    // texts is captured by value so the handler does not depend on the caller's list. Each text
    // goes into the dialog's first line edit and is saved, with the same dialog used for every
    // save.
    return [texts](QDialog* d) {
        auto* dialog = qobject_cast<Tfrmdict_set_add*>(d);
        for (const QString& text : texts) {
            d->findChildren<QLineEdit*>().value(0)->setText(text);
            dialog->BtnSaveClick();
        }
        return d->result();
    };
}
} // namespace

class TestZdylbSet : public QObject {
    Q_OBJECT
  private slots:
    void tabsLoadWhenSelected() {
        TestDb t;
        insert(t, 1, QStringLiteral("甲"));
        insert(t, 3, QStringLiteral("丙"));
        insert(t, 3, QStringLiteral("丁"));
        Tfrmzdylbset form;
        // The first tab is current on opening, and its list is loaded.
        QCOMPARE(form.pages()->currentIndex(), 0);
        QCOMPARE(footer(form, 1), QStringLiteral("共1条记录"));
        QVERIFY(!form.panel(3)->grid()->model()->hasQuery()); // not loaded yet
        // Tab index 2 holds list 3: tabs count from 0, lists from 1.
        form.pages()->setCurrentIndex(2);
        QCOMPARE(footer(form, 3), QStringLiteral("共2条记录"));
        QCOMPARE(form.panel(3)->grid()->shownValues(),
                 QStringList({QStringLiteral("丙"), QStringLiteral("丁")}));
        // This row is inserted while the form is open; it shows only because selecting the tab
        // again queries the list anew.
        insert(t, 1, QStringLiteral("乙"));
        form.pages()->setCurrentIndex(0);
        QCOMPARE(form.panel(1)->grid()->shownValues(),
                 QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    }

    void addUpdatesOnlyItsOwnFooter() {
        TestDb t;
        insert(t, 1, QStringLiteral("同名"));
        Tfrmzdylbset form;
        // Tab index 3 is list 4.
        form.pages()->setCurrentIndex(3);
        // One dialog saves twice: 同名, already in list 1, and 另一个.
        ModalRecorder modal(typing({QStringLiteral("同名"), QStringLiteral("另一个")}));
        findWidget<QToolButton>(&form, QStringLiteral("TBtnAdd_4"))->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzdylb_4_add")});
        // The same value may stand in two lists.
        QCOMPARE(t.messages().texts(), QStringList(2, QStringLiteral("保存成功！")));
        QCOMPARE(footer(form, 4), QStringLiteral("共2条记录"));
        // List 1's footer is untouched.
        QCOMPARE(footer(form, 1), QStringLiteral("共1条记录"));
    }

    void listOneDuplicateMessages() {
        TestDb t;
        insert(t, 1, QStringLiteral("A"));
        insert(t, 1, QStringLiteral("B"));
        Tfrmzdylbset form;
        ModalRecorder modal(typing({QStringLiteral("A")}));
        findWidget<QToolButton>(&form, QStringLiteral("TBtnModify_1"))
            ->click();                                                   // modifies "A", the first row
        QCOMPARE(t.messages().lastText(), QStringLiteral("修改成功！")); // unchanged: no duplicate test
        // Row 1 holds B.
        form.panel(1)->grid()->setCurrentRow(1);
        findWidget<QToolButton>(&form, QStringLiteral("TBtnModify_1"))->click(); // "B" -> "A"
        // The modify and add refusals word the list name differently.
        QCOMPARE(t.messages().lastText(), QStringLiteral("自定义一字段名称重复，请检查！"));
        findWidget<QToolButton>(&form, QStringLiteral("TBtnAdd_1"))->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("自定义列表一字段名称重复，请检查！"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        // One dialog class serves both add and modify for list 1, so all three openings record the
        // same name.
        QCOMPARE(modal.opened,
                 QStringList({QStringLiteral("Tfrmzdylb_1_add"), QStringLiteral("Tfrmzdylb_1_add"),
                              QStringLiteral("Tfrmzdylb_1_add")}));
    }

    void emptyTabMessages() {
        TestDb t;
        Tfrmzdylbset form;
        form.pages()->setCurrentIndex(1);
        ModalRecorder modal;
        // On the empty list 2, each of the three buttons refuses with its own message naming the
        // list.
        for (const char* b : {"TBtnModify_2", "TBtnDelete_2", "TBtnExport_2"})
            findWidget<QToolButton>(&form, QString::fromLatin1(b))->click();
        QCOMPARE(t.messages().texts(), QStringList({QStringLiteral("表格内没有要修改的自定义列表二数据！"),
                                                    QStringLiteral("表格内没有要删除的自定义列表二数据！"),
                                                    QStringLiteral("表格内没有要导出的自定义列表二数据！")}));
        // No dialog opens, not even for export.
        QVERIFY(modal.opened.isEmpty());
    }

    void deleteAsksWithTheListName() {
        TestDb t;
        insert(t, 2, QStringLiteral("x"));
        Tfrmzdylbset form;
        form.pages()->setCurrentIndex(1);
        // No answer is queued, yet the row is deleted after the question, so the fixture's default
        // reply lets the delete through.
        findWidget<QToolButton>(&form, QStringLiteral("TBtnDelete_2"))->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除自定义列表二〖x〗吗？"));
        QCOMPARE(footer(form, 2), QStringLiteral("共0条记录"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zdy2")), 0);
    }

    void captionsStayFixedAfterRename() {
        TestDb t;
        QString error;
        QVERIFY(renameCustomField(QStringLiteral("zdylb1"), QStringLiteral("颜色"), &error));
        Tfrmzdylbset form;
        // The tab, the grid header and the dictionary label all keep the default name after the
        // custom field's caption is renamed.
        QCOMPARE(form.pages()->tabText(0), QStringLiteral("自定义列表一"));
        QCOMPARE(form.panel(1)->grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("自定义列表一"));
        QCOMPARE(dictConfig(DictKind::Zdy1).label, QStringLiteral("自定义列表一"));
    }

    void anyCloseButtonClosesAndTheRightIsChecked() {
        TestDb t;
        {
            Tfrmzdylbset form;
            // Rejected is 0, so the result is first set to -1 to show that the close button really
            // set it.
            form.setResult(-1);
            findWidget<QToolButton>(&form, QStringLiteral("TBtnClose_3"))->click();
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        // With the right cleared, opening shows the refusal and no form.
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET base_zdylb_set=0"));
        ModalRecorder modal;
        OpenZdylbSet();
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }
};

QTEST_MAIN(TestZdylbSet)
#include "tst_zdylbset.moc"
