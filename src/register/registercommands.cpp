/*
 * Wires the asset register into the main window's command host. RegisterCommands returns the
 * command definitions and a plug function. The definitions hold each command's name, right and
 * refusal messages. Plugging creates the asset grid and the search panel and installs them as
 * frames. It also routes panel, tree and grid signals into list filtering and binds each command's
 * action. plugAttachedEquipment must run after plugAssetList because it looks up the `DBGridEh1`
 * frame that plugAssetList installs.
 */
#include "registercommands.h"

#include "core/txn.h"
#include "register/assetcommands.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "register/gridlayout.h"
#include "register/navtree.h"
#include "register/searchpanel.h"
#include "register/zc_in_excel.h"
#include "register/zcgl_add.h"
#include "register/zcgl_add_picture.h"
#include "register/zcgl_batch_editzc.h"
#include "register/zcgl_chaifen.h"
#include "register/zczhsearch.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QTreeWidget>

namespace {
void plugAssetList(CommandHost& host) {
    auto* grid = new DataGrid;
    AssetList::setup(grid);
    host.installFrame(QStringLiteral("DBGridEh1"), grid);
    // This lets other code reload the asset list through the host without holding the grid.
    host.RefreshAssetList = [grid] { grid->refresh(); };
    auto* panel = new TAssetSearchPanel;
    host.installFrame(QStringLiteral("Panel1"), panel);
    // Every filter path goes through this lambda, so each list load shows the busy cursor.
    const auto applyCondition = [grid](const AssetCondition& c) {
        BusyCursor busy;
        AssetList::apply(grid, c);
    };
    QWidget* window = host.window();
    // The window is the context object, so these connections are dropped when the window is
    // destroyed.
    QObject::connect(panel, &TAssetSearchPanel::searchRequested, window, applyCondition);
    QObject::connect(panel, &TAssetSearchPanel::showAllRequested, window,
                     [applyCondition] { applyCondition({}); });
    QObject::connect(panel, &TAssetSearchPanel::importRequested, window,
                     [&host] { host.runCommand(QStringLiteral("BtnZc_In_Excel")); });
    QObject::connect(panel, &TAssetSearchPanel::combinedSearchRequested, window,
                     [&host] { host.runCommand(QStringLiteral("Btnzuhe_search")); });

    // The tree selects its root when built, which loads the whole list; a
    // heading leaves the list as it is.
    auto* tree = qobject_cast<QTreeWidget*>(host.frame(QStringLiteral("TreeView1")));
    host.LoadNavTree = [tree] { NavTree::LoadNavTree(tree); };
    // A node for which conditionFor returns false leaves the list unchanged.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, window, [applyCondition](QTreeWidgetItem* item) {
        AssetCondition c;
        if (NavTree::conditionFor(item, &c)) applyCondition(c);
    });
    // The tree's width is read when the command runs, not when it is plugged.
    host.command(QStringLiteral("pop_save_left_width")).run = [tree] {
        NavTree::saveLeftWidth(tree->width());
    };
    // This does the same as the 显示全部 button: it resets the panel and asks for the full list.
    host.command(QStringLiteral("pop_Refresh")).run = [panel] { panel->pop_RefreshClick(); };

    // The asset commands run their checks in their own order.
    host.plugSelfChecked(QStringLiteral("Menu_zcgl_delete"), [grid] { AssetCommands::deleteAssets(grid); });
    host.plugSelfChecked(QStringLiteral("Menu_zcgl_add"),
                         [window, grid] { OpenAssetCard(window, grid, AssetCardMode::Add); });
    host.plugSelfChecked(QStringLiteral("Menu_zcgl_copy"),
                         [window, grid] { OpenAssetCard(window, grid, AssetCardMode::CopyAdd); });
    host.plugSelfChecked(QStringLiteral("Menu_zcgl_modify"),
                         [window, grid] { OpenAssetCard(window, grid, AssetCardMode::Modify); });
    // A double-click on a row runs the modify command by name, the same command the menu item
    // runs.
    QObject::connect(grid, &DataGrid::rowDoubleClicked, window,
                     [&host] { host.runCommand(QStringLiteral("Menu_zcgl_modify")); });
    // Export runs its emptiness test, right and question itself.
    host.plugSelfChecked(QStringLiteral("Menu_tjbb_toexcel"),
                         [grid] { ExportToExcel(grid, listTexts(QStringLiteral("TfrmMain.DBGridEh1"))); });

    host.plugSelfChecked(QStringLiteral("Menu_zcgl_chaifen"),
                         [window, grid] { OpenSplitForm(window, grid); });
    host.plugSelfChecked(QStringLiteral("pop_BatchEditZc"), [window, grid] { OpenBatchEdit(window, grid); });
    host.plugSelfChecked(QStringLiteral("pop_ViewZcPhoto"),
                         [window, grid] { ViewAssetPictures(window, grid); });
    // This is set once for all asset cards, so each Tfrmzcgl_add opens pictures through
    // OpenPictures with false as its third argument.
    Tfrmzcgl_add::pictureForm() = [](QWidget* parent, const QString& code) {
        OpenPictures(parent, code, false);
    };

    // The combined search needs no right; a failed or cancelled search keeps the list.
    host.command(QStringLiteral("Btnzuhe_search")).run = [window, applyCondition] {
        // The result is tested before it is dereferenced. An empty result leaves the list as it
        // is.
        if (const auto c = OpenCombinedSearch(window)) applyCondition(*c);
    };
    host.command(QStringLiteral("BtnZc_In_Excel")).run = [window, grid] { OpenAssetImport(window, grid); };

    // The stored column layout; its editor and save check their own rights.
    host.LoadGridLayout = [grid] { ::LoadGridLayout(grid, QStringLiteral("zcinfo")); };
    // The editor and the save both use the key "zcinfo", so the right checks in gridlayout apply
    // to them.
    host.plugSelfChecked(QStringLiteral("pop_GridViewSet"),
                         [grid] { EditGridLayout(grid, QStringLiteral("zcinfo")); });
    host.plugSelfChecked(QStringLiteral("pop_GridViewSave"),
                         [grid] { SaveGridLayout(grid, QStringLiteral("zcinfo")); });
}

