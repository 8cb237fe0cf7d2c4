/*
 * Sets one chosen column to one value for every selected asset code. The field box lists the
 * captions of AssetBatchEdit::fields(). Picking one shows the value control its Control names
 * (plain edit, category with tree picker, date text, editable list filled from the field's
 * itemsSql, or depreciation method) and clears the others. Saving runs AssetBatchEdit::validate,
 * then checkValues against the codes, then the confirmation from question, then apply. Only after
 * apply succeeds is the asset list refreshed, and the list's selection is cleared when the dialog
 * closes.
 */
#include "zcgl_batch_editzc.h"

#include "assetfilter.h"
#include "assetlist.h"
#include "basedata/choicezcfl.h"
#include "basedata/pyjm.h"
#include "basedata/treepicker.h"
#include "core/checkright.h"
#include "core/dialogbuttons.h"
#include "core/focusexit.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

using AssetBatchEdit::Control;

Tfrmzcgl_batch_editzc::Tfrmzcgl_batch_editzc(const QStringList& codes, DataGrid* assets, QWidget* parent)
    : QDialog(parent), m_codes(codes), m_assets(assets) {
    setObjectName(QStringLiteral("Tfrmzcgl_batch_editzc"));
    setWindowTitle(QStringLiteral("资产批量修改"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    auto* count = new QLabel(QString::number(codes.size()), box);
    count->setObjectName(QStringLiteral("Lblcount"));
    count->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    grid->addWidget(new QLabel(QStringLiteral("共选中资产记录数："), box), 0, 0);
    grid->addWidget(count, 0, 1);

    m_field = new QComboBox(box);
    m_field->setObjectName(QStringLiteral("Cmbfield"));
    // An empty first entry means no field is chosen until the user picks one.
    m_field->addItem(QString());
    for (const AssetBatchEdit::Field& f : AssetBatchEdit::fields())
        m_field->addItem(f.caption);
    auto* fieldLabel = new QLabel(QStringLiteral("准备要修改的字段："), box);
    fieldLabel->setBuddy(m_field);
    grid->addWidget(fieldLabel, 1, 0, 1, 2);
    grid->addWidget(m_field, 2, 0, 1, 2);
    connect(m_field, &QComboBox::currentIndexChanged, this, &Tfrmzcgl_batch_editzc::CmbfieldChange);

    m_hint = new QLabel(QStringLiteral("批量修改的值为："), box);
    m_hint->setObjectName(QStringLiteral("Lblhint"));
    grid->addWidget(m_hint, 3, 0, 1, 2);

    // The five value controls share one place; one is visible at a time.
    const auto place = [&](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QStringLiteral("批量修改的值"));
        w->hide();
        grid->addWidget(w, 4, 0, 1, 2);
    };
    m_newValue = new QLineEdit(box);
    // Lets eventFilter drop keys the chosen field does not accept.
    m_newValue->installEventFilter(this); // the chosen field's key filter
    place(m_newValue, "EdtNewValue");
    m_category = new QLineEdit(box);
    place(m_category, "EdtZcflValue");
    QAction* pick = m_category->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("EdtZcflValueButton"));
    pick->setText(QStringLiteral("选择资产分类"));
    connect(pick, &QAction::triggered, this, &Tfrmzcgl_batch_editzc::EdtZcflValueButtonClick);
    KeyboardEntry::openPickerOnKey(m_category, [pick] { pick->trigger(); });
    m_date = new QLineEdit(box);
    // The date is typed as text; its format is checked by AssetBatchEdit::validate.
    m_date->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    place(m_date, "DTRqValue");
    m_list = new QComboBox(box);
    m_list->setEditable(true);
    m_list->installEventFilter(this);
    place(m_list, "CmbValue");
    m_method = new QComboBox(box);
    m_method->addItems(AssetFilter::depreciationMethods());
    place(m_method, "CmbZjffValue");
    // The plain edit is the one shown when no field is chosen, matching valueControl's fallback.
    m_newValue->show();

    const SaveExitRow buttons = makeSaveExitRow(this, QStringLiteral("确定(&S)"), QStringLiteral("取消(&C)"));
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmzcgl_batch_editzc::BtnSaveClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons.layout);
    setMinimumWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The field is found by its caption in the box, so captions identify fields.
const AssetBatchEdit::Field* Tfrmzcgl_batch_editzc::field() const {
    return AssetBatchEdit::fieldByCaption(m_field->currentText());
}

// Control::NewValue, and any value not listed, falls back to the plain edit.
QWidget* Tfrmzcgl_batch_editzc::valueControl(Control control) const {
    switch (control) {
    case Control::Category:
        return m_category;
    case Control::Date:
        return m_date;
    case Control::List:
        return m_list;
    case Control::Method:
        return m_method;
    case Control::NewValue:
        break;
    }
    return m_newValue;
}

// The list and method controls are combo boxes read through their current text; the other three
// are line edits.
QString Tfrmzcgl_batch_editzc::value() const {
    const AssetBatchEdit::Field* f = field();
    QWidget* w = valueControl(f ? f->control : Control::NewValue);
    if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
    return static_cast<QLineEdit*>(w)->text();
}

