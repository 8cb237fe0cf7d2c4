#pragma once
// 报表设计管理: the twenty asset report templates in one list, each opened in
// the designer or previewed with live data, prepared as the print commands
// prepare them (the grouped ones over the whole register). No right is
// tested inside: the menu entry's right covers every template here.
#include <QDialog>

class DataGrid;
class QListWidget;

class Tfrmreportdesigner : public QDialog {
    Q_OBJECT
  public:
    // The main window's asset list and attached-equipment list, which the
    // previews read.
    Tfrmreportdesigner(DataGrid* assets, DataGrid* equipment, QWidget* parent = nullptr);

    // The handlers, as the buttons call them; true when the designer or the
    // preview was shown.
    bool BtnDesignerClick();
    bool BtnPreviewClick();

    // The template of a line of the list ("" for the empty lines).
    static QString templateOf(int line);

  private:
    bool preview(int item);

    DataGrid* m_assets;
    DataGrid* m_equipment;
    QListWidget* m_list;
};
