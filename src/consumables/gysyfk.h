#pragma once
// 供应商应付款 and 供应商应退款: every inbound (outbound) note over its
// payments (refunds). Pay (refund) a note on account, see its item lines,
// search the headers, export, print the note's statement (gysyfk, gysytk)
// and design it. Neither deletes notes.
#include "consumables/notelist.h"

class Tfrmgysyfk : public TNoteList {
    Q_OBJECT
  public:
    explicit Tfrmgysyfk(QWidget* parent = nullptr);
    static NoteListConfig settings();

  public slots:
    void TBtnFukuanClick();
    void TBtnRkdinfoClick();
    void TBtnPrintClick();
    void TBtnReportDesignerClick();
};

class Tfrmgysytk : public TNoteList {
    Q_OBJECT
  public:
    explicit Tfrmgysytk(QWidget* parent = nullptr);
    static NoteListConfig settings();

  public slots:
    void TBtnTuiKuanClick();
    void TBtnCKInfoClick();
    void TBtnPrintClick();
    void TBtnReportDesignerClick();
};
