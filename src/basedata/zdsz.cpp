/*
 * Lists the fifteen custom asset columns from `zdsz` with their default and current captions. The
 * grid is keyed by zd, and load() reselects a given key after each reload. Renaming opens
 * Tfrmzdsz_edit on the current row and reloads only when that dialog is accepted. Restoring
 * defaults writes every caption back and reloads while keeping the current row.
 */
#include "zdsz.h"

#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/sql.h"
#include "listgrid.h"
#include "zdsz_edit.h"
#include "zdszrules.h"

#include <QGroupBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmzdsz::Tfrmzdsz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrmzdsz"));
    setWindowTitle(QStringLiteral("自定义字段设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(
        addListButton(bar, QStringLiteral("ModifyBtn"), QStringLiteral("修改(&E)"), QStringLiteral("modify")),
        &QToolButton::clicked, this, &Tfrmzdsz::ModifyBtnClick);
    connect(addListButton(bar, QStringLiteral("MorenBtn"), QStringLiteral(" 恢复默认值 "),
                          QStringLiteral("restore-defaults")),
            &QToolButton::clicked, this, &Tfrmzdsz::MorenBtnClick);
    connect(addListButton(bar, QStringLiteral("CancelBtn"), QStringLiteral("  关闭(&X)  "),
                          QStringLiteral("close")),
            &QToolButton::clicked, this, &QDialog::reject);

    auto* box = new QGroupBox(QStringLiteral("自定义字段名称"), this);
    // The key zd is what currentKey() returns and what load() reselects.
    m_grid = new ListGrid(QStringLiteral("zd"),
                          {{QStringLiteral("old_name"), QStringLiteral("原字段名称"), 150},
                           {QStringLiteral("new_name"), QStringLiteral("现字段名称"), 150}},
                          false, box);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The fifteen rows in the table's own order (lists, numbers, texts, dates).
    m_grid->model()->setListOrder(QStringLiteral("n"));
    m_grid->setToolTip(QStringLiteral("双击修改；单击列表头进行排序！"));
    connect(m_grid, &ListGrid::rowDoubleClicked, this, &Tfrmzdsz::ModifyBtnClick);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_grid);

    keepToolBarWhole(bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(box);
    setFixedSize(380, 480);
    load();
}

void Tfrmzdsz::load(const QVariant& selectKey) {
    // rowid is exposed as n so the grid keeps the table's own row order.
    m_grid->load(QStringLiteral("SELECT rowid AS n, zd, old_name, new_name FROM zdsz"), selectKey);
}

void Tfrmzdsz::ModifyBtnClick() {
    // With no rows, there is nothing to edit.
    if (m_grid->rows() == 0) return Msg::info(QStringLiteral("表格内没有要修改的数据！"));
    const QString zd = m_grid->currentKey().toString();
    // Values 0 and 1 are the grid's two columns, the default caption and the current caption.
    Tfrmzdsz_edit dialog(zd, m_grid->currentValue(0), m_grid->currentValue(1), this);
    // A cancelled edit leaves the grid as it is; a saved one reloads it and returns to the same
    // zd.
    if (Modal::exec(&dialog) == QDialog::Accepted) load(zd);
}

void Tfrmzdsz::MorenBtnClick() {
    QString error;
    // On failure the error text is shown and the grid is not reloaded.
    if (!restoreCustomFieldDefaults(&error)) return Msg::exception(error);
    // Reloading with the current key keeps the selection on the same column after the captions
    // change.
    load(m_grid->currentKey());
    Msg::info(QStringLiteral("所有的字段名称已恢复为默认值！"));
}

void OpenZdsz() {
    if (!CheckRight(QStringLiteral("base_zdy_set"))) return;
    Tfrmzdsz form;
    Modal::exec(&form);
}
