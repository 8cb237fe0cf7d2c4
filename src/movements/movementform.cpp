/*
 * Builds the widgets and layout the single movement forms share, and prints their vouchers. A form
 * makes its fields with the small factories and adds them to QFormLayouts with addRow. Then layOut
 * joins the two boxes, the optional number widget, the navigation buttons and the button row into
 * one fixed-size vertical layout. Each navigation button moves the shared list's current row and
 * then calls the form's load callback to fill the fields from it.
 */
#include "movementform.h"

#include "core/dialogbuttons.h"
#include "core/keyboardentry.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace MovementForm {

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // The window colour marks the field as not for typing.
    e->setStyleSheet(QStringLiteral("background: palette(window)"));
    // Shown, not filled in: Tab and Enter pass it by; the mouse can still
    // select its text.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // With NoInsert, typed text stays in the edit and is never added to the drop-down's items.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // As wide as a date needs, not stretched across a form's row.
    d->setSizePolicy(QSizePolicy::Fixed, d->sizePolicy().verticalPolicy());
    return d;
}

QLabel* numberLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The label is hidden at creation and only carries the number as text.
    l->hide();
    return l;
}

QLabel* addRow(QFormLayout* form, const QString& caption, QWidget* field, bool required) {
    // The caption is parented to the field's parent, so the field needs its parent before this
    // call.
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    if (required) label->setStyleSheet(QStringLiteral("color: blue"));
    form->addRow(label, field);
    return label;
}

void addPickerButton(QLineEdit* edit, const QString& hint) {
    QAction* a = edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                 QLineEdit::TrailingPosition);
    a->setObjectName(edit->objectName() + QStringLiteral("Button"));
    // The action's text and tip are always 选择部门, whatever hint is given; the hint goes on the
    // edit.
    a->setText(QStringLiteral("选择部门"));
    a->setToolTip(QStringLiteral("选择部门"));
    edit->setToolTip(hint);
    KeyboardEntry::openPickerOnKey(edit, [a] { a->trigger(); });
}

Buttons buttons(QDialog* form, const QString& saveText) {
    const SaveExitRow row = makeSaveExitRow(form, saveText, QStringLiteral("退出(&X)"));
    auto* print = new QPushButton(QStringLiteral("打印(&P)"), form);
    print->setObjectName(QStringLiteral("BtnPrint"));
    // Not auto-default, so Enter in the form never presses 打印. It stays disabled until the form
    // enables it.
    print->setAutoDefault(false);
    print->setEnabled(false);
    // The print button is placed just before 退出 in the row.
    row.layout->insertWidget(row.layout->indexOf(row.exit), print);
    return {row.layout, row.save, print, row.exit};
}

QHBoxLayout* navigation(QWidget* form, DataGrid* list, const std::function<void()>& load) {
    auto* row = new QHBoxLayout;
    const struct {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        int step; // -2 first, -1 prior, 1 next, 2 last
    } items[] = {{"Btnfirst", "第一条", QStyle::SP_MediaSkipBackward, -2},
                 {"Btnpre", "上一条", QStyle::SP_MediaSeekBackward, -1},
                 {"Btnnext", "下一条", QStyle::SP_MediaSeekForward, 1},
                 {"Btnlast", "最后一条", QStyle::SP_MediaSkipForward, 2}};
    for (const auto& i : items) {
        auto* b = new QToolButton(form);
        b->setObjectName(QLatin1String(i.name));
        b->setToolTip(QString::fromUtf8(i.hint));
        b->setAccessibleName(QString::fromUtf8(i.hint));
        b->setIcon(form->style()->standardIcon(i.icon));
        row->addWidget(b);
        // The step is copied out because the loop's i does not outlive the loop.
        const int step = i.step;
        QObject::connect(b, &QToolButton::clicked, form, [list, load, step] {
            // The totals are waited for before rowCount is read, so last is taken from the model
            // after they are in.
            list->model()->waitForTotals();
            const int last = list->rowCount() - 1;
            const int at = list->currentRow();
            int to = at;
            // First and last jump without a message, even when the list is already there, and load
            // runs again. Example with 5 rows at row 4: next finds at >= last (4) and shows the
            // end message without calling load, while prior moves to 3.
            if (step == -2)
                to = 0;
            else if (step == 2)
                to = last;
            else if (step == -1 && at <= 0) {
                Msg::info(QStringLiteral("已经到第一条数据记录！"));
                return;
            } else if (step == 1 && at >= last) {
                Msg::info(QStringLiteral("已经到最后一条数据记录！"));
                return;
            } else
                to = at + step;
            list->setCurrentRow(to);
            load();
        });
    }
    row->addStretch();
    return row;
}

FormFrame layOut(QDialog* form, QWidget* assetBox, QWidget* entryBox, QWidget* number, DataGrid* list,
                 const std::function<void()>& load) {
    FormFrame f{new QWidget(form), {}};
    f.navigation->setLayout(navigation(f.navigation, list, load));
    f.buttons = buttons(form);
    auto* columns = new QHBoxLayout;
    columns->addWidget(assetBox);
    columns->addWidget(entryBox);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(f.navigation);
    // Stretch 1 gives the button row the spare width and keeps the navigation widget at its own
    // width.
    bottom->addLayout(f.buttons.layout, 1);
    auto* layout = new QVBoxLayout(form);
    layout->addLayout(columns);
    if (number) layout->addWidget(number);
    layout->addLayout(bottom);
    // SetFixedSize makes the dialog take its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return f;
}

void printVoucher(const QString& templateName, const QString& sql, qint64 id, const QString& table) {
    PrintFromTemplate(templateName)
        .checkTemplate()
        .fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [sql, id, table] {
                    return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, QVariantList{id},
                                                             QStringList{table});
                })
        .run();
}

} // namespace MovementForm
