// The print convention (checks in the command's order, template file,
// memos filled from baseset and zdsz, data binding, preview) and the preview
// dialog driven through Modal::exec. The design command is in tst_designer.
// Print commands of a data folder moved away while the program runs say so.
#include "consumables/dzyhp_rkinfo.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "reports/assetprints.h"
#include "reports/printtemplate.h"
#include "reports/reportpreview.h"
#include "reports/templateregistry.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Both title memos start empty so that fillName and memo() can supply their texts. The row memo
// joins two fields and carries a number format. For the single row from oneAsset, memosAndData
// expects the row to read "ZC001 12.35".
const char* const cardTemplate = R"(<report><page paper="A4"/>
  <band type="title" height="10">
    <memo name="Meo_Name" x="0" y="0" w="100" h="8"></memo>
    <memo name="Meo_hj" x="100" y="0" w="80" h="8"></memo>
  </band>
  <band type="data" source="RMDBDataSet1" height="6">
    <memo name="Meo_Row" x="0" y="0" w="100" h="6" format="###0.00">[zcbh] [yz]</memo>
  </band>
</report>)";

// The report folder is created first, because opening the file fails if the folder does not exist.
// Truncate matters when a longer template is rewritten with a shorter one: without it, the old
// tail would stay in the file. A failed QVERIFY here returns only from this helper, not from the
// calling test.
void writeTemplate(const QString& name, const QByteArray& xml) {
    QDir().mkpath(DM->reportDir());
    QFile f(PrintFromTemplate::templatePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
}

// Records the texts of every preview opened.
struct PreviewRecorder {
    // Holds one entry per preview handed to the recorder: the texts of page 0 of its prepared
    // report. The length of this list is how the tests count previews.
    QList<QStringList> texts;
    // Every dialog is answered with Rejected, so a preview closes without printing. Dialogs that
    // are not a ReportPreview are also rejected, but nothing is recorded for them.
    ModalRecorder modal{[this](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) texts << p->prepared().texts(0);
        return int(QDialog::Rejected);
    }};
};

// Builds a fresh one-row query source on each call, which lets it be passed as the factory that
// source() expects. Its two bound values give zcbh = ZC001 and yz = 123456.
std::shared_ptr<ReportDataSource> oneAsset() {
    return std::make_shared<QueryDataSource>(DM->ADOC1(), QStringLiteral("select ? as zcbh, ? as yz"),
                                             QVariantList{QStringLiteral("ZC001"), 123456},
                                             QStringList{QStringLiteral("zcinfo")});
}

// The column name is spliced into the SQL with arg() because a bound parameter can only stand for
// a value, not a column. Setting the column to 0 for the current operator makes checkRight refuse.
void removeRight(const QString& column) {
    Sql::exec(DM->ADOC1(), QStringLiteral("update operator set %1=0 where czy=?").arg(column),
              {Session().CurrentCzy});
}

} // namespace

