// The shared list commands: export and print with each list's messages,
// confirmation and right; the paginated layout of the grid printout; Enter
// moving to the next field.
#include "core/openfile.h"
#include "core/pdftext.h"
#include "core/printfloor.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/sql.h"
#include "fixture.h"
#include "printedtable.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/gridpreview.h"
#include "widgets/gridprinter.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
void assetGrid(DataGrid& g, QSqlDatabase db, int rows) {
    for (int i = 1; i <= rows; ++i)
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc, yz) VALUES (?,?,?)"),
                  {QStringLiteral("B%1").arg(i), QStringLiteral("名称%1").arg(i), i * 10000});
    g.model()->setSchemaTable(QStringLiteral("zcinfo"));
    g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                  {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 200, true},
                  {QStringLiteral("yz"), QStringLiteral("原值"), 100, true}});
    QVERIFY(g.setQuery(db, QStringLiteral("SELECT * FROM zcinfo")));
}

// A grid of `columns` columns of 32-character codes (each printed whole on
// one line, 16 ems wide) over `rows` assets: a list too wide for small
// paper at any readable size.
void codeGrid(DataGrid& g, QSqlDatabase db, int columns, int rows) {
    for (int i = 1; i <= rows; ++i)
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc) VALUES (?,?)"),
                  {QStringLiteral("BJHQ-GDZC-%1-2026A").arg(i, 16, 10, QLatin1Char('0')), QStringLiteral("名称")});
    QStringList fields;
    QList<GridColumn> shown;
    for (int c = 0; c < columns; ++c) {
        fields << QStringLiteral("zcbh AS c%1").arg(c);
        shown.append({QStringLiteral("c%1").arg(c), QStringLiteral("第%1编号").arg(c + 1), 100, true});
    }
    g.setColumns(shown);
    QVERIFY(g.setQuery(db, QStringLiteral("SELECT %1 FROM zcinfo ORDER BY id").arg(fields.join(QLatin1Char(',')))));
}

// The texts of a PDF, page by page (form feeds between pages).
QString pdfText(const QString& pdftotext, const QString& pdf) {
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints a job to a PDF file through a PDF printer; the pages in all.
int printToPdf(const GridPrintJob& j, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    int pages = 0;
    if (!GridPrinter::print(j, &printer, [&](int, int total) {
            pages = total;
            return true;
        }))
        return -1;
    return pages;
}

GridPrintJob job(int rows, bool footer) {
    GridPrintJob j;
    j.title = QStringLiteral("资产清理情况列表");
    j.pageFooter = footer;
    j.columns = {{QStringLiteral("编号"), 100}, {QStringLiteral("名称"), 200}, {QStringLiteral("原值"), 100}};
    for (int i = 0; i < rows; ++i)
        j.rows << QStringList{QString::number(i), QStringLiteral("名称"), QStringLiteral("1.00")};
    j.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
    return j;
}
} // namespace

class TestListRoutines : public QObject {
    Q_OBJECT
  private slots:
    void everyListHasItsEmptinessMessage() {
        for (const ListTexts& t : allListTexts()) {
            QVERIFY2(!t.exportEmpty.isEmpty() || !t.printEmpty.isEmpty(), qPrintable(t.list));
            QVERIFY2(t.printEmpty.isEmpty() || t.list == QStringLiteral("Tfrmzcsltjfx.DBGridEh1") ||
                         !t.printTitle.isEmpty(),
                     qPrintable(t.list));
        }
        QCOMPARE(listTexts(QStringLiteral("Tfrmzcwx_info.DBGridEh1")).printTitle,
                 QStringLiteral("资产维修情况列表"));
        QCOMPARE(listTexts(QStringLiteral("Tfrmgyszl.DBGridEh1")).exportEmpty,
                 QStringLiteral("表格内没有要导出到EXCEL的供应商数据！"));
    }

