// The about box and the launcher of the desktop's calculator and editor.
#include "fixture.h"
#include "utilities/about.h"
#include "utilities/tools.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

// Tests the about dialog and the launcher of external tools against a PATH that holds only a
// temporary directory, so the test alone decides which programs exist.
class TestAbout : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    // PATH as it was before initTestCase; cleanupTestCase puts it back for whatever runs after
    // this test.
    QByteArray m_path;

    // A fake program on PATH that leaves a file named after itself.
    QString fakeProgram(const QString& name) {
        const QString path = m_bin.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        // The script's only command creates an empty '<path>.ran', so the file's existence later
        // proves which program was started.
        f.write(QStringLiteral("#!/bin/sh\n: > '%1.ran'\n").arg(path).toUtf8());
        f.close();
        // Without the owner execute bit the script cannot be run, and it would not count as an
        // installed program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

  private slots:
    void initTestCase() {
        m_path = qgetenv("PATH");
        // PATH is replaced, not extended, so only the fakes in m_bin can be found and the
        // not-installed branch is reached whatever the machine has installed.
        qputenv("PATH", m_bin.path().toUtf8());
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }

    void aboutBox() {
        TestDb t;
        int helpOpened = 0;
        // The constructor takes the help callback; counting its calls shows whether the Label6
        // link reaches it.
        Tfrmabout form([&] { ++helpOpened; });
        QCOMPARE(form.windowTitle(), QStringLiteral("关于本软件"));
        QCOMPARE(findWidget<QLabel>(&form, "Label1")->text(),
                 QStringLiteral("珂渝固定资产管理系统 (单机版) V2.0"));
        QVERIFY(!findWidget<QLabel>(&form, "Image1")->pixmap().isNull());
        // Labels 2 to 10 must each carry some text, though their wording is not pinned.
        for (int i = 2; i <= 10; ++i)
            QVERIFY(!findWidget<QLabel>(&form, QStringLiteral("Label%1").arg(i))->text().isEmpty());
        // Emitting linkActivated directly takes the same path as a click on the link, without
        // needing text positions.
        emit findWidget<QLabel>(&form, "Label6")->linkActivated(QStringLiteral("help"));
        QCOMPARE(helpOpened, 1);
        form.show();
        auto* close = findWidget<QPushButton>(&form, "BitBtn2");
        QCOMPARE(close->text(), QStringLiteral("关  闭(&X)"));
        close->click();
        QVERIFY(!form.isVisible());
        // Closing through BitBtn2 must reject the dialog, not accept it.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Building the form, following the link and closing must raise no message box.
        QVERIFY(t.messages().messages.isEmpty());
    }

    void bannerIsDrawn() {
        const QImage image = Tfrmabout::banner(300, 60).toImage();
        QCOMPARE(image.size(), QSize(300, 60));
        // Opposite corners must differ, which a flat fill would not give.
        QVERIFY(image.pixelColor(1, 1) != image.pixelColor(299, 59)); // the gradient
    }

    void firstProgramFoundIsStarted() {
        TestDb t;
        // PATH holds only the still-empty temporary directory, so no calculator candidate is
        // found.
        QVERIFY(Tools::findFirst(Tools::calculatorPrograms()).isEmpty());
        // Nothing installed: the user is told what to install.
        QVERIFY(!Tools::startCalculator());
        // Exactly one message is expected, and its text is the one notInstalledText builds from
        // the candidate list and the tool's name.
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().lastText(),
                 Tools::notInstalledText(Tools::calculatorPrograms(), QStringLiteral("计算器")));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("计算器")));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("gnome-calculator")));
        // Message counts add up until clear(), so the editor's failure makes the second message.
        QVERIFY(!Tools::startEditor());
        QCOMPARE(t.messages().messages.size(), 2);
        QVERIFY(t.messages().lastText().contains(QStringLiteral("记事本")));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("gnome-text-editor")));
        t.messages().clear();

        fakeProgram(QStringLiteral("xcalc"));
        const QString kcalc = fakeProgram(QStringLiteral("kcalc"));
        // xcalc is created first, yet kcalc is returned, so the order of calculatorPrograms
        // decides, not the order of creation, and kcalc comes before xcalc in that list.
        QCOMPARE(Tools::findFirst(Tools::calculatorPrograms()), kcalc);
        QVERIFY(Tools::startCalculator());
        // The program runs on its own, so QTRY_VERIFY polls until the script has written its
        // marker.
        QTRY_VERIFY(QFile::exists(kcalc + QStringLiteral(".ran")));
        // Only the first program found is started.
        QVERIFY(!QFile::exists(m_bin.filePath(QStringLiteral("xcalc.ran"))));

        const QString mousepad = fakeProgram(QStringLiteral("mousepad"));
        QVERIFY(Tools::startEditor());
        QTRY_VERIFY(QFile::exists(mousepad + QStringLiteral(".ran")));
        // Successful starts post no message.
        QVERIFY(t.messages().messages.isEmpty());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
