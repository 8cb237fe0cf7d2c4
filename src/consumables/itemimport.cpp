#include "itemimport.h"

#include "basedata/pyjm.h"
#include "consumables/itemrules.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"

#include <QSqlError>

QStringList ItemImportRules::titles() const {
    return {QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("物品分类"),
            QStringLiteral("条形码"),   QStringLiteral("规格型号"), QStringLiteral("单位"),
            QStringLiteral("产地"),     QStringLiteral("预设单价"), QStringLiteral("库存上限"),
            QStringLiteral("库存下限"), QStringLiteral("备注")};
}

void ItemImportRules::prepare(QSqlDatabase db) {
    // The codes in use, read once rather than looked up row by row.
    m_codes.clear();
    QSqlQuery q = Sql::exec(db, QStringLiteral("select wpbh from dzyhp"));
    while (q.next())
        m_codes.insert(NocaseKey(q.value(0).toString()));
    m_insert = QSqlQuery(db);
    if (!m_insert.prepare(
            QStringLiteral("insert into dzyhp (wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, ysdj, "
                           "kcsx, kcxx, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        throw DbError(m_insert.lastError());
}

// A code is taken by an item in the table or by an earlier row of the
// workbook; the later row of two with one code is the one refused.
QString ItemImportRules::check(const ImportRow& row) {
    const QString code = row.text(QStringLiteral("物品编号"));
    if (code.isEmpty()) return QStringLiteral("行的物品编号为空，不能导入！");
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return QStringLiteral("行的物品编号中不能有引号，导入失败！");
    const QString key = NocaseKey(code);
    if (m_codes.contains(key)) return QStringLiteral("行的物品编号在数据库中重复，请检查！");
    if (row.text(QStringLiteral("物品名称")).isEmpty())
        return QStringLiteral("行的物品名称栏为空，不能导入！");
    if (!FieldCheck::readAmount(row.text(QStringLiteral("预设单价")), nullptr, FieldCheck::WorkbookAmount))
        return QStringLiteral("行的预设单价数据格式不是货币型，不能导入！");
    // The limits by the item dialog's rule, so that every imported item can
    // be saved again from 修改.
    for (const QString& title : {QStringLiteral("库存上限"), QStringLiteral("库存下限")}) {
        switch (Items::limitProblem(row.text(title))) {
        case Items::LimitProblem::NotWhole:
            return QStringLiteral("行的%1数据格式不是整数型，不能导入！").arg(title);
        case Items::LimitProblem::Negative:
            return QStringLiteral("行的%1不能为负数，不能导入！").arg(title);
        case Items::LimitProblem::None:
            break;
        }
    }
    m_codes.insert(key);
    return {};
}

void ItemImportRules::write(QSqlDatabase db, const ImportRow& row) {
    Q_UNUSED(db); // the insert was prepared on it
    const QString name = row.text(QStringLiteral("物品名称"));
    // The initials as the table gives them, not upper-cased.
    const QVariantList values{row.text(QStringLiteral("物品编号")),
                              name,
                              GetPyjm(name),
                              row.text(QStringLiteral("物品分类")),
                              row.text(QStringLiteral("条形码")),
                              row.text(QStringLiteral("规格型号")),
                              row.text(QStringLiteral("单位")),
                              row.text(QStringLiteral("产地")),
                              Money::fromText(row.text(QStringLiteral("预设单价"))).toDb(),
                              row.text(QStringLiteral("库存上限")).toInt(),
                              row.text(QStringLiteral("库存下限")).toInt(),
                              row.text(QStringLiteral("备注"))};
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i, values[i]);
    if (!m_insert.exec()) throw DbError(m_insert.lastError());
}
