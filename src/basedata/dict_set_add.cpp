/*
 * Builds the one-edit add/modify dialog for a dictionary kind and runs its save. 保存 trims the
 * text, asks checkDictValue for a refusal, then adds or modifies the row through the dictrules
 * writes. It emits saved with the row's id, and the owning list reloads on that id. Adding clears
 * the edit for the next value and leaves the dialog open; modifying reports success under the
 * kind's caption and accepts.
 */
#include "dict_set_add.h"

#include "db/sql.h"
#include "db/text.h"
#include "enterfocus.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmdict_set_add::Tfrmdict_set_add(DictKind kind, std::optional<qint64> modifyId, const QString& currentValue,
                                   QWidget* parent)
    : QDialog(parent), m_kind(kind), m_modifyId(modifyId), m_currentValue(currentValue) {
    const DictConfig& c = dictConfig(kind);
    setObjectName(c.dialogClass);
    // Whether modifyId holds a value decides everything mode-specific: this caption, the prefilled
    // edit and the save path taken.
    setWindowTitle(modifyId ? c.modifyCaption : c.addCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* box = new QGroupBox(this);
    auto* label = new QLabel(c.label, box);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(c.editName());
    m_edit->setMinimumWidth(220);
    label->setBuddy(m_edit);
    auto* row = new QHBoxLayout(box);
    row->addWidget(label);
    row->addWidget(m_edit);

    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("BtnSave"));
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    if (c.saveIsDefault) {
        m_save->setDefault(true);
    } else {
        // No default button: Enter in the edit only moves the focus to 保存.
        exit->setAutoDefault(false);
        MoveFocusOnEnter(m_edit, m_save);
    }
    connect(m_save, &QPushButton::clicked, this, &Tfrmdict_set_add::BtnSaveClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at its layout's size, which matches the fixed-size window
    // hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The stored value is also kept in m_currentValue, so saving it unchanged skips the duplicate
    // query.
    if (modifyId) m_edit->setText(currentValue);
}

void Tfrmdict_set_add::BtnSaveClick() {
    const DictConfig& c = dictConfig(m_kind);
    // The check and the write both use the trimmed text, so "  桌子 " is checked and stored as "桌子".
    const QString value = Text::trim(m_edit->text());
    try {
        // A refusal (empty, quote or duplicate) shows its own caption and icon, and leaves the
        // dialog open with the edit focused for correction.
        if (const auto refusal = checkDictValue(m_kind, value, m_modifyId, m_currentValue)) {
            Msg::show(refusal->caption, refusal->text, refusal->icon);
            m_edit->setFocus();
            return;
        }
        // Adding: the new id goes out through saved, and the edit is cleared and refocused so
        // several values can be entered in one session.
        if (!m_modifyId) {
            const qint64 id = addDictValue(m_kind, value);
            emit saved(id);
            Msg::info(QStringLiteral("保存成功！"), QStringLiteral("提醒"));
            m_edit->clear();
            m_edit->setFocus();
            return;
        }
        modifyDictValue(m_kind, *m_modifyId, value);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    emit saved(*m_modifyId);
    Msg::info(QStringLiteral("修改成功！"), c.modifiedCaption);
    accept();
}
