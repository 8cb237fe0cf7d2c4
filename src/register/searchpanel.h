#pragma once
// The search panel above the asset list (`Panel1`): one field, a value panel
// that suits the field (text, number with operator, date range, method), and
// the buttons 查询, 组合查询, Excel导入 and 显示全部.
#include "assetfilter.h"

#include <QFrame>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TAssetSearchPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TAssetSearchPanel(QWidget* parent = nullptr);

    // Shows the value panel of the chosen field (with its presets).
    void CmbfieldChange();
    // Builds the condition and emits searchRequested; refuses an empty field
    // or a malformed number with a message (the list keeps what it shows).
    void BtnSearchClick();
    // Show all: resets the panel and emits showAllRequested.
    void pop_RefreshClick();
    // Resets the panel without asking for a new list.
    void reset();

  signals:
    void searchRequested(const AssetCondition& condition);
    void showAllRequested();
    void combinedSearchRequested();
    void importRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showOnly(QWidget* panel);
    QComboBox* m_field;
    QWidget* m_text;
    QWidget* m_number;
    QWidget* m_date;
    QWidget* m_method;
    QLineEdit* m_search;
    QComboBox* m_op;
    QLineEdit* m_value;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_methods;
    QPushButton* m_btnSearch;
};
