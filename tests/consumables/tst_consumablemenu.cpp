// The consumables menu: each entry tests its right, then opens its form;
// entries whose forms are not built yet stay disabled.
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "shell/main.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// Runs each consumables menu entry through the same rights-and-open check, then checks the order
// of the whole menu as the main window builds it.
class TestConsumableMenu : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the entry's action name, the right that guards it and the name the opened
    // dialog is recorded under. All sixteen rows here name a form, so each entry is expected
    // enabled; a row with an empty form would instead require the action to be disabled, and the
    // test would stop there.
    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("form"); // empty: not built yet, the entry is disabled
        QTest::newRow("items") << "Menu_DzYhp_Wpgl"
                               << "dzyhp_wpgl"
                               << "frmdzyhpgl";
        QTest::newRow("categories") << "Menu_DzYhp_Yhpfl"
                                    << "dzyhp_yhpfl"
                                    << "frmdzyhpfl";
        QTest::newRow("inbound types") << "Menu_DzYhp_RklxSet"
                                       << "dzyhp_rklxset"
                                       << "Tfrmrklx_set";
        QTest::newRow("outbound types") << "Menu_DzYhp_CklxSet"
                                        << "dzyhp_cklxset"
                                        << "Tfrmcklx_set";
        QTest::newRow("statistics") << "Menu_DzYhp_Kctj"
                                    << "dzyhp_kctj"
                                    << "frmdzyhp_kctj";
        QTest::newRow("alerts") << "Menu_DzYhp_KcAlert"
                                << "dzyhp_kctj_kcalert"
                                << "frmdzyhp_kcalert";
        QTest::newRow("suppliers") << "Menu_DzYhp_Gys"
                                   << "dzyhp_gyszl"
                                   << "frmgyszl";
        QTest::newRow("inbound") << "Menu_DzYhp_Rkdj"
                                 << "dzyhp_rkdj"
                                 << "frmdzyhp_rkdj";
        QTest::newRow("inbound notes") << "Menu_DzYhp_RkdInfo"
                                       << "dzyhp_rkinfo"
                                       << "frmdzyhp_rkinfo";
        QTest::newRow("outbound") << "Menu_DzYhp_Ckdj"
                                  << "dzyhp_ckdj"
                                  << "frmdzyhp_ckdj";
        QTest::newRow("outbound notes") << "Menu_DzYhp_CkdInfo"
                                        << "dzyhp_ckinfo"
                                        << "frmdzyhp_ckinfo";
        QTest::newRow("count") << "Menu_DzYhp_Kcpd"
                               << "dzyhp_kcpd"
                               << "frmdzyhp_kcpd";
        QTest::newRow("count notes") << "Menu_DzYhp_KcpdInfo"
                                     << "dzyhp_pdinfo"
                                     << "frmdzyhp_pdinfo";
        QTest::newRow("account") << "Menu_DzYhp_GysBill"
                                 << "dzyhp_gysbill"
                                 << "frmgys_bill_info";
        QTest::newRow("payables") << "Menu_DzYhp_GysYfk"
                                  << "dzyhp_gysyfk"
                                  << "frmgysyfk";
        QTest::newRow("refunds") << "Menu_DzYhp_GysYtk"
                                 << "dzyhp_gysytk"
                                 << "frmgysytk";
    }
    void entries() {
        QFETCH(QString, entry);
        QFETCH(QString, right);
        QFETCH(QString, form);
        TestDb t;
        TfrmMain w;
        // The entry is looked up by its action name; a null result fails here rather than crashing
        // on trigger below.
        QAction* a = w.entry(entry);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), !form.isEmpty());
        if (form.isEmpty()) return;
        // Starts true, so a form with neither select button leaves it true; only the category and
        // supplier forms are checked against it.
        bool selectEnabled = true;
        // Each modal dialog is closed at once as Rejected, after reading the state of its
        // BtnSelect push button or TBtnChoice tool button; when a dialog has both, the tool
        // button's state is the one kept.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* select = d->findChild<QPushButton*>(QStringLiteral("BtnSelect")))
                selectEnabled = select->isEnabled();
            if (auto* choice = d->findChild<QToolButton*>(QStringLiteral("TBtnChoice")))
                selectEnabled = choice->isEnabled();
            return int(QDialog::Rejected);
        });
        // With the right withdrawn, triggering must show exactly the one refusal message and open
        // no dialog; then, with the right granted, the same action must open exactly the row's
        // form and nothing else.
        setRight(right, false);
        a->trigger();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QVERIFY(modal.opened.isEmpty());
        setRight(right, true);
        a->trigger();
        QCOMPARE(modal.opened, QStringList{form});
        // From the menu the category tree is an editor: 选择 is disabled.
        // So is the supplier list (选择 disabled).
        if (form == QLatin1String("frmdzyhpfl") || form == QLatin1String("frmgyszl")) QVERIFY(!selectEnabled);
    }

    // The sixteen entries in menu order, as the main window shows them.
    void menuOrder() {
        TestDb t;
        TfrmMain w;
        auto* menu = w.findChild<QMenu*>(QStringLiteral("Menu_DzYhp"));
        QVERIFY(menu);
        QStringList names;
        // Separators are skipped so only named entries are compared; the expected order differs
        // from the data rows, with the statistics and alerts entries placed after the count notes.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) names << a->objectName();
        QCOMPARE(names,
                 (QStringList{"Menu_DzYhp_Wpgl", "Menu_DzYhp_Yhpfl", "Menu_DzYhp_RklxSet",
                              "Menu_DzYhp_CklxSet", "Menu_DzYhp_Gys", "Menu_DzYhp_Rkdj", "Menu_DzYhp_RkdInfo",
                              "Menu_DzYhp_Ckdj", "Menu_DzYhp_CkdInfo", "Menu_DzYhp_Kcpd",
                              "Menu_DzYhp_KcpdInfo", "Menu_DzYhp_Kctj", "Menu_DzYhp_KcAlert",
                              "Menu_DzYhp_GysBill", "Menu_DzYhp_GysYfk", "Menu_DzYhp_GysYtk"}));
    }
};

QTEST_MAIN(TestConsumableMenu)
#include "tst_consumablemenu.moc"
