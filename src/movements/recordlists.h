#pragma once
// The record query form's members built so far: the transfer records list
// and the repair records list, which open their modify dialog on the
// current record, and the disposal records list, which restores disposed
// assets instead. `assetsChanged` runs after an asset's card was rewritten
// or put back into the register.
#include "recordquery.h"

#include <functional>

class Tfrmzcgl_zcdb_info : public TRecordQueryForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcdb_info(std::function<void()> assetsChanged = {}, QWidget* parent = nullptr);
    static RecordQueryConfig settings();
};

class Tfrmzcwx_info : public TRecordQueryForm {
    Q_OBJECT
  public:
    explicit Tfrmzcwx_info(QWidget* parent = nullptr);
    static RecordQueryConfig settings();
};

class Tfrmzcgl_zcql_info : public TRecordQueryForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcql_info(std::function<void()> assetsChanged = {}, QWidget* parent = nullptr);
    static RecordQueryConfig settings();

  public slots:
    // 恢复: the current record's asset back into the register.
    void TBtnRecoveClick();
    // 历史记录: the archived cards of the current record's asset (all of
    // them for an empty list).
    void TBtnHistoryClick();

  private:
    std::function<void()> m_assetsChanged;
};
