// The asset prints of the main window and the attached-equipment labels:
// each command's checks in its own order (one table of command and
// situation against the message), the rows the labels and cards print, the
// expiry rule of the due-date table, the detail reports' sections, the
// designers of the equipment labels, and the entries of the main window.
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "reports/assetprints.h"
#include "reports/reportpreview.h"
#include "reports/templateregistry.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTableView>

namespace {

// Notes whether the busy cursor was on when each message was shown.
class CursorNotingRecorder : public MessageRecorder {
  public:
    void show(const QString& caption, const QString& text, MsgIcon icon) override {
        busy << bool(QApplication::overrideCursor());
        MessageRecorder::show(caption, text, icon);
    }
    QList<bool> busy;
};

// What a print command may meet.
enum Situation {
    Ready = 0,
    EmptyList = 1,   // the asset list shows no row
    TwoSelected = 2, // rows 0 and 1 selected in the asset grid
    NoEquipment = 4, // the current asset has no attached equipment
    NoRelated = 8,   // nor any lending record
    NoTemplate = 16, // the command's template file is missing
    NoRight = 32,    // the operator lacks the command's right
    NoExpired = 64,  // no asset has outlived its useful life
};

// A data folder with its templates, the asset grid and the attached-equipment
// grid as the main window has them, and recorders for messages and previews.
struct Scene {
    TestDb t;
    CursorNotingRecorder messages;
    DataGrid assets;
    TFssbGrid equipment;
    QList<PreparedReport> previews;
    QList<bool> busyInPreview;
    // Every modal dialog the code under test opens lands here. A report preview has its prepared
    // report kept and records whether the busy cursor was still on while it showed. Returning
    // Rejected closes the dialog at once, so each command finishes without user input.
    ModalRecorder modal{[this](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) {
            previews << p->prepared();
            busyInPreview << bool(QApplication::overrideCursor());
        }
        return int(QDialog::Rejected);
    }};

    // The clock is fixed to 10:00 on 2024-06-15, so expiry checks and printed dates are the same
    // on every run. Templates are laid into the data folder before the grids are set up, and the
    // equipment grid is tied to the asset grid so it follows the current asset.
    Scene() {
        Msg::setService(&messages);
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        TemplateRegistry::layDown(DM->dataDir());
        AssetList::setup(&assets);
        equipment.followAssets(&assets);
    }
    // Hands the message service back to the fixture's own recorder. This destructor body runs
    // before the members are destroyed, so the service never points at the destroyed
    // CursorNotingRecorder.
    ~Scene() { Msg::setService(&t.messages()); }

