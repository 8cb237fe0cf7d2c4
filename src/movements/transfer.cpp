/*
 * Saves transfer records in zc_db, moves the asset's zcinfo card to the new department, location
 * and custodian, and reads the records back. Each save runs its statements inside RunMovementSave.
 * insertOne and insertBatch take a number through BumpRecordNo, write the record with the before
 * values, then update the card. modify rewrites the record and touches the card only when isNewest
 * finds the record is the asset's latest transfer. newValues gives the three after values in the
 * order every card UPDATE expects.
 */
#include "transfer.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "recordno.h"

namespace Transfer {

namespace {
// All saves draw from the DB number kind; the form proposes its number from the same kind.
const RecordNo::Kind& number() {
    return RecordNo::kind(QStringLiteral("DB"));
}

// Used by both inserts. The twelve placeholders are the number, code and date; then before/after
// pairs for department, location and custodian; then 调拨人, 批准人 and 备注.
const QString InsertRecord = QStringLiteral(
    "INSERT INTO zc_db (db_id, zcbh, dbrq, dcbm, drbm, ycfdd, xcfdd, ybgry, xbgry, dbr, pzr, bz) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");

// The values written after the asset's code and its values before.
QVariantList newValues(const Entry& e) {
    // The order is department, location, custodian. It is read as after[0..2] in the inserts and
    // forms the first three placeholders of each card UPDATE.
    return {Text::trim(e.drbm), Text::trim(e.xcfdd), Text::trim(e.xbgry)};
}

qint64 lastId() {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}
} // namespace

std::optional<EntryProblem> validate(const Entry& e) {
    const struct {
        const QString& text;
        const char* message;
        const char* control;
    } required[] = {{e.drbm, "请填写调入部门！", "Edtdrbm"},
                    {e.xcfdd, "请填写现存放地点！", "Cmbxcfdd"},
                    {e.xbgry, "请填写现保管人员！", "Cmbxbgry"},
                    {e.dbr, "请填写调拨人！", "Edtdbr"}};
    // Entries are checked in array order, so the first empty one decides the message and the
    // control to focus.
    for (const auto& r : required)
        if (Text::trim(r.text).isEmpty())
            return EntryProblem{QString::fromUtf8(r.message), QString::fromLatin1(r.control)};
    return std::nullopt;
}

SaveOutcome insertOne(qint64 assetId, const QString& zcbh, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        // The before values come from the card as stored at save time, not from the form's
        // read-only boxes.
        const RowValues card =
            ReadRow(QStringLiteral("SELECT zcbh, sybm, cfdd, bgry FROM zcinfo WHERE id=?"), {assetId});
        if (card.isEmpty()) throw MovementRefused(cardGoneMessage(zcbh));
        // The code written is the card's own; the zcbh argument only names the asset in the
        // refusal.
        const QString code = card.value(QStringLiteral("zcbh"));
        // A number is taken only after the card is known to exist.
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        const QVariantList after = newValues(e);
        Sql::exec(DM->ADOC1(), InsertRecord,
                  {out.number, code, Clock::dateText(e.date), Text::trim(card.value(QStringLiteral("sybm"))),
                   after[0], Text::trim(card.value(QStringLiteral("cfdd"))), after[1],
                   Text::trim(card.value(QStringLiteral("bgry"))), after[2], Text::trim(e.dbr),
                   Text::trim(e.pzr), Text::trim(e.bz)});
        out.id = lastId();
        // The card is matched by id, and the affected-row count goes to ExpectOneCard.
        const QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET sybm=?, cfdd=?, bgry=? WHERE id=?"),
                      after + QVariantList{assetId});
        ExpectOneCard(Sql::affected(q), code);
        out.cardChanged = true;
    });
    return out;
}

SaveOutcome modify(qint64 recordId, const Entry& e) {
    SaveOutcome out;
    out.id = recordId;
    out.refusal = RunMovementSave([&] {
        const RowValues record =
            ReadRow(QStringLiteral("SELECT zcbh, db_id FROM zc_db WHERE id=?"), {recordId});
        if (record.isEmpty()) throw MovementRefused(QStringLiteral("该调拨记录已不存在，未能保存！"));
        const QString code = record.value(QStringLiteral("zcbh"));
        out.number = record.value(QStringLiteral("db_id"));
        const QVariantList after = newValues(e);
        Sql::exec(DM->ADOC1(),
                  QStringLiteral(
                      "UPDATE zc_db SET dbrq=?, drbm=?, xcfdd=?, xbgry=?, dbr=?, pzr=?, bz=? WHERE id=?"),
                  QVariantList{Clock::dateText(e.date)} + after +
                      QVariantList{Text::trim(e.dbr), Text::trim(e.pzr), Text::trim(e.bz), recordId});
        // For an older record the record update stays and the card is left as it is.
        if (!isNewest(recordId)) return;
        const QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET sybm=?, cfdd=?, bgry=? WHERE zcbh=?"),
                      after + QVariantList{code});
        ExpectOneCard(Sql::affected(q), code);
        out.cardChanged = true;
    });
    return out;
}

SaveOutcome insertBatch(const QList<Basket::Row>& ticked, const Entry& e, const QString& proposedNumber) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        // One number serves the whole batch, taken once before the loop, even when nothing is
        // ticked.
        out.number = BumpRecordNo(number(), proposedNumber, e.date);
        const QVariantList after = newValues(e);
        const QString date = Clock::dateText(e.date);
        for (const Basket::Row& r : ticked) {
            const QString code = r.value(QStringLiteral("zcbh"));
            // The before values come from the basket row itself rather than from a fresh read of
            // the card.
            Sql::exec(DM->ADOC1(), InsertRecord,
                      {out.number, code, date, r.value(QStringLiteral("dcbm")), after[0],
                       r.value(QStringLiteral("ycfdd")), after[1], r.value(QStringLiteral("ybgry")), after[2],
                       Text::trim(e.dbr), Text::trim(e.pzr), Text::trim(e.bz)});
            const QSqlQuery q =
                Sql::exec(DM->ADOC1(),
                          QStringLiteral("UPDATE zcinfo SET sybm=?, cfdd=?, bgry=? WHERE zcbh=? AND zcmc=?"),
                          after + QVariantList{code, r.value(QStringLiteral("zcmc"))});
            ExpectOneCard(Sql::affected(q), code);
        }
        out.cardChanged = !ticked.isEmpty();
    });
    return out;
}

bool isNewest(qint64 recordId) {
    // True only when the id exists and is the highest id among zc_db rows with the same zcbh. An
    // unknown id gives false.
    return Sql::exists(
        DM->ADOC1(),
        QStringLiteral("SELECT 1 FROM zc_db r WHERE r.id=? AND r.id=(SELECT max(n.id) FROM zc_db n "
                       "WHERE n.zcbh=r.zcbh)"),
        {recordId});
}

RowValues load(qint64 recordId) {
    return ReadRow(QStringLiteral("SELECT zc_db.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.syqk FROM zc_db "
                                  "LEFT JOIN zcinfo ON zcinfo.zcbh=zc_db.zcbh WHERE zc_db.id=?"),
                   {recordId});
}

QString listSelect() {
    return QStringLiteral("SELECT zc_db.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.syqk FROM zc_db, zcinfo "
                          "WHERE zc_db.zcbh=zcinfo.zcbh");
}

QString listOrderField() {
    return QStringLiteral("db_id");
}

QString voucherSql() {
    return QStringLiteral("SELECT zc_db.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.syqk FROM zc_db, zcinfo "
                          "WHERE zc_db.id=? AND zc_db.zcbh=zcinfo.zcbh");
}

} // namespace Transfer
