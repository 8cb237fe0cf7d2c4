#pragma once
// The asset import dialog (从外部Excel数据中导入固定资产资料), opened by
// Excel导入 of the search panel and the popup entry 资产导入.
#include "basedata/excelimportdialog.h"

class DataGrid;

class Tfrmzc_in_excel : public ExcelImportDialog {
    Q_OBJECT
  public:
    explicit Tfrmzc_in_excel(QWidget* parent = nullptr);
};

// Opens the asset import modally; after each import that wrote rows the
// asset list is refreshed so the new cards show. The caller checks the right
// `zcgl_frominexcel` first (this function does not).
void OpenAssetImport(QWidget* parent, DataGrid* assets);
