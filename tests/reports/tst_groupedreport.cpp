// The grouped report and its dialog: the eight groupings and their value
// lists, the quick locate of 使用部门, 资产分类 and 保管人员, the print's checks
// in order, bound values (quotes included), and the shipped templates' groups
// and totals.
#include "reports/groupedreport.h"
#include "reports/zcfz_print_select.h"
#include "reporttests.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Inserts through the DM->ADOC1() connection. pid defaults to 0, a top-level department;
// valueLists puts 财务部 under 办公室 with pid 1.
void addDepartment(int id, const QString& name, const QString& pyjm, int pid = 0) {
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into bmfl (id, bm_name, pyjm, pid) values (?, ?, ?, ?)"),
              {id, name, pyjm, pid});
}

// Every category added here is top level (pid 0).
void addCategory(int id, const QString& name, const QString& pyjm) {
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into zcfl (id, lb_name, pyjm, pid) values (?, ?, ?, 0)"),
              {id, name, pyjm});
}

// The name fills both the staff code and the staff name.
void addStaff(const QString& name, const QString& pyjm) {
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into bgry (ygbh, ygxm, pyjm) values (?, ?, ?)"),
              {name, name, pyjm});
}

// The grouping combo box (Cmbtiaojian1) and the value combo box (Cmbtiaojian2) are found by object
// name.
QComboBox* groupBox(QWidget* f) {
    return findWidget<QComboBox>(f, QStringLiteral("Cmbtiaojian1"));
}
QComboBox* valueBox(QWidget* f) {
    return findWidget<QComboBox>(f, QStringLiteral("Cmbtiaojian2"));
}

// Returns the item texts in list order, so comparisons check order as well as content.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// An unknown caption makes findText return -1, which clears the selection.
void chooseGrouping(Tfrmzcfz_print_select& f, const QString& caption) {
    groupBox(&f)->setCurrentIndex(groupBox(&f)->findText(caption));
}

// Sum of the amounts an object prints on every page.
Money sumOf(const PreparedReport& p, const QString& object) {
    Money total;
    // Each printed text is parsed back, so the sum reflects what is on the page, not the database.
    for (const QString& t : objectTexts(p, object))
        total += Money::fromText(t);
    return total;
}

} // namespace

