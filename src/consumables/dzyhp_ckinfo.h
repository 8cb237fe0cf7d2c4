#pragma once
// 出库单查询: the saved outbound notes (returns to suppliers and issues to
// departments) over the current note's lines. Refund a return on account,
// its refunds, delete a note (its lines back into stock, its refunds and
// amounts out of the supplier's account), search, export, print one note
// (ckd) or the list (ckd_all) and design both.
#include "consumables/notelist.h"

class Tfrmdzyhp_ckinfo : public TNoteList {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_ckinfo(QWidget* parent = nullptr);
    static NoteListConfig settings();

  public slots:
    void TBtnTuikuanClick();
    void TBtnTuikuan_historyClick();
    void TBtnDeleteClick();
    void pop_printsingleClick();
    void pop_printallClick();
    void pop_designer_ckdClick();
    void pop_designer_ckdallClick();
};
