/*
 * Turns the typed texts of an asset card into checked `zcinfo` writes. validate() returns only the
 * first refusal, so the order of its checks decides which control gets the focus. insertOne,
 * insertBatch and modify each write inside one transaction through inTransaction. rowValues()
 * yields values in Schema::assetColumns() order, the same order insertSql() and updateSql() list
 * their placeholders, so values bind by position. 原值 and 净值 are never read from the card:
 * computeValues() derives them, both in validate() and again in rowValues().
 */
#include "assetsave.h"

#include "assetfilter.h"
#include "assetrules.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"

#include <functional>

namespace AssetSave {
namespace {

// A missing column reads as an empty QString, and the text is trimmed, so blanks alone count as
// empty in every check below.
QString val(const CardValues& v, const char* column) {
    return Text::trim(v.value(QString::fromLatin1(column)));
}

Money money(const CardValues& v, const QString& column) {
    return Money::fromText(Text::trim(v.value(column)));
}

// One `column=?` per column, then a last placeholder for the WHERE; modify() appends the old code
// as that value, so the row is found under its stored code even while the SET renames it.
QString updateSql() {
    QStringList sets;
    for (const Schema::Column& c : Schema::assetColumns())
        sets << Sql::ident(c.name) + QStringLiteral("=?");
    return QStringLiteral("UPDATE zcinfo SET %1 WHERE zcbh=?").arg(sets.join(QLatin1Char(',')));
}

// A date that is typed but is no real date is refused, never stored as none.
std::optional<Problem> dateProblem(const CardValues& v) {
    // Pairs each date column with the control that takes the focus and the caption used when
    // `zdsz` has no row for the column; only the first bad date is reported.
    const struct {
        const char* column;
        const char* control;
        const char* caption;
    } dates[] = {{"ccrq", "DTccrq", "出厂日期"},
                 {"zdyrq1", "DTzdyrq1", "日期项一"},
                 {"zdyrq2", "DTzdyrq2", "日期项二"},
                 {"zdyrq3", "DTzdyrq3", "日期项三"}};
    for (const auto& d : dates) {
        if (FieldCheck::isDateText(val(v, d.column))) continue;
        // The custom dates are named by the captions the user gave them.
        const QString caption =
            FieldCheck::customFieldNames().value(QString::fromLatin1(d.column), QString::fromUtf8(d.caption));
        return Problem{FieldCheck::dateRefusal(caption), QString::fromLatin1(d.control),
                       QStringLiteral("提示"), MsgIcon::Error};
    }
    return std::nullopt;
}

} // namespace

QString insertSql() {
    QStringList cols, marks;
    for (const Schema::Column& c : Schema::assetColumns()) {
        cols << Sql::ident(c.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO zcinfo(%1) VALUES(%2)")
        .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

Problem duplicateCode() {
    return {QStringLiteral("资产编号重复，请检查！"), QStringLiteral("Edtzcbh"), QStringLiteral("提示"),
            MsgIcon::Error};
}

std::optional<Problem> validate(const CardValues& v, const std::optional<QString>& batchCount) {
    const QString code = val(v, "zcbh");
    if (code.isEmpty()) return Problem{QStringLiteral("请填写资产编号！"), QStringLiteral("Edtzcbh")};
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return Problem{QStringLiteral("资产编号中不能出现引号！"), QStringLiteral("Edtzcbh")};
    if (val(v, "zcmc").isEmpty())
        return Problem{QStringLiteral("请填写资产名称！"), QStringLiteral("Cmbzcmc")};
    if (val(v, "zcfl").isEmpty())
        return Problem{QStringLiteral("请选择资产的类别！"), QStringLiteral("Edtssfl")};
    if (val(v, "cfdd").isEmpty())
        return Problem{QStringLiteral("请填写该资产的存放地点！"), QStringLiteral("Cmbcfdd")};
    if (val(v, "sybm").isEmpty())
        return Problem{QStringLiteral("请填写该资产的使用部门！"), QStringLiteral("Cmbsybm")};
    if (val(v, "bgry").isEmpty())
        return Problem{QStringLiteral("请填写该资产的保管人员！"), QStringLiteral("Cmbbgry")};
    // The purchase date alone is required; the other dates may stay empty (see dateProblem).
    if (!Clock::parseDate(val(v, "gzrq")).isValid())
        return Problem{QStringLiteral("请填写该资产的购置日期！"), QStringLiteral("DTgzrq")};
    // A life that reads as 0 ("0", "00"); other text is refused below.
    if (int life = -1; FieldCheck::readWhole(val(v, "yjsynx"), &life) && life == 0)
        return Problem{QStringLiteral("使用年限不能为0！"), QStringLiteral("Edtsynx"),
                       QStringLiteral("提醒")};
    const QString method = val(v, "zjff");
    if (method.isEmpty())
        return Problem{QStringLiteral("请填写该资产的折旧方法！"), QStringLiteral("Cmbzjff")};
    // The trimmed method must equal an entry of AssetFilter::depreciationMethods() exactly.
    if (!AssetFilter::depreciationMethods().contains(method))
        return Problem{QStringLiteral("所填写的折旧方法不存在，请在下拉列表中选取！"),
                       QStringLiteral("Cmbzjff"), QStringLiteral("提示"), MsgIcon::Warning};
    if (batchCount && Text::trim(*batchCount).isEmpty())
        return Problem{QStringLiteral("请填写批量增加的数值！"), QStringLiteral("Edtplzj"),
                       QStringLiteral("提醒")};
    // Numbers are converted again here, so a value that slipped past the
    // exit checks (a paste, say) stops the save before anything is written.
    const struct {
        const char* column;
        const char* control;
        FieldCheck::AmountRule rule;
    } amounts[] = {{"dj", "Edtzcdj", {}},
                   {"ljzj", "Edtljzj", {}},
                   {"zdysz1", "Edtzdysz1", FieldCheck::SignedAmount},
                   {"zdysz2", "Edtzdysz2", FieldCheck::SignedAmount},
                   {"zdysz3", "Edtzdysz3", FieldCheck::SignedAmount},
                   {"zdysz4", "Edtzdysz4", FieldCheck::SignedAmount}};
    // An empty amount is not refused here. dj and ljzj take the default rule (four decimals, not
    // negative), while the custom numbers may be negative: "-3" in dj gets the negative-amount
    // message, in zdysz1 it passes.
    for (const auto& a : amounts) {
        const QString t = val(v, a.column);
        if (const QString refusal = FieldCheck::amountRefusal(t, a.rule); !t.isEmpty() && !refusal.isEmpty())
            return Problem{refusal, QString::fromLatin1(a.control), QStringLiteral("提示"), MsgIcon::Error};
    }
    // Every depreciation method needs a residual rate within 0..100 %.
    if (const QString t = val(v, "jczl"); !t.isEmpty()) {
        // "100.01" gets the 净残值率 range message; "-1" or "abc" gets the generic rate message, since
        // the default rule refuses a minus sign.
        if (const QString refusal = FieldCheck::rateRefusal(t, QStringLiteral("净残值率"));
            !refusal.isEmpty())
            return Problem{refusal, QStringLiteral("Edtjczl"), QStringLiteral("提示"), MsgIcon::Error};
    }
    if (const auto p = dateProblem(v)) return p;
    // Sign::Any lets "-2" through so the two checks below can give their own message; text that is
    // not digits, or beyond 32 bits such as "3000000000", gets the length message.
    for (const auto& [column, control] : {std::pair{"zcsl", "Edtzcsl"}, std::pair{"yjsynx", "Edtsynx"}}) {
        // A sign is read here and refused below in the card's words.
        if (!FieldCheck::readWhole(val(v, column), nullptr, FieldCheck::Sign::Any))
            return Problem{QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"),
                           QString::fromLatin1(control), QStringLiteral("提示"), MsgIcon::Error};
    }
    // A minus sign cannot be typed into these two; a pasted one is refused.
    if (val(v, "zcsl").toInt() < 1)
        return Problem{QStringLiteral("资产数量不能小于1！"), QStringLiteral("Edtzcsl"),
                       QStringLiteral("提醒")};
    if (val(v, "yjsynx").toInt() < 0)
        return Problem{QStringLiteral("使用年限不能小于0！"), QStringLiteral("Edtsynx"),
                       QStringLiteral("提醒")};
    Values values;
    // Example: quantity 3, unit price 1000.00 and 累计折旧 200.00 give 原值 3000.00 and 净值 2800.00; a
    // result outside Money's range stops the save here.
    if (const Overflow o = computeValues(val(v, "zcsl").toInt(), money(v, QStringLiteral("dj")),
                                         money(v, QStringLiteral("ljzj")), &values);
        o != Overflow::None)
        return overflowProblem(o);
    // Read with Sign::Any, so a negative count reaches the check below and gets the missing-count
    // reminder.
    if (batchCount && !FieldCheck::readWhole(*batchCount, nullptr, FieldCheck::Sign::Any))
        return Problem{QStringLiteral("输入的批量增加数据已经超过整型数据长度！整型数据长度只有10位。"),
                       QStringLiteral("Edtplzj"), QStringLiteral("提示"), MsgIcon::Error};
    // A pasted count below 1 would write nothing yet report a batch added.
    if (batchCount && Text::trim(*batchCount).toInt() < 1)
        return Problem{QStringLiteral("请填写批量增加的数值！"), QStringLiteral("Edtplzj"),
                       QStringLiteral("提醒")};
    return std::nullopt;
}

// The net needs the cost, so the cost is computed first; out is written only when both stay in
// range.
Overflow computeValues(qint64 quantity, Money price, Money depreciation, Values* out) {
    const std::optional<Money> cost = price.times(quantity);
    if (!cost) return Overflow::Cost;
    const std::optional<Money> net = cost->minus(depreciation);
    if (!net) return Overflow::Net;
    *out = {*cost, *net};
    return Overflow::None;
}

Problem overflowProblem(Overflow which) {
    if (which == Overflow::Net)
        return {QStringLiteral("净值（原值减累计折旧）超出了金额的范围，请检查累计折旧！"),
                QStringLiteral("Edtljzj"), QStringLiteral("提示"), MsgIcon::Warning};
    return {QStringLiteral("原值（资产单价乘资产数量）超出了金额的范围，请检查资产单价和资产数量！"),
            QStringLiteral("Edtzcdj"), QStringLiteral("提示"), MsgIcon::Warning};
}

QVariantList rowValues(const CardValues& v) {
    // validate() refused values out of range; should one arrive here all the
    // same, the write stops (MoneyOverflow) rather than storing a wrapped value.
    Values values;
    if (computeValues(val(v, "zcsl").toInt(), money(v, QStringLiteral("dj")),
                      money(v, QStringLiteral("ljzj")), &values) != Overflow::None)
        throw MoneyOverflow();
    const Money cost = values.cost;
    const Money net = values.net;
    QVariantList row;
    // The typed yz and jz texts are ignored in favour of the computed values. An integer text that
    // does not read gives 0, as QString::toInt() does.
    for (const Schema::Column& c : Schema::assetColumns()) {
        const QString text = Text::trim(v.value(c.name));
        if (c.name == QLatin1String("yz")) {
            row << cost.toDb();
        } else if (c.name == QLatin1String("jz")) {
            row << net.toDb();
        } else if (c.type == Schema::ColType::Money) {
            row << Money::fromText(text).toDb();
        } else if (c.type == Schema::ColType::Integer) {
            row << text.toInt();
        } else if (c.type == Schema::ColType::Date) {
            row << Clock::dateText(Clock::parseDate(text));
        } else {
            row << text;
        }
    }
    return row;
}

namespace {
// DM->transaction runs body and reports failure with an error text, which becomes the DbError's
// message.
void inTransaction(const std::function<void()>& body) {
    QString error;
    if (!DM->transaction(body, &error)) throw DbError(error);
}
} // namespace

std::optional<Problem> insertOne(const CardValues& v) {
    if (AssetRules::codeTaken(val(v, "zcbh"))) return duplicateCode();
    inTransaction([&] { Sql::exec(DM->ADOC1(), insertSql(), rowValues(v)); });
    return std::nullopt;
}

// The copy lets each pass replace zcbh while every other column stays the same in all n rows; n
// below 1 writes nothing.
void insertBatch(const CardValues& v, int n) {
    CardValues row = v;
    inTransaction([&] {
        for (int i = 0; i < n; ++i) {
            const QString code = val(row, "zcbh");
            if (AssetRules::codeTaken(code))
                throw DbError(QStringLiteral("资产编号“%1”已经存在，批量增加的资产都没有保存！").arg(code));
            Sql::exec(DM->ADOC1(), insertSql(), rowValues(row));
            // Drawn only after the current row is written; the next pass checks it with codeTaken
            // before writing it.
            row.insert(QStringLiteral("zcbh"), AssetRules::NextAssetCode());
        }
    });
}

std::optional<Problem> modify(const QString& oldCode, const CardValues& v) {
    const QString newCode = val(v, "zcbh");
    const bool recode = newCode != oldCode;
    // A case-only change of the code is the same asset, not a duplicate.
    if (recode && newCode.compare(oldCode, Qt::CaseInsensitive) != 0 && AssetRules::codeTaken(newCode))
        return duplicateCode();
    // The referencing rows move before zcinfo is updated, in the same transaction, so a failure
    // leaves the code and its records together.
    inTransaction([&] {
        if (recode) AssetRules::moveCodeReferences(oldCode, newCode);
        QVariantList params = rowValues(v);
        params << oldCode;
        Sql::exec(DM->ADOC1(), updateSql(), params);
    });
    return std::nullopt;
}

} // namespace AssetSave
