/*
 * Implements the item and category rules on the shared connection. Checks return a refusal that
 * names the field to focus, and checked input is trimmed and converted into stored values. Item
 * adds and modifications run through a local helper that wraps a body in one transaction and keeps
 * its outcome. Deletes and single updates run one statement each. Category adds and renames open
 * their own transactions with a duplicate test first, and two builders return the alert and stock
 * statements, appending bound values to the caller's list.
 */
#include "itemrules.h"

#include "basedata/importfromexcel.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"

namespace Items {
namespace {
// Builds a refusal with the default caption and, unless one is given, the information icon.
Refusal refusal(const QString& text, ItemField focus, MsgIcon icon = MsgIcon::Information) {
    Refusal r;
    r.text = text;
    r.focus = focus;
    r.icon = icon;
    return r;
}

// Codes and names are compared through NocaseKey, the key the item import also uses for its code
// set.
QString sameCase(const QString& a) {
    return NocaseKey(a);
}

// The twelve descriptive values in the column order of the insert and update statements;
// modifyItem appends the id for its where clause.
QVariantList itemParams(const ItemValues& v) {
    return {v.wpbh, v.wpmc, v.pyjm, v.wpfl, v.txm, v.ggxh, v.dw, v.cd, v.ysdj.toDb(), v.kcsx, v.kcxx, v.bz};
}

// Runs body in one transaction; a refusal found inside leaves it without a change.
SaveResult inTransaction(const std::function<SaveOutcome(QSqlDatabase)>& body) {
    SaveResult r;
    QString error;
    SaveOutcome outcome = SaveOutcome::Failed;
    // outcome stays Failed unless the body returns; on a transaction failure only the error is
    // set.
    if (!DM->transaction([&] { outcome = body(DM->ADOC1()); }, &error)) {
        r.error = error;
        return r;
    }
    r.outcome = outcome;
    return r;
}
} // namespace

LimitProblem limitProblem(const QString& text) {
    // Example: "-5" fails the first read but passes the signed one with v = -5, giving Negative;
    // "abc" fails both reads, giving NotWhole.
    if (FieldCheck::readWhole(text, nullptr)) return LimitProblem::None;
    int v = 0;
    return FieldCheck::readWhole(text, &v, FieldCheck::Sign::Any) && v < 0 ? LimitProblem::Negative
                                                                           : LimitProblem::NotWhole;
}

// The tests run in a fixed order and the first failure is returned, so focus goes to the earliest
// faulty field; empty fields get the information icon, format faults the error icon.
std::optional<Refusal> checkInput(const ItemInput& in) {
    const QString code = Text::trim(in.wpbh);
    if (code.isEmpty()) return refusal(QStringLiteral("物品编号不能为空！"), ItemField::Wpbh);
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return refusal(QStringLiteral("物品编号中不能出现引号！"), ItemField::Wpbh);
    if (Text::trim(in.wpmc).isEmpty()) return refusal(QStringLiteral("物品名称不能为空！"), ItemField::Wpmc);
    if (Text::trim(in.ysdj).isEmpty()) return refusal(QStringLiteral("预设单价不能为空！"), ItemField::Ysdj);
    if (Text::trim(in.kcsx).isEmpty()) return refusal(QStringLiteral("库存上限不能为空！"), ItemField::Kcsx);
    if (Text::trim(in.kcxx).isEmpty()) return refusal(QStringLiteral("库存下限不能为空！"), ItemField::Kcxx);
    // Values the exit checks would have refused, when saved without leaving
    // the field.
    if (const QString r = FieldCheck::amountRefusal(in.ysdj); !r.isEmpty())
        return refusal(r, ItemField::Ysdj, MsgIcon::Error);
    // The upper limit is checked before the lower one; a negative value gets the negative message,
    // and any other unreadable value gets the integer length message.
    for (const auto& [text, field] :
         {std::pair{in.kcsx, ItemField::Kcsx}, std::pair{in.kcxx, ItemField::Kcxx}})
        if (const LimitProblem p = limitProblem(text); p != LimitProblem::None)
            return refusal(p == LimitProblem::Negative ? FieldCheck::NegativeNumberMessage : IntLengthMessage,
                           field, MsgIcon::Error);
    return std::nullopt;
}

ItemValues valuesOf(const ItemInput& in) {
    ItemValues v;
    v.wpbh = Text::trim(in.wpbh);
    v.wpmc = Text::trim(in.wpmc);
    v.pyjm = Text::trim(in.pyjm);
    v.wpfl = Text::trim(in.wpfl);
    v.txm = Text::trim(in.txm);
    v.ggxh = Text::trim(in.ggxh);
    v.dw = Text::trim(in.dw);
    v.cd = Text::trim(in.cd);
    FieldCheck::readAmount(in.ysdj, &v.ysdj);
    v.kcsx = Text::trim(in.kcsx).toInt();
    v.kcxx = Text::trim(in.kcxx).toInt();
    v.bz = Text::trim(in.bz);
    return v;
}

// Excluding by id lets a modification keep its own code; addItem passes the default -1.
bool codeTaken(QSqlDatabase db, const QString& code, qint64 exceptId) {
    return Sql::exists(db, QStringLiteral("select 1 from dzyhp where wpbh=? and id<>?"), {code, exceptId});
}

bool codeInNoteLines(QSqlDatabase db, const QString& code) {
    // Stops at the first table holding the code, trying inbound, outbound and count lines in that
    // order.
    for (const char* table : {"rkinfo", "ckinfo", "pdinfo"})
        if (Sql::exists(db, QStringLiteral("select 1 from %1 where wpbh=?").arg(QLatin1String(table)),
                        {code}))
            return true;
    return false;
}

std::optional<Refusal> SaveResult::refusal() const {
    // Only CodeTaken and CodeInUse map to a message, and only CodeTaken gets its own caption;
    // Saved and Failed give none.
    switch (outcome) {
    case SaveOutcome::CodeTaken: {
        Refusal r;
        r.text = QStringLiteral("该物品编号已存在！请重新输入。");
        r.caption = QStringLiteral("编号重复");
        return r;
    }
    case SaveOutcome::CodeInUse: {
        Refusal r;
        r.text = QStringLiteral("该物品已有出入库或盘点明细，不能修改物品编号！");
        return r;
    }
    default:
        return std::nullopt;
    }
}

SaveResult addItem(const ItemValues& v) {
    qint64 id = 0;
    // The new row's id is captured through the lambda and copied into the result; on a CodeTaken
    // refusal it is 0.
    SaveResult r = inTransaction([&](QSqlDatabase db) {
        if (codeTaken(db, v.wpbh)) return SaveOutcome::CodeTaken;
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("insert into dzyhp (wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, "
                                     "ysdj, kcsx, kcxx, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      itemParams(v));
        id = q.lastInsertId().toLongLong();
        return SaveOutcome::Saved;
    });
    r.id = id;
    return r;
}

SaveResult modifyItem(qint64 id, const QString& oldCode, const ItemValues& v) {
    SaveResult r = inTransaction([&](QSqlDatabase db) {
        // An unchanged code runs no test; a change of letter case alone
        // still finds the note lines (codes compare case-insensitively).
        if (v.wpbh != oldCode) {
            // Example: abc to ABC skips the note-line test because both share one key, but still
            // tests the other items; abc to abd is refused while any note line carries abc.
            if (sameCase(v.wpbh) != sameCase(oldCode) && codeInNoteLines(db, oldCode))
                return SaveOutcome::CodeInUse;
            if (codeTaken(db, v.wpbh, id)) return SaveOutcome::CodeTaken;
        }
        Sql::exec(
            db,
            QStringLiteral("update dzyhp set wpbh=?, wpmc=?, pyjm=?, wpfl=?, txm=?, ggxh=?, dw=?, cd=?, "
                           "ysdj=?, kcsx=?, kcxx=?, bz=? where id=?"),
            itemParams(v) << id);
        return SaveOutcome::Saved;
    });
    r.id = id;
    return r;
}

void deleteItem(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("delete from dzyhp where id=?"), {id});
}

void setCostPrice(qint64 id, Money price) {
    Sql::exec(DM->ADOC1(), QStringLiteral("update dzyhp set cbj=? where id=?"), {price.toDb(), id});
}

void setLimits(qint64 id, int upper, int lower) {
    Sql::exec(DM->ADOC1(), QStringLiteral("update dzyhp set kcsx=?, kcxx=? where id=?"), {upper, lower, id});
}

CategoryOutcome addCategory(const QString& parentName, const QString& name, const QString& pyjm,
                            QString* error) {
    CategoryOutcome outcome = CategoryOutcome::Failed;
    const bool ok = DM->transaction(
        [&] {
            const QSqlDatabase db = DM->ADOC1();
            // A duplicate name sets Duplicate and returns, so the transaction ends with nothing
            // written.
            if (Sql::exists(db, QStringLiteral("select 1 from dzyhpfl where fl_name=?"), {name})) {
                outcome = CategoryOutcome::Duplicate;
                return;
            }
            // The new id is the largest id plus one, e.g. ids 1 to 7 give 8, and an empty table
            // gives 1.
            const qint64 id =
                Sql::scalar(db, QStringLiteral("select coalesce(max(id), 0) + 1 from dzyhpfl")).toLongLong();
            // order by id picks the lowest id when several categories share the parent's name.
            const qint64 pid =
                Sql::scalar(db, QStringLiteral("select id from dzyhpfl where fl_name=? order by id"),
                            {parentName})
                    .toLongLong();
            Sql::exec(db, QStringLiteral("insert into dzyhpfl (id, fl_name, pyjm, pid) values (?, ?, ?, ?)"),
                      {id, name, pyjm, pid});
            outcome = CategoryOutcome::Saved;
        },
        error);
    return ok ? outcome : CategoryOutcome::Failed;
}

CategoryOutcome renameCategory(const QString& oldName, const QString& name, const QString& pyjm,
                               QString* error) {
    CategoryOutcome outcome = CategoryOutcome::Failed;
    const bool ok = DM->transaction(
        [&] {
            const QSqlDatabase db = DM->ADOC1();
            // A change of letter case alone skips the test, so abc may become ABC although the
            // lookup would find abc itself.
            if (sameCase(name) != sameCase(oldName) &&
                Sql::exists(db, QStringLiteral("select 1 from dzyhpfl where fl_name=?"), {name})) {
                outcome = CategoryOutcome::Duplicate;
                return;
            }
            Sql::exec(db, QStringLiteral("update dzyhpfl set fl_name=?, pyjm=? where fl_name=?"),
                      {name, pyjm, oldName});
            // The items' category column is updated in the same transaction, so the items follow
            // the rename or neither changes.
            Sql::exec(db, QStringLiteral("update dzyhp set wpfl=? where wpfl=?"), {name, oldName});
            outcome = CategoryOutcome::Saved;
        },
        error);
    return ok ? outcome : CategoryOutcome::Failed;
}

void deleteCategory(const QString& name) {
    Sql::exec(DM->ADOC1(), QStringLiteral("delete from dzyhpfl where fl_name=?"), {name});
}

QString categoryPyjm(const QString& name) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("select pyjm from dzyhpfl where fl_name=?"), {name})
        .toString();
}

