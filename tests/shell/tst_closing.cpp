// Closing a form never asks for a good value: a bad value in the focused
// field, then a mouse click on the form's 退出, 取消 or 关闭 closes the
// window without a message and writes nothing. A save still checks.
#include "allforms.h"
#include "core/appexit.h"
#include "core/focusexit.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

namespace {

bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w, 60000);
}

// The push button of the window's own that closes it, or null.
QPushButton* closingButton(QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->window() == w && b->isVisible() && b->isEnabled() && FocusExit::isClosingButton(b)) return b;
    return nullptr;
}

// The text fields a user types into (not the edits inside drop-down lists
// and date boxes).
QList<QLineEdit*> typedFields(QWidget* w) {
    QList<QLineEdit*> out;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        QWidget* parent = e->parentWidget();
        if (e->window() == w && e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
            (e->focusPolicy() & Qt::TabFocus) && !qobject_cast<QComboBox*>(parent) &&
            !qobject_cast<QAbstractSpinBox*>(parent))
            out << e;
    }
    return out;
}

// Every row of every table of the main database, but the settings a form
// keeps when it closes (baseset: the card's automatic-code switch). The
// scratch database's baskets are emptied by the batch forms' closing.
QByteArray stored() {
    QByteArray all;
    {
        const QSqlDatabase db = DM->ADOC1();
        QSqlQuery tables = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                        "AND name NOT LIKE 'sqlite%' ORDER BY name"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            if (table.compare(QLatin1String("baseset"), Qt::CaseInsensitive) == 0) continue;
            QSqlQuery rows = Sql::exec(db, QStringLiteral("SELECT * FROM ") + Sql::ident(table));
            all += table.toUtf8();
            while (rows.next())
                for (int c = 0; c < rows.record().count(); ++c)
                    all += rows.value(c).toString().toUtf8() + '\x1f';
        }
    }
    return QCryptographicHash::hash(all, QCryptographicHash::Sha256);
}

// A text no number field takes, with a quote for the text fields' sake.
const QString BadValue = QStringLiteral("1.2.3'");

} // namespace

class TestClosing : public QObject {
    Q_OBJECT

  private slots:
    // The log-in's 取消 ends the program: here it only records the request.
    void initTestCase() { AppExit::setHandler([] {}); }

    void closingButtonsAreKnownByCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("closing");
        QTest::newRow("退出(&X)") << "退出(&X)" << true;
        QTest::newRow("取消(&C)") << "取消(&C)" << true;
        QTest::newRow("关闭(&X)") << "关闭(&X)" << true;
        QTest::newRow("取消") << "取消" << true;
        QTest::newRow("返回(F4)") << "返回(F4)" << true;
        QTest::newRow("取消退出(&X)") << "取消退出(&X)" << true;
        QTest::newRow("保存(&S)") << "保存(&S)" << false;
        QTest::newRow("取消该资产清理") << "取消该资产清理" << false;
        QTest::newRow("确定") << "确定" << false;
    }
    void closingButtonsAreKnownByCaption() {
        QFETCH(QString, caption);
        QFETCH(bool, closing);
        QPushButton b(caption);
        QCOMPARE(FocusExit::isClosingButton(&b), closing);
    }

    // Every window with a closing button, each of its text fields in turn:
    // the bad value, the focus in the field, a click on the button.
    void badValueThenClickOnClose_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& form : allForms()) {
            FormEnvPtr env = makeFormEnv();
            std::unique_ptr<QWidget> w(form.make(*env));
            w->show();
            if (closingButton(w.get()) && !typedFields(w.get()).isEmpty())
                QTest::newRow(form.name) << QString::fromLatin1(form.name);
        }
    }
    void badValueThenClickOnClose() {
        QFETCH(QString, form);
        FormEnvPtr env = makeFormEnv();
        MessageRecorder& messages = formEnvDb(*env).messages();
        messages.boxesTakeFocus = true;
        const FormCase* c = formNamed(form);
        QVERIFY(c);
        QPointer<QWidget> w;
        const auto cleanup = qScopeGuard([&] { delete w.data(); });
        QByteArray before; // what the form keeps once it is open
        for (int field = 0;; ++field) {
            if (!w) w = c->make(*env); // closed for good (deleted on close)
            QVERIFY(showActive(w));
            if (field == 0) before = stored();
            const QList<QLineEdit*> fields = typedFields(w);
            if (field >= fields.size()) break;
            QLineEdit* edit = fields[field];
            const QByteArray name = edit->objectName().toUtf8();
            edit->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY2(QApplication::focusWidget() == edit, name.constData());
            edit->selectAll();
            edit->insert(BadValue); // as a paste: no key filter stops it
            messages.clear();
            QPushButton* close = closingButton(w);
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            QTRY_VERIFY2(!w || !w->isVisible(), name.constData());
            QVERIFY2(messages.texts().isEmpty(),
                     qPrintable(QString::fromUtf8(name) + QStringLiteral(": ") + messages.texts().join(QLatin1Char('|'))));
            QVERIFY2(stored() == before, name.constData());
        }
    }
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
