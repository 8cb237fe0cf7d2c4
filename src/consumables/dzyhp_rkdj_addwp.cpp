/*
 * A dialog that creates a new item record together with one inbound line for the pending note
 * whose key it is given. BtnSaveClick first checks the item entries through Items::checkInput,
 * then checks the line's price and quantity. It then hands everything to Inbound::addItemWithLine,
 * which writes under that key. On success the returned id is stored and the dialog accepts; a
 * refusal puts the message and focus on the matching box instead.
 */
#include "dzyhp_rkdj_addwp.h"

#include "basedata/paddedcode.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/inboundnote.h"
#include "core/dialogbuttons.h"
#include "core/keyboardentry.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QLineEdit* Tfrmdzyhp_rkdj_addwp::lineEdit(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The key is kept only so the save can place the new line under the note.
Tfrmdzyhp_rkdj_addwp::Tfrmdzyhp_rkdj_addwp(const PendingKey& key, QWidget* parent)
    : QDialog(parent), m_key(key) {
    setObjectName(QStringLiteral("frmdzyhp_rkdj_addwp"));
    setWindowTitle(QStringLiteral("新增低值易耗品明细"));
    m_code = lineEdit("Edtwpbh");
    m_category = lineEdit("Edtwpfl");
    // The category can be set only through the picker, never typed.
    m_category->setReadOnly(true);
    m_name = lineEdit("Edtwpmc");
    m_initials = lineEdit("Edtpyjm");
    m_barcode = lineEdit("Edttxm");
    m_model = lineEdit("Edtggxh");
    m_origin = lineEdit("Edtcd");
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("Edtdw"));
    m_unit->setEditable(true);
    m_price = lineEdit("Edtysdj");
    m_upper = lineEdit("Edtkcsx");
    m_lower = lineEdit("Edtkcxx");
    m_remarks = lineEdit("Edtbz");
    m_dj = lineEdit("Edtdj");
    m_sl = lineEdit("Edtsl");
    // The money checks cover the preset and line prices. The integer checks default the stock
    // limits to 0 and the quantity to 1.
    FieldCheck::attachMoneyCheck(m_price);
    FieldCheck::attachMoneyCheck(m_dj);
    FieldCheck::attachIntCheck(m_upper, FieldCheck::IntDefault::Zero, Items::IntLengthMessage);
    FieldCheck::attachIntCheck(m_lower, FieldCheck::IntDefault::Zero, Items::IntLengthMessage);
    FieldCheck::attachIntCheck(m_sl, FieldCheck::IntDefault::One);

    QToolButton* autoId =
        makeEllipsisButton(this, QStringLiteral("BtnAutoID"), QStringLiteral("自动生成物品编号"));
    QToolButton* pick =
        makeEllipsisButton(this, QStringLiteral("EdtwpflButton"), QStringLiteral("选择物品分类"));
    // The category is read-only: F4, Alt+Down or Space in it opens the picker.
    KeyboardEntry::attachPickerButton(m_category, pick, KeyboardEntry::SpaceOpens);
    auto* grid = new QGridLayout;
    int row = 0;
    // Each call places a caption in column 0, the input in column 1 and an optional button in
    // column 2, then moves down one row. Blue captions mark the required code and name; red bold
    // captions mark the line's price and quantity.
    const auto addRow = [&](const QString& caption, QWidget* input, QWidget* extra = nullptr,
                            const QString& style = {}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        if (!style.isEmpty()) label->setStyleSheet(style);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    const QString required = QStringLiteral("color: blue");
    const QString line = QStringLiteral("color: red; font-weight: bold");
    addRow(QStringLiteral("物品编号"), m_code, autoId, required);
    addRow(QStringLiteral("物品分类"), m_category, pick);
    addRow(QStringLiteral("物品名称"), m_name, nullptr, required);
    addRow(QStringLiteral("拼音简码"), m_initials);
    addRow(QStringLiteral("条 形 码"), m_barcode);
    addRow(QStringLiteral("规格型号"), m_model);
    addRow(QStringLiteral("产　　地"), m_origin);
    addRow(QStringLiteral("单　　位"), m_unit);
    addRow(QStringLiteral("预设单价"), m_price);
    addRow(QStringLiteral("库存上限"), m_upper);
    addRow(QStringLiteral("库存下限"), m_lower);
    addRow(QStringLiteral("备　　注"), m_remarks);
    addRow(QStringLiteral("入库单价"), m_dj, nullptr, line);
    addRow(QStringLiteral("入库数量"), m_sl, nullptr, line);
    grid->setColumnMinimumWidth(1, 240);

    const SaveExitRow buttons = makeSaveExitRow(this, QStringLiteral("保存(&S)"), QStringLiteral("退出(&X)"));
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj_addwp::BtnSaveClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(autoId, &QToolButton::clicked, this, &Tfrmdzyhp_rkdj_addwp::BtnAutoIDClick);
    connect(pick, &QToolButton::clicked, this, &Tfrmdzyhp_rkdj_addwp::EdtwpflButtonClick);
    // Any non-blank name overwrites the initials with its generated, uppercased initials,
    // replacing hand edits. Clearing the name leaves the last initials in place.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });
    FocusNextOnEnter::install(this);

    try {
        FillPickList(m_unit, QStringLiteral("jldw_set"), QStringLiteral("jldw"),
                     QStringLiteral("order by id"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_unit->setCurrentIndex(-1);
    // Prices and limits start at 0 and the quantity at 1, matching the defaults of their checks.
    for (QLineEdit* e : {m_price, m_upper, m_lower, m_dj})
        e->setText(QStringLiteral("0"));
    m_sl->setText(QStringLiteral("1"));
    m_code->setFocus();
}

void Tfrmdzyhp_rkdj_addwp::refuse(const Items::Refusal& r) {
    // ShowItemRefusal gets the boxes a refusal can point to, so it can focus the right one.
    ShowItemRefusal(r, {m_code, m_name, m_price, m_upper, m_lower});
}

void Tfrmdzyhp_rkdj_addwp::BtnAutoIDClick() {
    try {
        // The code box changes only when a code is returned; focus moves to the name either way.
        if (const std::optional<QString> code = NextPaddedCode(PaddedCode::Item)) m_code->setText(*code);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_name->setFocus();
}

void Tfrmdzyhp_rkdj_addwp::EdtwpflButtonClick() {
    const QString name = ChooseItemCategory(this, m_category->text());
    if (!name.isEmpty()) m_category->setText(name);
}

void Tfrmdzyhp_rkdj_addwp::BtnSaveClick() {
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
    if (const std::optional<Items::Refusal> r = Items::checkInput(in)) {
        refuse(*r);
        return;
    }
    // The line's entries convert as their exit checks require.
    if (!FieldCheck::CheckMoneyEdit(m_dj) || !FieldCheck::CheckIntEdit(m_sl, FieldCheck::IntDefault::One))
        return;
    Money dj;
    FieldCheck::readAmount(m_dj->text(), &dj);
    // Zero passes this check; only a negative quantity is refused.
    const qint64 sl = Text::trim(m_sl->text()).toInt();
    if (sl < 0) {
        Msg::info(QStringLiteral("数量不能为负数！"));
        m_sl->setFocus();
        return;
    }
    BusyCursor busy;
    const Items::SaveResult r = Inbound::addItemWithLine(Items::valuesOf(in), dj, sl, m_key);
    busy.release();
    // A failed save is shown as an exception. A refusal instead returns to the box at fault with
    // the dialog still open.
    if (r.outcome == Items::SaveOutcome::Failed) {
        Msg::exception(r.error);
        return;
    }
    if (const std::optional<Items::Refusal> refusal = r.refusal()) {
        refuse(*refusal);
        return;
    }
    // The new item's id is stored before accepting; on accept the note form reloads its grid.
    m_added = r.id;
    accept();
}
