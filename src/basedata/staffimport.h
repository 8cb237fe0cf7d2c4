#pragma once
// The rules of the staff import (保管人员资料Excel导入): twelve titled
// columns, checked row by row in a fixed order, then written to `bgry`.
#include "basedata/importfromexcel.h"

#include <QHash>
#include <QSet>

class StaffImportRules : public ExcelImportRules {
  public:
    QStringList titles() const override;
    void prepare(QSqlDatabase db) override;
    QString check(const ImportRow& row) override;
    void write(QSqlDatabase db, const ImportRow& row) override;

  private:
    QSet<QString> m_numbers;              // staff numbers in `bgry` and in earlier rows
    QHash<QString, qint64> m_departments; // department name -> `bmfl`.`id`
};
