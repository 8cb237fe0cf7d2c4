// 报表设计管理: the twenty items and the three empty lines, the designer
// opened on each item's file without a right, and the previews: one table
// of (item, situation) against the message, the grouped previews over the
// whole register, and the menu entry.
#include "core/share.h"
#include "db/clock.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "reports/reportdesigner.h"
#include "reports/templatedesigner.h"
#include "reports/templateregistry.h"
#include "reporttests.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// The values are distinct powers of two, so a data row can OR several together and previewChecks
// tests each with &; Ready sets none. A row with two flags, such as EmptyList | NoTemplate, shows
// which of the two checks the preview meets first, since only one message is expected.
enum Situation {
    Ready = 0,
    EmptyList = 1,   // the asset list shows no row (the register has assets)
    TwoSelected = 2, // two rows selected in the asset grid
    NoEquipment = 4, // the current asset has no attached equipment
    NoRelated = 8,   // nor any record
    NoTemplate = 16, // the item's template file is missing
    NoExpired = 32,  // no asset has outlived its useful life
};

// Each string is quoted with Sql::ident and used as a column of the operator table. The Scene
// constructor sets all thirteen to 0 for the current operator. Rows such as "1 labels without
// their right" still expect a preview, so previewing does not consult these columns.
const QStringList allRights = {
    "tjbb_zcbq_wtm",      "tjbb_zcbq_barcode1", "tjbb_zcbq_barcode2", "tjbb_zcbq_barcode3", "tjbb_dak_one",
    "tjbb_dak_two",       "tjbb_dak_three",     "tjbb_dak_four",      "tjbb_baseinfo",      "tjbb_zcdq",
    "tjbb_currentzc_one", "tjbb_currentzc_two", "tjbb_fzprint"};

// Scene bundles the asset grid, the equipment grid that follows it and what the modal recorder
// collects; each slot builds a fresh one before it builds the form, so no slot sees another's
// rows, files or rights.
struct Scene {
    TestDb t;
    DataGrid assets;
    TFssbGrid equipment;
    QList<PreparedReport> previews;
    QStringList designed;
    // For each modal dialog: a ReportPreview adds its prepared pages to previews, and a dialog
    // named TemplateDesigner adds its window title to designed. Returning Rejected closes every
    // dialog without acting. The member is declared after the two lists it fills.
    ModalRecorder modal{[this](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) previews << p->prepared();
        if (d->objectName() == QLatin1String("TemplateDesigner")) designed << d->windowTitle();
        return int(QDialog::Rejected);
    }};

    // Order matters: the shipped templates are set up and laid into the data folder before any
    // slot removes one, and the equipment grid is tied to the asset grid before either shows rows.
    Scene() {
        initShippedTemplates();
        // With the fixed clock and add()'s five-year life, an asset bought 2015-01-01 ran out in
        // 2020, before 2024-06-15. One bought 2023-01-01 lasts until 2028, so it has not.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        TemplateRegistry::layDown(DM->dataDir());
        AssetList::setup(&assets);
        equipment.followAssets(&assets);
        // The operator holds the design right only.
        for (const QString& r : allRights)
            Sql::exec(t.db(), QStringLiteral("update operator set %1=0 where czy=?").arg(Sql::ident(r)),
                      {Session().CurrentCzy});
    }
    // Every asset gets yz 1000000 and yjsynx 5. Only the purchase date varies, and it decides
    // expiry against the fixed clock.
    void add(const QString& code, const QString& department,
             const QString& bought = QStringLiteral("2015-01-01")) {
        Sql::exec(t.db(),
                  QStringLiteral(
                      "insert into zcinfo (zcbh, zcmc, sybm, yz, gzrq, yjsynx) values (?, ?, ?, ?, ?, 5)"),
                  {code, QStringLiteral("资产") + code, department, 1000000, bought});
    }
    // Row 0 is made current so items that work on the current asset have one.
    void showAll() {
        QVERIFY(AssetList::showAll(&assets));
        assets.setCurrentRow(0);
    }
    // A department no asset has, such as 无此部门, gives an empty list while the register still holds
    // assets, which is the EmptyList situation.
    void showDepartment(const QString& department) {
        QVERIFY(assets.setQuery(t.db(), QStringLiteral("select * from zcinfo where sybm=?"), {department}));
        assets.setCurrentRow(0);
    }
    // Both the current row and the selection of the list item are set before a button is clicked.
    void choose(Tfrmreportdesigner& f, int line) {
        auto* list = findWidget<QListWidget>(&f, QStringLiteral("ListBox1"));
        list->setCurrentRow(line);
        list->item(line)->setSelected(true);
    }
};

} // namespace

