/*
 * Implements the report expression language, from text to value. Parser reads a bracketed
 * expression into a tree of Nodes, refusing trees deeper than MaxDepth. eval walks that tree
 * against an ExprContext, which supplies fields, variables and aggregates. RptValue carries every
 * intermediate result, converting between text, amounts and booleans as each operator needs.
 * CompiledText splits a memo into literal runs, each followed by one parsed expression, and joins
 * their printed values on evaluation.
 */
#include "reports/reportexpr.h"

#include "db/text.h"

#include <QDate>
#include <QDateTime>

// ---------------------------------------------------------------- values

RptValue RptValue::text(const QString& s) {
    RptValue v;
    v.m_type = Text;
    v.m_text = s;
    return v;
}

RptValue RptValue::number(Money n) {
    RptValue v;
    v.m_type = Number;
    v.m_number = n;
    return v;
}

RptValue RptValue::boolean(bool b) {
    RptValue v;
    v.m_type = Bool;
    v.m_bool = b;
    return v;
}

RptValue RptValue::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    // Money is a user type, so its typeId matches no case below and it has to be tested first.
    if (v.metaType() == QMetaType::fromType<Money>()) return number(v.value<Money>());
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        qint64 units = 0; // a whole number beyond the range of amounts stays text
        // Whole numbers become units by multiplying by Money::Scale, and the product must fit in
        // qint64.
        if (__builtin_mul_overflow(v.toLongLong(), Money::Scale, &units)) return text(v.toString());
        return number(Money::fromUnits(units));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The double is printed with four decimals and parsed back as decimal, so its binary error
        // never reaches the amount; a fifth decimal is rounded away by QString::number.
        return number(Money::fromText(QString::number(v.toDouble(), 'f', 4)));
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::QDate:
        // Dates become text in exactly the shape formatDate reads back, so a date pattern can
        // still be applied later.
        return text(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return text(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return text(v.toString());
    }
}

bool RptValue::toNumber(Money* out) const {
    switch (m_type) {
    case Null:
        *out = Money();
        return true;
    case Number:
        *out = m_number;
        return true;
    case Bool:
        *out = Money::fromInt(m_bool ? 1 : 0);
        return true;
    case Text:
        // Empty text counts as zero, like Null; other text must parse in full as an amount, else
        // false is returned.
        if (m_text.isEmpty()) {
            *out = Money();
            return true;
        }
        return Money::parse(m_text, out);
    }
    return false;
}

bool RptValue::truthy() const {
    switch (m_type) {
    case Null:
        return false;
    case Bool:
        return m_bool;
    case Number:
        return !m_number.isZero();
    case Text:
        // Any non-empty text is true, so '0' and 'false' as text are both truthy.
        return !m_text.isEmpty();
    }
    return false;
}

QString RptValue::toString(const QString& format) const {
    // formatValue itself calls toString without a format, so this never recurses more than once.
    if (!format.isEmpty()) return formatValue(*this, format);
    switch (m_type) {
    case Null:
        return {};
    case Bool:
        return m_bool ? QStringLiteral("是") : QStringLiteral("否");
    case Number:
        return m_number.toPlainText();
    case Text:
        return m_text;
    }
    return {};
}

namespace {

// Numeric patterns are built only from # 0 , and ., so a format holding y, d or H can only be a
// date pattern.
bool isDatePattern(const QString& f) {
    return f.contains(QLatin1Char('y')) || f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('H'));
}

QString formatDate(const QString& text, const QString& format) {
    // Both shapes written by fromVariant are accepted; text in neither shape comes back unchanged.
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return text;
        dt = QDateTime(d, QTime(0, 0));
    }
    return dt.toString(format);
}

