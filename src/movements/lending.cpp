/*
 * Loans of assets. checkEntry validates one entry, and validate and validateBatch differ only in
 * whether today's date is checked. newLoanRefusal, modifyRefusal and batchRowRefusal compare
 * quantities: the amount lent, the amount already out (sum of `jysl`) and the asset quantity.
 * insert and modify read quantities and write in the same RunMovementSave call, so the check and
 * the write see the same rows. values() builds the eight shared parameters for the INSERT and the
 * UPDATE.
 */
#include "lending.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "recordno.h"
#include "register/fieldchecks.h"

namespace Lending {

namespace {
// The control named in every planned-return-date problem.
const QString NhrqControl = QStringLiteral("DTnhrq");

// Order matches the INSERT columns after `zcbh` and the UPDATE's SET list. The quantity goes in as
// an int, and the planned date goes through plannedReturn, so bad text is stored as "".
QVariantList values(const Entry& e) {
    return {Clock::dateText(e.date),    Text::trim(e.jcr), Text::trim(e.jybm),    Text::trim(e.jyr),
            Text::trim(e.jysl).toInt(), Text::trim(e.pzr), plannedReturn(e.nhrq), Text::trim(e.bz)};
}

// coalesce makes an asset without loans give 0 instead of NULL.
qint64 openQuantityIn(const QString& zcbh) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT coalesce(sum(jysl),0) FROM zc_jc WHERE zcbh=?"),
                       {Text::trim(zcbh)})
        .toLongLong();
}

// The card's quantity, read inside the saving transaction.
qint64 cardQuantity(const QString& zcbh) {
    const RowValues card =
        ReadRow(QStringLiteral("SELECT zcsl FROM zcinfo WHERE zcbh=?"), {Text::trim(zcbh)});
    if (card.isEmpty()) throw MovementRefused(cardGoneMessage(Text::trim(zcbh)));
    return card.value(QStringLiteral("zcsl")).toLongLong();
}
} // namespace

QString plannedReturn(const QString& text) {
    const QDate d = Clock::parseDate(Text::trim(text));
    // Both an empty and an unparsable text give "".
    return d.isValid() ? Clock::dateText(d) : QString(QLatin1String(""));
}

namespace {
// Checks run in a fixed order and the first failure is returned: department, quantity empty, too
// long, zero, date text, then the date comparisons. A null `today` skips the today check.
std::optional<EntryProblem> checkEntry(const Entry& e, const QDate* today) {
    const auto problem = [](const QString& m, const QString& c, MsgIcon i = MsgIcon::Information) {
        return EntryProblem{m, c, i};
    };
    if (Text::trim(e.jybm).isEmpty())
        return problem(QStringLiteral("请填写借用部门！"), QStringLiteral("Edtjybm"));
    const QString n = Text::trim(e.jysl);
    if (n.isEmpty()) return problem(QStringLiteral("请填写借用数量！"), QStringLiteral("Edtjysl"));
    // wholeRefusal runs before toInt, so the zero test below sees text that has passed it.
    if (const QString refusal = FieldCheck::wholeRefusal(n, QuantityTooLong); !refusal.isEmpty())
        return problem(refusal, QStringLiteral("Edtjysl"), MsgIcon::Error);
    if (n.toInt() == 0) return problem(QStringLiteral("借用数量不能为0！"), QStringLiteral("Edtjysl"));
    // No planned return date is allowed; a text that is no real date is not.
    if (!FieldCheck::isDateText(e.nhrq))
        return EntryProblem{FieldCheck::dateRefusal(QStringLiteral("拟还日期")), NhrqControl, MsgIcon::Error,
                            QStringLiteral("提示")};
    const QDate planned = Clock::parseDate(Text::trim(e.nhrq));
    // isDateText accepted the text but it did not parse: the empty text, so no planned date is
    // checked further.
    if (!planned.isValid()) return std::nullopt;
    // Only a planned date before today is refused here; a planned date equal to today still meets
    // the lending-date check below.
    if (today && *today > planned)
        return EntryProblem{QStringLiteral("拟还日期不能小于当前日期！"), NhrqControl, MsgIcon::Information,
                            QStringLiteral("提醒")};
    // Equal to the lending date is refused as well as earlier.
    if (planned <= e.date)
        return EntryProblem{QStringLiteral("拟还日期不能小于和等于借出日期！"), NhrqControl,
                            MsgIcon::Information, QStringLiteral("提醒")};
    return std::nullopt;
}
} // namespace

std::optional<EntryProblem> validate(const Entry& e) {
    return checkEntry(e, nullptr);
}

std::optional<EntryProblem> validateBatch(const Entry& e, const QDate& today) {
    return checkEntry(e, &today);
}

// With nothing out, the basket quantity must cover `n`; otherwise `s + n`. Example: n=3, s=2, c=4
// gives 4 < 5, refused; c=5 passes.
std::optional<QString> batchRowRefusal(const QString& zcbh, const QString& zcmc, qint64 n, qint64 s,
                                       qint64 c) {
    if (s == 0 && c < n)
        return QStringLiteral("本次借用数量大于“%1”，“%2”的资产数量，不能借出！\r\r请取消选择或移除该资产！")
            .arg(zcbh, zcmc);
    if (s > 0 && c < s + n)
        return QStringLiteral(
                   "本次借用数量：%1，该资产未还数量：%2，两者之和已超过资产\r\r“%3”，“%4”的总资产数量：%5，"
                   "不能借出！\r\r请取消选择或移除该资产！")
            .arg(n)
            .arg(s)
            .arg(zcbh, zcmc)
            .arg(c);
    return std::nullopt;
}

