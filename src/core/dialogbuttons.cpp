#include "dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

SaveExitRow makeSaveExitRow(QDialog* dialog, const QString& saveText, const QString& exitText) {
    SaveExitRow row{new QHBoxLayout, new QPushButton(saveText, dialog), new QPushButton(exitText, dialog)};
    row.save->setObjectName(QStringLiteral("BtnSave"));
    row.exit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {row.save, row.exit})
        b->setAutoDefault(false);
    QObject::connect(row.exit, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout->addStretch();
    row.layout->addWidget(row.save);
    row.layout->addWidget(row.exit);
    return row;
}
