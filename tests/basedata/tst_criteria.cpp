// The criteria search form, on its staff configuration: which inputs give
// which condition, every value bound, defaults, and a failed search.
#include "basedata/bmygzl_search.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/searchvalue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

namespace {
// Fills the department table with a root row (pid -1) and two children, and three staff rows
// chosen for the cases below. 0012 is a prefix of 00120, which separates exact from fuzzy
// matching. One name holds a single quote. One sex text extends another. 0012 has no leaving date
// and 0200 has no hire date.
void seed(QSqlDatabase db) {
    Sql::exec(db,
              QStringLiteral("insert into bmfl (id, bm_name, pyjm, pid) values (1, '部门列表', 'BMLB', -1), "
                             "(2, '财务部', 'CWB', 1), (3, '技术部', 'JSB', 1)"));
    // number, name, sex, left, hired, left on
    const QList<QVariantList> staff{{QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("男"), 0,
                                     QStringLiteral("2024-03-01"), QString()},
                                    {QStringLiteral("00120"), QStringLiteral("李四"), QStringLiteral("男士"),
                                     1, QStringLiteral("2023-05-01"), QStringLiteral("2024-06-30")},
                                    {QStringLiteral("0200"), QStringLiteral("张'五"), QStringLiteral("女"), 1,
                                     QString(), QStringLiteral("2023-01-01")}};
    // Each staff row goes through placeholders, so the quote in 张'五 is stored as typed and the
    // empty QStrings land as empty values.
    for (const QVariantList& s : staff)
        Sql::exec(
            db,
            QStringLiteral("insert into bgry (ygbh, ygxm, xb, sflz, lysj, lzsj) values (?, ?, ?, ?, ?, ?)"),
            s);
}

// Reruns the statement the form built, with the parameters it bound, and collects the ygbh column.
// This reads what a search would list without going through the list window.
QStringList numbers(const TCriteriaSearchForm& form) {
    QStringList found;
    QSqlQuery q = Sql::exec(DM->ADOC1(), form.sql(), form.params());
    while (q.next())
        found << q.value(QStringLiteral("ygbh")).toString();
    // Sorting removes any dependence on the database's row order; the expected lists in
    // search_data are written already sorted.
    found.sort();
    return found;
}
} // namespace

