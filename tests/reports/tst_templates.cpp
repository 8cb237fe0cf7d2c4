// The template registry and the shipped templates: the table of all 46
// templates, every shipped template checked against its callers (it parses,
// reads only fields its data sources deliver, carries the memos the program
// fills), the preparers deliver what the catalogues promise, and laying the
// templates down in a data folder keeps the user's own designs.
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/depreciation.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "reports/assetprints.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/templateregistry.h"
#include "widgets/datagrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace TemplateRegistry;

namespace {
// Returns an empty array when the file cannot be opened, so a missing working or reserve copy
// shows up as a byte mismatch in the comparisons below rather than as a separate failure.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written. Truncate makes a shorter text fully
// replace a longer one, which the user-edit cases rely on.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The templates this subsystem's prints author.
const QStringList assetPrintTemplates = {
    "zcbq_wtm",     "zcbq_barcode1",   "zcbq_barcode2",   "zcbq_barcode3",  "zcdak1",      "zcdak2",
    "zcdak3",       "zcdak4",          "baseinfo",        "zcdqinfo",       "current_zc1", "current_zc2",
    "fszcsb_bqwtm", "fszcsb_barcode1", "fszcsb_barcode2", "fszcsb_barcode3"};

// Matches source names ignoring case. Returns a pointer into the catalogue's own list, or nullptr
// when no source has that name, which the callers turn into a failed check.
const Source* findSource(const Catalogue& c, const QString& name) {
    for (const Source& s : c.sources)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}
} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
  private slots:
    void registryHoldsTheFortySixTemplates() {
        // The sets span all tabs, so a name or checkbox used twice anywhere fails, not only within
        // one tab.
        QCOMPARE(all().size(), 46);
        // Indexed by Tab value in order. The four counts add up to 20+14+4+8 = 46, the total
        // checked above.
        const int counts[TabCount] = {20, 14, 4, 8};
        QSet<QString> names, boxes;
        for (int t = 0; t < TabCount; ++t) {
            const QList<Entry> tab = ofTab(Tab(t));
            QCOMPARE(tab.size(), counts[t]);
            for (const Entry& e : tab) {
                QVERIFY2(!names.contains(QLatin1String(e.name)), e.name);
                QVERIFY2(!boxes.contains(QLatin1String(e.box)), e.box);
                names << QLatin1String(e.name);
                boxes << QLatin1String(e.box);
            }
        }
        // Order within a tab is the order of processing (first, last, and the page the Part calls 2).
        QCOMPARE(QLatin1String(ofTab(AssetStatistics).first().box), QLatin1String("Chk_zctjbb_1"));
        // ofTab must return entries in processing order. These index checks pin that order, so
        // reordering entries in the registry fails here.
        QCOMPARE(QLatin1String(ofTab(AssetStatistics).at(9).name), QLatin1String("zcdqinfo"));
        QCOMPARE(QLatin1String(ofTab(AssetManagement).last().name), QLatin1String("gdzcpdinfo"));
        QCOMPARE(QLatin1String(ofTab(AttachedEquipment).first().box), QLatin1String("Chk_fssb_bakwtm"));
        QCOMPARE(QLatin1String(ofTab(Consumables).first().name), QLatin1String("bgry"));
        QCOMPARE(QString::fromUtf8(ofTab(AssetStatistics).at(12).caption),
                 QStringLiteral("固定资产按“使用部门”分组统计报表"));
        QCOMPARE(QLatin1String(tabTexts(AttachedEquipment).page), QLatin1String("TabSheet4"));
        QCOMPARE(QString::fromUtf8(tabTexts(Consumables).caption), QStringLiteral("低值易耗品报表"));
        // The lookup ignores case: "ZCDAK3" is found though the asset prints list it as "zcdak3".
        // "zcdak5" must not be found.
        QVERIFY(find(QStringLiteral("ZCDAK3")));
        QVERIFY(!find(QStringLiteral("zcdak5")));
        // The first and last entries are pinned as well as the count, so reordering the list also
        // fails.
        QCOMPARE(customCaptionMemos().size(), 15);
        QCOMPARE(customCaptionMemos().first(), QStringLiteral("Meo_lbx1"));
        QCOMPARE(customCaptionMemos().last(), QStringLiteral("Meo_rqx3"));
    }

    // Every shipped template has a catalogue and a place in the table; the
    // asset prints' sixteen are shipped.
    void shippedTemplatesHaveCatalogues() {
        // catalogue returns null for a name it does not know, which fails with that name as the
        // message.
        for (const QString& name : shipped())
            QVERIFY2(catalogue(name), qPrintable(name));
        const QStringList resources = QDir(QStringLiteral(":/reports")).entryList({QStringLiteral("*.rmf")});
        // Without this check, a build whose resources lack the templates would pass the loop below
        // with nothing in it.
        QVERIFY(!resources.isEmpty());
        for (const QString& file : resources)
            QVERIFY2(find(QFileInfo(file).completeBaseName()), qPrintable(file));
        for (const QString& name : assetPrintTemplates)
            QVERIFY2(shipped().contains(name), qPrintable(name));
        // The comparison is order-sensitive: the preparer list must hold the same sixteen names in
        // the same order.
        QCOMPARE(AssetPrints::preparedTemplates(), assetPrintTemplates);
    }

    // The depreciation printouts' statements deliver what their catalogues promise.
    void depreciationPrintoutsDeliverTheirCatalogues() {
        // TestDb gives DM a database, so each printout's SQL can be prepared against it.
        TestDb t;
        using P = Depreciation::Printout;
        for (P p : {P::Plain2, P::ByCategory, P::ByDepartment, P::CategoryTotals, P::DepartmentTotals}) {
            const QString name = Depreciation::printoutInfo(p).templateName;
            const Catalogue* c = catalogue(name);
            QVERIFY2(c, qPrintable(name));
            QueryDataSource rows(DM->ADOC1(), Depreciation::printoutSql(p));
            // value(0) yields an empty Source when the catalogue has none, so such a catalogue
            // passes with no fields checked.
            for (const QString& field : c->sources.value(0).fields)
                QVERIFY2(rows.fieldIndex(field) >= 0, qPrintable(name + QLatin1Char('.') + field));
        }
    }

    void shippedTemplate_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : shipped())
            QTest::newRow(qPrintable(name)) << name;
    }
    void shippedTemplate() {
        QFETCH(QString, name);
        // An unreadable template gives an empty array, caught by the next check before parsing.
        const QByteArray xml = readFile(resourcePath(name));
        QVERIFY(!xml.isEmpty());
        ReportTemplate t;
        QString why;
        // parse gives the field uses and objects checked below. loadData also builds the bands, so
        // a template must pass both.
        QVERIFY2(ReportTemplate::parse(xml, &t, &why), qPrintable(why));
        Report loaded;
        QVERIFY2(loaded.loadData(xml, &why), qPrintable(why)); // band structure too
        const Catalogue* c = catalogue(name);
        QVERIFY(c);
        // Every field it reads is delivered by its data source.
        for (const ReportTemplate::FieldUse& use : t.fieldUses()) {
            // Each field use carries the source it was resolved to, as fieldUsesFollowTheBands
            // shows. A source the catalogue does not name fails before its fields are checked.
            const Source* s = findSource(*c, use.source);
            QVERIFY2(s,
                     qPrintable(QStringLiteral("%1: source “%2” of %3").arg(name, use.source, use.object)));
            QVERIFY2(
                s->fields.contains(use.field, Qt::CaseInsensitive),
                qPrintable(
                    QStringLiteral("%1: field “%2.%3” of %4").arg(name, use.source, use.field, use.object)));
        }
        // Every data band reads a source of the catalogue.
        for (const ReportBand& b : t.bands)
            if (b.type == BandType::Data) QVERIFY2(findSource(*c, b.source), qPrintable(b.name));
        // It carries every memo the program fills, as a memo.
        for (const QString& memo : c->memos) {
            // A non-memo object with the same name also fails, because the program sets text only
            // on memos.
            const ReportObject* o = t.findObject(memo);
            QVERIFY2(o && o->kind == ObjectKind::Memo, qPrintable(memo));
        }
        // A label that gets no organisation name has no memo of that name to be left as designed.
        if (!c->memos.contains(QStringLiteral("Meo_Name")))
            QVERIFY(!t.findObject(QStringLiteral("Meo_Name")));
    }

    void freshDataFolderGetsEqualCopies() {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        // The data folder is made first, so layDown here is tested on the folder layout the
        // program creates.
        QVERIFY2(TDM::createDataFolder(dir, &error), qPrintable(error));
        QVERIFY2(layDown(dir, &error), qPrintable(error));
        for (const QString& name : shipped()) {
            const QByteArray shippedBytes = readFile(resourcePath(name));
            const QString working = QDir(dir).filePath(QStringLiteral("report/%1.rmf").arg(name));
            const QString reserve = QDir(dir).filePath(QStringLiteral("report/BackReport/%1.rmf").arg(name));
            // The working copy and the BackReport reserve must both equal the shipped bytes.
            QCOMPARE(readFile(working), shippedBytes);
            QCOMPARE(readFile(reserve), shippedBytes);
            // Private to the user, as the data folder is.
            const QFileDevice::Permissions p = QFile::permissions(working);
            // Owner read and write must be set, and no group or other bit may be.
            QVERIFY(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther)));
        }
        // Only the top of the data folder is listed. A leftover ".new" file there fails.
        QVERIFY(QDir(dir).entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty());
    }

    void layDownNeverOverwrites() {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        // No folders at all: they are made.
        QString error;
        // Run on an empty temporary folder, so layDown must create report and report/BackReport
        // itself.
        QVERIFY2(layDown(dir, &error), qPrintable(error));
        const QString working = QDir(dir).filePath(QStringLiteral("report/zcdak1.rmf"));
        const QString reserve = QDir(dir).filePath(QStringLiteral("report/BackReport/zcdak1.rmf"));
        // One working copy is edited, its reserve deleted and another working copy deleted, then
        // layDown runs again.
        QVERIFY(writeFile(working, "<report>changed by the user</report>"));
        QVERIFY(QFile::remove(reserve));
        QVERIFY(QFile::remove(QDir(dir).filePath(QStringLiteral("report/baseinfo.rmf"))));
        QVERIFY(layDown(dir, &error));
        // The edit stays, while the missing reserve and the missing working copy are laid down
        // again from the shipped bytes.
        QCOMPARE(readFile(working), QByteArray("<report>changed by the user</report>"));
        QCOMPARE(readFile(reserve), readFile(resourcePath(QStringLiteral("zcdak1"))));
        QCOMPARE(readFile(QDir(dir).filePath(QStringLiteral("report/baseinfo.rmf"))),
                 readFile(resourcePath(QStringLiteral("baseinfo"))));
    }

    // A newer program in an existing data folder: reserve copies follow the
    // shipped templates; a working template is replaced where it is still
    // a version an earlier program shipped, and a design of the user's own
    // (an edited earlier version too) stays.
    void layDownUpgradesWhatTheUserDidNotChange() {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QString error;
        QVERIFY2(layDown(dir, &error), qPrintable(error));
        const auto at = [&](const QString& file) { return QDir(dir).filePath(file); };
        // An earlier shipped version of zcfz_sybm kept as test data.
        const QByteArray earlier = readFile(QFINDTESTDATA("reports/data/zcfz_sybm-earlier.rmf"));
        QVERIFY(!earlier.isEmpty());
        // If the earlier version equalled the current one, replacing it would leave the same bytes
        // and the upgrade would go unseen.
        QVERIFY(earlier != readFile(resourcePath(QStringLiteral("zcfz_sybm"))));
        QByteArray edited = earlier;
        edited.replace("分组统计报表", "分组统计表");
        // Guards that the replace found its text, so the "edited" case really differs from the
        // earlier version.
        QVERIFY(edited != earlier);
        const QByteArray own = "<report>designed by the user</report>";
        // Three cases: an untouched earlier version (sybm), an edited earlier version (zcfl) and a
        // design of the user's own (zcdak1). cfdd holds sybm's earlier bytes, which must not count
        // as a version of cfdd.
        const QList<QPair<QString, QByteArray>> before = {
            {"report/zcfz_sybm.rmf", earlier}, {"report/BackReport/zcfz_sybm.rmf", earlier},
            {"report/zcfz_zcfl.rmf", edited},  {"report/BackReport/zcfz_zcfl.rmf", edited},
            {"report/zcdak1.rmf", own},        {"report/BackReport/zcdak1.rmf", own},
            {"report/zcfz_cfdd.rmf", earlier}, // another template's earlier version is no version of this one
        };
        for (const auto& [file, bytes] : before)
            QVERIFY(writeFile(at(file), bytes));
        QVERIFY2(layDown(dir, &error), qPrintable(error));
        const auto shippedBytes = [](const char* name) {
            return readFile(resourcePath(QLatin1String(name)));
        };
        // Untouched earlier version: both copies now hold the shipped bytes.
        QCOMPARE(readFile(at("report/zcfz_sybm.rmf")), shippedBytes("zcfz_sybm"));
        QCOMPARE(readFile(at("report/BackReport/zcfz_sybm.rmf")), shippedBytes("zcfz_sybm"));
        // zcfl's working copy stays because its bytes are no shipped version, while its reserve
        // still follows the shipped template.
        QCOMPARE(readFile(at("report/zcfz_zcfl.rmf")), edited);
        QCOMPARE(readFile(at("report/BackReport/zcfz_zcfl.rmf")), shippedBytes("zcfz_zcfl"));
        QCOMPARE(readFile(at("report/zcdak1.rmf")), own);
        QCOMPARE(readFile(at("report/BackReport/zcdak1.rmf")), shippedBytes("zcdak1"));
        // Recognition is per template name: sybm's earlier bytes under cfdd are left alone.
        QCOMPARE(readFile(at("report/zcfz_cfdd.rmf")), earlier);
        // Still private to the user.
        QCOMPARE(QFile::permissions(at("report/zcfz_sybm.rmf")) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // A link is never written through.
        const QString outside = tmp.filePath(QStringLiteral("outside.rmf"));
        QVERIFY(writeFile(outside, earlier));
        QVERIFY(QFile::remove(at("report/BackReport/zcfz_sybm.rmf")));
        // The reserve is replaced by a symbolic link to a file outside the data folder. layDown
        // must still succeed and leave the outside file as it was.
        QVERIFY(QFile::link(outside, at("report/BackReport/zcfz_sybm.rmf")));
        QVERIFY2(layDown(dir, &error), qPrintable(error));
        QCOMPARE(readFile(outside), earlier);
    }

    // Every shipped template is listed among the shipped versions, so that
    // the next program recognises it as untouched.
    void shippedTemplatesAreKnownVersions() {
        for (const QString& name : shipped()) {
            const QByteArray bytes = readFile(resourcePath(name));
            // The match is on exact bytes: one trailing space added makes it no longer a known
            // version.
            QVERIFY2(DataFolder::isShippedTemplateVersion(name, bytes), qPrintable(name));
            QVERIFY(!DataFolder::isShippedTemplateVersion(name, bytes + ' '));
        }
    }

    void layDownReportsAFolderItCannotWrite() {
        // /proc/self takes no new files, whoever runs the test.
        if (!QFileInfo(QStringLiteral("/proc/self")).isDir()) QSKIP("no /proc on this system");
        QString error;
        // The folder cannot be written, so layDown must return false and set a message.
        QVERIFY(!layDown(QStringLiteral("/proc/self"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The fields a template reads, resolved to their sources as the layout does.
    void fieldUsesFollowTheBands() {
        // Unqualified fields take the source of the next data band before them (a, c, g take
        // RMDBDataSet1, h takes RMDBDataSet3). A group footer takes the data band it follows (f),
        // and the summary takes the first data band (m). Function names, literals like 'x' and
        // text outside brackets are not fields, and count() reads none.
        ReportTemplate t;
        QString why;
        QVERIFY2(ReportTemplate::parse(R"(<report>
            <band type="title" height="5"><memo name="T" x="0" y="0" w="9" h="5">[a] [RMDBDataSet2.b]</memo></band>
            <band type="columnHeader" height="5"><memo x="0" y="0" w="9" h="5">[c]</memo></band>
            <band type="groupHeader" height="5" condition="[g]"><memo name="G" x="0" y="0" w="9" h="5">x</memo></band>
            <band type="data" name="One" source="RMDBDataSet1" height="5"><memo name="D" x="0" y="0" w="9" h="5">[iif(d &gt; 1, e, 'x')]</memo></band>
            <band type="groupFooter" height="5"><memo name="F" x="0" y="0" w="9" h="5">[sum(f)]</memo></band>
            <band type="columnHeader" height="5"><memo name="H2" x="0" y="0" w="9" h="5">[h]</memo></band>
            <band type="data" name="Two" source="RMDBDataSet3" height="5"><memo name="D2" x="0" y="0" w="9" h="5">[k]</memo></band>
            <band type="summary" height="5"><memo name="S" x="0" y="0" w="9" h="5">[count()] [m]</memo></band>
            </report>)",
                                       &t, &why),
                 qPrintable(why));
        QStringList uses;
        for (const auto& u : t.fieldUses())
            uses << u.source + QLatin1Char('.') + u.field;
        // Uses are listed in document order, one per field, with the explicitly qualified
        // RMDBDataSet2.b kept as written.
        QCOMPARE(uses, (QStringList{"RMDBDataSet1.a", "RMDBDataSet2.b", "RMDBDataSet1.c", "RMDBDataSet1.g",
                                    "RMDBDataSet1.d", "RMDBDataSet1.e", "RMDBDataSet1.f", "RMDBDataSet3.h",
                                    "RMDBDataSet3.k", "RMDBDataSet1.m"}));
    }

    // Each preparer binds the sources of its catalogue, and each source
    // delivers every field the catalogue names (even with no rows): printed
    // through a template that reads every one of them and fills every memo.
    void preparersDeliverTheirCatalogues_data() {
        QTest::addColumn<QString>("name");
        // Only the templates that have a preparer are tested here.
        for (const QString& name : AssetPrints::preparedTemplates())
            QTest::newRow(qPrintable(name)) << name;
    }
    void preparersDeliverTheirCatalogues() {
        QFETCH(QString, name);
        TestDb t;
        QVERIFY(layDown(DM->dataDir()));
        // One asset and one attached-equipment row linked to it by fzcbh 'ZC1', so every source
        // has a row.
        Sql::exec(t.db(),
                  QStringLiteral("insert into zcinfo (zcbh, zcmc, gzrq, yjsynx) values ('ZC1', '电脑', "
                                 "'2000-01-01', 5)"));
        Sql::exec(t.db(),
                  QStringLiteral("insert into zc_fssb (fzcbh, szcbh, szcmc) values ('ZC1', 'S1', '键盘')"));
        DataGrid assets;
        AssetList::setup(&assets);
        QVERIFY(AssetList::showAll(&assets));
        TFssbGrid equipment;
        // The equipment grid follows the asset grid, so the preparer receives both through
        // AssetReportData.
        equipment.followAssets(&assets);
        const Catalogue* c = catalogue(name);
        QVERIFY(c);
        // Builds a template with one data band per source whose memo reads every field, e.g.
        // fields a and b give "[a] [b]". A summary band holds each catalogue memo with the text
        // "x".
        QString xml = QStringLiteral("<report>");
        for (const Source& s : c->sources)
            xml +=
                QStringLiteral(
                    R"(<band type="data" source="%1" height="5"><memo x="0" y="0" w="9" h="5">[%2]</memo></band>)")
                    .arg(s.name, s.fields.join(QStringLiteral("] [")));
        xml += QStringLiteral(R"(<band type="summary" height="5">)");
        for (const QString& memo : c->memos)
            xml += QStringLiteral(R"(<memo name="%1" x="0" y="0" w="9" h="5">x</memo>)").arg(memo);
        xml += QStringLiteral("</band></report>");
        // The built template is written under the template's name in the report folder after
        // layDown, so the print job reads it.
        QFile file(QDir(DM->reportDir()).filePath(name + QStringLiteral(".rmf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
        file.close();
        QStringList bound, missing, filled;
        // Each preview dialog is inspected, then rejected so the job does not wait. Other dialogs
        // are rejected unseen.
        ModalRecorder modal([&](QDialog* d) {
            auto* p = qobject_cast<ReportPreview*>(d);
            if (!p) return int(QDialog::Rejected);
            for (const Source& s : c->sources) {
                const auto source = p->report()->dataSource(s.name);
                // A source the preparer did not bind is left out of "bound", and the order
                // comparison below then fails.
                if (!source) continue;
                bound << s.name;
                for (const QString& field : s.fields)
                    if (source->fieldIndex(field) < 0) missing << s.name + QLatin1Char('.') + field;
            }
            for (const QString& memo : c->memos)
                if (p->prepared().items(0, memo).front().text != QLatin1String("x")) filled << memo;
            return int(QDialog::Rejected);
        });
        PrintFromTemplate job(name);
        // preparer returns a callable that binds sources and memo texts on the job from the two
        // grids' data.
        AssetPrints::preparer(name)(job, std::make_shared<AssetReportData>(&assets, &equipment));
        QVERIFY(job.run());
        QStringList expected;
        for (const Source& s : c->sources)
            expected << s.name;
        // Sources must be bound in the catalogue's order, and each exactly once.
        QCOMPARE(bound, expected);
        QCOMPARE(missing, QStringList());
        // The catalogue's memos must all be filled, in the catalogue's order.
        QCOMPARE(filled, c->memos);
        // No message was raised for the user during the print.
        QVERIFY(t.messages().texts().isEmpty());
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
