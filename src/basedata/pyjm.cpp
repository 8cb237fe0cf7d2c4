/*
 * Completes base-data boxes to stored names. FindByPyjm builds one LIKE query from baseTableInfo's
 * fixed names over a table's pyjm column, and over its name column when the match asks for it.
 * LocateByPyjm reads a combo box or line edit, refuses quotes and writes back the match.
 * LocateByPyjmOnExit hangs an ExitLocator child on the box, which runs the same completion when
 * the focus leaves. LocateFocusedByPyjm walks up from the focused widget to find that child by its
 * object name and runs it on demand.
 */
#include "pyjm.h"

#include "core/focusexit.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace {
bool hasQuote(const QString& s) {
    return s.contains(QLatin1Char('\''));
}

QString boxText(QWidget* box) {
    if (auto* c = qobject_cast<QComboBox*>(box)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
    return {};
}

void setBoxText(QWidget* box, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(box))
        c->setEditText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(text);
}

// Completes its box when the focus moves to another control.
class ExitLocator : public QObject {
  public:
    ExitLocator(QWidget* box, const PyjmLookup& lookup, const QString& guard, bool emptyMatchesAll)
        : QObject(box), m_box(box), m_lookup(lookup), m_guard(guard), m_emptyMatchesAll(emptyMatchesAll) {
        // The object name is what LocateFocusedByPyjm searches for. The box is the locator's
        // parent, so the locator is deleted with the box.
        setObjectName(QLatin1String(Name));
    }
    // Found among the box's children by this name (the class has no meta
    // object of its own to be found by).
    static constexpr const char* Name = "pyjmExitLocator";

    void locate() { LocateByPyjm(m_box, m_lookup, m_guard, m_emptyMatchesAll); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box) FocusExit::run(event, [this] { locate(); });
        // Returning false lets every event reach the box as usual; the filter only watches for the
        // focus leaving.
        return false;
    }

  private:
    QWidget* m_box;
    PyjmLookup m_lookup;
    QString m_guard;
    bool m_emptyMatchesAll;
};
} // namespace

const BaseTableInfo& baseTableInfo(BaseTable table) {
    static const BaseTableInfo infos[] = {
        {QStringLiteral("bmfl"), QStringLiteral("bm_name"), QStringLiteral("部门列表")},
        {QStringLiteral("bgry"), QStringLiteral("ygxm"), QString()},
        {QStringLiteral("zcfl"), QStringLiteral("lb_name"), QStringLiteral("资产分类")},
        {QStringLiteral("dzyhpfl"), QStringLiteral("fl_name"), QStringLiteral("所有分类")},
    };
    // Indexed by the enum's value, so the rows above must stay in the order of BaseTable's
    // members.
    return infos[static_cast<int>(table)];
}

QString FindByPyjm(const PyjmLookup& lookup, const QString& text) {
    if (hasQuote(text)) return {};
    const BaseTableInfo& info = baseTableInfo(lookup.table);
    const QString name = Sql::ident(info.nameColumn);
    const QString pattern = Text::likeContains(text);
    QString where = QStringLiteral("pyjm LIKE ? ESCAPE '\\'");
    QVariantList params{pattern};
    switch (lookup.match) {
    case PyjmMatch::InitialsOrName:
        where += QStringLiteral(" OR %1 LIKE ? ESCAPE '\\'").arg(name);
        params << pattern;
        break;
    case PyjmMatch::InitialsOrWholeName:
        where += QStringLiteral(" OR %1=?").arg(name);
        params << text;
        break;
    case PyjmMatch::InitialsOnly:
        break;
    }
    if (lookup.withoutRoot) {
        where = QStringLiteral("(%1) AND %2<>?").arg(where, name);
        params << info.rootName;
    }
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id").arg(name, Sql::ident(info.table), where);
    // ORDER BY id makes the row with the lowest id the one whose name Sql::scalar returns.
    return Sql::scalar(DM->ADOC1(), sql, params).toString();
}

bool QuoteRefused(const QString& text, QWidget* box, const QString& guardMessage) {
    if (!hasQuote(text)) return false;
    if (!guardMessage.isEmpty()) {
        Msg::warning(guardMessage, QStringLiteral("失败"));
        box->setFocus();
    }
    return true;
}

void LocateByPyjm(QWidget* box, const PyjmLookup& lookup, const QString& guardMessage, bool emptyMatchesAll) {
    const QString v = Text::trim(boxText(box));
    // With emptyMatchesAll an empty text still searches, and it matches every row, so the box
    // takes the name of the first row.
    if (v.isEmpty() && !emptyMatchesAll) return;
    if (QuoteRefused(v, box, guardMessage)) return;
    try {
        const QString found = FindByPyjm(lookup, v);
        if (!found.isEmpty()) setBoxText(box, found);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void LocateByPyjmOnExit(QWidget* box, const PyjmLookup& lookup, const QString& guardMessage,
                        bool emptyMatchesAll) {
    box->installEventFilter(new ExitLocator(box, lookup, guardMessage, emptyMatchesAll));
}

void LocateFocusedByPyjm(QWidget* window) {
    // The focus may sit in a part of the box (the line edit of a combo box).
    for (QWidget* w = QApplication::focusWidget(); w && (w == window || window->isAncestorOf(w));
         w = w->parentWidget()) {
        if (QObject* locator =
                w->findChild<QObject*>(QLatin1String(ExitLocator::Name), Qt::FindDirectChildrenOnly)) {
            static_cast<ExitLocator*>(locator)->locate();
            return;
        }
        if (w == window) return;
    }
}
