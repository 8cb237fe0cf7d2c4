// ID-card number decoding, the region table and the lookup form.
#include "utilities/idcard.h"
#include "utilities/idcardsearch.h"
#include "fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>

// Checks ID-number check characters and parsing, the region-code table read from GBK text files,
// and the lookup form's fields and messages.
class TestIdCard : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a region file in GBK, as the program reads it.
    QString regionFile(const QString& name, const QStringList& lines) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        QStringEncoder gbk("GBK");
        // The lines are joined with newlines, get a final newline and are encoded as GBK, so the
        // loader reads the same byte encoding as the program's files rather than UTF-8.
        f.write(gbk.encode(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
        return path;
    }

    QString field(QWidget* form, const char* name) {
        return findWidget<QLineEdit>(form, QString::fromLatin1(name))->text();
    }

  private slots:
    // An expected check of a single space means IDCheckChar refused the input: a number of 15
    // characters, or a letter among the first 17 characters.
    void checkCharacter_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("check");
        QTest::newRow("X") << "11010519491231002X"
                           << "X";
        QTest::newRow("digit") << "440524188001010014"
                               << "4";
        QTest::newRow("wrong length") << "110105491231002"
                                      << " ";
        QTest::newRow("letter inside") << "1101051949123100AX"
                                       << " ";
    }
    void checkCharacter() {
        QFETCH(QString, number);
        QFETCH(QString, check);
        QCOMPARE(QString(IDCheckChar(number)), check);
    }

    // kind is 1 for 18 characters and 0 for 15; sex is 1 for an odd sequence digit and 2 for an
    // even one; check is 2 for a verified check character and 0 for 15-character numbers, which
    // have none.
    void parse_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("check");
        QTest::newRow("18, check X, even sequence")
            << "11010519491231002X" << true << 1 << QDate(1949, 12, 31) << 2 << 2;
        // A lower-case x is accepted as the check character as well.
        QTest::newRow("18, small x") << "11010519491231002x" << true << 1 << QDate(1949, 12, 31) << 2 << 2;
        QTest::newRow("18, odd sequence") << "440524188001010014" << true << 1 << QDate(1880, 1, 1) << 1 << 2;
        QTest::newRow("18, wrong check") << "110105194912310021" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("18, X inside") << "1101051949123100X2" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("18, no such date") << "110105194913310020" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("15, even sequence") << "110105491231002" << true << 0 << QDate(1949, 12, 31) << 2 << 0;
        // A 15-character number has a two-digit year read as 19xx: 04 gives 1904, a leap year, so
        // 29 February is valid, while 01 gives 1901, which has no 29 February.
        QTest::newRow("15, 29 Feb leap year")
            << "110105040229001" << true << 0 << QDate(1904, 2, 29) << 1 << 0;
        QTest::newRow("15, 29 Feb common year") << "110105010229001" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("15, X") << "11010549123100X" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("16 characters") << "1101054912310021" << false << 0 << QDate() << 0 << 0;
        // Leading spaces are not trimmed, so this 16-character string is refused.
        QTest::newRow("not trimmed") << " 110105491231002" << false << 0 << QDate() << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << QDate() << 0 << 0;
    }
    void parse() {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        TIDNumInfo info;
        QCOMPARE(ParseIDNum(number, info), valid);
        // Rows expected to be invalid fill the other columns with placeholders, so these are only
        // checked for valid rows.
        if (!valid) return;
        QFETCH(int, kind);
        QFETCH(QDate, birthday);
        QFETCH(int, sex);
        QFETCH(int, check);
        QCOMPARE(int(info.kind), kind);
        // For both lengths the region code is the first six characters.
        QCOMPARE(info.regionCode, number.left(6));
        QCOMPARE(info.birthday, birthday);
        QCOMPARE(int(info.sex), sex);
        QCOMPARE(int(info.check), check);
    }

    // SplitStr returns the number of pieces and keeps empty ones: n separators give n+1 pieces, so
    // ',,' gives three empty strings, while an empty text gives no pieces at all.
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("two") << "110000,北京市" << QStringList{"110000", "北京市"};
        QTest::newRow("trailing separator") << "110000,北京市," << QStringList{"110000", "北京市", ""};
        QTest::newRow("separators only") << ",," << QStringList{"", "", ""};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        TStrArray out;
        QCOMPARE(SplitStr(text, QLatin1Char(','), out), pieces.size());
        QCOMPARE(out, pieces);
    }

    // A name joins the province, city and district entries. The groups 110100 and 110200 are left
    // out, a code ending in 00 or 0000 is named once, and a missing district or city falls back to
    // the shorter name. A province code of 10 or less, letters or fewer than six characters give
    // an empty name even when the table holds that code.
    void regionName_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("province, city, district") << "410102"
                                                  << "河南省郑州市中原区";
        QTest::newRow("municipality group left out") << "110101"
                                                     << "北京市东城区";
        QTest::newRow("county group left out") << "110228"
                                               << "北京市密云县";
        QTest::newRow("unknown district") << "410199"
                                          << "河南省郑州市";
        QTest::newRow("unknown city: province alone") << "419901"
                                                      << "河南省";
        QTest::newRow("city's own code named once") << "410100"
                                                    << "河南省郑州市";
        QTest::newRow("province's own code named once") << "410000"
                                                        << "河南省";
        QTest::newRow("unknown province") << "420101"
                                          << "";
        QTest::newRow("province 10 or below") << "100101"
                                              << "";
        QTest::newRow("not digits") << "41010A"
                                    << "";
        QTest::newRow("short") << "41010"
                               << "";
    }
    void regionName() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // The file mixes a comment, a blank line, a five-character code, a code with letters, an
        // empty name and a trailing separator with well-formed lines, and the loader must keep
        // exactly ten entries.
        const QString file =
            regionFile(QStringLiteral("regions.dat"),
                       {"# comment", "", "100000,测试", "100101,测试区", "110000,北京市", "110100,市辖区",
                        "110101,东城区", "110200,县", "110228,密云县", "120000,天津市,", "12345,短",
                        "1200AB,字母", "120100,", "410000,河南省", "410100,郑州市", "410102,中原区"});
        TRegionCodeTransArray table;
        QVERIFY(LoadRegionCodeFile(file, table));
        QCOMPARE(table.size(), 10);
        QCOMPARE(RegionCodeToName(code, table), name);
    }

    void unsortedFileMissesEntries() {
        const QString file =
            regionFile(QStringLiteral("unsorted.dat"), {"410000,河南省", "110000,北京市", "120000,天津市"});
        TRegionCodeTransArray table;
        QVERIFY(LoadRegionCodeFile(file, table));
        // Lookups depend on ascending code order: in this unsorted file 120000 is still found, but
        // 410000, which is listed first, is not.
        QCOMPARE(FindRegionName(QStringLiteral("120000"), table), QStringLiteral("天津市"));
        QCOMPARE(FindRegionName(QStringLiteral("410000"), table), QString());
    }

    void missingOrEmptyFileReadsNothing() {
        TRegionCodeTransArray table;
        // A missing file and a file with no usable line both make the loader return false and
        // leave the table empty.
        QVERIFY(!LoadRegionCodeFile(m_dir.filePath(QStringLiteral("none.dat")), table));
        QVERIFY(!LoadRegionCodeFile(regionFile(QStringLiteral("bad.dat"), {"# only", "x,y"}), table));
        QVERIFY(table.isEmpty());
    }

    void compiledInTableIsSortedAndComplete() {
        TRegionCodeTransArray table;
        // The built-in table must load from RegionCodeResource, hold more than 3000 entries and be
        // in the ascending order that lookups depend on.
        QVERIFY(LoadRegionCodeFile(QString::fromLatin1(RegionCodeResource), table));
        QVERIFY(table.size() > 3000);
        for (qsizetype i = 1; i < table.size(); ++i)
            QVERIFY2(table[i - 1].code.toInt() < table[i].code.toInt(), qPrintable(table[i].code));
        QCOMPARE(RegionCodeToName(QStringLiteral("110105"), table), QStringLiteral("北京市朝阳区"));
        QCOMPARE(RegionCodeToName(QStringLiteral("410102"), table), QStringLiteral("河南省郑州市中原区"));
    }

    void formShowsValidNumber() {
        TestDb t;
        Tfrmshengfenidsearch form;
        QVERIFY(t.messages().messages.isEmpty());
        // The lower-case x must decode the same as X, and the region comes from the built-in
        // table.
        findWidget<QLineEdit>(&form, "leIDNum")->setText(QStringLiteral("11010519491231002x"));
        findWidget<QPushButton>(&form, "Btnok")->click();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(field(&form, "leRegionCode"), QStringLiteral("110105"));
        QCOMPARE(field(&form, "leRegionStr"), QStringLiteral("北京市朝阳区"));
        // Dates are written as year 年, month 月 and day 日, without leading zeros.
        QCOMPARE(field(&form, "leBirthday"), QStringLiteral("1949年12月31日"));
        QCOMPARE(field(&form, "leSex"), QStringLiteral("女"));
        QCOMPARE(field(&form, "leIDNumType"), QStringLiteral("18位号码"));
        QCOMPARE(field(&form, "leChecksum"), QStringLiteral("校验正确"));

        findWidget<QLineEdit>(&form, "leIDNum")->setText(QStringLiteral("410102040229001"));
        // Return in leIDNum runs the same lookup as Btnok and refills every field from the new
        // number.
        QTest::keyClick(findWidget<QLineEdit>(&form, "leIDNum"), Qt::Key_Return);
        QCOMPARE(field(&form, "leRegionStr"), QStringLiteral("河南省郑州市中原区"));
        QCOMPARE(field(&form, "leBirthday"), QStringLiteral("1904年2月29日"));
        QCOMPARE(field(&form, "leSex"), QStringLiteral("男"));
        QCOMPARE(field(&form, "leIDNumType"), QStringLiteral("15位号码"));
        // A 15-character number is reported as having no check character, not as a failed check.
        QCOMPARE(field(&form, "leChecksum"), QStringLiteral("无校验"));
    }

    void formRefusesWrongCheckCharacter() {
        TestDb t;
        Tfrmshengfenidsearch form;
        findWidget<QLineEdit>(&form, "leIDNum")->setText(QStringLiteral("11010519491231002X"));
        // A valid lookup fills the fields first, so the test can show that the refused number then
        // clears them.
        findWidget<QPushButton>(&form, "Btnok")->click();
        findWidget<QLineEdit>(&form, "leIDNum")->setText(QStringLiteral("110105194912310021"));
        findWidget<QPushButton>(&form, "Btnok")->click();
        // Only the refused number raises a message: one information box with this caption and
        // text.
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QCOMPARE(t.messages().last().text, QStringLiteral("输入的身份证号码不正确！"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Information);
        for (const char* name :
             {"leRegionCode", "leRegionStr", "leBirthday", "leSex", "leIDNumType", "leChecksum"})
            QCOMPARE(field(&form, name), QString());
    }

    void formWithoutRegionFileSaysUnknown() {
        TestDb t;
        // The constructor takes the region-file path. A missing file posts one message without an
        // icon while the form is built, yet numbers are still decoded and the region is shown as
        // unknown.
        Tfrmshengfenidsearch form(m_dir.filePath(QStringLiteral("missing.dat")));
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("找不到身份证数据文件。")});
        QCOMPARE(t.messages().last().icon, MsgIcon::None);
        findWidget<QLineEdit>(&form, "leIDNum")->setText(QStringLiteral("11010519491231002X"));
        findWidget<QPushButton>(&form, "Btnok")->click();
        QCOMPARE(field(&form, "leRegionStr"), QStringLiteral("未知"));
        QCOMPARE(field(&form, "leBirthday"), QStringLiteral("1949年12月31日"));
    }
};

QTEST_MAIN(TestIdCard)
#include "tst_idcard.moc"
