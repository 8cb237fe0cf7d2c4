#include "listgrid.h"

#include "db/kvdata.h"
#include "db/sql.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>

namespace {
// Centres every cell, as the lists show their values.
class CentredProxy : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QSortFilterProxyModel::data(index, role);
    }
};
} // namespace

ListGrid::ListGrid(const QList<ListColumn>& columns, QWidget* parent)
    : QTableView(parent), m_proxy(new CentredProxy(this)), m_columns(columns), m_footer(new QLabel(this)) {
    m_proxy->setSourceModel(&m_model);
    setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Unsorted (the query's order) until the user clicks a title.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setFrameShape(QFrame::StyledPanel);
    setViewportMargins(0, 0, 0, m_footer->sizeHint().height());
}

void ListGrid::load(const QString& sql, const QVariant& selectKey) {
    m_sql = sql;
    // The model moves back and forth in its query, so it cannot be forward-only.
    QSqlQuery q(DM->ADOC1());
    if (!q.exec(sql)) throw DbError(q.lastError().text());
    m_model.setQuery(std::move(q));
    while (m_model.canFetchMore())
        m_model.fetchMore();
    setColumnHidden(0, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        m_model.setHeaderData(i + 1, Qt::Horizontal, m_columns[i].title);
        setColumnWidth(i + 1, m_columns[i].width);
    }
    int row = 0;
    if (selectKey.isValid())
        for (int r = 0; r < rows(); ++r)
            if (m_proxy->index(r, 0).data() == selectKey) row = r;
    if (rows() > 0) setCurrentIndex(m_proxy->index(row, 1));
    m_footer->setText(QStringLiteral("共%1条记录").arg(rows()));
}

void ListGrid::reload(const QVariant& selectKey) {
    load(m_sql, selectKey);
}

int ListGrid::rows() const {
    return m_proxy->rowCount();
}

QVariant ListGrid::currentKey() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_proxy->index(i.row(), 0).data() : QVariant();
}

QString ListGrid::currentValue(int column) const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_proxy->index(i.row(), column + 1).data().toString() : QString();
}

QStringList ListGrid::shownValues() const {
    QStringList out;
    for (int r = 0; r < rows(); ++r)
        out << m_proxy->index(r, 1).data().toString();
    return out;
}

void ListGrid::hideFooter() {
    m_footer->hide();
    setViewportMargins(0, 0, 0, 0);
}

void ListGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), m_footer->sizeHint().height());
}

QToolButton* addListButton(QToolBar* bar, const QString& name, const QString& caption,
                           QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}