qint64 categoryCount() {
    return Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from dzyhpfl"));
}

QString alertSql(const QString& searchCondition, const QList<qint64>& keptIds, QVariantList* params) {
    // Example: condition "wpmc like ?" and kept ids 3 and 9 give ((kcsl>=kcsx or kcsl<=kcxx) and
    // (wpmc like ?)) or id in (?,?). The ids 3 and 9 are appended after the values already in
    // params.
    QString where = AlertCondition;
    if (!searchCondition.isEmpty()) where += QStringLiteral(" and (") + searchCondition + QLatin1Char(')');
    if (!keptIds.isEmpty()) {
        where = QLatin1Char('(') + where + QStringLiteral(") or id in (") +
                QStringLiteral("?,").repeated(int(keptIds.size())).chopped(1) + QLatin1Char(')');
        for (qint64 id : keptIds)
            params->append(id);
    }
    return QStringLiteral("select id,wpbh,wpmc,txm,wpfl,ggxh,dw,cd,cbj,kcsl,kcsx,kcxx from dzyhp where ") +
           where;
}

QString stockSql(const StockFilter& filter, QVariantList* params) {
    QString sql = QStringLiteral("select id,wpbh,wpmc,txm,wpfl,ggxh,dw,cd,cbj,kcsl,(kcsl*cbj) as kccb "
                                 "from dzyhp where kcsl>0");
    const std::pair<const char*, QString> parts[] = {
        {"wpmc", filter.wpmc}, {"ggxh", filter.ggxh}, {"wpfl", filter.wpfl}, {"cd", filter.cd}};
    for (const auto& [column, text] : parts) {
        // Blank filters add nothing. Each other filter adds a like test with backslash as escape,
        // its value wrapped by likeContains, in the order name, model, category, origin.
        const QString v = Text::trim(text);
        if (v.isEmpty()) continue;
        sql += QStringLiteral(" and %1 like ? escape '\\'").arg(QLatin1String(column));
        params->append(Text::likeContains(v));
    }
    return sql;
}

} // namespace Items
