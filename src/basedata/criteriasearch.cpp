/*
 * Builds the criteria search dialog from a CriteriaSearchConfig: the constructor creates each
 * criterion's widgets through addInput and places them with addRow, keeping m_inputs index-aligned
 * with config.criteria. On 查询, BtnSearchClick first lets numberValueRefused stop on a bad number,
 * then takes the where text and its values from condition(), builds the statement and runs it.
 * Only on success does it store the statement for sql(), where() and params() and accept. Date
 * edits and value boxes are found by objectName, so addInput must create them before addRow or
 * condition() look them up.
 */
#include "criteriasearch.h"

#include "basedata/choicezcfl.h"
#include "basedata/picklist.h"
#include "core/keyboardentry.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// More criteria than this on one page go in two columns.
constexpr int MaxRowsPerColumn = 14;

// The empty first item means no comparison: condition() skips any operator text not in
// Comparisons, so leaving it empty sets nothing.
const QStringList Operators{QString(),           QStringLiteral("="),  QStringLiteral(">"),
                            QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};

// Every operator a number criterion may write into a statement.
const QStringList Comparisons{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                              QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};

// A whole number as typed (an optional sign, then digits) that fits 64 bits.
bool readInteger(const QString& text, qint64* value) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    // toLongLong fails on a value beyond 64 bits, such as twenty nines, so that case returns false
    // too.
    return ok;
}

// A criterion's column as it stands in the statement: "column" or
// "table"."column".
QString columnRef(const QString& column) {
    // Splits at the first dot only, each part passed through Sql::ident separately: "a.b" gives
    // ident(a), a dot, ident(b).
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    if (dot < 0) return Sql::ident(column);
    return Sql::ident(column.left(dot)) + QLatin1Char('.') + Sql::ident(column.mid(dot + 1));
}

// Any other widget kind gives an empty text, which callers treat as unset.
QString inputText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return Text::trim(e->text());
    if (auto* c = qobject_cast<const QComboBox*>(w)) return Text::trim(c->currentText());
    return {};
}

// A number as bound, once its reader took it: money columns in their stored
// ten-thousandths, whole numbers as integers, others as the number.
QVariant numberValue(const QString& listTable, const QString& columnIn, const QString& text) {
    QString table = listTable;
    QString column = columnIn;
    // A qualified column names its own table, so the money check looks there instead of at the
    // list's table.
    if (const qsizetype dot = columnIn.indexOf(QLatin1Char('.')); dot >= 0) {
        table = columnIn.left(dot);
        column = columnIn.mid(dot + 1);
    }
    if (Schema::isMoneyColumn(table, column)) return Money::fromText(text).units();
    // Whole numbers are tried before double, so a 64-bit integer keeps every digit.
    if (qint64 whole = 0; readInteger(text, &whole)) return QVariant(whole);
    return text.toDouble();
}

QComboBox* comboBox(const QString& name, const QStringList& items, bool editable, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

QDateEdit* dateEdit(const QString& name, const QDate& date, QWidget* parent) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Delete and BackSpace empty a box that is only picked, so its criterion can
// be dropped again (typing cannot, the box being read-only).
class EmptiedByDeleteKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Every other event and key passes through; only Delete and BackSpace are consumed, after
    // clearing. The cast holds because pickedBox installs this filter only on a QLineEdit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace) return false;
        static_cast<QLineEdit*>(watched)->clear();
        return true;
    }
};

// The box of a criterion filled only by its picker.
QLineEdit* pickedBox(const SearchCriterion& c, QWidget* form) {
    auto* box = new QLineEdit(form);
    box->setObjectName(c.name);
    box->setReadOnly(true);
    box->setToolTip(QStringLiteral("点击按钮或按F4、空格键%1，按Delete键清空").arg(c.pickerText));
    QAction* choose = box->addAction(form->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                     QLineEdit::TrailingPosition);
    choose->setObjectName(c.name + QStringLiteral("Button"));
    choose->setText(c.pickerText);
    // The picker is copied into the lambda, so the box does not depend on the criterion outliving
    // it; an empty choice leaves the current text.
    QObject::connect(choose, &QAction::triggered, box, [box, form, pick = c.picker] {
        const QString chosen = pick(form, box->text());
        if (!chosen.isEmpty()) box->setText(chosen);
    });
    KeyboardEntry::openPickerOnKey(
        box, [choose] { choose->trigger(); }, KeyboardEntry::SpaceOpens);
    // Parented to the box, the filter is deleted with it.
    box->installEventFilter(new EmptiedByDeleteKeys(box));
    return box;
}
} // namespace

