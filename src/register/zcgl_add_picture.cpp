/*
 * Lists the pictures stored in zctp for one asset code, previews the current one, and runs add,
 * modify and delete through Tfrmzcgl_add_picture_add and the Pictures functions. The list query
 * fetches only id, zcbh and tpmc; showCurrent loads and decodes the bytes of the current row
 * whenever the row changes. After each write, the picture dialog's saved signal or the delete
 * itself calls reload with the key to land on, and reload falls back to the first row when that
 * key is missing. In view-only mode the add, modify and delete buttons are disabled, and a
 * double-click then edits nothing.
 */
#include "zcgl_add_picture.h"

#include "assetcommands.h"
#include "assetlist.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "widgets/datagrid.h"
#include "zcgl_add_picture_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Caption of the preview while it holds no picture; CheckBox1Click shows it only while the stretch
// box is checked.
const char* const PreviewCaption = "图片浏览区，请在上面表格内单击浏览图片";

void remind(const QString& text) {
    Msg::info(text, QStringLiteral("提醒"));
}
} // namespace

Tfrmzcgl_add_picture::Tfrmzcgl_add_picture(const QString& code, bool viewOnly, QWidget* parent)
    : QDialog(parent), m_code(code) {
    setObjectName(QStringLiteral("Tfrmzcgl_add_picture"));
    setWindowTitle(QStringLiteral("资产编号为“%1”的图片信息").arg(code));

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Builds one toolbar button. A button with a slot is wired to it and disabled in view-only
    // mode; a button without a slot, like the close button, stays enabled and is connected by the
    // caller.
    const auto button = [&](const char* name, const QString& caption, const char* icon,
                            void (Tfrmzcgl_add_picture::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(actionIcon(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setEnabled(!viewOnly || slot == nullptr);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("TBtnAddPic", QStringLiteral("添加照片(&A)"), "add-picture",
           &Tfrmzcgl_add_picture::TBtnAddPicClick);
    // Kept so the double-click handler can tell whether editing is allowed.
    m_edit = button("TBtnEditPic", QStringLiteral("修改照片(&E)"), "modify",
                    &Tfrmzcgl_add_picture::TBtnEditPicClick);
    button("TBtnDeletePic", QStringLiteral("删除照片(&D)"), "delete",
           &Tfrmzcgl_add_picture::TBtnDeletePicClick);
    QToolButton* close = button("TBtnClose", QStringLiteral("关闭(&X)"), "close", nullptr);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_stretch = new QCheckBox(QStringLiteral("图片自适应"), bar);
    m_stretch->setObjectName(QStringLiteral("CheckBox1"));
    m_stretch->setChecked(true);
    connect(m_stretch, &QCheckBox::clicked, this, &Tfrmzcgl_add_picture::CheckBox1Click);
    bar->addWidget(m_stretch);
    auto* codeLabel = new QLabel(code, bar);
    codeLabel->setObjectName(QStringLiteral("Lblzcbh"));
    codeLabel->hide();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The key field id is what currentKey, locate and keyAt use to identify a picture row.
    m_grid->model()->setSchemaTable(QStringLiteral("zctp"));
    m_grid->model()->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 120},
                        {QStringLiteral("tpmc"), QStringLiteral("图片名称描述"), 300}});
    // Footer: a fixed label under the code column and the row count under the description column.
    m_grid->model()->setFooter(QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("图片共计：")});
    m_grid->model()->setFooter(QStringLiteral("tpmc"), {FooterKind::Count, QStringLiteral("%1")});
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("双击修改该资产的图片"));
    connect(m_grid, &DataGrid::currentRowChanged, this, &Tfrmzcgl_add_picture::showCurrent);
    // A double-click edits only when the edit button is enabled, so in view-only mode it does
    // nothing.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (m_edit->isEnabled()) TBtnEditPicClick();
    });

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_image = new PictureView(panel);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAccessibleName(QStringLiteral("图片浏览区"));
    m_image->setCaption(QString::fromUtf8(PreviewCaption));
    (new QVBoxLayout(panel))->addWidget(m_image);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_grid);
    splitter->addWidget(panel);
    // Extra height goes to the preview, not to the list.
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    keepToolBarWhole(bar);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    resize(640, 560);

    // An invalid key makes reload select the first row.
    reload({});
}