class TestReportDesigner : public QObject {
    Q_OBJECT
  private slots:
    // The 23 lines are the 20 items of the AssetStatistics tab, in registry order with registry
    // captions, followed by three empty lines. templateOf(20) is empty, so an empty line maps to
    // no template.
    void listOfTwentyAndThreeEmptyLines() {
        Scene s;
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        QCOMPARE(f.windowTitle(), QStringLiteral("报表设计管理"));
        auto* list = findWidget<QListWidget>(&f, QStringLiteral("ListBox1"));
        QCOMPARE(list->count(), 23);
        QCOMPARE(list->item(0)->text(), QStringLiteral("固定资产标签(无条码)"));
        QCOMPARE(list->item(12)->text(), QStringLiteral("固定资产按“使用部门”分组统计报表"));
        for (int i = 20; i < 23; ++i)
            QCOMPARE(list->item(i)->text(), QString());
        // The items are the templates of the restore form's first tab, in its order.
        const auto tab = TemplateRegistry::ofTab(TemplateRegistry::AssetStatistics);
        QCOMPARE(tab.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(Tfrmreportdesigner::templateOf(i), QLatin1String(tab[i].name));
            QCOMPARE(list->item(i)->text(), QString::fromUtf8(tab[i].caption));
        }
        QCOMPARE(Tfrmreportdesigner::templateOf(20), QString());
    }

    void nothingChosen() {
        Scene s;
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        findWidget<QPushButton>(&f, QStringLiteral("BtnDesigner"))->click();
        findWidget<QPushButton>(&f, QStringLiteral("BtnPreview"))->click();
        QCOMPARE(s.t.messages().texts(),
                 (QStringList{"请在列表内选择要设计的报表！", "请在列表内选择要预览的报表！"}));
        QCOMPARE(s.t.messages().last().caption, QStringLiteral("提醒"));
        // An empty line does nothing visible.
        s.t.messages().clear();
        s.choose(f, 21);
        QVERIFY(!f.BtnDesignerClick());
        QVERIFY(!f.BtnPreviewClick());
        QVERIFY(s.t.messages().texts().isEmpty());
        QVERIFY(s.modal.opened.isEmpty());
    }

    // Designing needs the design right only, and no data.
    void designOpensTheItemsFile() {
        Scene s;
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        for (int line : {11, 19, 0}) {
            s.choose(f, line);
            QVERIFY(f.BtnDesignerClick());
        }
        QCOMPARE(s.designed, (QStringList{"报表设计 - current_zc2.rmf", "报表设计 - zcfz_zcmc.rmf",
                                          "报表设计 - zcbq_wtm.rmf"}));
        QFile::remove(PrintFromTemplate::templatePath(QStringLiteral("zcdak3")));
        s.choose(f, 6);
        QVERIFY(!f.BtnDesignerClick());
        QCOMPARE(s.t.messages().texts(),
                 QStringList{QStringLiteral("找不到报表文件“zcdak3.rmf”，重新安装软件可能会解决问题。")});
        // No override cursor is left behind, even on the failing path.
        QVERIFY(!QApplication::overrideCursor());
    }

