#pragma once
// The record query form's lending members: the open loans (过期, 修改
// through the lending dialog, 归还 staging the current loan for the return
// form) and the return records (no modify).
#include "recordquery.h"

class QToolButton;

class Tfrmzcgl_zcjc_info : public TRecordQueryForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcjc_info(QWidget* parent = nullptr);
    static RecordQueryConfig settings();

  public slots:
    // The loans whose planned return date is before today; loans without one
    // are never overdue.
    void TBtnGuoqiClick();
    // The current loan alone in the return basket, then the return form.
    void TBtnReturnClick();
};

class Tfrmzcgl_zcgh_info : public TRecordQueryForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcgh_info(QWidget* parent = nullptr);
    static RecordQueryConfig settings();
};
