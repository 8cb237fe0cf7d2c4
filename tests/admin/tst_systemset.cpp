// System parameters: the three pages, their checks and their saves.
#include "admin/systemset.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

class TestSystemSet : public QObject {
    Q_OBJECT

    static QVariant stored(QSqlDatabase db, const QString& column) {
        // Reads one column of baseset through Sql::scalar. The column name goes through Sql::ident
        // before it is placed in the query text. There is no WHERE clause, so these tests treat
        // baseset as a single settings row.
        return Sql::scalar(db, QStringLiteral("SELECT %1 FROM baseset").arg(Sql::ident(column)));
    }
    // Looks up a line edit on the form by object name with the fixture's findWidget. Names are
    // plain Latin-1 object names, converted here so each call can pass a string literal.
    static QLineEdit* edit(Tfrmsystemset& f, const char* name) {
        return findWidget<QLineEdit>(&f, QString::fromLatin1(name));
    }

  private slots:
    // Showing the form loads the fixture's starting values. Later tests compare against these
    // values to prove that a refused or other-page save left them alone: softname, zcid_mid 00000,
    // wpid_length 4.
    void formShowsTheStoredParameters() {
        TestDb t;
        Tfrmsystemset f;
        f.show();
        QCOMPARE(edit(f, "Edtsoftname")->text(), QStringLiteral("珂渝固定资产管理系统"));
        QCOMPARE(edit(f, "Edtzcid_first")->text(), QStringLiteral("ZC"));
        QCOMPARE(edit(f, "Edtzcid_mid")->text(), QStringLiteral("00000"));
        QCOMPARE(edit(f, "Edtrz_num")->text(), QStringLiteral("1000"));
        QCOMPARE(edit(f, "wpid_len_Edt")->text(), QStringLiteral("4"));
        QVERIFY(findWidget<QCheckBox>(&f, QStringLiteral("CheckBox1"))->isChecked());
        QVERIFY(findWidget<QCheckBox>(&f, QStringLiteral("ChkRz_Alert"))->isChecked());
    }

