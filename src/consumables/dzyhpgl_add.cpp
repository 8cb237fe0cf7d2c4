/*
 * Builds and runs the item dialog: a grid of labelled editors, a row of step and save buttons and,
 * in add mode, a button that proposes the next code. The constructor fills the unit list from
 * jldw_set. It then either sets the three number boxes to 0 (add mode) or loads the grid's current
 * row through ShowRecord (modify mode). Saving gathers the editors into an Items::ItemInput, lets
 * Items::checkInput refuse it, converts it with valuesOf and writes it through addItem or
 * modifyItem. A refusal from either step goes through ShowItemRefusal. The step buttons move the
 * shared DataGrid's current row and reload the controls from it, so the dialog shows whichever row
 * the list has as current.
 */
#include "dzyhpgl_add.h"

#include "basedata/paddedcode.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/dzyhpfl.h"
#include "core/dialogbuttons.h"
#include "core/keyboardentry.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The editor is owned by the dialog and named, so it can be found by that name.
QLineEdit* Tfrmdzyhpgl_add::lineEdit(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

Tfrmdzyhpgl_add::Tfrmdzyhpgl_add(bool addMode, DataGrid* list, QWidget* parent)
    : QDialog(parent), m_addMode(addMode), m_list(list) {
    setObjectName(QStringLiteral("frmdzyhpgl_add"));
    setWindowTitle(addMode ? QStringLiteral("新增低值易耗品资料") : QStringLiteral("修改低值易耗品资料"));
    m_code = lineEdit("Edtwpbh");
    m_name = lineEdit("Edtwpmc");
    m_category = lineEdit("Edtwpfl");
    // Only the picker, setCategory, ShowRecord and clearForNext change the category; it is never
    // typed.
    m_category->setReadOnly(true);
    m_initials = lineEdit("Edtpyjm");
    m_barcode = lineEdit("Edttxm");
    m_model = lineEdit("Edtggxh");
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("Edtdw"));
    m_unit->setEditable(true);
    m_origin = lineEdit("Edtcd");
    m_price = lineEdit("Edtysdj");
    m_upper = lineEdit("Edtkcsx");
    m_lower = lineEdit("Edtkcxx");
    m_remarks = lineEdit("Edtbz");
    // The price is checked as money and the two stock limits as whole numbers; a refusal on save
    // can name these same fields and send the focus back to them (ShowItemRefusal).
    FieldCheck::attachMoneyCheck(m_price);
    FieldCheck::attachIntCheck(m_upper, FieldCheck::IntDefault::Zero, Items::IntLengthMessage);
    FieldCheck::attachIntCheck(m_lower, FieldCheck::IntDefault::Zero, Items::IntLengthMessage);

    QToolButton* autoId =
        makeEllipsisButton(this, QStringLiteral("BtnAutoID"), QStringLiteral("自动生成物品编号"));
    // Codes are proposed only for new items; in modify mode the button is hidden.
    autoId->setVisible(addMode);
    QToolButton* pick =
        makeEllipsisButton(this, QStringLiteral("EdtwpflButton"), QStringLiteral("选择物品分类"));
    // The category is read-only: F4, Alt+Down or Space in it opens the picker.
    KeyboardEntry::attachPickerButton(m_category, pick, KeyboardEntry::SpaceOpens);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts one caption, editor and optional extra widget on the next grid row. The label is the
    // editor's buddy, so its shortcut focuses the editor. Required fields get a blue caption.
    const auto addRow = [&](const QString& caption, QWidget* input, QWidget* extra = nullptr,
                            bool required = false) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        if (required) label->setStyleSheet(QStringLiteral("color: blue"));
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("物品编号"), m_code, autoId, true);
    addRow(QStringLiteral("物品名称"), m_name, nullptr, true);
    addRow(QStringLiteral("物品分类"), m_category, pick);
    addRow(QStringLiteral("拼音简码"), m_initials);
    addRow(QStringLiteral("条 形 码"), m_barcode);
    addRow(QStringLiteral("规格型号"), m_model);
    addRow(QStringLiteral("单    位"), m_unit);
    addRow(QStringLiteral("产    地"), m_origin);
    addRow(QStringLiteral("预设单价"), m_price);
    addRow(QStringLiteral("库存上限"), m_upper);
    addRow(QStringLiteral("库存下限"), m_lower);
    addRow(QStringLiteral("备　　注"), m_remarks);
    grid->setColumnMinimumWidth(1, 240);

    // The flag is true only in modify mode, the one mode where ShowRecord fills the controls from
    // the list.
    const StepSaveExitRow buttons = makeStepSaveExitRow(this, !addMode);
    connect(buttons.first, &QPushButton::clicked, this, &Tfrmdzyhpgl_add::BtnfirstClick);
    connect(buttons.prior, &QPushButton::clicked, this, &Tfrmdzyhpgl_add::BtnpreClick);
    connect(buttons.next, &QPushButton::clicked, this, &Tfrmdzyhpgl_add::BtnnextClick);
    connect(buttons.last, &QPushButton::clicked, this, &Tfrmdzyhpgl_add::BtnlastClick);
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmdzyhpgl_add::BtnSaveClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    // The dialog keeps the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(autoId, &QToolButton::clicked, this, &Tfrmdzyhpgl_add::BtnAutoIDClick);
    connect(pick, &QToolButton::clicked, this, &Tfrmdzyhpgl_add::EdtwpflButtonClick);
    // The initials follow the name while it is not empty (a hand-edited
    // value is overwritten by the next change of the name).
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A blank name keeps the last initials rather than clearing them.
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });
    FocusNextOnEnter::install(this);

    // On a failure the busy cursor is released before the message. On success it ends with the
    // constructor's scope.
    BusyCursor busy;
    try {
        FillPickList(m_unit, QStringLiteral("jldw_set"), QStringLiteral("jldw"),
                     QStringLiteral("order by id"));
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
    }
    // No unit is chosen at first. In modify mode ShowRecord then sets the stored unit as text,
    // which the editable box takes even when the unit is not in its list.
    m_unit->setCurrentIndex(-1);
    if (addMode) {
        for (QLineEdit* e : {m_price, m_upper, m_lower})
            e->setText(QStringLiteral("0"));
    } else {
        ShowRecord();
    }
}

