/*
 * Builds the edit dialogs' button rows and the "..." field buttons.
 */
#include "dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

SaveExitRow makeSaveExitRow(QDialog* dialog, const QString& saveText, const QString& exitText) {
    // The buttons are parented to the dialog; the layout has no parent until the caller adds it.
    SaveExitRow row{new QHBoxLayout, new QPushButton(saveText, dialog), new QPushButton(exitText, dialog)};
    row.save->setObjectName(QStringLiteral("BtnSave"));
    row.exit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {row.save, row.exit})
        b->setAutoDefault(false);
    // The exit button rejects, so the dialog returns Rejected.
    QObject::connect(row.exit, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout->addStretch();
    row.layout->addWidget(row.save);
    row.layout->addWidget(row.exit);
    return row;
}

StepSaveExitRow makeStepSaveExitRow(QDialog* dialog, bool stepping) {
    // The step buttons are made first, so the tab order runs from them to 保存.
    QPushButton* steps[4];
    const char* const names[] = {"Btnfirst", "Btnpre", "Btnnext", "Btnlast"};
    const char* const captions[] = {"第一条", "上一条", "下一条", "最后一条"};
    for (int i = 0; i < 4; ++i) {
        steps[i] = new QPushButton(QString::fromUtf8(captions[i]), dialog);
        steps[i]->setObjectName(QLatin1String(names[i]));
        // Each step button's tooltip repeats its caption.
        steps[i]->setToolTip(steps[i]->text());
        steps[i]->setAutoDefault(false);
        // Hidden step buttons stay in the row, so stepping can be shown later.
        steps[i]->setVisible(stepping);
    }
    StepSaveExitRow row{makeSaveExitRow(dialog, QStringLiteral("保存(&S)"), QStringLiteral("退出(&X)")),
                        steps[0], steps[1], steps[2], steps[3]};
    // Inserting from the last to the first at index 0 leaves 第一条 leftmost, before the stretch and
    // 保存.
    for (int i = 3; i >= 0; --i)
        row.layout->insertWidget(0, steps[i]);
    return row;
}

// The hint serves both as tooltip and as accessible name, so the namer's "…" rule finds a name
// already set.
QToolButton* makeEllipsisButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}
