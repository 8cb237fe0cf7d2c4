/*
 * Supplier rules on the `gyszl` table: lookups by typed text, the dialog's checks, adding,
 * changing and deleting a row, the account summary query and the import hooks. Adding and changing
 * run their code test and their write inside one transaction through inTransaction. A code found
 * taken therefore writes nothing, and a database failure comes back as error text rather than as
 * an outcome. resolveField keeps a held code while that supplier still carries the typed name, and
 * falls back to match only otherwise. For the import, prepare loads the existing codes and the
 * insert that write reuses, and check adds each accepted code to m_codes.
 */
#include "supplierrules.h"

#include "basedata/pyjm.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QSqlError>

#include <functional>

namespace Suppliers {
namespace {
// The ten values must follow the column order of both the insert and the update; modifySupplier
// appends the id after them for its where clause.
QVariantList params(const SupplierValues& v) {
    return {v.bh, v.mc, v.pyjm, v.lxr, v.lxdh, v.sj, v.cz, v.lxdz, v.yhzh, v.bz};
}

// With the default -1 any row holding the code counts; modifySupplier passes the supplier's own id
// so its own row does not count against it.
bool codeTaken(QSqlDatabase db, const QString& code, qint64 exceptId = -1) {
    return Sql::exists(db, QStringLiteral("select 1 from gyszl where bh=? and id<>?"), {code, exceptId});
}

// outcome is read only when the transaction succeeds; on failure r.outcome keeps SaveResult's
// default Failed and r.error carries the message. A body returning CodeTaken still ends a
// successful transaction, having written nothing.
SaveResult inTransaction(const std::function<SaveOutcome(QSqlDatabase)>& body) {
    SaveResult r;
    QString error;
    SaveOutcome outcome = SaveOutcome::Failed;
    if (!DM->transaction([&] { outcome = body(DM->ADOC1()); }, &error)) {
        r.error = error;
        return r;
    }
    r.outcome = outcome;
    return r;
}
} // namespace

// The text is trimmed once and bound twice: a contains-pattern on pyjm (backslash as escape) and
// an exact test on mc; rows come in id order.
QList<std::pair<QString, QString>> match(const QString& text) {
    const QString t = Text::trim(text);
    QList<std::pair<QString, QString>> out;
    QSqlQuery q =
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("select bh, mc from gyszl where (pyjm like ? escape '\\') or (mc=?) "
                                 "order by id"),
                  {Text::likeContains(t), t});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Empty text gives Outcome::Empty without a query. The held code stands only if that code and the
// typed name are still one row; otherwise the text is looked up afresh.
FieldMatch resolveField(const QString& text, const QString& heldCode) {
    FieldMatch m;
    const QString t = Text::trim(text);
    if (t.isEmpty()) return m;
    const QString held = Text::trim(heldCode);
    if (!held.isEmpty()) {
        QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("select bh, mc from gyszl where bh=? and mc=?"), {held, t});
        if (q.next()) {
            m.outcome = FieldMatch::Outcome::One;
            m.code = q.value(0).toString();
            m.name = q.value(1).toString();
            return m;
        }
    }
    // The quote test comes after the held-code test, so a held supplier whose name contains a
    // quote still resolves; any other quoted text is refused before match.
    if (t.contains(QLatin1Char('\''))) {
        m.outcome = FieldMatch::Outcome::Quote;
        return m;
    }
    // Zero rows give None, two or more Several and exactly one One with its code and name, e.g.
    // initials matching two suppliers give Several.
    const QList<std::pair<QString, QString>> found = match(t);
    if (found.isEmpty()) {
        m.outcome = FieldMatch::Outcome::None;
    } else if (found.size() > 1) {
        m.outcome = FieldMatch::Outcome::Several;
    } else {
        m.outcome = FieldMatch::Outcome::One;
        m.code = found.first().first;
        m.name = found.first().second;
    }
    return m;
}

// Both code and name are trimmed before the comparison, as in resolveField.
bool namesSupplier(QSqlDatabase db, const QString& code, const QString& name) {
    return Sql::exists(db, QStringLiteral("select 1 from gyszl where bh=? and mc=?"),
                       {Text::trim(code), Text::trim(name)});
}

SupplierValues trimmed(const SupplierValues& v) {
    return {Text::trim(v.bh), Text::trim(v.mc), Text::trim(v.pyjm), Text::trim(v.lxr),  Text::trim(v.lxdh),
            Text::trim(v.sj), Text::trim(v.cz), Text::trim(v.lxdz), Text::trim(v.yhzh), Text::trim(v.bz)};
}

// Only bh and mc are required. The order decides which refusal shows first: empty code, then a
// quote in it, then empty name, and only the last one moves focus to the name.
std::optional<Refusal> checkInput(const SupplierValues& in) {
    const SupplierValues v = trimmed(in);
    if (v.bh.isEmpty()) return Refusal{QStringLiteral("供应商编号不能为空！")};
    if (CountSubStr(v.bh, QStringLiteral("'")) > 0)
        return Refusal{QStringLiteral("供应商编号中不能出现引号！")};
    if (v.mc.isEmpty())
        return Refusal{QStringLiteral("供应商名称不能为空！"), QStringLiteral("提示"), Field::Mc};
    return std::nullopt;
}

Refusal codeTakenRefusal() {
    return {QStringLiteral("该供应商编号已存在！请重新输入。"), QStringLiteral("编号重复"), Field::Bh};
}

