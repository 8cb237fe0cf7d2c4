#pragma once
// The history lists of the note lists: the payments of one inbound note,
// the refunds of one outbound note, and the item lines of a note with its
// supplier (opened from the payables and refunds lists).
#include "movements/historylist.h"

// 向供应商付款记录: the payments of an inbound note.
class Tfrmdzyhp_rkinfo_fkhistory : public THistoryList {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_rkinfo_fkhistory(const QString& rkdh, QWidget* parent = nullptr);
};

// 供应商退款记录: the refunds of an outbound note.
class Tfrmdzyhp_ckinfo_tkhistory : public THistoryList {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_ckinfo_tkhistory(const QString& ckdh, QWidget* parent = nullptr);
};

// 供货商应付款单据_入库明细详单: the lines of an inbound note with its supplier.
class Tfrmgysfk_rkinfo : public THistoryList {
    Q_OBJECT
  public:
    explicit Tfrmgysfk_rkinfo(const QString& rkdh, QWidget* parent = nullptr);
};

// 供货商应退款单据_出库明细详单: the lines of an outbound note; a return
// hides the receiving department and person, an issue (no settlement kind)
// the supplier, settlement kind and handler.
class Tfrmgystk_tkinfo : public THistoryList {
    Q_OBJECT
  public:
    Tfrmgystk_tkinfo(const QString& ckdh, const QString& tkfs, QWidget* parent = nullptr);
};