class TestPrintTemplate : public QObject {
    Q_OBJECT
  private slots:
    // Each row makes the earliest failing check the one whose message is expected. Example: with
    // no data, no file and no right, only the no-data message appears. The checks therefore run in
    // the order the command chains them.
    void checksRunInTheCommandsOrder_data() {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("hasRight");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("找不到报表文件“zcdak1.rmf”，重新安装软件可能会解决问题。");
        const QString refused = QStringLiteral("对不起，您没有这个权限！");
        const QString noData = QStringLiteral("表格内没有要打印档案卡的资产数据！");
        QTest::newRow("no data comes first") << false << false << false << noData;
        QTest::newRow("missing file before the right") << true << false << false << missing;
        QTest::newRow("right refused") << true << true << false << refused;
        QTest::newRow("everything passes") << true << true << true << QString();
    }
    void checksRunInTheCommandsOrder() {
        QFETCH(bool, hasData);
        QFETCH(bool, hasFile);
        QFETCH(bool, hasRight);
        QFETCH(QString, message);
        TestDb t;
        if (hasFile) writeTemplate(QStringLiteral("zcdak1"), cardTemplate);
        if (!hasRight) removeRight(QStringLiteral("tjbb_dak_one"));
        PreviewRecorder previews;
        // The check callback shows its own message and returns false, which stops the chain before
        // the template or the right is looked at.
        const bool shown = PrintFromTemplate(QStringLiteral("zcdak1"))
                               .check([&] {
                                   if (!hasData)
                                       Msg::info(QStringLiteral("表格内没有要打印档案卡的资产数据！"));
                                   return hasData;
                               })
                               .checkTemplate()
                               .checkRight(QStringLiteral("tjbb_dak_one"))
                               .busyCursor()
                               .source(QStringLiteral("RMDBDataSet1"), oneAsset)
                               .run();
        // run() returns true only when the preview was reached, so exactly one recorded preview
        // matches the empty-message row.
        QCOMPARE(shown, message.isEmpty());
        QCOMPARE(previews.texts.size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only the missing-file case is checked for its caption; the other refusals are checked by
        // text alone.
        if (hasData && !hasFile) QCOMPARE(t.messages().last().caption, QStringLiteral("报表文件丢失"));
        // busyCursor must restore the cursor on every path, including a refusal after the cursor
        // was set.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The first row shows that brackets inside the organisation name from baseset stay literal
    // rather than being read as an expression. The second shows that an empty name still prints
    // the prefix.
    void memosAndData_data() {
        QTest::addColumn<QString>("orgName");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix and name") << "测试[单位]"
                                         << "编制单位："
                                         << "编制单位：测试[单位]";
        QTest::newRow("empty name keeps the prefix") << ""
                                                     << "制表单位："
                                                     << "制表单位：";
        QTest::newRow("no prefix") << "某公司"
                                   << ""
                                   << "某公司";
    }
    void memosAndData() {
        QFETCH(QString, orgName);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("update baseset set gs_name=?"), {orgName});
        writeTemplate(QStringLiteral("baseinfo"), cardTemplate);
        PreviewRecorder previews;
        // A memo() for a name the template lacks, Meo_Absent, is skipped without a message; the
        // check on messages below confirms this.
        QVERIFY(
            PrintFromTemplate(QStringLiteral("baseinfo"))
                .fillName(prefix)
                .memo(QStringLiteral("Meo_hj"), [] { return QStringLiteral("合    计：  共有记录数：1条"); })
                .memo(QStringLiteral("Meo_Absent"), [] { return QStringLiteral("x"); })
                .source(QStringLiteral("RMDBDataSet1"), oneAsset)
                .run());
        // Texts come in the template's item order: Meo_Name, Meo_hj, then the single data row.
        QCOMPARE(previews.texts.value(0),
                 (QStringList{expected, QStringLiteral("合    计：  共有记录数：1条"),
                              QStringLiteral("ZC001 12.35")}));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // fillName with no memo named Meo_Name to fill must neither fail nor warn; the one unnamed
    // memo still prints its bound field.
    void templateWithoutNameMemoPrintsSilently() {
        TestDb t;
        writeTemplate(QStringLiteral("zcbq_wtm"),
                      R"(<report><band type="data" source="RMDBDataSet1" height="5">
            <memo x="0" y="0" w="50" h="5">[zcbh]</memo></band></report>)");
        PreviewRecorder previews;
        QVERIFY(PrintFromTemplate(QStringLiteral("zcbq_wtm"))
                    .fillName()
                    .source(QStringLiteral("RMDBDataSet1"), oneAsset)
                    .run());
        QCOMPARE(previews.texts.value(0), QStringList{QStringLiteral("ZC001")});
        QVERIFY(t.messages().texts().isEmpty());
    }

    // zdsz rows give captions by field key. The expected texts show Meo_lbx2 taking the caption
    // for zdylb2, and meo_RQX3, despite its different case, taking the one for zdyrq3. Meo_szx9
    // keeps its template text.
    void customCaptions() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("update zdsz set new_name=? where zd='zdylb2'"),
                  {QStringLiteral("类别二")});
        Sql::exec(t.db(), QStringLiteral("update zdsz set new_name=? where zd='zdyrq3'"),
                  {QStringLiteral("日期三")});
        // A later row with the same key wins; a key that matches no memo changes nothing.
        Sql::exec(t.db(), QStringLiteral("insert into zdsz (zd, old_name, new_name) values (?, ?, ?)"),
                  {QStringLiteral("zdylb2"), QString(), QStringLiteral("后来的类别二")});
        Sql::exec(t.db(), QStringLiteral("insert into zdsz (zd, old_name, new_name) values (?, ?, ?)"),
                  {QStringLiteral("ZDYLB1"), QString(), QStringLiteral("大小写不同")});
        writeTemplate(QStringLiteral("zcdak2"), R"(<report><band type="title" height="5">
            <memo name="Meo_lbx2" x="0" y="0" w="50" h="5">旧</memo>
            <memo name="meo_RQX3" x="50" y="0" w="50" h="5">旧</memo>
            <memo name="Meo_szx9" x="100" y="0" w="50" h="5">不变</memo></band></report>)");
        PreviewRecorder previews;
        // No source() is given, so only the title band's memos appear in the preview.
        QVERIFY(PrintFromTemplate(QStringLiteral("zcdak2")).fillCustomCaptions().run());
        QCOMPARE(previews.texts.value(0), (QStringList{QStringLiteral("后来的类别二"),
                                                       QStringLiteral("日期三"), QStringLiteral("不变")}));
    }

