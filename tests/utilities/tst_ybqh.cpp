// The postcode and area-code list: the dialog's checks, search, add, modify
// and delete.
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "utilities/ybqhinfo.h"
#include "utilities/ybqhinfo_add.h"
#include "utilities/ybqhinfo_rules.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

// Drives the postcode and area-code list window and its add/modify dialog against a fresh TestDb
// per slot. The tests check the message text, caption and icon that `t.messages()` recorded, which
// widget ends up with focus, and the rows left in the ybqh table.
class TestYbqh : public QObject {
    Q_OBJECT

    static qint64 addRow(TestDb& t, const QString& province, const QString& city, const QString& tel = {},
                         const QString& post = {}) {
        // Province and city are always bound. Area code and postcode are bound as given, so their
        // empty defaults go in as whatever an empty QString binds to. Rows that need a real NULL
        // are set afterwards with an UPDATE.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO ybqh(province, city, tel_id, post_id) VALUES(?,?,?,?)"),
                  {province, city, tel, post});
        // Treats the highest id as the row just inserted. Callers keep this id to find the row
        // again after the dialog has changed it.
        return Sql::scalar(t.db(), QStringLiteral("SELECT max(id) FROM ybqh")).toLongLong();
    }

    // The list as kept by a user who removed the rows it started with.
    static void clearList(TestDb& t) { Sql::exec(t.db(), QStringLiteral("DELETE FROM ybqh")); }

    // Every row of the table, in key order, as "province|city|area code|postcode".
    static QStringList tableRows(QSqlDatabase db) {
        // IFNULL shows a NULL column as '-' and leaves an empty string empty. A row whose postcode
        // went from NULL to '' therefore compares as changed.
        return columnValues(db, QStringLiteral("SELECT province||'|'||city||'|'||IFNULL(tel_id,'-')||'|'||"
                                               "IFNULL(post_id,'-') FROM ybqh ORDER BY id"));
    }

    // Sets all four edits every time, so any field the caller leaves out is cleared rather than
    // keeping text from an earlier fill.
    static void fill(QDialog* d, const QString& province, const QString& city, const QString& tel = {},
                     const QString& post = {}) {
        findWidget<QLineEdit>(d, "ShengEdt")->setText(province);
        findWidget<QLineEdit>(d, "CityEdt")->setText(city);
        findWidget<QLineEdit>(d, "QuhaoEdt")->setText(tel);
        findWidget<QLineEdit>(d, "YoubianEdt")->setText(post);
    }

    // The cities shown by the list, in grid order.
    static QStringList shownCities(Tfrmybqhinfo& form) {
        // Reads the grid's rows in their current order, so the result follows any search filter or
        // title sort applied before the call.
        auto* grid = findWidget<DataGrid>(&form, "DBGridEh1");
        QStringList cities;
        for (int r = 0; r < grid->rowCount(); ++r)
            cities << grid->value(r, QStringLiteral("city")).toString();
        return cities;
    }

    // From the searches below, the field index means 0 province, 1 city, 2 area code and 3
    // postcode. Clicking SearchBtn runs the search with the field and text just set.
    static void search(Tfrmybqhinfo& form, int field, const QString& text) {
        findWidget<QComboBox>(&form, "CmbTiaoJian")->setCurrentIndex(field);
        findWidget<QLineEdit>(&form, "TxtSearch")->setText(text);
        findWidget<QPushButton>(&form, "SearchBtn")->click();
    }

  private slots:
    // Each row is one refusal: the message expected, its icon and the edit that must get focus.
    // Area code and postcode are valid in every row, so province or city alone causes the refusal.
    void refusals_data() {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        const int info = int(MsgIcon::Information);
        // A province of spaces only counts as empty.
        QTest::newRow("no province") << "  "
                                     << "郑州"
                                     << "请填写省份名称！" << info << "ShengEdt";
        QTest::newRow("quote in province") << "河'南"
                                           << "郑州"
                                           << "省份名称中不能出现引号！" << info << "ShengEdt";
        // Eleven Chinese characters count as 22 bytes, over the 20-byte limit. The length refusals
        // use the Warning icon, while every other refusal uses Information.
        QTest::newRow("eleven Chinese characters")
            << "一二三四五六七八九十一"
            << "郑州"
            << "省份名称最多只能保存10个汉字！" << int(MsgIcon::Warning) << "ShengEdt";
        // One ASCII letter plus ten Chinese characters is 1 + 20 = 21 bytes, one over the limit.
        // So a mixed name is refused even though it has only 11 characters.
        QTest::newRow("21 bytes mixed")
            << "a一二三四五六七八九十"
            << "郑州"
            << "省份名称最多只能保存10个汉字！" << int(MsgIcon::Warning) << "ShengEdt";
        QTest::newRow("no city") << "河南"
                                 << ""
                                 << "请填写城市名称！" << info << "CityEdt";
        QTest::newRow("quote in city") << "河南"
                                       << "郑'州"
                                       << "城市名称中不能出现引号！" << info << "CityEdt";
    }
    void refusals() {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        TestDb t;
        // The table is taken before the dialog opens, so the final compare proves that a refused
        // save wrote nothing.
        const QStringList before = tableRows(t.db());
        // `true` opens the dialog for adding, as its title in the next test shows.
        Tfrmybqhinfo_add dialog(true);
        dialog.show();
        fill(&dialog, province, city, QStringLiteral("0371"), QStringLiteral("450000"));
        findWidget<QPushButton>(&dialog, "SaveBtn")->click();
        QCOMPARE(t.messages().texts(), QStringList{text});
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QCOMPARE(int(t.messages().last().icon), icon);
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QCOMPARE(tableRows(t.db()), before);
    }

    // Each Chinese character counts as two bytes and each ASCII letter as one, e.g. "a一" is 1 + 2
    // = 3. Every row here is at most 20 bytes, the largest length the check accepts.
    void provinceLengthCountsGbkBytes_data() {
        QTest::addColumn<QString>("province");
        QTest::addColumn<int>("bytes");
        QTest::newRow("ten Chinese characters") << "一二三四五六七八九十" << 20;
        QTest::newRow("twenty ASCII letters") << "abcdefghijklmnopqrst" << 20;
        QTest::newRow("mixed") << "a一" << 3;
    }
    void provinceLengthCountsGbkBytes() {
        QFETCH(QString, province);
        QFETCH(int, bytes);
        // Ybqh::check yields something false when it accepts the row. A null second argument
        // checks the row as a new one with no current row.
        QCOMPARE(Ybqh::gbkLength(province), bytes);
        TestDb t;
        QVERIFY(!Ybqh::check({0, province, QStringLiteral("市"), {}, {}}, nullptr));
    }

    // The add dialog stays open after a successful save so the next row can be entered straight
    // away.
    void addStaysOpenForTheNextRow() {
        TestDb t;
        addRow(t, QStringLiteral("河南"), QStringLiteral("郑州"));
        Tfrmybqhinfo_add dialog(true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新增邮编区号"));
        dialog.show();
        dialog.activateWindow();
        findWidget<QLineEdit>(&dialog, "ShengEdt")->setFocus();
        // Return in the province edit moves focus to the city edit without trying to save, so no
        // message may be recorded.
        QTest::keyClick(findWidget<QLineEdit>(&dialog, "ShengEdt"), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("CityEdt"));
        QVERIFY(t.messages().messages.isEmpty());
        // The spaces around the province are trimmed before the duplicate check, so " 河南 " matches
        // the existing 河南/郑州 row.
        fill(&dialog, QStringLiteral(" 河南 "), QStringLiteral("郑州"));
        findWidget<QPushButton>(&dialog, "SaveBtn")->click();
        QCOMPARE(t.messages().last().text, QStringLiteral("要保存的省份和城市名与数据库中已有记录重复！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("记录重复"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("ShengEdt"));

        // Only the province/city pair must be new: 郑州 may repeat under another province.
        fill(&dialog, QStringLiteral("湖北"), QStringLiteral("郑州"), QStringLiteral(" 027 "),
             QStringLiteral("430000"));
        findWidget<QPushButton>(&dialog, "SaveBtn")->click();
        QCOMPARE(t.messages().last().text, QStringLiteral("保存成功！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("成功"));
        QVERIFY(dialog.isVisible());
        // After a save, all four edits are cleared and focus returns to the province edit, ready
        // for the next entry.
        for (const char* name : {"ShengEdt", "CityEdt", "QuhaoEdt", "YoubianEdt"})
            QVERIFY(findWidget<QLineEdit>(&dialog, QString::fromLatin1(name))->text().isEmpty());
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("ShengEdt"));
        // " 027 " is stored trimmed, as "027".
        QCOMPARE(
            Sql::scalar(t.db(), QStringLiteral("SELECT tel_id FROM ybqh WHERE province='湖北'")).toString(),
            QStringLiteral("027"));
    }

    // Each row is one change saved through the modify dialog. `message` decides whether it must
    // save, and `olderDuplicate` adds a second identical 河南 row before the test row.
    void modifyChecks_data() {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("olderDuplicate");
        // With an identical row left by older data, a change of the area code
        // alone still saves: the duplicate check does not run.
        QTest::newRow("only the area code") << "河南"
                                            << "郑州"
                                            << "保存成功！" << true;
        // Only the letter case of the city changes (Zhengzhou to ZHENGZHOU). The save goes through
        // and the city is stored as typed.
        QTest::newRow("case-only correction") << "河南"
                                              << "ZHENGZHOU"
                                              << "保存成功！" << false;
        // 河南/洛阳 already exists as another row, so the change is refused.
        QTest::newRow("onto another row") << "河南"
                                          << "洛阳"
                                          << "修改后的省份和城市名与数据库中已有记录重复！" << false;
    }

    void modifyChecks() {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, message);
        QFETCH(bool, olderDuplicate);
        TestDb t;
        // The case-only row starts from an ASCII city, so upper-casing it changes nothing but the
        // case.
        const QString original =
            city == QStringLiteral("ZHENGZHOU") ? QStringLiteral("Zhengzhou") : QStringLiteral("郑州");
        const qint64 id = addRow(t, QStringLiteral("河南"), original, QStringLiteral("0371"));
        // Inserted after `id`, so this second 河南 row with the same city has a larger id and is
        // left untouched by the edit.
        if (olderDuplicate) addRow(t, QStringLiteral("河南"), original);
        addRow(t, QStringLiteral("河南"), QStringLiteral("洛阳"));
        const YbqhRow current{id, QStringLiteral("河南"), original, QStringLiteral("0371"), {}};
        // `false` opens the dialog for modifying `current`. Its fields must show the row, as the
        // area-code compare confirms before any edit.
        Tfrmybqhinfo_add dialog(false, current);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改邮编区号"));
        QCOMPARE(findWidget<QLineEdit>(&dialog, "QuhaoEdt")->text(), QStringLiteral("0371"));
        dialog.show();
        // The area code is changed in every case, so the "only the area code" row differs from the
        // stored row in that field alone.
        fill(&dialog, province, city, QStringLiteral("0379"));
        findWidget<QPushButton>(&dialog, "SaveBtn")->click();
        QCOMPARE(t.messages().last().text, message);
        const bool saved = message == QStringLiteral("保存成功！");
        // Unlike adding, a successful modify closes the dialog, and a refused one leaves it open.
        QCOMPARE(dialog.isVisible(), !saved);
        // The city is read back by id: the new name if saved, the original if refused.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT city FROM ybqh WHERE id=?"), {id}).toString(),
                 saved ? city : original);
    }

    void listSearches() {
        TestDb t;
        // Clears the starting list so the grid shows exactly the four rows added below, in
        // insertion order.
        clearList(t);
        addRow(t, QStringLiteral("河南"), QStringLiteral("郑州"), QStringLiteral("0371"),
               QStringLiteral("450000"));
        addRow(t, QStringLiteral("湖南"), QStringLiteral("长沙"), QStringLiteral("0731"),
               QStringLiteral("410000"));
        addRow(t, QStringLiteral("湖北"), QStringLiteral("武汉"), QStringLiteral("027"),
               QStringLiteral("430041"));
        addRow(t, QStringLiteral("新疆"), QStringLiteral("无邮编"), QStringLiteral("0991"), QString());
        // Gives 无邮编 a real NULL postcode, which the empty postcode search below must leave out.
        Sql::exec(t.db(), QStringLiteral("UPDATE ybqh SET post_id=NULL WHERE city='无邮编'"));
        Tfrmybqhinfo form;
        QCOMPARE(form.windowTitle(), QStringLiteral("邮编区号查询"));
        QCOMPARE(findWidget<QComboBox>(&form, "CmbTiaoJian")->currentText(), QStringLiteral("省份"));
        QCOMPARE(shownCities(form), (QStringList{"郑州", "长沙", "武汉", "无邮编"}));
        // Searching the postcode for "41" matches anywhere in the value: 410000 and 430041 match,
        // 450000 does not.
        search(form, 3, QStringLiteral("41"));
        QCOMPARE(shownCities(form), (QStringList{"长沙", "武汉"}));
        // An empty postcode search still leaves out the row whose postcode is NULL. An empty
        // province search further down shows all four rows.
        search(form, 3, QString());
        QCOMPARE(shownCities(form), (QStringList{"郑州", "长沙", "武汉"}));
        // The spaces around 湖 are trimmed, so both 湖南 and 湖北 match.
        search(form, 0, QStringLiteral(" 湖 "));
        QCOMPARE(shownCities(form), (QStringList{"长沙", "武汉"}));
        // A quote or a percent sign is searched as plain text. No row contains either, so the grid
        // is empty, and no error message may appear.
        search(form, 1, QStringLiteral("'"));
        QCOMPARE(shownCities(form), QStringList());
        search(form, 2, QStringLiteral("%"));
        QCOMPARE(shownCities(form), QStringList());
        QVERIFY(t.messages().messages.isEmpty());
        // Return in the search edit runs the search like the button, with area code still chosen
        // as the field. Of 0371, 0731, 027 and 0991, only 0731 contains "07".
        findWidget<QLineEdit>(&form, "TxtSearch")->setText(QStringLiteral("07"));
        QTest::keyClick(findWidget<QLineEdit>(&form, "TxtSearch"), Qt::Key_Return);
        QCOMPARE(shownCities(form), (QStringList{"长沙"}));

        search(form, 0, QString());
        // Column 2 holds the area code: the first click sorts ascending, 027 < 0371 < 0731 < 0991.
        // The second click reverses that order.
        findWidget<DataGrid>(&form, "DBGridEh1")->sortByTitle(2);
        QCOMPARE(shownCities(form), (QStringList{"武汉", "郑州", "长沙", "无邮编"}));
        findWidget<DataGrid>(&form, "DBGridEh1")->sortByTitle(2);
        QCOMPARE(shownCities(form), (QStringList{"无邮编", "长沙", "郑州", "武汉"}));
    }

    // A new data folder's list holds the provinces and cities with their
    // area codes under their current names, and no postcodes.
    void newFolderListsAreaCodes() {
        // No clearList here, so the grid shows the rows a new TestDb starts with.
        TestDb t;
        Tfrmybqhinfo form;
        auto* grid = findWidget<DataGrid>(&form, "DBGridEh1");
        search(form, 0, QStringLiteral("河北省"));
        const int row = shownCities(form).indexOf(QStringLiteral("石家庄市"));
        QVERIFY(row >= 0);
        QCOMPARE(grid->value(row, QStringLiteral("province")).toString(), QStringLiteral("河北省"));
        QCOMPARE(grid->value(row, QStringLiteral("tel_id")).toString(), QStringLiteral("0311"));
        QCOMPARE(grid->value(row, QStringLiteral("post_id")).toString(), QString());
        search(form, 2, QStringLiteral("0311"));
        QCOMPARE(shownCities(form), QStringList{"石家庄市"});
        search(form, 1, QStringLiteral("北京"));
        QCOMPARE(shownCities(form), QStringList{"北京市"});
        QCOMPARE(grid->value(0, QStringLiteral("province")).toString(), QStringLiteral("北京市"));
        QCOMPARE(grid->value(0, QStringLiteral("tel_id")).toString(), QStringLiteral("010"));
        // A renamed city under its name of today, with the area code it kept.
        search(form, 1, QStringLiteral("襄阳"));
        QCOMPARE(shownCities(form), QStringList{"襄阳市"});
        QCOMPARE(grid->value(0, QStringLiteral("province")).toString(), QStringLiteral("湖北省"));
        QCOMPARE(grid->value(0, QStringLiteral("tel_id")).toString(), QStringLiteral("0710"));
        // No name of a city renamed, merged or abolished.
        for (const char* former : {"襄樊市", "巢湖市", "莱芜市", "毕节地区", "铜仁地区", "日喀则地区",
                                   "吐鲁番地区", "哈密地区", "山南地区", "林芝地区", "昌都地区", "那曲地区",
                                   "海东地区"})
            QVERIFY2(!Sql::exists(t.db(), QStringLiteral("SELECT 1 FROM ybqh WHERE city=?"),
                                  {QString::fromUtf8(former)}),
                     former);
        QVERIFY(t.messages().messages.isEmpty());
        // Every row passes the dialog's own rules, and no pair comes twice.
        QSqlQuery q =
            Sql::exec(t.db(), QStringLiteral("SELECT id, province, city, tel_id, post_id FROM ybqh"));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const YbqhRow r{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()};
            QVERIFY2(!Ybqh::check(r, &r), qPrintable(r.province + r.city));
            // Every starting row has an area code, and its postcode is an empty string rather than
            // NULL.
            QVERIFY(!r.telId.isEmpty() && r.postId.isEmpty() && !q.value(4).isNull());
        }
        QVERIFY(rows > 300);
        // The number of distinct province/city pairs must equal the row count, so no pair appears
        // twice.
        QCOMPARE(Sql::count(t.db(), QStringLiteral(
                                        "SELECT count(*) FROM (SELECT DISTINCT province, city FROM ybqh)")),
                 rows);
    }

    // A folder made before keeps its list as the user keeps it: opening it
    // adds nothing and changes nothing.
    void existingFolderListKept() {
        TestDb t;
        clearList(t);
        addRow(t, QStringLiteral("河南"), QStringLiteral("郑州"), QStringLiteral("0371"),
               QStringLiteral("450000"));
        addRow(t, QStringLiteral("河北省"), QStringLiteral("石家庄市"), QStringLiteral("0311"),
               QStringLiteral("050000"));
        // Sets SQLite's user_version to 0 before reopening. Across two ReopenMain calls, the list
        // read through ADOC1 must equal what was there before.
        Sql::exec(t.db(), QStringLiteral("PRAGMA user_version=0"));
        const QStringList before = tableRows(t.db());
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(tableRows(t.dm().ADOC1()), before);
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(tableRows(t.dm().ADOC1()), before);
    }

    void emptyListRefusesModifyAndDelete() {
        TestDb t;
        clearList(t);
        Tfrmybqhinfo form;
        // A ModalRecorder with no handler. The empty `opened` list at the end shows that neither
        // button opened a dialog.
        ModalRecorder modals;
        findWidget<QPushButton>(&form, "EditBtn")->click();
        findWidget<QPushButton>(&form, "DeleteBtn")->click();
        // Edit is refused before Delete, and each refusal records exactly one message.
        QCOMPARE(t.messages().texts(),
                 (QStringList{"表格内没有要修改的邮编区号数据！", "没有要删除的邮编区号数据！"}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QVERIFY(modals.opened.isEmpty());
    }

    void addAndModifyThroughTheList() {
        TestDb t;
        clearList(t);
        addRow(t, QStringLiteral("河南"), QStringLiteral("郑州"), QStringLiteral("0371"));
        Tfrmybqhinfo form;
        search(form, 0, QStringLiteral("河南"));
        QString shownForModify;
        // Answers both modal dialogs. The add dialog gets a new 河南 row, and the modify dialog has
        // its shown city recorded and a postcode added. Each dialog is then saved and its result
        // returned to the list.
        ModalRecorder modals([&](QDialog* d) {
            if (d->windowTitle() == QStringLiteral("新增邮编区号")) {
                fill(d, QStringLiteral("河南"), QStringLiteral("洛阳"), QStringLiteral("0379"));
            } else {
                shownForModify = findWidget<QLineEdit>(d, "CityEdt")->text();
                findWidget<QLineEdit>(d, "YoubianEdt")->setText(QStringLiteral("450000"));
            }
            findWidget<QPushButton>(d, "SaveBtn")->click();
            return d->result();
        });
        findWidget<QPushButton>(&form, "AddBtn")->click();
        // After adding, the grid shows the new row under the 河南 filter still in force. The current
        // row moves to the new row.
        QCOMPARE(shownCities(form), (QStringList{"郑州", "洛阳"}));
        auto* grid = findWidget<DataGrid>(&form, "DBGridEh1");
        QCOMPARE(grid->currentRow(), 1);
        grid->setCurrentRow(0);
        // A double-click on a row opens the same dialog as Edit, filled from that row (郑州, not the
        // current row left by the add).
        emit grid->rowDoubleClicked(0);
        QCOMPARE(modals.opened, (QStringList{"frmybqhinfo_add", "frmybqhinfo_add"}));
        QCOMPARE(shownForModify, QStringLiteral("郑州"));
        QCOMPARE(grid->value(0, QStringLiteral("post_id")).toString(), QStringLiteral("450000"));
        // After the modify, the grid shows the new postcode and keeps the edited row as current.
        QCOMPARE(grid->currentRow(), 0);
    }

    void deleteAsksFirst() {
        TestDb t;
        clearList(t);
        addRow(t, QStringLiteral("河南"), QStringLiteral("郑州"));
        addRow(t, QStringLiteral("河南"), QStringLiteral("洛阳"));
        Tfrmybqhinfo form;
        // Only the first question is answered No. That delete must change nothing, and the next
        // click on Delete goes through.
        t.messages().answerNo();
        findWidget<QPushButton>(&form, "DeleteBtn")->click();
        // The question names the current row, row 0 (河南/郑州).
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("确实要删除【河南】省，城市为〖郑州〗的记录吗？？"));
        QVERIFY(t.messages().last().question);
        QCOMPARE(shownCities(form).size(), 2);
        findWidget<QPushButton>(&form, "DeleteBtn")->click();
        QCOMPARE(shownCities(form), QStringList{"洛阳"});
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM ybqh")), 1);
        // After deleting row 0, the remaining 洛阳 row becomes row 0 and stays current.
        QCOMPARE(findWidget<DataGrid>(&form, "DBGridEh1")->currentRow(), 0);
    }
};

// Creates the application object and runs every private slot, each `_data` slot feeding the test
// of the same name.
QTEST_MAIN(TestYbqh)
#include "tst_ybqh.moc"
