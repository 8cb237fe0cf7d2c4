#include "disposal.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"
#include "recordno.h"

namespace Disposal {

namespace {
const RecordNo::Kind& number() {
    return RecordNo::kind(QStringLiteral("QL"));
}

const QString InsertRecord =
    QStringLiteral("INSERT INTO zc_ql (ql_id, zcbh, qlrq, qlfs, qlr, pzr, bz) VALUES (?,?,?,?,?,?,?)");

// The archive copy: every column of the card but `id`, values and types as
// stored, selected by the condition given.
QString archiveSql(const QString& where) {
    QStringList columns;
    for (const Schema::Column& c : Schema::assetColumns())
        columns << Sql::ident(c.name);
    const QString list = columns.join(QLatin1Char(','));
    return QStringLiteral("INSERT INTO qlzcinfo (%1) SELECT %1 FROM zcinfo WHERE %2").arg(list, where);
}

QVariantList recordValues(const QString& no, const QString& code, const Entry& e) {
    return {no,
            code,
            Clock::dateText(e.date),
            Text::trim(e.qlfs),
            Text::trim(e.qlr),
            Text::trim(e.pzr),
            Text::trim(e.bz)};
}
} // namespace

std::optional<EntryProblem> validate(const Entry& e) {
    if (Text::trim(e.qlfs).isEmpty())
        return EntryProblem{QStringLiteral("请填写清理方式！"), QStringLiteral("Cmbqlfs")};
    if (Text::trim(e.qlr).isEmpty())
        return EntryProblem{QStringLiteral("请填写清理人！"), QStringLiteral("Edtqlr")};
    return std::nullopt;
}

qint64 openLoans(const QString& zcbh) {
    return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_jc WHERE zcbh=?"), {zcbh});
}

QString currentOnLoanMessage(const QString& zcbh, const QString& zcmc) {
    return QStringLiteral("该资产(编号：“%1”，名称：“%2”)借出过，暂时不能被清理！").arg(zcbh, zcmc);
}

QString selectedOnLoanMessage(const QString& zcbh, const QString& zcmc) {
    return QStringLiteral("所选中的资产中有“编号：%1”、“名称：%2”借出过，\n\n暂时不能被清理！请另选。。。")
        .arg(zcbh, zcmc);
}

SaveOutcome disposeOne(qint64 assetId, const QString& zcbh, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        const QVariant code =
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT zcbh FROM zcinfo WHERE id=?"), {assetId});
        if (!code.isValid()) throw MovementRefused(cardGoneMessage(zcbh));
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        Sql::exec(DM->ADOC1(), InsertRecord, recordValues(out.number, code.toString(), e));
        out.id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        ExpectOneCard(Sql::affected(Sql::exec(DM->ADOC1(), archiveSql(QStringLiteral("id=?")), {assetId})),
                      code.toString());
        ExpectOneCard(
            Sql::affected(Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zcinfo WHERE id=?"), {assetId})),
            code.toString());
        out.cardChanged = true;
    });
    return out;
}

SaveOutcome disposeBatch(const QList<Basket::Row>& ticked, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        const QString archive = archiveSql(QStringLiteral("zcbh=? AND zcmc=?"));
        for (const Basket::Row& r : ticked) {
            const QString code = r.value(QStringLiteral("zcbh"));
            const QVariantList card{code, r.value(QStringLiteral("zcmc"))};
            Sql::exec(DM->ADOC1(), InsertRecord, recordValues(out.number, code, e));
            ExpectOneCard(Sql::affected(Sql::exec(DM->ADOC1(), archive, card)), code);
            ExpectOneCard(
                Sql::affected(Sql::exec(DM->ADOC1(),
                                        QStringLiteral("DELETE FROM zcinfo WHERE zcbh=? AND zcmc=?"), card)),
                code);
        }
        out.cardChanged = !ticked.isEmpty();
    });
    return out;
}

QString voucherSql() {
    return QStringLiteral("SELECT zc_ql.*, qlzcinfo.zcmc, qlzcinfo.ggxh, qlzcinfo.syqk, qlzcinfo.sybm, "
                          "qlzcinfo.cfdd, qlzcinfo.bgry FROM zc_ql, qlzcinfo "
                          "WHERE zc_ql.id=? AND zc_ql.zcbh=qlzcinfo.zcbh");
}

} // namespace Disposal
