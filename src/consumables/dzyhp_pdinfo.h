#pragma once
// 盘点单查询: the saved stock count notes over the current note's lines.
// Delete a note (each line's difference taken back out of the stock),
// search, export, print the current note (kcpdd) and design it.
#include "consumables/notelist.h"

class Tfrmdzyhp_pdinfo : public TNoteList {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_pdinfo(QWidget* parent = nullptr);
    static NoteListConfig settings();

  public slots:
    void TBtnDeleteClick();
    void TBtnPrintClick();
    void TBtnReportDesignerClick();
};
