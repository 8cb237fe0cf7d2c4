#pragma once
// Asset stocktaking (资产盘点): the current count with its list, started from
// the main window's asset list (初始化) or imported from a file (导入), and
// counted by scanning or typing asset codes in the scan panel (实时扫描盘点).
// The list is searched, exported and printed, and a blank count sheet of
// every registered asset prints from the template `gdzcpdinfo`.
#include "movements/zcpdrules.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The assets the main window lists now, in its order (none without a list).
AssetListQuery MainAssetList();

class Tfrmzcpd : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzcpd(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }

  public slots:
    // The layout, the counter's list, today's date, count 1 and import mode.
    // Runs once, when the form first shows.
    void FormShow();
    void Opt1Click();
    void Opt2Click();
    // Enter in the code edit, after the focus has moved on: the scan.
    void EdtidKeyPress();
    // Enter in the count edit, after the focus has moved on: the count of the
    // list's current row.
    void EdtpdslKeyPress();
    void EdtpdslExit();
    // The list's current row fills the scan panel.
    void DataSource1DataChange();
    void TBtnCshClick();
    void TBtnDrsjClick();
    void TBtnSearchClick();
    void TBtnRefreshClick();
    void TBtnExportClick();
    void pop_print_girdpdinfoClick();
    void pop_print_kongbaipdinfoClick();
    void ToolButton1Click();
    void DBGridEh1TitleBtnClick(int column);
    void pop_gridshowClick();
    void pop_gridsaveClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shows the statement's rows with the first one current; false when it failed.
    bool showList(const QString& sql, const QVariantList& params = {});
    void closeList();

    DataGrid* m_grid;
    QWidget* m_panel;
    QDateEdit* m_date;
    QComboBox* m_counter;
    QLineEdit* m_code;
    QLineEdit* m_count;
    QRadioButton* m_importMode;
    QRadioButton* m_scanMode;
    QToolButton* m_import;
    bool m_shown = false;
    bool m_listOpen = false; // the list shows a statement (possibly without rows)
    bool m_scanning = false; // the panel keeps its date and counter for a row without them
};
