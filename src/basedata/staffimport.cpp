/*
 * Holds the staff import rules. prepare loads the existing staff numbers and, for each department
 * name, the id of its first row; both sets must be filled before check and write use them. check
 * validates one row in a fixed order and records its number, so a later duplicate in the same file
 * is rejected. write inserts the row into bgry with its pinyin initials and its department id.
 */
#include "staffimport.h"

#include "basedata/pyjm.h"
#include "db/sql.h"

namespace {
// Staff numbers and department names compare as the database does
// (COLLATE NOCASE folds only ASCII letters).
QString foldKey(const QString& s) {
    QString k = s;
    for (QChar& c : k)
        if (c.unicode() < 128) c = c.toLower();
    return k;
}

// A date cell as stored: "yyyy-MM-dd" or empty (checked before writing).
QString storedDate(const ImportRow& row, const QString& title) {
    return Workbook::normalizeDate(row.raw(title)).value_or(QString());
}
} // namespace

QStringList StaffImportRules::titles() const {
    return {QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),
            QStringLiteral("工作部门"), QStringLiteral("录用时间"), QStringLiteral("身份证号"),
            QStringLiteral("联系电话"), QStringLiteral("手机"),     QStringLiteral("联系地址"),
            QStringLiteral("离职时间"), QStringLiteral("备注"),     QStringLiteral("是否离职")};
}

void StaffImportRules::prepare(QSqlDatabase db) {
    m_numbers.clear();
    m_departments.clear();
    QSqlQuery q = Sql::exec(db, QStringLiteral("select ygbh from bgry"));
    while (q.next())
        m_numbers.insert(foldKey(q.value(0).toString()));
    // The first department of a name wins, as a lookup by name would give.
    q = Sql::exec(db, QStringLiteral("select id, bm_name from bmfl order by id"));
    while (q.next()) {
        const QString key = foldKey(q.value(1).toString());
        if (!m_departments.contains(key)) m_departments.insert(key, q.value(0).toLongLong());
    }
}

QString StaffImportRules::check(const ImportRow& row) {
    const QString number = row.text(QStringLiteral("编号"));
    if (number.isEmpty()) return QStringLiteral("行的编号栏为空，不能导入！");
    if (m_numbers.contains(foldKey(number))) return QStringLiteral("行的编号在数据库中重复，请检查！");
    if (row.text(QStringLiteral("姓名")).isEmpty()) return QStringLiteral("行的姓名栏为空，不能导入！");
    // The yes/no cell must be exactly 是 or 否 as read raw. Any other text fails, even after the
    // emptiness test on row.text has passed.
    const QString left = row.raw(QStringLiteral("是否离职"));
    if (row.text(QStringLiteral("是否离职")).isEmpty())
        return QStringLiteral("行的是否离职栏为空，不能导入！");
    if (left != QStringLiteral("是") && left != QStringLiteral("否"))
        return QStringLiteral("行的是否离职栏只能填写“是”或“否”！");
    // normalizeDate returns an empty string, not nothing, for a blank cell, so both dates are
    // optional; only a text that is not a date fails.
    if (!Workbook::normalizeDate(row.raw(QStringLiteral("录用时间"))))
        return QStringLiteral("行的录用时间格式不是日期型，日期格式为“yyyy-mm-dd”！");
    if (!Workbook::normalizeDate(row.raw(QStringLiteral("离职时间"))))
        return QStringLiteral("行的离职时间格式不是日期型，日期格式为“yyyy-mm-dd”！");
    // The number is recorded only after every check passes, so a rejected row does not block a
    // later row with the same number.
    m_numbers.insert(foldKey(number));
    return {};
}

void StaffImportRules::write(QSqlDatabase db, const ImportRow& row) {
    const QString name = row.text(QStringLiteral("姓名"));
    const QString department = row.text(QStringLiteral("工作部门"));
    // A department name missing from bmfl stores a null lbid, but the typed name is still written
    // to bmmc.
    const auto dept = m_departments.constFind(foldKey(department));
    Sql::exec(
        db,
        QStringLiteral("insert into bgry (ygbh, ygxm, pyjm, xb, lbid, bmmc, sfzh, lxdh, sj, lxdz, bz, sflz, "
                       "lysj, lzsj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.text(QStringLiteral("编号")), name, GetPyjm(name), row.text(QStringLiteral("性别")),
         dept == m_departments.constEnd() ? QVariant() : QVariant(*dept), department,
         row.text(QStringLiteral("身份证号")), row.text(QStringLiteral("联系电话")),
         row.text(QStringLiteral("手机")), row.text(QStringLiteral("联系地址")),
         row.text(QStringLiteral("备注")),
         row.raw(QStringLiteral("是否离职")) == QStringLiteral("是") ? 1 : 0,
         storedDate(row, QStringLiteral("录用时间")), storedDate(row, QStringLiteral("离职时间"))});
}
