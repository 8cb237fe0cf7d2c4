// The asset card: showing in its three modes, derived values, field checks,
// saving through the card and the list following at once, stepping.
#include "basedata/bmygzl.h"
#include "core/share.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zcgl_add.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

// Each test builds its own TestDb and a card in one of the three modes; a card given a DataGrid
// updates that list as it saves and steps, one given nullptr works alone.
class TestZcglAdd : public QObject {
    Q_OBJECT

    static void setAutoCode(QSqlDatabase db, bool on) {
        // ZCID_Add holds whether the automatic code box starts ticked; 1 turns automatic codes on.
        Sql::exec(db, QStringLiteral("UPDATE baseset SET ZCID_Add=?"), {on ? 1 : 0});
    }
    // Code rule as prefix, '0000' middle and empty suffix: with an empty prefix the first proposal
    // is 0001, with "ZC" after ZC0001 to ZC0006 it is ZC0007.
    static void setRule(QSqlDatabase db, const QString& prefix) {
        Sql::exec(db, QStringLiteral("UPDATE baseset SET zcid_first=?, zcid_mid='0000', zcid_last=''"),
                  {prefix});
    }
    // An asset of quantity 3 at 1.5 with 累计折旧 1.
    static void addAsset(QSqlDatabase db, qint64 id, const QString& code, const QString& name) {
        // Amounts go in as Money::toDb so they match what the card stores: cost 3 × 1.5 = 4.5, net
        // 4.5 − 1 = 3.5, custom number 2.25; the registration date is a day after purchase so a
        // copy shows which one it took.
        Sql::exec(
            db,
            QStringLiteral("INSERT INTO zcinfo(id, zcbh, zcmc, zcfl, zcsl, dj, yz, ljzj, jz, yjsynx, zjff, "
                           "gzrq, djrq, djr, zdysz1, cfdd, sybm, bgry) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'机房','财务部','张三')"),
            {id, code, name, QStringLiteral("电子设备"), 3, Money::fromText("1.5").toDb(),
             Money::fromText("4.5").toDb(), Money::fromInt(1).toDb(), Money::fromText("3.5").toDb(), 5,
             QStringLiteral("平均年限法"), QStringLiteral("2024-05-06"), QStringLiteral("2024-05-07"),
             QStringLiteral("李四"), Money::fromText("2.25").toDb()});
    }
    // Fills every field a save needs, with the code given, so a single changed field decides the
    // save.
    static void fillValid(Tfrmzcgl_add& card, const QString& code) {
        const QList<std::pair<const char*, QString>> values = {
            {"zcbh", code},     {"zcmc", "台式电脑"}, {"zcfl", "电子设备"},   {"cfdd", "机房"},
            {"sybm", "财务部"}, {"bgry", "张三"},     {"gzrq", "2024-05-06"}, {"zcsl", "3"},
            {"dj", "1.5"},      {"ljzj", "1"},        {"yjsynx", "5"},        {"zjff", "平均年限法"}};
        for (const auto& [column, text] : values)
            card.setFieldText(QLatin1String(column), text);
    }
    static void setupList(DataGrid& grid) {
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
    }
    // Reads an edit's text, or a combo's current text when no QLineEdit has that name.
    static QString text(QWidget* card, const char* name) {
        if (auto* e = card->findChild<QLineEdit*>(QLatin1String(name))) return e->text();
        return card->findChild<QComboBox*>(QLatin1String(name))->currentText();
    }
    static void leave(QWidget* w) {
        // A synthetic focus-out runs an edit's exit check without moving the focus, so tests can
        // trigger the check without an active window.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    static QStringList codes(QSqlDatabase db, const QString& name) {
        // Ordered by id so the codes come back in the order the rows were written.
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("SELECT zcbh FROM zcinfo WHERE zcmc=? ORDER BY id"), {name});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static qint64 assetCount(QSqlDatabase db) {
        return Sql::count(db, QStringLiteral("SELECT count(*) FROM zcinfo"));
    }

