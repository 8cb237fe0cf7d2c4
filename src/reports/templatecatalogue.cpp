/*
 * Builds what the designer knows of a template: templateCatalogue copies the registry's sources
 * and filled-memo names and gives each field a caption, taken from a map that fieldCaptions
 * assembles from the schema layouts, a fixed table and the zdsz table. The lookups on the result
 * compare names case-insensitively, and source("") stands for the first source.
 */
#include "reports/templatecatalogue.h"

#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "reports/templateregistry.h"

#include <QHash>

namespace {

// Captions of the fields the templates bind: the asset grid's titles (with
// the custom columns under the names the user gave them), and the titles of
// the other lists.
QHash<QString, QString> fieldCaptions() {
    QHash<QString, QString> c;
    // Layout columns come first, and the first caption seen for a field wins. The fixed table
    // below only fills fields that are still missing, so it never overrides a layout title.
    for (const QString& key : Schema::layoutKeys())
        for (const Schema::LayoutColumn& col : Schema::layoutColumns(key))
            if (!c.contains(col.field)) c.insert(col.field, col.caption);
    const std::pair<const char*, const char*> more[] = {
        {"ygbh", "编号"},          {"ygxm", "姓名"},          {"xb", "性别"},        {"bmmc", "工作部门"},
        {"lysj", "录用时间"},      {"sfzh", "身份证号"},      {"lxdh", "联系电话"},  {"sj", "手机"},
        {"lxdz", "联系地址"},      {"sflz", "是否离职"},      {"lzsj", "离职时间"},  {"fzcbh", "主资产编号"},
        {"szcbh", "附属资产编号"}, {"szcmc", "附属资产名称"}, {"sggxh", "规格型号"}, {"sjldw", "计量单位"},
        {"sdj", "单价"},           {"ssl", "数量"},           {"szje", "总金额"},    {"sdjrq", "登记日期"},
        {"sbz", "备注"},           {"jcbm", "借出部门"},      {"id", "序号"}};
    for (const auto& [f, caption] : more)
        if (!c.contains(QLatin1String(f))) c.insert(QLatin1String(f), QString::fromUtf8(caption));
    // Every zdsz row with a non-empty new_name replaces whatever caption came before, layout or
    // fixed. A DbError thrown anywhere in this function is caught by templateCatalogue.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select zd, new_name from zdsz"));
    while (q.next())
        if (!q.value(1).toString().isEmpty()) c.insert(q.value(0).toString(), q.value(1).toString());
    return c;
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
    // An empty name picks the first source, the one used by a band that names none.
    if (name.isEmpty()) return &sources.front();
    for (const CatalogueSource& s : sources)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

TemplateCatalogue templateCatalogue(const QString& name) {
    TemplateCatalogue c;
    const TemplateRegistry::Catalogue* registered = TemplateRegistry::catalogue(name);
    // An unregistered template gets an empty catalogue, with no sources and no filled memos.
    if (!registered) return c;
    QHash<QString, QString> captions;
    try {
        // On a database error, captions stays empty and each field below falls back to its own
        // name.
        captions = fieldCaptions();
    } catch (const DbError&) {
        // Without the custom captions the fields still show by name.
    }
    for (const TemplateRegistry::Source& s : registered->sources) {
        CatalogueSource source{s.name, {}};
        for (const QString& f : s.fields)
            source.fields.append({f, captions.value(f, f)});
        c.sources.append(source);
    }
    c.filledMemos = registered->memos;
    return c;
}
