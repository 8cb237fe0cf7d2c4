// The column editors of the movement lists, each opened from its list's
// 设置表格列显示: caption, the captions it keeps shown (exactly those, each
// refused alone with the list's warning, and 规格型号 refused together with
// 资产编号), the order of its two lists, where it opens, its success
// message, that 确定 touches only its own key and that the list shows the
// choice at once.
#include "movementfixture.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/zcgl_zczjgl.h"
#include "movements/zcpd.h"
#include "widgets/datagrid.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {
// Returns the captions of a list widget's items, top to bottom.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

// Returns the captions stored for a key with the given shown flag, ordered by id and not by
// index_id. That is the order the editor's two lists are expected to follow.
QStringList captions(const QString& key, bool shown) {
    QStringList out;
    QSqlQuery q = Sql::exec(DM->ADOC1(),
                            QStringLiteral("SELECT f_name FROM fieldshow WHERE table_name=? AND is_show=? "
                                           "ORDER BY id"),
                            {key, shown ? 1 : 0});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Takes a copy and sorts it, so that sets of captions can be compared regardless of order.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The window that owns a key's grid and opens its editor.
struct Owner {
    // Owns the form. grid points into it and is only valid while window lives.
    std::unique_ptr<QWidget> window;
    DataGrid* grid = nullptr;
    // Captures the raw form pointer, so it may be called only while window still holds the form.
    std::function<void()> openEditor;
};

// The five record-list keys share one path through TRecordQueryForm. "zczj" builds the
// depreciation form, and any other key falls through to Tfrmzcpd. Each form is handed to the
// unique_ptr before its grid and editor opener are taken.
Owner ownerOf(const QString& key) {
    Owner o;
    const auto recordList = [&o](TRecordQueryForm* list) {
        o.window.reset(list);
        o.grid = list->grid();
        o.openEditor = [list] { list->pop_gridshowClick(); };
    };
    if (key == QLatin1String("zcjc")) {
        recordList(new Tfrmzcgl_zcjc_info);
    } else if (key == QLatin1String("zcgh")) {
        recordList(new Tfrmzcgl_zcgh_info);
    } else if (key == QLatin1String("zcdb")) {
        recordList(new Tfrmzcgl_zcdb_info);
    } else if (key == QLatin1String("zcql")) {
        recordList(new Tfrmzcgl_zcql_info);
    } else if (key == QLatin1String("zcwx")) {
        recordList(new Tfrmzcwx_info);
    } else if (key == QLatin1String("zczj")) {
        auto* w = new Tfrmzcgl_zczjgl;
        o.window.reset(w);
        o.grid = w->grid();
        o.openEditor = [w] { w->pop_gridshowClick(); };
    } else {
        auto* w = new Tfrmzcpd;
        o.window.reset(w);
        o.grid = w->grid();
        o.openEditor = [w] { w->pop_gridshowClick(); };
    }
    return o;
}
} // namespace

