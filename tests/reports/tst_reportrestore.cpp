// The report restore form: its tabs and boxes from the template registry,
// select all and clear on the active tab only, and the restore with its
// checks, question and messages in order, copies in table order, stopping
// at the first missing reserve copy or failed copy.
#include "core/appinfo.h"
#include "db/kvdata.h"
#include "fixture.h"
#include "reports/reportrestore.h"
#include "reports/templateregistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

// The declaration lets QTest::addColumn<MsgIcon> and QFETCH store the icon in the data table.
Q_DECLARE_METATYPE(MsgIcon)

namespace {
// Every working copy is overwritten with these bytes, so a restored file differs from one left
// alone.
const QByteArray Changed = "<report>changed in the designer</report>";

// Working copies live in reportDir() and reserve copies in backReportDir(), each as name plus
// .rmf.
QString working(const QString& name) {
    return QDir(DM->reportDir()).filePath(name + QStringLiteral(".rmf"));
}
QString reserve(const QString& name) {
    return QDir(DM->backReportDir()).filePath(name + QStringLiteral(".rmf"));
}
// A file that cannot be opened reads as "(missing)", which matches neither Changed nor any
// template.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
// Truncate drops the tail of a longer template, so the file holds exactly the given bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A data folder with the shipped templates laid down and every working copy
// changed, so a restored one is told from one left alone.
void prepareFolder() {
    QVERIFY(TemplateRegistry::layDown(DM->dataDir()));
    for (const QString& name : TemplateRegistry::shipped())
        writeFile(working(name), Changed);
}

// The same missing-file text appears in the designer's messages.
QString missingFile(const QString& name) {
    return QStringLiteral("找不到报表文件“%1.rmf”，重新安装软件可能会解决问题。").arg(name);
}
} // namespace

