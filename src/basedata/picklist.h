#pragma once
// Pick lists of combo boxes filled from one column of a table.
#include <QString>
#include <QVariantList>

class QComboBox;

// Adds the column's text of every row to the combo box's items, in the
// table's row order unless the clause orders them. table and column come from fixed names in the
// code; clause is an optional fixed tail ("where pid>=0", "order by id") whose
// values are bound from params. Throws DbError.
void FillPickList(QComboBox* combo, const QString& table, const QString& column, const QString& clause = {},
                  const QVariantList& params = {});

// For pick lists that follow a criterion: empties the combo's text and items,
// shows it, adds the leading entry when there is one ("所有部门"), then fills.
void RefillPickList(QComboBox* combo, const QString& table, const QString& column, const QString& clause = {},
                    const QVariantList& params = {}, const QString& leading = {});
