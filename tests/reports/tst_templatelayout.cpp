// Every shipped template laid out over the largest values a register of a
// million assets holds (counts and line numbers to 1,000,000, amounts near
// 10^12 with two decimals, long codes): no laid-out text may be wider than
// its box, where the printout would cut it, and nothing may lie outside its
// paper's margins. Numbers and codes too wide for their cell are printed
// smaller, never cut.
#include "db/money.h"
#include "db/schema.h"
#include "reports/report.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"
#include "reporttests.h"

#include <QRegularExpression>

using namespace TemplateRegistry;

namespace {

const QString LongCode = QStringLiteral("ZC-20261231-000000000001");
const QString LargestAmount = QStringLiteral("999999999999.99");

Schema::ColType fieldType(const QString& field) {
    for (const auto* tables : {&Schema::mainTables(), &Schema::scratchTables()})
        for (const Schema::Table& t : *tables)
            for (const Schema::Column& c : t.columns)
                if (c.name.compare(field, Qt::CaseInsensitive) == 0) return c.type;
    return Schema::ColType::Text;
}

// The widest value of a field; `small` gives the value of a row of a
// million whose sums stay near 10^12.
QVariant widest(const QString& field, bool small) {
    using T = Schema::ColType;
    switch (fieldType(field)) {
    case T::Money:
        return QVariant::fromValue(Money::fromText(small ? QStringLiteral("999999.99") : LargestAmount));
    case T::Integer:
    case T::AutoId:
        return small ? 1 : 1000000;
    case T::Bool:
        return 1;
    case T::Date:
        return QStringLiteral("2026-12-31");
    case T::DateTime:
        return QStringLiteral("2026-12-31 23:59:59");
    case T::Blob:
        return QVariant();
    case T::Text:
        break;
    }
    return Schema::isCodeColumn(field) ? QVariant(LongCode) : QVariant(QStringLiteral("测试"));
}

// The same row again and again, as many times as asked.
class RepeatedRow : public ReportDataSource {
  public:
    RepeatedRow(const QStringList& fields, int rows) : m_fields(fields), m_rows(rows) {
        for (const QString& f : fields)
            m_values << widest(f, rows > 2);
    }
    int rowCount() const override { return m_rows; }
    int fieldIndex(const QString& name) const override {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QVariant value(int row, int field) const override {
        // A second row of nothing keeps the sums of two rows at the largest value.
        if (m_rows == 2 && row == 1 && m_values[field].metaType() != QMetaType::fromType<QString>())
            return QVariant(m_values[field].metaType());
        return m_values[field];
    }
    bool anyThread() const override { return true; }

  private:
    QStringList m_fields;
    QVector<QVariant> m_values;
    int m_rows;
};

// What the program writes into the memos it fills, at its widest.
QString programText(const QString& memo) {
    static const QRegularExpression amount(QStringLiteral("^Meo_(yfje|yf|wfje|ytje|yt|wtje)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("^Meo_(rkdh|ckdh|pddh|ghdh)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (amount.match(memo).hasMatch()) return LargestAmount;
    if (number.match(memo).hasMatch()) return LongCode;
    if (memo.compare(QStringLiteral("Meo_hj"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("合计：共1000000项");
    return QStringLiteral("测试单位");
}

Report loadShipped(const QString& name, int rows) {
    Report r;
    QFile f(resourcePath(name));
    QString why;
    if (!f.open(QIODevice::ReadOnly) || !r.loadData(f.readAll(), &why)) qFatal("%s", qPrintable(name));
    const Catalogue* c = catalogue(name);
    for (const Source& s : c->sources)
        r.setDataSource(s.name, std::make_shared<RepeatedRow>(s.fields, rows));
    for (const QString& memo : c->memos)
        r.setText(memo, programText(memo));
    return r;
}

bool readsField(const QString& name, const char* text) {
    QFile f(resourcePath(name));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

} // namespace

class TestTemplateLayout : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        initShippedTemplates();
        installReportFontSubstitutions();
    }

    void largestValuesFit_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : shipped())
            QTest::newRow(qPrintable(name)) << name;
    }
    // Two rows: the largest values and a row of zeros, so that every sum
    // is the largest amount too.
    void largestValuesFit() {
        QFETCH(QString, name);
        const PreparedReport p = loadShipped(name, 2).prepare();
        QVERIFY(p.pageCount() > 0);
        QStringList cut;
        for (int i = 0; i < p.pageCount(); ++i)
            cut << textsWiderThanTheirBox(p, i);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // On its own paper a template prints at its size, inside the margins.
        QCOMPARE(p.scale, 1.0);
        for (int i = 0; i < p.pageCount(); ++i)
            for (const PreparedItem& it : p.page(i).items)
                QVERIFY2(within(p.pageSetup.printable(), it.rect), qPrintable(it.object->name));
        // An original value printed, or summed, is there whole.
        if (readsField(name, "yz]") || readsField(name, "yz)]")) QVERIFY(allTexts(p).contains(LargestAmount));
    }

    void millionLinesFit_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : shipped())
            if (readsField(name, "[Line]")) QTest::newRow(qPrintable(name)) << name;
    }
    // A million rows: the last line number and the totals of the last page.
    void millionLinesFit() {
        QFETCH(QString, name);
        const PreparedReport p = loadShipped(name, 1000000).prepare();
        const int last = p.pageCount() - 1;
        QVERIFY(last > 0);
        const QStringList cut = textsWiderThanTheirBox(p, 0) + textsWiderThanTheirBox(p, last);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QVERIFY(p.texts(last).contains(QStringLiteral("1000000")));
    }

    // A number or code too wide for its cell is printed smaller, whole;
    // other text is left to the template (wrapped or cut as designed).
    void wideNumbersShrinkToFit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("amount") << LargestAmount << true;
        QTest::newRow("code") << LongCode << true;
        QTest::newRow("yuan") << QStringLiteral("￥999999999999.99") << true;
        QTest::newRow("fits") << QStringLiteral("12.50") << false;
        QTest::newRow("words") << QStringLiteral("a long sentence of words") << false;
        QTest::newRow("chinese") << QStringLiteral("一二三四五六七八九十一二三四五") << false;
    }
    void wideNumbersShrinkToFit() {
        QFETCH(QString, text);
        QFETCH(bool, shrinks);
        Report r;
        QString why;
        QVERIFY2(r.loadData(R"(<report><band type="title" height="6">
            <memo name="Narrow" x="0" y="0" w="14" h="6" size="9" align="right"></memo>
            <memo name="Wrapped" x="20" y="0" w="14" h="6" size="9" wrap="true"></memo>
            <memo name="Turned" x="40" y="0" w="6" h="14" size="9" rotation="90"></memo>
            </band></report>)",
                            &why),
                 qPrintable(why));
        r.setText(QStringLiteral("Narrow"), text);
        r.setText(QStringLiteral("Wrapped"), text);
        r.setText(QStringLiteral("Turned"), text);
        const PreparedReport p = r.prepare();
        for (const QString& memo :
             {QStringLiteral("Narrow"), QStringLiteral("Wrapped"), QStringLiteral("Turned")}) {
            const PreparedItem it = p.items(0, memo).front();
            QCOMPARE(it.text, text);
            QCOMPARE(it.fontSize > 0, shrinks);
            if (shrinks) QVERIFY(it.fontSize < 9);
        }
        if (shrinks) QCOMPARE(textsWiderThanTheirBox(p, 0), QStringList());
    }
};

QTEST_MAIN(TestTemplateLayout)
#include "tst_templatelayout.moc"