// Reads the list again (the picture data stays in the table until a row is shown).
void Tfrmzcgl_add_picture::reload(const QVariant& key) {
    // Cleared first so that a failed query leaves no picture of the previous list on screen.
    m_image->clear();
    if (!m_grid->setQuery(DM->ADOC1(),
                          QStringLiteral("SELECT id, zcbh, tpmc FROM zctp WHERE zcbh=? ORDER BY id"),
                          {m_code}))
        return;
    // An invalid key, or one no longer in the list, falls back to the first row.
    if (!key.isValid() || !m_grid->locate(key)) m_grid->setCurrentRow(0);
    // Called directly because the preview was cleared above and must be filled again even when no
    // row change is reported.
    showCurrent();
}

// Packs the current row's id (its key), code and description; std::nullopt when there is no
// current row, which edit and delete use to refuse.
std::optional<PictureRow> Tfrmzcgl_add_picture::currentRow() const {
    const int row = m_grid->currentRow();
    if (row < 0) return std::nullopt;
    return PictureRow{m_grid->currentKey().toLongLong(),
                      m_grid->value(row, QStringLiteral("zcbh")).toString(),
                      m_grid->value(row, QStringLiteral("tpmc")).toString()};
}

void Tfrmzcgl_add_picture::showCurrent() {
    m_image->clear();
    const auto row = currentRow();
    if (!row) return;
    // A DbError is reported and the preview stays empty; an unknown type or undecodable data gives
    // a null image, so the caption shows instead.
    try {
        const Pictures::Picture p = Pictures::load(row->id);
        m_image->setImage(Pictures::decode(p.data, p.type));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_add_picture::CheckBox1Click() {
    const bool stretch = m_stretch->isChecked();
    m_image->setStretch(stretch);
    m_image->setCaption(stretch ? QString::fromUtf8(PreviewCaption) : QString());
}

// Opens the picture dialog without a row. It stays open after each save, and every saved id
// reloads the list onto the new picture.
void Tfrmzcgl_add_picture::TBtnAddPicClick() {
    Tfrmzcgl_add_picture_add dialog(m_code, std::nullopt, this);
    connect(&dialog, &Tfrmzcgl_add_picture_add::saved, this, &Tfrmzcgl_add_picture::reload);
    Modal::exec(&dialog);
}

void Tfrmzcgl_add_picture::TBtnEditPicClick() {
    const auto row = currentRow();
    if (!row) {
        remind(QStringLiteral("没有要修改的资产图片信息！"));
        return;
    }
    // In modify mode the dialog emits the row's own id, so after the reload the same picture stays
    // current.
    Tfrmzcgl_add_picture_add dialog(m_code, row, this);
    connect(&dialog, &Tfrmzcgl_add_picture_add::saved, this, &Tfrmzcgl_add_picture::reload);
    Modal::exec(&dialog);
}

void Tfrmzcgl_add_picture::TBtnDeletePicClick() {
    const auto row = currentRow();
    if (!row) {
        remind(QStringLiteral("没有要删除的资产图片信息！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除该资产的“%1”图片信息吗？").arg(row->description))) return;
    const int at = m_grid->currentRow();
    // The key to land on after the delete: the next row, or the previous row when the last one
    // goes. With three rows, deleting index 2 asks for keyAt(1). For the only row it asks for
    // index -1, and reload falls back to the first row when that key is invalid or not found.
    const QVariant next = m_grid->model()->keyAt(at + 1 < m_grid->rowCount() ? at + 1 : at - 1);
    try {
        Pictures::remove(row->id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Reached only after a successful delete; on a DbError the list is left as it was.
    reload(next);
}

// Shown modally; viewOnly disables the add, modify and delete buttons.
void OpenPictures(QWidget* parent, const QString& code, bool viewOnly) {
    Tfrmzcgl_add_picture form(code, viewOnly, parent);
    Modal::exec(&form);
}

// Opens nothing unless AssetCommands::canViewPictures accepts the list; then it opens the pictures
// of the current row's code, view-only.
void ViewAssetPictures(QWidget* parent, DataGrid* assets) {
    if (!AssetCommands::canViewPictures(assets)) return;
    OpenPictures(parent, AssetList::currentCode(assets), true);
}
