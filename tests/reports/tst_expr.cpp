// The expression language of report templates: values, operators,
// functions, display formats and parse errors.
#include "reports/reportexpr.h"

#include <QTest>

namespace {
// Fields of one row; aggregates are not used here.
class RowContext : public ExprContext {
  public:
    // Returns an empty value for any source other than none or "other" (in any case). The name is
    // lowercased before lookup, so "[ZCMC]" finds "zcmc". A source of "Other" with the name "ZCMC"
    // builds the key "other.zcmc" and yields "打印机".
    RptValue field(const QString& source, const QString& name) const override {
        if (!source.isEmpty() && source.compare(QLatin1String("other"), Qt::CaseInsensitive) != 0) return {};
        const QString key = source.isEmpty() ? name.toLower() : QStringLiteral("other.") + name.toLower();
        return row.contains(key) ? RptValue::fromVariant(row.value(key)) : RptValue();
    }
    RptValue variable(ExprVar v) const override {
        // Page yields 3 and every other variable yields 7, which is why "第[Page]页 共[TotalPages]页"
        // prints 3 and 7.
        return v == ExprVar::Page ? RptValue::number(Money::fromInt(3)) : RptValue::number(Money::fromInt(7));
    }
    // Every aggregate comes back empty; none of the expressions evaluated here uses one.
    RptValue aggregate(Aggregate, const Expr*) const override { return {}; }
    // The values mix types: an int, decimal and date text, a double and a null QVariant. This
    // makes the expressions convert text to numbers and dates, and print null as nothing.
    QHash<QString, QVariant> row = {
        {QStringLiteral("zcmc"), QStringLiteral("电脑")},        {QStringLiteral("sl"), 3},
        {QStringLiteral("dj"), QStringLiteral("1234.5")},        {QStringLiteral("yz"), 2.5},
        {QStringLiteral("gzrq"), QStringLiteral("2024-03-05")},  {QStringLiteral("empty"), QVariant()},
        {QStringLiteral("other.zcmc"), QStringLiteral("打印机")}};
};
} // namespace

