#pragma once
// The list of one dictionary or custom list: toolbar (新增, 修改, 删除, 导出,
// 选择 for the pickers, 关闭), the grid with its footer, and the handlers.
// The dictionary form shows one; the custom-lists form one per tab.
#include "dictrules.h"

#include <QStringList>
#include <QStyle>
#include <QWidget>

class ListGrid;
class QToolBar;
class QToolButton;

class DictListPanel : public QWidget {
    Q_OBJECT
  public:
    // asPicker: opened by a caller to choose a value (enables 选择; the list
    // has the focus, so Enter chooses).
    DictListPanel(DictKind kind, bool asPicker, QWidget* parent = nullptr);

    DictKind kind() const { return m_kind; }
    ListGrid* grid() const { return m_grid; }
    // Reads the list again from its table, in id order.
    void reload();
    // A picker opened from a field starts on the row of the field's value,
    // when the list has it.
    void startOn(const QString& value);

  public slots:
    void TBtnAddClick();
    void TBtnModifyClick();
    void TBtnDeleteClick();
    void TBtnExportClick();
    void TBtnChoiceClick();
    // A double-click on a row (the title row sorts instead).
    void DBGridDblClick();

  signals:
    void closeRequested();
    // 选择: the current value and every value in the order shown.
    void chosen(const QString& value, const QStringList& shownValues);

  private:
    using Slot = void (DictListPanel::*)();
    QToolButton* addButton(QToolBar* bar, const QString& name, const QString& caption, const char* icon,
                           Slot slot);
    void openDialog(bool modify);

    DictKind m_kind;
    bool m_asPicker;
    ListGrid* m_grid;
};
