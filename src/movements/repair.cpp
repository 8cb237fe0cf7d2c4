/*
 * Validates, writes and reads repair records in zc_wx, and supplies the statements of the repair
 * list and voucher. validate is checked before insert or modify. Both build the row with values(),
 * which trims the texts and converts the cost text to stored money. Both run inside
 * RunMovementSave, whose return becomes the outcome's refusal. load converts the stored cost back
 * into plain decimal text for the entry box.
 */
#include "repair.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"

namespace Repair {

namespace {
// The cost as stored: an empty text is 0.
Money cost(const Entry& e) {
    Money m;
    // The success flag is ignored, so an empty or unreadable text leaves m as constructed.
    FieldCheck::readAmount(e.wxfy, &m);
    return m;
}

QVariantList values(const Entry& e) {
    // The order matches the INSERT columns after zcbh and the UPDATE placeholders before id.
    return {Clock::dateText(e.date), Text::trim(e.xlyy), Text::trim(e.wxqk), cost(e).toDb(),
            Text::trim(e.pjsm),      Text::trim(e.pzr),  Text::trim(e.bz)};
}
} // namespace

std::optional<EntryProblem> validate(const Entry& e) {
    if (Text::trim(e.xlyy).isEmpty())
        return EntryProblem{QStringLiteral("请填写修理原因！"), QStringLiteral("Edtxlyy")};
    const QString t = Text::trim(e.wxfy);
    // An empty cost passes. A refusal is mapped to one of two repair messages: the amount is
    // negative, or the text is not money.
    if (const QString refusal = FieldCheck::amountRefusal(t); !t.isEmpty() && !refusal.isEmpty())
        return EntryProblem{refusal == FieldCheck::NegativeAmountMessage
                                ? QStringLiteral("维修费用不能为负数！请检查。")
                                : QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。"),
                            QStringLiteral("Edtwxfy"), MsgIcon::Error};
    return std::nullopt;
}

SaveOutcome insert(const QString& zcbh, const Entry& e) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_wx (zcbh, xlrq, xlyy, wxqk, wxfy, pjsm, pzr, bz) "
                                 "VALUES (?,?,?,?,?,?,?,?)"),
                  QVariantList{Text::trim(zcbh)} + values(e));
        // SQLite's last_insert_rowid gives the id of the row just inserted on that connection.
        out.id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    });
    return out;
}

SaveOutcome modify(qint64 recordId, const Entry& e) {
    SaveOutcome out;
    out.id = recordId;
    out.refusal = RunMovementSave([&] {
        const QSqlQuery q = Sql::exec(
            DM->ADOC1(),
            QStringLiteral("UPDATE zc_wx SET xlrq=?, xlyy=?, wxqk=?, wxfy=?, pjsm=?, pzr=?, bz=? WHERE id=?"),
            values(e) + QVariantList{recordId});
        // Zero rows updated means the record is gone. The throw inside the save becomes
        // out.refusal rather than escaping.
        if (Sql::affected(q) != 1) throw MovementRefused(QStringLiteral("该维修记录已不存在，未能保存！"));
    });
    return out;
}

RowValues load(qint64 recordId) {
    RowValues r =
        ReadRow(QStringLiteral("SELECT zc_wx.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.syqk "
                               "FROM zc_wx LEFT JOIN zcinfo ON zcinfo.zcbh=zc_wx.zcbh WHERE zc_wx.id=?"),
                {recordId});
    // The stored integer unit count is re-read as Money and written back as plain text. An empty
    // row, meaning the record was not found, is returned untouched.
    if (!r.isEmpty())
        r.insert(QStringLiteral("wxfy"),
                 Money::fromUnits(r.value(QStringLiteral("wxfy")).toLongLong()).toPlainText());
    return r;
}

QString listSelect() {
    return QStringLiteral(
        "SELECT zc_wx.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.syqk FROM zc_wx, zcinfo "
        "WHERE zc_wx.zcbh=zcinfo.zcbh");
}

QString listOrderField() {
    return QStringLiteral("id");
}

QString voucherSql() {
    return QStringLiteral(
        "SELECT zc_wx.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.syqk FROM zc_wx, zcinfo "
        "WHERE zc_wx.id=? AND zc_wx.zcbh=zcinfo.zcbh");
}

} // namespace Repair