class TestReportRestore : public QObject {
    Q_OBJECT
  private slots:
    // There are four pages, with the second named TabSheet3 and the last TabSheet2. They hold 20,
    // 14, 4 and 8 boxes, 46 in all, laid out in grids of 2, 2, 1 and 2 columns.
    void formFromTheRegistry() {
        TestDb t;
        Tfrmreportrestore f;
        QCOMPARE(f.windowTitle(), QStringLiteral("报表恢复管理"));
        QTabWidget* pages = f.pages();
        QCOMPARE(pages->objectName(), QStringLiteral("PageControl1"));
        const QStringList captions = {"资产统计报表", "资产管理报表", "附属资产设备报表", "低值易耗品报表"};
        const QStringList names = {"TabSheet1", "TabSheet3", "TabSheet4", "TabSheet2"};
        const int counts[] = {20, 14, 4, 8};
        const int columns[] = {2, 2, 1, 2};
        QCOMPARE(pages->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pages->tabText(i), captions[i]);
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            const QList<QCheckBox*> boxes = pages->widget(i)->findChildren<QCheckBox*>();
            QCOMPARE(boxes.size(), counts[i]);
            QCOMPARE(qobject_cast<QGridLayout*>(pages->widget(i)->layout())->columnCount(), columns[i]);
        }
        QCOMPARE(f.box(QStringLiteral("Chk_zctjbb_7"))->text(),
                 QStringLiteral("固定资产档案卡③(含附属资产)"));
        QCOMPARE(f.box(QStringLiteral("Chk_fssb_barcode3"))->text(),
                 QStringLiteral("附属资产设备条码标签卡报表③"));
        QCOMPARE(f.box(QStringLiteral("Chk_dzyhpbb_1"))->text(), QStringLiteral("保管人员资料报表"));
        QVERIFY(findWidget<QLabel>(&f, QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral("请在上面选择")));
        for (const auto& [name, caption] : QList<QPair<QString, QString>>{{"BtnSelectAll", "全 选(&A)"},
                                                                          {"BtnUnSelectAll", "全 清(&C)"},
                                                                          {"BtnRetore", "恢复报表(&H)"},
                                                                          {"BtnExit", "退出(&X)"}})
            QCOMPARE(findWidget<QPushButton>(&f, name)->text(), caption);
        // The first page at every show.
        pages->setCurrentIndex(2);
        f.show();
        QCOMPARE(pages->currentIndex(), 0);
        closeDialogBy(&f, QStringLiteral("Esc"));
        QVERIFY(!f.isVisible());
    }

    // Chk_zctjbb_3 is ticked on page 0, then Select all on page 3 ticks that page's 8 boxes. The
    // expected counts are 1, 0, 0, 8. Clear on page 0 then unticks Chk_zctjbb_3 but leaves
    // Chk_dzyhpbb_8 on page 3 ticked.
    void selectAllAndClearActOnTheActivePage() {
        TestDb t;
        Tfrmreportrestore f;
        f.box(QStringLiteral("Chk_zctjbb_3"))->setChecked(true);
        f.pages()->setCurrentIndex(3);
        findWidget<QPushButton>(&f, QStringLiteral("BtnSelectAll"))->click();
        for (int i = 0; i < 4; ++i) {
            int ticked = 0;
            for (QCheckBox* b : f.pages()->widget(i)->findChildren<QCheckBox*>())
                ticked += b->isChecked();
            QCOMPARE(ticked, i == 3 ? 8 : i == 0 ? 1 : 0);
        }
        f.pages()->setCurrentIndex(0);
        findWidget<QPushButton>(&f, QStringLiteral("BtnUnSelectAll"))->click();
        QVERIFY(!f.box(QStringLiteral("Chk_zctjbb_3"))->isChecked());
        QVERIFY(f.box(QStringLiteral("Chk_dzyhpbb_8"))->isChecked());
    }

    // One restore run: the page, its ticked boxes, what stands in the way,
    // the answer, the messages in order, and which templates end restored.
    void restore_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("ticked");
        // An obstacle is a kind, optionally followed by ':' and a template name; restore() splits
        // it into the two parts.
        QTest::addColumn<QString>(
            "obstacle"); // "", "no report", "no back", "missing:x", "readonly:x", "absent:x", "moved"
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("lastCaption");
        QTest::addColumn<MsgIcon>("lastIcon");
        QTest::addColumn<QStringList>("restored");

        const QString ask0 = QStringLiteral("确实要将上面选择的资产统计报表恢复到初始值吗？");
        const QString ask2 = QStringLiteral("确实要将上面选择的附属资产设备相关报表恢复初始值吗？");
        const QString ok0 = QStringLiteral("所选的资产统计报表文件恢复成功！");
        const QString ok2 = QStringLiteral("所选的附属资产设备报表文件恢复成功！");
        // In table order these four boxes are zcbq_wtm, zcdak1, baseinfo and current_zc1, as the
        // "all restored" row shows.
        const QStringList assets = {"Chk_zctjbb_1", "Chk_zctjbb_5", "Chk_zctjbb_9", "Chk_zctjbb_11"};
        // Page 2 has nothing ticked while Chk_zctjbb_2 on page 0 is ticked (see restore()), so a
        // tick on another page does not count.
        QTest::newRow("nothing ticked on the page")
            << 2 << QStringList() << "" << true << QStringList{"请在上面选择准备要恢复初始值的报表！"}
            << "提醒" << MsgIcon::Information << QStringList();
        // A missing report folder or reserve folder fails before the question is asked, so the
        // question never appears in these rows.
        QTest::newRow("no report folder")
            << 0 << assets << "no report" << true << QStringList{"找不到“report”这个报表文件目录！"}
            << "恢复失败" << MsgIcon::Warning << QStringList();
        // The data folder moved away while the program runs: its templates
        // went with it, as every command then says.
        QTest::newRow("data folder moved")
            << 0 << assets << "moved" << true
            << QStringList{"数据库文件已被移动或删除（数据文件夹可能已被移走），操作未能完成。"}
            << AppInfo::title() << MsgIcon::Error << QStringList();
        QTest::newRow("no reserve folder")
            << 0 << assets << "no back" << true << QStringList{"找不到“BackReport”这个备份报表文件目录！"}
            << "恢复失败" << MsgIcon::Warning << QStringList();
        QTest::newRow("answered no") << 0 << assets << "" << false << QStringList{ask0} << "提示"
                                     << MsgIcon::Question << QStringList();
        QTest::newRow("all restored")
            << 0 << assets << "" << true << QStringList{ask0, ok0} << "提示" << MsgIcon::Information
            << QStringList{"zcbq_wtm", "zcdak1", "baseinfo", "current_zc1"};
        // The third of four reserve copies is missing. The first two are restored and the run
        // stops, so current_zc1 is not restored although its reserve copy exists.
        QTest::newRow("third reserve copy missing")
            << 0 << assets << "missing:baseinfo" << true << QStringList{ask0, missingFile("baseinfo")}
            << "报表文件丢失" << MsgIcon::Warning << QStringList{"zcbq_wtm", "zcdak1"};
        // The second template is read-only. The first is restored, and the third, fszcsb_bqwtm's
        // successor in the table, is never copied.
        QTest::newRow("read-only working template")
            << 2 << QStringList{"Chk_fssb_bakwtm", "Chk_fssb_barcode2", "Chk_fssb_barcode3"}
            << "readonly:fszcsb_barcode2" << true
            << QStringList{ask2, "报表文件“fszcsb_barcode2.rmf”恢复失败：文件是只读的"} << "恢复失败"
            << MsgIcon::Warning << QStringList{"fszcsb_bqwtm"};
        QTest::newRow("missing working template is put back")
            << 2 << QStringList{"Chk_fssb_barcode1"} << "absent:fszcsb_barcode1" << true
            << QStringList{ask2, ok2} << "提示" << MsgIcon::Information << QStringList{"fszcsb_barcode1"};
        // The boxes are ticked 4, 3, 2, 1, yet bgry, rkd and rkd_all are restored before the
        // missing ckd stops the run. Copies follow the table, not the ticking order.
        QTest::newRow("consumables: fourth reserve copy missing")
            << 3 << QStringList{"Chk_dzyhpbb_4", "Chk_dzyhpbb_3", "Chk_dzyhpbb_2", "Chk_dzyhpbb_1"}
            << "missing:ckd" << true
            << QStringList{QStringLiteral("确实要将上面选择的低值易耗品报表恢复初始值吗？"),
                           missingFile("ckd")}
            << "报表文件丢失" << MsgIcon::Warning << QStringList{"bgry", "rkd", "rkd_all"};
    }
    void restore() {
        QFETCH(int, page);
        QFETCH(QStringList, ticked);
        QFETCH(QString, obstacle);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, messages);
        QFETCH(QString, lastCaption);
        QFETCH(MsgIcon, lastIcon);
        QFETCH(QStringList, restored);
        TestDb t;
        prepareFolder();
        // For example, "missing:baseinfo" splits into "missing" and "baseinfo". "moved" has no
        // ':', so it splits into "moved" and an empty name.
        const QString what = obstacle.section(QLatin1Char(':'), 0, 0);
        const QString name = obstacle.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("no report")) QVERIFY(QDir(DM->reportDir()).removeRecursively());
        if (what == QLatin1String("no back")) QVERIFY(QDir(DM->backReportDir()).removeRecursively());
        if (what == QLatin1String("missing")) QVERIFY(QFile::remove(reserve(name)));
        if (what == QLatin1String("absent")) QVERIFY(QFile::remove(working(name)));
        // Read permission only, for owner, group and others.
        if (what == QLatin1String("readonly"))
            QVERIFY(
                QFile::setPermissions(working(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The No answer is set before the form is built and the restore is clicked.
        if (!answerYes) t.messages().answerNo();

        Tfrmreportrestore f;
        // Chk_zctjbb_2 is ticked only when another page is active. On page 0 it stays unticked, so
        // that page's ticks are exactly the row's.
        f.box(QStringLiteral("Chk_zctjbb_2"))->setChecked(page != 0); // a tick on another page is ignored
        f.pages()->setCurrentIndex(page);
        for (const QString& box : ticked)
            f.box(box)->setChecked(true);
        const QString data = DM->dataDir();
        // The data folder is renamed away only around the click and then renamed back, so the
        // checks below can read the files.
        if (what == QLatin1String("moved")) QVERIFY(QDir().rename(data, data + QStringLiteral("-moved")));
        findWidget<QPushButton>(&f, QStringLiteral("BtnRetore"))->click();
        if (what == QLatin1String("moved")) QVERIFY(QDir().rename(data + QStringLiteral("-moved"), data));

        QCOMPARE(t.messages().texts(), messages);
        QCOMPARE(t.messages().last().caption, lastCaption);
        QCOMPARE(t.messages().last().icon, lastIcon);
        // Each shipped template except the obstacle's own is checked: a restored one must equal
        // its resource, and any other existing one must still hold Changed. The obstacle's
        // template is checked separately below.
        for (const TemplateRegistry::Entry& e : TemplateRegistry::all()) {
            const QString n = QLatin1String(e.name);
            if (!TemplateRegistry::isShipped(n) || n == name) continue;
            if (restored.contains(n))
                QCOMPARE(readFile(working(n)), readFile(TemplateRegistry::resourcePath(n)));
            else if (QFile::exists(working(n)))
                QCOMPARE(readFile(working(n)), Changed);
        }
        if (what == QLatin1String("readonly")) QCOMPARE(readFile(working(name)), Changed);
        if (what == QLatin1String("absent"))
            QCOMPARE(readFile(working(name)), readFile(TemplateRegistry::resourcePath(name)));
        // The ticks live on.
        for (const QString& box : ticked)
            QVERIFY(f.box(box)->isChecked());
        if (page != 0) QVERIFY(f.box(QStringLiteral("Chk_zctjbb_2"))->isChecked());
        // The reserve copies are never written.
        for (const QString& n : TemplateRegistry::shipped())
            if (QFile::exists(reserve(n)))
                QCOMPARE(readFile(reserve(n)), readFile(TemplateRegistry::resourcePath(n)));
    }

    // A restored template replaces the working one in one step and keeps its mode.
    void restoreOneKeepsTheFileMode() {
        // The owner and group read, owner write mode must survive the restore, with no group write
        // or others read added.
        TestDb t;
        prepareFolder();
        QVERIFY(QFile::setPermissions(working(QStringLiteral("zcdak2")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QString why;
        QVERIFY2(ReportRestore::restoreOne(QStringLiteral("zcdak2"), &why), qPrintable(why));
        QCOMPARE(readFile(working(QStringLiteral("zcdak2"))), readFile(reserve(QStringLiteral("zcdak2"))));
        const QFile::Permissions p = QFile::permissions(working(QStringLiteral("zcdak2")));
        QVERIFY(p.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(!(p & (QFile::WriteGroup | QFile::ReadOther)));
        // Only .rmf files remain in the report folder, so no other file is left behind by the
        // replacement.
        const QStringList left = QDir(DM->reportDir()).entryList(QDir::Files);
        QVERIFY(std::none_of(left.begin(), left.end(),
                             [](const QString& f) { return !f.endsWith(QLatin1String(".rmf")); }));
    }
};

QTEST_MAIN(TestReportRestore)
#include "tst_reportrestore.moc"
