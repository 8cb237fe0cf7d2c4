#pragma once
// The column-visibility editor of a list grid, one design configured per
// layout key: the shown columns on the left, the hidden ones (with tick
// boxes) on the right, buttons to move them across; 确定 stores the shown
// flags in one transaction. Columns are identified by their field.
#include "gridlayout.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

class Tfrmfieldviewset : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmfieldviewset(const GridLayoutKey& key, QWidget* parent = nullptr);

  public slots:
    // BitBtn2 or a double-click: the selected shown columns become hidden,
    // unless one of them must stay shown (then nothing moves).
    void hideSelected();
    // BitBtn1: the ticked hidden columns are shown, walking the hidden list
    // from its end, so several arrive in reverse order.
    void showChecked();
    // "全部选中" / "全部取消".
    void setAllChecked(bool checked);
    // Btnok: stores the flags, reports success and closes.
    void save();

  private:
    void loadLists();
    static QListWidgetItem* item(const QString& caption, const QString& field);
    GridLayoutKey m_key;
    QListWidget* m_shown;
    QListWidget* m_hidden;
};
