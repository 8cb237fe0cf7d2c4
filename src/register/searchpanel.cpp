/*
 * Builds the search bar as one row: a field combo, four value panels of which one shows at a time,
 * and four buttons. Choosing a field switches the value panel by the field's kind and sets its
 * presets. Searching builds an AssetCondition from whichever panel is visible and emits it.
 * Combined search, import and show-all are passed on as signals for the register to handle. Enter
 * in the value boxes starts the search, except in the start date, where it moves to the end date.
 */
#include "searchpanel.h"

#include "basedata/criteriasearch.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/text.h"
#include "fieldchecks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The object name lets the widget be found by name, the way the register finds the frames.
template <class T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QDateEdit* dateEdit(const char* name) {
    auto* d = named(new QDateEdit, name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
} // namespace

TAssetSearchPanel::TAssetSearchPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);

    auto* fieldLabel = new QLabel(QStringLiteral("搜索字段"));
    m_field = named(new QComboBox, "Cmbfield");
    // The blank first entry is the state that reset() returns the combo to.
    m_field->addItem(QString());
    for (const AssetFilter::SearchField& f : AssetFilter::searchFields())
        m_field->addItem(f.caption);
    fieldLabel->setBuddy(m_field);
    row->addWidget(fieldLabel);
    row->addWidget(m_field);
    auto* valueLabel = new QLabel(QStringLiteral("关键字"));
    row->addWidget(valueLabel);

    m_text = named(new QWidget, "Pel_Edt");
    m_search = named(new QLineEdit, "Edtsearch");
    // The label stands outside the box's panel, where screen readers do not
    // look for it: the box carries the name too.
    valueLabel->setBuddy(m_search);
    m_search->setAccessibleName(QStringLiteral("关键字"));
    (new QHBoxLayout(m_text))->addWidget(m_search);

    m_number = named(new QWidget, "Pel_Number");
    m_op = named(new QComboBox, "Cmbtj");
    m_op->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                    QStringLiteral("<=")});
    // The number box starts at "0", so a search without typing compares against zero.
    m_value = named(new QLineEdit(QStringLiteral("0")), "Edttj_value");
    FieldCheck::attachMoneyCheck(m_value);
    // One label stands before the four value panels; the number's boxes and
    // the dates name themselves.
    m_op->setAccessibleName(QStringLiteral("比较方式"));
    m_value->setAccessibleName(QStringLiteral("数值"));
    auto* nl = new QHBoxLayout(m_number);
    nl->addWidget(m_op);
    nl->addWidget(m_value);

    m_date = named(new QWidget, "Pel_Date");
    m_from = dateEdit("DT_Date1");
    m_to = dateEdit("DT_Date2");
    auto* dl = new QHBoxLayout(m_date);
    m_from->setAccessibleName(QStringLiteral("起始日期"));
    m_to->setAccessibleName(QStringLiteral("截止日期"));
    dl->addWidget(m_from);
    dl->addWidget(new QLabel(QStringLiteral("到")));
    dl->addWidget(m_to);

    m_method = named(new QWidget, "Pel_zjff");
    m_methods = named(new QComboBox, "Cmbzjff");
    m_methods->addItems(AssetFilter::depreciationMethods());
    m_methods->setAccessibleName(QStringLiteral("折旧方法"));
    (new QHBoxLayout(m_method))->addWidget(m_methods);

    // Zeroing the inner margins lines the value panels up with the rest of the row.
    for (QWidget* p : {m_text, m_number, m_date, m_method}) {
        p->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(p);
    }

    m_btnSearch = named(new QPushButton(QStringLiteral("查询(&F)")), "BtnSearch");
    // Alt+Z belongs to the main window's menu 低值易耗品管理(&Z); the combined
    // search takes C (查).
    auto* combined = named(new QPushButton(QStringLiteral("组合查询(&C)")), "Btnzuhe_search");
    auto* import = named(new QPushButton(QStringLiteral("Excel导入(&I)")), "BtnZc_In_Excel");
    import->setToolTip(QStringLiteral("从外部Excel文件中导入资产数据"));
    auto* all = named(new QPushButton(QStringLiteral("显示全部(&A)")), "BtnAll");
    // With autoDefault off, a focused button does not claim Enter; Enter is handled in eventFilter
    // instead.
    for (QPushButton* b : {m_btnSearch, combined, import, all}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch();

    // The index argument is ignored. The chosen field is read again from the combo's current text.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { CmbfieldChange(); });
    connect(m_btnSearch, &QPushButton::clicked, this, [this] { BtnSearchClick(); });
    connect(combined, &QPushButton::clicked, this, &TAssetSearchPanel::combinedSearchRequested);
    connect(import, &QPushButton::clicked, this, &TAssetSearchPanel::importRequested);
    connect(all, &QPushButton::clicked, this, [this] { pop_RefreshClick(); });
    // The filter goes only on the four edits, so Enter in a combo does not start a search.
    for (QWidget* w : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_value),
                       static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to)})
        w->installEventFilter(this);
    showOnly(m_text);
}

