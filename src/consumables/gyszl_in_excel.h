#pragma once
// The supplier import dialog (从外部Excel数据中导入供应商资料), opened by 导入
// of the supplier list; template "供应商资料导入模板.xlsx".
#include "basedata/excelimportdialog.h"

class Tfrmgyszl_in_excel : public ExcelImportDialog {
    Q_OBJECT
  public:
    explicit Tfrmgyszl_in_excel(QWidget* parent = nullptr);
};