  private slots:
    // With automatic codes and an empty prefix the card proposes 0001 and puts the focus on the
    // name box; with typed codes the code stays empty and no focus is expected.
    void addShowsDefaultsAndProposedCode_data() {
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("focus");
        QTest::newRow("automatic code") << true << "0001"
                                        << "Cmbzcmc";
        QTest::newRow("typed code") << false << ""
                                    << "";
    }
    void addShowsDefaultsAndProposedCode() {
        QFETCH(bool, autoCode);
        QFETCH(QString, code);
        QFETCH(QString, focus);
        TestDb t;
        setRule(t.db(), QString());
        setAutoCode(t.db(), autoCode);
        // One name in the pick list, to show the list fills without choosing an entry.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcmc_set(zcmc) VALUES('台式电脑')"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        QCOMPARE(card.windowTitle(), QStringLiteral("新增资产信息"));
        QCOMPARE(text(&card, "Edtzcbh"), code);
        // A null focus widget maps to an empty name, matching the typed-code row.
        QCOMPARE(card.focusWidget() ? card.focusWidget()->objectName() : QString(), focus);
        QVERIFY(card.findChild<QCheckBox*>("Chkautoid")->isChecked() == autoCode);
        // Defaults of a new card: quantity and life 1, every amount and the rate 0.
        for (const auto& [name, value] :
             {std::pair{"Edtzcsl", "1"}, std::pair{"Edtzcdj", "0"}, std::pair{"Edtyz", "0"},
              std::pair{"Edtsynx", "1"}, std::pair{"Edtjz", "0"}, std::pair{"Edtjczl", "0"},
              std::pair{"Edtljzj", "0"}, std::pair{"Edtzdysz1", "0"}})
            QCOMPARE(text(&card, name), QString::fromLatin1(value));
        QCOMPARE(text(&card, "Cmbzjff"), QStringLiteral("不计提折旧"));
        // The registrar defaults to the session's current operator.
        QCOMPARE(text(&card, "Cmbdjr"), Session().CurrentCzy);
        // The pick list is filled without putting a name into the box.
        QCOMPARE(card.findChild<QComboBox*>("Cmbzcmc")->count(), 1);
        QCOMPARE(text(&card, "Cmbzcmc"), QString());
        // Add mode offers batch add and hides the stepping buttons that modify mode shows.
        QVERIFY(card.findChild<QCheckBox*>("CheckBox1")->isVisible());
        QVERIFY(!card.findChild<QPushButton*>("Btnfirst")->isVisible());
    }

    // Cost and net value are recomputed on each text change, not on leaving the field.
    void derivedValuesFollowTyping() {
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        auto* price = card.findChild<QLineEdit*>("Edtzcdj");
        auto* depreciation = card.findChild<QLineEdit*>("Edtljzj");
        card.findChild<QLineEdit*>("Edtzcsl")->setText("3");
        price->setText("1.5");
        // 3 × 1.5 = 4.5.
        QCOMPARE(text(&card, "Edtyz"), QStringLiteral("4.5"));
        depreciation->setText("1");
        // 4.5 − 1 = 3.5.
        QCOMPARE(text(&card, "Edtjz"), QStringLiteral("3.5"));
        // Cleared: 净值 0 until the field is left, then 0 and 净值 4.5.
        depreciation->clear();
        QCOMPARE(text(&card, "Edtjz"), QStringLiteral("0"));
        leave(depreciation);
        QCOMPARE(depreciation->text(), QStringLiteral("0"));
        QCOMPARE(text(&card, "Edtjz"), QStringLiteral("4.5"));
        // A price still being typed leaves the values until it converts.
        price->setText("2.");
        price->setText("2..");
        QCOMPARE(text(&card, "Edtyz"), QStringLiteral("6"));
        price->clear();
        QCOMPARE(text(&card, "Edtyz"), QStringLiteral("0"));
        // A product past the range of amounts shows nothing (saving names it)
        // rather than a wrapped-around value.
        card.findChild<QLineEdit*>("Edtzcsl")->setText("1000");
        // 1000 × 99999999999999 = 99999999999999000, above the largest amount
        // 922337203685477.5807, so cost and net show empty.
        price->setText("99999999999999");
        QCOMPARE(text(&card, "Edtyz"), QString());
        QCOMPARE(text(&card, "Edtjz"), QString());
        // 9 × 99999999999999 = 899999999999991 fits, so the cost shows again.
        card.findChild<QLineEdit*>("Edtzcsl")->setText("9");
        QCOMPARE(text(&card, "Edtyz"), QStringLiteral("899999999999991"));
    }

