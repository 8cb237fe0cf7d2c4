/*
 * Holds the fixed table of groupings behind the grouped asset report and the queries and print
 * commands built on it. The table is built once by groupings(), and byColumn, values, rows and
 * hasRows all read from it. rows and hasRows build their statements on zcinfo: the column name
 * passes through Sql::ident and the chosen value is bound as a parameter. print and
 * previewWholeRegister chain these into a PrintFromTemplate run, where rows supplies the
 * template's RMDBDataSet1 source.
 */
#include "reports/groupedreport.h"

#include "core/msg.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "reports/printtemplate.h"

namespace GroupedReport {

const QList<Grouping>& groupings() {
    // A function-local static initialised by a lambda is built once, on the first call, and lives
    // to the end of the program, so byColumn can hand out pointers into it.
    static const QList<Grouping> list = [] {
        // The %1 takes each caption; only the groupings that have a quick-locate lookup get this
        // message and a hint, and the others leave both empty.
        const QString quote = QStringLiteral("%1栏内数值里不能出现引号，否则无法定位！");
        QList<Grouping> g;
        g.append({QStringLiteral("使用部门"),
                  QStringLiteral("sybm"),
                  QStringLiteral("所有部门"),
                  QStringLiteral("select bm_name from bmfl where pid>=0"),
                  {},
                  Pyjm::Department,
                  QStringLiteral("输入使用部门的首拼快速定位"),
                  quote.arg(QStringLiteral("使用部门"))});
        g.append({QStringLiteral("资产分类"),
                  QStringLiteral("zcfl"),
                  QStringLiteral("所有分类"),
                  QStringLiteral("select lb_name from zcfl where pid>=0"),
                  {},
                  Pyjm::Category,
                  QStringLiteral("输入资产分类的首拼快速定位"),
                  quote.arg(QStringLiteral("资产分类"))});
        g.append({QStringLiteral("存放地点"),
                  QStringLiteral("cfdd"),
                  QStringLiteral("所有地点"),
                  QStringLiteral("select cfdd from cfdd_set"),
                  {},
                  std::nullopt,
                  {},
                  {}});
        g.append({QStringLiteral("使用情况"),
                  QStringLiteral("syqk"),
                  QStringLiteral("所有情况"),
                  QStringLiteral("select syqk from syqk_set"),
                  {},
                  std::nullopt,
                  {},
                  {}});
        g.append({QStringLiteral("增加方式"),
                  QStringLiteral("zjfs"),
                  QStringLiteral("所有方式"),
                  QStringLiteral("select zjfs from zjfs_set"),
                  {},
                  std::nullopt,
                  {},
                  {}});
        // The empty valuesSql makes values() return these four fixed items instead of running a
        // query.
        g.append({QStringLiteral("折旧方法"),
                  QStringLiteral("zjff"),
                  QStringLiteral("所有方法"),
                  QString(),
                  {QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"), QStringLiteral("年数总和法"),
                   QStringLiteral("双倍余额递减法")},
                  std::nullopt,
                  {},
                  {}});
        g.append({QStringLiteral("保管人员"),
                  QStringLiteral("bgry"),
                  QStringLiteral("所有人员"),
                  QStringLiteral("select ygxm from bgry"),
                  {},
                  Pyjm::Custodian,
                  QStringLiteral("输入保管人员的姓名首拼快速定位"),
                  quote.arg(QStringLiteral("保管人员"))});
        g.append({QStringLiteral("资产名称"),
                  QStringLiteral("zcmc"),
                  QStringLiteral("所有名称"),
                  QStringLiteral("select zcmc from zcmc_set"),
                  {},
                  std::nullopt,
                  {},
                  {}});
        return g;
    }();
    return list;
}

// A linear, case-sensitive match on the column; an unknown column such as "xyz" gives nullptr,
// which callers must check.
const Grouping* byColumn(const QString& column) {
    for (const Grouping& g : groupings())
        if (g.column == column) return &g;
    return nullptr;
}

QStringList values(const Grouping& g) {
    // The "all" item always comes first. For zjff the result is five items: the all item followed
    // by the four fixed methods.
    QStringList out{g.allItem};
    if (g.valuesSql.isEmpty()) return out + g.fixedValues;
    // Only the first column of each row is read, in the order the statement returns them.
    QSqlQuery q = Sql::exec(DM->ADOC1(), g.valuesSql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {
// The columns of zcinfo among the fields a template reads, in table order
// (every column without a list); only names of the schema reach the
// statement, so a field the table lacks prints empty.
QString columnList(const QStringList& fields) {
    // With no field list the statement reads every column.
    if (fields.isEmpty()) return QStringLiteral("*");
    QStringList columns;
    if (const Schema::Table* t = Schema::findTable(QStringLiteral("zcinfo")))
        for (const Schema::Column& c : t->columns)
            if (fields.contains(c.name, Qt::CaseInsensitive)) columns << Sql::ident(c.name);
    // When no requested field is a zcinfo column, or the schema has no such table, only id is
    // selected so the statement stays valid. For example, fields {"ZCMC", "foo"} select just the
    // schema's zcmc.
    return columns.isEmpty() ? QStringLiteral("id") : columns.join(QLatin1Char(','));
}

QString condition(const Grouping& g, bool all) {
    // With all there is no where clause and no placeholder; otherwise there is exactly one
    // placeholder, so callers must pass a one-value parameter list.
    return all ? QString() : QStringLiteral(" where %1=?").arg(Sql::ident(g.column));
}
} // namespace

std::shared_ptr<ReportDataSource> rows(const Grouping& g, const QString& value, bool all,
                                       const QStringList& fields) {
    // Text columns compare without regard to case; the binary order after it
    // keeps each spelling's rows together, so each forms its own group.
    const QString col = Sql::ident(g.column);
    // Example for sybm with one value and no fields: select * from zcinfo where sybm=? order by
    // sybm, sybm collate binary, id, with the column quoted by Sql::ident. The id at the end fixes
    // the row order within a spelling.
    const QString sql = QStringLiteral("select %1 from zcinfo%2 order by %3, %3 collate binary, id")
                            .arg(columnList(fields), condition(g, all), col);
    // The parameter list is empty exactly when condition() added no placeholder.
    return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, all ? QVariantList() : QVariantList{value},
                                             QStringList{QStringLiteral("zcinfo")});
}

bool hasRows(const Grouping& g, const QString& value, bool all) {
    // exists yields 0 or 1, which toBool turns into the answer.
    return Sql::scalar(DM->ADOC1(),
                       QStringLiteral("select exists (select 1 from zcinfo%1)").arg(condition(g, all)),
                       all ? QVariantList() : QVariantList{value})
        .toBool();
}

bool print(const Grouping& g, const QString& value) {
    // The all item is recognised by comparing against its caption text.
    const bool all = value == g.allItem;
    // The template file test runs before the busy cursor starts, so a missing template is reported
    // with the default cursor.
    PrintFromTemplate p(g.templateName());
    return p.checkTemplate()
        .busyCursor()
        .check([&] {
            if (hasRows(g, value, all)) return true;
            // The cursor is released before the message, so the message shows with the default
            // cursor.
            p.releaseCursor();
            Msg::info(QStringLiteral("没有符合该条件的资产数据！不能打印。"), QStringLiteral("提醒"));
            return false;
        })
        .fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [&](const QStringList& fields) { return rows(g, value, all, fields); })
        .run();
}

bool previewWholeRegister(const Grouping& g, const std::function<bool()>& listHasRows) {
    PrintFromTemplate p(g.templateName());
    // The order differs from print: busy cursor, then the caller's list test, then the template
    // test. The data comes from the whole register with an empty value, whatever the value box
    // shows.
    return p.busyCursor()
        .check([&p, &listHasRows] {
            if (listHasRows()) return true;
            p.releaseCursor();
            Msg::info(QStringLiteral("表格内没有要预览的资产数据！"));
            return false;
        })
        .checkTemplate()
        .fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [&g](const QStringList& fields) { return rows(g, QString(), true, fields); })
        .run();
}

} // namespace GroupedReport
