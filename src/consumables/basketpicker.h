#pragma once
// The picking form of the consumables notes: a searchable list of the items
// above a basket of picked lines. A pick (double-click or 选取物品) opens the
// line dialog for the item and appends a basket row; 修改 and the two deletes
// work on the basket; leaving with 确定 (or Yes to the close question) moves
// the whole basket into pending lines of the open note in one transaction
// (NoteLines::moveBasket). The inbound, outbound and count pickers are
// configurations of this one form (BasketPickerConfig); the line kind fixes
// the basket table, the pending-line table and the line dialog.
#include "consumables/lineentry.h"
#include "consumables/notelines.h"
#include "widgets/gridmodel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;

struct BasketPickerConfig {
    LineKind kind = LineKind::Inbound;
    QString objectName;
    QString caption;
    // The item list: the columns of `dzyhp` read (the key `id` is always
    // read too) and shown; the basket's columns; footers of the basket by
    // field; fields shown "￥###0.00" in either grid.
    QString itemFields = QStringLiteral("*");
    QList<GridColumn> itemColumns;
    QList<GridColumn> basketColumns;
    QHash<QString, GridFooter> basketFooters;
    QStringList yuanFields;
    // The check box "只显示有库存的" (CheckBox1): ticked it lists the items
    // with stock (kcsl > 0) and ignores the criteria; 查询 ignores it.
    bool stockOnlyBox = false;

    // Messages, in the picker's own words.
    QString categoryQuoteMessage; // a quote in 物品分类
    QString noItemMessage;        // 选取物品 on an empty item list
    QString noBasketRowToEdit;    // 修改 on an empty basket
    QString noBasketRowToDelete;  // 删除当前 / 删除所有 on an empty basket
    QString deleteOneQuestion;    // 删除当前
    QString deleteAllQuestion;    // 删除所有
    QString emptyOkMessage;       // 确定 on an empty basket (the form stays)
    QString closeQuestion;        // 取消 / close box with rows in the basket

    // Picking hooks. `refusePick` may refuse the item (it shows its own
    // message and returns true): an outbound pick of an item without stock.
    // `shownStock` gives 当前库存 of the line dialog for a pick (EditedRow::
    // None) or a basket row of quantity `own` (EditedRow::Basket): the
    // quantity still available of an outbound line (NoteLines::available).
    // Without it the item's stock is shown.
    std::function<bool(const NoteLine& item)> refusePick;
    std::function<qint64(const NoteLine& item, NoteLines::EditedRow edited, qint64 own)> shownStock;
};

// The inbound note's picker (选择入库物品).
BasketPickerConfig InboundPickerConfig();

class TBasketPicker : public QDialog {
    Q_OBJECT
  public:
    // `key`: the open note's number and this computer's name, under which
    // the basket's lines are moved.
    TBasketPicker(BasketPickerConfig config, const PendingKey& key, QWidget* parent = nullptr);

    DataGrid* itemGrid() const { return m_items; }
    DataGrid* basketGrid() const { return m_basket; }
    const BasketPickerConfig& config() const { return m_config; }
    // Lines the last move added to the note (0 when none).
    int moved() const { return m_moved; }

  public slots:
    void BtnsearchClick();
    void BtnclearClick();
    void SubMenu_ShowAllClick();
    void CheckBox1Click();
    void SubMenu_SelectClick();
    void SubMenu_EditClick();
    void SubMenu_DeleteClick();
    void SubMenu_DeleteAllClick();
    void BtnokClick();
    // 取消, Esc and the close box: the close question when the basket holds rows.
    void reject() override;

  private:
    void showItems(const QString& where, const QVariantList& params);
    void reloadBasket(const QVariant& current = {});
    NoteLine itemLine() const;
    NoteLine basketLine() const;
    bool moveBasket();

    BasketPickerConfig m_config;
    PendingKey m_key;
    DataGrid* m_items;
    DataGrid* m_basket;
    QComboBox* m_category;
    QList<QLineEdit*> m_criteria; // code, name, bar code, initials, model
    QCheckBox* m_stockOnly = nullptr;
    int m_moved = 0;
};
