/*
 * Staff import dialog: hands ExcelImportDialog its name, caption, template file and resource, plus
 * a factory for StaffImportRules.
 */
#include "bmygzl_in_excel.h"

#include "basedata/staffimport.h"

Tfrmbmygzl_in_excel::Tfrmbmygzl_in_excel(QWidget* parent)
    : ExcelImportDialog(
          {QStringLiteral("frmbmygzl_in_excel"), QStringLiteral("保管人员资料Excel导入"),
           QStringLiteral("保管人员资料导入模板.xlsx"), QStringLiteral(":/templates/bgry_import.xlsx")},
          [] { return std::make_unique<StaffImportRules>(); }, parent) {}
