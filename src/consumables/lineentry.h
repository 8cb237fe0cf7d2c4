#pragma once
// The line dialog of the consumables notes: one item shown read-only in the
// group "物品信息" and the line's own entries, in three kinds:
// - inbound (入库单价 Edtdj, 入库数量 Edtsl): any price, a quantity of 1 or more;
// - outbound (出库数量 Edtsl, 出库单价 Edtdj): the quantity held against the
//   quantity still available, shown in 当前库存 Edtdqkc;
// - count (盘点数量 Edtpdsl, may be negative): the difference to the book
//   stock (Edtyksl) and its value at the cost price (Edtykje), computed on
//   leaving the count.
// What 确定 writes (a new basket row, a basket row, a pending line of the
// note) is the opener's: it hands a writer, which throws DbError on failure;
// the dialog then shows the error and stays open.
#include "consumables/notelines.h"

#include <QDialog>

#include <functional>

class QLineEdit;

enum class LineTarget { NewBasketRow, BasketRow, PendingLine };

class TLineEntryDialog : public QDialog {
    Q_OBJECT
  public:
    using Writer = std::function<void(const NoteLine&)>;

    // `line` fills the boxes: the item's texts, kcsx, stock (available for
    // outbound), and the line's dj and sl (inbound, outbound) or cbj, pdsl,
    // yksl, ykje (count; `countGiven` false leaves 盘点数量 empty for a new
    // pick).
    TLineEntryDialog(LineKind kind, LineTarget target, const NoteLine& line, Writer writer,
                     QWidget* parent = nullptr, bool countGiven = true);
    // Ends the exit check of 盘点数量 first: the focus leaves the box while
    // the base classes take the dialog down, when this one is gone.
    ~TLineEntryDialog() override;

    LineKind kind() const { return m_kind; }
    LineTarget target() const { return m_target; }
    // The line as last written by 确定.
    NoteLine line() const { return m_line; }

  public slots:
    void BtnokClick();
    void BtnJhinfoClick();
    // The exit check of 盘点数量: empty becomes "0"; a whole number gives the
    // difference and its value; anything else is refused with the focus back.
    bool EdtpdslExit();

  private:
    QLineEdit* box(const char* name) const;
    LineKind m_kind;
    LineTarget m_target;
    NoteLine m_line;
    Writer m_writer;
    QLineEdit* m_dj = nullptr;
    QLineEdit* m_sl = nullptr;
    QLineEdit* m_pdsl = nullptr;
    QLineEdit* m_yksl = nullptr;
    QLineEdit* m_ykje = nullptr;
    QObject* m_pdslExit = nullptr;
};

// 该物品入库记录 of the line dialogs: "没有该物品的入库记录！" when no inbound
// line (saved or pending) carries the code, else the item's inbound history.
void ShowItemInboundHistory(const QString& wpbh, const QString& wpmc, QWidget* parent);
