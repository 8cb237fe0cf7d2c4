/*
 * Builds the catalogue of every window the program opens, each a named factory that constructs its
 * widget from a shared FormEnv fixture. FormEnv fills a TestDb with a small set of rows through
 * Sql::exec and prepares an asset list grid with a current row. It opens further lists on first
 * request, so a form that edits "the current row" of some list gets one. allForms returns a
 * function-local static list built once; formNamed looks a case up by name. makeFormEnv and
 * FormEnvDeleter create and destroy the fixture where its type is complete, and formEnvDb exposes
 * its database. Nothing here deletes a widget a factory returns.
 */
#include "allforms.h"

#include "admin/databackup.h"
#include "admin/dataclearall.h"
#include "admin/datarestore.h"
#include "admin/likai.h"
#include "admin/login.h"
#include "admin/relogin.h"
#include "admin/rzinfo.h"
#include "admin/setquanxian.h"
#include "admin/setquanxian_add.h"
#include "admin/setquanxian_edit.h"
#include "admin/systemset.h"
#include "basedata/bmygzl.h"
#include "basedata/bmygzl_add.h"
#include "basedata/bmygzl_addbm.h"
#include "basedata/bmygzl_in_excel.h"
#include "basedata/bmygzl_search.h"
#include "basedata/choicedept.h"
#include "basedata/choicezcfl.h"
#include "basedata/dict_set.h"
#include "basedata/dict_set_add.h"
#include "basedata/gsxx.h"
#include "basedata/zclb.h"
#include "basedata/zclb_add.h"
#include "basedata/zdsz.h"
#include "basedata/zdsz_edit.h"
#include "basedata/zdylbset.h"
#include "consumables/basketpicker.h"
#include "consumables/dzyhp_ckdj.h"
#include "consumables/dzyhp_ckinfo.h"
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kcpd.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/dzyhp_pdinfo.h"
#include "consumables/dzyhp_rkdj.h"
#include "consumables/dzyhp_rkdj_addwp.h"
#include "consumables/dzyhp_rkinfo.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpfl_add.h"
#include "consumables/dzyhpgl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/dzyhpgl_in_excel.h"
#include "consumables/dzyhpgl_search.h"
#include "consumables/ghsyfk_fk.h"
#include "consumables/gys_bill_info.h"
#include "consumables/gysyfk.h"
#include "consumables/gyszl.h"
#include "consumables/gyszl_add.h"
#include "consumables/gyszl_in_excel.h"
#include "consumables/gyszl_search.h"
#include "consumables/lineentry.h"
#include "consumables/notehistory.h"
#include "consumables/notesearch.h"
#include "consumables/partialsettle.h"
#include "consumables/rkinfohistory.h"
#include "core/fonts.h"
#include "core/share.h"
#include "db/money.h"
#include "db/sql.h"
#include "movements/batchforms.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/recordsearch.h"
#include "movements/zcgl_zcdb.h"
#include "movements/zcgl_zcgh.h"
#include "movements/zcgl_zcjc.h"
#include "movements/zcgl_zcql.h"
#include "movements/zcgl_zcql_info_history.h"
#include "movements/zcgl_zcql_info_history_search.h"
#include "movements/zcgl_zczjgl.h"
#include "movements/zcgl_zczjgl_search.h"
#include "movements/zcpd.h"
#include "movements/zcpd_search.h"
#include "movements/zcpd_select_indata.h"
#include "movements/zcwx.h"
#include "register/assetlist.h"
#include "register/fieldviewset.h"
#include "register/fssb.h"
#include "register/fszc_add.h"
#include "register/gridlayout.h"
#include "register/searchpanel.h"
#include "register/zc_in_excel.h"
#include "register/zcgl_add.h"
#include "register/zcgl_add_picture.h"
#include "register/zcgl_add_picture_add.h"
#include "register/zcgl_batch_editzc.h"
#include "register/zcgl_chaifen.h"
#include "register/zczhsearch.h"
#include "reports/report.h"
#include "reports/reportdesigner.h"
#include "reports/reportpreview.h"
#include "reports/reportrestore.h"
#include "reports/templatedesigner.h"
#include "reports/zcfz_print_select.h"
#include "reports/zcsltjfx.h"
#include "shell/main.h"
#include "utilities/about.h"
#include "utilities/help.h"
#include "utilities/idcardsearch.h"
#include "utilities/wnl.h"
#include "utilities/ybqhinfo.h"
#include "utilities/ybqhinfo_add.h"
#include "widgets/datagrid.h"
#include "widgets/gridpreview.h"