// "###0.00", "#,##0.00", "0", "0.####": digits after the point give the
// decimals ('0' always shown, '#' only when not zero), ',' groups thousands.
// Any text before or after the pattern is kept ("¥#,##0.00元").
QString formatNumber(Money n, const QString& format) {
    // The pattern runs from the first to the last of the characters #0,.; whatever lies outside it
    // is kept as prefix and suffix. For "¥#,##0.00元", first is 1 and last is size−1.
    static const QString patternChars = QStringLiteral("#0,.");
    qsizetype first = 0;
    while (first < format.size() && !patternChars.contains(format[first]))
        ++first;
    qsizetype last = format.size();
    while (last > first && !patternChars.contains(format[last - 1]))
        --last;
    const QString pattern = format.mid(first, last - first);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString frac = point < 0 ? QString() : pattern.mid(point + 1);
    // More than four pattern decimals still give four, the precision of Money.
    const int decimals = qMin(4, int(frac.size()));
    const int minDecimals = qMin(decimals, int(frac.count(QLatin1Char('0'))));
    QString s = n.toText(decimals);
    // Trailing zeros are dropped only for '#' places. With "0.##" and the text 3.10, one zero goes
    // and 3.1 remains; with 3.00, both go and then the bare point does, leaving 3.
    if (decimals > minDecimals) {
        int drop = 0;
        while (drop < decimals - minDecimals && s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
            ++drop;
        }
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // Grouping applies only when a comma appears before the point. For 1234567.50, dot is 7, so
    // commas go in at 4 and then at 1, giving 1,234,567.50. The minus sign is never separated from
    // its number.
    if (pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','))) {
        const qsizetype sign = s.startsWith(QLatin1Char('-')) ? 1 : 0;
        qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot < 0) dot = s.size();
        for (qsizetype i = dot - 3; i > sign; i -= 3)
            s.insert(i, QLatin1Char(','));
    }
    return format.left(first) + s + format.mid(last);
}

} // namespace

QString formatValue(const RptValue& value, const QString& format) {
    // Null prints empty whatever the format.
    if (value.isNull()) return {};
    const QString plain = value.toString();
    if (format.isEmpty()) return plain;
    if (isDatePattern(format)) return value.type() == RptValue::Text ? formatDate(plain, format) : plain;
    Money n;
    // Booleans and non-numeric text ignore a numeric pattern and print as they are.
    if (value.type() == RptValue::Bool || !value.toNumber(&n)) return plain;
    return formatNumber(n, format);
}

// ---------------------------------------------------------------- parser

enum class Op {
    Const,
    Field,
    Var,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    // Iif through Agg are calls and are handled by evalCall; every other op is evaluated directly
    // in eval.
    Iif,
    Format,
    Round,
    Trim,
    Agg
};

struct Expr::Node {
    Op op = Op::Const;
    int depth = 1;                   // levels of the tree from this node down
    RptValue value;                  // Const
    QString source;                  // Field: qualifier
    QString name;                    // Field
    ExprVar var{};                   // Var
    Aggregate agg{};                 // Agg
    std::shared_ptr<const Expr> sub; // Agg: its argument, evaluated row by row
    // Operands in written order: left then right for binary operators, call arguments as listed.
    // Leaves have none, and neither does an aggregate once its argument has moved to sub.
    std::vector<std::unique_ptr<Node>> args;
};

Expr::Expr(std::unique_ptr<Node> root) : m_root(std::move(root)) {}
Expr::~Expr() = default;