    // The cost argument is stored multiplied by 10000. The tests expect amounts printed back
    // divided by 10000, so cost 100 prints as 100.00. By default the asset was bought on
    // 2020-01-01 with life 5, which ends in 2025 and is not yet expired on the fixed day.
    void addAsset(const QString& code, qint64 cost, const QString& bought = QStringLiteral("2020-01-01"),
                  const QVariant& life = 5) {
        Sql::exec(t.db(),
                  QStringLiteral("insert into zcinfo (zcbh, zcmc, yz, gzrq, yjsynx) values (?, ?, ?, ?, ?)"),
                  {code, QStringLiteral("资产") + code, cost * 10000, bought, life});
    }
    // Attaches one equipment row to the asset through its code. Its name is the code with a
    // prefix, so the tests can search printed texts for the code.
    void addEquipment(const QString& asset, const QString& code) {
        Sql::exec(t.db(), QStringLiteral("insert into zc_fssb (fzcbh, szcbh, szcmc) values (?, ?, ?)"),
                  {asset, code, QStringLiteral("设备") + code});
    }
    // Every lending row gets the same id, so this helper serves one asset per test.
    void addLending(const QString& asset) {
        Sql::exec(t.db(),
                  QStringLiteral("insert into zc_jc (jc_id, zcbh, jcrq) values ('JC1', ?, '2024-01-01')"),
                  {asset});
    }
    // Loads every asset into the grid and makes the first row current. Commands that read "the
    // current asset" therefore see row 0 unless a test moves it.
    void showAll() {
        QVERIFY(AssetList::showAll(&assets));
        assets.setCurrentRow(0);
    }
    // Adds whole rows to the grid's selection without clearing what is already selected and
    // without moving the current row.
    void select(const QList<int>& rows) {
        for (int r : rows)
            assets.view()->selectionModel()->select(assets.model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Each call builds fresh report data from the two grids. A command therefore reads the grids'
    // state at the moment it runs, not when the scene was built. The result is true only when the
    // command got as far as a preview.
    bool run(const QString& entry) {
        return AssetPrints::run(entry, std::make_shared<AssetReportData>(&assets, &equipment));
    }
    // Withdraws one right from the logged-in operator by zeroing its column in the operator row.
    // The column name goes through Sql::ident because it is put into the statement text rather
    // than bound.
    void removeRight(const QString& column) {
        Sql::exec(t.db(), QStringLiteral("update operator set %1=0 where czy=?").arg(Sql::ident(column)),
                  {Session().CurrentCzy});
    }
    // Deletes the command's .rmf file from the report folder. The QVERIFY stops the test if the
    // file was not there, so a wrong template name in a data row shows up here.
    void removeTemplate(const QString& name) {
        QVERIFY(QFile::remove(QDir(DM->reportDir()).filePath(name + QStringLiteral(".rmf"))));
    }
};

// The asset codes a prepared report shows, in order of first appearance
// (memo texts and barcode values).
QStringList codesShown(const PreparedReport& r) {
    // Any run of "ZC" followed by digits counts, so "ZC10" is one code, not "ZC1". Equipment codes
    // such as "S1" never match.
    static const QRegularExpression code(QStringLiteral("ZC\\d+"));
    QStringList out;
    for (int page = 0; page < r.pageCount(); ++page) {
        const PreparedPage decoded = r.page(page);
        for (const PreparedItem& it : decoded.items)
            for (const QString& s : {it.text, it.value}) {
                auto m = code.globalMatch(s);
                while (m.hasNext()) {
                    const QString c = m.next().captured();
                    if (!out.contains(c)) out << c;
                }
            }
    }
    return out;
}

// Joins the texts of every page, so a test can look for a caption without knowing which page it
// lands on.
QStringList allTexts(const PreparedReport& r) {
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        out += r.texts(p);
    return out;
}

// The text of the warning a command shows when its template file is missing, for the given
// template name.
QString missing(const QString& name) {
    return QStringLiteral("找不到报表文件“%1.rmf”，重新安装软件可能会解决问题。").arg(name);
}

const QString Refused = QStringLiteral("对不起，您没有这个权限！");

} // namespace

class TestAssetPrints : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives a command several failing situations at once and expects only the first
    // check's message. Row pairs such as "template before right" thus pin down the order of the
    // checks. Rows with an empty message expect a preview instead.
    void checksInEachCommandsOrder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("busyAtMessage");
        // The icon is carried as an int because the data table holds plain columns.
        const int info = int(MsgIcon::Information), warn = int(MsgIcon::Warning);
        const QString tip = QStringLiteral("提示"), lost = QStringLiteral("报表文件丢失");
        const QString noLabels = QStringLiteral("表格内没有要打印标签的资产数据！");
        const QString noBarcodes = QStringLiteral("表格内没有要打印条码标签的资产数据！");
        const QString noCards = QStringLiteral("表格内没有要打印档案卡的资产数据！");
        const QString noAssets = QStringLiteral("表格内没有要打印的资产数据！");
        const QString single = QStringLiteral("请选取单个资产进行打印！");
        const QString noItems = QStringLiteral("该资产没有附属设备资产信息，不能打印！");
        const QString noRelated = QStringLiteral("该资产没有其它关联数据，无法打印详细报表！");
        const QString noExpired = QStringLiteral("没有到期资产，不能打印！");
        // One test case: the entry name, its template file, its right column, the Situation bits
        // to set up, and the expected message, caption, icon and cursor state. Every row expects
        // the busy cursor to be off when the message shows.
        struct Row {
            const char* tag;
            const char* entry;
            const char* name;
            const char* right;
            int situation;
            QString message;
            QString caption;
            int icon;
            bool busy;
        };
        const Row rows[] = {
            // Labels and cards 1 and 2: list, template, right.
            {"labels: empty list first", "Menu_tjbb_bq_all", "zcbq_wtm", "tjbb_zcbq_wtm",
             EmptyList | NoTemplate | NoRight, noLabels, tip, info, false},
            {"labels: template before right", "Menu_tjbb_bq_all", "zcbq_wtm", "tjbb_zcbq_wtm",
             NoTemplate | NoRight, missing("zcbq_wtm"), lost, warn, false},
            {"labels: right", "Menu_tjbb_bq_all", "zcbq_wtm", "tjbb_zcbq_wtm", NoRight, Refused, tip, info,
             false},
            {"labels: a selection still prints",
             "Menu_tjbb_bq_all",
             "zcbq_wtm",
             "tjbb_zcbq_wtm",
             TwoSelected,
             {},
             {},
             0,
             false},
            {"barcode 1: empty list", "Menu_tjbb_barcode_one", "zcbq_barcode1", "tjbb_zcbq_barcode1",
             EmptyList, noBarcodes, tip, info, false},
            {"barcode 2: template", "Menu_tjbb_barcode_two", "zcbq_barcode2", "tjbb_zcbq_barcode2",
             NoTemplate, missing("zcbq_barcode2"), lost, warn, false},
            {"barcode 3: prints",
             "Menu_tjbb_barcode_three",
             "zcbq_barcode3",
             "tjbb_zcbq_barcode3",
             Ready,
             {},
             {},
             0,
             false},
            {"card 1: empty list", "Menu_tjbb_dak_one", "zcdak1", "tjbb_dak_one", EmptyList | NoRight,
             noCards, tip, info, false},
            {"barcode 2: empty list", "Menu_tjbb_barcode_two", "zcbq_barcode2", "tjbb_zcbq_barcode2",
             EmptyList, noBarcodes, tip, info, false},
            {"barcode 3: empty list", "Menu_tjbb_barcode_three", "zcbq_barcode3", "tjbb_zcbq_barcode3",
             EmptyList, noBarcodes, tip, info, false},
            {"card 2: empty list", "Menu_tjbb_dak_two", "zcdak2", "tjbb_dak_two", EmptyList, noCards, tip,
             info, false},
            {"card 4: empty list", "Menu_tjbb_dak_four", "zcdak4", "tjbb_dak_four", EmptyList, noCards, tip,
             info, false},
            {"detail 2: empty list", "Menu_tjbb_currentzc_two", "current_zc2", "tjbb_currentzc_two",
             EmptyList, noAssets, tip, info, false},
            {"card 2: right", "Menu_tjbb_dak_two", "zcdak2", "tjbb_dak_two", NoRight, Refused, tip, info,
             false},
            // Cards 3 and 4: list, selection, attached items, template, right.
            {"card 3: empty list first", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three",
             EmptyList | TwoSelected | NoTemplate, noCards, tip, info, false},
            {"card 3: selection before template", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three",
             TwoSelected | NoTemplate | NoRight, single, tip, info, false},
            {"card 3: two selected although with items", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three",
             TwoSelected, single, tip, info, false},
            {"card 3: items before template", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three",
             NoEquipment | NoTemplate | NoRight, noItems, tip, info, false},
            {"card 3: template before right", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three",
             NoTemplate | NoRight, missing("zcdak3"), lost, warn, false},
            {"card 3: right", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three", NoRight, Refused, tip, info,
             false},
            {"card 3: prints", "Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three", Ready, {}, {}, 0, false},
            {"card 4: no items", "Menu_tjbb_dak_four", "zcdak4", "tjbb_dak_four", NoEquipment, noItems, tip,
             info, false},
            {"card 4: prints", "Menu_tjbb_dak_four", "zcdak4", "tjbb_dak_four", Ready, {}, {}, 0, false},
            // Base-information table: list, template, right.
            {"base info: empty list", "Menu_tjbb_zcbaseinfo", "baseinfo", "tjbb_baseinfo",
             EmptyList | NoTemplate, noAssets, tip, info, false},
            {"base info: template", "Menu_tjbb_zcbaseinfo", "baseinfo", "tjbb_baseinfo", NoTemplate | NoRight,
             missing("baseinfo"), lost, warn, false},
            {"base info: right", "Menu_tjbb_zcbaseinfo", "baseinfo", "tjbb_baseinfo", NoRight, Refused, tip,
             info, false},
            {"base info: prints",
             "Menu_tjbb_zcbaseinfo",
             "baseinfo",
             "tjbb_baseinfo",
             Ready,
             {},
             {},
             0,
             false},
            // Due-date table: no list test; template, right, then the expired assets.
            {"due date: an empty list still prints",
             "Menu_tjbb_zcdq",
             "zcdqinfo",
             "tjbb_zcdq",
             EmptyList,
             {},
             {},
             0,
             false},
            {"due date: template before expired", "Menu_tjbb_zcdq", "zcdqinfo", "tjbb_zcdq",
             NoExpired | NoTemplate, missing("zcdqinfo"), lost, warn, false},
            {"due date: right before expired", "Menu_tjbb_zcdq", "zcdqinfo", "tjbb_zcdq", NoExpired | NoRight,
             Refused, tip, info, false},
            {"due date: none expired", "Menu_tjbb_zcdq", "zcdqinfo", "tjbb_zcdq", NoExpired, noExpired,
             QStringLiteral("提醒"), info, false},
            // Detail reports: list, template, related rows, cursor, right.
            {"detail 1: empty list", "Menu_tjbb_currentzc_one", "current_zc1", "tjbb_currentzc_one",
             EmptyList | NoTemplate, noAssets, tip, info, false},
            {"detail 1: template before counts", "Menu_tjbb_currentzc_one", "current_zc1",
             "tjbb_currentzc_one", NoTemplate | NoRelated | NoRight, missing("current_zc1"), lost, warn,
             false},
            {"detail 1: counts before right", "Menu_tjbb_currentzc_one", "current_zc1", "tjbb_currentzc_one",
             NoRelated | NoRight, noRelated, tip, warn, false},
            {"detail 1: right after the cursor", "Menu_tjbb_currentzc_one", "current_zc1",
             "tjbb_currentzc_one", NoRight, Refused, tip, info, false},
            {"detail 1: prints",
             "Menu_tjbb_currentzc_one",
             "current_zc1",
             "tjbb_currentzc_one",
             Ready,
             {},
             {},
             0,
             false},
            {"detail 2: nothing related", "Menu_tjbb_currentzc_two", "current_zc2", "tjbb_currentzc_two",
             NoRelated, noRelated, tip, warn, false},
            {"detail 2: prints",
             "Menu_tjbb_currentzc_two",
             "current_zc2",
             "tjbb_currentzc_two",
             Ready,
             {},
             {},
             0,
             false},
            // Equipment labels: equipment list, template, right.
            {"item label: no items first", "pop_fszc_bq_wtm", "fszcsb_bqwtm", "zcgl_fssb_print_bqk_wtm",
             NoEquipment | NoTemplate | NoRight, QStringLiteral("表格内没有要打印标签的附属资产设备数据！"),
             tip, info, false},
            {"item barcode 1: template before right", "pop_fszc_bq_1", "fszcsb_barcode1",
             "zcgl_fssb_print_barcode1", NoTemplate | NoRight, missing("fszcsb_barcode1"), lost, warn, false},
            {"item barcode 2: no items", "pop_fszc_bq_2", "fszcsb_barcode2", "zcgl_fssb_print_barcode2",
             NoEquipment, QStringLiteral("表格内没有要打印条码标签的附属资产设备数据！"), tip, info, false},
            {"item barcode 3: right", "pop_fszc_bq_3", "fszcsb_barcode3", "zcgl_fssb_print_barcode3", NoRight,
             Refused, tip, info, false},
            {"item barcode 2: prints",
             "pop_fszc_bq_2",
             "fszcsb_barcode2",
             "zcgl_fssb_print_barcode2",
             Ready,
             {},
             {},
             0,
             false},
        };
        // The tag doubles as the QTest row name, so failures are reported by these descriptions.
        for (const Row& r : rows)
            QTest::newRow(r.tag) << QString::fromLatin1(r.entry) << QString::fromLatin1(r.name)
                                 << QString::fromLatin1(r.right) << r.situation << r.message << r.caption
                                 << r.icon << r.busy;
    }
    // Builds the same three assets for every row, turns the Situation bits into database and grid
    // changes, runs the command once and checks the single outcome: one message or one preview,
    // never both.
    void checksInEachCommandsOrder() {
        QFETCH(QString, entry);
        QFETCH(QString, templateName);
        QFETCH(QString, right);
        QFETCH(int, situation);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(bool, busyAtMessage);
        Scene s;
        // ZC1 expired, with an attached item and a lending record; ZC2 and ZC3 current.
        s.addAsset(QStringLiteral("ZC1"), 100, QStringLiteral("2010-01-01"), 5);
        // ZC2 (2024 + 5 = 2029) and ZC3 (2023 + 8 = 2031) stay in service on 2024-06-15. ZC1 (2010
        // + 5 = 2015) is the only expired asset.
        s.addAsset(QStringLiteral("ZC2"), 200, QStringLiteral("2024-01-01"), 5);
        s.addAsset(QStringLiteral("ZC3"), 300, QStringLiteral("2023-05-05"), 8);
        // NoRelated has to leave ZC1 with neither equipment nor a lending record, so it suppresses
        // the equipment as well as the lending row.
        if (!(situation & NoEquipment) && !(situation & NoRelated))
            s.addEquipment(QStringLiteral("ZC1"), "S1");
        if (!(situation & NoRelated)) s.addLending(QStringLiteral("ZC1"));
        // Every purchase date is moved to the fixed today. With lives of 5 or 8 years, no asset's
        // end year is before today, so the due-date table has nothing to list.
        if (situation & NoExpired) Sql::exec(s.t.db(), QStringLiteral("update zcinfo set gzrq='2024-06-15'"));
        // The list is loaded before the other changes, so the filter and the selection below act
        // on a populated grid.
        s.showAll();
        if (situation & EmptyList)
            QVERIFY(AssetList::apply(&s.assets, {QStringLiteral("zcbh=?"), {QStringLiteral("none")}}));
        if (situation & TwoSelected) s.select({0, 1});
        // Templates and rights are removed last. Removing them does not change what the grid
        // shows, and the command only reads them when it runs.
        if (situation & NoTemplate) s.removeTemplate(templateName);
        if (situation & NoRight) s.removeRight(right);

        const bool shown = s.run(entry);
        QCOMPARE(shown, message.isEmpty());
        // Exactly one preview on success. A failing check must stop the command before any preview
        // is opened.
        QCOMPARE(s.previews.size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(s.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(s.messages.last().caption, caption);
            QCOMPARE(int(s.messages.last().icon), icon);
            QCOMPARE(s.messages.busy.last(), busyAtMessage);
        } else {
            // The preview was opened while the busy cursor was still on. This checks that the
            // command restores the cursor only after the modal preview returns.
            QCOMPARE(s.busyInPreview, QList<bool>{true}); // the hourglass until the preview closes
        }
        // Whichever way the command ended, no override cursor may be left behind.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Labels and cards 1 and 2 print every row of the list in the grid's
    // order, title sort included, whatever is selected; the grid keeps its
    // current row and selection.
    void listPrintsFollowTheGrid_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("pages");
        QTest::newRow("labels") << "Menu_tjbb_bq_all" << 1;
        QTest::newRow("barcode labels 1") << "Menu_tjbb_barcode_one" << 1;
        QTest::newRow("barcode labels 2") << "Menu_tjbb_barcode_two" << 1;
        QTest::newRow("barcode labels 3") << "Menu_tjbb_barcode_three" << 1;
        QTest::newRow("card 1") << "Menu_tjbb_dak_one" << 5;
        QTest::newRow("card 2") << "Menu_tjbb_dak_two" << 5;
    }
    // Sets up a grid whose displayed order differs from the insertion order and the code order,
    // moves the current row, and selects two other rows. The report must follow the displayed
    // order, and the grid must come back unchanged.
    void listPrintsFollowTheGrid() {
        QFETCH(QString, entry);
        QFETCH(int, pages);
        Scene s;
        // Key order differs from code order and from cost order.
        const QList<QPair<QString, int>> assets = {
            {"ZC004", 300}, {"ZC002", 100}, {"ZC005", 500}, {"ZC001", 200}, {"ZC003", 400}};
        // Inserted as ZC004 300, ZC002 100, ZC005 500, ZC001 200, ZC003 400.
        for (const auto& [code, cost] : assets)
            s.addAsset(code, cost);
        s.showAll();
        const int yz = s.assets.model()->columnOf(QStringLiteral("yz"));
        s.assets.sortByTitle(yz);
        // The second click on the same title reverses the sort. The rows then read ZC005 500,
        // ZC003 400, ZC004 300, ZC001 200, ZC002 100.
        s.assets.sortByTitle(yz); // 原值 descending
        // Row 2 of that order is ZC004, which the next lines confirm.
        s.assets.setCurrentRow(2);
        // Selects ZC005 and ZC001. A selection must not narrow these prints.
        s.select({0, 3});
        const QList<int> selected = s.assets.selectedRows();
        const QString current = s.assets.currentValue(QStringLiteral("zcbh")).toString();
        QCOMPARE(current, QStringLiteral("ZC004"));

        QVERIFY(s.run(entry));
        QCOMPARE(s.previews.size(), 1);
        // All five codes appear, in the descending cost order of the grid, although only two rows
        // were selected.
        QCOMPARE(codesShown(s.previews[0]), (QStringList{"ZC005", "ZC003", "ZC004", "ZC001", "ZC002"}));
        // The label prints fit the five assets on one page, while both card prints come out as
        // five pages.
        QCOMPARE(s.previews[0].pageCount(), pages);
        QCOMPARE(s.assets.currentRow(), 2);
        QCOMPARE(s.assets.currentValue(QStringLiteral("zcbh")).toString(), current);
        QCOMPARE(s.assets.selectedRows(), selected);
    }

    // (year of gzrq + life, month, day) strictly before today, on the date text.
    void expiryRule_data() {
        QTest::addColumn<QString>("bought");
        QTest::addColumn<QVariant>("life");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("listed");
        // 2020 + 1 gives the text 2021-02-29. That date does not exist, but as text it sorts
        // before 2021-03-01, so the asset is listed.
        QTest::newRow("29 Feb + 1 on 1 March") << "2020-02-29" << QVariant(1) << QDate(2021, 3, 1) << true;
        // The same 2021-02-29 text sorts after 2021-02-28, so the asset is not yet listed.
        QTest::newRow("29 Feb + 1 on 28 Feb") << "2020-02-29" << QVariant(1) << QDate(2021, 2, 28) << false;
        // 2020 + 4 gives 2024-02-29, which equals today. The rule needs strictly before, so the
        // asset is not listed.
        QTest::newRow("29 Feb + 4 on 29 Feb") << "2020-02-29" << QVariant(4) << QDate(2024, 2, 29) << false;
        QTest::newRow("29 Feb + 4 on 1 March") << "2020-02-29" << QVariant(4) << QDate(2024, 3, 1) << true;
        QTest::newRow("life ends today") << "2019-06-15" << QVariant(5) << QDate(2024, 6, 15) << false;
        QTest::newRow("life ended yesterday") << "2019-06-14" << QVariant(5) << QDate(2024, 6, 15) << true;
        QTest::newRow("earlier month, same year")
            << "2019-05-30" << QVariant(5) << QDate(2024, 6, 15) << true;
        QTest::newRow("later month, same year") << "2019-07-01" << QVariant(5) << QDate(2024, 6, 15) << false;
        QTest::newRow("earlier year") << "2018-12-31" << QVariant(5) << QDate(2024, 1, 1) << true;
        // Life 0 keeps the purchase date as the end: 2024-06-14 is before 2024-06-15, so the asset
        // is listed.
        QTest::newRow("life 0 bought yesterday") << "2024-06-14" << QVariant(0) << QDate(2024, 6, 15) << true;
        // An empty purchase date and a missing life both keep the asset off the list.
        QTest::newRow("no purchase date") << "" << QVariant(1) << QDate(2024, 6, 15) << false;
        QTest::newRow("no life") << "2000-01-01" << QVariant() << QDate(2024, 6, 15) << false;
    }
    // Uses a bare database rather than a Scene, because only the query from expiredSql with the
    // values for the given day is under test. It counts the single inserted asset as listed or
    // not.
    void expiryRule() {
        QFETCH(QString, bought);
        QFETCH(QVariant, life);
        QFETCH(QDate, today);
        QFETCH(bool, listed);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, gzrq, yjsynx) values ('ZC1', ?, ?)"),
                  {bought, life});
        QCOMPARE(columnValues(t.db(), AssetPrints::expiredSql(), AssetPrints::expiredValues(today)).size(),
                 listed ? 1 : 0);
    }

    // Runs the due-date table without loading the asset list, and with today moved to 2021-03-01
    // after the Scene set the default.
    void dueDateTableFillsItsMemos() {
        Scene s;
        // The brackets in the company name check that it is printed as given.
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("某[单位]")});
        // ZC1 ends on the text 2021-02-29, which is before 2021-03-01, so it is listed. ZC2 ends
        // exactly on 2021-03-01 and is not. ZC3 ends in 2020 and is listed, which gives the count
        // of 2 checked below.
        s.addAsset(QStringLiteral("ZC1"), 100, QStringLiteral("2020-02-29"), 1);
        s.addAsset(QStringLiteral("ZC2"), 100, QStringLiteral("2020-03-01"), 1);
        s.addAsset(QStringLiteral("ZC3"), 100, QStringLiteral("2015-01-01"), 5);
        Clock::setFixed(QDateTime(QDate(2021, 3, 1), QTime(9, 0)));
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_zcdq")));
        const QStringList texts = allTexts(s.previews.value(0));
        QVERIFY(texts.contains(QStringLiteral("截止到 2021-03-01 已超过折旧年限的资产")));
        QVERIFY(texts.contains(QStringLiteral("编制单位：某[单位]")));
        QVERIFY(texts.contains(QStringLiteral("合    计：  共有记录数：2条")));
        QCOMPARE(codesShown(s.previews[0]), (QStringList{"ZC1", "ZC3"}));
    }

    // The base-information table prints the whole register, whatever the
    // list shows, with its column header and page numbers on every page.
    void baseInfoPrintsTheRegister() {
        // Forty assets, where ZC1 costs 0 and each of the other 39 costs 100. The total should
        // therefore be 3900.00.
        Scene s;
        for (int i = 1; i <= 40; ++i)
            s.addAsset(QStringLiteral("ZC%1").arg(i), i == 1 ? 0 : 100);
        s.showAll();
        // The list is narrowed to ZC2 alone. The table must still print all forty assets, starting
        // with ZC1.
        QVERIFY(AssetList::apply(&s.assets, {QStringLiteral("zcbh=?"), {QStringLiteral("ZC2")}}));
        QCOMPARE(s.assets.rowCount(), 1);
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("甲单位")});
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_zcbaseinfo")));
        const PreparedReport& r = s.previews.value(0);
        QCOMPARE(codesShown(r).size(), 40);
        QCOMPARE(codesShown(r).first(), QStringLiteral("ZC1"));
        // Forty rows come out as two pages, and the header and "page n of 2" text are checked on
        // both.
        QCOMPARE(r.pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            QVERIFY(r.texts(page).contains(QStringLiteral("资产编号")));
            QVERIFY(r.texts(page).contains(QStringLiteral("第%1页 共2页").arg(page + 1)));
        }
        // The totals line and the cost sum appear on the last page only as far as this test
        // checks. The company line is checked on the first page.
        QVERIFY(r.texts(1).contains(QStringLiteral("合    计：  共有记录数：40条")));
        QVERIFY(r.texts(0).contains(QStringLiteral("编制单位：甲单位")));
        QVERIFY(r.texts(1).contains(QStringLiteral("3900.00"))); // the sum of 原值
    }

    // Card 3 prints the current row (not the first) with its own items.
    void cardThreePrintsTheCurrentAsset() {
        // ZC1 has one item and ZC2 has two. Making row 1 current must switch the card to ZC2 and
        // its own two items.
        Scene s;
        s.addAsset(QStringLiteral("ZC1"), 100);
        s.addAsset(QStringLiteral("ZC2"), 200);
        s.addEquipment(QStringLiteral("ZC1"), QStringLiteral("S-ONE"));
        s.addEquipment(QStringLiteral("ZC2"), QStringLiteral("S-TWO"));
        s.addEquipment(QStringLiteral("ZC2"), QStringLiteral("S-THREE"));
        s.showAll();
        s.assets.setCurrentRow(1);
        // A single selected row is allowed, unlike the two rows that cause the single-asset
        // message in the order table.
        s.select({1}); // exactly one selected row is no obstacle
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_dak_three")));
        const QStringList texts = allTexts(s.previews.value(0));
        QCOMPARE(codesShown(s.previews[0]), QStringList{"ZC2"});
        QVERIFY(texts.contains(QStringLiteral("S-TWO")) && texts.contains(QStringLiteral("S-THREE")));
        QVERIFY(!texts.contains(QStringLiteral("S-ONE")));
    }

    // One repair record is enough for the detail report; the empty sections
    // print nothing, not even their headers.
    void detailReportWithOneRepair() {
        // The asset has a repair row but no equipment or lending. The repair alone must count as
        // related data, so no "nothing related" message appears.
        Scene s;
        s.addAsset(QStringLiteral("ZC1"), 100);
        Sql::exec(
            s.t.db(),
            QStringLiteral("insert into zc_wx (zcbh, xlrq, xlyy, wxfy) values ('ZC1', '2024-01-02', ?, ?)"),
            {QStringLiteral("屏幕损坏"), 1234500});
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("测试单位")});
        s.showAll();
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_currentzc_one")));
        const QStringList texts = allTexts(s.previews.value(0));
        QVERIFY(texts.contains(QStringLiteral("制表单位：测试单位")));
        QVERIFY(texts.contains(QStringLiteral("维修记录")));
        QVERIFY(texts.contains(QStringLiteral("屏幕损坏")));
        // The stored 1234500 prints as 123.45, the same division by 10000 used for costs.
        QVERIFY(texts.contains(QStringLiteral("123.45")));
        // Only the repair section's header may appear. The headers of the four empty sections must
        // be left out entirely.
        for (const char* hidden : {"附属资产设备", "借出记录", "归还记录", "调拨记录"})
            QVERIFY2(!texts.contains(QString::fromUtf8(hidden)), hidden);
        QVERIFY(s.messages.texts().isEmpty());
    }

    // Cards 2 and 4 and detail report 2 show the custom-field captions.
    void customCaptions_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("card 2") << "Menu_tjbb_dak_two";
        QTest::newRow("card 4") << "Menu_tjbb_dak_four";
        QTest::newRow("detail 2") << "Menu_tjbb_currentzc_two";
    }
    // Renames two custom fields and the company, then runs the given entry on one asset that has
    // equipment. The new captions must appear in the printed texts.
    void customCaptions() {
        QFETCH(QString, entry);
        Scene s;
        s.addAsset(QStringLiteral("ZC1"), 100);
        s.addEquipment(QStringLiteral("ZC1"), QStringLiteral("S1"));
        Sql::exec(s.t.db(), QStringLiteral("update zdsz set new_name=? where zd='zdylb2'"),
                  {QStringLiteral("来源[甲]")});
        Sql::exec(s.t.db(), QStringLiteral("update zdsz set new_name=? where zd='zdyrq3'"),
                  {QStringLiteral("验收日期")});
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("乙单位")});
        s.showAll();
        QVERIFY(s.run(entry));
        const QStringList texts = allTexts(s.previews.value(0));
        QVERIFY(texts.contains(QStringLiteral("来源[甲]")));
        QVERIFY(texts.contains(QStringLiteral("验收日期")));
        // The cards and the detail report put the company name behind different prefixes, so
        // either form is accepted.
        QVERIFY(texts.contains(QStringLiteral("编制单位：乙单位")) ||
                texts.contains(QStringLiteral("制表单位：乙单位")));
    }

    // The equipment labels follow the current asset of the asset list.
    void equipmentLabelsFollowTheCurrentAsset() {
        // Two assets with their own equipment. The labels for row 1 must carry only ZC2's items.
        Scene s;
        s.addAsset(QStringLiteral("ZC1"), 100);
        s.addAsset(QStringLiteral("ZC2"), 100);
        s.addEquipment(QStringLiteral("ZC1"), QStringLiteral("ZC1-A"));
        s.addEquipment(QStringLiteral("ZC2"), QStringLiteral("ZC2-A"));
        s.addEquipment(QStringLiteral("ZC2"), QStringLiteral("ZC2-B"));
        Sql::exec(s.t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("某单位")});
        s.showAll();
        s.assets.setCurrentRow(1);
        QVERIFY(s.run(QStringLiteral("pop_fszc_bq_3")));
        QStringList values;
        // Reads the barcode items on page 0 by their template name. The values are the equipment
        // codes, in the order ZC2-A, ZC2-B.
        for (const PreparedItem& it : s.previews.value(0).items(0, QStringLiteral("Bar_Code")))
            values << it.value;
        QCOMPARE(values, (QStringList{"ZC2-A", "ZC2-B"}));
        // The first name memo on the page carries the company name.
        QCOMPARE(s.previews[0].items(0, QStringLiteral("Meo_Name")).front().text, QStringLiteral("某单位"));
    }

    // Designing needs no data: the file test, then the right.
    void equipmentDesigners_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("right");
        QTest::newRow("without barcode") << "pop_designer_bqk_wtm"
                                         << "fszcsb_bqwtm"
                                         << "zcgl_fssb_designer_wtmbqk";
        QTest::newRow("barcode 1") << "pop_designer_bqk_1"
                                   << "fszcsb_barcode1"
                                   << "zcgl_fssb_designer_barcode1";
        QTest::newRow("barcode 2") << "pop_designer_bqk_2"
                                   << "fszcsb_barcode2"
                                   << "zcgl_fssb_designer_barcode2";
        QTest::newRow("barcode 3") << "pop_designer_bqk_3"
                                   << "fszcsb_barcode3"
                                   << "zcgl_fssb_designer_barcode3";
    }
    // The only asset has no equipment, which shows that designing does not look for data. The
    // right is taken away first and gives the refusal. Removing the template as well then gives
    // the missing-file message, so the file check comes before the right check.
    void equipmentDesigners() {
        QFETCH(QString, entry);
        QFETCH(QString, templateName);
        QFETCH(QString, right);
        Scene s;
        s.addAsset(QStringLiteral("ZC1"), 100); // no attached equipment
        s.showAll();
        QVERIFY(s.equipment.isEmpty());
        s.removeRight(right);
        AssetPrints::design(entry);
        QCOMPARE(s.messages.lastText(), Refused);
        s.removeTemplate(templateName);
        AssetPrints::design(entry);
        QCOMPARE(s.messages.lastText(), missing(templateName));
        // The entry must also be listed among the designer entries.
        QVERIFY(AssetPrints::designEntries().contains(entry));
    }

    // The main window runs the prints from its menu, popup and equipment tab.
    void mainWindowEntries() {
        // Runs against the real main window on an empty database. The first three commands each
        // stop at their own "no data" message, without opening any dialog.
        TestDb t;
        TemplateRegistry::layDown(DM->dataDir());
        ModalRecorder modal;
        TfrmMain w;
        // The window's asset grid is looked up by its frame name, so data can be loaded into it
        // below.
        auto* grid = qobject_cast<DataGrid*>(w.frame(QStringLiteral("DBGridEh1")));
        QVERIFY(grid);
        w.entry(QStringLiteral("pop_Print_DAK3"))->trigger();
        w.entry(QStringLiteral("TBtn_PrintFszc"))->trigger();
        w.entry(QStringLiteral("pop_fszc_bq_wtm"))->trigger();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"表格内没有要打印档案卡的资产数据！", "表格内没有要打印的附属资产设备数据！",
                              "表格内没有要打印标签的附属资产设备数据！"}));
        // One asset with one attached item is enough for the label, the equipment grid print, the
        // equipment barcode and the restore dialog to open without messages.
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc) values ('ZC1', 'A')"));
        Sql::exec(t.db(), QStringLiteral("insert into zc_fssb (fzcbh, szcbh) values ('ZC1', 'S1')"));
        QVERIFY(AssetList::showAll(grid));
        // The earlier messages are cleared, so the next comparison sees only what these four
        // commands show.
        t.messages().clear();
        w.entry(QStringLiteral("pop_Print_BQ"))->trigger();
        w.entry(QStringLiteral("TBtn_PrintFszc"))->trigger();
        w.entry(QStringLiteral("pop_fszc_bq_1"))->trigger();
        w.entry(QStringLiteral("Menu_tjbb_bbhf"))->trigger();
        QCOMPARE(t.messages().texts(), QStringList());
        // The dialogs opened in trigger order: the label preview, the grid print preview of the
        // equipment, the barcode preview, then the restore dialog.
        QCOMPARE(modal.opened,
                 (QStringList{"ReportPreview", "GridPrintPreview", "ReportPreview", "frmreportrestore"}));
        // The label designers open the designer on their template.
        for (const char* designer :
             {"pop_designer_bqk_wtm", "pop_designer_bqk_1", "pop_designer_bqk_2", "pop_designer_bqk_3"})
            QVERIFY(w.entry(QLatin1String(designer))->isEnabled());
        // Opens the designer as the fifth dialog. The count of 5 after the refusal below shows
        // that the refused command opened nothing.
        w.entry(QStringLiteral("pop_designer_bqk_3"))->trigger();
        QCOMPARE(modal.opened.last(), QStringLiteral("TemplateDesigner"));
        // Zeroes the restore right of the logged-in operator directly in the operator table, so
        // the same menu entry now has to refuse.
        Sql::exec(t.db(), QStringLiteral("update operator set tjbb_bbhf=0 where czy=?"),
                  {Session().CurrentCzy});
        w.entry(QStringLiteral("Menu_tjbb_bbhf"))->trigger();
        QCOMPARE(t.messages().texts(), QStringList{Refused});
        QCOMPARE(modal.opened.size(), 5);
    }
};

QTEST_MAIN(TestAssetPrints)
#include "tst_assetprints.moc"