// Reads no quantities; each code is trimmed and all rows share one number bumped once. `out.id` is
// left unset.
SaveOutcome insertBatch(const QStringList& codes, const Entry& e, const QString& number) {
    SaveOutcome out;
    out.refusal = RunMovementSave([&] {
        out.number = BumpRecordNo(RecordNo::kind(QStringLiteral("JC")), number, e.date);
        for (const QString& code : codes)
            Sql::exec(
                DM->ADOC1(),
                QStringLiteral("INSERT INTO zc_jc (zcbh, jcrq, jcr, jybm, jyr, jysl, pzr, nhrq, bz, jc_id) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                QVariantList{Text::trim(code)} + values(e) + QVariantList{out.number});
    });
    return out;
}

qint64 openQuantity(const QString& zcbh) {
    return openQuantityIn(zcbh);
}

// Example: q=5 with s=2 out: n=3 gives 5 < 5 false, allowed; n=4 gives 5 < 6, refused.
std::optional<QString> newLoanRefusal(qint64 n, qint64 s, qint64 q) {
    if (s == 0 && q < n) return QStringLiteral("本次借用数量大于资产数量，不能借出！");
    if (s > 0 && q < s + n)
        return QStringLiteral(
                   "本次借用数量：%1，该资产未还数量：%2，两者之和\r\r已超过资产总数量：%3，不能借出！")
            .arg(n)
            .arg(s)
            .arg(q);
    return std::nullopt;
}

// `s` counts this loan's `o`, so the total after the change is s − o + n. Example: o=2, n=4, s=3,
// q=5 gives 5, allowed; with q=4 it is refused. When s equals o this loan is the only one out and
// n alone is checked.
std::optional<QString> modifyRefusal(qint64 o, qint64 n, qint64 s, qint64 q) {
    if (n == o) return std::nullopt;
    if (s == o && q < n) return QStringLiteral("准备修改的借用数量大于资产数量，不能修改！");
    if (s != o && q < s - o + n)
        return QStringLiteral("准备修改的借用数量与未还数量之和：%1，已超过资产总数量：%2，不能修改！")
            .arg(s - o + n)
            .arg(q);
    return std::nullopt;
}

// The code is trimmed once and used for the card read, the sum and the insert. The number is
// bumped only after the quantity check passes.
SaveOutcome insert(const QString& zcbh, const Entry& e, const QString& number) {
    SaveOutcome out;
    const QString code = Text::trim(zcbh);
    out.refusal = RunMovementSave([&] {
        const qint64 q = cardQuantity(code);
        if (const auto r = newLoanRefusal(Text::trim(e.jysl).toInt(), openQuantityIn(code), q))
            throw MovementRefused(*r);
        out.number = BumpRecordNo(RecordNo::kind(QStringLiteral("JC")), number, e.date);
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_jc (zcbh, jcrq, jcr, jybm, jyr, jysl, pzr, nhrq, bz, jc_id) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                  QVariantList{code} + values(e) + QVariantList{out.number});
        // Read straight after the insert, which gives the new row's `id`.
        out.id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    });
    return out;
}

// Quantities are read only when 借用数量 changed. `zcbh` and `jc_id` are not in the UPDATE, so the
// number reported is the stored one.
SaveOutcome modify(qint64 loanId, const Entry& e) {
    SaveOutcome out;
    out.id = loanId;
    out.refusal = RunMovementSave([&] {
        const RowValues old =
            ReadRow(QStringLiteral("SELECT zcbh, jysl, jc_id FROM zc_jc WHERE id=?"), {loanId});
        if (old.isEmpty()) throw MovementRefused(QStringLiteral("该借出记录已不存在，未能保存！"));
        const QString code = old.value(QStringLiteral("zcbh"));
        const qint64 o = old.value(QStringLiteral("jysl")).toLongLong();
        const qint64 n = Text::trim(e.jysl).toInt();
        if (n != o) {
            if (const auto r = modifyRefusal(o, n, openQuantityIn(code), cardQuantity(code)))
                throw MovementRefused(*r);
        }
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("UPDATE zc_jc SET jcrq=?, jcr=?, jybm=?, jyr=?, jysl=?, pzr=?, nhrq=?, bz=? "
                                 "WHERE id=?"),
                  values(e) + QVariantList{loanId});
        out.number = old.value(QStringLiteral("jc_id"));
    });
    return out;
}

// LEFT JOIN: a loan whose card is gone still returns its row, with the card fields null.
RowValues load(qint64 loanId) {
    return ReadRow(
        QStringLiteral("SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.syqk, zcinfo.zcsl "
                       "FROM zc_jc LEFT JOIN zcinfo ON zcinfo.zcbh=zc_jc.zcbh WHERE zc_jc.id=?"),
        {loanId});
}

QString voucherSql() {
    // 借出部门 under both names: the template reads it as the lending list
    // names it (jcbm) or as the card does (sybm).
    return QStringLiteral(
        "SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.sybm AS jcbm, zcinfo.syqk "
        "FROM zc_jc, zcinfo "
        "WHERE zc_jc.id=? AND zc_jc.zcbh=zcinfo.zcbh");
}

// Inner join, so loans whose code has no card are not listed; binds the asset code.
QString historySelect() {
    return QStringLiteral(
        "SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm, zcinfo.syqk FROM zc_jc, zcinfo "
        "WHERE zc_jc.zcbh=? AND zc_jc.zcbh=zcinfo.zcbh");
}

// Trims the code, unlike Disposal::openLoans, which binds it as given.
qint64 loanCount(const QString& zcbh) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_jc WHERE zcbh=?"),
                       {Text::trim(zcbh)})
        .toLongLong();
}

} // namespace Lending
