/*
 * Shows one dictionary's list panel in a modal dialog and offers the two ways to open it: as a
 * maintenance list, or as a picker that returns the chosen value as a DictChoice. Both openers
 * check the kind's right first and show nothing when it is refused. The panel's chosen signal
 * stores the choice and accepts the dialog, so choice() is set only after a pick.
 */
#include "dict_set.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "dictlist.h"

#include <QComboBox>
#include <QVBoxLayout>

Tfrmdict_set::Tfrmdict_set(DictKind kind, bool asPicker, QWidget* parent) : QDialog(parent) {
    const DictConfig& c = dictConfig(kind);
    setObjectName(c.listClass);
    setWindowTitle(c.listCaption);
    m_panel = new DictListPanel(kind, asPicker, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(320, 420);
    connect(m_panel, &DictListPanel::closeRequested, this, &QDialog::reject);
    connect(m_panel, &DictListPanel::chosen, this, [this](const QString& value, const QStringList& shown) {
        m_choice = DictChoice{value, shown};
        accept();
    });
    // The grid is filled while the form is built, so the picker's later startOn has rows to
    // locate.
    m_panel->reload();
}

void OpenDictList(DictKind kind) {
    if (!CheckRight(dictConfig(kind).right)) return;
    Tfrmdict_set form(kind);
    Modal::exec(&form);
}

std::optional<DictChoice> OpenDictPicker(DictKind kind, QWidget* parent, const QString& current) {
    if (!CheckRight(dictConfig(kind).right)) return std::nullopt;
    Tfrmdict_set form(kind, true, parent);
    form.panel()->startOn(current);
    Modal::exec(&form);
    // Empty unless the panel emitted chosen before the dialog closed.
    return form.choice();
}

void ApplyDictChoice(QComboBox* combo, const DictChoice& choice) {
    combo->clear();
    combo->addItems(choice.shownValues);
    combo->setCurrentText(choice.value);
}
