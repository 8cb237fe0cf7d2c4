#pragma once
// The criteria search form: a small modal dialog opened from a list's 查找.
// It offers one input per searchable column, builds a condition from the
// inputs that are set (every value bound), and on 查询 hands the list a new
// statement "select * from {table} [where ...]". Each list configures it with
// its table and criteria; the staff search is one configuration.
#include "basedata/pyjm.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;
class QRadioButton;

struct SearchCriterion {
    enum class Kind {
        Text,      // fuzzy: column like %v%; exact: column = v
        Choice,    // drop-down of fixed items, always exact; the empty first item sets nothing
        YesNo,     // drop-down whose items 1.. give fixed conditions (`conditions`)
        Number,    // operator (=, >, <, >=, <= unless `operators` lists others) and a
                   // value; money columns compare in their stored ten-thousandths
        DateRange, // check box and two dates: column between from and to
        Flag       // check box: when ticked, conditions[0] with conditionParams
    };
    Kind kind = Kind::Text;
    QString name;                 // objectName of the input (of the check box for a date range)
    QString label;                // caption beside it (the check box's text for a date range)
    QString column;               // a column of the table, or "table.column" of a statement over
                                  // several tables; from a fixed list in the code
    QStringList items;            // Choice, YesNo: the items, the first one empty; Text: an
                                  // editable drop-down's fixed items
    QStringList conditions;       // YesNo: the condition of each item after the first
    QVariantList conditionParams; // Flag: the values bound in its condition
    // Text: a drop-down filled with `pickColumn` of `pickTable` (FillPickList)
    QString pickTable, pickColumn, pickClause;
    std::optional<PyjmLookup> lookup; // Text: completed by name or initials on exit
    QString guardMessage;             // the lookup's refusal of a single quote
    // DateRange: objectNames of the two date edits; Number: of the operator
    // box and of the value box (`name` is then the operator box's label buddy).
    QString fromName, toName;
    QString valueText;     // Number: the value box's first text
    QStringList operators; // Number: the operators after the empty first item; empty: the usual five
    QString emptyMessage;  // Number: refuses an operator without a value (focus to the value)
    // Number, required: the refusal of a value typed with an operator chosen,
    // empty when the text is a value of the column; the list gives the
    // reader of the field it searches (its exit check's). A refused value is
    // shown naming the field (namedRefusal; error icon, focus to the value)
    // before anything is searched, so that no text is searched as a number
    // it is not ("1,5" as 15).
    std::function<QString(const QString& text)> valueRefusal;
    QString labelName; // objectName of the caption label, when it is renamed later
    QString page;      // the page the input is on, when the form has pages
    // Text: the box is filled only by this picker (parent, the box's value;
    // returns the choice, empty for none): read-only, the picker's icon in it
    // (an action named `name` + "Button" with the text `pickerText`), which
    // F4, Alt+Down and Space open too; Delete and BackSpace empty the box.
    std::function<QString(QWidget* parent, const QString& current)> picker;
    QString pickerText;
};

// A text criterion on the asset category, filled only by the category
// picker (选择资产分类).
SearchCriterion categoryCriterion(const QString& name, const QString& label, const QString& column);

struct CriteriaSearchConfig {
    QString objectName;
    QString caption;
    QString table; // from a fixed list in the code
    QList<SearchCriterion> criteria;
    // The list's statement with a condition (empty when none); unset, it is
    // "select * from {table} [where ...]".
    std::function<QString(const QString& where)> statement = {};
};

// A refusal of a typed number naming its field, in the form's words:
// "原值栏里输入的不是货币型数据！请检查。" for the caption "原    值" (the
// blanks that align a caption, a colon and the % of a rate's are left out).
QString namedRefusal(const QString& caption, const QString& refusal);

// How a larger search form differs from the small ones.
struct CriteriaSearchLayout {
    QString searchName = QStringLiteral("BtnSearch");
    QString cancelName = QStringLiteral("BtnCancel");
    QString pagesName = QStringLiteral("PageControl1"); // the page control, when criteria have pages
    // Date ranges start this many days before today; otherwise on 1 January.
    std::optional<int> rangeDaysBack;
    QString modeCaption = QStringLiteral("查询方式"); // the label before 模糊查询 / 精确查询
};

class TCriteriaSearchForm : public QDialog {
    Q_OBJECT
  public:
    explicit TCriteriaSearchForm(const CriteriaSearchConfig& config, QWidget* parent = nullptr,
                                 const CriteriaSearchLayout& layout = {});

    // The condition of the inputs that are set, in the criteria's order,
    // joined with " and " (empty when none), and its bound values. Only the
    // fixed comparison operators are ever written into it.
    QString condition(QVariantList* params) const;
    // The first number criterion whose operator is chosen but whose value is
    // empty (with an empty message) or refused by its reader: the message is
    // shown and the focus put on the value; true then.
    bool numberValueRefused();
    // The list's new statement, its condition and values, valid after 查询
    // succeeded.
    QString sql() const { return m_sql; }
    QString where() const { return m_where; }
    QVariantList params() const { return m_params; }

  public slots:
    // Builds the statement and tries it; a failure is shown and the dialog
    // stays open, so the list keeps the rows it shows. A list whose statement
    // is not "select * from {table}" builds its own from condition().
    virtual void BtnSearchClick();

  private:
    QWidget* addInput(const SearchCriterion& c);
    void addRow(QGridLayout* grid, const SearchCriterion& c, QWidget* input, int row, int column);
    CriteriaSearchConfig m_config;
    CriteriaSearchLayout m_layout;
    QList<QWidget*> m_inputs; // per criterion: the input, or the check box
    QRadioButton* m_fuzzy;
    QString m_sql;
    QString m_where;
    QVariantList m_params;
};
