/*
 * Lets the user fill a "basket" of note lines from an item list. The upper grid shows items from
 * `dzyhp`, filtered by the criteria boxes. Picking an item opens TLineEntryDialog, whose callback
 * appends the line to the basket table of the temporary database. The lower grid shows that
 * basket; it can be edited, cleared row by row or emptied. On 确定, or on close with 是,
 * NoteLines::moveBasket moves the basket into the note under m_key. BasketPickerConfig supplies
 * captions, columns, messages and optional callbacks, so one class serves each LineKind.
 */
#include "basketpicker.h"

#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each tuple is field, caption and width; the captions are UTF-8 literals and are converted as
// such.
QList<GridColumn> columns(std::initializer_list<std::tuple<const char*, const char*, int>> list) {
    QList<GridColumn> out;
    for (const auto& [field, caption, width] : list)
        out.append({QLatin1String(field), QString::fromUtf8(caption), width, true});
    return out;
}

// Buttons never become default by focus, so Enter presses only the button marked default (查询).
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// The requested position is in viewport coordinates, so it is mapped through the viewport. With
// the menu as connection context, the connection ends when the menu is destroyed.
void popup(DataGrid* grid, QMenu* menu) {
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        grid->view(), &QWidget::customContextMenuRequested, menu,
        [grid, menu](const QPoint& at) { menu->popup(grid->view()->viewport()->mapToGlobal(at)); });
}

// The criteria in the order they join the statement: category, code, name,
// initials, bar code, model.
const char* const CriterionColumns[] = {"wpbh", "wpmc", "pyjm", "txm", "ggxh"};

} // namespace