void Tfrmzcgl_batch_editzc::CmbfieldChange() {
    const AssetBatchEdit::Field* f = field();
    m_hint->setText(f ? QStringLiteral("批量修改“%1”的值为：").arg(f->caption)
                      : QStringLiteral("批量修改的值为："));
    // Every value control is emptied, so a value entered for the previous field is never saved for
    // the new one.
    for (QLineEdit* e : {m_newValue, m_category, m_date})
        e->clear();
    // No method is preselected; the user must choose one.
    m_method->setCurrentIndex(-1);
    m_list->clear();
    QWidget* shown = valueControl(f ? f->control : Control::NewValue);
    for (QWidget* w :
         {static_cast<QWidget*>(m_newValue), static_cast<QWidget*>(m_category), static_cast<QWidget*>(m_date),
          static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_method)})
        w->setVisible(w == shown);
    // Only list fields query their items; the other controls need no data.
    if (!f || f->control != Control::List) return;
    try {
        QSqlQuery q = Sql::exec(DM->ADOC1(), f->itemsSql);
        while (q.next())
            m_list->addItem(q.value(0).toString());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // No item is preselected, so nothing is saved unless the user chooses or types it.
    m_list->setCurrentIndex(-1);
    m_list->setToolTip(f->column == QLatin1String("sybm") ? QStringLiteral("输入部门的首拼快速定位")
                       : f->column == QLatin1String("bgry") ? QStringLiteral("输入姓名的首拼快速定位")
                                                            : QString());
}

// The department and custodian boxes complete typed initials when left
// (not when the focus only moves to their own drop-down).
bool Tfrmzcgl_batch_editzc::eventFilter(QObject* watched, QEvent* event) {
    // The value edit takes the keys the card's edit of that field takes.
    if (watched == m_newValue && event->type() == QEvent::KeyPress) {
        // A field without key rules (keysOf gives nothing) lets every key through; returning true
        // drops a refused key.
        const AssetBatchEdit::Field* f = field();
        const std::optional<FieldCheck::Keys> keys = f ? AssetBatchEdit::keysOf(*f) : std::nullopt;
        if (keys && !FieldCheck::keyPasses(static_cast<QKeyEvent*>(event), *keys)) return true;
    }
    if (watched == m_list) FocusExit::run(event, [this] { CmbValueExit(); });
    return QDialog::eventFilter(watched, event);
}

void Tfrmzcgl_batch_editzc::CmbValueExit() {
    const AssetBatchEdit::Field* f = field();
    // Runs only for the department and custodian fields, and only when text was typed.
    if (!f || Text::trim(m_list->currentText()).isEmpty()) return;
    if (f->column == QLatin1String("sybm"))
        LocateByPyjm(m_list, Pyjm::DepartmentNoRoot,
                     QStringLiteral("使用部门栏内数值里不能出现引号，否则无法定位！"));
    else if (f->column == QLatin1String("bgry"))
        LocateByPyjm(m_list, Pyjm::Custodian,
                     QStringLiteral("保管人员栏内数值里不能出现引号，否则无法定位！"));
}

void Tfrmzcgl_batch_editzc::EdtZcflValueButtonClick() {
    // The picker starts at the current text; an empty result (cancel) leaves the text unchanged.
    const QString name = TTreePicker::choose<Tfrmchoicezcfl>(this, m_category->text());
    if (!name.isEmpty()) m_category->setText(name);
}

void Tfrmzcgl_batch_editzc::BtnSaveClick() {
    const AssetBatchEdit::Field* f = field();
    const QString v = value();
    // The problem names the object name of the control to focus, so the names set in the
    // constructor must match it.
    if (const auto p = AssetBatchEdit::validate(f, v)) {
        Msg::show(p->caption, p->message, p->icon);
        if (QWidget* w = findChild<QWidget*>(p->control)) w->setFocus();
        return;
    }
    try {
        // Checks the value against the selected codes in the database; a DbError stops the save.
        if (const auto p = AssetBatchEdit::checkValues(m_codes, *f, v)) {
            Msg::show(p->caption, p->message, p->icon);
            if (QWidget* w = findChild<QWidget*>(p->control)) w->setFocus();
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The question shows the field, the value and the number of codes before anything is written.
    if (!Msg::question(AssetBatchEdit::question(*f, v, m_codes.size()))) return;
    try {
        AssetBatchEdit::apply(m_codes, *f, v);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The dialog stays open after a save, so another field can be changed for the same codes.
    m_saved = true;
    Msg::info(QStringLiteral("资产批量修改成功！"));
    m_assets->refresh();
}

void Tfrmzcgl_batch_editzc::done(int result) {
    // The selection is cleared on any close, but only after at least one successful save.
    if (m_saved) AssetList::ClearZcSelection(m_assets);
    QDialog::done(result);
}

// The checks run in order: a non-empty list, at least two selected rows (one selected row only
// gets a message), the right, then a confirmation showing the count. Only then is the dialog built
// from the selected codes.
void OpenBatchEdit(QWidget* parent, DataGrid* assets) {
    if (!assets || assets->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有准备要批量修改的资产！"));
        return;
    }
    const int n = assets->selectedRows().size();
    if (n < 2) {
        Msg::info(QStringLiteral("请在表格内选取多个资产，这样才能批量修改！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_batch_editzc"))) return;
    if (!Msg::question(QStringLiteral("确实要批量修改表格中选中的这些资产吗？  (共计：%1条)").arg(n))) return;
    Tfrmzcgl_batch_editzc form(AssetList::GetSelectedZc(assets), assets, parent);
    Modal::exec(&form);
}
