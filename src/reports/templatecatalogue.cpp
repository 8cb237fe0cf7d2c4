#include "reports/templatecatalogue.h"

#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"

namespace {

const QString DataSet1 = QStringLiteral("RMDBDataSet1");

QList<CatalogueField> fields(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<CatalogueField> out;
    for (const auto& [f, c] : list)
        out.append({QString::fromLatin1(f), QString::fromUtf8(c)});
    return out;
}

QList<CatalogueField> staffFields() {
    return fields({{"ygbh", "编号"},
                   {"ygxm", "姓名"},
                   {"xb", "性别"},
                   {"bmmc", "工作部门"},
                   {"lysj", "录用时间"},
                   {"sfzh", "身份证号"},
                   {"lxdh", "联系电话"},
                   {"sj", "手机"},
                   {"lxdz", "联系地址"},
                   {"sflz", "是否离职"},
                   {"lzsj", "离职时间"},
                   {"bz", "备注"}});
}

QList<CatalogueField> equipmentFields() {
    return fields({{"fzcbh", "主资产编号"},
                   {"szcbh", "附属资产编号"},
                   {"szcmc", "附属资产名称"},
                   {"sggxh", "规格型号"},
                   {"sjldw", "计量单位"},
                   {"sdj", "单价"},
                   {"ssl", "数量"},
                   {"szje", "总金额"},
                   {"sdjrq", "登记日期"},
                   {"sbz", "备注"}});
}

} // namespace

bool TemplateCatalogue::hasField(const QString& sourceName, const QString& field) const {
    const CatalogueSource* s = source(sourceName);
    if (!s) return false;
    for (const CatalogueField& f : s->fields)
        if (f.field.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TemplateCatalogue::isFilledMemo(const QString& name) const {
    return filledMemos.contains(name, Qt::CaseInsensitive);
}

const CatalogueSource* TemplateCatalogue::source(const QString& name) const {
    if (sources.isEmpty()) return nullptr;
    if (name.isEmpty()) return &sources.front();
    for (const CatalogueSource& s : sources)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QList<CatalogueField> assetCatalogueFields() {
    QList<CatalogueField> out;
    for (const Schema::LayoutColumn& c : Schema::layoutColumns(QStringLiteral("zcinfo")))
        out.append({c.field, c.caption});
    // The custom columns under the captions the user gave them.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select zd, new_name from zdsz"));
    while (q.next()) {
        for (CatalogueField& f : out)
            if (f.field == q.value(0).toString() && !q.value(1).toString().isEmpty())
                f.caption = q.value(1).toString();
    }
    for (const Schema::Column& c : Schema::assetColumns()) {
        const bool listed =
            std::any_of(out.begin(), out.end(), [&](const CatalogueField& f) { return f.field == c.name; });
        if (!listed) out.append({c.name, c.name});
    }
    return out;
}

TemplateCatalogue templateCatalogue(const QString& name) {
    TemplateCatalogue c;
    if (name == QLatin1String("bgry")) {
        c.sources = {{DataSet1, staffFields()}};
        c.filledMemos = {QStringLiteral("Meo_Name"), QStringLiteral("Meo_hj")};
    } else if (name.startsWith(QLatin1String("zcfz_"))) {
        c.sources = {{DataSet1, assetCatalogueFields()}};
        c.filledMemos = {QStringLiteral("Meo_Name")};
    } else if (name.startsWith(QLatin1String("fszcsb_"))) {
        c.sources = {{DataSet1, equipmentFields()}};
        if (name == QLatin1String("fszcsb_barcode3")) c.filledMemos = {QStringLiteral("Meo_Name")};
    }
    return c;
}
