#pragma once
// The inbound history of one item (商品入库历史记录), a member of the history
// list family: every line of a saved inbound note that carries the item,
// with its note's header, filtered by part of the supplier's name.
#include "movements/historylist.h"

class QComboBox;

class Tfrmdzyhp_rkdj_select_rkinfo : public THistoryList {
    Q_OBJECT
  public:
    Tfrmdzyhp_rkdj_select_rkinfo(const QString& wpbh, const QString& wpmc, QWidget* parent = nullptr);
    static HistoryListConfig settings(const QString& wpbh, const QString& wpmc);
    // The statement and its values for a supplier filter (empty: all).
    static QString select(const QString& supplier, QVariantList* params, const QString& wpbh);

  public slots:
    // Every change of the supplier box reads the lines again.
    void CmbgysChange();
    // 刷新: the box emptied, all suppliers.
    void SpeedButton3Click();

  private:
    QString m_wpbh;
    QComboBox* m_supplier;
};