#include <QDir>
#include <QFile>

// The data the forms open on: assets, a custodian, a picture-less asset card,
// a transfer and a repair record, consumable items (one in stock, one on
// alert); the lists the dialogs step through are opened when first asked for.
struct FormEnv {
    // Declared first, so it is built before and destroyed after every grid and form below that
    // reads from it; members are destroyed in reverse order.
    TestDb db;
    // Held by value and filled in the constructor; many factories receive its address as the list
    // whose current row they work on.
    DataGrid assets;
    // Lists opened lazily by the accessors below; each is created at most once per FormEnv and
    // destroyed before the database.
    std::unique_ptr<Tfrmbmygzl> staff;
    std::unique_ptr<TFssbGrid> items;
    // Replaced on every exampleReport call, so only the report from the latest call is kept.
    std::unique_ptr<Report> report;
    // The accessors for these lists also reset the current row to 0 on each call, not only on
    // creation.
    std::unique_ptr<Tfrmzcgl_zcdb_info> transfers;
    std::unique_ptr<Tfrmzcwx_info> repairs;
    std::unique_ptr<Tfrmdzyhpgl> consumables;
    std::unique_ptr<Tfrmdzyhp_kctj> stock;
    std::unique_ptr<Tfrmdzyhp_kcalert> alerts;

    // Rows are inserted before the forms that read them are built; the asset rows in particular
    // must exist before AssetList::showAll loads the grid.
    FormEnv() {
        Sql::exec(db.db(),
                  QStringLiteral("INSERT INTO bgry(ygbh, ygxm, bmmc) VALUES('001','张三','财务部')"));
        // Inserts three assets with codes A1 to A3; the three bound Money values fill the three ?
        // placeholders in column order dj, yz, jz.
        for (int i = 1; i <= 3; ++i)
            Sql::exec(
                db.db(),
                QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcfl, zcsl, dj, yz, ljzj, jz, gzrq, djrq, "
                               "sybm, bgry, cfdd) VALUES(?,?,'电子设备',2,?,?,0,?,'2014-04-21',"
                               "'2014-04-22','财务部','张三','机房')"),
                {QStringLiteral("A%1").arg(i), QStringLiteral("台式电脑"), Money::fromInt(4999).toDb(),
                 Money::fromInt(9998).toDb(), Money::fromInt(9998).toDb()});
        // The grid is set up before showAll fills it, and row 0 is selected so modify, copy and
        // split forms find a current asset.
        AssetList::setup(&assets);
        AssetList::showAll(&assets);
        assets.setCurrentRow(0);
        // One zc_db row for asset A1; transferList's grid shows it and selects it for the modify
        // case.
        Sql::exec(db.db(),
                  QStringLiteral("INSERT INTO zc_db(db_id, zcbh, dbrq, dcbm, drbm, xcfdd, xbgry, dbr) "
                                 "VALUES('DB202401150001','A1','2024-01-15','财务部','技术部','机房',"
                                 "'李四','张三')"));
        // One zc_wx row for asset A2, its amount bound through Money like the asset prices.
        Sql::exec(db.db(),
                  QStringLiteral("INSERT INTO zc_wx(zcbh, xlrq, xlyy, wxqk, wxfy) "
                                 "VALUES('A2','2024-02-01','屏幕坏','已修',?)"),
                  {Money::fromInt(125).toDb()});
        // One dzyhpfl row with id 1 and pid 0; both dzyhp rows below name it in their wpfl column.
        Sql::exec(db.db(),
                  QStringLiteral("INSERT INTO dzyhpfl(id, fl_name, pyjm, pid) VALUES(1,'文具','WJ',0)"));
        // Two dzyhp rows in a single insert; the two ? placeholders take 25 and 3 in row order.
        Sql::exec(db.db(),
                  QStringLiteral("INSERT INTO dzyhp(wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, ysdj, "
                                 "kcsl, kcsx, kcxx, cbj, bz) VALUES('0001','订书机','DSJ','文具','',"
                                 "'','个','',0,10,10,2,?,''),('0002','纸','Z','文具','','','包','',"
                                 "0,5,100,1,?,'')"),
                  {Money::fromInt(25).toDb(), Money::fromInt(3).toDb()});
    }
    // Creates the staff form on first call and returns its grid by object name; findChild returns
    // null if no such child exists.
    DataGrid* staffList() {
        if (!staff) staff = std::make_unique<Tfrmbmygzl>();
        return staff->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
    }
    // The item grid is bound to asset A1 once, when it is first created.
    TFssbGrid* itemList() {
        if (!items) {
            items = std::make_unique<TFssbGrid>();
            items->setAssetCode(QStringLiteral("A1"));
        }
        return items.get();
    }
    // Each call re-selects row 0, so a case always starts from the first record even if an earlier
    // form moved the selection.
    DataGrid* transferList() {
        if (!transfers) transfers = std::make_unique<Tfrmzcgl_zcdb_info>();
        transfers->grid()->setCurrentRow(0);
        return transfers->grid();
    }
    // Same pattern as transferList, over the repair records inserted for A2.
    DataGrid* repairList() {
        if (!repairs) repairs = std::make_unique<Tfrmzcwx_info>();
        repairs->grid()->setCurrentRow(0);
        return repairs->grid();
    }
    // Row 0 of the consumables list is the first of the two dzyhp rows, if the list keeps
    // insertion order.
    DataGrid* consumableList() {
        if (!consumables) consumables = std::make_unique<Tfrmdzyhpgl>();
        consumables->grid()->setCurrentRow(0);
        return consumables->grid();
    }
    DataGrid* stockList() {
        if (!stock) stock = std::make_unique<Tfrmdzyhp_kctj>();
        stock->grid()->setCurrentRow(0);
        return stock->grid();
    }
    // The alert edit form is handed this grid with row 0 selected.
    DataGrid* alertList() {
        if (!alerts) alerts = std::make_unique<Tfrmdzyhp_kcalert>();
        alerts->grid()->setCurrentRow(0);
        return alerts->grid();
    }
    // Each call builds a fresh Report and releases the one from the previous call. A failed load
    // only logs the reason and still returns the report.
    Report* exampleReport() {
        report = std::make_unique<Report>();
        QString why;
        if (!report->load(QStringLiteral(":/reports/example_group.rmf"), &why))
            qWarning("%s", qPrintable(why));
        return report.get();
    }
};