    void emptyListStartsNothing_data() {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("message");
        QTest::newRow("export") << false << QStringLiteral("表格内没有要导出到EXCEL的低值易耗品数据！");
        QTest::newRow("print") << true << QStringLiteral("表格内没有要打印的低值易耗品数据！");
    }
    void emptyListStartsNothing() {
        QFETCH(bool, print);
        QFETCH(QString, message);
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 0);
        bool chosen = false;
        TDBGridToExcel::setFileChooser([&](QWidget*) {
            chosen = true;
            return QString();
        });
        ModalRecorder modal;
        const ListTexts texts = listTexts(QStringLiteral("Tfrmdzyhpgl.DBGridEh1"));
        if (print)
            QVERIFY(!PrintGridList(&g, texts));
        else
            QCOMPARE(ExportToExcel(&g, texts), 0);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().icon, MsgIcon::Information);
        QVERIFY(!chosen);
        QVERIFY(modal.opened.isEmpty());
        TDBGridToExcel::setFileChooser({});
    }

    void exportAsksChecksRightAndOffersToOpen_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("opens"); // a program of the desktop opens the workbook
        QTest::newRow("yes") << true << true << 3 << true;
        QTest::newRow("yes, nothing opens it") << true << true << 3 << false;
        QTest::newRow("no starts nothing") << true << false << 0 << true;
        QTest::newRow("without the right") << false << true << 0 << true;
    }
    void exportAsksChecksRightAndOffersToOpen() {
        QFETCH(bool, right);
        QFETCH(bool, yes);
        QFETCH(int, rows);
        QFETCH(bool, opens);
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 3);
        if (!right)
            Sql::exec(t.db(), QStringLiteral("UPDATE operator SET tjbb_toexcel=0 WHERE czy=?"),
                      {Session().CurrentCzy});
        const QString file = t.dir() + QStringLiteral("/list.xlsx");
        // Somebody else's file named as a half-written export would be.
        const QString othersPart = file + QStringLiteral(".part");
        {
            QFile f(othersPart);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a download");
        }
        TDBGridToExcel::setFileChooser([&](QWidget*) { return file; });
        QString opened;
        OpenFile::setOpener([&](const QString& f) {
            opened = f;
            return opens;
        });
        t.messages().answer(yes ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(ExportToExcel(&g, listTexts(QStringLiteral("TfrmMain.DBGridEh1"))), rows);
        if (!right) {
            QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        } else {
            QCOMPARE(t.messages().messages.first().text,
                     QStringLiteral("确实要将表格内的资产数据导出到EXCEL文件吗？"));
            QCOMPARE(QFile::exists(file), yes);
            QCOMPARE(opened, yes ? file : QString()); // the recorder answers Yes to the offer
            // Where nothing opens it, the user learns where the workbook is.
            if (yes)
                QCOMPARE(t.messages().lastText(),
                         opens ? QStringLiteral("数据已经导出到文件：\n%1\n\n是否现在打开此文件？").arg(file)
                               : QStringLiteral("无法打开文件“%1”。").arg(file));
        }
        QFile others(othersPart);
        QVERIFY(others.open(QIODevice::ReadOnly));
        QCOMPARE(others.readAll(), QByteArray("a download"));
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral(".list.xlsx*")}, QDir::Files | QDir::Hidden), QStringList());
        TDBGridToExcel::setFileChooser({});
        OpenFile::setOpener({});
    }

    // The name typed in the export's file dialog, with or without its
    // suffix, is asked about as the file that will be written: 否 keeps that
    // file byte for byte and brings the dialog back (cancelled here), 是
    // replaces it. A link of the user's pointing nowhere is asked about the
    // same way, and the check that the folder takes the workbook makes and
    // removes nothing. A new name is not asked about.
    void exportAsksAboutTheFileItWrites_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("there"); // "file", "link" or "" (nothing)
        QTest::addColumn<bool>("replace");
        QTest::newRow("without suffix, 否") << "report"
                                           << "file" << false;
        QTest::newRow("without suffix, 是") << "report"
                                           << "file" << true;
        QTest::newRow("with suffix, 否") << "report.xlsx"
                                        << "file" << false;
        QTest::newRow("link pointing nowhere, 否") << "report"
                                                  << "link" << false;
        QTest::newRow("link pointing nowhere, 是") << "report"
                                                  << "link" << true;
        QTest::newRow("new name") << "report"
                                  << "" << true;
    }
    void exportAsksAboutTheFileItWrites() {
        QFETCH(QString, typed);
        QFETCH(QString, there);
        QFETCH(bool, replace);
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 3);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("report.xlsx"));
        const QString pointedAt = folder.filePath(QStringLiteral("elsewhere.xlsx"));
        if (there == QLatin1String("file")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's workbook");
        } else if (there == QLatin1String("link")) {
            QVERIFY(QFile::link(pointedAt, target));
        }
        OpenFile::setOpener([](const QString&) { return true; });
        // The file dialog as a user meets it: the name typed where the focus
        // is, Enter; the second time round (after 否) it is cancelled.
        int shown = 0;
        ModalRecorder modal([&](QDialog* d) {
            if (++shown > 1) return int(QDialog::Rejected);
            d->show();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d, 60000)) return int(QDialog::Rejected);
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!name) return int(QDialog::Rejected);
            name->clear();
            QTest::keyClicks(name, folder.filePath(typed));
            if (QApplication::activePopupWidget()) QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        t.messages().answerYes(); // 确实要将表格内的资产数据导出到EXCEL文件吗？
        if (!there.isEmpty()) t.messages().answer(replace ? QMessageBox::Yes : QMessageBox::No);
        const int rows = ExportToExcel(&g, listTexts(QStringLiteral("TfrmMain.DBGridEh1")));
        OpenFile::setOpener({});
        QCOMPARE(modal.opened.first(), QStringLiteral("SaveExcelDialog"));
        const QString asked = QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(target);
        QCOMPARE(t.messages().texts().contains(asked), !there.isEmpty());
        QCOMPARE(shown, replace ? 1 : 2);
        QCOMPARE(rows, replace ? 3 : 0);
        QVERIFY(!QFileInfo::exists(pointedAt));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("report"))));
        if (replace) {
            QVERIFY(!QFileInfo(target).isSymLink());
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.read(2), QByteArray("PK"));
            QCOMPARE(t.messages().lastText(),
                     QStringLiteral("数据已经导出到文件：\n%1\n\n是否现在打开此文件？").arg(target));
        } else if (there == QLatin1String("link")) {
            QCOMPARE(QFileInfo(target).symLinkTarget(), pointedAt);
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("the user's workbook"));
        }
        QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{QStringLiteral("report.xlsx")});
    }

    void printOpensPreviewWithTitle() {
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 2);
        QString title;
        ModalRecorder modal([&](QDialog* d) {
            auto* p = qobject_cast<PagePreview*>(d);
            auto* document = p ? dynamic_cast<GridPrintDocument*>(p->document()) : nullptr;
            title = document ? document->title() : QString();
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintGridList(&g, listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1")),
                              QStringLiteral("资产“电脑”的借出记录")));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
        QCOMPARE(title, QStringLiteral("资产“电脑”的借出记录"));
    }

    // The paper set up in the preview is the paper printed: the preview
    // lays the list out again for it (the pages of GridPrinter::layout on
    // that page), and its 打印 (through the print dialog, whose fall-back
    // to its first paper for a size it does not list is not taken for a
    // choice, and through the print method the button calls) and 保存为PDF
    // write PDFs of that paper size and page count.
    void previewPrintsThePaperItShows_data() {
        QTest::addColumn<QString>("paper"); // chosen in 页面设置; empty: the printer's own
        QTest::addColumn<QSizeF>("size");   // mm, of 自定义
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("dialogPaper"); // what the print dialog hands back; empty: as given
        QTest::addColumn<QSizeF>("printed");      // mm; empty: the printer's own
        QTest::newRow("the printer's own paper") << "" << QSizeF() << false << "" << QSizeF();
        QTest::newRow("A5 landscape") << "A5" << QSizeF() << true << "" << QSizeF(210, 148);
        QTest::newRow("custom 100 x 150, the print dialog falling back to Letter")
            << "自定义" << QSizeF(100, 150) << false << "Letter" << QSizeF(100, 150);
        QTest::newRow("A5 landscape, A4 portrait chosen in the print dialog")
            << "A5" << QSizeF() << true << "A4" << QSizeF(210, 297);
    }
    void previewPrintsThePaperItShows() {
        QFETCH(QString, paper);
        QFETCH(QSizeF, size);
        QFETCH(bool, landscape);
        QFETCH(QString, dialogPaper);
        QFETCH(QSizeF, printed);
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdfinfo.isEmpty()) QSKIP("pdfinfo is not installed");
        if (printed.isEmpty())
            printed = GridPrintDocument::defaultPageLayout().fullRect(QPageLayout::Millimeter).size();
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 150);
        QTemporaryDir dir;
        const QString viaDialog = dir.filePath(QStringLiteral("dialog.pdf"));
        const QString viaPrint = dir.filePath(QStringLiteral("print.pdf"));
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        int pages = 0, laidOut = -1;
        QSizeF shown;
        ModalRecorder modal([&](QDialog* d) {
            if (d->objectName() == QLatin1String("PageSetupDialog")) {
                auto* box = findWidget<QComboBox>(d, QStringLiteral("CmbPaper"));
                box->setCurrentIndex(box->findText(paper));
                findWidget<QCheckBox>(d, QStringLiteral("ChkLandscape"))->setChecked(landscape);
                if (paper == QStringLiteral("自定义")) {
                    findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnWidth"))->setValue(size.width());
                    findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnHeight"))->setValue(size.height());
                }
                return int(QDialog::Accepted);
            }
            if (auto* pd = qobject_cast<QPrintDialog*>(d)) {
                pd->printer()->setOutputFileName(viaDialog);
                if (dialogPaper == QLatin1String("Letter"))
                    pd->printer()->setPageSize(QPageSize(QPageSize::Letter));
                if (dialogPaper == QLatin1String("A4")) {
                    pd->printer()->setPageSize(QPageSize(QPageSize::A4));
                    pd->printer()->setPageOrientation(QPageLayout::Portrait);
                }
                return int(QDialog::Accepted);
            }
            auto* p = qobject_cast<PagePreview*>(d);
            if (!p) return int(QDialog::Rejected);
            if (!paper.isEmpty()) findWidget<QPushButton>(p, QStringLiteral("BtnPageSetup"))->click();
            findWidget<QPushButton>(p, QStringLiteral("BtnPrint"))->click();
            pages = p->pageCount();
            shown = p->pageLayout().fullRect(QPageLayout::Millimeter).size();
            auto* document = dynamic_cast<GridPrintDocument*>(p->document());
            QPrinter layoutPrinter(QPrinter::HighResolution);
            layoutPrinter.setOutputFormat(QPrinter::PdfFormat);
            layoutPrinter.setPageLayout(p->pageLayout());
            laidOut = int(GridPrinter::layout(document->job(), &layoutPrinter,
                                              QRectF(0, 0, layoutPrinter.width(), layoutPrinter.height()))
                              .pages.size());
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(viaPrint);
            p->print(&printer);
            p->savePdf(saved);
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintGridList(&g, listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"))));
        QCOMPARE(modal.opened.first(), QStringLiteral("GridPrintPreview"));
        QVERIFY(qAbs(shown.width() - printed.width()) < 0.1 && qAbs(shown.height() - printed.height()) < 0.1);
        QVERIFY(pages > 1);
        QCOMPARE(pages, laidOut);
        const QSizeF points = printed * 72 / 25.4;
        for (const QString& pdf : {viaDialog, viaPrint, saved}) {
            QProcess info;
            info.start(pdfinfo, {pdf});
            QVERIFY(info.waitForFinished(60000));
            const QString out = QString::fromUtf8(info.readAllStandardOutput());
            static const QRegularExpression pageSize(
                QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
            static const QRegularExpression pageCount(QStringLiteral("Pages:\\s+(\\d+)"));
            const QRegularExpressionMatch s = pageSize.match(out);
            QVERIFY2(s.hasMatch(), qPrintable(pdf + QLatin1Char('\n') + out));
            QVERIFY2(qAbs(s.captured(1).toDouble() - points.width()) < 1 &&
                         qAbs(s.captured(2).toDouble() - points.height()) < 1,
                     qPrintable(pdf + QLatin1Char('\n') + out));
            QCOMPARE(pageCount.match(out).captured(1).toInt(), pages);
        }
    }

    // Portrait and landscape are chosen by a screen reader's actions on the
    // preview's 纵向 and 横向 (press and toggle), each laying the list out
    // again for its page.
    void orientationFromScreenReaderLaysOutAgain() {
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 150);
        const auto pagesFor = [](const GridPrintJob& job, QPageLayout::Orientation o) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            QPageLayout page = GridPrintDocument::defaultPageLayout();
            page.setOrientation(o);
            printer.setPageLayout(page);
            return int(GridPrinter::layout(job, &printer, QRectF(0, 0, printer.width(), printer.height()))
                           .pages.size());
        };
        ModalRecorder modal([&](QDialog* d) {
            auto* p = qobject_cast<PagePreview*>(d);
            const GridPrintJob& job = dynamic_cast<GridPrintDocument*>(p->document())->job();
            [&] {
                QCOMPARE(p->pageCount(), pagesFor(job, QPageLayout::Portrait));
                const auto act = [&](const char* name, const QString& action) {
                    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(
                        findWidget<QPushButton>(p, QLatin1String(name)));
                    QVERIFY(a && a->actionInterface());
                    a->actionInterface()->doAction(action);
                };
                act("BtnLandscape", QAccessibleActionInterface::pressAction());
                QTRY_COMPARE_WITH_TIMEOUT(p->pageLayout().orientation(), QPageLayout::Landscape, 60000);
                QCOMPARE(p->pageCount(), pagesFor(job, QPageLayout::Landscape));
                QVERIFY(p->pageCount() > pagesFor(job, QPageLayout::Portrait));
                // The action a checked button names.
                QVERIFY(QAccessible::queryAccessibleInterface(
                            findWidget<QPushButton>(p, QStringLiteral("BtnPortrait")))
                            ->actionInterface()
                            ->actionNames()
                            .contains(QAccessibleActionInterface::toggleAction()));
                act("BtnPortrait", QAccessibleActionInterface::toggleAction());
                QTRY_COMPARE_WITH_TIMEOUT(p->pageLayout().orientation(), QPageLayout::Portrait, 60000);
                QCOMPARE(p->pageCount(), pagesFor(job, QPageLayout::Portrait));
            }();
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintGridList(&g, listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"))));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
    }

    // The keyboard: the page has the focus first (no button a stray Enter
    // would press); PageDown and PageUp turn the pages of a page shown whole
    // (tst_preview: through a taller one first), Ctrl+End goes to
    // the last, a number typed into the page box to that page; each page
    // shown is painted for it.
    void previewPagesByKeyboard() {
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 300);
        ModalRecorder modal([&](QDialog* d) {
            auto* p = qobject_cast<PagePreview*>(d);
            [&] {
                p->show();
                QApplication::setActiveWindow(p);
                QVERIFY(QTest::qWaitForWindowActive(p, 60000));
                QCOMPARE(QApplication::focusWidget(), findWidget<QWidget>(p, QStringLiteral("ScrollPage")));
                QVERIFY(p->pageCount() > 3);
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
                const QPixmap first = findWidget<QLabel>(p, QStringLiteral("LblPage"))->pixmap();
                const QSizeF paper = p->pageLayout().fullRect(QPageLayout::Inch).size() * p->logicalDpiX();
                QVERIFY(qAbs(first.width() - paper.width()) <= 1 &&
                        qAbs(first.height() - paper.height()) <= 1);
                // The whole page in view: PageDown has nothing to scroll.
                findWidget<QPushButton>(p, QStringLiteral("BtnFitPage"))->click();
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
                QCOMPARE(p->currentPage(), 1);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
                QCOMPARE(p->currentPage(), 0);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
                QCOMPARE(p->currentPage(), p->pageCount() - 1);
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
                QVERIFY(findWidget<QLabel>(p, QStringLiteral("LblPage"))->pixmap().toImage() !=
                        first.toImage());
                auto* box = findWidget<QSpinBox>(p, QStringLiteral("SpnPage"));
                box->setFocus();
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(box), 60000);
                box->selectAll();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(p->currentPage(), 2);
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            }();
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintGridList(&g, listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"))));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
    }

    // The page set-up keeps a paper with room to print on: margins leaving
    // less than 20 mm either way are refused with a message, the dialog
    // staying open; a custom paper comes back exactly, turned as chosen.
    void pageSetupRefusesMarginsWithoutRoom_data() {
        QTest::addColumn<QString>("margin");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("left and right leave 16 mm") << "SpnLeft" << 120.0 << false;
        QTest::newRow("top and bottom leave 16 mm") << "SpnBottom" << 100.0 << false;
        QTest::newRow("room enough") << "SpnLeft" << 50.0 << true;
    }
    void pageSetupRefusesMarginsWithoutRoom() {
        QFETCH(QString, margin);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        TestDb t;
        // 自定义 126 x 146 mm, landscape: 146 wide, 126 high.
        PageSetupDialog d(PageSetupDialog::layoutOf(QSizeF(146, 126), QMarginsF(10, 10, 10, 10)));
        QCOMPARE(findWidget<QComboBox>(&d, QStringLiteral("CmbPaper"))->currentText(),
                 QStringLiteral("自定义"));
        QVERIFY(findWidget<QCheckBox>(&d, QStringLiteral("ChkLandscape"))->isChecked());
        findWidget<QDoubleSpinBox>(&d, margin)->setValue(value);
        d.show();
        findWidget<QPushButton>(&d, QStringLiteral("BtnOk"))->click();
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        QCOMPARE(d.isVisible(), !accepted);
        QCOMPARE(t.messages().texts(),
                 accepted ? QStringList()
                          : QStringList{QStringLiteral("页边距太大，纸张上留下的打印区域不足20毫米。")});
        const QPageLayout page = d.pageLayout();
        QCOMPARE(page.orientation(), QPageLayout::Landscape);
        QCOMPARE(page.fullRect(QPageLayout::Millimeter).size(), QSizeF(146, 126));
    }

    // 取消 while the list is prepared opens no preview and says nothing; 取消
    // while the preview lays it out again for landscape keeps the pages and
    // the portrait shown.
    void cancelsKeepWhatIsShown() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                      "INSERT INTO zcinfo (zcbh, zcmc, yz) SELECT 'B' || i, '名称' || i, i * 10000 FROM n"));
        DataGrid g;
        assetGrid(g, t.db(), 0);
        QWidget* window = g.window();
        QTimer click;
        bool cancelling = true;
        connect(&click, &QTimer::timeout, [&] {
            if (!cancelling) return;
            for (auto* p : window->findChildren<QProgressDialog*>(QStringLiteral("PrintProgress")))
                p->cancel();
        });
        click.start(1);
        int pages = 0, kept = -1;
        bool portrait = false;
        ModalRecorder modal([&](QDialog* d) {
            auto* p = qobject_cast<PagePreview*>(d);
            pages = p->pageCount();
            window = p;
            cancelling = true;
            findWidget<QPushButton>(p, QStringLiteral("BtnLandscape"))->click();
            kept = p->pageCount();
            portrait = p->pageLayout().orientation() == QPageLayout::Portrait &&
                       findWidget<QPushButton>(p, QStringLiteral("BtnPortrait"))->isChecked();
            return int(QDialog::Rejected);
        });
        const ListTexts texts = listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"));
        QVERIFY(!PrintGridList(&g, texts));
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(t.messages().messages.isEmpty());
        cancelling = false;
        QVERIFY(PrintGridList(&g, texts));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
        QVERIFY(pages > 1);
        QCOMPARE(kept, pages);
        QVERIFY(portrait);
    }

    void printJobFollowsGrid() {
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 3);
        g.view()->setColumnHidden(1, true);
        const GridPrintJob j = GridPrintJob::fromGrid(&g, QStringLiteral("标题"), true);
        QCOMPARE(j.columns.size(), 2);
        QCOMPARE(j.rows.size(), 3);
        QCOMPARE(j.rows[2], (QStringList{QStringLiteral("B3"), QStringLiteral("3.00")}));
    }

    // The list read again on the printing thread through its own connection
    // prints what the rows read through the grid print: same pages, same
    // texts, in the grid's title sort (not the key order).
    void printReadBesideEqualsGridRows() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 150);
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET zcmc=? WHERE zcbh=?"),
                  {QStringLiteral("他说\"好\"，'甲'"), QStringLiteral("B5")});
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET zcmc='' WHERE zcbh='B6'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET zcmc=NULL WHERE zcbh='B7'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET yz=? WHERE zcbh='B8'"),
                  {Q_INT64_C(9000000000000000000)});
        g.refresh();
        g.sortByTitle(2); // 原值 ascending
        g.sortByTitle(2); // then descending: the largest amount first
        GridPrintJob beside = GridPrintJob::forPrinting(&g, QStringLiteral("资产清理情况列表"), true);
        QVERIFY(beside.source.isSet());
        QVERIFY(beside.rows.isEmpty());
        GridPrintJob here = GridPrintJob::fromGrid(&g, QStringLiteral("资产清理情况列表"), true);
        QCOMPARE(here.rows.size(), 150);
        QCOMPARE(here.rows[0][0], QStringLiteral("B8"));
        beside.printedAt = here.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("here.pdf"));
        const QString b = dir.filePath(QStringLiteral("beside.pdf"));
        const int pages = printToPdf(here, a);
        QVERIFY(pages > 1);
        int besidePages = 0;
        QScopedPointer<QThread> thread(QThread::create([&] { besidePages = printToPdf(beside, b); }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QCOMPARE(besidePages, pages);
        const QString text = pdfText(pdftotext, a);
        QCOMPARE(text.count(QChar(0x0c)), pages);
        QVERIFY(text.contains(QStringLiteral("900000000000000.00")));
        QVERIFY(text.contains(QStringLiteral("共%1").arg(pages))); // the footer counts every page
        QCOMPARE(pdfText(pdftotext, b), text);
    }

    void cancelledPrintLeavesNoFile_data() {
        QTest::addColumn<bool>("fileWasThere");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    // 取消 of the progress while the pages are painted on the other thread:
    // nothing further is painted, no file is left (an older one stays as it
    // was); uncancelled, the printout takes the old file's place.
    void cancelledPrintLeavesNoFile() {
        QFETCH(bool, fileWasThere);
        TestDb t;
        DataGrid g;
        assetGrid(g, t.db(), 400);
        const GridPrintJob j = GridPrintJob::forPrinting(&g, QStringLiteral("标题"), true);
        QVERIFY(j.source.isSet());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        if (fileWasThere) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("before");
        }
        // A file of somebody else's named as a half-written one would be
        // (a browser's download, say) is never touched.
        const QString othersPart = pdf + QStringLiteral(".part");
        {
            QFile f(othersPart);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a download");
        }
        const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QWidget owner;
        std::atomic<int> reached{0};
        std::atomic<bool> cancelAt2{true};
        // The user presses 取消 once the third page is about to be painted.
        QTimer click;
        connect(&click, &QTimer::timeout, [&] {
            if (reached < 2) return;
            if (auto* p = owner.findChild<QProgressDialog*>(QStringLiteral("PrintProgress"))) p->cancel();
        });
        click.start(5);
        const auto paint = [&](QPrinter* device, const PrintBeside::Progress& progress) {
            return GridPrinter::print(j, device, [&](int done, int total) {
                reached = done;
                if (done == 2 && cancelAt2) {
                    QElapsedTimer waited;
                    waited.start();
                    while (progress(done, total) && waited.elapsed() < 20000)
                        QThread::msleep(5);
                }
                return progress(done, total);
            });
        };
        QCOMPARE(PrintBeside::run(&printer, &owner, QStringLiteral("打印"), paint),
                 PrintBeside::Result::Cancelled);
        QCOMPARE(int(reached), 2);
        QCOMPARE(printer.outputFileName(), pdf);
        QCOMPARE(files(), (fileWasThere ? QStringList{QStringLiteral("list.pdf"), QStringLiteral("list.pdf.part")}
                                        : QStringList{QStringLiteral("list.pdf.part")}));
        if (fileWasThere) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("before"));
        }
        click.stop();
        cancelAt2 = false;
        QCOMPARE(PrintBeside::run(&printer, &owner, QStringLiteral("打印"), paint),
                 PrintBeside::Result::Printed);
        QCOMPARE(files(), (QStringList{QStringLiteral("list.pdf"), QStringLiteral("list.pdf.part")}));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QFile others(othersPart);
        QVERIFY(others.open(QIODevice::ReadOnly));
        QCOMPARE(others.readAll(), QByteArray("a download"));
    }

    void layoutFillsPageWidthAndPaginates_data() {
        QTest::addColumn<bool>("footer");
        QTest::newRow("with footer") << true;
        QTest::newRow("without footer") << false;
    }
    void layoutFillsPageWidthAndPaginates() {
        QFETCH(bool, footer);
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_layout.pdf")));
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const GridPrintJob j = job(300, footer);
        const GridPrintLayout l = GridPrinter::layout(j, &pdf, page);
        QCOMPARE(l.columnW.size(), 3);
        QVERIFY(qAbs(l.columnW[0] + l.columnW[1] + l.columnW[2] - page.width()) < 0.5);
        // Every column holds its texts on one line; the room beyond what
        // each column's texts need on one line (the code column's caption,
        // the name column's two characters, the amounts) goes 1 : 2 : 1, as
        // the grid's widths.
        QList<qreal> oneLine;
        for (int c = 0; c < 3; ++c) {
            qreal widest = GridPrinter::widthEm(j.columns[c].caption);
            for (const QStringList& row : j.rows)
                widest = qMax(widest, GridPrinter::widthEm(row[c]));
            oneLine << widest * l.em + 2 * l.pad;
        }
        QVERIFY2(qAbs((l.columnW[1] - oneLine[1]) - 2 * (l.columnW[0] - oneLine[0])) < 0.5 &&
                     qAbs((l.columnW[2] - oneLine[2]) - (l.columnW[0] - oneLine[0])) < 0.5,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(l.columnW[0]).arg(l.columnW[1]).arg(l.columnW[2])));
        QVERIFY(l.pages.size() > 1);
        int next = 0;
        for (int p = 0; p < l.pages.size(); ++p) {
            const GridPrintPage& pg = l.pages[p];
            QCOMPARE(pg.firstRow, next);
            next += int(pg.rowHeights.size());
            qreal y = l.titleRect.bottom() + l.headerHeight;
            for (qreal h : pg.rowHeights)
                y += h;
            QVERIFY(y <= (footer ? l.footerRect.top() : page.bottom()) + 0.01);
            if (footer)
                QCOMPARE(pg.footer,
                         QStringLiteral("　　　　第%1页      共%2页     打印日期: 2026年3月5日    9:07:03")
                             .arg(p + 1)
                             .arg(l.pages.size()));
            else
                QVERIFY(pg.footer.isEmpty());
        }
        QCOMPARE(next, 300);
    }

    void longTextStretchesItsRow() {
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_stretch.pdf")));
        GridPrintJob j = job(2, true);
        j.rows[1][1] = QString(200, QChar(0x540D));
        const GridPrintLayout l = GridPrinter::layout(j, &pdf, QRectF(0, 0, pdf.width(), pdf.height()));
        QVERIFY(l.pages[0].rowHeights[1] > 2 * l.pages[0].rowHeights[0]);
        GridPrinter::print(j, &pdf); // paints without a printer
    }

    // Lines break only where a reader breaks them: between Chinese
    // characters and at spaces, never inside a code, an amount, a
    // percentage or a date; a piece wider than the line on its own is
    // broken between characters only then.
    void wrapBreaksWhereAReaderBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("widthEm");
        QTest::addColumn<QStringList>("lines");
        const auto L = [](std::initializer_list<const char*> l) {
            QStringList out;
            for (const char* s : l)
                out << QString::fromUtf8(s);
            return out;
        };
        QTest::newRow("percentage kept whole") << QStringLiteral("0.00%") << 1.0 << L({"0.00%"});
        QTest::newRow("date kept whole") << QStringLiteral("2015-01-01") << 2.0 << L({"2015-01-01"});
        QTest::newRow("amount kept whole") << QStringLiteral("9240198.00") << 1.0 << L({"9240198.00"});
        QTest::newRow("total with its words") << QStringLiteral("共4551条记录") << 1.0 << L({"共", "4551", "条记", "录"});
        QTest::newRow("fits on one line") << QStringLiteral("ZC00051") << 20.0 << L({"ZC00051"});
        QTest::newRow("between Chinese characters") << QStringLiteral("年数总和法") << 2.0 << L({"年数", "总和", "法"});
        QTest::newRow("at a space, the space dropped")
            << QStringLiteral("2015-01-01 12:30:00") << 6.0 << L({"2015-01-01", "12:30:00"});
        QTest::newRow("no break before a hyphen") << QStringLiteral("爱普生-452") << 2.5 << L({"爱普", "生-452"});
        QTest::newRow("hyphen and digits kept with the name") << QStringLiteral("华为-132") << 1.0 << L({"华", "为-132"});
        QTest::newRow("a brand's code on its own line")
            << QStringLiteral("办公家具-49") << 3.0 << L({"办公家", "具-49"});
        QTest::newRow("no break after a currency sign")
            << QStringLiteral("￥229999999999.71") << 1.0 << L({"￥229999999999.71"});
        QTest::newRow("negative amount kept whole")
            << QStringLiteral("-922337203685477.58") << 1.0 << L({"-922337203685477.58"});
        QTest::newRow("no break before a colon") << QStringLiteral("合计:") << 1.0 << L({"合", "计:"});
        QTest::newRow("code joined by hyphens") << QStringLiteral("ZC-0001") << 1.0 << L({"ZC-0001"});
        QTest::newRow("no line starts with a closing sign")
            << QStringLiteral("北京，上海。") << 3.0 << L({"北京，", "上海。"});
        QTest::newRow("no line ends with an opening sign")
            << QStringLiteral("资产（新）") << 3.0 << L({"资产", "（新）"});
        QTest::newRow("line feeds kept") << QStringLiteral("第一行\n第二行") << 20.0 << L({"第一行", "第二行"});
        QTest::newRow("empty") << QString() << 5.0 << L({""});
        QTest::newRow("too wide on its own: broken only then")
            << QStringLiteral("ABCDEFGHIJ") << 3.0 << QStringList();
    }
    void wrapBreaksWhereAReaderBreaks() {
        QFETCH(QString, text);
        QFETCH(qreal, widthEm);
        QFETCH(QStringList, lines);
        if (lines.isEmpty()) {
            const QStringList got = GridPrinter::wrap(text, widthEm);
            // Every line within the width, the characters all there in order.
            QVERIFY(got.size() > 1);
            for (const QString& l : got)
                QVERIFY2(GridPrinter::widthEm(l) <= widthEm + 1e-9, qPrintable(l));
            QCOMPARE(got.join(QString()), text);
            return;
        }
        // A column is never narrower than its widest unbroken text.
        const qreal width = qMax(widthEm, GridPrinter::unbrokenEm(text));
        const QStringList got = GridPrinter::wrap(text, width);
        QCOMPARE(got, lines);
        for (const QString& l : got)
            QVERIFY2(GridPrinter::widthEm(l) <= width + 1e-9, qPrintable(l));
    }

    // Each column is at least as wide as its widest unbroken text with the
    // padding; the rest of the page goes by the grid's proportions, no
    // column beyond what its texts need while another still wraps. Too many
    // columns for the page at the body font scale the whole table down, and
    // landscape then prints larger than portrait.
    void layoutFitsColumnsToTheirTexts() {
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_fit.pdf")));
        pdf.setResolution(1200);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const qreal pt = 1200 / 72.0;
        GridPrintJob j = job(3, true);
        j.columns = {{QStringLiteral("编号"), 10}, {QStringLiteral("名称"), 10}, {QStringLiteral("备注"), 300}};
        j.rows = {{QStringLiteral("ZC000000051"), QStringLiteral("笔记本电脑"),
                   QStringLiteral("存放于三楼东侧库房，钥匙由行政部保管，借用须登记").repeated(6)}};
        GridPrintLayout l = GridPrinter::layout(j, &pdf, page);
        QCOMPARE(l.scale, 1.0);
        // The code keeps its whole width though its grid column is narrow.
        QVERIFY(l.columnW[0] >= GridPrinter::widthEm(QStringLiteral("ZC000000051")) * l.em + 2 * l.pad - 0.01);
        QVERIFY(qAbs(l.pad - 2 * pt) < 0.01);
        // No column gets more than its texts need on one line while the
        // remark still wraps: the name gets exactly that.
        QVERIFY2(qAbs(l.columnW[1] - (GridPrinter::widthEm(QStringLiteral("笔记本电脑")) * l.em + 2 * l.pad)) < 0.01,
                 qPrintable(QString::number(l.columnW[1] / l.em)));
        qreal sum = 0;
        for (qreal w : l.columnW)
            sum += w;
        QVERIFY(qAbs(sum - page.width()) < 0.5);
        // The row is as tall as its most wrapped text, no taller.
        int lines = 0;
        for (int c = 0; c < 3; ++c)
            lines = qMax(lines, int(GridPrinter::wrap(j.rows[0][c], (l.columnW[c] - 2 * l.pad) / l.em).size()));
        QVERIFY(lines > 1);
        QVERIFY(qAbs(l.pages[0].rowHeights[0] - (lines * l.lineHeight + 2 * l.pad)) < 0.01);

        // Twelve columns of long codes do not fit at the body font.
        GridPrintJob wide = job(0, true);
        wide.columns.clear();
        QStringList row;
        for (int c = 0; c < 12; ++c) {
            wide.columns.append({QStringLiteral("资产编号"), 80});
            row << QStringLiteral("ZC2026121400%1").arg(c, 2, 10, QLatin1Char('0'));
        }
        wide.rows = {row};
        l = GridPrinter::layout(wide, &pdf, page);
        QVERIFY(!l.tooSmall);
        QVERIFY(l.scale < 1);
        QVERIFY(qAbs(l.pad - 2 * pt * l.scale) < 0.01);
        for (int c = 0; c < 12; ++c)
            QVERIFY(l.columnW[c] >= GridPrinter::widthEm(row[c]) * l.em + 2 * l.pad - 0.01);
        QCOMPARE(l.pages[0].rowHeights[0], l.lineHeight + 2 * l.pad);
        pdf.setPageOrientation(QPageLayout::Landscape);
        const GridPrintLayout landscape =
            GridPrinter::layout(wide, &pdf, QRectF(0, 0, pdf.width(), pdf.height()));
        QVERIFY(landscape.scale > l.scale);

        // One pasted serial number far longer than any code does not widen
        // its column on every page: it breaks between its characters in its
        // own cell, while the codes beside it stay whole.
        GridPrintJob pasted = job(0, true);
        pasted.columns = {{QStringLiteral("编号"), 100}, {QStringLiteral("规格型号"), 100}};
        for (int i = 0; i < 50; ++i)
            pasted.rows << QStringList{QStringLiteral("ZC2026%1").arg(i, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("联想-%1").arg(i)};
        // Wider than the page: it breaks wherever its column stops.
        const QString serial =
            QStringLiteral("SN2026121400ABCDEFGHJKLMNPQRSTUVWXYZ0123456789ABCDEFGHJKLMNPQRST").repeated(2);
        pasted.rows[7][1] = serial;
        QVERIFY(GridPrinter::measure(pasted));
        // The serial counts its widest character, not its length.
        QVERIFY(pasted.unbrokenEm[1] < GridPrinter::unbrokenEm(QStringLiteral("联想-49")) + 0.1);
        QVERIFY(pasted.unbrokenEm[0] >= GridPrinter::widthEm(pasted.rows[3][0]));
        pdf.setPageOrientation(QPageLayout::Portrait);
        l = GridPrinter::layout(pasted, &pdf, page);
        const QStringList serialLines = GridPrinter::wrap(serial, (l.columnW[1] - 2 * l.pad) / l.em);
        QVERIFY(serialLines.size() > 1);
        QCOMPARE(serialLines.join(QString()), serial);
        QCOMPARE(GridPrinter::wrap(pasted.rows[3][0], (l.columnW[0] - 2 * l.pad) / l.em).size(), 1);
    }

    // The size a table prints at is, of the sizes from 9 pt down to 6.5 pt
    // in quarter points, the one that prints it on the fewest pages as the
    // layout really breaks them, a tie going to the larger: tables whose
    // texts all fit a line, tables that wrap, a single page, and a row
    // taller than a page, on several papers in both orientations.
    void chosenSizeTakesTheFewestPages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        const QPageSize narrow(QSizeF(100, 150), QPageSize::Millimeter, QStringLiteral("自定义"));
        for (const char* kind : {"one line each", "wrapping", "one page", "taller than a page"}) {
            QTest::addRow("%s, A4 portrait", kind) << QString::fromLatin1(kind) << QPageSize(QPageSize::A4)
                                                   << QPageLayout::Portrait;
            QTest::addRow("%s, A4 landscape", kind) << QString::fromLatin1(kind) << QPageSize(QPageSize::A4)
                                                    << QPageLayout::Landscape;
            QTest::addRow("%s, A5 portrait", kind) << QString::fromLatin1(kind) << QPageSize(QPageSize::A5)
                                                   << QPageLayout::Portrait;
            QTest::addRow("%s, 100 x 150 mm", kind) << QString::fromLatin1(kind) << narrow << QPageLayout::Portrait;
        }
    }
    void chosenSizeTakesTheFewestPages() {
        QFETCH(QString, kind);
        QFETCH(QPageSize, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        GridPrintJob j = job(0, true);
        j.columns = {{QStringLiteral("资产编号"), 90},
                     {QStringLiteral("资产名称"), 150},
                     {QStringLiteral("使用部门"), 90},
                     {QStringLiteral("原值"), 80},
                     {QStringLiteral("备注"), 200}};
        const int rows = kind == QLatin1String("one page") ? 5 : 230;
        for (int i = 0; i < rows; ++i) {
            const bool wraps = kind != QLatin1String("one line each") && i % 3 == 0;
            j.rows << QStringList{QStringLiteral("ZC%1").arg(i, 6, 10, QLatin1Char('0')),
                                  wraps ? QStringLiteral("联想昭阳商用笔记本电脑及其扩展坞") : QStringLiteral("办公桌"),
                                  QStringLiteral("行政部"), QStringLiteral("%1.00").arg(1000 + i),
                                  wraps ? QStringLiteral("随机附件齐全，存放于三楼东侧库房，借用须登记。").repeated(1 + i % 4)
                                        : QStringLiteral("完好")};
        }
        if (kind == QLatin1String("taller than a page")) j.rows[7][4] = QStringLiteral("交接单已签收。").repeated(400);
        QVERIFY(GridPrinter::measure(j));
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_sizes.pdf")));
        pdf.setPageLayout(QPageLayout(paper, orientation, GridPrintDocument::defaultPageLayout().margins()));
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const GridPrintLayout chosen = GridPrinter::layout(j, &pdf, page);
        const qreal chosenPoints = chosen.scale * 9;
        QVERIFY(chosenPoints >= 6.5 - 1e-6 && chosenPoints <= 9 + 1e-6);
        const FewestPages fewest = fewestPagesOfEverySize(j, &pdf, page);
        QVERIFY2(int(chosen.pages.size()) == fewest.pages && qAbs(chosen.scale - fewest.scale) < 1e-9,
                 qPrintable(QStringLiteral("chose %1pt:%2;%3").arg(chosenPoints).arg(chosen.pages.size()).arg(fewest.counts)));
        // The rows all laid out, in order.
        int next = 0;
        for (const GridPrintPage& pg : chosen.pages) {
            QCOMPARE(pg.firstRow, pg.firstLine > 0 ? next - 1 : next);
            next = pg.firstRow + pg.rowCount();
        }
        QCOMPARE(next, rows);
    }

    // Codes print on one line whatever their length, each code column as
    // wide as its longest code; the free texts beside them still wrap.
    void codesPrintWhole_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("A4 portrait") << QPageSize::A4 << QPageLayout::Portrait;
        QTest::newRow("A4 landscape") << QPageSize::A4 << QPageLayout::Landscape;
        // Five codes of 32 characters print below 4 pt on A5 in portrait.
        QTest::newRow("A5 landscape") << QPageSize::A5 << QPageLayout::Landscape;
    }
    void codesPrintWhole() {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        const QStringList codeCaptions{QStringLiteral("资产编号"), QStringLiteral("物品编号"),
                                       QStringLiteral("供应商编号"), QStringLiteral("条 形 码"),
                                       QStringLiteral("入库单号")};
        for (const QString& c : codeCaptions)
            QVERIFY(GridPrinter::isCodeCaption(c));
        for (const QString& c : {QStringLiteral("规格型号"), QStringLiteral("资产名称"), QStringLiteral("备注")})
            QVERIFY(!GridPrinter::isCodeCaption(c));
        GridPrintJob j = job(0, true);
        j.columns.clear();
        for (const QString& c : codeCaptions)
            j.columns.append({c, 80});
        j.columns.append({QStringLiteral("规格型号"), 80});
        j.columns.append({QStringLiteral("备注"), 120});
        const QString longCode = QStringLiteral("BJHQ-GDZC-0000000000001250-2026A");
        QCOMPARE(longCode.size(), 32);
        for (int i = 0; i < 12; ++i) {
            QStringList row;
            for (int c = 0; c < codeCaptions.size(); ++c)
                row << (i % 4 == c % 4 ? longCode : QStringLiteral("ZC-%1").arg(i, 4, 10, QLatin1Char('0')));
            row << QStringLiteral("ThinkPad-X1-Carbon-Gen11") << QStringLiteral("随机附件齐全，存放于三楼东侧库房。");
            j.rows << row;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("codes.pdf"));
        {
            QPdfWriter pdf(path);
            pdf.setPageLayout(QPageLayout(QPageSize(paper), orientation, GridPrintDocument::defaultPageLayout().margins()));
            pdf.setResolution(300);
            const GridPrintLayout l = GridPrinter::layout(j, &pdf, QRectF(0, 0, pdf.width(), pdf.height()));
            QVERIFY(!l.tooSmall);
            for (int c = 0; c < codeCaptions.size(); ++c) {
                QVERIFY(l.columnW[c] >= GridPrinter::widthEm(longCode) * l.em + 2 * l.pad - 0.01);
                QCOMPARE(GridPrinter::wrap(longCode, (l.columnW[c] - 2 * l.pad) / l.em, true).size(), 1);
            }
            QVERIFY(GridPrinter::print(j, &pdf));
        }
        const PrintedTable printed = readPrintedTable(path);
        QVERIFY(printed.read);
        QVERIFY2(printed.faults.isEmpty(), qPrintable(printed.faults.join(QLatin1Char('\n'))));
        const QList<QStringList> body = printed.bodyRows();
        QCOMPARE(body.size(), j.rows.size());
        for (int r = 0; r < body.size(); ++r)
            for (int c = 0; c < codeCaptions.size(); ++c)
                QCOMPARE(body[r][c], j.rows[r][c]); // one line: no line feed in the cell
    }

    // On narrow paper the title and the page footer stay inside the
    // printable width, on two lines and smaller where they must; every
    // word of the footer is read back.
    void titleAndFooterFitNarrowPaper() {
        GridPrintJob j = job(400, true);
        j.title = QStringLiteral("供应商账务情况查询及往来明细列表");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("narrow.pdf"));
        const QMarginsF margins = GridPrintDocument::defaultPageLayout().margins(QPageLayout::Millimeter);
        int pages = 0;
        {
            QPdfWriter pdf(path);
            pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait,
                                          margins, QPageLayout::Millimeter));
            pdf.setResolution(300);
            const GridPrintLayout l = GridPrinter::layout(j, &pdf, QRectF(0, 0, pdf.width(), pdf.height()));
            pages = int(l.pages.size());
            QVERIFY(pages > 9);
            const auto fits = [&](const QFont& f, const QRectF& r, const QString& text) {
                const QRectF need = QFontMetricsF(f, &pdf).boundingRect(QRectF(0, 0, r.width(), 1e9),
                                                                        Qt::AlignCenter | Qt::TextWordWrap, text);
                return need.width() <= r.width() + 0.01 && need.height() <= r.height() + 0.01;
            };
            QVERIFY(fits(l.titleFont, l.titleRect, j.title));
            // Made smaller to fit, but never below 5 pt.
            QVERIFY(l.titleFont.pointSizeF() >= 5 && l.footerFont.pointSizeF() >= 5);
            for (const GridPrintPage& pg : l.pages)
                QVERIFY2(fits(l.footerFont, l.footerRect, pg.footer), qPrintable(pg.footer));
            QVERIFY(GridPrinter::print(j, &pdf));
        }
        QVERIFY(PdfText::repairTextLayer(path)); // as every PDF the program writes
        const QList<PrintedWordsPage> read = readPrintedWords(path);
        QCOMPARE(read.size(), pages);
        const qreal mm = 72 / 25.4;
        for (int p = 0; p < read.size(); ++p) {
            const qreal left = margins.left() * mm - 0.5, right = read[p].size.width() - margins.right() * mm + 0.5;
            QString text;
            for (const PrintedWord& w : read[p].words) {
                QVERIFY2(w.box.left() >= left && w.box.right() <= right,
                         qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(w.text)));
                text += w.text;
            }
            QVERIFY2(text.contains(QStringLiteral("第%1页共%2页打印日期:2026年3月5日9:07:03").arg(p + 1).arg(pages)),
                     qPrintable(text.right(80)));
            QVERIFY(text.contains(QStringLiteral("供应商账务情况查询及往来明细列表")));
        }
    }

    // The room beyond the columns' least widths follows the grid: a column
    // narrowed in the grid prints narrower, never below its least width. A
    // column widened in the grid whose texts fit a line prints wider only
    // from the room left once every text is on one line: while other texts
    // wrap it keeps exactly its one-line width, taking nothing from them.
    void columnWidthsFollowTheGrid_data() {
        QTest::addColumn<bool>("wrapping");
        QTest::newRow("texts wrap") << true;
        QTest::newRow("every text on a line") << false;
    }
    void columnWidthsFollowTheGrid() {
        QFETCH(bool, wrapping);
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_follow.pdf")));
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        GridPrintJob j = job(0, true);
        j.columns = {{QStringLiteral("资产编号"), 90},
                     {QStringLiteral("资产名称"), 150},
                     {QStringLiteral("调拨日期"), 80},
                     {QStringLiteral("备注"), 150}};
        for (int i = 0; i < 8; ++i)
            j.rows << QStringList{QStringLiteral("ZC%1").arg(i, 6, 10, QLatin1Char('0')),
                                  wrapping ? QStringLiteral("联想昭阳商用笔记本电脑及其扩展坞与显示器") : QStringLiteral("办公桌"),
                                  QStringLiteral("2026-12-14"),
                                  wrapping ? QStringLiteral("随机附件齐全，存放于三楼东侧库房，借用须登记。").repeated(3)
                                           : QStringLiteral("完好")};
        const GridPrintLayout before = GridPrinter::layout(j, &pdf, page);
        GridPrintJob narrowed = j;
        narrowed.columns[1].widthPx -= 60;
        const GridPrintLayout narrow = GridPrinter::layout(narrowed, &pdf, page);
        GridPrintJob widened = j;
        widened.columns[2].widthPx += 300;
        const GridPrintLayout wide = GridPrinter::layout(widened, &pdf, page);
        QCOMPARE(narrow.scale, before.scale);
        QCOMPARE(wide.scale, before.scale);
        QVERIFY2(narrow.columnW[1] < before.columnW[1] - 1,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.columnW[1]).arg(narrow.columnW[1])));
        const qreal dateLine = GridPrinter::widthEm(QStringLiteral("2026-12-14")) * before.em + 2 * before.pad;
        if (wrapping) {
            QVERIFY2(qAbs(before.columnW[2] - dateLine) < 0.01 && qAbs(wide.columnW[2] - dateLine) < 0.01,
                     qPrintable(QStringLiteral("%1 -> %2, one line %3")
                                    .arg(before.columnW[2]).arg(wide.columnW[2]).arg(dateLine)));
            for (int c : {1, 3})
                QVERIFY(qAbs(wide.columnW[c] - before.columnW[c]) < 0.01);
        } else {
            QVERIFY2(before.columnW[2] > dateLine + 1 && wide.columnW[2] > before.columnW[2] + 1,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before.columnW[2]).arg(wide.columnW[2])));
        }
        // Never below the least width: a column narrowed to nothing still
        // holds its code and its date whole.
        GridPrintJob tiny = j;
        tiny.columns[0].widthPx = 1;
        tiny.columns[2].widthPx = 1;
        const GridPrintLayout t = GridPrinter::layout(tiny, &pdf, page);
        QVERIFY(t.columnW[0] >= GridPrinter::widthEm(QStringLiteral("ZC000007")) * t.em + 2 * t.pad - 0.01);
        QVERIFY(t.columnW[2] >= GridPrinter::widthEm(QStringLiteral("2026-12-14")) * t.em + 2 * t.pad - 0.01);
    }

    // The room beyond the columns' least widths goes where it saves the
    // most printed lines (a row is as tall as its tallest cell), whatever
    // the grid's widths. Items of 37-character model numbers, laid out as
    // the preview lays them out: beside short names (one of them 40
    // characters long) on a narrow page, 规格型号 gets the width for 2
    // lines, which 物品名称 would not turn into a line saved (the grid's
    // widths gave it to the names: 3 lines a row), and no name takes more
    // lines than the model beside it; beside one remark of
    // 3,000 characters in A4 landscape, 规格型号 gets the width for 3 lines
    // or fewer, the remark less (it took the room: 4 lines a row).
    void roomGoesWhereItSavesLines_data() {
        QTest::addColumn<bool>("remark");
        QTest::addColumn<QSizeF>("paper"); // mm, portrait
        QTest::addColumn<int>("modelLines");
        QTest::newRow("short names") << false << QSizeF(120, 210) << 2;
        QTest::newRow("a remark of 3,000 characters") << true << QSizeF(297, 210) << 3;
    }
    void roomGoesWhereItSavesLines() {
        QFETCH(bool, remark);
        QFETCH(QSizeF, paper);
        QFETCH(int, modelLines);
        GridPrintJob j = job(0, true);
        j.title = QStringLiteral("物品库存统计");
        j.columns = {{QStringLiteral("物品编号"), 80}, {QStringLiteral("物品名称"), 120},
                     {QStringLiteral("规格型号"), 80}, {QStringLiteral("单位"), 50},
                     {QStringLiteral("库存数量"), 70}, {QStringLiteral("条形码"), 90},
                     {QStringLiteral("物品分类"), 90}, {QStringLiteral("产地"), 70},
                     {QStringLiteral("成本价"), 80}};
        if (remark) j.columns.append({QStringLiteral("备注"), 200});
        const QStringList names = QStringLiteral("订书机 签字笔 打印纸 文件夹 笔记本 胶带 墨盒 硒鼓 U盘 鼠标")
                                      .split(QLatin1Char(' '));
        for (int i = 0; i < 300; ++i) {
            j.rows << QStringList{
                QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                names[i % names.size()] + QString::number(i % 90 + 10),
                QStringLiteral("Lenovo ThinkCentre M90t Gen3 11TN%1CN").arg(i % 100, 2, 10, QLatin1Char('0')),
                QStringLiteral("个"),
                QString::number(i),
                QStringLiteral("69%1").arg(10000000 + i * 7919),
                QStringLiteral("办公用品"),
                QStringLiteral("上海"),
                QStringLiteral("%1.00").arg(20 + i)};
            QCOMPARE(j.rows.last()[2].size(), 37);
            if (remark) j.rows.last() << QString();
        }
        // The one row allowed more lines: the long name's, or the remark's.
        const int special = 5;
        if (remark) {
            QString text;
            for (int i = 0; text.size() < 3000; ++i)
                text += QStringLiteral("第%1次盘点：随机附件齐全，交接单编号RK-%2已签收。")
                            .arg(i + 1)
                            .arg(i + 1001);
            j.rows[special][9] = text.left(3000);
        } else {
            j.rows[special][1] =
                QStringLiteral("北京市海淀区中关村科技园区管理委员会信息中心机房精密空调系统主机");
        }
        GridPrintDocument document(j);
        const QMarginsF margins = GridPrintDocument::defaultPageLayout().margins(QPageLayout::Millimeter);
        QVERIFY(document.layOut(QPageLayout(QPageSize(paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                            margins, QPageLayout::Millimeter),
                                nullptr));
        const GridPrintLayout& l = document.layout();
        const auto linesOf = [&](int row, int column) {
            return int(GridPrinter::wrap(j.rows[row][column], (l.columnW[column] - 2 * l.pad) / l.em).size());
        };
        QStringList widths;
        for (int c = 0; c < l.columnW.size(); ++c)
            widths << QStringLiteral("%1 %2em").arg(j.columns[c].caption).arg(l.columnW[c] / l.em, 0, 'f', 1);
        const QString said = QStringLiteral("%1 pt, %2 pages: %3")
                                 .arg(l.scale * 9)
                                 .arg(l.pages.size())
                                 .arg(widths.join(QStringLiteral(", ")));
        int row = 0;
        for (const GridPrintPage& page : l.pages)
            for (int i = 0; i < page.rowCount(); ++i, ++row) {
                if (i == 0 && page.firstLine > 0) --row; // a row going on from the page before
                if (row == special) continue;
                QVERIFY2(linesOf(row, 2) <= modelLines,
                         qPrintable(
                             QStringLiteral("row %1: %2 lines; %3").arg(row).arg(linesOf(row, 2)).arg(said)));
                // No row is taller than that: the names' lines are no more.
                QVERIFY(page.rowHeights[i] <= modelLines * l.lineHeight + 2 * l.pad + 0.01);
            }
        QCOMPARE(row, j.rows.size());
    }

    // The room is shared by what the whole list needs: a few long remarks
    // at the head, the middle or the tail of a list long enough to be
    // sampled leave the names beside them on one line (the columns' widest
    // texts were once taken to wrap at their own width, so a remark in a
    // sampled row took their room: 3-character names on two lines in every
    // row), and at no size do the widths chosen print on more pages than
    // the room shared by need.
    void roomSharedByTheWholeList_data() {
        QTest::addColumn<int>("from"); // the first of six rows with long remarks
        QTest::newRow("head") << 0;
        QTest::newRow("middle") << 4500;
        QTest::newRow("tail") << 8994;
    }
    void roomSharedByTheWholeList() {
        QFETCH(int, from);
        GridPrintJob j = job(0, true);
        j.title = QStringLiteral("资产调拨情况查询");
        j.columns = {{QStringLiteral("资产编号"), 100},  {QStringLiteral("资产名称"), 110},
                     {QStringLiteral("规格型号"), 80},   {QStringLiteral("使用情况"), 66},
                     {QStringLiteral("调拨日期"), 70},   {QStringLiteral("调出部门"), 100},
                     {QStringLiteral("调入部门"), 100},  {QStringLiteral("原存放地点"), 80},
                     {QStringLiteral("现存放地点"), 80}, {QStringLiteral("原保管人员"), 76},
                     {QStringLiteral("现保管人员"), 76}, {QStringLiteral("调拨人"), 76},
                     {QStringLiteral("批准人"), 76},     {QStringLiteral("备注"), 100}};
        const QStringList assets =
            QStringLiteral("文件柜 传真机 路由器 扫描仪 台式电脑 激光打印机 碎纸机").split(QLatin1Char(' '));
        const QStringList states = QStringLiteral("在用 维修中 待报废").split(QLatin1Char(' '));
        const QStringList depts = QStringLiteral("办公室2 客服部2 仓储部2 生产二部 信息中心2 研发中心 采购部")
                                      .split(QLatin1Char(' '));
        const QStringList places =
            QStringLiteral("实验室 一号楼203 档案室 总经理室 机房").split(QLatin1Char(' '));
        const QStringList names =
            QStringLiteral("高志霞 刘芳超 林娜 李霞静 马艳超 宋志 罗艳静").split(QLatin1Char(' '));
        const QString remark =
            QStringLiteral("交接单已签收随机附件齐全存放于三楼东侧库房借用须登记").repeated(12).left(300);
        for (int i = 0; i < 9000; ++i)
            j.rows << QStringList{QStringLiteral("ZC%1").arg(i % 2000, 5, 10, QLatin1Char('0')),
                                  assets[i % assets.size()],
                                  QStringLiteral("得力-%1").arg(100 + i % 900),
                                  states[i % states.size()],
                                  QDate(2015, 1, 1).addDays(i / 40).toString(Qt::ISODate),
                                  depts[i % depts.size()],
                                  depts[(i + 2) % depts.size()],
                                  places[i % places.size()],
                                  places[(i + 1) % places.size()],
                                  names[i % names.size()],
                                  names[(i + 1) % names.size()],
                                  names[(i + 2) % names.size()],
                                  names[(i + 3) % names.size()],
                                  from <= i && i < from + 6 ? remark : QString()};
        QVERIFY(GridPrinter::measure(j));
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_whole_list.pdf")));
        pdf.setPageLayout(GridPrintDocument::defaultPageLayout());
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const GridPrintLayout l = GridPrinter::layout(j, &pdf, page);
        for (int c = 9; c <= 12; ++c)
            for (const QString& name : names)
                QVERIFY2(GridPrinter::wrap(name, (l.columnW[c] - 2 * l.pad) / l.em).size() == 1,
                         qPrintable(QStringLiteral("%1 wraps in %2 at %3 em, %4 pt")
                                        .arg(name, j.columns[c].caption)
                                        .arg((l.columnW[c] - 2 * l.pad) / l.em)
                                        .arg(l.scale * 9)));
        const QString costing = sizesCostingPages(j, &pdf, page);
        QVERIFY2(costing.isEmpty(), qPrintable(costing));
    }

    // A short list whose columns hold texts all of one length (一 batch of
    // repairs: every 使用情况 在用, every 批准人 王建国) prints them on one
    // line and on the page it fits, as the room shared by need does: the
    // widest text of a column once counted as wrapping at its own width,
    // which put those columns on two lines in every row and the list on two
    // pages.
    void shortListOfEvenTextsOnOnePage() {
        GridPrintJob j = job(0, true);
        j.title = QStringLiteral("资产维修情况查询");
        j.columns = {{QStringLiteral("资产编号"), 100}, {QStringLiteral("资产名称"), 110},
                     {QStringLiteral("规格型号"), 80},  {QStringLiteral("使用部门"), 90},
                     {QStringLiteral("使用情况"), 66},  {QStringLiteral("修理日期"), 70},
                     {QStringLiteral("修理原因"), 120}, {QStringLiteral("维修情况"), 100},
                     {QStringLiteral("维修费用"), 76},  {QStringLiteral("配件说明"), 90},
                     {QStringLiteral("批准人"), 76},    {QStringLiteral("备注"), 100}};
        const QString longName =
            QStringLiteral("北京市海淀区中关村科技园区管理委员会信息中心机房精密空调系统主机及其配套设备");
        for (int i = 0; i < 40; ++i)
            j.rows << QStringList{
                QStringLiteral("BJHQ-GDZC-%1-2026A").arg(i + 1, 4 + (i * 7) % 13, 10, QLatin1Char('0')),
                longName.left(i % 8 == 0 ? 40 : 4 + i % 7),
                QStringLiteral("联想-%1").arg(100 + i),
                QStringLiteral("信息技术中心"),
                QStringLiteral("在用"),
                QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("屏幕损坏无法开机"),
                QStringLiteral("已更换主板运行正常"),
                i % 2 ? QStringLiteral("9999999999.99") : QStringLiteral("123.45"),
                QStringLiteral("主板一块"),
                QStringLiteral("王建国"),
                QString()};
        j.footer = QStringList{QStringLiteral("合计："),         {}, {}, {}, {}, {}, {}, {},
                               QStringLiteral("199999999999.80")};
        while (j.footer.size() < j.columns.size())
            j.footer << QString();
        QVERIFY(GridPrinter::measure(j));
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_even_texts.pdf")));
        pdf.setPageLayout(GridPrintDocument::defaultPageLayout());
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const GridPrintLayout l = GridPrinter::layout(j, &pdf, page);
        QCOMPARE(l.pages.size(), 1);
        for (int c : {3, 4, 6, 7, 10})
            QVERIFY2(
                GridPrinter::wrap(j.rows[1][c], (l.columnW[c] - 2 * l.pad) / l.em).size() == 1,
                qPrintable(QStringLiteral("%1 wraps at %2 pt").arg(j.columns[c].caption).arg(l.scale * 9)));
        const QString costing = sizesCostingPages(j, &pdf, page);
        QVERIFY2(costing.isEmpty(), qPrintable(costing));
    }

    // Where the sample of a long list misleads (every second row sampled,
    // the long texts of one column only in the rows left out), the widths
    // that save the sample's lines would give that column nothing: the real
    // pages decide, and no size prints on more pages than the room shared
    // by need.
    void misleadingSampleCostsNoPage() {
        GridPrintJob j = job(0, true);
        j.columns = {{QStringLiteral("资产编号"), 100},
                     {QStringLiteral("资产名称"), 110},
                     {QStringLiteral("存放地点"), 110},
                     {QStringLiteral("原值"), 80}};
        const QString seen = QStringLiteral("联想昭阳商用笔记本电脑及扩展坞");
        const QString unseen = QStringLiteral("北京市海淀区中关村东路八十九号");
        for (int i = 0; i < 9000; ++i)
            j.rows << QStringList{QStringLiteral("ZC%1").arg(i, 6, 10, QLatin1Char('0')),
                                  i % 2 ? QStringLiteral("办公桌") : seen,
                                  i % 2 ? unseen : QStringLiteral("库房"),
                                  QStringLiteral("%1.00").arg(1000 + i)};
        QVERIFY(GridPrinter::measure(j));
        QVERIFY(j.sampledRows < j.rowCount); // the sample leaves rows out
        QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("kv_misleading.pdf")));
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(70, 150), QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const QString costing = sizesCostingPages(j, &pdf, page);
        QVERIFY2(costing.isEmpty(), qPrintable(costing));
    }

    // No text is printed below 4 pt: a table whose least widths allow only
    // less on the page is refused before a row is read, its layout holds
    // no page and its printout paints nothing; one that allows 4 pt or
    // more prints at that size.
    void tooSmallTextIsRefused_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("refused");
        QTest::newRow("2 columns of codes") << 2 << false;
        QTest::newRow("3 columns of codes") << 3 << false;
        QTest::newRow("8 columns of codes") << 8 << true;
    }
    void tooSmallTextIsRefused() {
        QFETCH(int, columns);
        QFETCH(bool, refused);
        GridPrintJob j = job(0, true);
        j.columns.clear();
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            j.columns.append({QStringLiteral("第%1编号").arg(c + 1), 100});
            row << QStringLiteral("BJHQ-GDZC-0000000000001250-2026A");
        }
        for (int i = 0; i < 50; ++i)
            j.rows << row;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.pdf"));
        QPdfWriter pdf(path);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait,
                                      GridPrintDocument::defaultPageLayout().margins(QPageLayout::Millimeter),
                                      QPageLayout::Millimeter));
        pdf.setResolution(600);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        QVERIFY(GridPrinter::measure(j));
        const qreal largest = GridPrinter::largestPoints(j, &pdf, page);
        QCOMPARE(largest < PrintFloor::MinPoints, refused);
        const GridPrintLayout l = GridPrinter::layout(j, &pdf, page);
        QCOMPARE(l.tooSmall, refused);
        bool tooSmall = !refused;
        const bool printed = GridPrinter::print(j, &pdf, {}, 0, 0, &tooSmall);
        QCOMPARE(tooSmall, refused);
        QCOMPARE(printed, !refused);
        if (refused) {
            QVERIFY(l.pages.isEmpty());
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QVERIFY(l.scale * 9 >= PrintFloor::MinPoints - 1e-9);
            QVERIFY(qAbs(l.scale * 9 - qMin<qreal>(largest, 9)) < 1e-6 || l.scale * 9 >= 6.5 - 1e-6);
            QCOMPARE(l.rows, 50);
            QVERIFY(QFileInfo(path).size() > 0);
        }
    }

    // A list too wide for the printer's page (portrait) at 4 pt opens its
    // preview turned to landscape where that holds it at 4 pt or more, as a
    // user would turn it. A page that would print it smaller, chosen with
    // 纵向, in 页面设置 or in the print dialog, or handed to the preview's
    // printing, is refused with the message, the preview keeping the pages
    // and the orientation it showed and nothing printed; the message
    // suggests the other orientation only where the list holds 4 pt there,
    // else only a larger paper. A list too wide for either orientation is
    // refused with that message before any preview opens.
    void tooWideListTurnsOrIsRefused_data() {
        QTest::addColumn<int>("columns"); // of 32-character codes
        QTest::addColumn<QString>(
            "how"); // 纵向, 页面设置, 打印 (its dialog), paint (the printing itself), 打开
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("message");
        const QString turn =
            QStringLiteral("纸张太小，打印的文字将小于4磅，无法阅读。请改用横向或选择更大的纸张。");
        const QString larger = QStringLiteral("纸张太小，打印的文字将小于4磅，无法阅读。请选择更大的纸张。");
        // 8 columns: 128 ems of codes, about 3.5 pt on A4 portrait (and A5
        // landscape, as wide) and 5 pt on A4 landscape.
        QTest::newRow("纵向 on A4: landscape holds it") << 8 << "纵向"
                                                        << "A4" << false << turn;
        QTest::newRow("页面设置 A5 landscape: portrait is narrower") << 8 << "页面设置"
                                                                     << "A5" << true << larger;
        QTest::newRow("页面设置 100 x 150 mm: 150 x 100 is too narrow as well")
            << 8 << "页面设置"
            << "自定义" << false << larger;
        QTest::newRow("print dialog A5 landscape") << 8 << "打印"
                                                   << "A5" << true << larger;
        QTest::newRow("printed on A4 portrait") << 8 << "paint"
                                                << "A4" << false << turn;
        QTest::newRow("printed on A5 landscape") << 8 << "paint"
                                                 << "A5" << true << larger;
        // 16 columns: too small in either orientation.
        QTest::newRow("opened too wide for A4 either way") << 16 << "打开"
                                                           << "A4" << false << larger;
    }
    void tooWideListTurnsOrIsRefused() {
        QFETCH(int, columns);
        QFETCH(QString, how);
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(QString, message);
        TestDb t;
        DataGrid g;
        const QPageLayout first = GridPrintDocument::defaultPageLayout();
        QCOMPARE(first.orientation(), QPageLayout::Portrait);
        QCOMPARE(first.pageSize().id(), QPageSize::A4);
        codeGrid(g, t.db(), columns, 30);
        const ListTexts texts = listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"));
        const QPageSize::PageSizeId paperId = paper == QLatin1String("A5") ? QPageSize::A5 : QPageSize::A4;
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("refused.pdf"));
        bool ran = false;
        ModalRecorder modal([&](QDialog* d) {
            if (d->objectName() == QLatin1String("PageSetupDialog")) {
                auto* box = findWidget<QComboBox>(d, QStringLiteral("CmbPaper"));
                box->setCurrentIndex(box->findText(paper));
                findWidget<QCheckBox>(d, QStringLiteral("ChkLandscape"))->setChecked(landscape);
                if (paper == QStringLiteral("自定义")) {
                    findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnWidth"))->setValue(100);
                    findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnHeight"))->setValue(150);
                }
                return int(QDialog::Accepted);
            }
            if (auto* pd = qobject_cast<QPrintDialog*>(d)) {
                pd->printer()->setOutputFileName(printed);
                pd->printer()->setPageSize(QPageSize(paperId));
                pd->printer()->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
                return int(QDialog::Accepted);
            }
            auto* p = qobject_cast<PagePreview*>(d);
            auto* document = p ? dynamic_cast<GridPrintDocument*>(p->document()) : nullptr;
            if (!document) return int(QDialog::Rejected);
            [&] {
                QCOMPARE(p->pageLayout().orientation(), QPageLayout::Landscape);
                QCOMPARE(p->pageLayout().pageSize().id(), first.pageSize().id());
                const GridPrintLayout shown = document->layout();
                QVERIFY(shown.scale * 9 >= PrintFloor::MinPoints);
                QVERIFY(!shown.pages.isEmpty());
                // The portrait it was turned from is below the floor.
                QPrinter portrait(QPrinter::HighResolution);
                portrait.setOutputFormat(QPrinter::PdfFormat);
                portrait.setPageLayout(first);
                QVERIFY(GridPrinter::largestPoints(document->job(), &portrait,
                                                   QRectF(0, 0, portrait.width(), portrait.height())) <
                        PrintFloor::MinPoints);
                QVERIFY(t.messages().messages.isEmpty());
                const int pages = p->pageCount();
                if (how == QStringLiteral("纵向")) {
                    findWidget<QPushButton>(p, QStringLiteral("BtnPortrait"))->click();
                } else if (how == QStringLiteral("页面设置")) {
                    findWidget<QPushButton>(p, QStringLiteral("BtnPageSetup"))->click();
                } else if (how == QStringLiteral("打印")) {
                    findWidget<QPushButton>(p, QStringLiteral("BtnPrint"))->click();
                } else {
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(printed);
                    printer.setPageLayout(QPageLayout(
                        QPageSize(paperId), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        first.margins()));
                    QString said;
                    try {
                        document->paint(&printer, 0, 0, [](int, int) { return true; });
                    } catch (const DbError& e) {
                        said = e.message();
                    }
                    QCOMPARE(said, message);
                }
                QCOMPARE(t.messages().texts(),
                         how == QLatin1String("paint") ? QStringList() : QStringList{message});
                QVERIFY(!QFileInfo::exists(printed));
                QCOMPARE(p->pageCount(), pages);
                QCOMPARE(p->pageLayout().orientation(), QPageLayout::Landscape);
                QCOMPARE(p->pageLayout().pageSize().id(), first.pageSize().id());
                QCOMPARE(document->layout().columnW, shown.columnW);
                QCOMPARE(document->layout().scale, shown.scale);
                QCOMPARE(document->layout().pages.size(), shown.pages.size());
                QVERIFY(findWidget<QPushButton>(p, QStringLiteral("BtnLandscape"))->isChecked());
                ran = true;
            }();
            return int(QDialog::Rejected);
        });
        const bool opened = PrintGridList(&g, texts);
        if (how == QStringLiteral("打开")) {
            QVERIFY(!opened);
            QVERIFY(modal.opened.isEmpty());
            QCOMPARE(t.messages().texts(), QStringList{message});
            return;
        }
        QVERIFY(opened);
        QCOMPARE(modal.opened.first(), QStringLiteral("GridPrintPreview"));
        QVERIFY(ran);
    }

    // A page painted with rows other than those it was laid out for (the
    // data changed since) never paints a row outside its box: a text grown
    // longer shows the lines its box holds, and the rows below stay whole.
    void rowChangedAfterLayoutStaysInItsBox() {
        GridPrintJob j = job(30, true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("changed.pdf"));
        GridPrintLayout l;
        QList<QStringList> rows;
        QMarginsF margins;
        {
            QPdfWriter pdf(path);
            pdf.setResolution(300);
            margins = pdf.pageLayout().margins(QPageLayout::Millimeter);
            l = GridPrinter::layout(j, &pdf, QRectF(0, 0, pdf.width(), pdf.height()));
            rows = GridPrinter::pageRows(j, l, 0);
            rows[3][1] = QStringLiteral("变更后的名称很长很长").repeated(30);
            rows[4][0] = QStringLiteral("BJHQ-GDZC-0000000000001250-2026A-LONGER-THAN-MEASURED");
            QPainter painter(&pdf);
            GridPrinter::paintPage(painter, j, l, 0, rows);
        }
        QVERIFY(PdfText::repairTextLayer(path));
        const QList<PrintedWordsPage> read = readPrintedWords(path);
        QCOMPARE(read.size(), 1);
        const qreal k = 72.0 / 300;
        const qreal mm = 72 / 25.4;
        const qreal top = margins.top() * mm, leftEdge = margins.left() * mm;
        qreal y = (l.titleRect.bottom() + l.headerHeight) * k + top;
        const GridPrintPage& pg = l.pages[0];
        for (int r = 0; r < 6; ++r) {
            const qreal bottom = y + pg.rowHeights[r] * k;
            for (int c = 0; c < 3; ++c) {
                const qreal left = l.columnX[c] * k + leftEdge, right = left + l.columnW[c] * k;
                QString inside;
                for (const PrintedWord& w : read[0].words) {
                    const QPointF centre = w.box.center();
                    if (centre.y() < y || centre.y() > bottom || centre.x() < left || centre.x() > right) continue;
                    QVERIFY2(w.box.top() >= y - 0.5 && w.box.bottom() <= bottom + 0.5 && w.box.left() >= left - 0.5 &&
                                 w.box.right() <= right + 0.5,
                             qPrintable(QStringLiteral("row %1: %2").arg(r).arg(w.text)));
                    inside += w.text;
                }
                QVERIFY2(rows[r][c].startsWith(inside) && !inside.isEmpty(),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(inside)));
                if (r != 3 && r != 4) QCOMPARE(inside, rows[r][c]);
            }
            y = bottom;
        }
    }

    // A row taller than the room left on a page goes on over the next pages
    // below the captions, each cell's lines in order: no line is lost, none
    // stands over the page footer or past the page's edge, and the rows
    // after it follow.
    void rowTallerThanAPageGoesOnOverPages_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("A4 portrait") << QPageSize::A4 << QPageLayout::Portrait;
        QTest::newRow("A5 landscape") << QPageSize::A5 << QPageLayout::Landscape;
    }
    void rowTallerThanAPageGoesOnOverPages() {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        GridPrintJob j = job(0, true);
        j.columns = {{QStringLiteral("编号"), 60}, {QStringLiteral("名称"), 100}, {QStringLiteral("备注"), 300}};
        for (int i = 1; i <= 12; ++i)
            j.rows << QStringList{QStringLiteral("ZC%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("笔记本电脑"),
                                  QStringLiteral("借用须登记")};
        QString remark;
        for (int i = 0; remark.size() < 8000; ++i)
            remark += QStringLiteral("第%1次检修：更换电源模块，清洁风扇，复测正常。").arg(i + 1);
        j.rows[5][2] = remark;
        j.rows[5][1] = QStringLiteral("服务器机柜（含配电单元）");
        j.footer = {QStringLiteral("合计:"), QStringLiteral("共12条"), QString()};

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(paper));
        printer.setPageOrientation(orientation);
        const QRectF page(0, 0, printer.width(), printer.height());
        const GridPrintLayout l = GridPrinter::layout(j, &printer, page);
        QSet<int> continued;
        int next = 0;
        for (int p = 0; p < l.pages.size(); ++p) {
            const GridPrintPage& pg = l.pages[p];
            if (pg.firstLine > 0) {
                continued << p;
                QCOMPARE(pg.firstRow, next - 1); // the row the page before stopped in
            } else {
                QCOMPARE(pg.firstRow, next);
            }
            next = pg.firstRow + pg.rowCount();
            qreal y = l.titleRect.bottom() + l.headerHeight;
            for (qreal h : pg.rowHeights)
                y += h;
            QVERIFY(y <= l.footerRect.top() + 0.01);
        }
        QCOMPARE(next, 13); // the rows and the footer row
        QVERIFY(!continued.isEmpty());

        QVERIFY(GridPrinter::print(j, &printer));
        QVERIFY(PdfText::repairTextLayer(pdf)); // as every PDF the program writes
        const PrintedTable printed = readPrintedTable(pdf, 150);
        QVERIFY(printed.read);
        QCOMPARE(printed.pages.size(), l.pages.size());
        QVERIFY2(printed.faults.isEmpty(), qPrintable(printed.faults.mid(0, 10).join(QLatin1Char('\n'))));
        const QList<QStringList> body = printed.bodyRows(continued);
        QList<QStringList> expected = j.rows;
        expected << j.footer;
        QCOMPARE(body.size(), expected.size());
        for (int r = 0; r < body.size(); ++r)
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(printedForm(body[r][c]), printedForm(expected[r][c]));
                QVERIFY(breaksWhereAReaderBreaks(expected[r][c], body[r][c]));
            }
    }

    // Texts the body font has no glyph for (an emoji, a rare character) are
    // drawn by the text engine from another font and measured the same way;
    // tabs, carriage returns and line feeds print as a reader expects. The
    // rendered page shows every cell whole inside its rules.
    void unusualTextsPrintWhole() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        GridPrintJob j = job(0, true);
        j.rows = {{QStringLiteral("ZC0001"), QStringLiteral("笑脸😀贴纸"), QStringLiteral("12.00")},
                  {QStringLiteral("ZC0002"), QStringLiteral("第一行\r\n第二行\t末尾"), QStringLiteral("3.50")},
                  {QStringLiteral("ZC0003"), QStringLiteral("☃雪人"), QString()}};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("unusual.pdf"));
        QVERIFY(printToPdf(j, pdf) > 0);
        QVERIFY(PdfText::repairTextLayer(pdf)); // as every PDF the program writes
        const PrintedTable printed = readPrintedTable(pdf);
        QVERIFY(printed.read);
        QVERIFY2(printed.faults.isEmpty(), qPrintable(printed.faults.join(QLatin1Char('\n'))));
        const QList<QStringList> body = printed.bodyRows();
        QCOMPARE(body.size(), 3);
        QCOMPARE(body[1][1], QStringLiteral("第一行\n第二行末尾"));
        // The emoji's glyph comes from a font whose text layer pdftotext
        // does not read back; the characters around it are whole.
        QVERIFY2(body[0][1].startsWith(QStringLiteral("笑脸")) && body[0][1].endsWith(QStringLiteral("贴纸")),
                 qPrintable(body[0][1]));
        QCOMPARE(body[2][1], QStringLiteral("☃雪人"));
    }

    // A text the body font has no glyph for prints at the size the layout
    // gives the body, as the body's own glyphs do, at sizes that are not
    // whole pixels of the PDF (Qt would round such a font to 85 or 71
    // pixels: 5.10 pt and 4.26 pt where 5.1015 pt and 4.2697 pt were laid
    // out, and 4 pt to 3.96 pt). Codes too wide for 9 pt set the size.
    void otherFontsPrintAtTheLayoutSize_data() {
        QTest::addColumn<int>("codes");
        QTest::newRow("5 codes") << 5;
        QTest::newRow("6 codes") << 6;
    }
    void otherFontsPrintAtTheLayoutSize() {
        QFETCH(int, codes);
        GridPrintJob j = job(0, false);
        j.columns = {{QStringLiteral("名称"), 100}, {QStringLiteral("说明"), 100}};
        for (int c = 0; c < codes; ++c)
            j.columns.append({QStringLiteral("资产编号"), 100});
        for (int r = 0; r < 3; ++r) {
            QStringList row{QStringLiteral("笑脸😀贴纸"), QStringLiteral("雪人甲乙")};
            for (int c = 0; c < codes; ++c)
                row << QStringLiteral("ABCDEFGHIJ-KLMNOPQRST-UVWXYZ-0123");
            j.rows << row;
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sizes.pdf"));
        QVERIFY(printToPdf(j, pdf) > 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        GridPrintJob measured = j;
        QVERIFY(GridPrinter::measure(measured));
        const GridPrintLayout l =
            GridPrinter::layout(measured, &printer, QRectF(0, 0, printer.width(), printer.height()));
        const double body = l.em * 72.0 / printer.resolution();
        QVERIFY2(body < 9 && body >= PrintFloor::MinPoints, qPrintable(QString::number(body)));
        const QList<double> sizes = writtenTextSizes(pdf);
        QVERIFY(sizes.size() >= 5); // the title, the glyphs, the three lines of another font
        QStringList off;
        for (double size : sizes.mid(1)) // after the title's
            if (qAbs(size - body) > 0.0005) off << QString::number(size, 'f', 4);
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("laid out at %1 pt, written at %2")
                                               .arg(body, 0, 'f', 4)
                                               .arg(off.join(QStringLiteral(", ")))));
    }

    void enterMovesFocusAndNeverPressesDefault() {
        QDialog d;
        auto* e1 = new QLineEdit(&d);
        auto* e2 = new QLineEdit(&d);
        auto* ok = new QPushButton(QStringLiteral("确定"), &d);
        ok->setDefault(true);
        auto* layout = new QVBoxLayout(&d);
        layout->addWidget(e1);
        layout->addWidget(e2);
        layout->addWidget(ok);
        bool pressed = false;
        connect(ok, &QPushButton::clicked, [&] { pressed = true; });
        FocusNextOnEnter::install(&d);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        e1->setFocus();
        QTest::keyClick(e1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e2);
        QTest::keyClick(e2, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(!pressed);
        QVERIFY(d.isVisible());
        // The last control wraps round to the first.
        ok->setFocusPolicy(Qt::NoFocus);
        e2->setFocus();
        QTest::keyClick(e2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e1);
        QVERIFY(!pressed);
    }
};

QTEST_MAIN(TestListRoutines)
#include "tst_listroutines.moc"
