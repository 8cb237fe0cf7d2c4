#pragma once
// The rules of suppliers (`gyszl`) without widgets: the dialog's checks and
// writes, the import's columns and checks, and the account summary query.
// Notes keep a supplier's code and name as they were; nothing here changes
// them afterwards.
#include "basedata/importfromexcel.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

namespace Suppliers {

inline const QString UnknownSupplier = QStringLiteral("没有该供应商的资料，请重新选择或先输入该供应商资料！");

// The ten columns of a supplier, in the table's order after the id.
struct SupplierValues {
    QString bh, mc, pyjm, lxr, lxdh, sj, cz, lxdz, yhzh, bz;
};
// Every text trimmed.
SupplierValues trimmed(const SupplierValues& v);

enum class Field { Bh, Mc };
struct Refusal {
    QString text;
    QString caption = QStringLiteral("提示");
    Field focus = Field::Bh;
};
// The dialog's checks before the database is asked: code empty, code with a
// quote, name empty.
std::optional<Refusal> checkInput(const SupplierValues& v);
// Saving found the code held by another supplier.
Refusal codeTakenRefusal();

enum class SaveOutcome { Saved, CodeTaken, Failed };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    qint64 id = 0;
    QString error; // Failed: the database's message
};
// Adds a supplier in one transaction: the code test, then the row.
SaveResult addSupplier(const SupplierValues& v);
// Changes the supplier `id`; a code other than `oldCode` is tested first.
SaveResult modifySupplier(qint64 id, const QString& oldCode, const SupplierValues& v);
// Deletes the supplier; notes, payments and its account row keep its code
// and name. Throws DbError.
void deleteSupplier(qint64 id);

// The suppliers a typed text names: pinyin initials containing it, or the
// name equal to it (both bound), as (code, name) in table order. Throws DbError.
QList<std::pair<QString, QString>> match(const QString& text);

// What the supplier box of a note names, given the code the form holds for
// it. The held code stands while its supplier still carries the typed name;
// any other text is looked up again (match). The forms run it when the box
// is left and again on every path that saves, so that a name typed after
// the code was found can never be stored beside that code.
struct FieldMatch {
    enum class Outcome { Empty, Quote, None, One, Several };
    Outcome outcome = Outcome::Empty;
    QString code, name; // One: the supplier named
};
FieldMatch resolveField(const QString& text, const QString& heldCode);
// True when `code` is a supplier called `name` (as the database compares
// names). Throws DbError.
bool namesSupplier(QSqlDatabase db, const QString& code, const QString& name);

// The supplier summary of the account rows: per code and name, the sums of
// the six amounts; for one supplier name, or every supplier when `name` is
// empty. Values go in `params`.
QString accountSummarySql(const QString& name, QVariantList* params);

} // namespace Suppliers

// The supplier import: nine titled columns, every row checked before any is
// written, then each appended to `gyszl`.
class SupplierImportRules : public ExcelImportRules {
  public:
    QStringList titles() const override;
    void prepare(QSqlDatabase db) override;
    QString check(const ImportRow& row) override;
    void write(QSqlDatabase db, const ImportRow& row) override;
    void finish() override { m_insert = QSqlQuery(); }

  private:
    QSet<QString> m_codes; // codes of the suppliers and of earlier rows, as the database compares them
    QSqlQuery m_insert;
};
