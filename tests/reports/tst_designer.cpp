// The template designer: writing templates back (every object kind, every
// shipped template), the designer's edits (bands, palette, fields, align,
// undo), saving (warnings, atomic replace, refusal of a template that does
// not lay out), preview with blank rows, page set-up, and the design command
// (file test, right, designer), with the print that follows a save.
#include "core/share.h"
#include "reports/groupedreport.h"
#include "reports/templatedesigner.h"
#include "reports/templateregistry.h"
#include "reporttests.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

// Every template the program ships, and the engine's examples.
QStringList shippedTemplates() {
    // Each shipped name is turned into its resource path, and the two engine examples are appended
    // after them, so the data-driven write-back test gets one row per path.
    QStringList out;
    for (const QString& name : TemplateRegistry::shipped())
        out << TemplateRegistry::resourcePath(name);
    return out << QStringLiteral(":/examples/example_group.rmf")
               << QStringLiteral(":/examples/example_labels.rmf");
}

// A missing or unreadable file gives an empty array instead of failing here, so callers either
// check for emptiness or compare the bytes with what they expect.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens with Truncate, so any earlier content at the path is replaced rather than extended.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // QVERIFY returns from this helper only; on failure the calling test goes on without the file
    // having been written.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Rows that give every template something in each field it may print:
// groups of several rows, empty values next to full ones, long names.
std::shared_ptr<ReportDataSource> sampleRows() {
    // Twenty column names, in the same order as each row's values are appended below, because
    // ListDataSource pairs names with values by position.
    const QStringList fields = {"zcbh", "zcmc", "ggxh", "zcfl", "sybm", "cfdd", "syqk",
                                "zjfs", "zjff", "bgry", "gzrq", "zcsl", "yz",   "ljzj",
                                "jz",   "ygbh", "ygxm", "xb",   "bmmc", "lxdz"};
    QVector<QVector<QVariant>> rows;
    // There are sixty rows. Text columns take the value field plus i / 8, so rows 0 to 7 share
    // "zcbh0" and rows 56 to 59 form a last group of four.
    for (int i = 0; i < 60; ++i) {
        QVector<QVariant> r;
        for (const QString& f : fields) {
            // The branches run in order, so zcsl, the three money columns and zcmc are never
            // blanked by the i % 11 == 5 rule further down.
            if (f == QLatin1String("zcsl"))
                r << QVariant::fromValue(i % 3);
            else if (f == QLatin1String("yz") || f == QLatin1String("ljzj") || f == QLatin1String("jz"))
                r << QStringLiteral("%1.%2").arg(1000 + i * 37).arg(i % 100, 2, 10, QLatin1Char('0'));
            else if (f == QLatin1String("zcmc"))
                r << (i % 7 == 0 ? QStringLiteral("一台名字很长很长很长很长很长很长的测试用资产设备%1").arg(i)
                                 : QStringLiteral("资产%1").arg(i));
            else if (i % 11 == 5)
                r << QString();
            else
                r << QStringLiteral("%1%2").arg(f).arg(i / 8);
        }
        rows << r;
    }
    return std::make_shared<ListDataSource>(fields, rows);
}

// Loads the template, binds the sample rows and prepares the pages; the tests compare two such
// results with samePages.
PreparedReport prepareWithSamples(const QByteArray& xml) {
    Report r;
    QString why;
    // A load failure is only logged with its reason, and preparation still goes on, so the
    // caller's page comparison is what catches it.
    if (!r.loadData(xml, &why)) qWarning("%s", qPrintable(why));
    // The name matches the data band's source in the templates used here, such as twoBands.
    r.setDataSource(QStringLiteral("RMDBDataSet1"), sampleRows());
    return r.prepare();
}

// The designer opened by a command, driven by `drive` and then closed.
struct DesignerDriver {
    // Called with the designer once it is shown modally; it is where a test saves, edits or
    // inspects the designer.
    std::function<void(TemplateDesigner*)> drive;
    // Counts the TemplateDesigner dialogs that were opened, so a test can assert that the command
    // opened the designer exactly once or not at all.
    int shown = 0;
    // The callback captures this, so each driver is declared where it is used and stays in place
    // until the command it watches has returned.
    ModalRecorder modal{[this](QDialog* d) {
        // Other dialogs are neither counted nor driven, but they still get the Rejected answer
        // below.
        if (auto* designer = qobject_cast<TemplateDesigner*>(d)) {
            ++shown;
            if (drive) drive(designer);
        }
        // Every dialog is answered Rejected, so any save has to happen inside drive; the designer
        // is closed without anything else being done to it.
        return int(QDialog::Rejected);
    }};
};

// A 24 × 12 image: a red 12 × 12 square on the left and a blue 12 × 6 block at the lower right.
// Its two colours and its asymmetry reveal a picture that was flipped or cropped in the round
// trip.
QImage testPicture() {
    QImage img(24, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 12, 12, Qt::red);
    p.fillRect(12, 6, 12, 6, Qt::blue);
    return img;
}

// Declared ahead because oneMemo below builds on it.
ReportTemplate twoBands();

// Two bands; the data band holds one text object at (10, 2), 30 x 6 mm.
ReportTemplate oneMemo() {
    // Band 0 is the title band and band 1 is the data band, so the memo lands at ObjectRef {1, 0}.
    ReportTemplate tmpl = twoBands();
    ReportObject o;
    o.name = QStringLiteral("Meo_A");
    o.rect = QRectF(10, 2, 30, 6);
    tmpl.bands[1].objects.push_back(o);
    return tmpl;
}

// The designer shown at 100 %: its sheet view, or null when it did not show.
QGraphicsView* showAtFullSize(TemplateDesigner& d) {
    // The designer is given a fixed size so the sheet has room, and the window must be exposed
    // before mouse events can reach the view.
    d.resize(1200, 800);
    d.show();
    // A window that never becomes exposed returns null, which the caller's QVERIFY(view) turns
    // into a failure instead of a crash.
    if (!QTest::qWaitForWindowExposed(&d)) return nullptr;
    findWidget<QComboBox>(&d, QStringLiteral("CmbZoom"))->setCurrentIndex(2); // 100 %
    return findWidget<QGraphicsView>(&d, QStringLiteral("ViewDesign"));
}

