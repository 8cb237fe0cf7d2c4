#pragma once
// Typing values into forms the ways a user gets them there besides the keys:
// a paste over the whole text, and saving by a button or by its accelerator
// (Alt + the underlined letter) pressed while the focus stays in the edit, so
// that no exit check runs before the save.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

// Pastes `text` over the edit's text through the clipboard. An edit whose
// validator refuses the paste keeps its text; the text is then set by code,
// as a program (or a drop) would set it, so the save sees it either way.
inline void pasteText(QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    edit->paste();
    if (edit->text() != text) edit->setText(text);
}

enum class SaveBy { Button, Accelerator };

// Shows the window and makes it the active one, as accelerators need.
inline bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Saves by clicking the button, or by pressing its accelerator in the widget
// that has the focus. `done` tells when the save has answered (an
// accelerator clicks the button only after its animation).
inline bool saveBy(SaveBy by, QAbstractButton* button, const std::function<bool()>& done) {
    if (by == SaveBy::Button) {
        button->click();
    } else {
        const QKeySequence accelerator = QKeySequence::mnemonic(button->text());
        if (accelerator.isEmpty()) return false;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : button->window();
        QTest::keySequence(target, accelerator);
    }
    return QTest::qWaitFor(done, 60000);
}

// Every row of every table named, as text, for comparing a database before
// and after an action.
inline QStringList tableDump(QSqlDatabase db, const QStringList& tables) {
    QStringList out;
    for (const QString& table : tables) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList cells{table};
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}
