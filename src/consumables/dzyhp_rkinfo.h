#pragma once
// 入库单查询: the saved inbound notes over the current note's lines. Pay a
// note on account, its payments, delete it (its lines leave the stock and
// the cost price, its payments and amounts the supplier's account), search,
// export, print one note (rkd) or the list (rkd_all) and design both.
#include "consumables/notelist.h"

class Tfrmdzyhp_rkinfo : public TNoteList {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_rkinfo(QWidget* parent = nullptr);
    static NoteListConfig settings();

  public slots:
    void TBtnFukuanClick();
    void TBtnFukuan_historyClick();
    void TBtnDeleteClick();
    void pop_printsingleClick();
    void pop_printallClick();
    void pop_designer_rkdClick();
    void pop_designer_rkdallClick();
};