void TAssetSearchPanel::showOnly(QWidget* panel) {
    for (QWidget* p : {m_text, m_number, m_date, m_method})
        p->setVisible(p == panel);
}

void TAssetSearchPanel::CmbfieldChange() {
    const AssetFilter::SearchField* f = AssetFilter::fieldByCaption(m_field->currentText());
    // A caption with no matching field falls back to the text panel.
    const AssetFilter::Kind kind = f ? f->kind : AssetFilter::Kind::Text;
    switch (kind) {
    case AssetFilter::Kind::Number:
        showOnly(m_number);
        m_value->setFocus();
        break;
    case AssetFilter::Kind::Date:
        showOnly(m_date);
        // The range is preset to run from 30 days before today to today.
        m_from->setDate(Clock::today().addDays(-30));
        m_to->setDate(Clock::today());
        m_from->setFocus();
        break;
    case AssetFilter::Kind::Method:
        showOnly(m_method);
        m_methods->setCurrentIndex(0);
        // The method panel has nothing to type, so focus goes straight to the search button.
        m_btnSearch->setFocus();
        break;
    case AssetFilter::Kind::Text:
        showOnly(m_text);
        m_search->setFocus();
        break;
    }
}

void TAssetSearchPanel::BtnSearchClick() {
    const AssetFilter::SearchField* f = AssetFilter::fieldByCaption(m_field->currentText());
    if (!f) {
        Msg::info(QStringLiteral("请选择搜索字段！"));
        m_field->setFocus();
        return;
    }
    AssetCondition c;
    // isVisibleTo(this) asks whether the panel is shown within this frame, so the test holds even
    // while the frame itself is hidden.
    if (m_number->isVisibleTo(this)) {
        // The value as the edit's exit check reads it, whether or not the
        // edit was left; a refusal names the field searched.
        if (!AssetFilter::numberCondition(f->column, m_op->currentText(), m_value->text(), &c)) {
            Msg::show(QStringLiteral("提示"),
                      namedRefusal(f->caption, FieldCheck::amountRefusal(m_value->text())), MsgIcon::Error);
            m_value->setFocus();
            return;
        }
    } else if (m_date->isVisibleTo(this)) {
        c = AssetFilter::dateCondition(f->column, m_from->date(), m_to->date());
    } else if (m_method->isVisibleTo(this)) {
        c = AssetFilter::methodCondition(m_methods->currentText());
    } else {
        // The text panel is the remaining case. Its text is passed on as it stands, even when
        // empty.
        c = AssetFilter::textCondition(f->column, m_search->text());
    }
    emit searchRequested(c);
}

void TAssetSearchPanel::reset() {
    showOnly(m_text);
    m_search->clear();
    // Blocking the combo's signals keeps the index change from running CmbfieldChange, which would
    // move focus. The block ends when the function returns.
    const QSignalBlocker block(m_field);
    m_field->setCurrentIndex(0);
}

void TAssetSearchPanel::pop_RefreshClick() {
    reset();
    // The panel is reset first, so it is blank again when the full list arrives.
    emit showAllRequested();
}

bool TAssetSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the start date moves to the end date. In the end date, keyword or number
            // box it runs the search.
            if (watched == m_from)
                m_to->setFocus();
            else
                BtnSearchClick();
            // Returning true consumes the key so the edit does not also handle it. Other keys go
            // on to the base filter.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