ReportTemplate twoBands() {
    ReportTemplate t;
    QString why;
    // An A4 page with a 20 mm title band and an 8 mm data band fed by RMDBDataSet1. The page
    // set-up test relies on this A4 page starting in portrait at 210 mm wide.
    ReportTemplate::parse(R"(<report><page paper="A4"/>
        <band type="title" name="Title" height="20"/>
        <band type="data" name="Rows" source="RMDBDataSet1" height="8"/></report>)",
                          &t, &why);
    return t;
}

TemplateCatalogue assetCatalogue() {
    TemplateCatalogue c;
    // RMDBDataSet1 offers zcbh and yz, while RMDBDataSet2 offers only szcbh; the save-warning test
    // relies on yz being absent from the second source.
    c.sources = {
        {QStringLiteral("RMDBDataSet1"),
         {{QStringLiteral("zcbh"), QStringLiteral("资产编号")},
          {QStringLiteral("yz"), QStringLiteral("原值")}}},
        {QStringLiteral("RMDBDataSet2"), {{QStringLiteral("szcbh"), QStringLiteral("附属资产编号")}}}};
    // The memos the program fills in by name. Renaming or removing one of them makes the designer
    // warn, as the rename and Meo_Name tests check.
    c.filledMemos = {QStringLiteral("Meo_Name"), QStringLiteral("Meo_hj")};
    return c;
}

