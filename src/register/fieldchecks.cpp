#include "fieldchecks.h"

#include "core/msg.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>

#include <functional>

namespace FieldCheck {
namespace {

class KeyFilter : public QObject {
  public:
    KeyFilter(Keys keys, QObject* parent) : QObject(parent), m_keys(keys) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
        return !keyPasses(static_cast<QKeyEvent*>(e), m_keys);
    }

  private:
    Keys m_keys;
};

// One exit check at a time. While a check runs (its message is up) or a
// refused edit is taking the focus back, the focus moves that this causes
// are no exits of the other edits: two refused edits would otherwise hand the
// focus to each other for ever, a message each time.
int g_running = 0;
QPointer<QLineEdit> g_returning;

class ExitCheck : public QObject {
  public:
    ExitCheck(std::function<bool(QLineEdit*)> check, QLineEdit* edit)
        : QObject(edit), m_check(std::move(check)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusOut && !exitChecksWait()) m_check(static_cast<QLineEdit*>(watched));
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<bool(QLineEdit*)> m_check;
};

void refuse(QLineEdit* edit, const QString& message) {
    g_returning = edit;
    Msg::show(QStringLiteral("提示"), message, MsgIcon::Error);
    // Return the focus once the focus change in progress has finished.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        if (g_returning == edit) g_returning = nullptr;
    });
}

// Runs a check as the one check of the moment.
bool running(const std::function<bool()>& check) {
    ++g_running;
    const auto done = qScopeGuard([] { --g_running; });
    return check();
}

bool checkDecimal(QLineEdit* edit, const QString& message) {
    return running([&] {
        if (Text::trim(edit->text()).isEmpty()) edit->setText(QStringLiteral("0"));
        if (isMoneyText(edit->text())) return true;
        refuse(edit, message);
        return false;
    });
}

} // namespace

bool exitChecksWait() {
    return g_running > 0 || g_returning;
}

bool keyPasses(const QKeyEvent* k, Keys keys) {
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return true;
    const QString t = k->text();
    if (t.size() == 1 && (t[0].isDigit() && t[0].unicode() <= '9')) return true;
    if (keys == Keys::DigitsAndMinus) return t == QLatin1String("-");
    return keys == Keys::DigitsAndPoint && t == QLatin1String(".");
}

void installKeyFilter(QLineEdit* edit, Keys keys) {
    edit->installEventFilter(new KeyFilter(keys, edit));
}

bool isMoneyText(const QString& text) {
    Money m;
    return Money::parse(Text::trim(text), &m);
}

bool isIntText(const QString& text) {
    bool ok = false;
    Text::trim(text).toInt(&ok);
    return ok;
}

bool CheckMoneyEdit(QLineEdit* edit) {
    return checkDecimal(edit, QStringLiteral("输入的不是货币型数据！请检查。"));
}
bool CheckRateEdit(QLineEdit* edit) {
    return checkDecimal(edit, QStringLiteral("输入的数据不合法！请检查。"));
}

namespace {
bool checkInt(QLineEdit* edit, IntDefault def, const QString& message) {
    const QString t = Text::trim(edit->text());
    switch (def) {
    case IntDefault::One:
        if (t.isEmpty() || t == QLatin1String("0")) edit->setText(QStringLiteral("1"));
        break;
    case IntDefault::OneIfZeroValue: {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (t.isEmpty() || (ok && v == 0)) edit->setText(QStringLiteral("1"));
        break;
    }
    case IntDefault::Zero:
        if (t.isEmpty()) edit->setText(QStringLiteral("0"));
        break;
    }
    if (isIntText(edit->text())) return true;
    refuse(edit, message);
    return false;
}
} // namespace

bool CheckIntEdit(QLineEdit* edit, IntDefault def, const QString& message) {
    return running([&] { return checkInt(edit, def, message); });
}

void attachMoneyCheck(QLineEdit* edit) {
    installKeyFilter(edit, Keys::DigitsAndPoint);
    edit->installEventFilter(new ExitCheck(CheckMoneyEdit, edit));
}

void attachRateCheck(QLineEdit* edit) {
    installKeyFilter(edit, Keys::DigitsAndPoint);
    edit->installEventFilter(new ExitCheck(CheckRateEdit, edit));
}

void attachIntCheck(QLineEdit* edit, IntDefault def, const QString& message) {
    installKeyFilter(edit, Keys::Digits);
    edit->installEventFilter(
        new ExitCheck([def, message](QLineEdit* e) { return CheckIntEdit(e, def, message); }, edit));
}

QHash<QString, QString> customFieldNames() {
    QHash<QString, QString> names;
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zd, new_name FROM zdsz"));
    while (q.next())
        names.insert(q.value(0).toString().toLower(), q.value(1).toString());
    return names;
}

void LoadCustomFieldNames(QWidget* form, const QHash<QString, QString>& labelOfColumn) {
    const QHash<QString, QString> names = customFieldNames();
    for (auto it = labelOfColumn.constBegin(); it != labelOfColumn.constEnd(); ++it) {
        if (!names.contains(it.key())) continue;
        if (auto* label = form->findChild<QLabel*>(it.value())) label->setText(names.value(it.key()));
    }
}

} // namespace FieldCheck