    // Two refused edits: one Tab gives one message, and the focus goes back to
    // the edit left; the other edit's check waits instead of taking the focus
    // in its turn (which handed it back and forth without end).
    void twoRefusedEditsGiveOneMessage() {
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // Focus only moves in an exposed, active window, so the test waits for both before setting
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.activateWindow();
        auto* price = card.findChild<QLineEdit*>("Edtzcdj");
        auto* depreciation = card.findChild<QLineEdit*>("Edtljzj");
        price->setText("1.2.3");
        depreciation->setText("4..5");
        price->setFocus();
        QTRY_VERIFY(price->hasFocus());
        // Cleared so only messages caused by the Tab below are counted.
        t.messages().clear();
        depreciation->setFocus(Qt::TabFocusReason);
        // Twenty short waits let queued focus changes and deferred checks run, so a back-and-forth
        // between the two checks would show up as extra messages.
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("输入的不是货币型数据！请检查。")});
        QVERIFY(price->hasFocus());
        // Leaving it again gives its message again, once.
        depreciation->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        QCOMPARE(t.messages().texts().size(), 2);
        QVERIFY(price->hasFocus());
    }

    // Each row types into one edit and leaves it: some values are silently replaced by a default,
    // others stay as typed with a message; an empty message expects none.
    void exitChecks_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // A zero quantity, an empty life and a zero batch count all become 1 without a message.
        QTest::newRow("quantity 0") << "Edtzcsl"
                                    << "0"
                                    << "1" << QString();
        QTest::newRow("life empty") << "Edtsynx"
                                    << ""
                                    << "1" << QString();
        QTest::newRow("batch 00") << "Edtplzj"
                                  << "00"
                                  << "1" << QString();
        // Eleven digits is past the ten a whole number may have, so the text stays and the batch
        // length message is shown.
        QTest::newRow("batch too long") << "Edtplzj"
                                        << "99999999999"
                                        << "99999999999"
                                        << "输入的批量增加数据已经超过整型数据长度！整型数据长度只有10位。";
        QTest::newRow("price 1.2.3") << "Edtzcdj"
                                     << "1.2.3"
                                     << "1.2.3"
                                     << "输入的不是货币型数据！请检查。";
        // A lone point is refused by the rate check with its own message, not the amount one.
        QTest::newRow("rate lone point") << "Edtjczl"
                                         << "."
                                         << "."
                                         << "输入的数据不合法！请检查。";
    }
    void exitChecks() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, message);
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        auto* e = card.findChild<QLineEdit*>(edit);
        e->setText(typed);
        leave(e);
        QCOMPARE(e->text(), after);
        QCOMPARE(t.messages().lastText(), message);
    }

    // Each row sets one column to a bad value after a valid fill and expects the message, its box
    // caption and the widget that gets the focus.
    void saveRefusals_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        QTest::newRow("quote in code") << "zcbh"
                                       << "A'1"
                                       << "资产编号中不能出现引号！"
                                       << "提示"
                                       << "Edtzcbh";
        QTest::newRow("life 0") << "yjsynx"
                                << "0"
                                << "使用年限不能为0！"
                                << "提醒"
                                << "Edtsynx";
        // Only an exact entry of the method list is accepted; a shortened name is refused.
        QTest::newRow("method not in the list") << "zjff"
                                                << "平均年限"
                                                << "所填写的折旧方法不存在，请在下拉列表中选取！"
                                                << "提示"
                                                << "Cmbzjff";
        QTest::newRow("custom number not a number") << "zdysz2"
                                                    << "abc"
                                                    << "输入的不是货币型数据！请检查。"
                                                    << "提示"
                                                    << "Edtzdysz2";
        // A lone blank counts as no custodian.
        QTest::newRow("no custodian") << "bgry"
                                      << " "
                                      << "请填写该资产的保管人员！"
                                      << "提示"
                                      << "Cmbbgry";
        // 3 x 99999999999999 fits; 1000 x would wrap around past 64 bits.
        QTest::newRow("cost out of range")
            << "dj"
            << "99999999999999"
            << "原值（资产单价乘资产数量）超出了金额的范围，请检查资产单价和资产数量！"
            << "提示"
            << "Edtzcdj";
        // A pasted negative quantity or life, which typing cannot produce, is still caught at the
        // save.
        QTest::newRow("pasted negative quantity") << "zcsl"
                                                  << "-3"
                                                  << "资产数量不能小于1！"
                                                  << "提醒"
                                                  << "Edtzcsl";
        QTest::newRow("pasted negative life") << "yjsynx"
                                              << "-3"
                                              << "使用年限不能小于0！"
                                              << "提醒"
                                              << "Edtsynx";
    }
    void saveRefusals() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        fillValid(card, QStringLiteral("A1"));
        card.setFieldText(column, value);
        // The cost row needs quantity 1000 so the product passes the amount range; at the valid
        // quantity of 3 it fits.
        if (column == QLatin1String("dj")) card.setFieldText(QStringLiteral("zcsl"), QStringLiteral("1000"));
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(t.messages().last().caption, caption);
        QCOMPARE(card.focusWidget()->objectName(), focus);
        // Every refusal stops before anything is written.
        QCOMPARE(assetCount(t.db()), 0);
    }

    void addAppearsInListAndFooterAtOnce() {
        TestDb t;
        // Typed codes, so the card saves A1 as given.
        setAutoCode(t.db(), false);
        DataGrid grid;
        setupList(grid);
        Tfrmzcgl_add card(AssetCardMode::Add, &grid);
        card.show();
        fillValid(card, QStringLiteral("A1"));
        // A trailing blank after the method is trimmed away.
        card.setFieldText(QStringLiteral("zjff"), QStringLiteral("平均年限法 "));
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产〖台式电脑〗信息录入成功！"));
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.currentValue("zcbh").toString(), QStringLiteral("A1"));
        // The footer counts rows under the name column and sums amounts with two decimals: 4.5 →
        // "4.50", net 3.5 → "3.50".
        QCOMPARE(grid.footerText("zcmc"), QStringLiteral("1"));
        QCOMPARE(grid.footerText("yz"), QStringLiteral("4.50"));
        QCOMPARE(grid.footerText("jz"), QStringLiteral("3.50"));
        QCOMPARE(grid.currentValue("zjff").toString(), QStringLiteral("平均年限法"));
        // No 出厂日期 and no custom dates: stored as '', not NULL, so a test of
        // "= ''" finds the row.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE ccrq='' AND zdyrq1='' "
                                                   "AND zdyrq2='' AND zdyrq3='' AND zdywb1=''")),
                 1);
        // The card is ready for the next asset.
        QCOMPARE(text(&card, "Edtzcbh"), QString());
        QCOMPARE(text(&card, "Cmbzcmc"), QString());
        QCOMPARE(text(&card, "Edtzcsl"), QStringLiteral("1"));
        QCOMPARE(text(&card, "Cmbzjff"), QStringLiteral("不计提折旧"));
        QCOMPARE(card.focusWidget()->objectName(), QStringLiteral("Edtzcbh"));

        // The same code again is refused before anything is written.
        fillValid(card, QStringLiteral("a1"));
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产编号重复，请检查！"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(assetCount(t.db()), 1);
    }

    // Saved by the accelerator Alt+S with the focus still in 使用部门 or
    // 保管人员 typed as initials: the box completes as leaving it would.
    void acceleratorCompletesTheBoxTypedIn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("使用部门") << "Cmbsybm"
                                  << "cwb"
                                  << "财务部|张三";
        QTest::newRow("保管人员") << "Cmbbgry"
                                  << "ls"
                                  << "财务部|李四";
    }
    void acceleratorCompletesTheBoxTypedIn() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestDb t;
        setAutoCode(t.db(), false);
        // A department and a custodian with initials, which the typed text must match.
        Sql::exec(t.db(), QStringLiteral(
                              "INSERT INTO bmfl (id, bm_name, pyjm, pid) VALUES (50, '财务部', 'CWB', 0)"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO bgry (ygxm, pyjm) VALUES ('李四', 'LS')"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // The Alt+S shortcut only reaches an active window, so the card is activated and waited
        // for.
        QApplication::setActiveWindow(&card);
        QVERIFY(QTest::qWaitForWindowActive(&card));
        fillValid(card, QStringLiteral("A1"));
        auto* typedIn = card.findChild<QComboBox*>(box);
        typedIn->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(typedIn->hasFocus(), 60000);
        typedIn->setEditText(typed);
        // Sent to whatever widget holds the focus, normally the box's own line edit, as a user
        // pressing the shortcut would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(t.messages().lastText(), QStringLiteral("资产〖台式电脑〗信息录入成功！"),
                                  60000);
        // One column comes from completion and the other from the valid fill.
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT sybm||'|'||bgry FROM zcinfo")),
                 QStringList{stored});
    }

    void batchAddWritesSuccessiveCodes() {
        TestDb t;
        setRule(t.db(), QStringLiteral("ZC"));
        setAutoCode(t.db(), true);
        // Six existing codes ZC0001–ZC0006; arg with width 4 and '0' pads the number.
        for (int id = 1; id <= 6; ++id)
            addAsset(t.db(), id, QStringLiteral("ZC%1").arg(id, 4, 10, QLatin1Char('0')),
                     QStringLiteral("旧"));
        DataGrid grid;
        setupList(grid);
        Tfrmzcgl_add card(AssetCardMode::Add, &grid);
        card.show();
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("ZC0007"));
        fillValid(card, QStringLiteral("ZC0007"));
        card.findChild<QCheckBox*>("CheckBox1")->setChecked(true);

        // Without a count the save stops at the count.
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请填写批量增加的数值！"));
        QCOMPARE(card.focusWidget()->objectName(), QStringLiteral("Edtplzj"));

        // A pasted count below 1 is no count.
        card.findChild<QLineEdit*>("Edtplzj")->setText("-2");
        t.messages().clear();
        card.BtnSaveClick();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("请填写批量增加的数值！")});

        // Declined: nothing written, the typed values stay.
        card.findChild<QLineEdit*>("Edtplzj")->setText("3");
        // Declining the confirmation writes nothing and keeps every typed value, so the user can
        // adjust and save again.
        t.messages().answerNo();
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要批量增加3个资产资料吗？"));
        QCOMPARE(assetCount(t.db()), 6);
        QCOMPARE(text(&card, "Cmbzcmc"), QStringLiteral("台式电脑"));

        // This save goes through: three rows written with successive codes from the typed first
        // code.
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("批量增加了3个资产资料！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(codes(t.db(), QStringLiteral("台式电脑")), (QStringList{"ZC0007", "ZC0008", "ZC0009"}));
        // The next proposal continues after the last code written, 9 + 1 → ZC0010, and batch add
        // is unticked.
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("ZC0010"));
        QVERIFY(!card.findChild<QCheckBox*>("CheckBox1")->isChecked());
        // 6 existing + 3 added = 9 rows, the current row being the last one written.
        QCOMPARE(grid.rowCount(), 9);
        QCOMPARE(grid.footerText("zcmc"), QStringLiteral("9"));
        QCOMPARE(grid.currentValue("zcbh").toString(), QStringLiteral("ZC0009"));
    }

    void batchWithTakenCodeWritesNothing() {
        TestDb t;
        setAutoCode(t.db(), false);
        addAsset(t.db(), 1, QStringLiteral("X"), QStringLiteral("旧"));
        DataGrid grid;
        setupList(grid);
        Tfrmzcgl_add card(AssetCardMode::Add, &grid);
        card.show();
        // The typed first code is checked too; the error names it.
        fillValid(card, QStringLiteral("X"));
        card.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        card.findChild<QLineEdit*>("Edtplzj")->setText("2");
        card.BtnSaveClick();
        QVERIFY(t.messages().lastText().contains(QStringLiteral("“X”")));
        QCOMPARE(assetCount(t.db()), 1);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("X"));
    }

    // With typed codes the copy keeps the source's code; with automatic codes a new code is
    // proposed instead.
    void copyAddShowsSource_data() {
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("copied code") << false << "A1";
        QTest::newRow("new code") << true << "0003";
    }
    void copyAddShowsSource() {
        QFETCH(bool, autoCode);
        QFETCH(QString, code);
        TestDb t;
        setRule(t.db(), QString());
        setAutoCode(t.db(), autoCode);
        addAsset(t.db(), 1, QStringLiteral("A1"), QStringLiteral("打印机"));
        addAsset(t.db(), 2, QStringLiteral("A2"), QStringLiteral("扫描仪"));
        DataGrid grid;
        setupList(grid);
        // Row 0 is the source the copy reads.
        grid.setCurrentRow(0);
        Tfrmzcgl_add card(AssetCardMode::CopyAdd, &grid);
        card.show();
        QCOMPARE(card.windowTitle(), QStringLiteral("复制--新增资产信息"));
        QCOMPARE(text(&card, "Edtzcbh"), code);
        for (const auto& [name, value] :
             {std::pair{"Cmbzcmc", "打印机"}, std::pair{"Edtzcsl", "3"}, std::pair{"Edtzcdj", "1.5"},
              std::pair{"Edtyz", "4.5"}, std::pair{"Edtljzj", "1"}, std::pair{"Edtjz", "3.5"},
              std::pair{"Edtzdysz1", "2.25"}, std::pair{"Cmbdjr", "李四"}, std::pair{"DTgzrq", "2024-05-06"}})
            QCOMPARE(text(&card, name), QString::fromUtf8(value));
        // The registration date is copied too, read through fieldText since it has no edit checked
        // here.
        QCOMPARE(card.fieldText("djrq"), QStringLiteral("2024-05-07"));
        // Copy mode hides batch add and the stepping buttons.
        QVERIFY(!card.findChild<QCheckBox*>("CheckBox1")->isVisible());
        QVERIFY(!card.findChild<QPushButton*>("Btnpre")->isVisible());
    }

    void modifySteps() {
        TestDb t;
        for (int id = 1; id <= 3; ++id)
            addAsset(t.db(), id, QStringLiteral("A%1").arg(id), QStringLiteral("资产%1").arg(id));
        DataGrid grid;
        setupList(grid);
        grid.setCurrentRow(0);
        Tfrmzcgl_add card(AssetCardMode::Modify, &grid);
        card.show();
        QCOMPARE(card.windowTitle(), QStringLiteral("修改资产信息"));
        QVERIFY(card.findChild<QPushButton*>("Btnfirst")->isVisible());
        QVERIFY(!card.findChild<QCheckBox*>("Chkautoid")->isVisible());
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("A1"));

        // An unsaved change to the name, to see whether stepping past the first record keeps it.
        card.setFieldText("zcmc", "改过的");
        // At the first record, stepping back only shows a message and leaves the card as it is.
        card.BtnpreClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到第一条数据记录！"));
        QCOMPARE(text(&card, "Cmbzcmc"), QStringLiteral("改过的"));
        card.BtnnextClick();
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("A2"));
        card.BtnlastClick();
        QCOMPARE(text(&card, "Cmbzcmc"), QStringLiteral("资产3"));
        card.BtnnextClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到最后一条数据记录！"));
        card.BtnfirstClick();
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("A1"));
        // The card's stepping moves the list's current row with it.
        QCOMPARE(grid.currentRow(), 0);
    }

    // The departments run across the ids, so the department index reads the
    // register in another order than the list shows it: the asset saved is
    // still the current one, and a refresh or a locate lands on its key.
    void modifyKeepsTheAssetCurrent() {
        TestDb t;
        static const QStringList depts = {"财务部", "技术部", "办公室", "后勤部", "人事部"};
        // One transaction around the 300 inserts and updates so they commit together.
        t.db().transaction();
        for (int id = 1; id <= 300; ++id) {
            addAsset(t.db(), id, QStringLiteral("ZC%1").arg(id, 5, 10, QLatin1Char('0')),
                     QStringLiteral("资产%1").arg(id));
            // (id × 7) mod 5 picks the department, so neighbouring ids get different ones: id 1 →
            // index 2, id 2 → index 4.
            Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET sybm=? WHERE id=?"),
                      {depts[(id * 7) % depts.size()], id});
        }
        t.db().commit();
        DataGrid grid;
        setupList(grid);
        grid.setCurrentRow(0);
        QCOMPARE(grid.currentValue("zcbh").toString(), QStringLiteral("ZC00001"));
        QVERIFY(grid.refresh());
        QCOMPARE(grid.currentValue("zcbh").toString(), QStringLiteral("ZC00001"));
        // The list follows id order, so locate(id) lands on row id − 1, e.g. id 175 on row 174.
        for (int id : {1, 175, 300}) {
            QVERIFY(grid.locate(id));
            QCOMPARE(grid.currentRow(), id - 1);
            QCOMPARE(grid.currentKey().toInt(), id);
        }
        grid.locate(1);
        Tfrmzcgl_add card(AssetCardMode::Modify, &grid);
        card.show();
        card.setFieldText("zcmc", "改过的");
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产〖改过的〗信息修改成功！"));
        // After the save the current key is still the asset saved.
        QCOMPARE(grid.currentKey().toInt(), 1);
        QCOMPARE(grid.currentValue("zcmc").toString(), QStringLiteral("改过的"));
        // The same after a sort by department.
        grid.sortByTitle(grid.model()->columnOf(QStringLiteral("sybm")));
        QCOMPARE(grid.currentKey().toInt(), 1);
        card.setFieldText("zcmc", "又改过的");
        card.BtnSaveClick();
        QCOMPARE(grid.currentKey().toInt(), 1);
        QCOMPARE(grid.currentValue("zcmc").toString(), QStringLiteral("又改过的"));
    }

    void modifyWithNewCodeMovesRecords() {
        TestDb t;
        addAsset(t.db(), 1, QStringLiteral("A"), QStringLiteral("打印机"));
        addAsset(t.db(), 2, QStringLiteral("C"), QStringLiteral("扫描仪"));
        // A picture row and a row in zc_zj, both under the old code, to see which table follows a
        // code change.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zctp(zcbh, tpmc) VALUES('A', 'front')"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zc_zj(zcbh) VALUES('A')"));
        DataGrid grid;
        setupList(grid);
        grid.setCurrentRow(0);
        Tfrmzcgl_add card(AssetCardMode::Modify, &grid);
        card.show();

        // C belongs to asset 2, so the change is refused.
        card.setFieldText("zcbh", "C");
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产编号重复，请检查！"));

        card.setFieldText("zcbh", "B");
        // New price 2 gives a cost of 3 × 2 = 6; with the other asset's 4.5 the footer shows
        // 10.50.
        card.setFieldText("dj", "2");
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产〖打印机〗信息修改成功！"));
        // The picture row moves to the new code; the zc_zj row keeps the old one.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT zcbh FROM zctp")).toString(),
                 QStringLiteral("B"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT zcbh FROM zc_zj")).toString(),
                 QStringLiteral("A"));
        QCOMPARE(grid.currentValue("zcbh").toString(), QStringLiteral("B"));
        QCOMPARE(grid.footerText("yz"), QStringLiteral("10.50"));
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("B"));
        // A second save of the same asset is not its own duplicate.
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产〖打印机〗信息修改成功！"));
    }

    void pictureButton() {
        TestDb t;
        QString opened;
        // pictureForm() returns the hook the picture button calls; a recording lambda stands in
        // for opening a form.
        Tfrmzcgl_add::pictureForm() = [&opened](QWidget*, const QString& code) { opened = code; };
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // A blank code is refused with a warning and the hook is not called.
        card.setFieldText("zcbh", " ");
        card.BtnpictureClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请先填写要增加资产图片的资产编号！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(opened, QString());
        // The code is trimmed before it is passed on and stored as the session's selected key.
        card.setFieldText("zcbh", " P1 ");
        card.BtnpictureClick();
        QCOMPARE(opened, QStringLiteral("P1"));
        QCOMPARE(Session().SelectedKey, QStringLiteral("P1"));
        // The hook is static state shared by all cards, so it is cleared before other tests run.
        Tfrmzcgl_add::pictureForm() = {};
    }

    // In add mode closing stores the box's state; in modify mode the box is hidden and the stored
    // value is left as it was.
    void closingRemembersAutomaticBox_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stored");
        QTest::newRow("add") << int(AssetCardMode::Add) << 1;
        QTest::newRow("modify leaves it") << int(AssetCardMode::Modify) << 0;
    }
    void closingRemembersAutomaticBox() {
        QFETCH(int, mode);
        QFETCH(int, stored);
        TestDb t;
        setAutoCode(t.db(), false);
        addAsset(t.db(), 1, QStringLiteral("A"), QStringLiteral("打印机"));
        DataGrid grid;
        setupList(grid);
        grid.setCurrentRow(0);
        Tfrmzcgl_add card(AssetCardMode(mode), &grid);
        card.show();
        card.findChild<QCheckBox*>("Chkautoid")->click();
        // The state is written when the card is closed with reject, not only when it is accepted.
        card.reject();
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT ZCID_Add FROM baseset")).toInt(), stored);
    }

    // Field labels take their captions from zdsz; an empty stored caption gives an empty label.
    void customCaptions() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE zdsz SET new_name='颜色' WHERE zd='zdylb1'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE zdsz SET new_name='' WHERE zd='zdyrq3'"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        QCOMPARE(card.findChild<QLabel*>("lblzdylb1")->text(), QStringLiteral("颜色"));
        QCOMPARE(card.findChild<QLabel*>("lblzdyrq3")->text(), QString());
    }

    // Each row names a slot invoked by name, the operator right it needs, and the class of the
    // picker dialog it opens.
    void pickersCheckTheirRight_data() {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("picker");
        QTest::newRow("category") << "EdtssflButtonClick"
                                  << "base_zclb"
                                  << "frmzclb";
        QTest::newRow("name") << "BtnSetZcmcClick"
                              << "base_zcmc_set"
                              << "Tfrmzcmc_set";
        QTest::newRow("place") << "BtnSetCfddClick"
                               << "base_cfdd_set"
                               << "Tfrmcfdd_set";
        QTest::newRow("condition") << "BtnSetSyqkClick"
                                   << "base_syqk_set"
                                   << "Tfrmsyqk_set";
        QTest::newRow("way of addition") << "BtnSetZjfsClick"
                                         << "base_zjfs_set"
                                         << "Tfrmzjfs_set";
        QTest::newRow("custodian") << "BtnSetBgryClick"
                                   << "base_bmyg"
                                   << "frmbmygzl";
        QTest::newRow("department, no right needed") << "BtnSetSybmClick" << QString() << "frmchoicedept";
    }
    void pickersCheckTheirRight() {
        QFETCH(QString, slot);
        QFETCH(QString, right);
        QFETCH(QString, picker);
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // Answers every modal dialog with Rejected and records the class of each one opened.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        QVERIFY(QMetaObject::invokeMethod(&card, slot.toLatin1().constData()));
        QCOMPARE(modal.opened, QStringList{picker});
        // The department picker needs no right, so there is nothing more to check.
        if (right.isEmpty()) return;
        // Revoking the right for all operators must block the picker: no further dialog, a refusal
        // message.
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET %1=0").arg(right));
        QVERIFY(QMetaObject::invokeMethod(&card, slot.toLatin1().constData()));
        QCOMPARE(modal.opened.size(), 1);
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }

    void departmentPickerFillsTheBox() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO bmfl(id, bm_name, pid) VALUES(1,'财务部',0)"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // Chooses the department in the picker's tree and presses its select button, returning the
        // dialog's result as the user's choice.
        ModalRecorder modal([](QDialog* d) {
            auto* tree = findWidget<QTreeWidget>(d, QStringLiteral("TreeView1"));
            const auto found =
                tree->findItems(QStringLiteral("财务部"), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty()) tree->setCurrentItem(found.first());
            QMetaObject::invokeMethod(d, "BtnSelectClick");
            return d->result();
        });
        card.BtnSetSybmClick();
        QCOMPARE(text(&card, "Cmbsybm"), QStringLiteral("财务部"));
    }

    void custodianPickerFillsTheBox() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO bgry(ygxm) VALUES('王五')"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        // Chooses the first person in the custodian form's grid, so the box receives that name.
        ModalRecorder modal([](QDialog* d) {
            auto* form = qobject_cast<Tfrmbmygzl*>(d);
            form->grid()->setCurrentRow(0);
            form->TBtnChoiceClick();
            return d->result();
        });
        card.BtnSetBgryClick();
        QCOMPARE(text(&card, "Cmbbgry"), QStringLiteral("王五"));
    }

    void keysAndEnter() {
        TestDb t;
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        QApplication::setActiveWindow(&card);
        QVERIFY(QTest::qWaitForWindowActive(&card));
        auto* quantity = card.findChild<QLineEdit*>("Edtzcsl");
        quantity->setFocus();
        quantity->selectAll();
        // The quantity filter drops the letter and the point, leaving "12".
        QTest::keyClicks(quantity, "1a.2");
        QCOMPARE(quantity->text(), QStringLiteral("12"));
        auto* price = card.findChild<QLineEdit*>("Edtzcdj");
        price->setFocus();
        price->selectAll();
        // The price filter drops the letter but keeps the point; 12 × 2.5 = 30.
        QTest::keyClicks(price, "2x.5");
        QCOMPARE(price->text(), QStringLiteral("2.5"));
        QCOMPARE(text(&card, "Edtyz"), QStringLiteral("30"));
        // Enter moves on, also from an edit whose filter discards the key.
        QTest::keyClick(price, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), card.findChild<QWidget*>("Edtyz"));
        auto* code = card.findChild<QLineEdit*>("Edtzcbh");
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Cmbzcmc"));
    }

    // Unticking the automatic box clears the proposed code and puts the focus on the code edit for
    // typing.
    void untickingTheAutomaticBoxEmptiesTheCode() {
        TestDb t;
        setRule(t.db(), QString());
        setAutoCode(t.db(), true);
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        QCOMPARE(text(&card, "Edtzcbh"), QStringLiteral("0001"));
        card.findChild<QCheckBox*>("Chkautoid")->click();
        QCOMPARE(text(&card, "Edtzcbh"), QString());
        QCOMPARE(card.focusWidget()->objectName(), QStringLiteral("Edtzcbh"));
    }

    // With an empty list, modify and copy are refused before any card opens; add opens the card
    // regardless.
    void entriesCheckBeforeOpening() {
        TestDb t;
        DataGrid grid;
        setupList(grid);
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        OpenAssetCard(nullptr, &grid, AssetCardMode::Modify);
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要修改的资产数据！"));
        OpenAssetCard(nullptr, &grid, AssetCardMode::CopyAdd);
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要复制的资产数据！"));
        QVERIFY(modal.opened.isEmpty());
        OpenAssetCard(nullptr, &grid, AssetCardMode::Add);
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_add")});
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include is needed because the
// class is defined in this .cpp file.
QTEST_MAIN(TestZcglAdd)
#include "tst_zcgl_add.moc"