class TestExpr : public QObject {
    Q_OBJECT
  private slots:
    // Each row holds the template text, the format handed to eval and the exact printed result;
    // text outside brackets is printed as written.
    void evaluates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("printed");
        QTest::newRow("literal only") << "资产卡片"
                                      << ""
                                      << "资产卡片";
        QTest::newRow("field") << "名称：[zcmc]"
                               << ""
                               << "名称：电脑";
        QTest::newRow("field case-insensitive") << "[ZCMC]"
                                                << ""
                                                << "电脑";
        QTest::newRow("missing field prints empty") << "<[nosuch]>"
                                                    << ""
                                                    << "<>";
        QTest::newRow("null field prints empty") << "<[empty]>"
                                                 << ""
                                                 << "<>";
        QTest::newRow("qualified field") << "[other.zcmc]"
                                         << ""
                                         << "打印机";
        // dj is stored as the text "1234.5", so 3 * 1234.5 = 3703.5 is worked from text, and the
        // format pads it to "3703.50".
        QTest::newRow("arithmetic in decimals") << "[sl * dj]"
                                                << "###0.00"
                                                << "3703.50";
        QTest::newRow("division") << "[10 / 4]"
                                  << ""
                                  << "2.5";
        QTest::newRow("division by zero prints empty") << "<[1 / 0]>"
                                                       << ""
                                                       << "<>";
        // 2 * 3 is taken first and the unary minus turns "- -1" into adding 1: 1 + 6 + 1 = 8.
        QTest::newRow("precedence") << "[1 + 2 * 3 - -1]"
                                    << ""
                                    << "8";
        // A text operand makes + concatenate, so the number 3 in sl joins as "3".
        QTest::newRow("text concatenation") << "[zcmc + '(' + sl + ')']"
                                            << ""
                                            << "电脑(3)";
        // The text "1234.5" is compared as a number, so it is greater than 999 and the first
        // branch prints.
        QTest::newRow("comparison numeric") << "[iif(dj > 999, '贵', '廉')]"
                                            << ""
                                            << "贵";
        QTest::newRow("comparison text") << "[iif(zcmc = '电脑', 'Y', 'N')]"
                                         << ""
                                         << "Y";
        // sl is 3, so not (sl = 3) and sl <> 3 are both false and the condition yields 'b'.
        QTest::newRow("and or not") << "[iif(not (sl = 3) or sl <> 3 and 1, 'a', 'b')]"
                                    << ""
                                    << "b";
        QTest::newRow("format function") << "[format(dj, '#,##0.00')]"
                                         << ""
                                         << "1,234.50";
        QTest::newRow("date format") << "[gzrq]"
                                     << "yyyy年MM月dd日"
                                     << "2024年03月05日";
        // 2.345 at two decimals rounds up to 2.35.
        QTest::newRow("number format rounds") << "[2.345]"
                                              << "###0.00"
                                              << "2.35";
        // "#" decimals are optional, so 2.5 prints one decimal rather than "2.50".
        QTest::newRow("optional decimals") << "[yz]"
                                           << "0.##"
                                           << "2.5";
        // Text before and after the digit pattern in a format is printed unchanged.
        QTest::newRow("format with text around") << "[dj]"
                                                 << "¥###0.00元"
                                                 << "¥1234.50元";
        QTest::newRow("round") << "[round(2.5)]"
                               << ""
                               << "3";
        QTest::newRow("page variables") << "第[Page]页 共[TotalPages]页"
                                        << ""
                                        << "第3页 共7页";
        // A ']' inside a quoted string does not close the expression.
        QTest::newRow("bracket inside a string") << "[iif(1, ']', '[')]"
                                                 << ""
                                                 << "]";
        QTest::newRow("double quotes") << "[\"文字\"]"
                                       << ""
                                       << "文字";
    }
    // A compile failure shows its error text. Evaluation runs against a fresh RowContext with the
    // row's format.
    void evaluates() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, printed);
        CompiledText c;
        QString error;
        QVERIFY2(c.compile(text, &error), qPrintable(error));
        QCOMPARE(c.eval(RowContext(), format), printed);
    }

    // Every text here must fail to compile; none is evaluated.
    void rejects_data() {
        QTest::addColumn<QString>("text");
        // The text ends before the ']' that would close the expression.
        QTest::newRow("open bracket") << "合计[sum(x)";
        // An unknown function name is refused at compile time, before anything runs.
        QTest::newRow("unknown function") << "[system('ls')]";
        QTest::newRow("incomplete") << "[1 +]";
        QTest::newRow("unbalanced parenthesis") << "[(1 + 2]";
        QTest::newRow("open quote") << "['abc]";
        QTest::newRow("wrong argument count") << "[iif(1, 2)]";
        QTest::newRow("stray character") << "[a ; b]";
    }
    // Failing is not enough: compile must also fill in an error message.
    void rejects() {
        QFETCH(QString, text);
        CompiledText c;
        QString error;
        QVERIFY(!c.compile(text, &error));
        QVERIFY(!error.isEmpty());
    }

    // Nesting is refused past a fixed depth (the parser and evaluator
    // recurse once a level), whether by brackets, sign or not chains,
    // operator chains or function arguments; no stack runs out.
    void refusesDeepNesting_data() {
        QTest::addColumn<QString>("text");
        // zcbh is not a field of RowContext; the nesting check refuses the text before any lookup
        // could matter.
        QTest::newRow("10,000 brackets")
            << QStringLiteral("[%1zcbh%2]")
                   .arg(QString(10000, QLatin1Char('(')), QString(10000, QLatin1Char(')')));
        QTest::newRow("10,000 brackets around a number")
            << QStringLiteral("[%1 1%2]")
                   .arg(QString(10000, QLatin1Char('(')), QString(10000, QLatin1Char(')')));
        // A run of unary signs nests one level per sign just as brackets do.
        QTest::newRow("50,000 minus signs") << QStringLiteral("[%1 1]").arg(QString(50000, QLatin1Char('-')));
        QTest::newRow("50,000 nots") << QStringLiteral("[%1 1]").arg(QStringLiteral("not ").repeated(50000));
        // A flat chain of one operator is refused here too, like the deeper shapes.
        QTest::newRow("50,000 additions")
            << QStringLiteral("[1%1]").arg(QStringLiteral("+1").repeated(50000));
        QTest::newRow("50,000 ands") << QStringLiteral("[1%1]").arg(QStringLiteral(" and 1").repeated(50000));
        QTest::newRow("nested calls")
            << QStringLiteral("[%1 1%2]")
                   .arg(QStringLiteral("round(").repeated(5000), QString(5000, QLatin1Char(')')));
        QTest::newRow("nested aggregates") << QStringLiteral("[%1x%2]").arg(
            QStringLiteral("sum(").repeated(5000), QString(5000, QLatin1Char(')')));
        // Brackets that never close must still be reported as nesting, not as an unbalanced
        // bracket.
        QTest::newRow("unclosed brackets") << QStringLiteral("[%1 1]").arg(QString(50000, QLatin1Char('(')));
    }
    void refusesDeepNesting() {
        QFETCH(QString, text);
        CompiledText c;
        QString error;
        QVERIFY(!c.compile(text, &error));
        QVERIFY(!error.isEmpty());
        // The refusal must be the nesting message, not some other parse error.
        QVERIFY2(error.contains(QStringLiteral("嵌套")), qPrintable(error));
        // The message names the expression by its start, not all of it.
        QVERIFY(error.size() < 200);
    }

    // Nesting as deep as a template plausibly writes still evaluates.
    void evaluatesModerateNesting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // Each row stays well under the nesting limit yet deep enough to exercise the recursion.
        QTest::newRow("100 brackets")
            << QStringLiteral("[%1sl%2]").arg(QString(100, QLatin1Char('(')), QString(100, QLatin1Char(')')))
            << "3";
        // Unary minus signs cancel in pairs: 100 signs leave 3, and 101 leave -3.
        QTest::newRow("100 minus signs")
            << QStringLiteral("[%1sl]").arg(QString(100, QLatin1Char('-'))) << "3";
        QTest::newRow("101 minus signs")
            << QStringLiteral("[%1sl]").arg(QString(101, QLatin1Char('-'))) << "-3";
        // 100 nots cancel in pairs, so the condition stays 1 (true) and 'a' prints.
        QTest::newRow("100 nots")
            << QStringLiteral("[iif(%1 1, 'a', 'b')]").arg(QStringLiteral("not ").repeated(100)) << "a";
        // sl is 3, and adding 1 two hundred times gives 203.
        QTest::newRow("200 additions")
            << QStringLiteral("[sl%1]").arg(QStringLiteral("+1").repeated(200)) << "203";
    }
    void evaluatesModerateNesting() {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        CompiledText c;
        QString error;
        QVERIFY2(c.compile(text, &error), qPrintable(error));
        // An empty format prints the value in its default form.
        QCOMPARE(c.eval(RowContext(), QString()), printed);
    }

    // usesTotalPages reflects only the text compiled last: recompiling the same object with text
    // that lacks TotalPages clears it.
    void totalPagesIsNoticed() {
        CompiledText c;
        QString error;
        QVERIFY(c.compile(QStringLiteral("共[TotalPages]页"), &error));
        QVERIFY(c.usesTotalPages());
        QVERIFY(c.compile(QStringLiteral("第[Page]页"), &error));
        QVERIFY(!c.usesTotalPages());
    }
};

QTEST_GUILESS_MAIN(TestExpr)
#include "tst_expr.moc"
