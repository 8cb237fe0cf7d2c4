/*
 * Builds and runs the split dialog for the asset at the list's current row. The constructor copies
 * that row's columns into read-only edits and keeps its quantity as a number. The lower group
 * collects how many to split off, plus the new asset's code, department, location, custodian and
 * remark. Every input is read back later by object name, so the names set here tie the constructor
 * to request(), edit() and the pickers. Saving validates, asks for confirmation, splits, refreshes
 * the list and closes. Any refusal focuses the control that the problem names.
 */
#include "zcgl_chaifen.h"

#include "assetcommands.h"
#include "assetlist.h"
#include "assetrules.h"
#include "basedata/bmygzl.h"
#include "basedata/choicedept.h"
#include "basedata/dict_set.h"
#include "basedata/treepicker.h"
#include "core/dialogbuttons.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/sql.h"
#include "fieldchecks.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The source columns shown read-only, with their captions.
struct SourceField {
    // Object name of the read-only edit; request() finds the source code through "Edtzcbh".
    const char* edit;
    const char* column;
    const char* caption;
};
// The 当前资产 group shows these rows in this order.
const SourceField SourceFields[] = {
    {"Edtzcbh", "zcbh", "资产编号"}, {"Edtzcmc", "zcmc", "资产名称"}, {"Edtggxh", "ggxh", "规格型号"},
    {"Edtxxpz", "xxpz", "详细配置"}, {"Edtzcfl", "zcfl", "所属分类"}, {"Edtgzrq", "gzrq", "购置日期"},
    {"Edtsybm", "sybm", "使用部门"}, {"Edtbgry", "bgry", "保管人员"}, {"Edtzcsl", "zcsl", "资产数量"},
};
} // namespace

Tfrmzcgl_chaifen::Tfrmzcgl_chaifen(DataGrid* assets, QWidget* parent) : QDialog(parent), m_assets(assets) {
    setObjectName(QStringLiteral("Tfrmzcgl_chaifen"));
    setWindowTitle(QStringLiteral("资产拆分"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* sourceBox = new QGroupBox(QStringLiteral("当前资产"), this);
    auto* source = new QFormLayout(sourceBox);
    for (const SourceField& f : SourceFields) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.edit));
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background: palette(window)"));
        e->setFocusPolicy(Qt::NoFocus);
        const QString column = QString::fromLatin1(f.column);
        // The quantity is shown through toInt, so it appears as a whole number whatever type the
        // column holds, and a missing value shows as 0; other columns show their text as stored.
        e->setText(column == QLatin1String("zcsl") ? QString::number(assets->currentValue(column).toInt())
                                                   : assets->currentValue(column).toString());
        source->addRow(QString::fromUtf8(f.caption), e);
    }
    // Read once from the current row; the request carries this number, not the text of Edtzcsl, so
    // a later change of the list's row does not alter it.
    m_sourceQuantity = assets->currentValue(QStringLiteral("zcsl")).toInt();

    auto* inputBox = new QGroupBox(QStringLiteral("拆分"), this);
    auto* inputs = new QFormLayout(inputBox);
    const auto input = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        inputs->addRow(caption, e);
        return e;
    };
    QLineEdit* quantity = input("Edtcfsl", QStringLiteral("拆分数量"));
    quantity->setText(QStringLiteral("1"));
    // The quantity starts at 1 and gets FieldCheck's whole-number check with the One default.
    FieldCheck::attachIntCheck(quantity, FieldCheck::IntDefault::One);

    auto* code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("Edtnewzcbh"));
    m_autoId = new QCheckBox(this);
    m_autoId->setObjectName(QStringLiteral("Chkautoid"));
    m_autoId->setToolTip(QStringLiteral("自动生成资产编号"));
    m_autoId->setAccessibleName(QStringLiteral("自动生成资产编号"));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code, 1);
    codeRow->addWidget(m_autoId);
    inputs->addRow(QStringLiteral("新资产编号"), codeRow);
    // addRow with a layout creates its own QLabel; setting its buddy makes the caption point to
    // the code edit rather than to the row layout.
    if (auto* label = qobject_cast<QLabel*>(inputs->labelForField(codeRow))) label->setBuddy(code);
    // clicked comes only from the user (or click()), not from setChecked, so ticking is handled
    // only when the user asks for it.
    connect(m_autoId, &QCheckBox::clicked, this, &Tfrmzcgl_chaifen::ChkautoidClick);

    // A picker opens from the button inside the edit, or with F4 or Alt+Down.
    // The button is named by its field's caption (选择使用部门 ...).
    const auto pickerField = [&](const char* name, const QString& caption, void (Tfrmzcgl_chaifen::*slot)()) {
        QLineEdit* e = input(name, caption);
        // Each picker is a trailing action inside the edit. Its triggered signal runs the given
        // slot, and the key hook triggers the same action, so both paths behave alike.
        QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                  QLineEdit::TrailingPosition);
        a->setObjectName(e->objectName() + QStringLiteral("Button"));
        a->setText(QStringLiteral("选择") + caption);
        connect(a, &QAction::triggered, this, slot);
        KeyboardEntry::openPickerOnKey(e, [a] { a->trigger(); });
    };
    pickerField("Edtnewsybm", QStringLiteral("使用部门"), &Tfrmzcgl_chaifen::EdtnewsybmButtonClick);
    pickerField("Edtnewcfdd", QStringLiteral("存放地点"), &Tfrmzcgl_chaifen::EdtnewcfddButtonClick);
    pickerField("Edtnewbgry", QStringLiteral("保管人员"), &Tfrmzcgl_chaifen::EdtnewbgryButtonClick);
    input("Edtbz", QStringLiteral("备    注"));

    const SaveExitRow buttons = makeSaveExitRow(this, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmzcgl_chaifen::BtnSaveClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(inputBox);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);
    quantity->setFocus();
}

