#pragma once
// The asset category editor: adds, renames and deletes categories at once,
// rearranges them by drag and drop, and with 保存 rewrites the whole table
// in the tree's order. Opened from the asset card it also serves as the
// card's category picker.
#include "treeform.h"

// Announces that the main window's navigation tree must be rebuilt from the
// categories; the main window connects to it once.
class CategoryTreeSignals : public QObject {
    Q_OBJECT
  public:
    static CategoryTreeSignals& instance();
  signals:
    void navTreeReloadRequested();
};

class Tfrmzclb : public TTreeForm {
    Q_OBJECT
  public:
    // pickerMode: opened from the asset card, 选择 enabled; otherwise opened
    // from the main window, and every close rebuilds its navigation tree.
    explicit Tfrmzclb(bool pickerMode, QWidget* parent = nullptr);
    // The category chosen with 选择; empty when none.
    QString chosen() const { return m_chosen; }
    // Makes node the last child of target, unless target is the node itself
    // or one of its descendants. True when the node moved.
    bool moveNode(QTreeWidgetItem* node, QTreeWidgetItem* target);
    // Opens the editor as the asset card's category picker, on the category
    // `current` (the field's value; see startOn): the chosen name or empty.
    // The opener checks the right `base_zclb` first.
    static QString choose(QWidget* parent = nullptr, const QString& current = {});

  public slots:
    void BtnAddlbClick();
    void BtnEdtlbClick();
    void BtnDeletelbClick();
    void BtnSaveClick();
    void BtnSelectClick();

  protected:
    void done(int result) override;

  private:
    QTreeWidgetItem* categoryNode(const QString& emptyMessage, const QString& rootMessage);
    bool saveTree();

    bool m_pickerMode;
    QString m_chosen;
};

// The main window's entry "资产分类设置" (Menu_base_zclbClick): checks the
// right `base_zclb`, then opens the editor modally.
void OpenZclbEditor(QWidget* parent = nullptr);