// Left a Text criterion with no items, so addInput gives it a pickedBox and condition() matches
// the chosen name fuzzily or exactly.
SearchCriterion categoryCriterion(const QString& name, const QString& label, const QString& column) {
    SearchCriterion c;
    c.name = name;
    c.label = label;
    c.column = column;
    c.pickerText = QStringLiteral("选择资产分类");
    c.picker = [](QWidget* parent, const QString& current) {
        return TTreePicker::choose<Tfrmchoicezcfl>(parent, current);
    };
    return c;
}

QString namedRefusal(const QString& caption, const QString& refusal) {
    // Whitespace, percent signs and colons, full- or half-width, are removed wherever they stand
    // in the caption.
    static const QRegularExpression padding(QStringLiteral("[\\s%：:]"));
    return QString(caption).remove(padding) + QStringLiteral("栏里") + refusal;
}

TCriteriaSearchForm::TCriteriaSearchForm(const CriteriaSearchConfig& config, QWidget* parent,
                                         const CriteriaSearchLayout& layout)
    : QDialog(parent), m_config(config), m_layout(layout) {
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    auto* grid = new QGridLayout;
    // Criteria with a page go on the tabs of a page control, in order.
    QTabWidget* pages = nullptr;
    QHash<QString, QGridLayout*> pageGrids;
    // A page (or the form without pages) with many criteria lays them out in
    // two columns, the first filled top to bottom, so it fits a laptop
    // screen; creation order, and so the tab order, stays that of the list.
    QHash<QString, int> perPage, placed;
    // A first pass counts criteria per page, so each page's row count is known before anything is
    // placed.
    for (const SearchCriterion& c : config.criteria)
        ++perPage[c.page];
    for (const SearchCriterion& c : config.criteria) {
        QWidget* input = addInput(c);
        m_inputs.append(input);
        QGridLayout* target = grid;
        if (!c.page.isEmpty()) {
            // The tab widget is created only when some criterion has a page; tabs follow the order
            // in which pages first appear.
            if (!pages) {
                pages = new QTabWidget(this);
                pages->setObjectName(layout.pagesName);
            }
            target = pageGrids.value(c.page);
            if (!target) {
                auto* page = new QWidget(pages);
                target = new QGridLayout(page);
                pages->addTab(page, c.page);
                pageGrids.insert(c.page, target);
            }
        }
        const int count = perPage.value(c.page);
        // E.g. 15 criteria give rows 8: index 7 goes to row 7, column 0, and index 8 to row 0,
        // column 3. Each group takes three grid columns: label, input and a gap.
        const int rows = count > MaxRowsPerColumn ? (count + 1) / 2 : count;
        const int index = placed[c.page]++;
        addRow(target, c, input, index % rows, index / rows * 3);
    }
    // A stretch row below the last criterion keeps each page's rows at the top.
    for (QGridLayout* g : std::as_const(pageGrids))
        g->setRowStretch(g->rowCount(), 1);
    QList<QGridLayout*> grids = pageGrids.values();
    grids << grid;
    // Column 2 is the gap between two groups; it gets a width only when a second group exists.
    for (QGridLayout* g : std::as_const(grids))
        if (g->columnCount() > 3) g->setColumnMinimumWidth(2, 16);

    auto* modeLabel = new QLabel(layout.modeCaption, this);
    m_fuzzy = new QRadioButton(QStringLiteral("模糊查询"), this);
    m_fuzzy->setObjectName(QStringLiteral("Opt1"));
    m_fuzzy->setChecked(true);
    auto* exact = new QRadioButton(QStringLiteral("精确查询"), this);
    exact->setObjectName(QStringLiteral("Opt2"));
    auto* mode = new QHBoxLayout;
    mode->addWidget(modeLabel);
    mode->addWidget(m_fuzzy);
    mode->addWidget(exact);
    mode->addStretch();

    auto* search = new QPushButton(QStringLiteral("查询(&S)"), this);
    search->setObjectName(layout.searchName);
    // Enter runs the search; 取消 is kept from becoming a default, so Enter never cancels.
    search->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(layout.cancelName);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(search);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    // Paged criteria sit above the grid of the criteria without a page.
    if (pages) main->addWidget(pages);
    main->addLayout(grid);
    main->addLayout(mode);
    main->addLayout(buttons);
    connect(search, &QPushButton::clicked, this, &TCriteriaSearchForm::BtnSearchClick);
    // 取消 is the cancel button (Esc): the list keeps its query.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCriteriaSearchForm::addRow(QGridLayout* grid, const SearchCriterion& c, QWidget* input, int row,
                                 int column) {
    // A flag's check box spans both the label and the input cell.
    if (c.kind == SearchCriterion::Kind::Flag) {
        grid->addWidget(input, row, column, 1, 2);
        return;
    }
    // The check box takes the label cell and the two dates take the input cell; findChild finds
    // the date edits addInput has just created under fromName and toName.
    if (c.kind == SearchCriterion::Kind::DateRange) {
        auto* range = new QHBoxLayout;
        range->addWidget(findChild<QDateEdit*>(c.fromName));
        auto* to = new QLabel(QStringLiteral("至"), this);
        to->setBuddy(findChild<QDateEdit*>(c.toName));
        range->addWidget(to);
        range->addWidget(findChild<QDateEdit*>(c.toName));
        grid->addWidget(input, row, column);
        grid->addLayout(range, row, column + 1);
        return;
    }
    auto* label = new QLabel(c.label, this);
    label->setObjectName(c.labelName);
    label->setBuddy(input);
    grid->addWidget(label, row, column);
    // The operator box and the value box share the input cell.
    if (c.kind == SearchCriterion::Kind::Number) {
        auto* number = new QHBoxLayout;
        number->addWidget(input);
        number->addWidget(findChild<QLineEdit*>(c.toName));
        grid->addLayout(number, row, column + 1);
    } else {
        grid->addWidget(input, row, column + 1);
    }
}