// id stays 0 when the code is taken or the transaction fails; otherwise it is the inserted row's
// id.
SaveResult addSupplier(const SupplierValues& in) {
    const SupplierValues v = trimmed(in);
    qint64 id = 0;
    SaveResult r = inTransaction([&](QSqlDatabase db) {
        if (codeTaken(db, v.bh)) return SaveOutcome::CodeTaken;
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("insert into gyszl (bh, mc, pyjm, lxr, lxdh, sj, cz, lxdz, yhzh, bz) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      params(v));
        id = q.lastInsertId().toLongLong();
        return SaveOutcome::Saved;
    });
    r.id = id;
    return r;
}

// The result carries the given id whatever the outcome.
SaveResult modifySupplier(qint64 id, const QString& oldCode, const SupplierValues& in) {
    const SupplierValues v = trimmed(in);
    SaveResult r = inTransaction([&](QSqlDatabase db) {
        // An unchanged code runs no test.
        if (v.bh != oldCode && codeTaken(db, v.bh, id)) return SaveOutcome::CodeTaken;
        Sql::exec(
            db,
            QStringLiteral("update gyszl set bh=?, mc=?, pyjm=?, lxr=?, lxdh=?, sj=?, cz=?, lxdz=?, yhzh=?, "
                           "bz=? where id=?"),
            params(v) << id);
        return SaveOutcome::Saved;
    });
    r.id = id;
    return r;
}

// Runs outside any transaction; the supplier's notes and account rows are left as they are.
void deleteSupplier(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("delete from gyszl where id=?"), {id});
}

// values is cleared first so a reused list holds no stale binding. An empty name adds no where
// clause, giving one row per code and name over all account rows; fgl is an empty text column
// between the payment sums and the return sums.
QString accountSummarySql(const QString& name, QVariantList* values) {
    QString sql = QStringLiteral(
        "select gysbh, gysmc, sum(yfje) as jhzje, sum(yf) as yfzje, sum(wfje) as wfzje, '' as fgl, "
        "sum(ytje) as thzje, sum(yt) as ytzje, sum(wtje) as wtzje from gysyfyt");
    values->clear();
    if (!name.isEmpty()) {
        sql += QStringLiteral(" where gysmc=?");
        *values << name;
    }
    return sql + QStringLiteral(" group by gysbh, gysmc");
}

} // namespace Suppliers

// Nine titles; check and write read each cell by its title, so the names here and there must
// agree.
QStringList SupplierImportRules::titles() const {
    return {QStringLiteral("供应商编号"), QStringLiteral("供应商名称"), QStringLiteral("联系人"),
            QStringLiteral("联系电话"),   QStringLiteral("手机"),       QStringLiteral("传真"),
            QStringLiteral("联系地址"),   QStringLiteral("银行账号"),   QStringLiteral("备注")};
}

// Codes are held as NocaseKey so check compares them as the database does; the insert is prepared
// once here and reused by every write, and a failed prepare throws DbError.
void SupplierImportRules::prepare(QSqlDatabase db) {
    m_codes.clear();
    QSqlQuery q = Sql::exec(db, QStringLiteral("select bh from gyszl"));
    while (q.next())
        m_codes.insert(NocaseKey(q.value(0).toString()));
    m_insert = QSqlQuery(db);
    if (!m_insert.prepare(
            QStringLiteral("insert into gyszl (bh, mc, pyjm, lxr, lxdh, sj, cz, lxdz, yhzh, bz) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        throw DbError(m_insert.lastError());
}

// A code is taken by a supplier in the table or by an earlier row of the
// workbook (codes are unique): the later of two rows with one code is refused.
QString SupplierImportRules::check(const ImportRow& row) {
    const QString code = row.text(QStringLiteral("供应商编号"));
    if (code.isEmpty()) return QStringLiteral("行的供应商编号为空，不能导入！");
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return QStringLiteral("行的供应商编号中不能有引号，导入失败！");
    const QString key = NocaseKey(code);
    // A code enters m_codes only after every test passes, so a refused row does not block a later
    // row carrying the same code.
    if (m_codes.contains(key)) return QStringLiteral("行的供应商编号在数据库中重复，请检查！");
    if (row.text(QStringLiteral("供应商名称")).isEmpty())
        return QStringLiteral("行的供应商名称栏为空，不能导入！");
    m_codes.insert(key);
    return {};
}

void SupplierImportRules::write(QSqlDatabase db, const ImportRow& row) {
    Q_UNUSED(db); // the insert was prepared on it
    const QString name = row.text(QStringLiteral("供应商名称"));
    // The initials as the table gives them, not upper-cased.
    const QVariantList values{row.text(QStringLiteral("供应商编号")),
                              name,
                              GetPyjm(name),
                              row.text(QStringLiteral("联系人")),
                              row.text(QStringLiteral("联系电话")),
                              row.text(QStringLiteral("手机")),
                              row.text(QStringLiteral("传真")),
                              row.text(QStringLiteral("联系地址")),
                              row.text(QStringLiteral("银行账号")),
                              row.text(QStringLiteral("备注"))};
    // Values are bound by position 0 to 9 in the insert's column order; a failed exec throws
    // DbError.
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i, Sql::stored(values[i]));
    if (!m_insert.exec()) throw DbError(m_insert.lastError());
}
