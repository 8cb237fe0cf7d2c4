/*
 * Implements the toolbar-and-grid panel that lists one kind's values and drives their maintenance.
 * The constructor creates the buttons through addButton, which appends the kind's nameSuffix to
 * each object name so the custom-list tabs keep distinct names. Add and modify open
 * Tfrmdict_set_add modally and reload the grid on the saved id. Delete asks first, then deletes by
 * key and reloads. In picker mode, 选择 or a double-click emits chosen with the current value and
 * all shown values; otherwise a double-click modifies.
 */
#include "dictlist.h"

#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "dict_set_add.h"
#include "listgrid.h"
#include "widgets/listroutines.h"

#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DictListPanel::DictListPanel(DictKind kind, bool asPicker, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_asPicker(asPicker && dictConfig(kind).picker) {
    const DictConfig& c = dictConfig(kind);
    const bool custom = !c.nameSuffix.isEmpty();
    // The custom lists' panels share a window, one to a tab.
    auto* bar =
        new QToolBar(custom ? c.listCaption + QStringLiteral("工具栏") : QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(c.gridNumber));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Custom-list tabs get the plain caption padded with spaces; dictionaries get the caption with
    // its & marker, e.g. 新增(&N).
    auto caption = [custom](const char* plain, const char* dict) {
        return custom ? QStringLiteral("  %1  ").arg(QString::fromUtf8(plain)) : QString::fromUtf8(dict);
    };
    addButton(bar, QStringLiteral("TBtnAdd"), caption("新增", "新增(&N)"), "add",
              &DictListPanel::TBtnAddClick);
    addButton(bar, QStringLiteral("TBtnModify"), caption("修改", "修改(&M)"), "modify",
              &DictListPanel::TBtnModifyClick);
    addButton(bar, QStringLiteral("TBtnDelete"), caption("删除", "删除(&D)"), "delete",
              &DictListPanel::TBtnDeleteClick);
    addButton(bar, QStringLiteral("TBtnExport"), caption("导出", "导出(&E)"), "export",
              &DictListPanel::TBtnExportClick);
    // 选择 exists only for picker kinds and is enabled only when the panel was opened as a picker.
    if (c.picker) {
        QToolButton* choice = addButton(bar, QStringLiteral("TBtnChoice"), QStringLiteral("选择(&C)"),
                                        "choose", &DictListPanel::TBtnChoiceClick);
        choice->setEnabled(m_asPicker);
    }
    // 关闭 is wired straight to the closeRequested signal; the dictionary form turns that signal
    // into reject.
    addButton(bar, QStringLiteral("TBtnClose"), caption("关闭", "关闭(&X)"), "close",
              &DictListPanel::closeRequested);

    // The grid is keyed on id and shows one 250-wide column for the kind's value column.
    m_grid = new ListGrid(QStringLiteral("id"), {{c.column, c.columnTitle, 250}}, true, this);
    m_grid->setObjectName(c.gridName());
    m_grid->setToolTip(m_asPicker ? QStringLiteral("单击列表头进行排序！双击选取。") : c.hint);
    connect(m_grid, &ListGrid::rowDoubleClicked, this, &DictListPanel::DBGridDblClick);

    keepToolBarWhole(bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid);
    if (m_asPicker) m_grid->view()->setFocus();
}

QToolButton* DictListPanel::addButton(QToolBar* bar, const QString& name, const QString& caption,
                                      const char* icon, Slot slot) {
    QToolButton* b = addListButton(bar, name + dictConfig(m_kind).nameSuffix, caption, QLatin1String(icon));
    connect(b, &QToolButton::clicked, this, slot);
    return b;
}

void DictListPanel::reload() {
    BusyCursor busy;
    // BusyCursor lasts for the load, so the wait cursor shows while the query runs.
    m_grid->load(dictListSql(m_kind));
}

void DictListPanel::startOn(const QString& value) {
    // Trimmed as the dialog trims on save; an empty field value skips the query and leaves the
    // grid where it is.
    const QString typed = Text::trim(value);
    if (typed.isEmpty()) return;
    const DictConfig& c = dictConfig(m_kind);
    try {
        // An exact match on the value column; an invalid result means no row holds it, and the
        // grid is not moved.
        const QVariant id = Sql::scalar(
            DM->ADOC1(),
            QStringLiteral("SELECT id FROM %1 WHERE %2=?").arg(Sql::ident(c.table), Sql::ident(c.column)),
            {typed});
        if (id.isValid()) m_grid->locate(id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void DictListPanel::openDialog(bool modify) {
    std::optional<qint64> id;
    // Modify takes the current row's key and value; TBtnModifyClick has already refused an empty
    // grid.
    if (modify) id = m_grid->currentKey().toLongLong();
    Tfrmdict_set_add dialog(m_kind, id, modify ? m_grid->currentValue() : QString(), this);
    // Each save reloads the grid on the saved id, so every value added in one session is shown and
    // selected in turn.
    connect(&dialog, &Tfrmdict_set_add::saved, this, [this](qint64 saved) { m_grid->reload(saved); });
    Modal::exec(&dialog);
}

void DictListPanel::TBtnAddClick() {
    openDialog(false);
}

void DictListPanel::TBtnModifyClick() {
    // With no rows, the kind's message is shown and no dialog opens.
    if (m_grid->rows() == 0) return Msg::info(dictConfig(m_kind).modifyEmpty);
    openDialog(true);
}

void DictListPanel::TBtnDeleteClick() {
    const DictConfig& c = dictConfig(m_kind);
    if (m_grid->rows() == 0) return Msg::info(c.deleteEmpty);
    // The question is deletePrefix, the value, then 〗吗？, e.g. 确实要删除资产名称〖桌子〗吗？; declining returns
    // before anything is deleted.
    if (!Msg::question(c.deletePrefix + m_grid->currentValue() + QStringLiteral("〗吗？"))) return;
    try {
        // Deletes by the current row's key; on a DbError the grid is not reloaded and the error is
        // shown.
        deleteDictValue(m_kind, m_grid->currentKey().toLongLong());
        m_grid->reload();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void DictListPanel::TBtnExportClick() {
    // The export texts are looked up by listKey, e.g. Tfrmzcmc_set.DBGridEh1 for the first
    // dictionary.
    ExportToExcel(m_grid, listTexts(dictConfig(m_kind).listKey()));
}

void DictListPanel::TBtnChoiceClick() {
    // With no rows there is nothing to choose, so the kind's chooseEmpty message is shown and
    // chosen is not emitted.
    if (m_grid->rows() == 0) return Msg::info(dictConfig(m_kind).chooseEmpty);
    emit chosen(m_grid->currentValue(), m_grid->shownValues());
}

void DictListPanel::DBGridDblClick() {
    // The same double-click picks in a picker and modifies otherwise, going through the buttons'
    // handlers and so their empty-grid checks.
    if (m_asPicker)
        TBtnChoiceClick();
    else
        TBtnModifyClick();
}