    void brokenTemplateThenGoodOne() {
        TestDb t;
        // Cutting the template at 120 bytes leaves the XML unterminated, so checkTemplate must
        // refuse it with the damaged-file message and the file-error caption.
        writeTemplate(QStringLiteral("zcdak1"), QByteArray(cardTemplate).left(120));
        PreviewRecorder previews;
        auto print = [] {
            return PrintFromTemplate(QStringLiteral("zcdak1"))
                .checkTemplate()
                .busyCursor()
                .fillName(QStringLiteral("编制单位："))
                .source(QStringLiteral("RMDBDataSet1"), oneAsset)
                .run();
        };
        QVERIFY(!print());
        QCOMPARE(t.messages().messages.size(), 1);
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("报表文件“zcdak1.rmf”已损坏，无法打开")));
        QCOMPARE(t.messages().last().caption, QStringLiteral("报表文件错误"));
        QVERIFY(previews.texts.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        // Replaced on disk: the next print picks it up.
        writeTemplate(QStringLiteral("zcdak1"), cardTemplate);
        // The same command now succeeds, so a failed load is not remembered between runs. The
        // message count staying at one shows the good print adds no message.
        QVERIFY(print());
        QCOMPARE(previews.texts.size(), 1);
        QCOMPARE(t.messages().messages.size(), 1);
    }

    // A template whose expression nests without end is refused as damaged,
    // without running out of stack.
    void deeplyNestedExpressionIsRefused_data() {
        // The fixture fills the expression column with expressions nested deeper than the parser
        // accepts.
        addDeeplyNestedExpressions();
    }
    void deeplyNestedExpressionIsRefused() {
        QFETCH(QString, expression);
        TestDb t;
        // The nested expression takes the place of the row memo's field, so the damage sits inside
        // the data band.
        writeTemplate(QStringLiteral("zcdak1"),
                      QByteArray(cardTemplate).replace("[zcbh]", expression.toUtf8()));
        PreviewRecorder previews;
        QVERIFY(!PrintFromTemplate(QStringLiteral("zcdak1"))
                     .checkTemplate()
                     .source(QStringLiteral("RMDBDataSet1"), oneAsset)
                     .run());
        QCOMPARE(t.messages().messages.size(), 1);
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("报表文件“zcdak1.rmf”已损坏，无法打开")));
        QVERIFY(previews.texts.isEmpty());
    }

    void databaseErrorWhileBinding() {
        TestDb t;
        writeTemplate(QStringLiteral("zcdak1"), cardTemplate);
        PreviewRecorder previews;
        // The query names a missing table, so binding fails after the template has loaded. run()
        // returns false with one Error message and no preview, and the busy cursor is still
        // restored.
        QVERIFY(!PrintFromTemplate(QStringLiteral("zcdak1"))
                     .busyCursor()
                     .source(QStringLiteral("RMDBDataSet1"),
                             [] {
                                 return std::make_shared<QueryDataSource>(
                                     DM->ADOC1(), QStringLiteral("select * from nosuch"));
                             })
                     .run());
        QVERIFY(previews.texts.isEmpty());
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(!QApplication::overrideCursor());
    }

    void previewNavigatesFindsAndSaves() {
        TestDb t;
        QString rows;
        // 120 rows are joined with union all. chop then removes the separator left after the last
        // row.
        for (int i = 0; i < 120; ++i)
            rows += QStringLiteral("select 'ZC%1' as zcbh, %2 as yz union all ")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i);
        rows.chop(QStringLiteral(" union all ").size());
        writeTemplate(QStringLiteral("baseinfo"), cardTemplate);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        // One handler serves both dialogs. The print dialog gets a file output and a page range,
        // then is accepted. The preview is driven through its controls and then closed.
        ModalRecorder modal([&](QDialog* d) {
            // The print dialog prints pages 2 to 3 into a file.
            if (auto* pd = qobject_cast<QPrintDialog*>(d)) {
                pd->printer()->setOutputFileName(printed);
                pd->printer()->setPrintRange(QPrinter::PageRange);
                pd->printer()->setFromTo(2, 3);
                return int(QDialog::Accepted);
            }
            auto* p = qobject_cast<ReportPreview*>(d);
            if (!p) return int(QDialog::Rejected);
            const int pages = p->prepared().pageCount();
            // The checks run inside an immediately called void lambda because QVERIFY and QCOMPARE
            // return without a value on failure. The enclosing lambda must return an int.
            [&] {
                QVERIFY(pages >= 2);
                QCOMPARE(p->currentPage(), 0);
                findWidget<QPushButton>(p, QStringLiteral("BtnLast"))->click();
                QCOMPARE(p->currentPage(), pages - 1);
                findWidget<QPushButton>(p, QStringLiteral("BtnFirst"))->click();
                QCOMPARE(p->currentPage(), 0);
                // ZC119 is the last of the 120 rows, so a successful find moves the preview to the
                // last page.
                QVERIFY(p->findText(QStringLiteral("ZC119")));
                QCOMPARE(p->currentPage(), pages - 1);
                QVERIFY(!p->findText(QStringLiteral("没有的内容")));
                p->setZoom(2.0);
                QCOMPARE(p->zoom(), 2.0);
                // Swapping width and height turns A4 portrait, 210 by 297 mm, into landscape.
                // After re-preparing, the width reads 297 and the shorter page height holds fewer
                // rows, so the page count grows.
                PageSetup landscape = p->prepared().pageSetup;
                std::swap(landscape.width, landscape.height);
                p->applyPageSetup(landscape);
                QCOMPARE(p->prepared().pageSetup.width, 297.0);
                QVERIFY(p->prepared().pageCount() > pages); // fewer rows fit across
                QVERIFY(p->savePdf(pdf));
                // The print button opens the print dialog, which the handler above accepts. That
                // is why PrintDialog is the second name recorded as opened.
                findWidget<QPushButton>(p, QStringLiteral("BtnPrint"))->click();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(p, &esc);
                QCOMPARE(p->result(), int(QDialog::Rejected));
            }();
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintFromTemplate(QStringLiteral("baseinfo"))
                    .source(QStringLiteral("RMDBDataSet1"),
                            [&] { return std::make_shared<QueryDataSource>(DM->ADOC1(), rows); })
                    .run());
        QCOMPARE(modal.opened, (QStringList{QStringLiteral("ReportPreview"), QStringLiteral("PrintDialog")}));
        // Both the saved PDF and the printer's file output must start with the PDF header.
        for (const QString& file : {pdf, printed}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(5).startsWith("%PDF"));
        }
        QVERIFY(t.messages().texts().isEmpty());
    }

    // The data folder moved away while the program runs (its database file
    // renamed, or the whole folder): a print command, or a template's
    // designer, that finds its template gone says that the folder was moved,
    // in the words every other command then gives, and opens nothing. A
    // template missing from a folder still in place is named as lost.
    void movedDataFolderIsNamed_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("moved");     // "file", "folder" or "" (in place)
        QTest::addColumn<bool>("templateLeft"); // else removed before the move
        QTest::addColumn<bool>("lost");         // the template named as lost
        // The designer rows skip the case with the database file moved and the template left, so
        // every command has its other three cases.
        for (const char* command : {"入库单查询 打印单个", "档案卡①", "设计档案卡①"}) {
            const QString c = QString::fromUtf8(command);
            // The template still there: the print reads the moved database.
            if (!c.startsWith(QStringLiteral("设计")))
                QTest::addRow("%s, database file moved", command) << c << "file" << true << false;
            QTest::addRow("%s, database file moved, template removed", command)
                << c << "file" << false << false;
            QTest::addRow("%s, data folder moved", command) << c << "folder" << true << false;
            QTest::addRow("%s, template removed", command) << c << "" << false << true;
        }
    }
    void movedDataFolderIsNamed() {
        QFETCH(QString, command);
        QFETCH(QString, moved);
        QFETCH(bool, templateLeft);
        QFETCH(bool, lost);
        TestDb t;
        // Lays the registry's templates into the data folder, so only the rows that remove one
        // lack it.
        QVERIFY(TemplateRegistry::layDown(DM->dataDir()));
        // One asset and one inbound note with one line give each command data to print before the
        // move happens.
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc) values ('ZC1', '电脑')"));
        Sql::exec(t.db(), QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, "
                                         "wfje, jsr, czy, bz) values ('RK1', '2024-05-01', '', '', '挂帐', "
                                         "'购置', 10000, 0, 10000, '张三', '王五', '')"));
        Sql::exec(t.db(),
                  QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, "
                                 "rkid_bak) values ('RK1', 'A', '纸', '', '个', 10000, 1, 10000, '')"));
        const bool inbound = command.startsWith(QStringLiteral("入库单"));
        const QString name = inbound ? QStringLiteral("rkd") : QStringLiteral("zcdak1");
        DataGrid assets;
        AssetList::setup(&assets);
        QVERIFY(AssetList::showAll(&assets));
        Tfrmdzyhp_rkinfo notes;
        // The template is removed while the folder is still in place, so the rename below carries
        // the folder without it.
        if (!templateLeft) QVERIFY(QFile::remove(PrintFromTemplate::templatePath(name)));
        QTemporaryDir elsewhere;
        const bool folder = moved == QLatin1String("folder");
        // A moved file means the database file alone goes to a temporary folder. A moved folder
        // means the whole data folder is renamed beside itself with a -moved suffix.
        const QString data = folder ? DM->dataDir() : DM->mainPath();
        const QString away =
            folder ? data + QStringLiteral("-moved") : elsewhere.filePath(QStringLiteral("kvgdzc.db"));
        if (!moved.isEmpty()) QVERIFY(QDir().rename(data, away));
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        if (inbound)
            notes.pop_printsingleClick();
        else if (command == QStringLiteral("档案卡①"))
            AssetPrints::run(QStringLiteral("Menu_tjbb_dak_one"), std::make_shared<AssetReportData>(&assets));
        else
            DesignTemplate(name, QStringLiteral("tjbb_dak_one"));
        // The rename back comes before any comparison, so a failing check cannot leave the data
        // away for TestDb's clean-up.
        if (!moved.isEmpty()) QVERIFY(QDir().rename(away, data)); // back, for the clean-up
        QCOMPARE(modal.opened, QStringList());
        // When the data has moved, the moved-folder message is expected even if the template was
        // also removed. The lost-template message appears only with everything in place.
        QCOMPARE(
            t.messages().texts(),
            QStringList{
                lost ? QStringLiteral("找不到报表文件“%1.rmf”，重新安装软件可能会解决问题。").arg(name)
                     : QStringLiteral("数据库文件已被移动或删除（数据文件夹可能已被移走），操作未能完成。")});
        // The two cases are also told apart by icon: a lost template warns, while a moved folder
        // is an error.
        QCOMPARE(t.messages().last().icon, lost ? MsgIcon::Warning : MsgIcon::Error);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestPrintTemplate)
#include "tst_printtemplate.moc"