class TestColumnEditors : public QObject {
    Q_OBJECT
  private slots:
    // One row per key: the editor's objectName and title, the mandatory captions joined with 、,
    // the exact refusal text (its "\n\n" and spacing differ between keys), the success text, and
    // whether the editor centres on the screen rather than over its list. Only the returns row
    // opens over its list.
    void members_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("mandatory");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("success");
        QTest::addColumn<bool>("centredOnScreen");
        QTest::newRow("depreciation")
            << "zczj"
            << "Tfrmzczjfieldviewset"
            << "资产折旧情况表格显示字段设置"
            << "资产编号、资产名称、折旧方法、原值、本月折旧、累计折旧、净值、残值、使用年限、购置日期"
            << "资产编号、资产名称、折旧方法、原值、本月折旧、累计折旧、净值、残值、\n\n使用年限、购置日期 "
               "此十项为必须显示项，不能设置成不显示！"
            << "资产折旧表格字段显示设置成功！" << true;
        QTest::newRow("repairs") << "zcwx"
                                 << "Tfrmwxzcfieldviewset"
                                 << "资产维修情况表格显示字段设置"
                                 << "资产编号、资产名称、修理日期、修理原因、维修费用"
                                 << "资产编号、资产名称、修理日期、修理原因、维修费用\n\n此五项为必须显示项，"
                                    "不能设置成不显示！"
                                 << "资产维修表格字段显示设置成功！" << true;
        QTest::newRow("transfers")
            << "zcdb"
            << "Tfrmdbzcfieldviewset"
            << "资产调拨情况表格显示字段设置"
            << "资产编号、资产名称、调拨日期、调出部门、调入部门、原存放地点、现存放地点、原保管人员、"
               "现保管人员、调拨人"
            << "资产编号、资产名称、调拨日期、调出部门、调入部门、原存放地点、现存放地点、\n\n原保管人员、"
               "现保管人员、调拨人此十项为必须显示项，不能设置成不显示！"
            << "资产调拨表格字段显示设置成功！" << true;
        QTest::newRow("returns")
            << "zcgh"
            << "Tfrmghzcfieldviewset"
            << "资产归还情况表格显示字段设置"
            << "资产编号、资产名称、借出部门、借用部门、借用数量、借出日期、归还日期、注销人"
            << "资产编号、资产名称、借出部门、借用部门、借用数量、借出日期、\n\n归还日期、"
               "注销人 此八项为必须显示项，不能设置成不显示！"
            << "资产归还表格字段显示设置成功！" << false;
        QTest::newRow("lending") << "zcjc"
                                 << "Tfrmjczcfieldviewset"
                                 << "资产借出情况表格显示字段设置"
                                 << "资产编号、资产名称、借出日期、借用部门、借用数量"
                                 << "资产编号、资产名称、借出日期、借用部门、借用数量\n\n此五项为必须显示项，"
                                    "不能设置成不显示！"
                                 << "资产借出表格字段显示设置成功！" << true;
        QTest::newRow("disposals") << "zcql"
                                   << "Tfrmqlzcfieldviewset"
                                   << "资产清理情况表格显示字段设置"
                                   << "资产编号、资产名称、清理日期、清理方式、清理人"
                                   << "资产编号、资产名称、清理日期、清理方式、清理人\n\n此五项为必须显示项，"
                                      "不能设置成不显示！"
                                   << "资产清理表格字段显示设置成功！" << true;
        QTest::newRow("stocktaking")
            << "zcpd"
            << "Tfrmzcpdfieldviewset"
            << "资产盘点情况表格显示字段设置"
            << "资产编号、资产名称、账面数量、盘点数量、盈亏数量、盘点日期、盘点人"
            << "资产编号、资产名称、账面数量、盘点数量、盈亏数量、盘点日期、盘点人\n\n此七项为必须显示项，"
               "不能设置成不显示！"
            << "资产盘点表格字段显示设置成功！" << true;
    }
    void members() {
        QFETCH(QString, key);
        QFETCH(QString, editor);
        QFETCH(QString, caption);
        QFETCH(QString, mandatory);
        QFETCH(QString, refusal);
        QFETCH(QString, success);
        QFETCH(bool, centredOnScreen);
        TestDb t;
        // The mandatory captions, which every refusal check and the final stored state are
        // compared against.
        const QStringList kept = mandatory.split(QStringLiteral("、"));
        // Positions in the reverse of the rows' ids, so the lists' order by
        // id differs from the grid's; one optional column hidden already.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE fieldshow SET index_id=1000-id WHERE table_name=?"),
                  {key});
        // Walks the key's rows from the highest id down and stops at the first caption that is not
        // mandatory. That row is then hidden, so the hidden list starts with exactly one entry.
        QSqlQuery last = Sql::exec(
            DM->ADOC1(),
            QStringLiteral("SELECT id, f_name FROM fieldshow WHERE table_name=? ORDER BY id DESC"), {key});
        while (last.next())
            if (!kept.contains(last.value(1).toString())) break;
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE fieldshow SET is_show=0 WHERE id=?"), {last.value(0)});
        const QStringList shownBefore = captions(key, true);
        const QStringList hiddenBefore = captions(key, false);
        QCOMPARE(hiddenBefore.size(), 1);
        QVERIFY(!kept.contains(hiddenBefore.first()));
        // The same captions under the other keys, untouched by this editor.
        const QString others = QStringLiteral(
            "SELECT table_name, f_name, is_show FROM fieldshow WHERE table_name<>? ORDER BY id");
        // A snapshot of the other keys' rows, used to prove that 确定 writes only this key.
        const QStringList otherRows = tableRows(others, {key});

        Owner owner = ownerOf(key);
        owner.window->move(0, 0);
        owner.window->resize(700, 500);
        owner.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.window.get()));
        QStringList opened;
        QStringList shownAtOpen, hiddenAtOpen, refused, moved;
        QPoint centre;
        bool pairRefused = false;
        // The callback drives the editor it is handed and returns the dialog result. Any early
        // Rejected makes the checks after openEditor fail, because the captured lists and flags
        // stay incomplete.
        ModalRecorder modal([&](QDialog* d) {
            opened << d->objectName() << d->windowTitle();
            d->show();
            if (!QTest::qWaitForWindowExposed(d)) return int(QDialog::Rejected);
            centre = d->frameGeometry().center();
            // ListBox1 holds the shown captions and CheckList the hidden ones. BitBtn2 moves the
            // selected shown items out, and BitBtn1 moves ticked hidden ones back.
            auto* shown = findWidget<QListWidget>(d, "ListBox1");
            auto* hidden = findWidget<QListWidget>(d, "CheckList");
            shownAtOpen = texts(shown);
            hiddenAtOpen = texts(hidden);
            // 规格型号 with 资产编号: refused, neither moves.
            for (const char* c : {"规格型号", "资产编号"})
                shown->findItems(QString::fromUtf8(c), Qt::MatchExactly).first()->setSelected(true);
            findWidget<QPushButton>(d, "BitBtn2")->click();
            // For the pair, both lists must be unchanged and exactly one message, the refusal,
            // must have been given.
            if (texts(shown) != shownAtOpen || texts(hidden) != hiddenAtOpen ||
                t.messages().texts() != QStringList{refusal})
                return int(QDialog::Rejected);
            pairRefused = true;
            // Nothing ticked: nothing moves.
            findWidget<QPushButton>(d, "BitBtn1")->click();
            if (texts(hidden) != hiddenAtOpen) return int(QDialog::Rejected);
            // Each shown caption alone: the kept ones are refused, the others move.
            for (const QString& c : shownAtOpen) {
                shown->clearSelection();
                shown->findItems(c, Qt::MatchExactly).first()->setSelected(true);
                const QStringList before = texts(shown);
                const qsizetype messages = t.messages().texts().size();
                findWidget<QPushButton>(d, "BitBtn2")->click();
                if (texts(shown) == before) {
                    refused << c;
                    if (t.messages().texts().size() != messages + 1 || t.messages().lastText() != refusal ||
                        t.messages().last().caption != QStringLiteral("提醒"))
                        return int(QDialog::Rejected);
                } else {
                    moved << c;
                }
            }
            // Cleared so that only the message given by 确定 is left to check.
            t.messages().clear();
            findWidget<QPushButton>(d, "Btnok")->click();
            // Btnok is expected to close the dialog; the result it set is handed back.
            return d->result();
        });
        // Blocks while the editor's callback runs, then the captured state is checked.
        owner.openEditor();
        QCOMPARE(opened, (QStringList{editor, caption}));
        QVERIFY(pairRefused);
        // Both lists in the order of the rows' ids.
        QCOMPARE(shownAtOpen, shownBefore);
        QCOMPARE(hiddenAtOpen, hiddenBefore);
        // Exactly the mandatory captions were refused. Every other shown caption moved, as the
        // next line confirms by count.
        QCOMPARE(sorted(refused), sorted(kept));
        QCOMPARE(moved.size() + refused.size(), shownBefore.size());
        QCOMPARE(t.messages().texts(), QStringList{success});
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        // Stored, and shown at once by the list.
        QCOMPARE(sorted(captions(key, true)), sorted(kept));
        QStringList visible;
        // The grid's visible columns must already match, without reopening the list.
        for (const GridColumn& c : owner.grid->visibleColumns())
            visible << c.caption;
        QCOMPARE(sorted(visible), sorted(kept));
        QCOMPARE(tableRows(others, {key}), otherRows);
        // Where it opened: centred on the screen, or over its list.
        const QPoint expected = centredOnScreen ? owner.window->screen()->availableGeometry().center()
                                                : owner.window->frameGeometry().center();
        // A tolerance of 40 pixels (Manhattan distance) between the editor's frame centre and the
        // expected point.
        QVERIFY2((centre - expected).manhattanLength() <= 40, qPrintable(QStringLiteral("(%1,%2) (%3,%4)")
                                                                             .arg(centre.x())
                                                                             .arg(centre.y())
                                                                             .arg(expected.x())
                                                                             .arg(expected.y())));
    }
};

QTEST_MAIN(TestColumnEditors)
#include "tst_columneditors.moc"
