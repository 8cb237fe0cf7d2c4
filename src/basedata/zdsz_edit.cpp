/*
 * Renames one custom asset column. The dialog shows the default caption as a label and the current
 * caption in an edit box. On 确定 the trimmed text is checked by checkCustomFieldName and then
 * written by renameCustomField. The dialog is accepted only when both succeed, which tells the
 * list form to reload.
 */
#include "zdsz_edit.h"

#include "core/msg.h"
#include "db/sql.h"
#include "db/text.h"
#include "enterfocus.h"
#include "zdszrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmzdsz_edit::Tfrmzdsz_edit(const QString& zd, const QString& oldName, const QString& newName,
                             QWidget* parent)
    : QDialog(parent), m_zd(zd) {
    setObjectName(QStringLiteral("Tfrmzdsz_edit"));
    setWindowTitle(QStringLiteral("自定义字段名称修改"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* note = new QLabel(QStringLiteral("提示：建议所修改的字段名称长度在5个汉字以内。"), this);
    auto* old = new QLabel(oldName, this);
    old->setObjectName(QStringLiteral("Lbloldname"));
    m_edit = new QLineEdit(newName, this);
    m_edit->setObjectName(QStringLiteral("NewNameEdt"));
    auto* oldCaption = new QLabel(QStringLiteral("原字段名称："), this);
    oldCaption->setBuddy(old);
    auto* newCaption = new QLabel(QStringLiteral("现字段名称："), this);
    newCaption->setBuddy(m_edit);

    auto* sure = new QPushButton(QStringLiteral("确定(&O)"), this);
    sure->setObjectName(QStringLiteral("SureBtn"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    // No default button: Enter in the edit moves the focus to 确定.
    MoveFocusOnEnter(m_edit, sure);
    connect(sure, &QPushButton::clicked, this, &Tfrmzdsz_edit::SureBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(oldCaption, 0, 0);
    grid->addWidget(old, 0, 1);
    grid->addWidget(newCaption, 1, 0);
    grid->addWidget(m_edit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfrmzdsz_edit::SureBtnClick() {
    const QString name = Text::trim(m_edit->text());
    QString error;
    try {
        // A refusal is a user error: it is shown as information, the focus goes back to the edit,
        // and the dialog stays open.
        if (const auto refusal = checkCustomFieldName(m_zd, name)) {
            Msg::info(*refusal);
            m_edit->setFocus();
            return;
        }
    } catch (const DbError& e) {
        error = e.message();
    }
    // Short-circuiting means the rename runs only when the check raised no error; if it fails, it
    // fills error itself. Either failure is shown as an exception and keeps the dialog open.
    if (!error.isEmpty() || !renameCustomField(m_zd, name, &error)) return Msg::exception(error);
    Msg::info(QStringLiteral("新字段名称修改成功！"));
    accept();
}
