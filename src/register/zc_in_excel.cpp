/*
 * Sets up the generic Excel import dialog for asset records: its object name, title, template file
 * name and template resource, and a factory that makes the asset import rules. OpenAssetImport
 * runs the dialog modally and refreshes the asset grid only after an import that wrote rows.
 */
#include "zc_in_excel.h"

#include "core/modal.h"
#include "assetimport.h"
#include "widgets/datagrid.h"

#include <QLabel>

Tfrmzc_in_excel::Tfrmzc_in_excel(QWidget* parent)
    : ExcelImportDialog(
          {QStringLiteral("frmzc_in_excel"), QStringLiteral("从外部Excel数据中导入固定资产资料"),
           QStringLiteral("固定资产数据导入模板.xlsx"), QStringLiteral(":/templates/zc_import.xlsx")},
          [] { return std::make_unique<AssetImportRules>(); }, parent) {
    setEmptyPathMessage(QStringLiteral("请选择要导入资产数据的外部EXCEL文件！"));
    setRefusedHint(QStringLiteral("准备导入的数据不正确，请检查..."));
    // The base dialog must already have a QLabel named LabelProgress; it is renamed to Lblhint
    // here.
    findChild<QLabel*>(QStringLiteral("LabelProgress"))->setObjectName(QStringLiteral("Lblhint"));
}

void OpenAssetImport(QWidget* parent, DataGrid* assets) {
    Tfrmzc_in_excel dialog(parent);
    QObject::connect(&dialog, &ExcelImportDialog::imported, assets, [assets](int rows) {
        if (rows > 0) assets->refresh();
    });
    Modal::exec(&dialog);
}
