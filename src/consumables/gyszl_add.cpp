/*
 * Tfrmgyszl_add edits one supplier against the list's grid. In add mode the fields start empty and
 * the auto-ID button proposes a code; in modify mode the current row is loaded and the step
 * buttons move that row and reload it through ShowRecord. Save collects the ten fields, lets
 * Suppliers::checkInput refuse them, then adds or modifies and, on success, refreshes the grid
 * positioned at the saved id. After an add the fields are cleared for the next supplier; after a
 * modify the dialog accepts.
 */
#include "gyszl_add.h"

#include "basedata/paddedcode.h"
#include "basedata/pyjm.h"
#include "core/dialogbuttons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmgyszl_add::Tfrmgyszl_add(bool addMode, DataGrid* list, QWidget* parent)
    : QDialog(parent), m_addMode(addMode), m_list(list) {
    setObjectName(QStringLiteral("frmgyszl_add"));
    setWindowTitle(addMode ? QStringLiteral("新增供应商资料") : QStringLiteral("修改供应商资料"));
    const auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_code = lineEdit("Edtgysbh");
    m_name = lineEdit("Edtgysmc");
    m_initials = lineEdit("Edtpyjm");
    m_contact = lineEdit("Edtlxr");
    m_phone = lineEdit("Edtlxdh");
    m_mobile = lineEdit("Edtmobile");
    m_fax = lineEdit("Edtcz");
    m_address = lineEdit("Edtlxdz");
    m_account = lineEdit("Edtyhzh");
    m_remarks = lineEdit("Edtbz");

    QToolButton* autoId =
        makeEllipsisButton(this, QStringLiteral("BtnAutoID"), QStringLiteral("自动生成供应商编号"));
    // Modify mode has no proposal; the code box takes the button's place.
    autoId->setVisible(addMode);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& caption, QLineEdit* input, bool required = false) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        // Only the code and name rows are marked as required, in blue.
        if (required) label->setStyleSheet(QStringLiteral("color: blue"));
        grid->addWidget(label, row, 0);
        // The code box spans one column in add mode, leaving column 2 for the auto-ID button, and
        // two columns otherwise.
        grid->addWidget(input, row, 1, 1, input == m_code && addMode ? 1 : 2);
        ++row;
    };
    addRow(QStringLiteral("供应商编号"), m_code, true);
    grid->addWidget(autoId, 0, 2);
    addRow(QStringLiteral("供应商名称"), m_name, true);
    addRow(QStringLiteral("拼音简码"), m_initials);
    addRow(QStringLiteral("联 系 人"), m_contact);
    addRow(QStringLiteral("联系电话"), m_phone);
    addRow(QStringLiteral("手    机"), m_mobile);
    addRow(QStringLiteral("传    真"), m_fax);
    addRow(QStringLiteral("联系地址"), m_address);
    addRow(QStringLiteral("银行账号"), m_account);
    addRow(QStringLiteral("备　　注"), m_remarks);
    grid->setColumnMinimumWidth(1, 260);

    const StepSaveExitRow buttons = makeStepSaveExitRow(this, !addMode);
    connect(buttons.first, &QPushButton::clicked, this, &Tfrmgyszl_add::BtnfirstClick);
    connect(buttons.prior, &QPushButton::clicked, this, &Tfrmgyszl_add::BtnpreClick);
    connect(buttons.next, &QPushButton::clicked, this, &Tfrmgyszl_add::BtnnextClick);
    connect(buttons.last, &QPushButton::clicked, this, &Tfrmgyszl_add::BtnlastClick);
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmgyszl_add::BtnSaveClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(autoId, &QToolButton::clicked, this, &Tfrmgyszl_add::BtnAutoIDClick);
    // Each non-empty name change rewrites the initials in upper case; clearing the name keeps
    // them. ShowRecord sets the name before the initials, so the stored initials overwrite the
    // generated ones.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(Text::trim(text)).toUpper());
    });
    FocusNextOnEnter::install(this);
    // Modify mode loads the list's current row at once.
    if (!addMode) ShowRecord();
}

