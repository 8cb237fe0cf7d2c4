#include "commands.h"

#include "core/modal.h"

#include <QDialog>

#include <memory>

void CommandHost::plugSelfChecked(const QString& id, std::function<void()> run) {
    // Clearing right and before makes the dispatch run nothing ahead of run.
    Command& c = command(id);
    c.right.clear();
    c.before = nullptr;
    c.run = std::move(run);
}

int OpenForm(QDialog* form) {
    // The form is freed when the modal run returns.
    std::unique_ptr<QDialog> owner(form);
    return Modal::exec(form);
}
