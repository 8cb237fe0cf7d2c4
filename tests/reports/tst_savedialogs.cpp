// Where the save dialogs open, never in the program's working folder: the
// first of each kind of file in the user's documents folder (the home folder
// where there is none), later ones in the folder the last file of that kind
// was saved in. Each kind keeps its own folder.
#include "core/savefile.h"
#include "reports/zcsltjfx.h"
#include "reporttests.h"
#include "widgets/exportgrid.h"

#include <QDir>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>

class TestSaveDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

  private slots:
    void initTestCase() {
        // A home of this run's own, without the desktop's folder settings.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    }

    void dialogOpensAtHomeThenWhereTheLastFileWent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("documents"); // the home folder has its documents folder
        QTest::newRow("workbook") << "workbook" << false;
        QTest::newRow("PDF file") << "pdf" << true;
        QTest::newRow("picture") << "picture" << true;
    }
    void dialogOpensAtHomeThenWhereTheLastFileWent() {
        QFETCH(QString, kind);
        QFETCH(bool, documents);
        const QString documentsFolder = m_home.filePath(QStringLiteral("Documents"));
        QVERIFY(documents ? QDir().mkpath(documentsFolder) : QDir(documentsFolder).removeRecursively());
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲")});
        Tfrmzcsltjfx chart;
        findWidget<QTabWidget>(&chart, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        QTemporaryDir elsewhere;
        QStringList opened; // the folder of each dialog as it opened
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return int(QDialog::Rejected);
            opened << fd->directory().absolutePath();
            fd->selectFile(elsewhere.filePath(QStringLiteral("saved%1").arg(opened.size())));
            return int(QDialog::Accepted);
        });
        for (int time = 0; time < 2; ++time) {
            if (kind == QLatin1String("workbook")) {
                TDBGridToExcel exporter;
                QVERIFY(exporter.chooseFile());
            } else if (kind == QLatin1String("pdf")) {
                QVERIFY(!SaveFile::choose(nullptr, SaveFile::pdfDialog()).isEmpty());
            } else {
                QVERIFY(chart.CmdExportClick());
            }
        }
        QCOMPARE(opened, (QStringList{documents ? documentsFolder : m_home.path(), elsewhere.path()}));
    }
};

QTEST_MAIN(TestSaveDialogs)
#include "tst_savedialogs.moc"
