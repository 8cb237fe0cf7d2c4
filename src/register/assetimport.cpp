/*
 * Supplies the asset rules to the generic Excel import. prepare loads every code already used in
 * zcinfo and qlzcinfo into m_codes and prepares the insert. check is then called on each row and
 * returns the first refusal message, or an empty string when the row passes; a passing row adds
 * its code, so a later row with the same code is refused. write turns a row into card values and
 * runs the prepared insert, so it depends on prepare having run on the same connection; finish
 * drops the query.
 */
#include "assetimport.h"

#include "assetfilter.h"
#include "assetsave.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"

#include <QSqlError>

namespace {
// Title -> `zcinfo` column of the texts and numbers taken as they are.
const QList<QPair<QString, QString>>& columnsByTitle() {
    // Title-to-column pairs for the values taken as they are. Together with the three date titles
    // below they cover all 23 titles.
    static const QList<QPair<QString, QString>> m = {{QStringLiteral("资产编号"), QStringLiteral("zcbh")},
                                                     {QStringLiteral("资产名称"), QStringLiteral("zcmc")},
                                                     {QStringLiteral("规格型号"), QStringLiteral("ggxh")},
                                                     {QStringLiteral("资产分类"), QStringLiteral("zcfl")},
                                                     {QStringLiteral("详细配置"), QStringLiteral("xxpz")},
                                                     {QStringLiteral("国标编码"), QStringLiteral("gbbm")},
                                                     {QStringLiteral("生产厂家"), QStringLiteral("sccj")},
                                                     {QStringLiteral("增加方式"), QStringLiteral("zjfs")},
                                                     {QStringLiteral("使用部门"), QStringLiteral("sybm")},
                                                     {QStringLiteral("使用情况"), QStringLiteral("syqk")},
                                                     {QStringLiteral("存放地点"), QStringLiteral("cfdd")},
                                                     {QStringLiteral("保管人员"), QStringLiteral("bgry")},
                                                     {QStringLiteral("资产数量"), QStringLiteral("zcsl")},
                                                     {QStringLiteral("计量单位"), QStringLiteral("jldw")},
                                                     {QStringLiteral("资产单价"), QStringLiteral("dj")},
                                                     {QStringLiteral("净残值率"), QStringLiteral("jczl")},
                                                     {QStringLiteral("折旧方法"), QStringLiteral("zjff")},
                                                     {QStringLiteral("使用年限"), QStringLiteral("yjsynx")},
                                                     {QStringLiteral("备注"), QStringLiteral("bz")},
                                                     {QStringLiteral("登记人"), QStringLiteral("djr")}};
    return m;
}

// The dates, stored as "yyyy-MM-dd".
const QList<QPair<QString, QString>>& datesByTitle() {
    static const QList<QPair<QString, QString>> m = {{QStringLiteral("出厂日期"), QStringLiteral("ccrq")},
                                                     {QStringLiteral("购置日期"), QStringLiteral("gzrq")},
                                                     {QStringLiteral("登记日期"), QStringLiteral("djrq")}};
    return m;
}

bool isDate(const ImportRow& row, const QString& title) {
    // A cell counts as a date only when normalizeDate succeeds and gives non-empty text, so a
    // blank cell fails the required-date checks.
    const std::optional<QString> d = Workbook::normalizeDate(row.raw(title));
    return d && !d->isEmpty();
}
} // namespace

QStringList AssetImportRules::titles() const {
    return {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("规格型号"),
            QStringLiteral("资产分类"), QStringLiteral("详细配置"), QStringLiteral("国标编码"),
            QStringLiteral("生产厂家"), QStringLiteral("出厂日期"), QStringLiteral("增加方式"),
            QStringLiteral("使用部门"), QStringLiteral("使用情况"), QStringLiteral("存放地点"),
            QStringLiteral("保管人员"), QStringLiteral("购置日期"), QStringLiteral("资产数量"),
            QStringLiteral("计量单位"), QStringLiteral("资产单价"), QStringLiteral("净残值率"),
            QStringLiteral("折旧方法"), QStringLiteral("使用年限"), QStringLiteral("备注"),
            QStringLiteral("登记日期"), QStringLiteral("登记人")};
}

void AssetImportRules::prepare(QSqlDatabase db) {
    // The codes taken by assets in the register and by disposed assets, read
    // once rather than looked up row by row.
    m_codes.clear();
    // Both tables are read whole. Codes are keyed with NocaseKey, so codes that differ only in
    // case count as duplicates.
    for (const char* table : {"zcinfo", "qlzcinfo"}) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("select zcbh from ") + QLatin1String(table));
        while (q.next())
            m_codes.insert(NocaseKey(q.value(0).toString()));
    }
    // The insert is prepared once on db and reused by every write. A failed prepare throws DbError
    // with the query's error.
    m_insert = QSqlQuery(db);
    if (!m_insert.prepare(AssetSave::insertSql())) throw DbError(m_insert.lastError());
}