void Tfrmdzyhpgl_add::setCategory(const QString& name) {
    m_category->setText(name);
}

// The texts are taken as typed, untrimmed and unparsed. For the editable unit box, currentText is
// whatever was typed or picked.
Items::ItemInput Tfrmdzyhpgl_add::input() const {
    Items::ItemInput in;
    in.wpbh = m_code->text();
    in.wpmc = m_name->text();
    in.pyjm = m_initials->text();
    in.wpfl = m_category->text();
    in.txm = m_barcode->text();
    in.ggxh = m_model->text();
    in.dw = m_unit->currentText();
    in.cd = m_origin->text();
    in.ysdj = m_price->text();
    in.kcsx = m_upper->text();
    in.kcxx = m_lower->text();
    in.bz = m_remarks->text();
    return in;
}

// Any ItemField value without a case here only shows the message and leaves the focus where it is.
void ShowItemRefusal(const Items::Refusal& r, const ItemFieldEditors& editors) {
    Msg::show(r.caption, r.text, r.icon);
    switch (r.focus) {
    case Items::ItemField::Wpbh:
        editors.wpbh->setFocus();
        break;
    case Items::ItemField::Wpmc:
        editors.wpmc->setFocus();
        break;
    case Items::ItemField::Ysdj:
        editors.ysdj->setFocus();
        break;
    case Items::ItemField::Kcsx:
        editors.kcsx->setFocus();
        break;
    case Items::ItemField::Kcxx:
        editors.kcxx->setFocus();
        break;
    }
}

void Tfrmdzyhpgl_add::refuse(const Items::Refusal& r) {
    // The editors are given in the order of ItemFieldEditors: code, name, price, upper limit,
    // lower limit.
    ShowItemRefusal(r, {m_code, m_name, m_price, m_upper, m_lower});
}