class TestGroupedReport : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before every test, so the shipped templates are ready for layDownTemplate.
    void initTestCase() { initShippedTemplates(); }

    void valueLists() {
        TestDb t;
        addDepartment(1, QStringLiteral("办公室"), QStringLiteral("BGS"));
        addDepartment(2, QStringLiteral("财务部"), QStringLiteral("CWB"), 1);
        addCategory(1, QStringLiteral("电子设备"), QStringLiteral("DZSB"));
        Sql::exec(t.db(), QStringLiteral("insert into cfdd_set (cfdd) values (?)"), {QStringLiteral("一楼")});
        addStaff(QStringLiteral("张三"), QStringLiteral("ZS"));
        Tfrmzcfz_print_select f;
        QCOMPARE(f.windowTitle(), QStringLiteral("资产分组统计报表选择"));
        // Shown with 使用部门, its list without the tree root, an empty value.
        QCOMPARE(groupBox(&f)->currentText(), QStringLiteral("使用部门"));
        QCOMPARE(items(valueBox(&f)), (QStringList{"所有部门", "办公室", "财务部"}));
        QCOMPARE(valueBox(&f)->currentText(), QString());
        QCOMPARE(valueBox(&f)->toolTip(), QStringLiteral("输入使用部门的首拼快速定位"));
        // Each case pairs a grouping caption with its expected list, led by its "all" item, and
        // its tooltip. An empty hint marks a grouping without quick locate. 折旧方法 lists its four
        // methods even though the test inserts none.
        const struct {
            const char* grouping;
            QStringList values;
            const char* hint;
        } cases[] = {
            {"资产分类", {"所有分类", "电子设备"}, "输入资产分类的首拼快速定位"},
            {"存放地点", {"所有地点", "一楼"}, ""},
            {"使用情况", {"所有情况"}, ""},
            {"增加方式", {"所有方式"}, ""},
            {"折旧方法", {"所有方法", "不计提折旧", "平均年限法", "年数总和法", "双倍余额递减法"}, ""},
            {"保管人员", {"所有人员", "张三"}, "输入保管人员的姓名首拼快速定位"},
            {"资产名称", {"所有名称"}, ""}};
        // Leftover text is typed before each switch, so the empty-value check proves the switch
        // clears it.
        for (const auto& c : cases) {
            valueBox(&f)->setEditText(QStringLiteral("留下的文字"));
            chooseGrouping(f, QString::fromUtf8(c.grouping));
            QCOMPARE(items(valueBox(&f)), c.values);
            QCOMPARE(valueBox(&f)->currentText(), QString()); // emptied on every switch
            QCOMPARE(valueBox(&f)->toolTip(), QString::fromUtf8(c.hint));
        }
        // Filling and switching the lists must raise no message.
        QVERIFY(t.messages().texts().isEmpty());
    }

    // Leaving the value box: (grouping, typed) → text afterwards, message.
    void quickLocate_data() {
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // Department initials match case-insensitively: "cw" finds CWB, so the text becomes 财务部.
        QTest::newRow("department initials") << "使用部门"
                                             << "cw"
                                             << "财务部"
                                             << "";
        QTest::newRow("department part of name") << "使用部门"
                                                 << "务"
                                                 << "财务部"
                                                 << "";
        // Empty text matches the first row, the root "部门列表", even though the value list leaves the
        // root out.
        QTest::newRow("department empty: first row, the root") << "使用部门"
                                                               << ""
                                                               << "部门列表"
                                                               << "";
        // With no match, the typed text is left as it is and no message appears.
        QTest::newRow("department not found") << "使用部门"
                                              << "XYZ"
                                              << "XYZ"
                                              << "";
        // A quote is refused with a message naming the grouping, and the text is kept.
        QTest::newRow("department quote") << "使用部门"
                                          << "财'"
                                          << "财'"
                                          << "使用部门栏内数值里不能出现引号，否则无法定位！";
        // Category initials match anywhere inside them: "zs" lies within DZSB.
        QTest::newRow("category initials in part") << "资产分类"
                                                   << "zs"
                                                   << "电子设备"
                                                   << "";
        // Part of a category name does not match, unlike part of a department name, so "电子" stays
        // as typed.
        QTest::newRow("category part of name stays") << "资产分类"
                                                     << "电子"
                                                     << "电子"
                                                     << "";
        QTest::newRow("category whole name") << "资产分类"
                                             << "电子设备"
                                             << "电子设备"
                                             << "";
        QTest::newRow("category quote") << "资产分类"
                                        << "a'b"
                                        << "a'b"
                                        << "资产分类栏内数值里不能出现引号，否则无法定位！";
        QTest::newRow("custodian name part") << "保管人员"
                                             << "三"
                                             << "张三"
                                             << "";
        QTest::newRow("custodian quote") << "保管人员"
                                         << "'"
                                         << "'"
                                         << "保管人员栏内数值里不能出现引号，否则无法定位！";
        // 存放地点 has no quick locate, so initials stay as typed.
        QTest::newRow("place: as typed") << "存放地点"
                                         << "yl"
                                         << "yl"
                                         << "";
        // 资产名称 neither locates nor checks for quotes.
        QTest::newRow("name: quote as typed, no message") << "资产名称"
                                                          << "A'B"
                                                          << "A'B"
                                                          << "";
    }
    // Both departments here are top level. Calling Cmbtiaojian2Exit directly stands in for focus
    // leaving the value box.
    void quickLocate() {
        QFETCH(QString, grouping);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, message);
        TestDb t;
        addDepartment(1, QStringLiteral("办公室"), QStringLiteral("BGS"));
        addDepartment(2, QStringLiteral("财务部"), QStringLiteral("CWB"));
        addCategory(1, QStringLiteral("电子设备"), QStringLiteral("DZSB"));
        addStaff(QStringLiteral("张三"), QStringLiteral("ZS"));
        Sql::exec(t.db(), QStringLiteral("insert into cfdd_set (cfdd) values (?)"), {QStringLiteral("一楼")});
        Tfrmzcfz_print_select f;
        chooseGrouping(f, grouping);
        valueBox(&f)->setEditText(typed);
        f.Cmbtiaojian2Exit();
        QCOMPARE(valueBox(&f)->currentText(), after);
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Every quick-locate refusal is captioned 失败.
        if (!message.isEmpty()) QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // The print's checks in order: (situation) → message.
    void printChecks_data() {
        QTest::addColumn<int>("grouping"); // -1: none chosen
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasTemplate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // The rows follow the order of the checks: grouping, then value, then the template file,
        // then the data. Each row fails only the check it names.
        QTest::newRow("no grouping") << -1 << "x" << false << "请选择要统计分组的项目！"
                                     << "提醒";
        // A value of only spaces counts as missing, and this is reported even without a template,
        // so the value check comes first.
        QTest::newRow("no value, before the template") << 0 << "  " << false << "请选择分组条件！"
                                                       << "提醒";
        // Index 2 is 存放地点, whose template is zcfz_cfdd.rmf.
        QTest::newRow("missing template")
            << 2 << "一楼" << false << "找不到报表文件“zcfz_cfdd.rmf”，重新安装软件可能会解决问题。"
            << "报表文件丢失";
        QTest::newRow("value nobody holds") << 0 << "后勤部" << true << "没有符合该条件的资产数据！不能打印。"
                                            << "提醒";
        // A quoted value reaches the query and simply matches nothing; no other error appears.
        QTest::newRow("value with a quote nobody holds")
            << 2 << "A'B" << true << "没有符合该条件的资产数据！不能打印。"
            << "提醒";
        // A value that some asset holds passes every check silently and yields one preview.
        QTest::newRow("value found") << 0 << "办公室" << true << ""
                                     << "";
    }
    // One asset sits in 办公室 and 一楼. With hasTemplate, the template of every grouping is laid down,
    // so the template check passes for any index.
    void printChecks() {
        QFETCH(int, grouping);
        QFETCH(QString, value);
        QFETCH(bool, hasTemplate);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("办公室"), QStringLiteral("类A"), 1,
                  Money::fromInt(10), Money::fromInt(5), QStringLiteral("一楼")});
        if (hasTemplate)
            for (const Grouping& g : GroupedReport::groupings())
                QVERIFY(layDownTemplate(g.templateName()));
        Tfrmzcfz_print_select f;
        // An index of -1 leaves no grouping chosen.
        groupBox(&f)->setCurrentIndex(grouping);
        valueBox(&f)->setEditText(value);
        PreviewKeeper previews;
        findWidget<QPushButton>(&f, QStringLiteral("BitBtn1"))->click();
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(t.messages().last().caption, caption);
        // A preview is prepared only when no check refused the print.
        QCOMPARE(previews.reports.size(), message.isEmpty() ? 1 : 0);
        // The override cursor must be gone on every path, refusals included.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A value with a quote finds exactly the assets that hold it.
    void quotedValueIsBound() {
        TestDb t;
        QVERIFY(layDownTemplate(QStringLiteral("zcfz_cfdd")));
        // ZC2's place is a prefix of the value and ZC3's adds text after it. Only a match on the
        // whole value returns ZC1 alone.
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("类A"), 1, Money::fromInt(10),
                  Money::fromInt(5), QStringLiteral("A'B")});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("甲"), QStringLiteral("类A"), 1, Money::fromInt(10),
                  Money::fromInt(5), QStringLiteral("A")});
        addAsset({QStringLiteral("ZC3"), QStringLiteral("甲"), QStringLiteral("类A"), 1, Money::fromInt(10),
                  Money::fromInt(5), QStringLiteral("A'B' or '1'='1")});
        Tfrmzcfz_print_select f;
        chooseGrouping(f, QStringLiteral("存放地点"));
        valueBox(&f)->setEditText(QStringLiteral("A'B"));
        PreviewKeeper previews;
        // BitBtn1Click returns true when a report was prepared.
        QVERIFY(f.BitBtn1Click());
        QCOMPARE(objectTexts(previews.reports.value(0), QStringLiteral("Meo_zcbh")), QStringList{"ZC1"});
        QVERIFY(t.messages().texts().isEmpty());
    }

    // All departments: one group per 使用部门 value present, subtotals adding
    // up to the grand total; typing the "all" text by hand is the same.
    void everyDepartmentGroupedWithTotals() {
        TestDb t;
        // The unit name stored here is what Meo_Name must print.
        Sql::exec(t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("测试单位")});
        QVERIFY(layDownTemplate(QStringLiteral("zcfz_sybm")));
        // The list includes an empty value and two values that differ only in case ("Ab", "ab");
        // each must form its own group.
        const QStringList departments = {"财务部", "办公室", "", "仓库", "Ab", "ab"};
        Money cost, net;
        qint64 quantity = 0;
        // Rows in an order unlike the groups', amounts in the ten millions
        // (whole cents, as printed, so printed subtotals add up exactly).
        for (int i = 0; i < 90; ++i) {
            // Since 7 ≡ 1 mod 6, the department index is i % 6: i=0 gives 财务部 and i=1 gives 办公室.
            // Codes run downward from ZC1000.
            TestAsset a{QStringLiteral("ZC%1").arg(1000 - i), departments[(i * 7) % departments.size()]};
            a.zcsl = 1 + i % 4;
            // Each cost is 123456789000 units plus i*10100. For i=0, jz is 123456789000 / 300 *
            // 100 = 41152263000 units.
            a.yz = Money::fromUnits(123456789000LL + i * 10100LL);
            a.jz = Money::fromUnits(a.yz.units() / 300 * 100);
            cost += a.yz;
            net += a.jz;
            quantity += a.zcsl;
            addAsset(a);
        }
        Tfrmzcfz_print_select f;
        // The "all" text is typed rather than picked from the list.
        valueBox(&f)->setEditText(QStringLiteral("所有部门"));
        PreviewKeeper previews;
        QVERIFY(f.BitBtn1Click());
        const PreparedReport& p = previews.reports.value(0);
        // With 90 rows the report must run past one page, so grouping is checked across page
        // breaks.
        QVERIFY(p.pageCount() >= 2);
        const QStringList groups = objectTexts(p, QStringLiteral("Meo_Group"));
        QStringList expected;
        for (const QString& d : QStringList{"", "Ab", "ab", "仓库", "办公室", "财务部"})
            expected << QStringLiteral("使用部门：") + d;
        // One header per value, in the database's order of the column.
        QCOMPARE(QSet<QString>(groups.begin(), groups.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        // Alongside the equal sets, the equal size shows that no header repeats.
        QCOMPARE(groups.size(), expected.size());
        // Each group prints exactly one count line.
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_GroupCount")).size(), expected.size());
        // The printed subtotals, parsed back, must add up exactly to the inserted totals.
        QCOMPARE(sumOf(p, QStringLiteral("Meo_Group_yz")), cost);
        QCOMPARE(sumOf(p, QStringLiteral("Meo_Group_jz")), net);
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Total_yz")), QStringList{cost.toText()});
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Total_jz")), QStringList{net.toText()});
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Total_zcsl")), QStringList{QString::number(quantity)});
        QCOMPARE(sumOf(p, QStringLiteral("Meo_Group_zcsl")), Money::fromInt(quantity));
        // The count line must report all 90 rows.
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_TotalCount")),
                 QStringList{QStringLiteral("合    计：共90项")});
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Name")), QStringList{QStringLiteral("测试单位")});
        // Each group's rows sit under its header: no value appears in two runs.
        QStringList runs;
        // Consecutive equal department values are collapsed into runs. One run per group means no
        // group's rows are split.
        for (const QString& d : objectTexts(p, QStringLiteral("Meo_sybm")))
            if (runs.isEmpty() || runs.last() != d) runs << d;
        QCOMPARE(runs.size(), expected.size());
        QVERIFY(t.messages().texts().isEmpty());
    }

    // Totals past a hundred million print whole: every subtotal and the
    // grand total equal the database's sums digit for digit and fit their
    // cells.
    void largeTotalsPrintWhole_data() {
        QTest::addColumn<QString>("column");
        // Three groupings, each named by the zcinfo column it groups on.
        QTest::newRow("使用部门") << QStringLiteral("sybm");
        QTest::newRow("存放地点") << QStringLiteral("cfdd");
        QTest::newRow("资产分类") << QStringLiteral("zcfl");
    }
    void largeTotalsPrintWhole() {
        QFETCH(QString, column);
        TestDb t;
        // byColumn is dereferenced without a check, so each column listed must have a grouping.
        const Grouping& g = *GroupedReport::byColumn(column);
        QVERIFY(layDownTemplate(g.templateName()));
        const QStringList values = {"财务部", "办公室", "仓库"};
        for (int i = 0; i < 150; ++i) {
            TestAsset a{QStringLiteral("ZC%1").arg(100000 - i), values[i % 3]};
            // Each column cycles at a different pace (i, i/2, i/5), so each grouping gets
            // different groups and different sums.
            a.cfdd = values[(i / 2) % 3];
            a.zcfl = values[(i / 5) % 3];
            a.zcsl = 1000 + i;
            // The integer part grows by 7919 per row and the cents are i % 100. For i=1 this gives
            // "4005450.01", so 150 rows total well over a hundred million.
            a.yz = Money::fromText(
                QStringLiteral("%1.%2").arg(3997531 + i * 7919).arg(i % 100, 2, 10, QChar('0')));
            a.jz = Money::fromUnits(a.yz.units() / 300 * 100);
            addAsset(a);
        }
        Tfrmzcfz_print_select f;
        chooseGrouping(f, g.caption);
        valueBox(&f)->setEditText(g.allItem);
        PreviewKeeper previews;
        QVERIFY(f.BitBtn1Click());
        const PreparedReport& p = previews.reports.value(0);
        // Runs the SQL and turns the first column, read as units, into Money's printed text, so it
        // compares directly with the report.
        const auto money = [&](const QString& sql) {
            QStringList out;
            QSqlQuery q = Sql::exec(t.db(), sql);
            while (q.next())
                out << Money::fromUnits(q.value(0).toLongLong()).toText();
            return out;
        };
        const QString grouped =
            QStringLiteral("select sum(%1) from zcinfo group by ") + column + QStringLiteral(" order by 1");
        for (const QString field : {"yz", "ljzj", "jz"}) {
            const QStringList total = money(QStringLiteral("select sum(%1) from zcinfo").arg(field));
            QVERIFY(Money::fromText(total.first()) > Money::fromInt(100000000));
            QCOMPARE(objectTexts(p, QStringLiteral("Meo_Total_") + field), total);
            QStringList groups = objectTexts(p, QStringLiteral("Meo_Group_") + field);
            // Subtotals are sorted by amount, so the comparison ignores the order in which groups
            // print.
            std::sort(groups.begin(), groups.end(), [](const QString& x, const QString& y) {
                return Money::fromText(x) < Money::fromText(y);
            });
            QCOMPARE(groups, money(grouped.arg(field)));
        }
        QCOMPARE(objectTexts(p, QStringLiteral("Meo_Total_zcsl")),
                 QStringList{Sql::scalar(t.db(), QStringLiteral("select sum(zcsl) from zcinfo")).toString()});
        // On every page, no printed text may be wider than its box.
        for (int i = 0; i < p.pageCount(); ++i)
            QCOMPARE(textsWiderThanTheirBox(p, i), QStringList());
    }

    // No assets exist, so even the "all" value must be refused.
    void emptyRegisterRefusedEvenForAll() {
        TestDb t;
        QVERIFY(layDownTemplate(QStringLiteral("zcfz_zjff")));
        Tfrmzcfz_print_select f;
        chooseGrouping(f, QStringLiteral("折旧方法"));
        // Index 0 is the "all" item of the list.
        valueBox(&f)->setCurrentIndex(0);
        QCOMPARE(valueBox(&f)->currentText(), QStringLiteral("所有方法"));
        PreviewKeeper previews;
        QVERIFY(!f.BitBtn1Click());
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("没有符合该条件的资产数据！不能打印。")});
        // Escape closes the dialog.
        f.show();
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TestGroupedReport)
#include "tst_groupedreport.moc"
