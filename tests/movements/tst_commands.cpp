// The main window's entries of transfer, repair and disposal: enabled, run
// through the one dispatch routine (list test, right, then the command's
// own steps) from the menu, the toolbar and the asset grid's popup alike.
#include "movementfixture.h"
#include "movements/batchforms.h"
#include "movements/historylist.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/zcgl_zcdb.h"
#include "movements/zcgl_zcgh.h"
#include "movements/zcgl_zcjc.h"
#include "movements/zcgl_zcql.h"
#include "movements/zcwx.h"
#include "shell/main.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>

class TestCommands : public QObject {
    Q_OBJECT
  private slots:
    void entriesEnabled_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        for (const char* e :
             {"Menu_zcgl_zcql", "TBtn_zcql", "pop_Zc_QL", "Menu_zcgl_zcdb", "pop_Zc_DB", "Menu_zcgl_zcwx",
              "TBtn_zcwx", "pop_Zc_WX", "Menu_zcgl_zcdb_info", "Menu_zcgl_zcwx_info", "Menu_zcgl_zczjgl",
              "Menu_zcgl_zcpd", "Menu_zcgl_hireout", "TBtn_zcjc", "pop_Zc_JC", "Menu_zcgl_zcql_info"})
            QTest::newRow(e) << QString::fromLatin1(e) << true;
    }
    void entriesEnabled() {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        TestDb t;
        TfrmMain w;
        QCOMPARE(w.entry(entry)->isEnabled(), enabled);
    }

    // The list test, then the right, then the command's own steps.
    void dispatchOrder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("revoked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::newRow("disposal, empty list, no right") << "pop_Zc_QL" << false << "zcgl_zcql"
                                                        << "表格内没有准备要清理的资产！"
                                                        << "";
        QTest::newRow("disposal, no right") << "TBtn_zcql" << true << "zcgl_zcql"
                                            << "对不起，您没有这个权限！"
                                            << "";
        QTest::newRow("disposal") << "Menu_zcgl_zcql" << true << ""
                                  << ""
                                  << "Tfrmzcgl_zcql";
        QTest::newRow("transfer, empty list") << "pop_Zc_DB" << false << ""
                                              << "表格内没有准备要调拨的资产！"
                                              << "";
        QTest::newRow("transfer") << "Menu_zcgl_zcdb" << true << ""
                                  << ""
                                  << "Tfrmzcgl_zcdb";
        QTest::newRow("lending, empty list") << "TBtn_zcjc" << false << ""
                                             << "表格内没有准备要借出的资产！"
                                             << "";
        QTest::newRow("lending, no right") << "pop_Zc_JC" << true << "zcgl_zcjc"
                                           << "对不起，您没有这个权限！"
                                           << "";
        QTest::newRow("lending") << "Menu_zcgl_hireout" << true << ""
                                 << ""
                                 << "Tfrmzcgl_zcjc";
        QTest::newRow("return, empty list") << "Menu_zcgl_return" << false << ""
                                            << ""
                                            << "Tfrmzcgl_zcgh";
        QTest::newRow("return, no right") << "Menu_zcgl_return" << true << "zcgl_zcgh"
                                          << "对不起，您没有这个权限！"
                                          << "";
        QTest::newRow("lending list") << "Menu_zcgl_hireout_info" << false << ""
                                      << ""
                                      << "Tfrmzcgl_zcjc_info";
        QTest::newRow("return list, no right") << "Menu_zcgl_return_info" << false << "zcgl_zcgh_info"
                                               << "对不起，您没有这个权限！"
                                               << "";
        QTest::newRow("repair, empty list") << "TBtn_zcwx" << false << ""
                                            << "表格内没有要进行维修登记的资产！"
                                            << "";
        QTest::newRow("repair, no right") << "pop_Zc_WX" << true << "zcgl_zcwx"
                                          << "对不起，您没有这个权限！"
                                          << "";
        QTest::newRow("repair") << "Menu_zcgl_zcwx" << true << ""
                                << ""
                                << "Tfrmzcwx";
        QTest::newRow("transfer list, empty register") << "Menu_zcgl_zcdb_info" << false << ""
                                                       << ""
                                                       << "Tfrmzcgl_zcdb_info";
        QTest::newRow("transfer list, no right") << "Menu_zcgl_zcdb_info" << true << "zcgl_zcdb_info"
                                                 << "对不起，您没有这个权限！"
                                                 << "";
        QTest::newRow("repair list") << "Menu_zcgl_zcwx_info" << false << ""
                                     << ""
                                     << "Tfrmzcwx_info";
        QTest::newRow("repair list, no right") << "Menu_zcgl_zcwx_info" << false << "zcgl_zcwx_info"
                                               << "对不起，您没有这个权限！"
                                               << "";
        QTest::newRow("disposal list, empty register") << "Menu_zcgl_zcql_info" << false << ""
                                                       << ""
                                                       << "Tfrmzcgl_zcql_info";
        QTest::newRow("disposal list, no right") << "Menu_zcgl_zcql_info" << true << "zcgl_zcql_info"
                                                 << "对不起，您没有这个权限！"
                                                 << "";
    }
    void dispatchOrder() {
        QFETCH(QString, entry);
        QFETCH(bool, rows);
        QFETCH(QString, revoked);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        TestDb t;
        if (rows)
            insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                       QStringLiteral("一楼"), QStringLiteral("王五"));
        if (!revoked.isEmpty()) removeRight(revoked);
        TfrmMain w;
        QVERIFY(AssetList::showAll(w.assetGrid()));
        w.assetGrid()->setCurrentRow(0);
        QString shownCode;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"))) shownCode = e->text();
            return int(QDialog::Rejected);
        });
        w.entry(entry)->trigger();
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(modal.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        if (opened.startsWith(QLatin1String("Tfrmzc")) && rows && !opened.endsWith(QLatin1String("_info")))
            QCOMPARE(shownCode, QStringLiteral("A1"));
    }

    // Every window of these commands shows whole on a 1366×768 screen, each
    // input has a caption as buddy (or an accessible name), and no two
    // controls of a window share a mnemonic.
    void formsFitAndNameTheirInputs_data() {
        QTest::addColumn<int>("form");
        const char* names[] = {"Tfrmzcgl_zcdb",       "Tfrmzcgl_zcql",       "Tfrmzcwx",
                               "Tfrmzcgl_zcql_batch", "Tfrmzcgl_zcdb_batch", "Tfrmzcgl_zcdb_info",
                               "Tfrmzcwx_info",       "Tfrmzcgl_zcjc",       "Tfrmzcgl_zcjc_hirehistory",
                               "Tfrmzcgl_zcgh"};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(names[i]) << i;
    }
    void formsFitAndNameTheirInputs() {
        QFETCH(int, form);
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        assets.setCurrentRow(0);
        std::unique_ptr<QDialog> d;
        switch (form) {
        case 0:
            d = std::make_unique<Tfrmzcgl_zcdb>(MovementMode::New, &assets);
            break;
        case 1:
            d = std::make_unique<Tfrmzcgl_zcql>(&assets);
            break;
        case 2:
            d = std::make_unique<Tfrmzcwx>(MovementMode::New, &assets);
            break;
        case 3:
            d = std::make_unique<Tfrmzcgl_zcql_batch>(&assets);
            break;
        case 4:
            d = std::make_unique<Tfrmzcgl_zcdb_batch>(&assets);
            break;
        case 5:
            d = std::make_unique<Tfrmzcgl_zcdb_info>();
            break;
        case 6:
            d = std::make_unique<Tfrmzcwx_info>();
            break;
        case 7:
            d = std::make_unique<Tfrmzcgl_zcjc>(MovementMode::New, &assets);
            break;
        case 8:
            d = std::make_unique<Tfrmzcgl_zcjc_hirehistory>(QStringLiteral("A1"));
            break;
        case 9:
            d = std::make_unique<Tfrmzcgl_zcgh>();
            break;
        case 10:
            d = std::make_unique<Tfrmzcgl_zcjc_info>();
            break;
        case 11:
            d = std::make_unique<Tfrmzcgl_zcgh_info>();
            break;
        default:
            d = std::make_unique<Tfrmzcgl_zcjc_batch>();
            break;
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QSize frame = d->frameGeometry().size();
        QVERIFY2(frame.width() <= 1366 && frame.height() <= 768 - 40,
                 qPrintable(QStringLiteral("%1×%2").arg(frame.width()).arg(frame.height())));
        QSet<QWidget*> buddies;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->buddy()) buddies.insert(l->buddy());
        QList<QWidget*> inputs;
        for (QWidget* w : d->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                 !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) ||
                qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) || qobject_cast<QTreeWidget*>(w))
                inputs << w;
        for (QWidget* w : inputs)
            QVERIFY2(buddies.contains(w) || !w->accessibleName().isEmpty() ||
                         w->objectName() == QLatin1String("gridView"),
                     qPrintable(w->objectName()));
        QStringList keys;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            const int amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < text.size() && w->isVisibleTo(d.get()))
                keys << text.mid(amp + 1, 1).toUpper();
        }
        const QSet<QString> unique(keys.begin(), keys.end());
        QCOMPARE(unique.size(), keys.size());
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