namespace {

using Node = Expr::Node;
using NodePtr = std::unique_ptr<Node>;

struct Token {
    // End also stands for the token after an error, which stops every loop of the parser.
    enum Kind { End, Number, String, Ident, Sym } kind = End;
    QString text;
};

// Expressions nest at most this deep (brackets, operators, not and minus
// signs, function arguments): parsing, evaluating and freeing a tree recurse
// once a level, and a damaged template must not exhaust the stack.
constexpr int MaxDepth = 256;

bool isIdentChar(QChar c) {
    // Any Unicode letter counts, so Chinese field names are identifiers; a leading digit is lexed
    // as a number instead.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Recursive descent, loosest first: or, and, not, comparison, + −, * /, unary minus, primary. The
// current token is always read ahead in m_tok.
class Parser {
  public:
    explicit Parser(const QString& s) : m_s(s) { next(); }

    // Input left over after a whole expression is an error, e.g. the second < in a < b < c.
    NodePtr parseAll(QString* error) {
        NodePtr n = parseOr();
        if (m_error.isEmpty() && m_tok.kind != Token::End)
            fail(QStringLiteral("多余的内容“%1”").arg(m_tok.text));
        if (!m_error.isEmpty()) {
            *error = m_error;
            return nullptr;
        }
        return n;
    }
    // Set when TotalPages appears anywhere, aggregate arguments included; Expr::parse copies it to
    // the result.
    bool totalPages = false;

  private:
    void fail(const QString& why) {
        // Only the first reason is kept; clearing the token unwinds every caller without further
        // errors.
        if (m_error.isEmpty()) m_error = why;
        m_tok = Token{};
    }

    // One level of the parser's own recursion: past the limit the
    // expression is refused and no deeper call is made.
    class Level {
      public:
        // The count rises even past the limit, so the destructor's decrement always balances it.
        explicit Level(Parser* p) : m_p(p) {
            if (++m_p->m_level > MaxDepth) m_p->refuseDepth();
        }
        ~Level() { --m_p->m_level; }
        bool tooDeep() const { return m_p->m_level > MaxDepth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

      private:
        Parser* m_p;
    };
    void refuseDepth() { fail(QStringLiteral("表达式嵌套超过%1层").arg(MaxDepth)); }
    // A node's depth from its arguments; a tree too deep is refused.
    void measure(Node* n) {
        // The left-associative loops build deep trees without deep parser recursion, e.g. 1+1+1+…;
        // this check catches them before eval or destruction could recurse too far.
        int below = 0;
        for (const NodePtr& a : n->args)
            below = qMax(below, a->depth);
        n->depth = below + 1;
        if (n->depth > MaxDepth) refuseDepth();
    }

    void next() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_s.size()) return;
        const QChar c = m_s[m_pos];
        // Digits and dots form one token, so 1.2.3 is read whole and then refused by Money::parse.
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.')))
                ++m_pos;
            m_tok = {Token::Number, m_s.mid(start, m_pos - start)};
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Strings have no escapes: each ends at the next quote of the same kind, so 'a"b'
            // holds a"b.
            const qsizetype end = m_s.indexOf(c, m_pos + 1);
            if (end < 0) return fail(QStringLiteral("引号不配对"));
            m_tok = {Token::String, m_s.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
        } else if (isIdentChar(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
                ++m_pos;
            m_tok = {Token::Ident, m_s.mid(start, m_pos - start)};
        } else {
            static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            const QString pair = m_s.mid(m_pos, 2);
            // The two-character operators are tried first, so <= is never split into < and =.
            const QString sym = two.contains(pair) ? pair : QString(c);
            // The '.' symbol only separates a qualifier from a field name; numbers take their own
            // dots.
            if (!QStringLiteral("+-*/=<>(),.").contains(sym[0]))
                return fail(QStringLiteral("无法识别的字符“%1”").arg(c));
            m_tok = {Token::Sym, sym};
            m_pos += sym.size();
        }
    }

    bool isSym(const char* s) const { return m_tok.kind == Token::Sym && m_tok.text == QLatin1String(s); }
    bool isWord(const char* s) const {
        // Keywords and, or and not match in any letter case.
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    void expect(const char* s) {
        if (!isSym(s)) return fail(QStringLiteral("缺少“%1”").arg(QLatin1String(s)));
        next();
    }

    NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr) {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        // Depth is measured as each node is built, so a tree that grows too deep is refused at
        // once.
        measure(n.get());
        return n;
    }

    NodePtr parseOr() {
        const Level level(this);
        // Past the limit, a constant Null stands in while the error unwinds; the result is
        // discarded anyway.
        if (level.tooDeep()) return std::make_unique<Node>();
        NodePtr n = parseAnd();
        while (isWord("or")) {
            next();
            n = make(Op::Or, std::move(n), parseAnd());
        }
        return n;
    }
    NodePtr parseAnd() {
        NodePtr n = parseNot();
        while (isWord("and")) {
            next();
            n = make(Op::And, std::move(n), parseNot());
        }
        return n;
    }
    NodePtr parseNot() {
        if (isWord("not")) {
            const Level level(this);
            if (level.tooDeep()) return std::make_unique<Node>();
            next();
            return make(Op::Not, parseNot());
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr n = parseAdd();
        // At most one comparison is taken per level, so comparisons don't chain without brackets.
        static const QList<QPair<const char*, Op>> ops = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                          {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        for (const auto& [sym, op] : ops) {
            if (isSym(sym)) {
                next();
                return make(op, std::move(n), parseAdd());
            }
        }
        return n;
    }
    NodePtr parseAdd() {
        NodePtr n = parseMul();
        while (isSym("+") || isSym("-")) {
            const Op op = isSym("+") ? Op::Add : Op::Sub;
            next();
            n = make(op, std::move(n), parseMul());
        }
        return n;
    }
    NodePtr parseMul() {
        NodePtr n = parseUnary();
        while (isSym("*") || isSym("/")) {
            const Op op = isSym("*") ? Op::Mul : Op::Div;
            next();
            n = make(op, std::move(n), parseUnary());
        }
        return n;
    }
    NodePtr parseUnary() {
        if (isSym("-")) {
            const Level level(this);
            if (level.tooDeep()) return std::make_unique<Node>();
            next();
            return make(Op::Neg, parseUnary());
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        auto n = std::make_unique<Node>();
        if (m_tok.kind == Token::Number) {
            Money m;
            if (!Money::parse(m_tok.text, &m)) fail(QStringLiteral("数字“%1”无效").arg(m_tok.text));
            n->value = RptValue::number(m);
            next();
        } else if (m_tok.kind == Token::String) {
            n->value = RptValue::text(m_tok.text);
            next();
        } else if (isSym("(")) {
            next();
            // The bracketed expression replaces the empty node; the brackets leave no node of
            // their own.
            n = parseOr();
            expect(")");
        } else if (m_tok.kind == Token::Ident) {
            const QString name = m_tok.text;
            next();
            if (isSym("(")) return parseCall(name);
            // A qualified name is always a field, so src.Page reads a field even though a bare
            // Page is the variable.
            if (isSym(".")) {
                next();
                if (m_tok.kind != Token::Ident) {
                    fail(QStringLiteral("“%1.”后缺少字段名").arg(name));
                    return n;
                }
                n->op = Op::Field;
                n->source = name;
                n->name = m_tok.text;
                next();
            } else {
                // Bare names matching a variable in any case become variables; every other bare
                // name is a field of the band's source.
                setNameNode(n.get(), name);
            }
        } else {
            fail(m_tok.kind == Token::End ? QStringLiteral("表达式不完整")
                                          : QStringLiteral("意外的“%1”").arg(m_tok.text));
        }
        return n;
    }

    void setNameNode(Node* n, const QString& name) {
        static const QList<QPair<QString, ExprVar>> vars = {
            {QStringLiteral("Page"), ExprVar::Page},
            {QStringLiteral("TotalPages"), ExprVar::TotalPages},
            {QStringLiteral("Date"), ExprVar::Date},
            {QStringLiteral("Time"), ExprVar::Time},
            {QStringLiteral("Line"), ExprVar::Line}};
        for (const auto& [word, var] : vars) {
            if (name.compare(word, Qt::CaseInsensitive) == 0) {
                n->op = Op::Var;
                n->var = var;
                totalPages = totalPages || var == ExprVar::TotalPages;
                return;
            }
        }
        n->op = Op::Field;
        n->name = name;
    }

    NodePtr parseCall(const QString& name) {
        struct Fn {
            const char* name;
            Op op;
            int minArgs, maxArgs;
            Aggregate agg;
        };
        static const Fn fns[] = {{"iif", Op::Iif, 3, 3, {}},
                                 {"format", Op::Format, 2, 2, {}},
                                 {"round", Op::Round, 1, 2, {}},
                                 {"trim", Op::Trim, 1, 1, {}},
                                 {"sum", Op::Agg, 1, 1, Aggregate::Sum},
                                 {"count", Op::Agg, 0, 1, Aggregate::Count},
                                 {"avg", Op::Agg, 1, 1, Aggregate::Avg}};
        const Fn* fn = nullptr;
        // Names match case-insensitively against the fixed table; a name not in it is an error.
        for (const Fn& f : fns)
            if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) fn = &f;
        auto n = std::make_unique<Node>();
        if (!fn) {
            fail(QStringLiteral("未知的函数“%1”").arg(name));
            return n;
        }
        n->op = fn->op;
        n->agg = fn->agg;
        next();
        // An empty call like count() leaves args empty; every argument is a full or-expression and
        // counts as a level.
        if (!isSym(")")) {
            n->args.push_back(parseOr());
            while (isSym(",")) {
                next();
                n->args.push_back(parseOr());
            }
        }
        expect(")");
        // Counts are checked only after the closing bracket, so a missing ) is the reason given
        // first.
        const int count = int(n->args.size());
        if (count < fn->minArgs || count > fn->maxArgs)
            fail(QStringLiteral("函数“%1”的参数个数不对").arg(name));
        measure(n.get()); // an aggregate's argument counts as one of its levels
        // The argument becomes its own Expr, which the context evaluates once per row. A bare
        // count() keeps no sub.
        if (n->op == Op::Agg && count == 1) {
            n->sub = std::make_shared<const Expr>(std::move(n->args.front()));
            n->args.clear();
        }
        return n;
    }

    QString m_s;
    qsizetype m_pos = 0;
    Token m_tok;
    QString m_error;
    int m_level = 0;
};

// ---------------------------------------------------------------- evaluation

RptValue eval(const Node& n, const ExprContext& ctx);

int compareValues(const RptValue& a, const RptValue& b) {
    Money x, y;
    // Comparison is numeric only when one side is a number and both convert, so 10 = '10' is true
    // and Null = 0 is true. Two texts compare as strings, so '10' < '9'.
    const bool numeric =
        (a.type() == RptValue::Number || b.type() == RptValue::Number) && a.toNumber(&x) && b.toNumber(&y);
    if (numeric) return x < y ? -1 : (y < x ? 1 : 0);
    return a.toString().compare(b.toString());
}

RptValue arithmetic(Op op, const RptValue& a, const RptValue& b) {
    // + with any text operand concatenates printed values, e.g. 'No.' + 5 gives "No." followed by
    // the number's plain text.
    if (op == Op::Add && (a.type() == RptValue::Text || b.type() == RptValue::Text))
        return RptValue::text(a.toString() + b.toString());
    Money x, y;
    // Text that is not a number makes the result Null rather than zero.
    if (!a.toNumber(&x) || !b.toNumber(&y)) return {};
    // A result beyond the range of amounts is nothing, like a zero divisor.
    std::optional<Money> r;
    switch (op) {
    case Op::Add:
        r = x.plus(y);
        break;
    case Op::Sub:
        r = x.minus(y);
        break;
    case Op::Mul:
        // Both operands are scaled amounts, so the product is divided back by Money::Scale once;
        // division scales the dividend up by it instead.
        r = x.timesRatio(y.units(), Money::Scale);
        break;
    default: // Div
        r = x.timesRatio(Money::Scale, y.units());
        break;
    }
    return r ? RptValue::number(*r) : RptValue();
}

RptValue evalCall(const Node& n, const ExprContext& ctx) {
    auto arg = [&](size_t i) { return eval(*n.args[i], ctx); };
    switch (n.op) {
    case Op::Iif:
        // Only the chosen branch is evaluated.
        return arg(0).truthy() ? arg(1) : arg(2);
    case Op::Format:
        return RptValue::text(formatValue(arg(0), arg(1).toString()));
    case Op::Round: {
        Money x, places;
        if (!arg(0).toNumber(&x)) return {};
        if (n.args.size() > 1 && !arg(1).toNumber(&places)) return {};
        // Places are whole numbers clamped to 0…4, with the fraction truncated: round(x, 2.7)
        // keeps 2 decimals, round(x, 9) keeps 4, and a negative count keeps none. A missing second
        // argument means zero.
        return RptValue::number(x.rounded(int(qBound(qint64(0), places.units() / Money::Scale, qint64(4)))));
    }
    case Op::Trim:
        return RptValue::text(Text::trim(arg(0).toString()));
    default: // Agg
        // The aggregate's argument is passed as its own Expr, or null for count().
        return ctx.aggregate(n.agg, n.sub.get());
    }
}

RptValue eval(const Node& n, const ExprContext& ctx) {
    switch (n.op) {
    case Op::Const:
        return n.value;
    case Op::Field:
        return ctx.field(n.source, n.name);
    case Op::Var:
        return ctx.variable(n.var);
    case Op::Neg:
        // Minus is 0 − x, so negating non-numeric text gives Null.
        return arithmetic(Op::Sub, RptValue::number(Money()), eval(*n.args[0], ctx));
    case Op::Not:
        return RptValue::boolean(!eval(*n.args[0], ctx).truthy());
    case Op::And:
        // && and || skip the right operand once the left decides the result.
        return RptValue::boolean(eval(*n.args[0], ctx).truthy() && eval(*n.args[1], ctx).truthy());
    case Op::Or:
        return RptValue::boolean(eval(*n.args[0], ctx).truthy() || eval(*n.args[1], ctx).truthy());
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
        return arithmetic(n.op, eval(*n.args[0], ctx), eval(*n.args[1], ctx));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        const int c = compareValues(eval(*n.args[0], ctx), eval(*n.args[1], ctx));
        const bool r = n.op == Op::Eq   ? c == 0
                       : n.op == Op::Ne ? c != 0
                       : n.op == Op::Lt ? c < 0
                       : n.op == Op::Gt ? c > 0
                       : n.op == Op::Le ? c <= 0
                                        : c >= 0;
        return RptValue::boolean(r);
    }
    default:
        return evalCall(n, ctx);
    }
}

} // namespace

std::shared_ptr<const Expr> Expr::parse(const QString& text, QString* error) {
    // The constructor reads the first token, so an unrecognized character at the start is already
    // recorded as the error.
    Parser p(text);
    NodePtr root = p.parseAll(error);
    if (!root) return nullptr;
    auto e = std::make_shared<Expr>(std::move(root));
    e->m_totalPages = p.totalPages;
    return e;
}

RptValue Expr::eval(const ExprContext& ctx) const {
    // parse() makes no deeper tree; one built otherwise evaluates to nothing
    // rather than recursing without bound.
    if (m_root->depth > MaxDepth) return {};
    return ::eval(*m_root, ctx);
}

namespace {
// Pre-order and without deduplication: a field written twice is listed twice.
void collect(const Node& n, std::vector<FieldRef>* out) {
    if (n.op == Op::Field) out->push_back({n.source, n.name});
    if (n.sub) n.sub->collectFields(out);
    for (const NodePtr& a : n.args)
        collect(*a, out);
}
} // namespace

void Expr::collectFields(std::vector<FieldRef>* out) const {
    collect(*m_root, out);
}

// ---------------------------------------------------------------- memo text

bool CompiledText::compile(const QString& text, QString* error) {
    // Parts and the TotalPages flag are reset, so a CompiledText can be compiled again.
    m_parts.clear();
    m_totalPages = false;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the closing bracket outside quoted strings.
        qsizetype j = i + 1;
        QChar quote;
        // Quotes count only inside brackets, and a ] inside 'text' doesn't close the expression. A
        // [ in a literal always opens an expression; a lone ] outside one is plain text.
        while (j < text.size() && (!quote.isNull() || text[j] != QLatin1Char(']'))) {
            if (quote.isNull() && (text[j] == QLatin1Char('\'') || text[j] == QLatin1Char('"')))
                quote = text[j];
            else if (text[j] == quote)
                quote = QChar();
            ++j;
        }
        if (j >= text.size()) {
            *error = QStringLiteral("“%1”中的方括号不配对").arg(text);
            return false;
        }
        QString why;
        // "[]" gives an empty expression, which the parser refuses as incomplete.
        auto expr = Expr::parse(text.mid(i + 1, j - i - 1), &why);
        if (!expr) {
            // A long expression is named by its start.
            QString shown = text.mid(i, j - i + 1);
            if (shown.size() > 80) shown = shown.left(60) + QStringLiteral("……");
            *error = QStringLiteral("表达式“%1”有误：%2").arg(shown, why);
            return false;
        }
        // Each expression carries the literal before it: "第[Page]页" yields {"第", Page} then {"页",
        // no expression}.
        m_parts.push_back({literal, expr});
        literal.clear();
        m_totalPages = m_totalPages || expr->usesTotalPages();
        i = j + 1;
    }
    // Trailing text gets a part without an expression; text with no brackets at all becomes a
    // single such part.
    if (!literal.isEmpty()) m_parts.push_back({literal, nullptr});
    return true;
}

// Brackets stay as plain text here; nothing is parsed.
void CompiledText::setLiteral(const QString& text) {
    m_parts.clear();
    m_totalPages = false;
    if (!text.isEmpty()) m_parts.push_back({text, nullptr});
}

void CompiledText::collectFields(std::vector<FieldRef>* out) const {
    for (const Part& p : m_parts)
        if (p.expr) p.expr->collectFields(out);
}

QString CompiledText::eval(const ExprContext& ctx, const QString& format) const {
    QString out;
    for (const Part& p : m_parts) {
        out += p.literal;
        // The display format applies to each expression's value, never to the literals around it.
        if (p.expr) out += p.expr->eval(ctx).toString(format);
    }
    return out;
}
