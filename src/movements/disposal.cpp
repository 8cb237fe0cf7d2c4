/*
 * Disposes of assets, restores them, and deletes disposal records. Each disposal writes a numbered
 * `zc_ql` record, copies the card row from `zcinfo` into `qlzcinfo` with one INSERT … SELECT built
 * from the schema's column list, then deletes the card. Restore runs the same copy the other way,
 * under a new code when the old one is taken, and then drops the archive row and the record. The
 * writes of disposeOne, disposeBatch and restore run inside RunMovementSave, and a MovementRefused
 * thrown inside becomes the outcome's `refusal`.
 */
#include "disposal.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"
#include "recordno.h"
#include "register/assetrules.h"

namespace Disposal {

namespace {
// The record-number kind that disposeOne and disposeBatch both bump for the `ql_id` of their
// records.
const RecordNo::Kind& number() {
    return RecordNo::kind(QStringLiteral("QL"));
}

// Its seven placeholders are filled by recordValues in this column order.
const QString InsertRecord =
    QStringLiteral("INSERT INTO zc_ql (ql_id, zcbh, qlrq, qlfs, qlr, pzr, bz) VALUES (?,?,?,?,?,?,?)");

// The card's columns but `id`, quoted, joined with commas; `except` left out.
QString cardColumnList(const QString& except = {}) {
    QStringList columns;
    for (const Schema::Column& c : Schema::assetColumns())
        if (c.name != except) columns << Sql::ident(c.name);
    // archiveSql and restoreSql use the same list for target and source, so columns line up
    // position by position.
    return columns.join(QLatin1Char(','));
}

// The archive copy: every column of the card but `id`, values and types as
// stored, selected by the condition given.
QString archiveSql(const QString& where) {
    // `%1` appears twice, so the target and source lists are the same text. `where` is raw SQL
    // whose placeholders the caller binds, e.g. "id=?" with the asset id.
    return QStringLiteral("INSERT INTO qlzcinfo (%1) SELECT %1 FROM zcinfo WHERE %2")
        .arg(cardColumnList(), where);
}

// The way back: the archived card with the code given, every other column
// as archived.
QString restoreSql() {
    // `zcbh` is left out of the list so it can be put first and bound separately: the restored
    // card may get a different code from the archived one.
    const QString rest = cardColumnList(QStringLiteral("zcbh"));
    // Bound as {code to register under, archived code}, e.g. {"A2","A1"} when "A1" was taken
    // meanwhile, or {"A1","A1"} otherwise.
    return QStringLiteral("INSERT INTO zcinfo (zcbh,%1) SELECT ?,%1 FROM qlzcinfo WHERE zcbh=?").arg(rest);
}

// The refusal restore gives when the copy back does not insert exactly one row.
QString archiveGoneMessage(const QString& zcbh) {
    return QStringLiteral("已清理资产“%1”的资料已不存在，未能恢复！").arg(zcbh);
}

// The order follows InsertRecord: number, code, date as text, then the four trimmed texts.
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

// Fields are checked after trimming, so a blank-only 清理方式 or 清理人 counts as empty; the second value
// is the control name given with the message.
std::optional<EntryProblem> validate(const Entry& e) {
    if (Text::trim(e.qlfs).isEmpty())
        return EntryProblem{QStringLiteral("请填写清理方式！"), QStringLiteral("Cmbqlfs")};
    if (Text::trim(e.qlr).isEmpty())
        return EntryProblem{QStringLiteral("请填写清理人！"), QStringLiteral("Edtqlr")};
    return std::nullopt;
}

// Counts `zc_jc` rows with the code as given, untrimmed.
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

// The card is looked up by `id` first so a vanished card refuses before a number is taken. The
// code read from the card, not the `zcbh` argument, is the one written into the record; the
// argument only fills the message.
SaveOutcome disposeOne(qint64 assetId, const QString& zcbh, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        const QVariant code =
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT zcbh FROM zcinfo WHERE id=?"), {assetId});
        if (!code.isValid()) throw MovementRefused(cardGoneMessage(zcbh));
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        Sql::exec(DM->ADOC1(), InsertRecord, recordValues(out.number, code.toString(), e));
        // This must come right after the record insert: the archive insert that follows would
        // change last_insert_rowid.
        out.id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        // Archiving must precede the delete because the copy selects from `zcinfo`. ExpectOneCard
        // receives each affected count.
        ExpectOneCard(Sql::affected(Sql::exec(DM->ADOC1(), archiveSql(QStringLiteral("id=?")), {assetId})),
                      code.toString());
        ExpectOneCard(
            Sql::affected(Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zcinfo WHERE id=?"), {assetId})),
            code.toString());
        out.cardChanged = true;
    });
    return out;
}

// One number is bumped and shared by every row's record. Cards are matched by code and name, not
// by `id`. `out.id` is left unset.
SaveOutcome disposeBatch(const QList<Basket::Row>& ticked, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        // Built once outside the loop; each row binds its own {code, name}.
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
        // An empty `ticked` leaves `cardChanged` false.
        out.cardChanged = !ticked.isEmpty();
    });
    return out;
}

