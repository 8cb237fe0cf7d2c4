#pragma once
// The record query form's members built so far: the transfer records list
// and the repair records list. Each opens its modify dialog on the current
// record; `assetsChanged` runs after a save rewrote an asset's card.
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
