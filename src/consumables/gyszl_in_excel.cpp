/*
 * Configures the shared Excel import dialog for suppliers: its object name, title, template file
 * and resource, and a factory that makes fresh SupplierImportRules. It then sets the empty-path
 * and refusal messages, quiet mode and a renamed progress label.
 */
#include "gyszl_in_excel.h"

#include "consumables/supplierrules.h"

#include <QLabel>

Tfrmgyszl_in_excel::Tfrmgyszl_in_excel(QWidget* parent)
    : ExcelImportDialog(
          {QStringLiteral("frmgyszl_in_excel"), QStringLiteral("从外部Excel数据中导入供应商资料"),
           QStringLiteral("供应商资料导入模板.xlsx"), QStringLiteral(":/templates/gyszl_import.xlsx")},
          [] { return std::make_unique<SupplierImportRules>(); }, parent) {
    setEmptyPathMessage(QStringLiteral("请选择要导入资产数据的外部EXCEL文件！"));
    setRefusedHint(QStringLiteral("准备导入的数据不正确，请检查..."));
    setQuietWhenEmpty(true);
    findChild<QLabel*>(QStringLiteral("LabelProgress"))->setObjectName(QStringLiteral("Lblhint"));
}