// The inbound note's setup: the items with their preset price and stock, and a basket of price,
// quantity and total.
BasketPickerConfig InboundPickerConfig() {
    BasketPickerConfig c;
    c.kind = LineKind::Inbound;
    c.objectName = QStringLiteral("frmdzyhp_rkdj_select");
    c.caption = QStringLiteral("选择入库物品      (双击第一个表格选取入库物品)");
    c.itemColumns = columns({{"wpbh", "物品编号", 86},
                             {"wpmc", "物品名称", 130},
                             {"txm", "条形码", 100},
                             {"wpfl", "物品分类", 80},
                             {"ggxh", "规格型号", 76},
                             {"dw", "单位", 46},
                             {"kcsl", "库存数量", 60},
                             {"ysdj", "预设单价", 70},
                             {"cd", "产地", 70},
                             {"kcsx", "库存上限", 60},
                             {"kcxx", "库存下限", 60},
                             {"bz", "备注", 200}});
    c.basketColumns = columns({{"wpbh", "物品编号", 86},
                               {"wpmc", "物品名称", 130},
                               {"txm", "条形码", 100},
                               {"ggxh", "规格型号", 100},
                               {"dw", "单位", 46},
                               {"dj", "单价", 80},
                               {"sl", "数量", 66},
                               {"zje", "总金额", 86}});
    // The basket footer shows 合计 under the code and the sums of quantity and amount.
    c.basketFooters = {{QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
                       {QStringLiteral("sl"), {FooterKind::Sum, QString(), Qt::AlignRight}},
                       {QStringLiteral("zje"), {FooterKind::Sum, QString(), Qt::AlignRight}}};
    // These fields get yuan formatting in both grids, so the list mixes fields of either one (ysdj
    // is an item field; dj and zje are basket fields).
    c.yuanFields = {QStringLiteral("ysdj"), QStringLiteral("dj"), QStringLiteral("zje")};
    c.categoryQuoteMessage = QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速查找！");
    c.noItemMessage = QStringLiteral("表格内没有要选择的物品！");
    c.noBasketRowToEdit = QStringLiteral("没有要修改入库明细物品！");
    c.noBasketRowToDelete = QStringLiteral("没有要删除的明细数据！");
    c.deleteOneQuestion = QStringLiteral("确实要删除当前明细物品？");
    c.deleteAllQuestion = QStringLiteral("确实要删除所有明细物品？");
    c.emptyOkMessage = QStringLiteral("还没有选择入库明细物品，请在第一个表格内双击选取！");
    c.closeQuestion = QStringLiteral("表格内所选入库物品是否要保存？");
    return c;
}

TBasketPicker::TBasketPicker(BasketPickerConfig config, const PendingKey& key, QWidget* parent)
    : QDialog(parent), m_config(std::move(config)), m_key(key), m_items(new DataGrid(this)),
      m_basket(new DataGrid(this)), m_category(new QComboBox(this)) {
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(960, 620);

    // Criteria.
    m_category->setObjectName(QStringLiteral("Cmbwpfl"));
    m_category->setEditable(true);
    m_category->setToolTip(QStringLiteral("输入物品分类的首拼快速定位"));
    auto* criteria = new QGridLayout;
    // Three criteria go in each row, each taking a label column and a box column. Index 4 goes in
    // row 1, with its label in column 2 and its box in column 3.
    const auto place = [&](int index, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        criteria->addWidget(label, index / 3, (index % 3) * 2);
        criteria->addWidget(box, index / 3, (index % 3) * 2 + 1);
    };
    place(0, QStringLiteral("物品分类"), m_category);
    const std::pair<const char*, const char*> boxes[] = {{"Edtwpbh", "物品编号"},
                                                         {"Edtwpmc", "物品名称"},
                                                         {"Edtpyjm", "拼音简码"},
                                                         {"Edttxm", "条 形 码"},
                                                         {"Edtggxh", "规格型号"}};
    int index = 1;
    for (const auto& [name, caption] : boxes) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        m_criteria.append(e);
        place(index++, QString::fromUtf8(caption), e);
    }
    auto* search = button("Btnsearch", QStringLiteral("查询(&S)"), this);
    search->setDefault(true);
    auto* clear = button("Btnclear", QStringLiteral("清空条件"), this);
    auto* ok = button("Btnok", QStringLiteral("确定(&O)"), this);
    auto* cancel = button("Btnclose", QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    // m_stockOnly stays null without this option, which is why CheckBox1Click tests it.
    if (m_config.stockOnlyBox) {
        m_stockOnly = new QCheckBox(QStringLiteral("只显示有库存的"), this);
        m_stockOnly->setObjectName(QStringLiteral("CheckBox1"));
        buttons->addWidget(m_stockOnly);
        connect(m_stockOnly, &QCheckBox::clicked, this, &TBasketPicker::CheckBox1Click);
    }
    buttons->addStretch();
    for (QPushButton* b : {search, clear, ok, cancel})
        buttons->addWidget(b);
    connect(search, &QPushButton::clicked, this, &TBasketPicker::BtnsearchClick);
    connect(clear, &QPushButton::clicked, this, &TBasketPicker::BtnclearClick);
    connect(ok, &QPushButton::clicked, this, &TBasketPicker::BtnokClick);
    connect(cancel, &QPushButton::clicked, this, &TBasketPicker::reject);

    // The item list.
    m_items->setObjectName(QStringLiteral("DBGridEh1"));
    m_items->view()->setAccessibleName(QStringLiteral("物品列表"));
    m_items->view()->setToolTip(QStringLiteral("双击选取物品，单击鼠标右键，弹出快捷菜单！"));
    m_items->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items->model()->setSchemaTable(QStringLiteral("dzyhp"));
    m_items->model()->setKeyField(QStringLiteral("id"));
    auto* itemMenu = new QMenu(this);
    itemMenu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(itemMenu, "SubMenu_Select", QStringLiteral("选取物品(&S)")), &QAction::triggered, this,
            &TBasketPicker::SubMenu_SelectClick);
    itemMenu->addSeparator();
    connect(menuItem(itemMenu, "SubMenu_ShowAll", QStringLiteral("显示所有(&A)")), &QAction::triggered, this,
            &TBasketPicker::SubMenu_ShowAllClick);
    popup(m_items, itemMenu);
    // A double click that reports a negative row does nothing.
    connect(m_items, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) SubMenu_SelectClick();
    });

    // The basket.
    m_basket->setObjectName(QStringLiteral("DBGridEh2"));
    m_basket->view()->setAccessibleName(QStringLiteral("已选物品"));
    m_basket->view()->setToolTip(QStringLiteral("双击修改物品，单击鼠标右键，弹出快捷菜单！"));
    m_basket->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The basket's table depends on the note kind. Its key lineid is the rowid alias that
    // reloadBasket selects.
    m_basket->model()->setSchemaTable(NoteLines::tables(m_config.kind).basket);
    m_basket->model()->setKeyField(QStringLiteral("lineid"));
    for (auto it = m_config.basketFooters.cbegin(); it != m_config.basketFooters.cend(); ++it)
        m_basket->model()->setFooter(it.key(), it.value());
    for (const QString& f : m_config.yuanFields) {
        m_items->model()->setFormat(f, GridFormat::Yuan);
        m_basket->model()->setFormat(f, GridFormat::Yuan);
    }
    auto* basketMenu = new QMenu(this);
    basketMenu->setObjectName(QStringLiteral("PopupMenu2"));
    connect(menuItem(basketMenu, "SubMenu_Edit", QStringLiteral("修改(&E)")), &QAction::triggered, this,
            &TBasketPicker::SubMenu_EditClick);
    connect(menuItem(basketMenu, "SubMenu_Delete", QStringLiteral("删除当前(&D)")), &QAction::triggered, this,
            &TBasketPicker::SubMenu_DeleteClick);
    connect(menuItem(basketMenu, "SubMenu_DeleteAll", QStringLiteral("删除所有(&A)")), &QAction::triggered,
            this, &TBasketPicker::SubMenu_DeleteAllClick);
    popup(m_basket, basketMenu);
    connect(m_basket, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) SubMenu_EditClick();
    });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_items);
    splitter->addWidget(m_basket);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    BusyCursor busy;
    // A failure to fill the category list is only reported; the form still opens, with an empty
    // list.
    try {
        FillPickList(m_category, QStringLiteral("dzyhpfl"), QStringLiteral("fl_name"),
                     QStringLiteral("where pid>=0"));
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
    }
    // No category is preselected, so the first search does not filter by category unless one is
    // typed.
    m_category->setCurrentIndex(-1);
    m_category->setEditText(QString());
    LocateByPyjmOnExit(m_category, PyjmLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOnly},
                       m_config.categoryQuoteMessage);
    // Shows all items, which also sets the item columns on the first successful load; the basket
    // columns are set before its first query.
    SubMenu_ShowAllClick();
    m_basket->setColumns(m_config.basketColumns);
    reloadBasket();
}

