#pragma once
// The rules of the asset import (从外部Excel数据中导入固定资产资料): 23 titled
// columns, every row checked in a fixed order before anything is written,
// then each row appended to `zcinfo` as a new asset card.
#include "basedata/importfromexcel.h"

#include <QSet>
#include <QSqlQuery>

class AssetImportRules : public ExcelImportRules {
  public:
    QStringList titles() const override;
    void prepare(QSqlDatabase db) override;
    QString check(const ImportRow& row) override;
    QString noRowsMessage() const override;
    void write(QSqlDatabase db, const ImportRow& row) override;
    void finish() override { m_insert = QSqlQuery(); }

  private:
    QSet<QString> m_codes; // codes taken (register, disposed, earlier rows), as the database compares them
    QSqlQuery m_insert;    // prepared once for all rows
};