// Every window of the program, each as it opens.
const QList<FormCase>& allForms() {
    // Built once on first call, as a function-local static. Each entry pairs a case name with a
    // factory taking the fixture. Names are keys, not class names: a suffix such as " picker", "
    // add" or " modify" separates cases that build the same class with different arguments, and
    // several names build a class with another name.
    static const QList<FormCase> list = {
        {"TfrmMain", [](FormEnv&) -> QWidget* { return new TfrmMain; }},
        {"Tfrmlogin", [](FormEnv&) -> QWidget* { return new Tfrmlogin; }},
        {"Tfrmrelogin", [](FormEnv&) -> QWidget* { return new Tfrmrelogin; }},
        {"Tfrmlikai", [](FormEnv&) -> QWidget* { return new Tfrmlikai; }},
        {"Tfrmsetquanxian_edit",
         [](FormEnv&) -> QWidget* { return new Tfrmsetquanxian_edit(Session().CurrentCzy); }},
        {"Tfrmsetquanxian_add", [](FormEnv&) -> QWidget* { return new Tfrmsetquanxian_add; }},
        {"Tfrmsetquanxian", [](FormEnv&) -> QWidget* { return new Tfrmsetquanxian; }},
        {"Tfrmrzinfo", [](FormEnv&) -> QWidget* { return new Tfrmrzinfo; }},
        {"Tfrmsystemset", [](FormEnv&) -> QWidget* { return new Tfrmsystemset; }},
        {"Tfrmdatabackup", [](FormEnv&) -> QWidget* { return new Tfrmdatabackup; }},
        {"Tfrmdatarestore", [](FormEnv&) -> QWidget* { return new Tfrmdatarestore; }},
        {"Tfrmdataclearall", [](FormEnv&) -> QWidget* { return new Tfrmdataclearall; }},
        {"Tfrmwnl", [](FormEnv&) -> QWidget* { return new Tfrmwnl; }},
        {"Tfrmybqhinfo", [](FormEnv&) -> QWidget* { return new Tfrmybqhinfo; }},
        {"Tfrmybqhinfo_add", [](FormEnv&) -> QWidget* { return new Tfrmybqhinfo_add(true); }},
        {"Tfrmshengfenidsearch", [](FormEnv&) -> QWidget* { return new Tfrmshengfenidsearch; }},
        {"TfrmHelp", [](FormEnv&) -> QWidget* { return new TfrmHelp; }},
        {"Tfrmabout", [](FormEnv&) -> QWidget* { return new Tfrmabout; }},
        {"Tfrmbmygzl", [](FormEnv&) -> QWidget* { return new Tfrmbmygzl; }},
        {"Tfrmbmygzl picker", [](FormEnv&) -> QWidget* { return new Tfrmbmygzl(true); }},
        {"Tfrmbmygzl_add add",
         [](FormEnv& e) -> QWidget* { return new Tfrmbmygzl_add(true, e.staffList()); }},
        {"Tfrmbmygzl_add modify",
         [](FormEnv& e) -> QWidget* { return new Tfrmbmygzl_add(false, e.staffList()); }},
        {"Tfrmbmygzl_addbm",
         [](FormEnv&) -> QWidget* { return new Tfrmbmygzl_addbm(QStringLiteral("财务部")); }},
        {"Tfrmbmygzl_search", [](FormEnv&) -> QWidget* { return new Tfrmbmygzl_search; }},
        {"Tfrmbmygzl_in_excel", [](FormEnv&) -> QWidget* { return new Tfrmbmygzl_in_excel; }},
        {"Tfrmchoicedept", [](FormEnv&) -> QWidget* { return new Tfrmchoicedept; }},
        {"Tfrmchoicezcfl", [](FormEnv&) -> QWidget* { return new Tfrmchoicezcfl; }},
        {"Tfrmzclb", [](FormEnv&) -> QWidget* { return new Tfrmzclb(false); }},
        {"Tfrmzclb picker", [](FormEnv&) -> QWidget* { return new Tfrmzclb(true); }},
        {"Tfrmzclb_add", [](FormEnv&) -> QWidget* { return new Tfrmzclb_add(QStringLiteral("电子设备")); }},
        {"Tfrmzcmc_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Zcmc); }},
        {"Tfrmcfdd_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Cfdd); }},
        {"Tfrmsyqk_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Syqk); }},
        {"Tfrmzjfs_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Zjfs); }},
        {"Tfrmjldw_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Jldw); }},
        {"Tfrmqlfs_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Qlfs); }},
        {"Tfrmrklx_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Rklx); }},
        {"Tfrmcklx_set", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Cklx); }},
        {"Tfrmcfdd_set picker", [](FormEnv&) -> QWidget* { return new Tfrmdict_set(DictKind::Cfdd, true); }},
        {"Tfrmcfdd_set_add", [](FormEnv&) -> QWidget* { return new Tfrmdict_set_add(DictKind::Cfdd); }},
        {"Tfrmzdylb_1_add", [](FormEnv&) -> QWidget* { return new Tfrmdict_set_add(DictKind::Zdy1); }},
        {"Tfrmzdylbset", [](FormEnv&) -> QWidget* { return new Tfrmzdylbset; }},
        {"Tfrmzdsz", [](FormEnv&) -> QWidget* { return new Tfrmzdsz; }},
        {"Tfrmzdsz_edit",
         [](FormEnv&) -> QWidget* {
             // The edit form gets a key and two texts; the second and third arguments are the same
             // text here.
             return new Tfrmzdsz_edit(QStringLiteral("zdylb1"), QStringLiteral("列表项一"),
                                      QStringLiteral("列表项一"));
         }},
        {"Tfrmgsxx", [](FormEnv&) -> QWidget* { return new Tfrmgsxx; }},
        {"Tfrmzcgl_add add",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_add(AssetCardMode::Add, &e.assets); }},
        {"Tfrmzcgl_add copy",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_add(AssetCardMode::CopyAdd, &e.assets); }},
        {"Tfrmzcgl_add modify",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_add(AssetCardMode::Modify, &e.assets); }},
        {"Tfrmzcgl_add_picture",
         [](FormEnv&) -> QWidget* { return new Tfrmzcgl_add_picture(QStringLiteral("A1"), false); }},
        {"Tfrmzcgl_add_picture_add",
         [](FormEnv&) -> QWidget* {
             // Opened for asset A1 with no picture given (std::nullopt).
             return new Tfrmzcgl_add_picture_add(QStringLiteral("A1"), std::nullopt);
         }},
        {"Tfrmfszc_add",
         [](FormEnv& e) -> QWidget* { return new Tfrmfszc_add(QStringLiteral("A1"), e.itemList(), true); }},
        {"Tfrmzcgl_chaifen", [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_chaifen(&e.assets); }},
        {"Tfrmzcgl_batch_editzc",
         [](FormEnv& e) -> QWidget* {
             // Batch edit of two asset codes, A1 and A2, both inserted by the fixture.
             return new Tfrmzcgl_batch_editzc({QStringLiteral("A1"), QStringLiteral("A2")}, &e.assets);
         }},
        {"Tfrmfieldviewset",
         [](FormEnv&) -> QWidget* { return new Tfrmfieldviewset(*gridLayoutKey(QStringLiteral("zcinfo"))); }},
        {"Tfrmzczhsearch", [](FormEnv&) -> QWidget* { return new Tfrmzczhsearch; }},
        {"Tfrmzc_in_excel", [](FormEnv&) -> QWidget* { return new Tfrmzc_in_excel; }},
        {"GridFindDialog", [](FormEnv& e) -> QWidget* { return new GridFindDialog(&e.assets); }},
        {"Tfrmgyszl", [](FormEnv&) -> QWidget* { return new Tfrmgyszl; }},
        {"Tfrmgyszl picker", [](FormEnv&) -> QWidget* { return new Tfrmgyszl(true); }},
        {"Tfrmgyszl_add add", [](FormEnv& e) -> QWidget* { return new Tfrmgyszl_add(true, &e.assets); }},
        {"Tfrmgyszl_add modify", [](FormEnv& e) -> QWidget* { return new Tfrmgyszl_add(false, &e.assets); }},
        {"Tfrmgyszl_search", [](FormEnv&) -> QWidget* { return new Tfrmgyszl_search; }},
        {"Tfrmgyszl_in_excel", [](FormEnv&) -> QWidget* { return new Tfrmgyszl_in_excel; }},
        {"Tfrmgys_bill_info", [](FormEnv&) -> QWidget* { return new Tfrmgys_bill_info; }},
        {"Tfrmdzyhp_rkdj", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_rkdj; }},
        {"Tfrmdzyhp_rkdj_bfzf",
         [](FormEnv&) -> QWidget* {
             // The second amount is a default-constructed Money, beside a first amount of 100.
             return new Tfrmdzyhp_rkdj_bfzf(QStringLiteral("RK202401010001"), Money::fromInt(100), Money());
         }},
        {"Tfrmdzyhp_rkdj_addwp",
         [](FormEnv&) -> QWidget* {
             // Takes a two-string brace list; the same pair is passed to the basket picker below.
             return new Tfrmdzyhp_rkdj_addwp({QStringLiteral("RK202401010001"), QStringLiteral("PC")});
         }},
        {"Tfrmdzyhp_rkdj_select",
         [](FormEnv&) -> QWidget* {
             return new TBasketPicker(InboundPickerConfig(),
                                      {QStringLiteral("RK202401010001"), QStringLiteral("PC")});
         }},
        {"Tfrmdzyhp_rkdj_select_add",
         [](FormEnv&) -> QWidget* {
             // The three line-entry cases differ only in LineKind; the last two arguments are
             // empty brace lists.
             return new TLineEntryDialog(LineKind::Inbound, LineTarget::NewBasketRow, {}, {});
         }},
        {"Tfrmdzyhp_ckdj_select_add",
         [](FormEnv&) -> QWidget* {
             return new TLineEntryDialog(LineKind::Outbound, LineTarget::NewBasketRow, {}, {});
         }},
        {"Tfrmdzyhp_kcpd_select_add",
         [](FormEnv&) -> QWidget* {
             return new TLineEntryDialog(LineKind::Count, LineTarget::NewBasketRow, {}, {});
         }},
        {"Tfrmdzyhp_rkdj_select_rkinfo",
         [](FormEnv&) -> QWidget* {
             // Opened with asset code A1 and one of the consumable item names inserted by the
             // fixture.
             return new Tfrmdzyhp_rkdj_select_rkinfo(QStringLiteral("A1"), QStringLiteral("纸"));
         }},
        {"ReportPreview",
         [](FormEnv& e) -> QWidget* {
             // The preview is built from the report just loaded and the result of its prepare
             // call.
             Report* r = e.exampleReport();
             return new ReportPreview(r, r->prepare());
         }},
        {"GridPrintPreview",
         [](FormEnv&) -> QWidget* {
             // A list's printout of a few rows; the document goes with the
             // preview.
             GridPrintJob job;
             // The job is filled by hand with two columns and sixty generated rows, so no database
             // rows are needed.
             job.title = QStringLiteral("资产列表");
             job.columns = {{QStringLiteral("资产编号"), 100}, {QStringLiteral("资产名称"), 200}};
             for (int i = 1; i <= 60; ++i)
                 job.rows << QStringList{QStringLiteral("ZC%1").arg(i), QStringLiteral("电脑%1").arg(i)};
             // The document has no parent; its lifetime is tied to the preview by the destroyed
             // connection below.
             auto* document = new GridPrintDocument(job);
             // Laid out with the default page layout before the preview receives it.
             document->layOut(GridPrintDocument::defaultPageLayout(), nullptr);
             auto* preview = new PagePreview;
             preview->setObjectName(QStringLiteral("GridPrintPreview"));
             preview->setDocument(document);
             // No context object is given, so this runs whenever the preview is destroyed, and the
             // document goes with it.
             QObject::connect(preview, &QObject::destroyed, [document] { delete document; });
             return preview;
         }},
        {"Tfrmzcfz_print_select", [](FormEnv&) -> QWidget* { return new Tfrmzcfz_print_select; }},
        {"Tfrmzcsltjfx", [](FormEnv&) -> QWidget* { return new Tfrmzcsltjfx; }},
        {"Tfrmreportdesigner",
         [](FormEnv& e) -> QWidget* { return new Tfrmreportdesigner(&e.assets, nullptr); }},
        {"TemplateDesigner",
         [](FormEnv&) -> QWidget* {
             // A failed open or parse only logs a warning; the designer is still built, from the
             // template as it then stands.
             QFile f(QStringLiteral(":/reports/zcfz_sybm.rmf"));
             ReportTemplate t;
             QString why;
             if (!f.open(QIODevice::ReadOnly) || !ReportTemplate::parse(f.readAll(), &t, &why))
                 qWarning("template: %s", qPrintable(why));
             // The save path is in the system temp directory, not the read-only resource the
             // template was read from.
             return new TemplateDesigner(QStringLiteral("zcfz_sybm"), QDir::temp().filePath("zcfz_sybm.rmf"),
                                         t, templateCatalogue(QStringLiteral("zcfz_sybm")));
         }},
        {"DesignerPageSetup", [](FormEnv&) -> QWidget* { return new DesignerPageSetup(PageSetup()); }},
        {"Tfrmreportrestore", [](FormEnv&) -> QWidget* { return new Tfrmreportrestore; }},
        {"Tfrmzcgl_zcdb new",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcdb(MovementMode::New, &e.assets); }},
        {"Tfrmzcgl_zcdb modify",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcdb(MovementMode::Modify, e.transferList()); }},
        {"Tfrmzcwx new", [](FormEnv& e) -> QWidget* { return new Tfrmzcwx(MovementMode::New, &e.assets); }},
        {"Tfrmzcwx modify",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcwx(MovementMode::Modify, e.repairList()); }},
        {"Tfrmzcgl_zcjc",
         [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcjc(MovementMode::New, &e.assets); }},
        {"Tfrmzcgl_zcjc_batch", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcjc_batch; }},
        {"Tfrmzcgl_zcql", [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcql(&e.assets); }},
        {"Tfrmzcgl_zcql_batch", [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcql_batch(&e.assets); }},
        {"Tfrmzcgl_zcdb_batch", [](FormEnv& e) -> QWidget* { return new Tfrmzcgl_zcdb_batch(&e.assets); }},
        {"Tfrmzcgl_zcdb_info", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcdb_info; }},
        {"Tfrmzcwx_info", [](FormEnv&) -> QWidget* { return new Tfrmzcwx_info; }},
        {"Tfrmzcgl_zcjc_info", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcjc_info; }},
        {"Tfrmzcgl_zcgh_info", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcgh_info; }},
        {"Tfrmzcgl_zcgh_hireoutinfo",
         [](FormEnv&) -> QWidget* {
             // Passes an empty string, a record code and a null pointer.
             return new Tfrmzcgl_zcgh_hireoutinfo(QString(), QStringLiteral("GH202401010001"), nullptr);
         }},
        {"Tfrmzcgl_zcjc_search",
         [](FormEnv&) -> QWidget* {
             // Each record search form receives the select of the matching info list's settings.
             return new TRecordSearchForm(RecordSearchKind::Lending, Tfrmzcgl_zcjc_info::settings().select);
         }},
        {"Tfrmzcgl_zcgh_search",
         [](FormEnv&) -> QWidget* {
             return new TRecordSearchForm(RecordSearchKind::Return, Tfrmzcgl_zcgh_info::settings().select);
         }},
        {"Tfrmzcgl_zcdb_search",
         [](FormEnv&) -> QWidget* {
             return new TRecordSearchForm(RecordSearchKind::Transfer, Tfrmzcgl_zcdb_info::settings().select);
         }},
        {"Tfrmzcwx_info_search",
         [](FormEnv&) -> QWidget* {
             return new TRecordSearchForm(RecordSearchKind::Repair, Tfrmzcwx_info::settings().select);
         }},
        {"Tfrmzcgl_zcql_search",
         [](FormEnv&) -> QWidget* {
             return new TRecordSearchForm(RecordSearchKind::Disposal, Tfrmzcgl_zcql_info::settings().select);
         }},
        {"Tfrmzcgl_zcql_info", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcql_info; }},
        {"Tfrmzcgl_zcql_info_history", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcql_info_history; }},
        {"Tfrmzcgl_zcql_info_history_search",
         [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zcql_info_history_search; }},
        {"Tfrmzcgl_zczjgl", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zczjgl; }},
        {"Tfrmzcgl_zczjgl_search", [](FormEnv&) -> QWidget* { return new Tfrmzcgl_zczjgl_search; }},
        {"Tfrmzcpd", [](FormEnv&) -> QWidget* { return new Tfrmzcpd; }},
        {"Tfrmzcpd_search", [](FormEnv&) -> QWidget* { return new Tfrmzcpd_search; }},
        {"Tfrmzcpd_select_indata",
         [](FormEnv&) -> QWidget* { return new Tfrmzcpd_select_indata(MainAssetList()); }},
        {"Tfrmdzyhpgl", [](FormEnv&) -> QWidget* { return new Tfrmdzyhpgl; }},
        {"Tfrmdzyhpgl_add add",
         [](FormEnv& e) -> QWidget* { return new Tfrmdzyhpgl_add(true, e.consumableList()); }},
        {"Tfrmdzyhpgl_add modify",
         [](FormEnv& e) -> QWidget* { return new Tfrmdzyhpgl_add(false, e.consumableList()); }},
        {"Tfrmdzyhpfl", [](FormEnv&) -> QWidget* { return new Tfrmdzyhpfl(false); }},
        {"Tfrmdzyhpfl picker", [](FormEnv&) -> QWidget* { return new Tfrmdzyhpfl(true); }},
        {"Tfrmdzyhpfl_add add",
         [](FormEnv&) -> QWidget* { return new Tfrmdzyhpfl_add(QStringLiteral("所有分类")); }},
        {"Tfrmdzyhpfl_add rename",
         [](FormEnv&) -> QWidget* {
             // The rename case passes the existing category name as a second argument; the add
             // case omits it.
             return new Tfrmdzyhpfl_add(QStringLiteral("所有分类"), QStringLiteral("文具"));
         }},
        {"Tfrmdzyhpgl_search", [](FormEnv&) -> QWidget* { return new Tfrmdzyhpgl_search; }},
        {"Tfrmdzyhpgl_in_excel", [](FormEnv&) -> QWidget* { return new Tfrmdzyhpgl_in_excel; }},
        {"Tfrmdzyhp_kctj", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_kctj; }},
        {"Tfrmdzyhp_kctj_cbj", [](FormEnv& e) -> QWidget* { return new Tfrmdzyhp_kctj_cbj(e.stockList()); }},
        {"Tfrmdzyhp_kcalert", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_kcalert; }},
        {"Tfrmdzyhp_kcalert_edit",
         [](FormEnv& e) -> QWidget* { return new Tfrmdzyhp_kcalert_edit(e.alertList()); }},
        {"Tfrmdzyhp_kcalert_search", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_kcalert_search; }},
        {"Tfrmdzyhp_ckdj", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_ckdj; }},
        {"frmdzyhp_ckdj_bftk",
         [](FormEnv&) -> QWidget* {
             // Same amount arguments as the partial settle case above: 100 and a default Money.
             return new TPartialSettleDialog(partialRefundTexts(), QStringLiteral("CK202403050001"),
                                             Money::fromInt(100), Money());
         }},
        {"Tfrmdzyhp_kcpd", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_kcpd; }},
        {"Tfrmdzyhp_rkinfo", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_rkinfo; }},
        {"Tfrmdzyhp_ckinfo", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_ckinfo; }},
        {"Tfrmdzyhp_pdinfo", [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_pdinfo; }},
        {"Tfrmgysyfk", [](FormEnv&) -> QWidget* { return new Tfrmgysyfk; }},
        {"Tfrmgysytk", [](FormEnv&) -> QWidget* { return new Tfrmgysytk; }},
        {"Tfrmdzyhp_rkinfo_search",
         [](FormEnv&) -> QWidget* {
             // The callback accepts every filter, so the dialog can be opened and closed without a
             // real search.
             return new TNoteSearch(NoteSearch::inbound(), [](const NoteFilter&) { return true; });
         }},
        {"Tfrmdzyhp_ckinfo_search",
         [](FormEnv&) -> QWidget* {
             return new TNoteSearch(NoteSearch::outbound(), [](const NoteFilter&) { return true; });
         }},
        {"Tfrmghsyfk_fk", [](FormEnv&) -> QWidget* { return new Tfrmghsyfk_fk(QStringLiteral("RK1")); }},
        {"Tfrmghsytk_tk", [](FormEnv&) -> QWidget* { return new Tfrmghsytk_tk(QStringLiteral("CK1")); }},
        {"Tfrmdzyhp_rkinfo_fkhistory",
         [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_rkinfo_fkhistory(QStringLiteral("RK1")); }},
        {"Tfrmdzyhp_ckinfo_tkhistory",
         [](FormEnv&) -> QWidget* { return new Tfrmdzyhp_ckinfo_tkhistory(QStringLiteral("CK1")); }},
        {"Tfrmgysfk_rkinfo",
         [](FormEnv&) -> QWidget* { return new Tfrmgysfk_rkinfo(QStringLiteral("RK1")); }},
        {"Tfrmgystk_tkinfo",
         [](FormEnv&) -> QWidget* { return new Tfrmgystk_tkinfo(QStringLiteral("CK1"), QString()); }},
    };
    // Returned by reference; the list lives until program exit.
    return list;
}

// Defined here, where FormEnv is a complete type, since deleting it needs its full definition.
void FormEnvDeleter::operator()(FormEnv* env) const {
    delete env;
}

FormEnvPtr makeFormEnv() {
    // Building a FormEnv inserts all fixture rows and sets up the asset grid.
    return FormEnvPtr(new FormEnv);
}

TestDb& formEnvDb(FormEnv& env) {
    // The same database the fixture filled, so tests can add or inspect rows.
    return env.db;
}

const FormCase* formNamed(const QString& name) {
    // Linear search in list order; the first case with the name wins, and null is returned when
    // none matches.
    for (const FormCase& f : allForms())
        if (name == QLatin1String(f.name)) return &f;
    return nullptr;
}
