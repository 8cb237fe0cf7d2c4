/*
 * Sets up the shared Excel import dialog for items: its object name, title, template file and
 * resource, a factory for ItemImportRules, and the hint shown when the data is refused.
 */
#include "dzyhpgl_in_excel.h"

#include "consumables/itemimport.h"

#include <QLabel>

Tfrmdzyhpgl_in_excel::Tfrmdzyhpgl_in_excel(QWidget* parent)
    : ExcelImportDialog(
          {QStringLiteral("frmdzyhpgl_in_excel"), QStringLiteral("低值易耗品资料EXCEL数据导入"),
           QStringLiteral("物品资料导入模板.xlsx"), QStringLiteral(":/templates/dzyhp_import.xlsx")},
          [] { return std::make_unique<ItemImportRules>(); }, parent) {
    setRefusedHint(QStringLiteral("准备导入的数据不正确，请检查..."));
    setQuietWhenEmpty(true);
    findChild<QLabel*>(QStringLiteral("LabelProgress"))->setObjectName(QStringLiteral("Lblhint"));
}
