/*
 * Lets the user choose a grouping from GroupedReport::groupings() and a value for it, then prints
 * that grouped report. Changing the grouping refills the value box from GroupedReport::values and
 * sets that grouping's hint. Leaving the value box runs the grouping's lookup through
 * LocateByPyjm, if it has one. The print button checks both boxes before passing the grouping and
 * the trimmed value to GroupedReport::print. grouping() turns the group box's index into a
 * Grouping and is the only link between the two boxes.
 */
#include "reports/zcfz_print_select.h"

#include "core/focusexit.h"
#include "core/msg.h"
#include "db/sql.h"
#include "db/text.h"
#include "reports/groupedreport.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmzcfz_print_select::Tfrmzcfz_print_select(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmzcfz_print_select"));
    setWindowTitle(QStringLiteral("资产分组统计报表选择"));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("Cmbtiaojian1"));
    m_group->setAccessibleName(QStringLiteral("分组项目"));
    for (const Grouping& g : GroupedReport::groupings())
        m_group->addItem(g.caption);
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("Cmbtiaojian2"));
    m_value->setAccessibleName(QStringLiteral("分组条件"));
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_value->setMinimumWidth(200);
    // Routes the value box's events through eventFilter, so that leaving it runs Cmbtiaojian2Exit.
    m_value->installEventFilter(this);

    auto* grid = new QGridLayout;
    QLabel* by = label("Label2", QStringLiteral("按"));
    QLabel* stat = label("Label1", QStringLiteral("分组统计"));
    QLabel* print = label("Label3", QStringLiteral("打印"));
    QLabel* data = label("Label4", QStringLiteral("数据"));
    by->setBuddy(m_group);
    print->setBuddy(m_value);
    grid->addWidget(by, 0, 0);
    grid->addWidget(m_group, 0, 1);
    grid->addWidget(stat, 0, 2);
    grid->addWidget(print, 1, 0);
    grid->addWidget(m_value, 1, 1);
    grid->addWidget(data, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("打印(&P)"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // With auto-default off, pressing Enter while typing in the value box does not click Print.
    ok->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_group, &QComboBox::currentIndexChanged, this, &Tfrmzcfz_print_select::Cmbtiaojian1Change);
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // Shown with 使用部门 and its list, the value box empty.
    m_group->blockSignals(true);
    m_group->setCurrentIndex(0);
    m_group->blockSignals(false);
    Cmbtiaojian1Change();
}

const Grouping* Tfrmzcfz_print_select::grouping() const {
    const int i = m_group->currentIndex();
    // Returns null for index -1, which is what an empty group box reports.
    return i >= 0 && i < GroupedReport::groupings().size() ? &GroupedReport::groupings()[i] : nullptr;
}

void Tfrmzcfz_print_select::Cmbtiaojian1Change() {
    const Grouping* g = grouping();
    if (!g) return;
    m_value->setToolTip(g->hint);
    m_value->lineEdit()->setPlaceholderText(g->hint);
    m_value->clear();
    m_value->setEditText(QString());
    try {
        m_value->addItems(GroupedReport::values(*g));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // An editable combo makes its first added item current, so both calls are needed to leave the
    // box blank rather than showing the first value.
    m_value->setCurrentIndex(-1);
    m_value->setEditText(QString());
}

void Tfrmzcfz_print_select::Cmbtiaojian2Exit() {
    const Grouping* g = grouping();
    // A grouping without a lookup leaves the typed text as it is.
    if (!g || !g->lookup) return;
    // An empty box takes the first name found, as the lookup always did.
    LocateByPyjm(m_value, *g->lookup, g->quoteMessage, true);
}

bool Tfrmzcfz_print_select::eventFilter(QObject* watched, QEvent* event) {
    // The event always goes on to the base filter, so focus handling is never swallowed here.
    if (watched == m_value) FocusExit::run(event, [this] { Cmbtiaojian2Exit(); });
    return QDialog::eventFilter(watched, event);
}

bool Tfrmzcfz_print_select::BitBtn1Click() {
    const Grouping* g = grouping();
    if (!g || Text::trim(m_group->currentText()).isEmpty()) {
        Msg::info(QStringLiteral("请选择要统计分组的项目！"), QStringLiteral("提醒"));
        m_group->setFocus();
        return false;
    }
    // For an editable combo this is the edit text, so a typed value that is not in the list is
    // also accepted.
    const QString value = Text::trim(m_value->currentText());
    if (value.isEmpty()) {
        Msg::info(QStringLiteral("请选择分组条件！"), QStringLiteral("提醒"));
        m_value->setFocus();
        return false;
    }
    return GroupedReport::print(*g, value);
}