// Attached equipment follows the current asset; its commands check their own list and rights.
void plugAttachedEquipment(CommandHost& host) {
    auto* fssb = new TFssbGrid;
    host.installFrame(QStringLiteral("DBGridEh_Fssb"), fssb);
    // This is the grid that plugAssetList installed. If the frame is missing, qobject_cast gives
    // nullptr.
    fssb->followAssets(qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh1"))));
    host.plugSelfChecked(QStringLiteral("TBtn_AddFszc"), [fssb] { fssb->TBtn_AddFszcClick(); });
    host.plugSelfChecked(QStringLiteral("TBtn_EditFszc"), [fssb] { fssb->TBtn_EditFszcClick(); });
    host.plugSelfChecked(QStringLiteral("TBtn_DeleteFszc"), [fssb] { fssb->TBtn_DeleteFszcClick(); });
    host.plugSelfChecked(QStringLiteral("TBtn_ExportFszc"), [fssb] { fssb->TBtn_ExportFszcClick(); });
}
} // namespace

// Each entry gives the command name, its right and optional refusal messages. The
// attached-equipment edit, delete and export entries put their message fourth, with nullptr third,
// while add keeps it third.
CommandTable RegisterCommands() {
    CommandTable t;
    t.defs = {
        {"Menu_zcgl_add", "zcgl_addzc"},
        {"Menu_zcgl_copy", "zcgl_copyaddzc"},
        {"Menu_zcgl_modify", "zcgl_editzc", "表格内没有要修改的资产数据！"},
        {"Menu_zcgl_chaifen", "zcgl_zccf", "表格内没有要拆分的资产数据！"},
        {"Menu_zcgl_delete", "zcgl_deletezc", "表格内没有要删除的资产数据！"},
        {"pop_ViewZcPhoto", "zcgl_zctp", "表格内没有要查看图片的资产数据！"},
        {"pop_BatchEditZc", "zcgl_batch_editzc", "表格内没有准备要批量修改的资产！"},
        {"pop_Refresh", ""},
        {"BtnZc_In_Excel", "zcgl_frominexcel"},
        {"Btnzuhe_search", ""},
        {"pop_GridViewSet", "xtgl_setgrid"},
        {"pop_GridViewSave", "xtgl_savegrid"},
        {"pop_save_left_width", ""},
        {"TBtn_AddFszc", "zcgl_fssb_add", "表格内没有主资产数据，无法再添加附属设备！"},
        {"TBtn_EditFszc", "zcgl_fssb_edit", nullptr, "表格内没有要修改的附属资产设备！"},
        {"TBtn_DeleteFszc", "zcgl_fssb_delete", nullptr, "表格内没有要删除的附属资产设备！"},
        {"TBtn_ExportFszc", "zcgl_fssb_toexcel", nullptr, "表格内没有要导出的附属资产设备资料！"},
        {"Menu_tjbb_toexcel", "tjbb_toexcel", "表格内没有要导出的资产信息记录！"},
    };
    // The order matters: the attached-equipment grid follows the asset grid that plugAssetList
    // installs.
    t.plug = [](CommandHost& host) {
        plugAssetList(host);
        plugAttachedEquipment(host);
    };
    return t;
}