// Values are braced in the order of SupplierValues' members, code first and remarks last.
Suppliers::SupplierValues Tfrmgyszl_add::input() const {
    return {m_code->text(),   m_name->text(), m_initials->text(), m_contact->text(), m_phone->text(),
            m_mobile->text(), m_fax->text(),  m_address->text(),  m_account->text(), m_remarks->text()};
}

// The focus goes to the code box for a Bh refusal and to the name box for any other field.
void Tfrmgyszl_add::refuse(const Suppliers::Refusal& r) {
    Msg::show(r.caption, r.text, MsgIcon::Information);
    (r.focus == Suppliers::Field::Bh ? m_code : m_name)->setFocus();
}

// The proposal follows the supplier added last; a code that is no whole
// number leaves the box as it is.
void Tfrmgyszl_add::BtnAutoIDClick() {
    try {
        // A database error is shown and the focus still moves to the name box.
        if (const std::optional<QString> code = NextPaddedCode(PaddedCode::Supplier)) m_code->setText(*code);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_name->setFocus();
}

void Tfrmgyszl_add::ShowRecord() {
    const auto text = [this](const char* field) {
        return m_list->currentValue(QLatin1String(field)).toString();
    };
    m_code->setText(text("bh"));
    m_name->setText(text("mc"));
    // The stored initials, not those of the name.
    m_initials->setText(text("pyjm"));
    m_contact->setText(text("lxr"));
    m_phone->setText(text("lxdh"));
    m_mobile->setText(text("sj"));
    m_fax->setText(text("cz"));
    m_address->setText(text("lxdz"));
    m_account->setText(text("yhzh"));
    m_remarks->setText(text("bz"));
}

void Tfrmgyszl_add::BtnfirstClick() {
    m_list->setCurrentRow(0);
    ShowRecord();
}

void Tfrmgyszl_add::BtnlastClick() {
    m_list->setCurrentRow(m_list->rowCount() - 1);
    ShowRecord();
}

void Tfrmgyszl_add::BtnnextClick() {
    // Example: with 5 rows and row 4 current, 4+1 >= 5, so the message is shown and the row stays.
    if (m_list->currentRow() + 1 >= m_list->rowCount()) {
        Msg::info(QStringLiteral("已经到最后一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() + 1);
    ShowRecord();
}

void Tfrmgyszl_add::BtnpreClick() {
    // Row 0, or no current row at a negative index, shows the message instead of stepping.
    if (m_list->currentRow() <= 0) {
        Msg::info(QStringLiteral("已经到第一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() - 1);
    ShowRecord();
}

void Tfrmgyszl_add::BtnSaveClick() {
    const Suppliers::SupplierValues in = input();
    // Input is checked before any database work; a refusal shows its message and focuses the field
    // it names.
    if (const std::optional<Suppliers::Refusal> r = Suppliers::checkInput(in)) {
        refuse(*r);
        return;
    }
    BusyCursor busy;
    const Suppliers::SaveResult result =
        m_addMode ? Suppliers::addSupplier(in)
                  : Suppliers::modifySupplier(m_list->currentKey().toLongLong(),
                                              m_list->currentValue(QStringLiteral("bh")).toString(), in);
    // The busy cursor is released before any message box is shown.
    busy.release();
    if (result.outcome == Suppliers::SaveOutcome::Failed) {
        Msg::exception(result.error);
        return;
    }
    // A taken code is refused like an input check, through the shared refusal.
    if (result.outcome == Suppliers::SaveOutcome::CodeTaken) {
        refuse(Suppliers::codeTakenRefusal());
        return;
    }
    // The list is reloaded and moved to the saved supplier's id in both modes.
    m_list->refreshAndLocate(result.id);
    if (m_addMode) {
        Msg::info(QStringLiteral("供应商资料添加成功！"));
        // All ten fields are cleared and the dialog stays open for the next supplier.
        for (QLineEdit* e : {m_code, m_name, m_initials, m_contact, m_phone, m_mobile, m_fax, m_address,
                             m_account, m_remarks})
            e->clear();
        m_code->setFocus();
    } else {
        Msg::info(QStringLiteral("供应商资料修改成功！"));
        accept();
    }
}
