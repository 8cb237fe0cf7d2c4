#pragma once
// The item category tree (低值易耗品分类): adds, renames and deletes the
// categories of consumable items. Opened from the consumables menu or from
// the items list's tree it is a plain editor (选择 disabled); opened by the
// item dialogs it is their category picker and returns the chosen name.
#include "basedata/treeform.h"

class QLabel;
class QPushButton;

class Tfrmdzyhpfl : public TTreeForm {
    Q_OBJECT
  public:
    // picker: opened by a dialog that takes a category (选择 and a double
    // click choose); otherwise an editor.
    explicit Tfrmdzyhpfl(bool picker = false, QWidget* parent = nullptr);
    // The category chosen with 选择; empty when none.
    QString chosen() const { return m_chosen; }

  public slots:
    void BtnAddlbClick();
    void BtnEdtlbClick();
    void BtnDeletelbClick();
    void BtnSelectClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTreeWidgetItem* categoryNode(const QString& emptyMessage, const QString& rootMessage);

    bool m_picker;
    QPushButton* m_select;
    QString m_chosen;
};

// The category picker of the item dialogs (物品分类 …): checks the right
// `dzyhp_yhpfl`, opens the tree as a picker on the category `current` (the
// box's value; see TTreeForm::startOn) and returns the chosen category
// (empty when none), which the opener writes into its box.
QString ChooseItemCategory(QWidget* parent, const QString& current);
