#pragma once
// The item import dialog (低值易耗品资料EXCEL数据导入), opened by 导入 of the
// items list; template "物品资料导入模板.xlsx".
#include "basedata/excelimportdialog.h"

class Tfrmdzyhpgl_in_excel : public ExcelImportDialog {
    Q_OBJECT
  public:
    explicit Tfrmdzyhpgl_in_excel(QWidget* parent = nullptr);
};