void removeRight(const QString& column) {
    // The column name goes into the statement text because a column cannot be a bound parameter;
    // only the operator code is bound.
    Sql::exec(DM->ADOC1(), QStringLiteral("update operator set %1=0 where czy=?").arg(column),
              {Session().CurrentCzy});
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
  private slots:
    // Lays down the shipped template files once, before any test function runs.
    void initTestCase() { initShippedTemplates(); }

    // Written back and read again, every shipped template is the same
    // template: the same file a second time and the same pages.
    void shippedTemplatesWriteBackUnchanged_data() {
        QTest::addColumn<QString>("resource");
        // One row per resource path, with the path used as the row's name.
        for (const QString& r : shippedTemplates())
            QTest::newRow(qPrintable(r)) << r;
    }
    void shippedTemplatesWriteBackUnchanged() {
        QFETCH(QString, resource);
        const QByteArray original = readFile(resource);
        QVERIFY(!original.isEmpty());
        ReportTemplate t;
        QString why;
        QVERIFY2(ReportTemplate::parse(original, &t, &why), qPrintable(why));
        // The reparsed output is compared with itself rather than with the source file, so
        // formatting differences from the source are allowed; fidelity is judged by the prepared
        // pages instead.
        const QByteArray written = t.toXml();
        ReportTemplate again;
        QVERIFY2(ReportTemplate::parse(written, &again, &why), qPrintable(why));
        QCOMPARE(again.toXml(), written);
        QVERIFY2(samePages(prepareWithSamples(original), prepareWithSamples(written), &why), qPrintable(why));
    }

    // Every object kind with settings away from the defaults survives the
    // designer's save and a new load.
    void everyObjectKindRoundTrip() {
        TestDb t;
        // The picture file and the saved template both live in this directory, which is removed
        // with it at the end of the test.
        QTemporaryDir tmp;
        const QString picturePath = tmp.filePath(QStringLiteral("logo.png"));
        QVERIFY(testPicture().save(picturePath));
        const QString path = tmp.filePath(QStringLiteral("kinds.rmf"));
        TemplateDesigner d(QStringLiteral("kinds"), path, twoBands(), assetCatalogue());
        DesignDocument* doc = d.document();
        // The Picture tool asks for a file. This recorder selects the test picture in any file
        // dialog and accepts it, and rejects every other dialog.
        ModalRecorder modal([&](QDialog* dlg) {
            if (auto* f = qobject_cast<QFileDialog*>(dlg)) {
                f->selectFile(picturePath);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        const struct {
            TemplateDesigner::Tool tool;
            QPointF at;
        } places[] = {{TemplateDesigner::Tool::Memo, {2.4, 1.6}},
                      {TemplateDesigner::Tool::Line, {10, 12}},
                      {TemplateDesigner::Tool::Rect, {50.5, 3.2}},
                      {TemplateDesigner::Tool::Picture, {100, 2}},
                      {TemplateDesigner::Tool::Barcode, {130, 1}}};
        QList<ObjectRef> refs;
        // Each placement returns the tool to Select, so the tool has to be set again before every
        // place.
        for (const auto& p : places) {
            d.setTool(p.tool);
            // All five objects go into band 0, the title band, in this order; later checks index
            // back.bands[0].objects by that same order.
            refs << d.placeObject(0, p.at);
            QCOMPARE(d.tool(), TemplateDesigner::Tool::Select);
        }
        // Only the picture placement opened a dialog, and only once.
        QCOMPARE(modal.opened, QStringList{QStringLiteral("OpenPictureDialog")});
        // Placed on the 1 mm grid.
        QCOMPARE(doc->object(refs[0]).rect.topLeft(), QPointF(2, 2));
        QCOMPARE(doc->object(refs[2]).rect.topLeft(), QPointF(51, 3));
        // The placed picture holds the chosen image at its own 24 × 12 size.
        QCOMPARE(doc->object(refs[3]).picture.size(), QSize(24, 12));

        QString why;
        ReportObject memo = doc->object(refs[0]);
        memo.text = QStringLiteral("原值：[yz] 第[Page]页 <&>");
        memo.font = {QStringLiteral("黑体"), 12.5, true, true, true};
        memo.align = Qt::AlignRight | Qt::AlignBottom;
        memo.frame = Frame::Left | Frame::Bottom;
        memo.lineWidth = 0.35;
        memo.wrap = memo.shrink = memo.stretch = true;
        memo.rotation = 90;
        memo.format = QStringLiteral("#,##0.00");
        QVERIFY2(doc->setObject(refs[0], memo, &why), qPrintable(why));
        ReportObject line = doc->object(refs[1]);
        // The rectangle is deliberately not normalised. The checks after reloading expect (40, 12)
        // and (10, 2) back unchanged, so the drawing direction has to survive saving.
        line.rect = QRectF(QPointF(40, 12), QPointF(10, 2)); // drawn right to left, upwards
        line.lineWidth = 0.6;
        QVERIFY(doc->setObject(refs[1], line, &why));
        ReportObject barcode = doc->object(refs[4]);
        barcode.text = QStringLiteral("[zcbh]");
        barcode.barcode = BarcodeType::Qr;
        barcode.showText = false;
        barcode.font.size = 7;
        QVERIFY(doc->setObject(refs[4], barcode, &why));
        ReportBand rows = doc->band(1);
        rows.columns = 3;
        rows.columnGap = 2.5;
        rows.rowGap = 1;
        rows.columnsDown = true;
        rows.printIfEmpty = true;
        // The data band is still at index 1 here; the group bands added next shift it to index 2.
        doc->setBand(1, rows);
        // The band is inserted after band 0, so the order becomes title, group header, data. The
        // footer added after index 2 then ends up at index 3.
        const int group = doc->addBand(BandType::GroupHeader, 0);
        ReportBand header = doc->band(group);
        header.conditionText = QStringLiteral("[zcbh]");
        // The condition is compiled from the bare name, while conditionText keeps the bracketed
        // form; only conditionText is checked after reloading.
        header.condition = Expr::parse(QStringLiteral("zcbh"), &why);
        header.keepTogether = true;
        doc->setBand(group, header);
        doc->addBand(BandType::GroupFooter, 2);
        PageSetup page = doc->tmpl().page;
        page.width = 100;
        page.height = 60;
        page.margins = QMarginsF(3, 4, 5, 6.5);
        doc->setPage(page);

        // A successful save clears the modified flag. It raises no message, because every field
        // used ([yz], [zcbh]) is in the catalogue and no filled memo was touched.
        QVERIFY(d.save());
        QVERIFY(!doc->isModified());
        QVERIFY(t.messages().texts().isEmpty());
        ReportTemplate back;
        QVERIFY2(ReportTemplate::parse(readFile(path), &back, &why), qPrintable(why));
        // The reloaded file is compared with the designer's in-memory template, not with the
        // objects as they were set up above.
        QCOMPARE(back.toXml(), doc->tmpl().toXml());
        QCOMPARE(int(back.bands.size()), 4);
        QCOMPARE(back.page.width, 100.0);
        QCOMPARE(back.page.margins, QMarginsF(3, 4, 5, 6.5));
        const ReportObject& m = back.bands[0].objects[0];
        QCOMPARE(m.text, memo.text);
        QCOMPARE(m.font.family, QStringLiteral("黑体"));
        QCOMPARE(m.font.size, 12.5);
        QVERIFY(m.font.bold && m.font.italic && m.font.underline && m.wrap && m.shrink && m.stretch);
        QCOMPARE(m.align, Qt::AlignRight | Qt::AlignBottom);
        QCOMPARE(m.frame, Frame::Left | Frame::Bottom);
        QCOMPARE(m.lineWidth, 0.35);
        QCOMPARE(m.rotation, 90);
        QCOMPARE(m.format, QStringLiteral("#,##0.00"));
        QCOMPARE(back.bands[0].objects[1].rect.topLeft(), QPointF(40, 12));
        QCOMPARE(back.bands[0].objects[1].rect.bottomRight(), QPointF(10, 2));
        QCOMPARE(back.bands[0].objects[2].kind, ObjectKind::Rect);
        QCOMPARE(back.bands[0].objects[3].picture.convertToFormat(QImage::Format_RGB32), testPicture());
        const ReportObject& b = back.bands[0].objects[4];
        QCOMPARE(b.barcode, BarcodeType::Qr);
        QVERIFY(!b.showText);
        QCOMPARE(b.text, QStringLiteral("[zcbh]"));
        QCOMPARE(back.bands[1].type, BandType::GroupHeader);
        QCOMPARE(back.bands[1].conditionText, QStringLiteral("[zcbh]"));
        QVERIFY(back.bands[1].keepTogether);
        const ReportBand& data = back.bands[2];
        QCOMPARE(data.columns, 3);
        QCOMPARE(data.columnGap, 2.5);
        QVERIFY(data.columnsDown && data.printIfEmpty);
        QCOMPARE(back.bands[3].type, BandType::GroupFooter);
        // The saved file prints as the designed template does.
        QVERIFY2(samePages(prepareWithSamples(readFile(path)), prepareWithSamples(doc->tmpl().toXml()), &why),
                 qPrintable(why));
    }

    // A template opened in the designer and saved unchanged prints the same
    // pages; the next print reads the saved file.
    void unchangedSavePrintsTheSamePages() {
        TestDb t;
        QVERIFY(layDownTemplate(QStringLiteral("zcfz_sybm")));
        // Forty assets named ZC000 to ZC039, spread over four departments by i % 4, so the grouped
        // print has several groups.
        for (int i = 0; i < 40; ++i)
            addAsset({QStringLiteral("ZC%1").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("部门%1").arg(i % 4)});
        const Grouping& g = *GroupedReport::byColumn(QStringLiteral("sybm"));
        PreviewKeeper previews;
        // This first print, made before the designer opens, is kept by previews and used as the
        // reference.
        QVERIFY(GroupedReport::print(g, g.allItem));
        const QByteArray before = readFile(PrintFromTemplate::templatePath(QStringLiteral("zcfz_sybm")));
        {
            DesignerDriver driver;
            // Saves without any edit; the file is rewritten from the parsed template.
            driver.drive = [](TemplateDesigner* d) { QVERIFY(d->save()); };
            QVERIFY(OpenTemplateDesigner(QStringLiteral("zcfz_sybm")));
            QCOMPARE(driver.shown, 1);
        }
        // The bytes differ because the file was rewritten, so equality is checked on the printed
        // pages instead.
        QVERIFY(readFile(PrintFromTemplate::templatePath(QStringLiteral("zcfz_sybm"))) !=
                before); // rewritten
        PreviewKeeper again;
        QVERIFY(GroupedReport::print(g, g.allItem));
        QString why;
        // value(0) gives each keeper's first report; a missing report compares as a default value,
        // and the comparison then fails.
        QVERIFY2(samePages(previews.reports.value(0), again.reports.value(0), &why), qPrintable(why));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // Meo_Name removed in the designer: a warning there; the next print has
    // no organisation's name and no message.
    void removedNameMemoPrintsWithoutIt() {
        TestDb t;
        // A company name that the Meo_Name memo prints, so its absence later proves the memo is
        // gone.
        Sql::exec(t.db(), QStringLiteral("update baseset set gs_name=?"), {QStringLiteral("某某公司")});
        QVERIFY(layDownTemplate(QStringLiteral("zcfz_sybm")));
        addAsset({QStringLiteral("ZC001"), QStringLiteral("办公室")});
        const Grouping& g = *GroupedReport::byColumn(QStringLiteral("sybm"));
        {
            PreviewKeeper first;
            QVERIFY(GroupedReport::print(g, g.allItem));
            QVERIFY(allTexts(first.reports.value(0)).contains(QStringLiteral("某某公司")));
        }
        DesignerDriver driver;
        driver.drive = [](TemplateDesigner* d) {
            const ReportTemplate& tmpl = d->document()->tmpl();
            // Scans every band for the memo by name; the count check below requires exactly one
            // match.
            for (int b = 0; b < int(tmpl.bands.size()); ++b)
                for (int o = 0; o < int(tmpl.bands[b].objects.size()); ++o)
                    if (tmpl.bands[b].objects[o].name == QLatin1String("Meo_Name"))
                        d->selectObjects({{b, o}});
            QCOMPARE(d->selectedObjects().size(), 1);
            d->deleteSelection();
            QVERIFY(d->save());
        };
        QVERIFY(OpenTemplateDesigner(QStringLiteral("zcfz_sybm")));
        // The single message is the designer's warning about removing a filled memo; the print
        // itself adds none.
        QCOMPARE(t.messages().texts().size(), 1);
        QVERIFY(t.messages().lastText().contains(QStringLiteral("Meo_Name")));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        t.messages().clear();
        PreviewKeeper second;
        QVERIFY(GroupedReport::print(g, g.allItem));
        QVERIFY(!allTexts(second.reports.value(0)).contains(QStringLiteral("某某公司")));
        // The report still has text, so an empty preview cannot pass the absence check above.
        QVERIFY(!allTexts(second.reports.value(0)).isEmpty());
        QVERIFY(t.messages().texts().isEmpty());
    }

    void renamingAFilledMemoWarnsButGoesOn() {
        TestDb t;
        ReportTemplate tmpl = twoBands();
        tmpl.bands[0].objects.push_back({});
        tmpl.bands[0].objects[0].name = QStringLiteral("Meo_hj");
        tmpl.bands[0].objects[0].rect = QRectF(0, 0, 50, 6);
        // Copies the first object, so Memo1 gets the same rectangle but, once renamed, a name the
        // program does not fill.
        tmpl.bands[0].objects.push_back(tmpl.bands[0].objects[0]);
        tmpl.bands[0].objects[1].name = QStringLiteral("Memo1");
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("x"), tmp.filePath(QStringLiteral("x.rmf")), tmpl,
                           assetCatalogue());
        // Only letter case changes: the program still finds it, no warning.
        QVERIFY(d.renameObject({0, 0}, QStringLiteral("MEO_HJ")));
        QVERIFY(t.messages().texts().isEmpty());
        // The warning quotes the name the object had before this rename ("MEO_HJ"), not the
        // catalogue's spelling; the rename still goes ahead.
        QVERIFY(d.renameObject({0, 0}, QStringLiteral("Meo_total")));
        QCOMPARE(t.messages().texts().size(), 1);
        QVERIFY(t.messages().lastText().contains(QStringLiteral("“MEO_HJ”")));
        QCOMPARE(d.document()->object({0, 0}).name, QStringLiteral("Meo_total"));
        // An object the program does not fill: no warning.
        t.messages().clear();
        // Memo1 is not a filled memo, so neither its rename nor its deletion warns.
        QVERIFY(d.renameObject({0, 1}, QStringLiteral("Meo_other")));
        d.selectObjects({{0, 1}});
        d.deleteSelection();
        QVERIFY(t.messages().texts().isEmpty());
        QCOMPARE(int(d.document()->band(0).objects.size()), 1);
    }

    // Fields outside the catalogue and duplicate names are listed; the file
    // is still written (one template is fed different column sets).
    void saveListsUnknownFieldsAndDuplicates() {
        TestDb t;
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("w.rmf"));
        TemplateDesigner d(QStringLiteral("w"), path, twoBands(), assetCatalogue());
        DesignDocument* doc = d.document();
        ReportObject a;
        a.name = QStringLiteral("Meo_A");
        a.rect = QRectF(0, 0, 20, 6);
        // The memo is added to band 1, whose source is RMDBDataSet1, so the bare [nosuch] is
        // looked up there. [sum(ZCBH)] is expected to draw no warning despite its letter case, and
        // [Page] draws none either.
        a.text = QStringLiteral("[zcbh] [nosuch] [RMDBDataSet2.szcbh] [RMDBDataSet2.yz] [sum(ZCBH)] [Page]");
        doc->addObject(1, a);
        a.name = QStringLiteral("meo_a");
        // The title band has no source; an unknown qualified source is reported as one the program
        // does not provide.
        a.text = QStringLiteral("[RMDBDataSet9.x]");
        doc->addObject(0, a);
        QVERIFY(d.save());
        // All findings come together in one reminder message, and the save still succeeds.
        QCOMPARE(t.messages().texts().size(), 1);
        const QString text = t.messages().lastText();
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QVERIFY(text.contains(QStringLiteral("字段“nosuch”不在数据源“RMDBDataSet1”中")));
        QVERIFY(text.contains(QStringLiteral("字段“yz”不在数据源“RMDBDataSet2”中")));
        QVERIFY(text.contains(QStringLiteral("字段“x”的数据源“RMDBDataSet9”不由程序提供")));
        // The two names differ only in letter case and count as duplicates; either spelling may be
        // the one reported.
        QVERIFY(text.contains(QStringLiteral("对象名“Meo_A”重复（2个对象）")) ||
                text.contains(QStringLiteral("对象名“meo_a”重复（2个对象）")));
        QVERIFY(!text.contains(QStringLiteral("zcbh”")));
        QVERIFY(!text.contains(QStringLiteral("szcbh")));
        ReportTemplate back;
        QString why;
        // The file was written despite the warnings and still parses.
        QVERIFY(ReportTemplate::parse(readFile(path), &back, &why));
    }

    // A save that cannot be written, or a template that does not lay out,
    // leaves the file as it was.
    void failedSaveKeepsTheFile_data() {
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder cannot take the file") << true << "报表“f.rmf”没有保存";
        QTest::newRow("footer without header") << false << "分组尾";
    }
    void failedSaveKeepsTheFile() {
        QFETCH(bool, unwritable);
        QFETCH(QString, message);
        TestDb t;
        QTemporaryDir tmp;
        // A file where the folder should be: nothing can be created under it.
        writeFile(tmp.filePath(QStringLiteral("blocked")), "x");
        const QString path = unwritable ? tmp.filePath(QStringLiteral("blocked/f.rmf"))
                                        : tmp.filePath(QStringLiteral("f.rmf"));
        // Existing content is set up so the test can check that a failed save leaves it untouched.
        if (!unwritable) writeFile(path, "old");
        TemplateDesigner d(QStringLiteral("f"), path, twoBands(), assetCatalogue());
        // A group footer after the data band, which has no group header.
        d.document()->addBand(unwritable ? BandType::Summary : BandType::GroupFooter);
        QVERIFY(!d.save());
        // After a failed save the document stays modified, so the edits are not taken as saved.
        QVERIFY(d.document()->isModified());
        QCOMPARE(t.messages().last().caption, QStringLiteral("保存失败"));
        QVERIFY2(t.messages().lastText().contains(message), qPrintable(t.messages().lastText()));
        if (!unwritable) QCOMPARE(readFile(path), QByteArray("old"));
        // Counts the files left behind, including hidden ones. The unwritable row leaves only
        // blocked; the other leaves blocked plus f.rmf. Either way no stray temporary file remains
        // from the replace.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), unwritable ? 1 : 2);
    }

    void bandsFieldsAlignAndUndo() {
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("b"), tmp.filePath(QStringLiteral("b.rmf")), twoBands(),
                           assetCatalogue());
        DesignDocument* doc = d.document();
        QVERIFY(!doc->isModified());
        // Fields dropped on the data band: [field], named after it.
        const ObjectRef f1 =
            d.dropField(1, {12.7, 0.2}, QStringLiteral("RMDBDataSet1"), QStringLiteral("zcbh"));
        const ObjectRef f2 = d.dropField(1, {40, 1}, QStringLiteral("RMDBDataSet1"), QStringLiteral("zcbh"));
        const ObjectRef f3 = d.dropField(1, {70, 2}, QStringLiteral("RMDBDataSet2"), QStringLiteral("szcbh"));
        QCOMPARE(doc->object(f1).text, QStringLiteral("[zcbh]"));
        QCOMPARE(doc->object(f1).name, QStringLiteral("Meo_zcbh"));
        QCOMPARE(doc->object(f1).rect.topLeft(), QPointF(13, 0));
        // A second drop of the same field gets the suffix _1 so that object names stay unique.
        QCOMPARE(doc->object(f2).name, QStringLiteral("Meo_zcbh_1"));
        QCOMPARE(doc->object(f3).text, QStringLiteral("[RMDBDataSet2.szcbh]"));
        // Each drop selects only the new object.
        QCOMPARE(d.selectedObjects(), QList<ObjectRef>{f3});
        // Align on the first object chosen.
        ReportObject tall = doc->object(f2);
        // f2 is made taller than the others, so SameHeight has something to change.
        tall.rect.setHeight(9);
        QString why;
        QVERIFY(doc->setObject(f2, tall, &why));
        d.selectObjects({f1, f2, f3});
        // The first object chosen, f1 at x = 13, is the reference: f2 moves from 40 to 13 and f3
        // from 70 to 13.
        d.alignSelection(AlignMode::Left);
        for (ObjectRef r : {f2, f3})
            QCOMPARE(doc->object(r).rect.left(), 13.0);
        d.alignSelection(AlignMode::SameHeight);
        // f2 goes from 9 back to f1's height of 6.
        QCOMPARE(doc->object(f2).rect.height(), 6.0);
        // The selection keeps the order of picking, so f2 now leads and Top moves f1 to f2's top.
        d.selectObjects({f2, f1});
        QCOMPARE(d.selectedObjects().front(), f2);
        d.alignSelection(AlignMode::Top);
        QCOMPARE(doc->object(f1).rect.top(), doc->object(f2).rect.top());
        // Bands: add after the selected one, drag a height, remove.
        d.selectBand(0);
        // The new band is inserted after the selected band 0 and becomes the selected band at
        // index 1.
        d.addBand(BandType::PageHeader);
        QCOMPARE(doc->band(1).type, BandType::PageHeader);
        QCOMPARE(d.selectedBand(), 1);
        doc->setBandHeight(1, 14);
        QCOMPARE(doc->band(1).height, 14.0);
        d.removeSelectedBand();
        QCOMPARE(int(doc->tmpl().bands.size()), 2);
        // Every step undoes and redoes.
        QUndoStack* undo = doc->undoStack();
        const QByteArray last = doc->tmpl().toXml();
        const int steps = undo->count();
        // The drops, the height edit, the three aligns and the three band edits are all on the
        // stack; the check is a lower bound, not an exact count.
        QVERIFY(steps >= 9);
        for (int i = 0; i < steps; ++i)
            undo->undo();
        // Undoing every step restores the parsed template exactly, clears the modified flag and
        // leaves nothing selected.
        QCOMPARE(doc->tmpl().toXml(), twoBands().toXml());
        QVERIFY(!doc->isModified());
        QVERIFY(d.selectedObjects().isEmpty());
        for (int i = 0; i < steps; ++i)
            undo->redo();
        QCOMPARE(doc->tmpl().toXml(), last);
        // A text that is not a memo text is refused and nothing changes.
        QVERIFY(!d.setObjectText(f1, QStringLiteral("[zcbh")));
        QCOMPARE(doc->object(f1).text, QStringLiteral("[zcbh]"));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("方括号不配对")));
        QCOMPARE(undo->count(), steps);
    }

    // The mouse on the sheet: an object dragged moves in whole millimetres,
    // its corner grip resizes it, a band's lower edge sets its height.
    void mouseMovesSnapToMillimetres() {
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("m"), tmp.filePath(QStringLiteral("m.rmf")), oneMemo(),
                           assetCatalogue());
        QGraphicsView* view = showAtFullSize(d);
        QVERIFY(view);
        const double px = TemplateDesigner::PxPerMm;
        // The data band's body starts below the title band and two captions.
        QGraphicsItem* item = nullptr;
        // oneMemo has only one object, so the last movable item found is the memo.
        for (QGraphicsItem* i : d.scene()->items())
            if (i->flags() & QGraphicsItem::ItemIsMovable) item = i;
        QVERIFY(item);
        // The object's top-left in the scene, at its design position of (10, 2) mm.
        const QPointF corner = item->scenePos();
        auto at = [&](QPointF scene) { return view->mapFromScene(scene); };
        QWidget* port = view->viewport();
        // Drag by 5.4 mm right and 1.3 mm down: 5 mm and 1 mm.
        const QPointF grab = corner + QPointF(10 * px, 3 * px);
        QTest::mousePress(port, Qt::LeftButton, {}, at(grab));
        QTest::mouseMove(port, at(grab + QPointF(2 * px, 0.5 * px)));
        // The offset of 5.4 by 1.3 mm snaps to 5 by 1 mm, taking the object from (10, 2) to (15,
        // 3).
        QTest::mouseMove(port, at(grab + QPointF(5.4 * px, 1.3 * px)));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at(grab + QPointF(5.4 * px, 1.3 * px)));
        // QTRY_COMPARE retries until the document reflects the drag or the timeout ends.
        QTRY_COMPARE(d.document()->object({1, 0}).rect, QRectF(15, 3, 30, 6));
        // The grip of the selected object: 30 x 6 mm becomes 34 x 8 mm.
        QCOMPARE(d.selectedObjects(), (QList<ObjectRef>{ObjectRef{1, 0}}));
        const QPointF grip = corner + QPointF(35 * px, 7 * px); // its far corner now
        QTest::mousePress(port, Qt::LeftButton, {}, at(grip));
        // 30 + 4.2 = 34.2 rounds to 34, and 6 + 1.8 = 7.8 rounds to 8; the top-left stays at (15,
        // 3).
        QTest::mouseMove(port, at(grip + QPointF(4.2 * px, 1.8 * px)));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at(grip + QPointF(4.2 * px, 1.8 * px)));
        QTRY_COMPARE(d.document()->object({1, 0}).rect, QRectF(15, 3, 34, 8));
        // The title band's lower edge, 20 mm down, dragged to 26.6 mm: 27 mm.
        QGraphicsItem* titleBand = nullptr;
        for (QGraphicsItem* i : d.scene()->items(Qt::AscendingOrder))
            if (i->type() == QGraphicsRectItem::Type && i->acceptDrops() && !titleBand) titleBand = i;
        QVERIFY(titleBand);
        const QRectF body = titleBand->sceneBoundingRect();
        // The band is 20 mm tall, so its lower edge lies 20 mm below the body's top.
        const QPointF edge(body.center().x(), body.top() + 20 * px);
        QTest::mousePress(port, Qt::LeftButton, {}, at(edge));
        QTest::mouseMove(port, at(edge + QPointF(0, 3 * px)));
        // The edge goes from 20 to 26.6 mm, which snaps to 27.
        QTest::mouseMove(port, at(edge + QPointF(0, 6.6 * px)));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at(edge + QPointF(0, 6.6 * px)));
        QTRY_COMPARE(d.document()->band(0).height, 27.0);
        QVERIFY(t.messages().texts().isEmpty());
    }

    // A placement tool places where it is clicked, over an existing object
    // too; the palette's tool follows its buttons' checked state however
    // they were pressed.
    void placementOverAnObjectAndPaletteState() {
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("o"), tmp.filePath(QStringLiteral("o.rmf")), oneMemo(),
                           assetCatalogue());
        QGraphicsView* view = showAtFullSize(d);
        QVERIFY(view);
        const double px = TemplateDesigner::PxPerMm;

        // The rectangle tool, chosen by checking its button (as assistive
        // technology does) rather than by a click.
        auto* rectTool = d.findChild<QAction*>(QStringLiteral("ToolRect"));
        QVERIFY(rectTool);
        // Checking the action without a click must also switch the tool.
        rectTool->setChecked(true);
        QCOMPARE(d.tool(), TemplateDesigner::Tool::Rect);
        d.findChild<QAction*>(QStringLiteral("ToolMemo"))->setChecked(true);
        QCOMPARE(d.tool(), TemplateDesigner::Tool::Memo);
        // The tool buttons are exclusive, so checking Memo unchecks Rect.
        QVERIFY(!rectTool->isChecked());
        rectTool->setChecked(true);

        QGraphicsItem* item = nullptr;
        for (QGraphicsItem* i : d.scene()->items())
            if (i->flags() & QGraphicsItem::ItemIsMovable) item = i;
        QVERIFY(item);
        // Clicked 5 mm right and 3 mm down inside the object at (10, 2).
        const QPointF click = item->scenePos() + QPointF(5 * px, 3 * px);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(click));
        // The long timeout allows a slow display to deliver the click.
        QTRY_COMPARE_WITH_TIMEOUT(int(d.document()->band(1).objects.size()), 2, 60000);
        // The click placed a new object instead of moving or selecting the existing one.
        QCOMPARE(d.document()->object({1, 0}).rect, QRectF(10, 2, 30, 6));
        QCOMPARE(d.document()->object({1, 1}).kind, ObjectKind::Rect);
        QCOMPARE(d.document()->object({1, 1}).rect.topLeft(), QPointF(15, 5));
        QCOMPARE(d.tool(), TemplateDesigner::Tool::Select);
        // After placing, the tool and its button both return to Select.
        QVERIFY(d.findChild<QAction*>(QStringLiteral("ToolSelect"))->isChecked());
    }

    // The property panel edits the selected object and band.
    void propertyPanel() {
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("p"), tmp.filePath(QStringLiteral("p.rmf")), twoBands(),
                           assetCatalogue());
        // The dropped field is selected, so the property panel shows that object.
        const ObjectRef r = d.dropField(1, {0, 0}, QStringLiteral("RMDBDataSet1"), QStringLiteral("yz"));
        auto* panel = findWidget<QScrollArea>(&d, QStringLiteral("PanelProps"));
        findWidget<QDoubleSpinBox>(panel, QStringLiteral("SpnX"))->setValue(12.5);
        QCOMPARE(d.document()->object(r).rect.x(), 12.5);
        findWidget<QCheckBox>(panel, QStringLiteral("ChkBold"))->setChecked(true);
        findWidget<QCheckBox>(panel, QStringLiteral("ChkFrameBottom"))->setChecked(true);
        // Index 2 gives right alignment, centred vertically, as checked below.
        findWidget<QComboBox>(panel, QStringLiteral("CmbAlign"))->setCurrentIndex(2);
        auto* format = findWidget<QLineEdit>(panel, QStringLiteral("EdtFormat"));
        format->setText(QStringLiteral("###0.00"));
        // setText does not emit editingFinished, so the signal is emitted by hand to commit the
        // edit.
        emit format->editingFinished();
        auto* name = findWidget<QLineEdit>(panel, QStringLiteral("EdtName"));
        // The surrounding spaces are trimmed before the name is stored.
        name->setText(QStringLiteral("  Meo_Cost "));
        emit name->editingFinished();
        const ReportObject& o = d.document()->object(r);
        QVERIFY(o.font.bold);
        QCOMPARE(o.frame, int(Frame::Bottom));
        QCOMPARE(o.align, Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(o.format, QStringLiteral("###0.00"));
        QCOMPARE(o.name, QStringLiteral("Meo_Cost"));
        d.selectBand(1);
        // Selecting a band shows that band's properties, so the panel is looked up again.
        panel = findWidget<QScrollArea>(&d, QStringLiteral("PanelProps"));
        findWidget<QSpinBox>(panel, QStringLiteral("SpnColumns"))->setValue(2);
        QCOMPARE(d.document()->band(1).columns, 2);
        // Eight steps: the drop, X, bold, bottom frame, alignment, format, name and columns.
        QCOMPARE(d.document()->undoStack()->count(), 8);
        QVERIFY(t.messages().texts().isEmpty());
    }

    void previewShowsBlankRows() {
        TestDb t;
        QTemporaryDir tmp;
        ReportTemplate tmpl = twoBands();
        ReportObject o;
        o.name = QStringLiteral("Meo_Row");
        o.rect = QRectF(0, 0, 60, 6);
        o.text = QStringLiteral("第[Line]行：[zcbh]");
        QString why;
        // The memo is compiled before the designer gets it, since it is built here rather than
        // parsed from a file.
        o.compiled.compile(o.text, &why);
        tmpl.bands[1].objects.push_back(o);
        TemplateDesigner d(QStringLiteral("p"), tmp.filePath(QStringLiteral("p.rmf")), tmpl,
                           assetCatalogue());
        PreviewKeeper previews;
        QVERIFY(d.preview());
        QStringList expected;
        // Preview rows are blank, so each line shows only its line number followed by an empty
        // [zcbh].
        for (int i = 1; i <= TemplateDesigner::PreviewRows; ++i)
            expected << QStringLiteral("第%1行：").arg(i);
        QCOMPARE(objectTexts(previews.reports.value(0), QStringLiteral("Meo_Row")), expected);
        // A template that does not lay out is not previewed.
        d.document()->addBand(BandType::ColumnHeader);
        QVERIFY(!d.preview());
        QCOMPARE(previews.reports.size(), 1);
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("报表无法预览")));
    }

    void pageSetupTurnsThePaper() {
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("s"), tmp.filePath(QStringLiteral("s.rmf")), twoBands(),
                           assetCatalogue());
        ModalRecorder modal([](QDialog* dlg) {
            findWidget<QCheckBox>(dlg, QStringLiteral("ChkLandscape"))->setChecked(true);
            findWidget<QDoubleSpinBox>(dlg, QStringLiteral("SpnLeft"))->setValue(25);
            return int(QDialog::Accepted);
        });
        d.pageSetup();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("DesignerPageSetup")});
        const PageSetup& p = d.document()->tmpl().page;
        // Ticking landscape turns A4 from 210 × 297 to 297 × 210, and a single undo restores the
        // width of 210.
        QCOMPARE(p.width, 297.0);
        QCOMPARE(p.height, 210.0);
        QVERIFY(p.landscape);
        QCOMPARE(p.margins.left(), 25.0);
        d.document()->undoStack()->undo();
        QCOMPARE(d.document()->tmpl().page.width, 210.0);
    }

    // A paper of its own typed with 横向 ticked is that paper turned,
    // whichever way round its size was typed; unticked, it stands (a square
    // one too). The page set-up opened again shows it so.
    void pageSetupKeepsTheOrientationTicked_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("typed");
        QTest::addColumn<QSizeF>("page");
        // Landscape puts the longer side across whatever order it was typed in, portrait puts the
        // longer side down, and a square page stays as it is.
        QTest::newRow("横向, 80 x 120") << true << QSizeF(80, 120) << QSizeF(120, 80);
        QTest::newRow("纵向, 120 x 80") << false << QSizeF(120, 80) << QSizeF(80, 120);
        QTest::newRow("横向, 100 x 100") << true << QSizeF(100, 100) << QSizeF(100, 100);
    }
    void pageSetupKeepsTheOrientationTicked() {
        QFETCH(bool, landscape);
        QFETCH(QSizeF, typed);
        QFETCH(QSizeF, page);
        TestDb t;
        QTemporaryDir tmp;
        TemplateDesigner d(QStringLiteral("s"), tmp.filePath(QStringLiteral("s.rmf")), twoBands(),
                           assetCatalogue());
        ModalRecorder modal([&](QDialog* dlg) {
            auto* paper = findWidget<QComboBox>(dlg, QStringLiteral("CmbPaper"));
            paper->setCurrentIndex(paper->findText(QStringLiteral("自定义")));
            findWidget<QCheckBox>(dlg, QStringLiteral("ChkLandscape"))->setChecked(landscape);
            findWidget<QDoubleSpinBox>(dlg, QStringLiteral("SpnWidth"))->setValue(typed.width());
            findWidget<QDoubleSpinBox>(dlg, QStringLiteral("SpnHeight"))->setValue(typed.height());
            return int(QDialog::Accepted);
        });
        d.pageSetup();
        const PageSetup& p = d.document()->tmpl().page;
        QCOMPARE(p.landscape, landscape);
        QCOMPARE(QSizeF(p.width, p.height), page);
        // A new page set-up dialog built from the saved page must show the same orientation and
        // the same sizes.
        DesignerPageSetup again(p);
        QCOMPARE(findWidget<QCheckBox>(&again, QStringLiteral("ChkLandscape"))->isChecked(), landscape);
        QCOMPARE(QSizeF(findWidget<QDoubleSpinBox>(&again, QStringLiteral("SpnWidth"))->value(),
                        findWidget<QDoubleSpinBox>(&again, QStringLiteral("SpnHeight"))->value()),
                 page);
    }

    void closingAsksToSave_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("no") << int(QMessageBox::No) << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    }
    void closingAsksToSave() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        TestDb t;
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("c.rmf"));
        TemplateDesigner d(QStringLiteral("c"), path, twoBands(), assetCatalogue());
        d.show();
        // An unchanged designer closes without asking and without any message.
        d.reject(); // unchanged: closes without a question
        QVERIFY(t.messages().messages.isEmpty());
        QVERIFY(!d.isVisible());
        TemplateDesigner e(QStringLiteral("c"), path, twoBands(), assetCatalogue());
        e.show();
        // Adding a band marks the document as modified, so closing asks the question.
        e.addBand(BandType::Summary);
        // Sets the answer in advance for the question that reject raises.
        t.messages().answer(QMessageBox::StandardButton(answer));
        e.reject();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("报表“c.rmf”已修改，是否保存？")});
        QCOMPARE(!e.isVisible(), closed);
        // The file exists only when Yes saved it; No closes without writing, and Cancel keeps the
        // designer open.
        QCOMPARE(QFile::exists(path), saved);
    }

    // The design command: file test, then the right, then the designer on
    // the file; no data is needed.
    void designCommandOrder_data() {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("hasRight");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file before the right")
            << false << false << "找不到报表文件“fszcsb_barcode1.rmf”，重新安装软件可能会解决问题。";
        QTest::newRow("right refused") << true << false << "对不起，您没有这个权限！";
        QTest::newRow("designer opens") << true << true << "";
    }
    void designCommandOrder() {
        QFETCH(bool, hasFile);
        QFETCH(bool, hasRight);
        QFETCH(QString, message);
        TestDb t;
        if (hasFile)
            writeFile(PrintFromTemplate::templatePath(QStringLiteral("fszcsb_barcode1")), twoBands().toXml());
        if (!hasRight) removeRight(QStringLiteral("zcgl_fssb_designer_barcode1"));
        DesignerDriver driver;
        driver.drive = [](TemplateDesigner* d) {
            // The attached equipment's catalogue.
            QVERIFY(d->catalogue().hasField(QString(), QStringLiteral("szcbh")));
            QVERIFY(!d->catalogue().hasField(QString(), QStringLiteral("zcbh")));
        };
        // The command returns true only when the designer opened, which is the row with no
        // expected message.
        QCOMPARE(
            DesignTemplate(QStringLiteral("fszcsb_barcode1"), QStringLiteral("zcgl_fssb_designer_barcode1")),
            message.isEmpty());
        QCOMPARE(driver.shown, message.isEmpty() ? 1 : 0);
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // No busy cursor may be left behind, whichever way the command ended.
        QVERIFY(!QApplication::overrideCursor());
    }

    // An expression nested without end is refused as damaged before the
    // designer opens, without running out of stack.
    void deeplyNestedExpressionIsRefused_data() {
        // The rows come from a shared helper that supplies the nested expressions.
        addDeeplyNestedExpressions();
    }
    void deeplyNestedExpressionIsRefused() {
        QFETCH(QString, expression);
        TestDb t;
        // The expression becomes the text of the data band's only memo, in an otherwise
        // well-formed template.
        writeFile(PrintFromTemplate::templatePath(QStringLiteral("bgry")),
                  QStringLiteral("<report><page paper=\"A4\"/><band type=\"data\" name=\"Rows\" "
                                 "source=\"RMDBDataSet1\" height=\"8\"><memo name=\"Meo_Row\" x=\"0\" "
                                 "y=\"0\" w=\"100\" h=\"6\">%1</memo></band></report>")
                      .arg(expression)
                      .toUtf8());
        DesignerDriver driver;
        QVERIFY(!OpenTemplateDesigner(QStringLiteral("bgry")));
        QCOMPARE(driver.shown, 0);
        // There is exactly one message, the damaged-file refusal, and the designer never opens.
        QCOMPARE(t.messages().messages.size(), 1);
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("报表文件“bgry.rmf”已损坏，无法打开")));
        QVERIFY(!QApplication::overrideCursor());
    }

    void brokenFileIsNamed() {
        TestDb t;
        writeFile(PrintFromTemplate::templatePath(QStringLiteral("bgry")),
                  "<report><band type=\"x\"/></report>");
        DesignerDriver driver;
        QVERIFY(!OpenTemplateDesigner(QStringLiteral("bgry")));
        QCOMPARE(driver.shown, 0);
        QVERIFY(t.messages().lastText().startsWith(QStringLiteral("报表文件“bgry.rmf”已损坏")));
        QVERIFY(!QApplication::overrideCursor());
    }
};

// QTEST_MAIN creates the application and runs every private slot of TestDesigner, including each
// data-driven row.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