// Finds an input by the object name the constructor gave it; the name must match one set there.
QLineEdit* Tfrmzcgl_chaifen::edit(const char* name) {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Collects the inputs as text, with no parsing; AssetSplit::validate judges the quantity and the
// other values.
AssetSplit::Request Tfrmzcgl_chaifen::request() const {
    const auto text = [this](const char* name) {
        return findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    };
    AssetSplit::Request r;
    r.sourceCode = text("Edtzcbh");
    r.sourceQuantity = m_sourceQuantity;
    r.quantity = text("Edtcfsl");
    r.newCode = text("Edtnewzcbh");
    r.department = text("Edtnewsybm");
    r.location = text("Edtnewcfdd");
    r.custodian = text("Edtnewbgry");
    r.remark = text("Edtbz");
    return r;
}

void Tfrmzcgl_chaifen::showProblem(const AssetSave::Problem& p) {
    Msg::show(p.caption, p.message, p.icon);
    // If the problem's control is no child of this dialog, only the message is shown.
    if (QWidget* w = findChild<QWidget*>(p.control)) w->setFocus();
}

// Order: validate, confirm, write, refresh, close. Any refusal or error returns early and leaves
// the form open with its inputs.
void Tfrmzcgl_chaifen::BtnSaveClick() {
    const AssetSplit::Request r = request();
    if (const auto p = AssetSplit::validate(r)) {
        showProblem(*p);
        return;
    }
    // Nothing is written before the user confirms.
    if (!Msg::question(QStringLiteral("确实要拆分当前资产吗？"))) return;
    try {
        // split() returns a problem when it refuses while writing. A DbError is reported as an
        // exception message instead.
        if (const auto p = AssetSplit::split(r)) {
            showProblem(*p);
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The list is refreshed before accept(), so the changed quantity and the new asset show once
    // the form closes.
    m_assets->refresh();
    Msg::info(QStringLiteral("当前资产拆分成功！"), QStringLiteral("提醒"));
    accept();
}

// Unticking clears the code for manual entry. Ticking fills in the next generated code and moves
// on to the department.
void Tfrmzcgl_chaifen::ChkautoidClick() {
    QLineEdit* code = edit("Edtnewzcbh");
    if (!m_autoId->isChecked()) {
        code->clear();
        code->setFocus();
        return;
    }
    try {
        // If fetching the next code fails, the box stays ticked and the code field keeps its
        // earlier text.
        code->setText(AssetRules::NextAssetCode());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    edit("Edtnewsybm")->setFocus();
}

void Tfrmzcgl_chaifen::EdtnewsybmButtonClick() {
    // The picker starts from the current text. An empty answer keeps what was typed.
    const QString name = TTreePicker::choose<Tfrmchoicedept>(this, edit("Edtnewsybm")->text());
    if (!name.isEmpty()) edit("Edtnewsybm")->setText(name);
}

void Tfrmzcgl_chaifen::EdtnewcfddButtonClick() {
    QLineEdit* place = edit("Edtnewcfdd");
    // Without a choice, the location stays as typed.
    if (const auto choice = OpenDictPicker(DictKind::Cfdd, this, place->text()))
        place->setText(choice->value);
}

void Tfrmzcgl_chaifen::EdtnewbgryButtonClick() {
    const QString name = ChooseCustodian(this, edit("Edtnewbgry")->text());
    if (!name.isEmpty()) edit("Edtnewbgry")->setText(name);
}

// The form opens only when AssetCommands::canSplit accepts the list. It lives on the stack for the
// length of the modal run.
void OpenSplitForm(QWidget* parent, DataGrid* assets) {
    if (!AssetCommands::canSplit(assets)) return;
    Tfrmzcgl_chaifen form(assets, parent);
    Modal::exec(&form);
}