void TBasketPicker::showItems(const QString& where, const QVariantList& params) {
    BusyCursor busy;
    // Apart from "*", the id key is always selected first because the item grid's key field is id.
    QString sql = m_config.itemFields == QLatin1String("*")
                      ? QStringLiteral("select * from dzyhp")
                      : QStringLiteral("select id, %1 from dzyhp").arg(m_config.itemFields);
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    // When the query fails, the item columns are left unset, so the next successful query sets
    // them.
    if (!m_items->setQuery(DM->ADOC1(), sql, params)) return;
    if (m_items->columns().isEmpty()) m_items->setColumns(m_config.itemColumns);
    if (!m_items->isEmpty()) m_items->setCurrentRow(0);
}

void TBasketPicker::reloadBasket(const QVariant& current) {
    try {
        // The temporary database is connected before every basket query; if that fails, the basket
        // grid is left unchanged.
        DM->ConnectTempDb();
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    m_basket->setQuery(DM->ADOC2(), QStringLiteral("select rowid as lineid, * from %1")
                                        .arg(Sql::ident(NoteLines::tables(m_config.kind).basket)));
    // The row with the key current is reselected; without a key, or when that row is gone (after a
    // delete, for example), the first row is selected unless the basket is empty.
    if ((!current.isValid() || !m_basket->locate(current)) && !m_basket->isEmpty())
        m_basket->setCurrentRow(0);
}

void TBasketPicker::BtnclearClick() {
    m_category->setEditText(QString());
    for (QLineEdit* e : m_criteria)
        e->clear();
}

void TBasketPicker::SubMenu_ShowAllClick() {
    BtnclearClick();
    showItems(QString(), {});
}

void TBasketPicker::CheckBox1Click() {
    if (m_stockOnly && m_stockOnly->isChecked())
        showItems(QStringLiteral("kcsl>0"), {});
    else
        SubMenu_ShowAllClick();
}

void TBasketPicker::BtnsearchClick() {
    QStringList parts;
    QVariantList params;
    // Each non-empty trimmed box adds "column like ? escape '\'" with a contains pattern. A
    // category "办公" and a name "笔" give two conditions joined by "and", with two parameters. When
    // every box is empty, the where clause is empty and all items are listed.
    const auto add = [&](const QString& column, const QString& typed) {
        const QString v = Text::trim(typed);
        if (v.isEmpty()) return;
        parts << column + QStringLiteral(" like ? escape '\\'");
        params << Text::likeContains(v);
    };
    add(QStringLiteral("wpfl"), m_category->currentText());
    // The boxes are laid out code, name, initials, bar code, model.
    for (int i = 0; i < m_criteria.size(); ++i)
        add(QLatin1String(CriterionColumns[i]), m_criteria[i]->text());
    showItems(parts.join(QStringLiteral(" and ")), params);
}

// Builds a line from the current item row: the price comes from the preset price, the cost is
// rounded to two decimals, the quantity starts at 1, and the stock shown equals the stored stock.
NoteLine TBasketPicker::itemLine() const {
    const auto text = [this](const char* f) { return m_items->currentValue(QLatin1String(f)).toString(); };
    NoteLine l;
    l.wpbh = text("wpbh");
    l.wpmc = text("wpmc");
    l.wpfl = text("wpfl");
    l.txm = text("txm");
    l.ggxh = text("ggxh");
    l.dw = text("dw");
    l.cd = text("cd");
    l.kcsx = m_items->currentValue(QStringLiteral("kcsx")).toLongLong();
    l.kcsl = m_items->currentValue(QStringLiteral("kcsl")).toLongLong();
    l.stock = l.kcsl;
    l.dj = Money::fromDb(m_items->currentValue(QStringLiteral("ysdj")));
    l.cbj = Money::fromDb(m_items->currentValue(QStringLiteral("cbj"))).rounded(2);
    l.sl = 1;
    return l;
}

// Count lines carry their own category, cost, stock and counted and difference figures, and return
// here. Other kinds read price, quantity and total from the basket. Category, origin, upper limit
// and stock come from the item with the same code; when no item has that code, these keep their
// defaults.
NoteLine TBasketPicker::basketLine() const {
    const auto text = [this](const char* f) { return m_basket->currentValue(QLatin1String(f)).toString(); };
    NoteLine l;
    l.wpbh = text("wpbh");
    l.wpmc = text("wpmc");
    l.txm = text("txm");
    l.ggxh = text("ggxh");
    l.dw = text("dw");
    if (m_config.kind == LineKind::Count) {
        l.wpfl = text("wpfl");
        l.cbj = Money::fromDb(m_basket->currentValue(QStringLiteral("cbj")));
        l.kcsl = m_basket->currentValue(QStringLiteral("kcsl")).toLongLong();
        l.stock = l.kcsl;
        l.pdsl = m_basket->currentValue(QStringLiteral("pdsl")).toLongLong();
        l.yksl = m_basket->currentValue(QStringLiteral("yksl")).toLongLong();
        l.ykje = Money::fromDb(m_basket->currentValue(QStringLiteral("ykje")));
        return l;
    }
    l.dj = Money::fromDb(m_basket->currentValue(QStringLiteral("dj")));
    l.sl = m_basket->currentValue(QStringLiteral("sl")).toLongLong();
    l.zje = Money::fromDb(m_basket->currentValue(QStringLiteral("zje")));
    if (const std::optional<NoteLine> item = NoteLines::itemByCode(l.wpbh)) {
        l.wpfl = item->wpfl;
        l.cd = item->cd;
        l.kcsx = item->kcsx;
        l.kcsl = item->kcsl;
        l.stock = item->kcsl;
    }
    return l;
}

void TBasketPicker::SubMenu_SelectClick() {
    if (m_items->isEmpty()) {
        Msg::info(m_config.noItemMessage);
        return;
    }
    NoteLine item = itemLine();
    try {
        if (m_config.refusePick && m_config.refusePick(item)) return;
        // refusePick may veto the pick; shownStock, when set, replaces the stock shown with one
        // computed for a new row, with quantity 0.
        if (m_config.shownStock) item.stock = m_config.shownStock(item, NoteLines::EditedRow::None, 0);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    const LineKind kind = m_config.kind;
    qint64 added = 0;
    TLineEntryDialog dialog(
        kind, LineTarget::NewBasketRow, item,
        [&](const NoteLine& l) { added = NoteLines::appendToBasket(kind, l); }, this, false);
    if (Modal::exec(&dialog) == QDialog::Accepted) reloadBasket(added);
}

void TBasketPicker::SubMenu_EditClick() {
    if (m_basket->isEmpty()) {
        Msg::info(m_config.noBasketRowToEdit);
        return;
    }
    // The key is read before the dialog opens; it both names the row to update and is reselected
    // afterwards.
    const qint64 lineid = m_basket->currentKey().toLongLong();
    NoteLine line;
    try {
        line = basketLine();
        // The quantity being edited is passed to shownStock: the counted quantity for a count, the
        // ordinary quantity otherwise.
        if (m_config.shownStock)
            line.stock = m_config.shownStock(line, NoteLines::EditedRow::Basket,
                                             m_config.kind == LineKind::Count ? line.pdsl : line.sl);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    const LineKind kind = m_config.kind;
    TLineEntryDialog dialog(
        kind, LineTarget::BasketRow, line,
        [&](const NoteLine& l) { NoteLines::updateBasketRow(kind, lineid, l); }, this);
    if (Modal::exec(&dialog) == QDialog::Accepted) reloadBasket(lineid);
}

void TBasketPicker::SubMenu_DeleteClick() {
    if (m_basket->isEmpty()) {
        Msg::info(m_config.noBasketRowToDelete);
        return;
    }
    if (!Msg::question(m_config.deleteOneQuestion, QStringLiteral("提示"), MsgIcon::Question, false)) return;
    try {
        NoteLines::removeBasketRow(m_config.kind, m_basket->currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The basket is reloaded even after a failed delete, so the grid shows what the table actually
    // holds.
    reloadBasket();
}

void TBasketPicker::SubMenu_DeleteAllClick() {
    if (m_basket->isEmpty()) {
        Msg::info(m_config.noBasketRowToDelete);
        return;
    }
    if (!Msg::question(m_config.deleteAllQuestion, QStringLiteral("提示"), MsgIcon::Question, false)) return;
    try {
        NoteLines::clearBasket(m_config.kind);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    reloadBasket();
}

// On success, the result of the move is kept in m_moved; on a database error, the busy cursor is
// released before the message and false is returned.
bool TBasketPicker::moveBasket() {
    BusyCursor busy;
    try {
        m_moved = NoteLines::moveBasket(m_config.kind, m_key);
        return true;
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return false;
    }
}

void TBasketPicker::BtnokClick() {
    // With an empty basket, 确定 only shows a hint and keeps the form open.
    if (m_basket->isEmpty()) {
        Msg::info(m_config.emptyOkMessage);
        return;
    }
    // The form closes in either case; a failed move keeps the basket for
    // the next time.
    const bool ok = moveBasket();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Used by 取消 and by Esc. An empty basket closes at once. Otherwise 是 saves as 确定 does, 否 clears
// the basket and closes rejected, and 取消 keeps the form open.
void TBasketPicker::reject() {
    if (m_basket->isEmpty()) {
        QDialog::reject();
        return;
    }
    const QMessageBox::StandardButton answer =
        Msg::ask(QStringLiteral("提示"), m_config.closeQuestion, MsgIcon::Question,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::No) {
        try {
            // Even if clearing fails, the form closes rejected once the error has been shown.
            NoteLines::clearBasket(m_config.kind);
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
        QDialog::reject();
        return;
    }
    const bool ok = moveBasket();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}
