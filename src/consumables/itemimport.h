#pragma once
// The rules of the item import (低值易耗品资料EXCEL数据导入): eleven titled
// columns, every row checked in a fixed order before anything is written,
// then each row appended to `dzyhp`. Stock and cost price are not imported.
#include "basedata/importfromexcel.h"

#include <QSet>
#include <QSqlQuery>

class ItemImportRules : public ExcelImportRules {
  public:
    QStringList titles() const override;
    void prepare(QSqlDatabase db) override;
    QString check(const ImportRow& row) override;
    void write(QSqlDatabase db, const ImportRow& row) override;
    void finish() override { m_insert = QSqlQuery(); }

  private:
    QSet<QString> m_codes; // codes of the items and of earlier rows, as the database compares them
    QSqlQuery m_insert;    // prepared once for all rows
};