// The proposal follows the item added last; a code that is no whole number
// leaves the box as it is.
void Tfrmdzyhpgl_add::BtnAutoIDClick() {
    try {
        if (const std::optional<QString> code = NextPaddedCode(PaddedCode::Item)) m_code->setText(*code);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The focus moves on to the name even when no code was proposed or the query failed.
    m_name->setFocus();
}

void Tfrmdzyhpgl_add::EdtwpflButtonClick() {
    // An empty answer keeps the current category, so the picker cannot clear it.
    const QString name = ChooseItemCategory(this, m_category->text());
    if (!name.isEmpty()) m_category->setText(name);
}

void Tfrmdzyhpgl_add::ShowRecord() {
    // Reads a column of the list's current row; a null value becomes an empty string.
    const auto text = [this](const char* field) {
        return m_list->currentValue(QLatin1String(field)).toString();
    };
    m_code->setText(text("wpbh"));
    m_name->setText(text("wpmc"));
    // The stored initials, not those of the name.
    m_initials->setText(text("pyjm"));
    m_category->setText(text("wpfl"));
    m_barcode->setText(text("txm"));
    m_model->setText(text("ggxh"));
    m_unit->setCurrentText(text("dw"));
    m_origin->setText(text("cd"));
    // The price goes through Money for its display text. The limits go through toLongLong, so a
    // null or non-numeric value shows as 0.
    m_price->setText(Money::fromDb(m_list->currentValue(QStringLiteral("ysdj"))).toPlainText());
    m_upper->setText(QString::number(m_list->currentValue(QStringLiteral("kcsx")).toLongLong()));
    m_lower->setText(QString::number(m_list->currentValue(QStringLiteral("kcxx")).toLongLong()));
    m_remarks->setText(text("bz"));
}

void Tfrmdzyhpgl_add::BtnfirstClick() {
    m_list->setCurrentRow(0);
    ShowRecord();
}

void Tfrmdzyhpgl_add::BtnlastClick() {
    m_list->setCurrentRow(m_list->rowCount() - 1);
    ShowRecord();
}

void Tfrmdzyhpgl_add::BtnnextClick() {
    // With 5 rows and row 4 current, 4 + 1 >= 5, so the step is refused and the controls stay as
    // they are.
    if (m_list->currentRow() + 1 >= m_list->rowCount()) {
        Msg::info(QStringLiteral("已经到最后一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() + 1);
    ShowRecord();
}

void Tfrmdzyhpgl_add::BtnpreClick() {
    // Row 0, or a negative current row, refuses the step.
    if (m_list->currentRow() <= 0) {
        Msg::info(QStringLiteral("已经到第一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() - 1);
    ShowRecord();
}

// Leaves the same state the constructor leaves in add mode: empty texts, no unit, zeros in the
// number boxes. The category is cleared as well, so a category the opener set through setCategory
// does not carry over to the next item.
void Tfrmdzyhpgl_add::clearForNext() {
    for (QLineEdit* e : {m_code, m_name, m_initials, m_barcode, m_category, m_model, m_origin, m_remarks})
        e->clear();
    m_unit->setCurrentIndex(-1);
    m_unit->clearEditText();
    for (QLineEdit* e : {m_price, m_upper, m_lower})
        e->setText(QStringLiteral("0"));
    m_code->setFocus();
}

// The order matters: the input check, then conversion with valuesOf, then the write. Nothing is
// written while checkInput refuses.
void Tfrmdzyhpgl_add::BtnSaveClick() {
    const Items::ItemInput in = input();
    if (const std::optional<Items::Refusal> r = Items::checkInput(in)) {
        refuse(*r);
        return;
    }
    const Items::ItemValues values = Items::valuesOf(in);
    BusyCursor busy;
    // In modify mode the current row's key and its code as stored before this edit go along with
    // the new values.
    const Items::SaveResult result =
        m_addMode ? Items::addItem(values)
                  : Items::modifyItem(m_list->currentKey().toLongLong(),
                                      m_list->currentValue(QStringLiteral("wpbh")).toString(), values);
    // The cursor is restored before any message box.
    busy.release();
    // On a failure the dialog stays open with the input kept.
    if (result.outcome == Items::SaveOutcome::Failed) {
        Msg::exception(result.error);
        return;
    }
    // The save can refuse too. It is shown like a check refusal, with the focus sent to the named
    // field and the input kept.
    if (const std::optional<Items::Refusal> r = result.refusal()) {
        refuse(*r);
        return;
    }
    // The signal comes before refreshAndLocate. The items list can then record the id among its
    // kept items (keepSaved), and the refresh can include and locate the item even outside the
    // shown category.
    emit saved(result.id);
    m_list->refreshAndLocate(result.id);
    // After an add the dialog stays open and empty for the next item; after a modify it closes
    // with accept.
    if (m_addMode) {
        Msg::info(QStringLiteral("低值易耗品资料添加成功！"));
        clearForNext();
    } else {
        Msg::info(QStringLiteral("低值易耗品资料修改成功！"));
        accept();
    }
}
