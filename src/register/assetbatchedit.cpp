/*
 * Rules for changing one column of many assets at once: a fixed table of the editable fields,
 * checks of the typed value, the confirmation text and the update itself. A caller picks a field
 * with fieldByCaption and checks the value with validate. For quantity or unit price it also runs
 * checkValues against every selected asset, then asks the question and calls apply. Each Problem
 * names the widget to focus through controlName. Quantity and unit price determine the stored cost
 * and net value, so those two are written together with recomputed values; every other field is
 * written as one converted value.
 */
#include "assetbatchedit.h"

#include "assetfilter.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"

#include <QSqlQuery>

namespace AssetBatchEdit {

using AssetSave::Problem;

const QList<Field>& fields() {
    // Each entry gives the caption shown, the zcinfo column it writes, the kind of control that
    // takes the value and, for list controls, the statement that fills the list. Captions are the
    // keys fieldByCaption looks up.
    static const QList<Field> f = {
        {QStringLiteral("资产名称"), QStringLiteral("zcmc"), Control::List,
         QStringLiteral("select zcmc from zcmc_set order by id")},
        {QStringLiteral("规格型号"), QStringLiteral("ggxh"), Control::NewValue, {}},
        {QStringLiteral("详细配置"), QStringLiteral("xxpz"), Control::NewValue, {}},
        {QStringLiteral("国标编码"), QStringLiteral("gbbm"), Control::NewValue, {}},
        {QStringLiteral("资产分类"), QStringLiteral("zcfl"), Control::Category, {}},
        {QStringLiteral("存放地点"), QStringLiteral("cfdd"), Control::List,
         QStringLiteral("select cfdd from cfdd_set order by id")},
        {QStringLiteral("使用部门"), QStringLiteral("sybm"), Control::List,
         QStringLiteral("select bm_name from bmfl where pid>=0 order by id")},
        {QStringLiteral("保管人员"), QStringLiteral("bgry"), Control::List,
         QStringLiteral("select ygxm from bgry order by id")},
        {QStringLiteral("使用情况"), QStringLiteral("syqk"), Control::List,
         QStringLiteral("select syqk from syqk_set order by id")},
        {QStringLiteral("生产厂家"), QStringLiteral("sccj"), Control::NewValue, {}},
        {QStringLiteral("出厂日期"), QStringLiteral("ccrq"), Control::Date, {}},
        {QStringLiteral("增加方式"), QStringLiteral("zjfs"), Control::List,
         QStringLiteral("select zjfs from zjfs_set order by id")},
        {QStringLiteral("购置日期"), QStringLiteral("gzrq"), Control::Date, {}},
        {QStringLiteral("计量单位"), QStringLiteral("jldw"), Control::List,
         QStringLiteral("select jldw from jldw_set order by id")},
        {QStringLiteral("资产数量"), QStringLiteral("zcsl"), Control::NewValue, {}},
        {QStringLiteral("资产单价"), QStringLiteral("dj"), Control::NewValue, {}},
        {QStringLiteral("使用年限"), QStringLiteral("yjsynx"), Control::NewValue, {}},
        {QStringLiteral("折旧方法"), QStringLiteral("zjff"), Control::Method, {}},
        {QStringLiteral("净残值率"), QStringLiteral("jczl"), Control::NewValue, {}},
    };
    return f;
}

const Field* fieldByCaption(const QString& caption) {
    // The caption is trimmed before the exact comparison, so a padded caption still matches; an
    // unknown caption gives nullptr, which validate reports as no field chosen.
    const QString c = Text::trim(caption);
    for (const Field& f : fields())
        if (f.caption == c) return &f;
    return nullptr;
}

namespace {
QString controlName(Control c) {
    // The names are widget objectNames; a Problem carries one so the form can focus the control
    // holding the bad value.
    switch (c) {
    case Control::NewValue:
        return QStringLiteral("EdtNewValue");
    case Control::Category:
        return QStringLiteral("EdtZcflValue");
    case Control::Date:
        return QStringLiteral("DTRqValue");
    case Control::List:
        return QStringLiteral("CmbValue");
    case Control::Method:
        return QStringLiteral("CmbZjffValue");
    }
    return {};
}

Problem problem(const Field& f, const QString& message, MsgIcon icon = MsgIcon::Information) {
    return Problem{message, controlName(f.control), QStringLiteral("提示"), icon};
}

QString emptyMessage(const Field& f) {
    return QStringLiteral("批量修改“%1”的值不能为空！").arg(f.caption);
}
} // namespace

std::optional<Problem> validate(const Field* field, const QString& valueIn) {
    // With no field, the problem points at the field chooser Cmbfield.
    if (!field) return Problem{QStringLiteral("请选择准备要修改的字段！"), QStringLiteral("Cmbfield")};
    const Field& f = *field;
    const QString v = Text::trim(valueIn);
    // These columns may never be emptied; other columns may, unless a later check refuses empty
    // text.
    static const QStringList required = {QStringLiteral("zcfl"), QStringLiteral("sybm"),
                                         QStringLiteral("bgry"), QStringLiteral("cfdd"),
                                         QStringLiteral("zcmc"), QStringLiteral("zjff")};
    if (required.contains(f.column) && v.isEmpty()) return problem(f, emptyMessage(f));
    // The purchase date must parse as a date, so unlike the production date it cannot be cleared.
    if (f.column == QLatin1String("gzrq") && !Clock::parseDate(v).isValid())
        return problem(f, QStringLiteral("批量修改“购置日期”的值不能为空或错误的日期格式！"));
    if (f.column == QLatin1String("zcsl") || f.column == QLatin1String("yjsynx")) {
        if (v.isEmpty()) return problem(f, emptyMessage(f));
        // A sign is read here and refused below in the card's words.
        if (!FieldCheck::readWhole(v, nullptr, FieldCheck::Sign::Any))
            return problem(f, QStringLiteral("批量修改“%1”的值不是整数型！").arg(f.caption),
                           MsgIcon::Warning);
    }
    // Unit price and salvage rate must be money text, and the salvage rate is also checked as a
    // rate, using the refusal text FieldCheck gives.
    if (f.column == QLatin1String("dj") || f.column == QLatin1String("jczl")) {
        if (v.isEmpty()) return problem(f, emptyMessage(f));
        if (!FieldCheck::isMoneyText(v))
            return problem(f, QStringLiteral("批量修改“%1”的值不是货币型！").arg(f.caption),
                           MsgIcon::Warning);
        if (f.column == QLatin1String("jczl"))
            if (const QString refusal = FieldCheck::rateRefusal(v, f.caption); !refusal.isEmpty())
                return problem(f, refusal, MsgIcon::Warning);
    }
    // An empty date clears the column; text that is no real date is refused.
    if (f.control == Control::Date && !FieldCheck::isDateText(v))
        return problem(f, FieldCheck::dateRefusal(f.caption), MsgIcon::Warning);
    // Any single quote is refused, with wording that names the depreciation method box or the
    // category box when the value came from one of them.
    if (CountSubStr(v, QStringLiteral("'")) > 0) {
        QString message = QStringLiteral("修改栏内数值里不能出现引号！");
        if (f.control == Control::Method)
            message = QStringLiteral("折旧方法修改栏数值里不能出现引号！");
        else if (f.control == Control::Category)
            message = QStringLiteral("资产分类修改栏数值里不能出现引号！");
        return Problem{message, controlName(f.control), QStringLiteral("修改失败"), MsgIcon::Warning};
    }
    // What the card refuses, the batch refuses too, with the card's words: a
    // quantity below 1 and a useful life of 0 or below (no minus sign can be
    // typed into either on the card).
    if (f.column == QLatin1String("zcsl") && v.toInt() < 1)
        return Problem{QStringLiteral("资产数量不能小于1！"), controlName(f.control), QStringLiteral("提醒")};
    // Example: a quantity of " -3 " is trimmed to "-3", accepted by readWhole and refused just
    // above as below 1. A life of "0" is refused here, and "-2" on the next check.
    if (f.column == QLatin1String("yjsynx") && v.toInt() == 0)
        return Problem{QStringLiteral("使用年限不能为0！"), controlName(f.control), QStringLiteral("提醒")};
    if (f.column == QLatin1String("yjsynx") && v.toInt() < 0)
        return Problem{QStringLiteral("使用年限不能小于0！"), controlName(f.control), QStringLiteral("提醒")};
    // The depreciation method must exactly match one of the known methods after trimming.
    if (f.column == QLatin1String("zjff") && !AssetFilter::depreciationMethods().contains(v))
        return problem(f, QStringLiteral("所填写的折旧方法不存在，请在下拉列表中选取！"), MsgIcon::Warning);
    return std::nullopt;
}

std::optional<FieldCheck::Keys> keysOf(const Field& f) {
    // Quantity and life take digits only, price and rate take digits and a point, and other fields
    // have no key set.
    if (f.column == QLatin1String("zcsl") || f.column == QLatin1String("yjsynx"))
        return FieldCheck::Keys::Digits;
    if (f.column == QLatin1String("dj") || f.column == QLatin1String("jczl"))
        return FieldCheck::Keys::DigitsAndPoint;
    return std::nullopt;
}

namespace {
// A value validate() accepted.
Money typedAmount(const QString& v) {
    // readAmount's result is not checked because the text already passed validate's money check.
    Money m;
    FieldCheck::readAmount(v, &m);
    return m;
}

struct Row {
    qint64 quantity;
    Money price;
    Money depreciation;
};

// The quantity, unit price and accumulated depreciation an asset gets.
Row newValues(const Field& f, const QString& v, const QSqlQuery& stored) {
    // The query's columns are zcsl, dj and ljzj in that order. The typed value replaces only the
    // column being edited, and accumulated depreciation always stays as stored. Example: setting
    // zcsl to 5 on an asset stored with 2, 100.00 and 30.00 gives 5, 100.00 and 30.00.
    return {f.column == QLatin1String("zcsl") ? v.toLongLong() : stored.value(0).toLongLong(),
            f.column == QLatin1String("dj") ? typedAmount(v) : Money::fromDb(stored.value(1)),
            Money::fromDb(stored.value(2))};
}

bool recomputes(const Field& f) {
    // Only these two columns feed the cost and net value, so only they need recomputing per asset.
    return f.column == QLatin1String("zcsl") || f.column == QLatin1String("dj");
}
} // namespace

std::optional<Problem> checkValues(const QStringList& codes, const Field& f, const QString& valueIn) {
    // Other fields change nothing derived, so there is nothing to check per asset.
    if (!recomputes(f)) return std::nullopt;
    const QString v = Text::trim(valueIn);
    // Runs outside any transaction, reading each asset as it stands now.
    for (const QString& code : codes) {
        QSqlQuery row =
            Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zcsl, dj, ljzj FROM zcinfo WHERE zcbh=?"), {code});
        // A code with no asset row is skipped, just as apply skips it.
        if (!row.next()) continue;
        const Row r = newValues(f, v, row);
        AssetSave::Values values;
        if (const auto o = AssetSave::computeValues(r.quantity, r.price, r.depreciation, &values);
            o != AssetSave::Overflow::None) {
            // The overflow message is prefixed with the asset code and pointed at the value
            // control, so the user sees which asset the value would overflow.
            Problem p = AssetSave::overflowProblem(o);
            p.message = QStringLiteral("资产〖%1〗的%2").arg(code, p.message);
            p.control = controlName(f.control);
            return p;
        }
    }
    return std::nullopt;
}

QString question(const Field& f, const QString& valueIn, int n) {
    const QString v = Text::trim(valueIn);
    // An emptied production date gets its own wording, while other emptied fields share the next
    // message; n is the count of assets shown in the question.
    if (f.column == QLatin1String("ccrq") && v.isEmpty())
        return QStringLiteral("确实要将选中的这 %1 条资产的“%2”的值批量修改空值吗？").arg(n).arg(f.caption);
    if (v.isEmpty())
        return QStringLiteral("确实要将选中的这 %1 条资产的“%2”的值批量修改成空值吗？").arg(n).arg(f.caption);
    return QStringLiteral("确实要将选中的这 %1 条资产的“%2”的值批量\r\r修改成：%3 吗？")
        .arg(n)
        .arg(f.caption, v);
}

void apply(const QStringList& codes, const Field& f, const QString& valueIn) {
    const QString v = Text::trim(valueIn);
    QString error;
    // All assets are updated in one transaction. A DbError thrown inside makes transaction return
    // false with its message, which is thrown again at the end, so the caller sees a single error.
    const bool ok = DM->transaction(
        [&] {
            QSqlDatabase db = DM->ADOC1();
            for (const QString& code : codes) {
                if (recomputes(f)) {
                    // The stored values are read again inside the transaction rather than reused
                    // from checkValues.
                    QSqlQuery row = Sql::exec(
                        db, QStringLiteral("SELECT zcsl, dj, ljzj FROM zcinfo WHERE zcbh=?"), {code});
                    if (!row.next()) continue;
                    const Row r = newValues(f, v, row);
                    AssetSave::Values values;
                    // checkValues() refused this before; a row changed since
                    // rolls everything back instead of storing a wrapped value.
                    if (const auto o = AssetSave::computeValues(r.quantity, r.price, r.depreciation, &values);
                        o != AssetSave::Overflow::None)
                        throw DbError(QStringLiteral("资产〖%1〗的%2")
                                          .arg(code, AssetSave::overflowProblem(o).message));
                    // ljzj is not written, so accumulated depreciation is kept, while cost (yz)
                    // and net value (jz) come from computeValues.
                    Sql::exec(db, QStringLiteral("UPDATE zcinfo SET zcsl=?, dj=?, yz=?, jz=? WHERE zcbh=?"),
                              {r.quantity, r.price.toDb(), values.cost.toDb(), values.net.toDb(), code});
                    continue;
                }
                QVariant value = v;
                // The trimmed text is converted to what the column stores: whole years for life, a
                // money amount in its database form for the salvage rate, or the text Clock gives
                // for the parsed date; other fields store the text itself.
                if (f.column == QLatin1String("yjsynx"))
                    value = v.toInt();
                else if (f.column == QLatin1String("jczl"))
                    value = typedAmount(v).toDb();
                else if (f.control == Control::Date)
                    value = Clock::dateText(Clock::parseDate(v));
                // A column name cannot be bound as a value, so it goes through Sql::ident; it
                // always comes from the fixed field table.
                Sql::exec(db, QStringLiteral("UPDATE zcinfo SET %1=? WHERE zcbh=?").arg(Sql::ident(f.column)),
                          {value, code});
            }
        },
        &error);
    if (!ok) throw DbError(error);
}

} // namespace AssetBatchEdit