    // (item, situation) → the preview's message, or the preview.
    void previewChecks_data() {
        // Items count from 1. previewChecks subtracts 1 to get the list line and the templateOf
        // index.
        QTest::addColumn<int>("item"); // 1 to 20
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        // An empty message, an empty caption and icon 0 together mean the row expects a preview
        // and no message.
        const int info = int(MsgIcon::Information);
        const int warn = int(MsgIcon::Warning);
        const QString tip = QStringLiteral("提示");
        auto missing = [](const char* name) {
            return QStringLiteral("找不到报表文件“%1.rmf”，重新安装软件可能会解决问题。")
                .arg(QLatin1String(name));
        };
        const QString lost = QStringLiteral("报表文件丢失");
        QTest::newRow("1 labels, empty list")
            << 1 << int(EmptyList) << "表格内没有要预览标签的资产数据！" << tip << info;
        // Scene cleared this item's right, yet a preview is expected with no message.
        QTest::newRow("1 labels without their right") << 1 << int(Ready) << ""
                                                      << "" << 0;
        QTest::newRow("2 barcodes, empty list")
            << 2 << int(EmptyList) << "表格内没有要预览条码标签的资产数据！" << tip << info;
        // Item 4 with both an empty list and a missing file gives the empty-list message, so the
        // list is checked first.
        QTest::newRow("4 list before template")
            << 4 << int(EmptyList | NoTemplate) << "表格内没有要预览条码标签的资产数据！" << tip << info;
        QTest::newRow("4 barcodes 3, missing template")
            << 4 << int(NoTemplate) << missing("zcbq_barcode3") << lost << warn;
        QTest::newRow("5 card, empty list")
            << 5 << int(EmptyList) << "表格内没有要预览档案卡的资产数据！" << tip << info;
        QTest::newRow("6 card 2 without its right") << 6 << int(Ready) << ""
                                                    << "" << 0;
        QTest::newRow("7 two selected") << 7 << int(TwoSelected) << "请选取单个资产进行预览！" << tip << info;
        // For item 7 the missing file is reported before the absent equipment.
        QTest::newRow("7 template before the equipment count")
            << 7 << int(NoEquipment | NoTemplate) << missing("zcdak3") << lost << warn;
        QTest::newRow("8 no equipment")
            << 8 << int(NoEquipment) << "该资产没有附属设备资产信息，不能预览！" << tip << info;
        QTest::newRow("8 card 4") << 8 << int(Ready) << ""
                                  << "" << 0;
        QTest::newRow("9 base table, empty list")
            << 9 << int(EmptyList) << "表格内没有要预览的资产数据！" << tip << info;
        QTest::newRow("9 base table") << 9 << int(Ready) << ""
                                      << "" << 0;
        // For item 10 the expiry check comes before the file check. Its caption 提醒 differs from
        // the other rows.
        QTest::newRow("10 expired before template")
            << 10 << int(NoExpired | NoTemplate) << "没有到期资产，不能预览！"
            << "提醒" << info;
        // Item 10 previews even with an empty list, so its rows do not depend on what the list
        // shows.
        QTest::newRow("10 due date with an empty list") << 10 << int(EmptyList) << ""
                                                        << "" << 0;
        QTest::newRow("10 missing template") << 10 << int(NoTemplate) << missing("zcdqinfo") << lost << warn;
        // With neither equipment nor a zc_wx record, item 11 warns with a Warning icon under
        // caption 提示.
        QTest::newRow("11 nothing related") << 11 << int(NoEquipment | NoRelated)
                                            << "该资产没有其它关联数据，无法预览详细报表！" << tip << warn;
        QTest::newRow("11 list first")
            << 11 << int(EmptyList | NoTemplate) << "表格内没有要预览的资产数据！" << tip << info;
        QTest::newRow("12 missing template")
            << 12 << int(NoTemplate) << missing("current_zc2") << lost << warn;
        QTest::newRow("12 detail 2") << 12 << int(Ready) << ""
                                     << "" << 0;
        QTest::newRow("13 grouped, empty list")
            << 13 << int(EmptyList) << "表格内没有要预览的资产数据！" << tip << info;
        QTest::newRow("17 grouped, list before template")
            << 17 << int(EmptyList | NoTemplate) << "表格内没有要预览的资产数据！" << tip << info;
        QTest::newRow("20 grouped, missing template")
            << 20 << int(NoTemplate) << missing("zcfz_zcmc") << lost << warn;
        QTest::newRow("19 grouped") << 19 << int(Ready) << ""
                                    << "" << 0;
    }
    // Two assets are made: ZC1 in 甲 and ZC2 in 乙, bought 2023-01-01. Optional equipment and zc_wx
    // rows for ZC1 are added next, then the list filter and the selection, then the template file
    // is removed. Only after all that is the form built and Preview clicked.
    void previewChecks() {
        QFETCH(int, item);
        QFETCH(int, situation);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        Scene s;
        s.add(QStringLiteral("ZC1"), QStringLiteral("甲"),
              situation & NoExpired ? QStringLiteral("2023-01-01") : QStringLiteral("2015-01-01"));
        s.add(QStringLiteral("ZC2"), QStringLiteral("乙"), QStringLiteral("2023-01-01"));
        if (!(situation & NoEquipment))
            Sql::exec(s.t.db(), QStringLiteral("insert into zc_fssb (fzcbh, szcbh) values ('ZC1', 'S1')"));
        if (!(situation & NoRelated))
            Sql::exec(s.t.db(),
                      QStringLiteral("insert into zc_wx (zcbh, xlrq) values ('ZC1', '2024-01-01')"));
        if (situation & EmptyList)
            s.showDepartment(QStringLiteral("无此部门"));
        else
            s.showAll();
        // Rows 0 and 1 are added to the selection, on top of the current row set by showAll.
        if (situation & TwoSelected)
            for (int r : {0, 1})
                s.assets.view()->selectionModel()->select(
                    s.assets.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString name = Tfrmreportdesigner::templateOf(item - 1);
        // The removal is verified, so the file must have been laid down by Scene.
        if (situation & NoTemplate) QVERIFY(QFile::remove(PrintFromTemplate::templatePath(name)));
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        s.choose(f, item - 1);
        findWidget<QPushButton>(&f, QStringLiteral("BtnPreview"))->click();
        QCOMPARE(s.t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(s.t.messages().last().caption, caption);
            QCOMPARE(int(s.t.messages().last().icon), icon);
        }
        // Exactly one preview opens when no message is expected, and none opens when one is.
        QCOMPARE(s.previews.size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty()) return;
        QVERIFY(!QApplication::overrideCursor());
        // The preview is the item's own template.
        QFile file(PrintFromTemplate::templatePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReportTemplate own;
        QString why;
        // The preview's object names are compared with those parsed from this item's own file.
        // That shows the preview was built from that file and not from another item's.
        QVERIFY(ReportTemplate::parse(file.readAll(), &own, &why));
        QVERIFY(s.previews.front().pageCount() > 0);
        QCOMPARE(s.previews.front().source->objectNames(), own.objectNames());
    }

    // With the main list filtered to one department, the grouped preview
    // still covers every department: the whole register, by its column.
    void groupedPreviewCoversTheRegister() {
        Scene s;
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("某单位")});
        int n = 0;
        // The pre-increment numbers the codes ZC1 to ZC4.
        for (const char* d : {"财务部", "办公室", "仓库", "办公室"})
            s.add(QStringLiteral("ZC%1").arg(++n), QString::fromUtf8(d));
        s.showDepartment(QStringLiteral("仓库"));
        QCOMPARE(s.assets.rowCount(), 1);
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        s.choose(f, 12);
        QVERIFY(f.BtnPreviewClick());
        const PreparedReport& p = s.previews.value(0);
        QStringList groups = objectTexts(p, QStringLiteral("Meo_Group"));
        // The groups are sorted first, so only their set is checked, not their order.
        groups.sort();
        QCOMPARE(groups, (QStringList{"使用部门：仓库", "使用部门：办公室", "使用部门：财务部"}));
        // A total of 4, where the list shows 1, proves the grouped preview counted the whole
        // register.
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_TotalCount")),
                 QStringList{QStringLiteral("合    计：共4项")});
        // The organisation's name without prefix.
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Name")), QStringList{QStringLiteral("某单位")});
        QVERIFY(s.t.messages().texts().isEmpty());
    }

    // Items 11 and 12 share a component in the old program; each previews
    // its own file, one after the other.
    void detailReportsEachTheirOwn() {
        // The zc_wx record lets items 11 and 12 preview. Renaming the zdylb1 field to 颜色 gives a
        // text that only item 12's pages show.
        Scene s;
        s.add(QStringLiteral("ZC1"), QStringLiteral("甲"));
        Sql::exec(s.t.db(), QStringLiteral("insert into zc_wx (zcbh, xlrq) values ('ZC1', '2024-01-01')"));
        Sql::exec(s.t.db(), QStringLiteral("update zdsz set new_name=? where zd='zdylb1'"),
                  {QStringLiteral("颜色")});
        s.showAll();
        Tfrmreportdesigner f(&s.assets, &s.equipment);
        for (int line : {10, 11, 10}) {
            s.choose(f, line);
            QVERIFY(f.BtnPreviewClick());
        }
        QCOMPARE(s.previews.size(), 3);
        QVERIFY(!allTexts(s.previews[0]).contains(QStringLiteral("颜色")));
        QVERIFY(allTexts(s.previews[1]).contains(QStringLiteral("颜色")));
        QVERIFY(!allTexts(s.previews[2]).contains(QStringLiteral("颜色")));
    }

    // The menu entry: the design right, then the form.
    void menuEntry() {
        // The entry is enabled and opens frmreportdesigner. After tjbb_bbsj is set to 0, the same
        // entry gives the no-right message and opens nothing more, so the right is read each time
        // the entry is triggered.
        TestDb t;
        ModalRecorder modal;
        TfrmMain w;
        QAction* entry = w.entry(QStringLiteral("Menu_tjbb_zcbdfx"));
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmreportdesigner")});
        Sql::exec(t.db(), QStringLiteral("update operator set tjbb_bbsj=0 where czy=?"),
                  {Session().CurrentCzy});
        entry->trigger();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QCOMPARE(modal.opened.size(), 1);
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
