#pragma once
// The custom field names form: the fifteen custom asset columns with their
// default and current captions; 修改 renames one, 恢复默认值 restores all.
#include <QDialog>

class ListGrid;

class Tfrmzdsz : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzdsz(QWidget* parent = nullptr);
    ListGrid* grid() const { return m_grid; }

  public slots:
    void ModifyBtnClick();
    void MorenBtnClick();

  private:
    void load(const QVariant& selectKey = {});
    ListGrid* m_grid;
};

// Main-menu entry: checks the right base_zdy_set, then shows the form modally.
void OpenZdsz();