QWidget* TCriteriaSearchForm::addInput(const SearchCriterion& c) {
    using K = SearchCriterion::Kind;
    switch (c.kind) {
    case K::Choice:
    case K::YesNo:
        return comboBox(c.name, c.items, false, this);
    case K::Number: {
        // The operator box is returned as the input; the value box, named toName, is found later
        // by name.
        Q_ASSERT_X(c.valueRefusal, "TCriteriaSearchForm", "a number criterion without a reader");
        auto* value = new QLineEdit(c.valueText, this);
        value->setObjectName(c.toName);
        value->setAccessibleName(c.label);
        // Custom operators get the empty first item prepended, like the default list.
        return comboBox(c.fromName, c.operators.isEmpty() ? Operators : QStringList{QString()} + c.operators,
                        false, this);
    }
    case K::DateRange: {
        // "From" starts at the first day of this year (or the configured
        // number of days back), "to" at today.
        const QDate today = Clock::today();
        // E.g. a rangeDaysBack of 30 starts "from" 30 days before today.
        const QDate from =
            m_layout.rangeDaysBack ? today.addDays(-*m_layout.rangeDaysBack) : QDate(today.year(), 1, 1);
        dateEdit(c.fromName, from, this)->setAccessibleName(c.label + QStringLiteral(" 起"));
        dateEdit(c.toName, today, this)->setAccessibleName(c.label + QStringLiteral(" 至"));
        auto* box = new QCheckBox(c.label, this);
        box->setObjectName(c.name);
        return box;
    }
    case K::Flag: {
        auto* box = new QCheckBox(c.label, this);
        box->setObjectName(c.name);
        return box;
    }
    case K::Text:
        break;
    }
    // The order of the checks picks the widget: fixed items first, then a picker, then a pick
    // table, else a plain line edit.
    if (!c.items.isEmpty()) {
        QComboBox* box = comboBox(c.name, c.items, true, this);
        // No current item, so the box starts empty and sets nothing until something is typed or
        // chosen.
        box->setCurrentIndex(-1);
        return box;
    }
    if (c.picker) return pickedBox(c, this);
    if (c.pickTable.isEmpty()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(c.name);
        return edit;
    }
    QComboBox* box = comboBox(c.name, {}, true, this);
    try {
        FillPickList(box, c.pickTable, c.pickColumn, c.pickClause);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    box->setCurrentIndex(-1);
    if (c.lookup) LocateByPyjmOnExit(box, *c.lookup, c.guardMessage);
    return box;
}

QString TCriteriaSearchForm::condition(QVariantList* params) const {
    using K = SearchCriterion::Kind;
    QStringList parts;
    // m_inputs[i] is the input of criteria[i], both in list order.
    for (int i = 0; i < m_config.criteria.size(); ++i) {
        const SearchCriterion& c = m_config.criteria[i];
        const QWidget* input = m_inputs[i];
        const QString column = columnRef(c.column);
        switch (c.kind) {
        case K::Text:
        case K::Choice: {
            const QString v = inputText(input);
            if (v.isEmpty()) break;
            // Only Text goes fuzzy; a Choice, or Text in exact mode, binds the value with =.
            if (c.kind == K::Text && m_fuzzy->isChecked()) {
                // The escape clause makes backslash the escape character of the pattern that
                // Text::likeContains builds.
                parts << column + QStringLiteral(" like ? escape '\\'");
                params->append(Text::likeContains(v));
            } else {
                parts << column + QStringLiteral("=?");
                params->append(v);
            }
            break;
        }
        case K::YesNo: {
            const int index = static_cast<const QComboBox*>(input)->currentIndex();
            // Index 0 and indexes with no matching condition add nothing; index 2 gives
            // conditions[1].
            if (index >= 1 && index - 1 < c.conditions.size()) parts << c.conditions[index - 1];
            break;
        }
        case K::Number: {
            const QString op = static_cast<const QComboBox*>(input)->currentText();
            // The operator is written in only after it matches Comparisons; the value is always
            // bound.
            if (!Comparisons.contains(op)) break;
            const QString text = inputText(findChild<QLineEdit*>(c.toName));
            parts << column + QLatin1Char(' ') + op + QStringLiteral(" ?");
            params->append(numberValue(m_config.table, c.column, text));
            break;
        }
        case K::Flag:
            // The parentheses keep an "or" inside the flag's condition from mixing with the
            // surrounding "and".
            if (!static_cast<const QCheckBox*>(input)->isChecked() || c.conditions.isEmpty()) break;
            parts << QLatin1Char('(') + c.conditions.first() + QLatin1Char(')');
            // Each of conditionParams is appended in order, to fill that condition's placeholders.
            params->append(c.conditionParams);
            break;
        case K::DateRange:
            if (!static_cast<const QCheckBox*>(input)->isChecked()) break;
            parts << column + QStringLiteral(" between ? and ?");
            // Both dates are bound as text from Clock::dateText; between includes both ends.
            params->append(Clock::dateText(findChild<QDateEdit*>(c.fromName)->date()));
            params->append(Clock::dateText(findChild<QDateEdit*>(c.toName)->date()));
            break;
        }
    }
    return parts.join(QStringLiteral(" and "));
}

bool TCriteriaSearchForm::numberValueRefused() {
    for (const SearchCriterion& c : m_config.criteria) {
        if (c.kind != SearchCriterion::Kind::Number) continue;
        // Only a criterion with an operator chosen is checked; an empty operator leaves the
        // criterion unused.
        if (findChild<QComboBox*>(c.fromName)->currentText().isEmpty()) continue;
        auto* value = findChild<QLineEdit*>(c.toName);
        const QString v = inputText(value);
        // An empty value is refused with emptyMessage when one is set; otherwise even empty text
        // goes to the reader.
        if (v.isEmpty() && !c.emptyMessage.isEmpty()) {
            Msg::info(c.emptyMessage);
        } else if (const QString refusal = c.valueRefusal(v); !refusal.isEmpty()) {
            // The caption as shown: a custom field's is renamed after design.
            const auto* label = c.labelName.isEmpty() ? nullptr : findChild<QLabel*>(c.labelName);
            Msg::show(QStringLiteral("提示"), namedRefusal(label ? label->text() : c.label, refusal),
                      MsgIcon::Error);
        } else {
            continue;
        }
        // Only the first refused criterion is reported, with the focus on its value box.
        value->setFocus();
        return true;
    }
    return false;
}

void TCriteriaSearchForm::BtnSearchClick() {
    // An operator chosen without a fitting value stops the search at that value.
    if (numberValueRefused()) return;
    // Released before the error message and before accept().
    BusyCursor busy;
    QVariantList params;
    const QString where = condition(&params);
    QString sql;
    // A custom statement receives the where text, possibly empty, and must place it itself.
    if (m_config.statement) {
        sql = m_config.statement(where);
    } else {
        sql = QStringLiteral("select * from ") + Sql::ident(m_config.table);
        if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    }
    try {
        // The run tests the statement; on failure m_sql, m_where and m_params keep their last
        // values and the dialog stays open.
        Sql::exec(DM->ADOC1(), sql, params);
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return;
    }
    // These are stored only after a successful run, so sql(), where() and params() describe a
    // statement that ran.
    m_sql = sql;
    m_where = where;
    m_params = params;
    busy.release();
    accept();
}
