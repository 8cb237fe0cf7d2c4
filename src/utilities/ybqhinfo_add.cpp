/*
 * Edits one YbqhRow in four line edits and saves it through the Ybqh rules. The constructor fills
 * the fields from the given row only when modifying. SaveBtnClick reads the fields back trimmed
 * with typedRow, checks them with Ybqh::check, writes them with Ybqh::save and emits saved with
 * the id. A modifying dialog then closes; an adding one clears its fields for the next row.
 */
#include "ybqhinfo_add.h"

#include "db/sql.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmybqhinfo_add::Tfrmybqhinfo_add(bool addMode, const YbqhRow& current, QWidget* parent)
    : QDialog(parent), m_addMode(addMode), m_current(current) {
    setObjectName(QStringLiteral("frmybqhinfo_add"));
    setWindowTitle(addMode ? QStringLiteral("新增邮编区号") : QStringLiteral("修改邮编区号"));
    // In add mode the fields start empty, whatever row was passed.
    const YbqhRow shown = addMode ? YbqhRow() : current;

    auto* form = new QFormLayout;
    m_province = addField(form, "ShengEdt", QStringLiteral("省份："), shown.province);
    m_city = addField(form, "CityEdt", QStringLiteral("城市："), shown.city);
    m_telId = addField(form, "QuhaoEdt", QStringLiteral("区号："), shown.telId);
    m_postId = addField(form, "YoubianEdt", QStringLiteral("邮编："), shown.postId);

    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Enter moves between the fields; no button is pressed by Enter.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tfrmybqhinfo_add::SaveBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QLineEdit* Tfrmybqhinfo_add::addField(QFormLayout* form, const char* name, const QString& caption,
                                      const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    form->addRow(caption, edit);
    return edit;
}

YbqhRow Tfrmybqhinfo_add::typedRow() const {
    // In add mode the id is forced to 0, which makes Ybqh::save insert; otherwise the edited row's
    // id makes it update.
    return Ybqh::trimmed({m_addMode ? 0 : m_current.id, m_province->text(), m_city->text(), m_telId->text(),
                          m_postId->text()});
}

void Tfrmybqhinfo_add::SaveBtnClick() {
    const YbqhRow row = typedRow();
    try {
        if (const auto refusal = Ybqh::check(row, m_addMode ? nullptr : &m_current)) {
            Msg::show(refusal->caption, refusal->text, refusal->icon);
            (refusal->field == YbqhRefusal::Province ? m_province : m_city)->setFocus();
            return;
        }
        const qint64 id = Ybqh::save(row);
        Msg::info(QStringLiteral("保存成功！"), QStringLiteral("成功"));
        // saved is emitted before the dialog closes or clears, so the list reloads and locates the
        // id while the dialog is still open.
        emit saved(id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // After a database error the method has already returned, leaving the typed values for another
    // try.
    if (!m_addMode) {
        accept();
        return;
    }
    for (QLineEdit* edit : {m_province, m_city, m_telId, m_postId})
        edit->clear();
    m_province->setFocus();
}
