#pragma once
// The expression language of report templates, written inside [...] in memo
// texts: fields of the band's data source (`zcbh`, `RMDBDataSet2.zcmc`), the
// variables Page, TotalPages, Date, Time and Line, numbers, 'text' or "text",
// + - * /, = <> < > <= >=, and/or/not, and the functions iif(c, a, b),
// format(value, 'pattern'), round(value, decimals), trim(text), and the
// aggregates sum(x), count(), avg(x) (a group footer: over its group; other
// bands: over all rows of their source; the page footer: zero). Evaluation has no side effects. Numbers are
// decimal with four places (Money), never binary floating point.
#include "db/money.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class RptValue {
  public:
    enum Type { Null, Text, Number, Bool };

    RptValue() = default;
    static RptValue text(const QString& s);
    static RptValue number(Money n);
    static RptValue boolean(bool b);
    static RptValue fromVariant(const QVariant& v);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Null; }
    // As printed; a non-empty display format applies to numbers and dates.
    QString toString(const QString& format = {}) const;
    // Numbers as they are; text that reads as a number; Null as zero.
    bool toNumber(Money* out) const;
    bool truthy() const;

  private:
    Type m_type = Null;
    QString m_text;
    Money m_number;
    bool m_bool = false;
};

// Applies a display format: "###0.00", "#,##0.00", "0" for numbers (text
// holding a number too), "yyyy-MM-dd" and other date patterns for dates.
QString formatValue(const RptValue& value, const QString& format);

enum class ExprVar { Page, TotalPages, Date, Time, Line };

// A field an expression reads: its source qualifier ("" for the band's
// source) and its name, as written.
struct FieldRef {
    QString source;
    QString name;
};
enum class Aggregate { Sum, Count, Avg };

class Expr;

// What an expression can see while it is evaluated.
class ExprContext {
  public:
    virtual ~ExprContext() = default;
    // A field of the band's source, or of a named source ("src.field").
    // A field the source lacks is Null.
    virtual RptValue field(const QString& source, const QString& name) const = 0;
    virtual RptValue variable(ExprVar v) const = 0;
    virtual RptValue aggregate(Aggregate kind, const Expr* argument) const = 0;
};

class Expr {
  public:
    struct Node;
    explicit Expr(std::unique_ptr<Node> root);
    ~Expr();
    // Parses one expression (the text between brackets); nullptr with a reason.
    static std::shared_ptr<const Expr> parse(const QString& text, QString* error);
    RptValue eval(const ExprContext& ctx) const;
    bool usesTotalPages() const { return m_totalPages; }
    // Every field the expression reads, aggregate arguments included.
    void collectFields(std::vector<FieldRef>* out) const;

  private:
    std::unique_ptr<Node> m_root;
    bool m_totalPages = false;
};

// A memo text split into literal pieces and [expressions].
class CompiledText {
  public:
    // False with a reason when an expression does not parse or a bracket is open.
    bool compile(const QString& text, QString* error);
    // A literal text: no expressions.
    void setLiteral(const QString& text);
    QString eval(const ExprContext& ctx, const QString& format) const;
    bool usesTotalPages() const { return m_totalPages; }
    bool isConstant() const { return m_parts.size() <= 1 && (m_parts.empty() || !m_parts.front().expr); }
    // Every field the text's expressions read.
    void collectFields(std::vector<FieldRef>* out) const;

  private:
    struct Part {
        QString literal;
        std::shared_ptr<const Expr> expr;
    };
    std::vector<Part> m_parts;
    bool m_totalPages = false;
};
