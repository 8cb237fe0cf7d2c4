#pragma once
// Typing values into forms the ways a user gets them there besides the keys:
// a paste over the whole text, and saving by a button or by its accelerator
// (Alt + the underlined letter) pressed while the focus stays in the edit, so
// that no exit check runs before the save.
#include "fixture.h"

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

// Saves by a mouse click on the button (which takes the focus from the
// edit, so the edit's exit check runs first), or by pressing its accelerator
// in the widget that has the focus. `done` tells when the save has answered
// (an accelerator clicks the button only after its animation).
inline bool saveBy(SaveBy by, QAbstractButton* button, const std::function<bool()>& done) {
    if (by == SaveBy::Button) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        const QKeySequence accelerator = QKeySequence::mnemonic(button->text());
        if (accelerator.isEmpty()) return false;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : button->window();
        QTest::keySequence(target, accelerator);
    }
    return QTest::qWaitFor(done, 60000);
}

// One case of a field of a form: the form (an index into the test's own list
// of forms), the field's objectName (or what else names it), the text pasted
// and the message that refuses it at the save; the field's exit check, which
// a click on the save button runs first, may refuse it in words of its own.
struct PastedCase {
    int form;
    const char* field;
    const char* text;
    QString message;
    QString exitMessage = {}; // empty: the same as `message`
};

// The columns form, field, text, message and by, and one row per case and
// way of saving; `formNames` names the forms in the rows' names.
inline void addPastedRows(const QList<PastedCase>& cases, const QStringList& formNames) {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("by");
    for (const PastedCase& c : cases)
        for (const SaveBy by : {SaveBy::Button, SaveBy::Accelerator})
            QTest::addRow("%s %s %s %s", qPrintable(formNames.value(c.form)), c.field, c.text,
                          by == SaveBy::Button ? "button" : "accelerator")
                << c.form << QString::fromUtf8(c.field) << QString::fromUtf8(c.text)
                << (by == SaveBy::Button && !c.exitMessage.isEmpty() ? c.exitMessage : c.message) << int(by);
}

// Pastes the row's text into `edit`, saves the row's way with `save` and
// returns the messages shown from the paste on. Each message takes the focus
// as a real message box does, so a check that speaks again when the focus
// leaves for a message shows up as a second message.
inline QStringList pasteAndSave(MessageRecorder& messages, QLineEdit* edit, QAbstractButton* save) {
    QFETCH(QString, text);
    QFETCH(int, by);
    pasteText(edit, text);
    messages.clear();
    messages.boxesTakeFocus = true;
    const bool answered = saveBy(SaveBy(by), save, [&] { return !messages.messages.isEmpty(); });
    QCoreApplication::processEvents(); // the refused edit takes the focus back
    messages.boxesTakeFocus = false;
    return answered ? messages.texts() : QStringList();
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