class TestCriteria : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test. A fixed clock makes the date defaults checkable: defaults() expects
    // the "to" dates on this day and the "from" dates on 2024-01-01.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 8, 15), QTime(9, 0))); }

    // Each row sets at most one input by object name, picks exact (Opt2) or fuzzy (Opt1), and
    // lists the numbers the search must find among the three seeded rows.
    void search_data() {
        QTest::addColumn<QString>("input"); // objectName of the input set
        QTest::addColumn<QString>("value"); // text, item index, or "from|to" for a date range
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        const QStringList all{QStringLiteral("0012"), QStringLiteral("00120"), QStringLiteral("0200")};
        // With no input set the condition is empty, so every seeded row comes back.
        QTest::newRow("nothing set") << QString() << QString() << false << all;
        QTest::newRow("number exact") << QStringLiteral("Edtygbh") << QStringLiteral("0012") << true
                                      << QStringList{QStringLiteral("0012")};
        // Fuzzy matching looks for the text anywhere, so 0012 also finds 00120; the exact row
        // above finds only 0012.
        QTest::newRow("number fuzzy") << QStringLiteral("Edtygbh") << QStringLiteral("0012") << false
                                      << QStringList{QStringLiteral("0012"), QStringLiteral("00120")};
        // If the underscore were a LIKE wildcard, %0_1% would match 0012 (0, 0, 1). The empty
        // result shows it is escaped and matched literally.
        QTest::newRow("underscore is no wildcard")
            << QStringLiteral("Edtygbh") << QStringLiteral("0_1") << false << QStringList();
        // A lone quote as fuzzy name text finds only 张'五, so the quote is bound as data and does
        // not break the statement.
        QTest::newRow("name with a quote") << QStringLiteral("Edtname") << QStringLiteral("'") << false
                                           << QStringList{QStringLiteral("0200")};
        // Item 1 finds 0012 (男) but not 00120 (男士) although fuzzy is chosen, so sex is compared as
        // a whole value in either mode.
        QTest::newRow("sex exact even when fuzzy") << QStringLiteral("CmbSex") << QStringLiteral("1") << false
                                                   << QStringList{QStringLiteral("0012")};
        // Item 1 finds the row with sflz 0 and item 2 the two rows with sflz 1.
        QTest::newRow("not left") << QStringLiteral("CmbSflz") << QStringLiteral("1") << false
                                  << QStringList{QStringLiteral("0012")};
        QTest::newRow("left") << QStringLiteral("CmbSflz") << QStringLiteral("2") << false
                              << QStringList{QStringLiteral("00120"), QStringLiteral("0200")};
        // Only 0012, hired 2024-03-01, falls in 2024. 00120 was hired in 2023, and 0200 has no
        // hire date.
        QTest::newRow("hired in range")
            << QStringLiteral("Chklysj") << QStringLiteral("2024-01-01|2024-12-31") << false
            << QStringList{QStringLiteral("0012")};
        // A reversed range is not swapped, so nothing lies between the bounds.
        QTest::newRow("from after to")
            << QStringLiteral("Chklysj") << QStringLiteral("2024-12-31|2023-01-01") << false << QStringList();
        // The range covers every stored leaving date, yet 0012's empty leaving date is still left
        // out.
        QTest::newRow("empty leaving date never listed")
            << QStringLiteral("Chklzsj") << QStringLiteral("1900-01-01|2099-12-31") << false
            << QStringList{QStringLiteral("00120"), QStringLiteral("0200")};
    }
    // Builds a fresh database and form per row, sets the match mode, then looks the input name up
    // as a line edit, a combo box and a check box in turn. Whichever kind matches receives the
    // value.
    void search() {
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        TestDb t;
        seed(t.db());
        Tfrmbmygzl_search form;
        findWidget<QRadioButton>(&form, exact ? QStringLiteral("Opt2") : QStringLiteral("Opt1"))
            ->setChecked(true);
        // findChild with an empty name matches any child, so an empty input would set the first
        // line edit. "none" names no widget, so nothing is set.
        if (input.isEmpty()) input = QStringLiteral("none");
        if (auto* edit = form.findChild<QLineEdit*>(input)) edit->setText(value);
        if (auto* box = form.findChild<QComboBox*>(input)) box->setCurrentIndex(value.toInt());
        // A check box turns on a date range. Its two date edits are named DT1_ and DT2_ plus the
        // suffix with its first letter raised, so Chklysj gives DT1_Lysj and DT2_Lysj.
        if (auto* check = form.findChild<QCheckBox*>(input)) {
            check->setChecked(true);
            const QString suffix = input.mid(3); // Chklysj -> lysj
            const QStringList dates = value.split(QLatin1Char('|'));
            form.findChild<QDateEdit*>(QStringLiteral("DT1_") + suffix.left(1).toUpper() + suffix.mid(1))
                ->setDate(Clock::parseDate(dates[0]));
            form.findChild<QDateEdit*>(QStringLiteral("DT2_") + suffix.left(1).toUpper() + suffix.mid(1))
                ->setDate(Clock::parseDate(dates[1]));
        }
        // Every row, even one that finds nothing, must end with the dialog accepted; the rows are
        // then counted by rerunning its statement.
        form.BtnSearchClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(numbers(form), found);
    }

    // Only the condition text is built, so no data is seeded. The name is trimmed and wrapped in %
    // signs, and column names are double-quoted. Conditions join with "and" in the form's order,
    // and parameters follow the placeholders in that order, with dates as yyyy-MM-dd text.
    void conditionInOrder() {
        TestDb t;
        Tfrmbmygzl_search form;
        findWidget<QLineEdit>(&form, QStringLiteral("Edtname"))->setText(QStringLiteral(" 张 "));
        findWidget<QCheckBox>(&form, QStringLiteral("Chklzsj"))->setChecked(true);
        findWidget<QDateEdit>(&form, QStringLiteral("DT1_Lzsj"))->setDate(QDate(2024, 1, 1));
        findWidget<QDateEdit>(&form, QStringLiteral("DT2_Lzsj"))->setDate(QDate(2024, 12, 31));
        QVariantList params;
        QCOMPARE(form.condition(&params),
                 QStringLiteral("\"ygxm\" like ? escape '\\' and \"lzsj\" between ? and ?"));
        QCOMPARE(params, (QVariantList{QStringLiteral("%张%"), QStringLiteral("2024-01-01"),
                                       QStringLiteral("2024-12-31")}));
    }

    // With the clock fixed, fuzzy is the default mode and the "from" dates fall on the first day
    // of the current year. The department combo lists only the two child rows and starts with no
    // text.
    void defaults() {
        TestDb t;
        seed(t.db());
        Tfrmbmygzl_search form;
        QCOMPARE(form.objectName(), QStringLiteral("frmbmygzl_search"));
        QCOMPARE(form.windowTitle(), QStringLiteral("保管人员资料查询"));
        QVERIFY(findWidget<QRadioButton>(&form, QStringLiteral("Opt1"))->isChecked());
        for (const char* from : {"DT1_Lysj", "DT1_Lzsj"})
            QCOMPARE(findWidget<QDateEdit>(&form, QLatin1String(from))->date(), QDate(2024, 1, 1));
        for (const char* to : {"DT2_Lysj", "DT2_Lzsj"})
            QCOMPARE(findWidget<QDateEdit>(&form, QLatin1String(to))->date(), QDate(2024, 8, 15));
        auto* departments = findWidget<QComboBox>(&form, QStringLiteral("Edtgzbm"));
        QCOMPARE(departments->count(), 2);
        QCOMPARE(departments->itemText(0), QStringLiteral("财务部"));
        QVERIFY(departments->currentText().isEmpty());
    }

    // A search that fails shows the error and changes nothing: the dialog
    // stays open and hands the list no statement.
    void failedSearchKeepsTheList() {
        TestDb t;
        // The configuration names a table absent from the test database, so running the search
        // fails.
        TCriteriaSearchForm form({QStringLiteral("f"),
                                  QStringLiteral("f"),
                                  QStringLiteral("no_such_table"),
                                  {{SearchCriterion::Kind::Text, QStringLiteral("Edtx"), QStringLiteral("x"),
                                    QStringLiteral("ygbh")}}});
        findWidget<QLineEdit>(&form, QStringLiteral("Edtx"))->setText(QStringLiteral("1"));
        form.BtnSearchClick();
        // Exactly one message is shown, with the error icon. sql() stays empty, so numbers() or
        // the list would get no statement, and the dialog is rejected rather than accepted.
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(form.sql().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // A number criterion's value goes through its reader: a text the reader
    // refuses is shown naming the field (its blanks left out), the focus on
    // the value, and nothing is searched; a value read is compared.
    void numberCriterion_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        const QString notWhole =
            QStringLiteral("离职栏里输入的数据已经超过整型数据长度！整型数据长度只有10位。");
        // The reader trims " 1 " to 1. With the >= operator chosen, the two rows with sflz 1 are
        // found.
        QTest::newRow("whole number") << " 1 " << QStringList{"00120", "0200"} << QString();
        QTest::newRow("comma") << "1,0" << QStringList() << notWhole;
        QTest::newRow("letters") << "abc" << QStringList() << notWhole;
        // Empty text gets the same text as a non-number rather than a message of its own.
        QTest::newRow("empty, no message of its own") << "" << QStringList() << notWhole;
        // A negative number is refused with its own text, distinct from the one for non-whole
        // input.
        QTest::newRow("sign") << "-1" << QStringList()
                              << QStringLiteral("离职栏里输入的数值不能为负数！请检查。");
    }
    void numberCriterion() {
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        // A number criterion reuses fromName and toName: CmbOp holds the comparison operator and
        // EdtValue the value. valueRefusal is the reader that accepts or refuses the typed text.
        SearchCriterion c{SearchCriterion::Kind::Number, QStringLiteral("Numsflz"),
                          QStringLiteral("离    职"), QStringLiteral("sflz")};
        c.fromName = QStringLiteral("CmbOp");
        c.toName = QStringLiteral("EdtValue");
        c.valueRefusal = SearchValue::reader(SearchValue::Kind::Whole);
        TCriteriaSearchForm form({QStringLiteral("f"), QStringLiteral("f"), QStringLiteral("bgry"), {c}});
        // The form must be the active window, or the focus check below could not pass.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        findWidget<QComboBox>(&form, QStringLiteral("CmbOp"))->setCurrentText(QStringLiteral(">="));
        auto* edit = findWidget<QLineEdit>(&form, QStringLiteral("EdtValue"));
        edit->setText(value);
        form.BtnSearchClick();
        if (message.isEmpty()) {
            QVERIFY(t.messages().messages.isEmpty());
            QCOMPARE(numbers(form), found);
            return;
        }
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        // QTRY_COMPARE retries until focus reaches the edit, in case the focus change waits on the
        // event loop.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QVERIFY(form.sql().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestCriteria)
#include "tst_criteria.moc"
