#pragma once
// Saving a note form while the focus is still in one of its boxes, so that
// the box's exit never runs, by each path that saves: "button" (完成
// clicked by code), "accelerator" (its Alt+S) or "closing" (the closing
// question, answered 是 by the recorder).
#include "fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

// Shows and activates the form, types `typed` into `box` with the focus in
// it, saves by `path` and waits until `awaited` is among the messages
// (cleared first). False when the form was not activated or the message
// never came.
inline bool saveWithFocusIn(QDialog& form, QComboBox* box, const QString& typed, const QString& path,
                            MessageRecorder& messages, const QString& awaited) {
    form.show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) return false;
    box->setFocus();
    box->setEditText(typed);
    messages.clear();
    if (path == QLatin1String("button"))
        findWidget<QPushButton>(&form, QStringLiteral("BtnSure"))->click();
    else if (path == QLatin1String("accelerator"))
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
    else
        form.reject();
    // The accelerator clicks the button once its press has been shown.
    return QTest::qWaitFor([&] { return messages.texts().contains(awaited); }, 60000);
}
