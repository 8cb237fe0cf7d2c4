// The expression language of report templates: values, operators,
// functions, display formats and parse errors.
#include "reports/reportexpr.h"

#include <QTest>

namespace {
// Fields of one row; aggregates are not used here.
class RowContext : public ExprContext {
  public:
    RptValue field(const QString& source, const QString& name) const override {
        if (!source.isEmpty() && source.compare(QLatin1String("other"), Qt::CaseInsensitive) != 0) return {};
        const QString key = source.isEmpty() ? name.toLower() : QStringLiteral("other.") + name.toLower();
        return row.contains(key) ? RptValue::fromVariant(row.value(key)) : RptValue();
    }
    RptValue variable(ExprVar v) const override {
        return v == ExprVar::Page ? RptValue::number(Money::fromInt(3)) : RptValue::number(Money::fromInt(7));
    }
    RptValue aggregate(Aggregate, const Expr*) const override { return {}; }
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
        QTest::newRow("arithmetic in decimals") << "[sl * dj]"
                                                << "###0.00"
                                                << "3703.50";
        QTest::newRow("division") << "[10 / 4]"
                                  << ""
                                  << "2.5";
        QTest::newRow("division by zero prints empty") << "<[1 / 0]>"
                                                       << ""
                                                       << "<>";
        QTest::newRow("precedence") << "[1 + 2 * 3 - -1]"
                                    << ""
                                    << "8";
        QTest::newRow("text concatenation") << "[zcmc + '(' + sl + ')']"
                                            << ""
                                            << "电脑(3)";
        QTest::newRow("comparison numeric") << "[iif(dj > 999, '贵', '廉')]"
                                            << ""
                                            << "贵";
        QTest::newRow("comparison text") << "[iif(zcmc = '电脑', 'Y', 'N')]"
                                         << ""
                                         << "Y";
        QTest::newRow("and or not") << "[iif(not (sl = 3) or sl <> 3 and 1, 'a', 'b')]"
                                    << ""
                                    << "b";
        QTest::newRow("format function") << "[format(dj, '#,##0.00')]"
                                         << ""
                                         << "1,234.50";
        QTest::newRow("date format") << "[gzrq]"
                                     << "yyyy年MM月dd日"
                                     << "2024年03月05日";
        QTest::newRow("number format rounds") << "[2.345]"
                                              << "###0.00"
                                              << "2.35";
        QTest::newRow("optional decimals") << "[yz]"
                                           << "0.##"
                                           << "2.5";
        QTest::newRow("format with text around") << "[dj]"
                                                 << "¥###0.00元"
                                                 << "¥1234.50元";
        QTest::newRow("round") << "[round(2.5)]"
                               << ""
                               << "3";
        QTest::newRow("page variables") << "第[Page]页 共[TotalPages]页"
                                        << ""
                                        << "第3页 共7页";
        QTest::newRow("bracket inside a string") << "[iif(1, ']', '[')]"
                                                 << ""
                                                 << "]";
        QTest::newRow("double quotes") << "[\"文字\"]"
                                       << ""
                                       << "文字";
    }
    void evaluates() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, printed);
        CompiledText c;
        QString error;
        QVERIFY2(c.compile(text, &error), qPrintable(error));
        QCOMPARE(c.eval(RowContext(), format), printed);
    }

    void rejects_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("open bracket") << "合计[sum(x)";
        QTest::newRow("unknown function") << "[system('ls')]";
        QTest::newRow("incomplete") << "[1 +]";
        QTest::newRow("unbalanced parenthesis") << "[(1 + 2]";
        QTest::newRow("open quote") << "['abc]";
        QTest::newRow("wrong argument count") << "[iif(1, 2)]";
        QTest::newRow("stray character") << "[a ; b]";
    }
    void rejects() {
        QFETCH(QString, text);
        CompiledText c;
        QString error;
        QVERIFY(!c.compile(text, &error));
        QVERIFY(!error.isEmpty());
    }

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
