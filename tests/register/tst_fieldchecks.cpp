// Key filters and exit checks of number edits; custom field captions.
#include "db/sql.h"
#include "fixture.h"
#include "register/fieldchecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace FieldCheck;

// Tests the free functions of FieldCheck on plain widgets. A TestDb is created only where messages
// or captions are read.
class TestFieldChecks : public QObject {
    Q_OBJECT
  private slots:
    // Empty or blank input is rewritten to "0" and accepted. Malformed input is left unchanged and
    // refused.
    void moneyExit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty becomes 0") << ""
                                         << "0" << false;
        QTest::newRow("blanks become 0") << "  "
                                         << "0" << false;
        QTest::newRow("amount") << "12.5"
                                << "12.5" << false;
        QTest::newRow("two points") << "1.2.3"
                                    << "1.2.3" << true;
        QTest::newRow("lone point") << "."
                                    << "." << true;
        QTest::newRow("letters pasted") << "12a"
                                        << "12a" << true;
        // The edit takes what Money takes, the whole 64-bit range, no more.
        QTest::newRow("largest amount") << "922337203685477.5807"
                                        << "922337203685477.5807" << false;
        // The digits of the largest amount are those of 2^63 − 1 with four after the point. One
        // unit more falls outside the range and is refused.
        QTest::newRow("beyond the range") << "922337203685477.5808"
                                          << "922337203685477.5808" << true;
    }
    void moneyExit() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(bool, refused);
        TestDb t;
        QLineEdit edit;
        edit.setText(typed);
        // CheckMoneyEdit returns true when it accepts the text.
        QCOMPARE(CheckMoneyEdit(&edit), !refused);
        QCOMPARE(edit.text(), after);
        if (refused) {
            QCOMPARE(t.messages().lastText(), QStringLiteral("输入的不是货币型数据！请检查。"));
            QCOMPARE(t.messages().last().icon, MsgIcon::Error);
            QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        } else {
            // Accepted input shows no message at all, not even a notice about rewriting empty
            // input.
            QVERIFY(t.messages().messages.isEmpty());
        }
    }

    void rateExitHasItsOwnMessage() {
        TestDb t;
        QLineEdit edit(QStringLiteral("5..1"));
        // Two points are refused just as with money, but the message is the rate check's own.
        QVERIFY(!CheckRateEdit(&edit));
        QCOMPARE(t.messages().lastText(), QStringLiteral("输入的数据不合法！请检查。"));
    }

    void intExit_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refused");
        // The enum values go into an int column and are cast back in the test.
        const int one = int(IntDefault::One), zeroValue = int(IntDefault::OneIfZeroValue),
                  zero = int(IntDefault::Zero);
        QTest::newRow("one: 0 becomes 1") << one << "0"
                                          << "1" << false;
        QTest::newRow("one: empty becomes 1") << one << ""
                                              << "1" << false;
        // With One, "00" stays unchanged while "0" becomes "1". That default compares the text
        // itself, not its numeric value.
        QTest::newRow("one: 00 stays") << one << "00"
                                       << "00" << false;
        // OneIfZeroValue looks at the value, so "00", which is zero, becomes "1".
        QTest::newRow("zero value: 00 becomes 1") << zeroValue << "00"
                                                  << "1" << false;
        QTest::newRow("zero: empty becomes 0") << zero << ""
                                               << "0" << false;
        QTest::newRow("zero: 0 stays 0") << zero << "0"
                                         << "0" << false;
        // Eleven digits go past the ten-digit limit named in the message. The text is kept and the
        // edit refused.
        QTest::newRow("eleven digits") << one << "12345678901"
                                       << "12345678901" << true;
    }
    void intExit() {
        QFETCH(int, variant);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(bool, refused);
        TestDb t;
        QLineEdit edit(typed);
        QCOMPARE(CheckIntEdit(&edit, IntDefault(variant)), !refused);
        QCOMPARE(edit.text(), after);
        if (refused)
            QCOMPARE(t.messages().lastText(),
                     QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));
    }

    void keyFilterDropsOtherKeys() {
        QLineEdit money, count;
        installKeyFilter(&money, Keys::DigitsAndPoint);
        installKeyFilter(&count, Keys::Digits);
        // The letters and the '-' are dropped. "1a.5-" keeps "1.5" under DigitsAndPoint, and
        // "1a.5" keeps "15" under Digits.
        QTest::keyClicks(&money, QStringLiteral("1a.5-"));
        QTest::keyClicks(&count, QStringLiteral("1a.5"));
        QCOMPARE(money.text(), QStringLiteral("1.5"));
        QCOMPARE(count.text(), QStringLiteral("15"));
        // Editing keys are not filtered, so Backspace still deletes.
        QTest::keyClick(&count, Qt::Key_Backspace);
        QCOMPARE(count.text(), QStringLiteral("1"));
    }

    // A caption set in zdsz replaces the label text, and an empty caption gives an empty label.
    // The field left unchanged also gets a caption different from the label's starting text, so
    // all three labels are written.
    void customCaptions() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE zdsz SET new_name='颜色' WHERE zd='zdylb1'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE zdsz SET new_name='' WHERE zd='zdywb2'"));
        QWidget form;
        auto* l1 = new QLabel(QStringLiteral("列表项一"), &form);
        l1->setObjectName(QStringLiteral("lblzdylb1"));
        auto* l2 = new QLabel(QStringLiteral("文本项二"), &form);
        l2->setObjectName(QStringLiteral("lblzdywb2"));
        auto* l3 = new QLabel(QStringLiteral("数字项一"), &form);
        l3->setObjectName(QStringLiteral("lblzdysz1"));
        // Maps each field key (zdsz.zd) to the object name of its label on the form.
        LoadCustomFieldNames(&form, {{QStringLiteral("zdylb1"), QStringLiteral("lblzdylb1")},
                                     {QStringLiteral("zdywb2"), QStringLiteral("lblzdywb2")},
                                     {QStringLiteral("zdysz1"), QStringLiteral("lblzdysz1")}});
        QCOMPARE(l1->text(), QStringLiteral("颜色"));
        QCOMPARE(l2->text(), QString());
        QCOMPARE(l3->text(), QStringLiteral("自定义数字一"));
    }
};

// Creates the application object and runs the test slots.
QTEST_MAIN(TestFieldChecks)
#include "tst_fieldchecks.moc"