    // These rows go straight to SystemSet::checkUsage with no form or database. An empty message
    // and control mean the input is accepted. When refused, control is the object name of the edit
    // to blame.
    void usageChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        // A name of only blanks and a tab counts as empty. It is refused before the number is
        // looked at, even though "10" would pass.
        QTest::newRow("blank name") << " \t" << true << "10"
                                    << "软件名称不能为空！"
                                    << "Edtsoftname";
        QTest::newRow("alert without number") << "资产" << true << " "
                                              << "系统日志提醒数量不能为空！"
                                              << "Edtrz_num";
        // "000" is not empty, so it reaches the zero check and gets the zero message rather than
        // the empty one.
        QTest::newRow("alert of zero") << "资产" << true << "000"
                                       << "系统日志提醒数量不能为零！"
                                       << "Edtrz_num";
        // With the alert off, a count of 0 is accepted. The count is only checked while the alert
        // is on.
        QTest::newRow("no alert, zero saved") << "资产" << false << "0"
                                              << ""
                                              << "";
        QTest::newRow("valid") << "资产" << true << "999999999"
                               << ""
                               << "";
    }
    void usageChecks() {
        QFETCH(QString, name);
        QFETCH(bool, alert);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QString, control);
        // The second member is false in every row, so these rows never vary it.
        const auto p = SystemSet::checkUsage({name, false, alert, number});
        // An absent result means accepted. Mapping it to an empty QString lets the accepted rows
        // compare equal to their empty message and control.
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->control : QString(), control);
        if (p) QCOMPARE(p->caption, QStringLiteral("提醒"));
    }

    // BitBtn5 saves only the usage page. The rule prefix and the item width typed on other pages
    // must stay at the fixture values ZC and 4. The caption is built from the trimmed soft name,
    // four spaces and gs_name in brackets: " 资产管理 " with gs_name 重庆珂渝 gives "资产管理    [重庆珂渝]".
    void savingUsageSetsTheCaptionAtOnce() {
        TestDb t;
        // gs_name is set before the form is built, so the caption sent after the save carries it.
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET gs_name='重庆珂渝'"));
        Tfrmsystemset f;
        // The spy is attached before show(), so any signal sent while loading would also count.
        // The count of 1 below therefore means only the save sent it.
        QSignalSpy caption(&f, &Tfrmsystemset::mainCaptionChanged);
        f.show();
        edit(f, "Edtsoftname")->setText(QStringLiteral(" 资产管理 "));
        findWidget<QCheckBox>(&f, QStringLiteral("CheckBox1"))->setChecked(false);
        findWidget<QCheckBox>(&f, QStringLiteral("ChkRz_Alert"))->setChecked(false);
        // Zero is accepted here because the alert box was just unchecked, matching the "no alert,
        // zero saved" row.
        edit(f, "Edtrz_num")->setText(QStringLiteral("0"));
        edit(f, "Edtzcid_first")->setText(QStringLiteral("XX")); // another page: not saved
        edit(f, "wpid_len_Edt")->setText(QStringLiteral("7"));
        findWidget<QPushButton>(&f, QStringLiteral("BitBtn5"))->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("系统使用参数保存成功！"));
        QCOMPARE(caption.count(), 1);
        QCOMPARE(caption.first().first().toString(), QStringLiteral("资产管理    [重庆珂渝]"));
        QCOMPARE(stored(t.db(), QStringLiteral("softname")).toString(), QStringLiteral("资产管理"));
        QCOMPARE(stored(t.db(), QStringLiteral("back_hint")).toInt(), 0);
        QCOMPARE(stored(t.db(), QStringLiteral("rz_alert")).toInt(), 0);
        QCOMPARE(stored(t.db(), QStringLiteral("rz_alert_num")).toInt(), 0);
        QCOMPARE(stored(t.db(), QStringLiteral("zcid_first")).toString(), QStringLiteral("ZC"));
        QCOMPARE(stored(t.db(), QStringLiteral("wpid_length")).toInt(), 4);
    }

    // Calls the slot directly instead of clicking. A refusal must show exactly one message, send
    // no caption signal and leave softname as loaded.
    void refusalShowsTheMessageAndSavesNothing() {
        TestDb t;
        Tfrmsystemset f;
        QSignalSpy caption(&f, &Tfrmsystemset::mainCaptionChanged);
        f.show();
        edit(f, "Edtsoftname")->setText(QString());
        f.BitBtn5Click();
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().last().text, QStringLiteral("软件名称不能为空！"));
        QCOMPARE(caption.count(), 0);
        QCOMPARE(stored(t.db(), QStringLiteral("softname")).toString(),
                 QStringLiteral("珂渝固定资产管理系统"));
    }

    // The number edits filter input as it arrives. Typed "1a-2" keeps only its digits, "12". An
    // insert that contains any non-digit is dropped whole. A run of 20 digits is too long for a
    // count and is dropped, leaving the edit empty. When editing ends, an empty Edtrz_num refills
    // with 10 and an empty gysid_len_Edt with 1.
    void numberEditsTakeDigitsOnlyAndRefill() {
        TestDb t;
        Tfrmsystemset f;
        f.show();
        QLineEdit* num = edit(f, "Edtrz_num");
        num->clear();
        QTest::keyClicks(num, QStringLiteral("1a-2"));
        QCOMPARE(num->text(), QStringLiteral("12"));
        num->insert(QStringLiteral("x3")); // a paste of text with a letter is refused whole
        QCOMPARE(num->text(), QStringLiteral("12"));
        num->clear();
        num->insert(QStringLiteral("12345678901234567890")); // too many digits to be a count
        QCOMPARE(num->text(), QString());
        emit num->editingFinished();
        QCOMPARE(num->text(), QStringLiteral("10"));
        QLineEdit* width = edit(f, "gysid_len_Edt");
        width->clear();
        emit width->editingFinished();
        QCOMPARE(width->text(), QStringLiteral("1"));
        QLineEdit* mid = edit(f, "Edtzcid_mid");
        mid->clear();
        // Full-width digits are refused just like letters, so the edit stays empty.
        mid->insert(QStringLiteral("００1")); // full-width digits are not digits here
        QCOMPARE(mid->text(), QString());
        mid->insert(QString(17, QLatin1Char('1'))); // the length is checked on saving
        QCOMPARE(mid->text().size(), 17);
    }

    // The middle segment must be non-blank and at most 16 characters: two blanks count as empty,
    // 16 zeros pass, 17 are refused. A quote is refused in the prefix or the suffix. Both of those
    // may be empty.
    void codeRule_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty middle") << "ZC"
                                      << "  "
                                      << ""
                                      << "中间变化号码段不能为空，请填写变化号码段！";
        QTest::newRow("16 digits") << "ZC" << QString(16, QLatin1Char('0')) << ""
                                   << "";
        QTest::newRow("17 digits") << "ZC" << QString(17, QLatin1Char('0')) << ""
                                   << "中间变化号码段最多只能有16位！";
        QTest::newRow("quote in prefix") << "Z'C"
                                         << "0000"
                                         << ""
                                         << "编号前缀中不能出现引号！";
        QTest::newRow("quote in suffix") << ""
                                         << "0000"
                                         << "A'"
                                         << "编号后缀中不能出现引号！";
        QTest::newRow("empty prefix and suffix") << ""
                                                 << "0000"
                                                 << ""
                                                 << "";
    }
    // Clicks BitBtn3, which saves only the code-rule page; the soft name typed here must not be
    // stored. Refusals on this page use the caption 提示, not the 提醒 used by the usage and width
    // pages. A refused save leaves zcid_mid at 00000.
    void codeRule() {
        QFETCH(QString, first);
        QFETCH(QString, mid);
        QFETCH(QString, last);
        QFETCH(QString, message);
        TestDb t;
        Tfrmsystemset f;
        f.show();
        edit(f, "Edtzcid_first")->setText(first);
        edit(f, "Edtzcid_mid")->setText(mid);
        edit(f, "Edtzcid_last")->setText(last);
        edit(f, "Edtsoftname")->setText(QStringLiteral("另一个名字")); // another page: not saved
        findWidget<QPushButton>(&f, QStringLiteral("BitBtn3"))->click();
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().lastText(), message);
            QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
            QCOMPARE(stored(t.db(), QStringLiteral("zcid_mid")).toString(), QStringLiteral("00000"));
            return;
        }
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产编号规则参数保存成功！"));
        QCOMPARE(stored(t.db(), QStringLiteral("zcid_first")).toString(), first);
        // The middle segment is stored trimmed, while prefix and suffix are compared as typed. The
        // accepted rows hold no blanks, so trimming changes nothing for them.
        QCOMPARE(stored(t.db(), QStringLiteral("zcid_mid")).toString(), Text::trim(mid));
        QCOMPARE(stored(t.db(), QStringLiteral("zcid_last")).toString(), last);
        QCOMPARE(stored(t.db(), QStringLiteral("softname")).toString(),
                 QStringLiteral("珂渝固定资产管理系统"));
    }

    // Each width must be from 1 to 10, and the checks run item, then staff, then supplier. "item
    // zero" also carries an invalid staff width of 11 but reports only the item message. "staff
    // zero" reports staff although supplier is also 0. 999999999 is refused as too large, and an
    // empty supplier width is reported as zero.
    void widths_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten each") << "10"
                                  << "10"
                                  << "10"
                                  << "";
        QTest::newRow("item zero") << "0"
                                   << "11"
                                   << "0"
                                   << "低值易耗品编号位数不能为零！";
        QTest::newRow("item eleven") << "11"
                                     << "0"
                                     << "0"
                                     << "低值易耗品编号位数最多只能为10位！";
        QTest::newRow("staff zero") << "3"
                                    << "0"
                                    << "0"
                                    << "保管人员编号位数不能为零！";
        QTest::newRow("staff nine digits") << "3"
                                           << "999999999"
                                           << "1"
                                           << "保管人员编号位数最多只能为10位！";
        QTest::newRow("supplier eleven") << "3"
                                         << "3"
                                         << "11"
                                         << "供应商编号位数最多只能为10位！";
        QTest::newRow("supplier empty") << "3"
                                        << "3"
                                        << ""
                                        << "供应商编号位数不能为零！";
    }
    // Calls BitBtn7Click directly. Any refusal keeps wpid_length at 4 and uses the caption 提醒. The
    // one accepted row stores 10 in all three width columns.
    void widths() {
        QFETCH(QString, item);
        QFETCH(QString, staff);
        QFETCH(QString, supplier);
        QFETCH(QString, message);
        TestDb t;
        Tfrmsystemset f;
        f.show();
        edit(f, "wpid_len_Edt")->setText(item);
        edit(f, "ygid_len_Edt")->setText(staff);
        edit(f, "gysid_len_Edt")->setText(supplier);
        f.BitBtn7Click();
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().lastText(), message);
            QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
            QCOMPARE(stored(t.db(), QStringLiteral("wpid_length")).toInt(), 4);
            return;
        }
        QCOMPARE(t.messages().lastText(), QStringLiteral("其它编号规则参数保存成功！"));
        QCOMPARE(stored(t.db(), QStringLiteral("wpid_length")).toInt(), 10);
        QCOMPARE(stored(t.db(), QStringLiteral("ygid_length")).toInt(), 10);
        QCOMPARE(stored(t.db(), QStringLiteral("gysid_length")).toInt(), 10);
    }
};

QTEST_MAIN(TestSystemSet)
#include "tst_systemset.moc"
