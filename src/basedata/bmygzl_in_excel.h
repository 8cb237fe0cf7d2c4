#pragma once
// The staff import dialog (保管人员资料Excel导入), opened by 导入 of the
// departments and custodians form.
#include "basedata/excelimportdialog.h"

class Tfrmbmygzl_in_excel : public ExcelImportDialog {
    Q_OBJECT
  public:
    explicit Tfrmbmygzl_in_excel(QWidget* parent = nullptr);
};
