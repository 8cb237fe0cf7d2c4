/*
 * Builds the organisation details dialog: seven line edits laid out from a table of name, label
 * and grid position, filled from loadOrgDetails when the dialog is built and saved through
 * saveOrgDetails on 确定. The edits go into m_edits in the table's order, and both loading and
 * saving pair m_edits[i] with d.field(i), so the table's order must stay that of OrgDetails. After
 * a save the form emits captionChanged with the new main window caption; OpenGsxx checks the
 * right, wires that signal to the caller's callback and runs the form modally.
 */
#include "gsxx.h"

#include "core/checkright.h"
#include "widgets/listroutines.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/sql.h"
#include "db/text.h"
#include "orgdetails.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmgsxx::Tfrmgsxx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrmgsxx"));
    setWindowTitle(QStringLiteral("单位信息修改"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Name, address and remark span the form; the other four stand in two columns.
    auto* grid = new QGridLayout;
    // Each entry puts its label at (row, col) and its edit at (row, col + 1) spanning `span`
    // columns; e.g. 联 系 人 at (2, 2) puts its edit in column 3, while 单位名称 with span 3 covers
    // columns 1 to 3.
    const struct {
        const char* name;
        const char* label;
        int row, col, span;
    } fields[] = {{"GsNameEdt", "单位名称", 0, 0, 3}, {"AddressEdt", "单位地址", 1, 0, 3},
                  {"FrEdt", "法人代表", 2, 0, 1},     {"LxrEdt", "联 系 人", 2, 2, 1},
                  {"PhoneEdt", "联系电话", 3, 0, 1},  {"CzEdt", "传    真", 3, 2, 1},
                  {"BzEdt", "备    注", 4, 0, 3}};
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.label) + QStringLiteral("："), this);
        QLineEdit* edit = addEdit(QString::fromLatin1(f.name), QString::fromUtf8(f.label));
        label->setBuddy(edit);
        grid->addWidget(label, f.row, f.col);
        grid->addWidget(edit, f.row, f.col + 1, 1, f.span);
    }

    auto* sure = new QPushButton(QStringLiteral("确定(&O)"), this);
    sure->setObjectName(QStringLiteral("SureBtn"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(sure, &QPushButton::clicked, this, &Tfrmgsxx::SureBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);

    // A load error is shown but does not stop the constructor; the edits stay empty and the form
    // still opens.
    try {
        OrgDetails d = loadOrgDetails();
        for (int i = 0; i < m_edits.size(); ++i)
            m_edits[i]->setText(d.field(i));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

QLineEdit* Tfrmgsxx::addEdit(const QString& name, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    // The name edit spans three grid columns, so it gets the larger minimum width.
    edit->setMinimumWidth(name == QLatin1String("GsNameEdt") ? 360 : 140);
    m_edits.append(edit);
    return edit;
}

// Copies every edit, trimmed, into OrgDetails by position, so a name of blanks alone counts as
// empty and is refused with focus on the first edit, which the table makes the name edit.
void Tfrmgsxx::SureBtnClick() {
    OrgDetails d;
    for (int i = 0; i < m_edits.size(); ++i)
        d.field(i) = Text::trim(m_edits[i]->text());
    if (d.gs_name.isEmpty()) {
        Msg::warning(QStringLiteral("请输入单位名称！"), QStringLiteral("提醒"));
        m_edits.first()->setFocus();
        return;
    }
    try {
        saveOrgDetails(d);
    } catch (const DbError& e) {
        // A database error leaves the dialog open with the user's input, and nothing is emitted.
        return Msg::exception(e.message());
    }
    // Only a successful save reaches here: the caption is emitted before the dialog is accepted.
    emit captionChanged(orgDetailsCaption(d.gs_name));
    Msg::info(QStringLiteral("单位信息修改成功！"), QStringLiteral("成功"));
    accept();
}

// The form lives on the stack for the modal run, and with the form as the connection's context,
// the callback is disconnected when the form is destroyed.
void OpenGsxx(const std::function<void(const QString&)>& setCaption) {
    if (!CheckRight(QStringLiteral("base_gsxx_set"))) return;
    Tfrmgsxx form;
    QObject::connect(&form, &Tfrmgsxx::captionChanged, &form, setCaption);
    Modal::exec(&form);
}
