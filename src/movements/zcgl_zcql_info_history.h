#pragma once
// The disposed-assets history: the archived cards of disposed assets
// (`qlzcinfo`), read only, under the main asset grid's stored layout, which
// it applies and never saves. It lists the cards of one asset code or all
// of them (全部), searches them by every card field, exports them, sorts by
// a title click and shows an archived asset's pictures without add, modify
// or delete.
#include <QDialog>
#include <QString>
#include <QVariantList>

class DataGrid;

class Tfrmzcgl_zcql_info_history : public QDialog {
    Q_OBJECT
  public:
    // `zcbh`: the archived cards of that code; empty: every archived card.
    explicit Tfrmzcgl_zcql_info_history(const QString& zcbh = {}, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    // The list's statement with a condition on the card's columns (none when
    // empty). The rows come in the order they were archived.
    static QString listSql(const QString& where = {});

  public slots:
    // The layout, then the cards of the code handed over.
    void FormShow();
    // Every archived card; the code handed over no longer applies.
    void TBtnRefreshClick();
    void TBtnSearchClick();
    void TBtnExportClick();
    // 资产图片 of the current card.
    void ToolButton1Click();

  private:
    bool load(const QString& sql, const QVariantList& params);
    QString m_code;
    DataGrid* m_grid;
};
