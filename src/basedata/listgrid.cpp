/*
 * Wraps DataGrid for the read-only base-data lists: the constructor fixes single selection, the
 * key field, centred columns and an optional count footer under the first column. load and reload
 * run or rerun the query and then restore a current row through selectKey.
 */
#include "listgrid.h"

#include "core/icons.h"

#include "db/kvdata.h"

#include <QTableView>
#include <QToolBar>
#include <QToolButton>

ListGrid::ListGrid(const QString& keyField, const QList<GridColumn>& columns, bool countFooter,
                   QWidget* parent)
    : DataGrid(parent) {
    view()->setSelectionMode(QAbstractItemView::SingleSelection);
    model()->setKeyField(keyField);
    setColumns(columns);
    for (const GridColumn& c : columns)
        model()->setAlignment(c.field, Qt::AlignCenter);
    // The footer uses columns.first(), so a list with a count footer needs at least one column.
    if (countFooter)
        model()->setFooter(columns.first().field, {FooterKind::Count, QStringLiteral("共%1条记录")});
}

void ListGrid::load(const QString& sql, const QVariant& key) {
    if (setQuery(DM->ADOC1(), sql)) selectKey(key);
}

void ListGrid::reload(const QVariant& key) {
    if (refresh()) selectKey(key);
}

void ListGrid::selectKey(const QVariant& key) {
    // An invalid or missing key keeps the current row, or row 0 when there is none (-1); e.g.
    // after a reload whose key was deleted, the previous row stays current.
    if (!key.isValid() || !locate(key)) setCurrentRow(currentRow() < 0 ? 0 : currentRow());
}

QString ListGrid::currentValue(int column) const {
    // An index past the shown columns gets QList::value's default GridColumn, so an empty field
    // name is asked for.
    return DataGrid::currentValue(model()->columns().value(column).field).toString();
}

QStringList ListGrid::shownValues() const {
    const QString field = model()->columns().first().field;
    QStringList out;
    for (int r = 0; r < rows(); ++r)
        out << value(r, field).toString();
    return out;
}

QString ListGrid::footerText() const {
    return DataGrid::footerText(model()->columns().first().field);
}

QToolButton* addListButton(QToolBar* bar, const QString& name, const QString& caption, const QString& icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(actionIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}