// Inner join on the code: a record whose archived card is missing returns no row.
QString voucherSql() {
    return QStringLiteral("SELECT zc_ql.*, qlzcinfo.zcmc, qlzcinfo.ggxh, qlzcinfo.syqk, qlzcinfo.sybm, "
                          "qlzcinfo.cfdd, qlzcinfo.bgry FROM zc_ql, qlzcinfo "
                          "WHERE zc_ql.id=? AND zc_ql.zcbh=qlzcinfo.zcbh");
}

QString listSelect() {
    return QStringLiteral("SELECT zc_ql.*, qlzcinfo.zcmc, qlzcinfo.ggxh, qlzcinfo.syqk, qlzcinfo.sybm, "
                          "qlzcinfo.cfdd, qlzcinfo.bgry FROM zc_ql, qlzcinfo WHERE zc_ql.zcbh=qlzcinfo.zcbh");
}

QString listOrderField() {
    return QStringLiteral("ql_id");
}

// Runs no transaction of its own. The archive is deleted by code alone, so every archived card
// under that code goes, while the record is matched by both code and `id`.
void deleteRecord(qint64 recordId, const QString& zcbh) {
    QSqlDatabase db = DM->ADOC1();
    Sql::exec(db, QStringLiteral("DELETE FROM qlzcinfo WHERE zcbh=?"), {zcbh});
    Sql::exec(db, QStringLiteral("DELETE FROM zc_ql WHERE zcbh=? AND id=?"), {zcbh, recordId});
    // A code given to a new asset since keeps that asset's pictures.
    Sql::exec(
        db,
        QStringLiteral("DELETE FROM zctp WHERE zcbh=? AND NOT EXISTS (SELECT 1 FROM zcinfo WHERE zcbh=?)"),
        {zcbh, zcbh});
}

// The copy must affect exactly one row and the record delete must match code, number and `id`, or
// it refuses. `renumbered` is called before the copy, so it hears the new code even when a later
// step refuses.
RestoreOutcome restore(qint64 recordId, const QString& zcbh, const QString& qlId,
                       const std::function<void(const QString& newCode)>& renumbered) {
    RestoreOutcome out;
    out.refusal = RunMovementSave([&] {
        QSqlDatabase db = DM->ADOC1();
        out.zcbh = zcbh;
        out.renumbered = AssetRules::inRegister(zcbh);
        // The rule passes by every code held in the register or by an
        // archived card, this one's included.
        if (out.renumbered) {
            // NextAssetCode is asked only when the old code is taken; otherwise `out.zcbh` stays
            // the archived code.
            out.zcbh = AssetRules::NextAssetCode();
            if (renumbered) renumbered(out.zcbh);
        }
        if (Sql::affected(Sql::exec(db, restoreSql(), {out.zcbh, zcbh})) != 1)
            throw MovementRefused(archiveGoneMessage(zcbh));
        // Runs only after the copy succeeded, and its affected count is not checked.
        Sql::exec(db, QStringLiteral("DELETE FROM qlzcinfo WHERE zcbh=?"), {zcbh});
        // Matching on all three keys refuses when the record was deleted or changed since it was
        // shown.
        if (Sql::affected(Sql::exec(db, QStringLiteral("DELETE FROM zc_ql WHERE zcbh=? AND ql_id=? AND id=?"),
                                    {zcbh, qlId, recordId})) != 1)
            throw MovementRefused(QStringLiteral("该资产清理记录已不存在，未能恢复！"));
    });
    return out;
}

} // namespace Disposal
