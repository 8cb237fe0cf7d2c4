/*
 * Builds the read-only item information group of the stock dialogs and lets them add more labelled
 * rows beneath it.
 */
#include "iteminfo.h"

#include "widgets/datagrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

QLineEdit* addItemInfoRow(ItemInfoGroup& g, const QString& caption, const char* name, bool readOnly) {
    auto* box = new QLineEdit(g.group);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    box->setMinimumWidth(220);
    auto* label = new QLabel(caption, g.group);
    label->setBuddy(box);
    // The new row goes under the last used one, so rows added later appear below the seven item
    // boxes.
    const int row = g.grid->rowCount();
    g.grid->addWidget(label, row, 0);
    g.grid->addWidget(box, row, 1);
    return box;
}

ItemInfoGroup makeItemInfoGroup(QWidget* dialog, const DataGrid* list) {
    auto* group = new QGroupBox(QStringLiteral("物品信息"), dialog);
    ItemInfoGroup g{group, new QGridLayout(group)};
    const std::pair<const char*, const char*> fields[] = {
        {"wpbh", "物品编号"}, {"wpmc", "物品名称"}, {"wpfl", "物品分类"}, {"txm", "条 形 码"},
        {"ggxh", "规格型号"}, {"dw", "单　　位"},   {"cd", "产　　地"}};
    for (const auto& [field, caption] : fields) {
        // Box names are Edt plus the column, e.g. wpbh gives Edtwpbh; each box shows that column
        // of the list's current row as text.
        const QByteArray name = QByteArray("Edt") + field;
        addItemInfoRow(g, QString::fromUtf8(caption), name.constData(), true)
            ->setText(list->currentValue(QLatin1String(field)).toString());
    }
    return g;
}