QString AssetImportRules::check(const ImportRow& row) {
    const auto empty = [&](const char* title) { return row.text(QString::fromUtf8(title)).isEmpty(); };
    const QString code = row.text(QStringLiteral("资产编号"));
    if (code.isEmpty()) return QStringLiteral("行的资产编号为空，不能导入！");
    // A code containing any single quote is refused.
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return QStringLiteral("行的资产编号中不能有引号，导入失败！");
    // A code is taken by an asset in the register, a disposed asset, or an
    // earlier row of the workbook.
    const QString key = NocaseKey(code);
    // The code checks come before the other fields, so a duplicate row reports the duplicate even
    // when other cells are also wrong.
    if (m_codes.contains(key)) return QStringLiteral("行的资产编号在数据库中重复，请检查！");
    if (empty("资产名称")) return QStringLiteral("行的资产名称栏为空，不能导入！");
    if (empty("资产分类")) return QStringLiteral("行的资产分类栏为空，不能导入！");
    if (empty("存放地点")) return QStringLiteral("行的存放地点栏为空，不能导入！");
    if (empty("使用部门")) return QStringLiteral("行的使用部门栏为空，不能导入！");
    if (empty("保管人员")) return QStringLiteral("行的保管人员栏为空，不能导入！");
    if (!isDate(row, QStringLiteral("购置日期")))
        return QStringLiteral("行的购置日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
    // The card refuses a quantity below 1 and a useful life of 0 (or below):
    // such numbers are wrong numbers here too.
    const QString quantity = row.text(QStringLiteral("资产数量"));
    // isIntText rules out non-integers, and toInt below 1 refuses too: "0" or "-2" gets the same
    // integer-format message.
    if (!FieldCheck::isIntText(quantity) || quantity.toInt() < 1)
        return QStringLiteral("行的资产数量数据格式不是整数型，不能导入！");
    const QString price = row.text(QStringLiteral("资产单价"));
    Money unitPrice;
    // The price is read in WorkbookAmount mode; a cell that does not read as an amount refuses the
    // row.
    if (!FieldCheck::readAmount(price, &unitPrice, FieldCheck::WorkbookAmount))
        return QStringLiteral("行的资产单价数据格式不是货币型，不能导入！");
    const QString life = row.text(QStringLiteral("使用年限"));
    if (!FieldCheck::isIntText(life) || life.toInt() < 1)
        return QStringLiteral("行的使用年限数据格式不是整数型，不能导入！");
    AssetSave::Values values;
    // 原值 and 净值 are computed from quantity and price, with a default Money as the third value; any
    // overflow result refuses the row.
    if (AssetSave::computeValues(quantity.toInt(), unitPrice, Money(), &values) != AssetSave::Overflow::None)
        return QStringLiteral("行的原值（资产单价乘资产数量）超出了金额的范围，不能导入！");
    const QString method = row.text(QStringLiteral("折旧方法"));
    if (method.isEmpty()) return QStringLiteral("行的折旧方法栏为空，不能导入！");
    // The method must match one of the four list texts exactly; a near spelling is refused.
    if (!AssetFilter::depreciationMethods().contains(method))
        return QStringLiteral("行的折旧方法只能是软件规定的折旧方法：\r\r"
                              "不计提折旧、平均年限法、年数总和法、双倍余额递减法，请检查！");
    if (!isDate(row, QStringLiteral("登记日期")))
        return QStringLiteral("行的登记日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
    const QString rate = row.text(QStringLiteral("净残值率"));
    // The rate is first read only for its format, with no value kept. Its range is then checked by
    // rateRefusal, whose non-empty text means it is out of range.
    if (!FieldCheck::readAmount(rate, nullptr, FieldCheck::WorkbookAmount))
        return QStringLiteral("行的净残值率数据格式不合法，请检查！");
    if (!FieldCheck::rateRefusal(rate, QStringLiteral("净残值率"), FieldCheck::WorkbookAmount).isEmpty())
        return QStringLiteral("行的净残值率必须在0到100之间，请检查！");
    // Only a row that passes every check reserves its code, so a refused row does not block a
    // later row with the same code.
    m_codes.insert(key);
    return {};
}

QString AssetImportRules::noRowsMessage() const {
    return QStringLiteral("要导入的EXCEL数据中没有资产数据，本次没有导入任何数据！");
}

void AssetImportRules::write(QSqlDatabase db, const ImportRow& row) {
    Q_UNUSED(db); // the insert was prepared on it
    // The card's own conversion: texts trimmed, 原值 = 净值 = quantity x unit
    // price, 累计折旧 and the custom numbers 0, the custom lists, texts and
    // dates empty; a 出厂日期 that is no date is written empty.
    AssetSave::CardValues v;
    // Raw cell values are inserted; trimming and conversion happen in AssetSave, as noted above.
    for (const auto& [title, column] : columnsByTitle())
        v.insert(column, row.raw(title));
    for (const auto& [title, column] : datesByTitle())
        v.insert(column, Workbook::normalizeDate(row.raw(title)).value_or(QString()));
    const QVariantList values = AssetSave::rowValues(v);
    // Values are bound by position, so rowValues must list them in the order of the placeholders
    // in insertSql. Each value passes through Sql::stored before binding.
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i, Sql::stored(values[i]));
    // A failed insert throws DbError carrying the query's error.
    if (!m_insert.exec()) throw DbError(m_insert.lastError());
}
