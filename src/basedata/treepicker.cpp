/*
 * Builds the picker dialog on top of the tree form. The constructor sets up the tree and puts the
 * hint, the tree and the search box in a group box, with 选择 and 退出 below it. Enter, a left double
 * click and the 选择 button all lead to BtnSelectClick. That slot refuses an empty tree or the root
 * with the configured messages; otherwise it stores the selected name for chosen() and accepts the
 * dialog.
 */
#include "treepicker.h"

#include "core/enterkey.h"
#include "core/msg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TTreePicker::TTreePicker(const PyjmLookup& lookup, const TreePickerTexts& texts, QWidget* parent)
    : TTreeForm(lookup, texts.searchHint, texts.guardMessage, parent), m_texts(texts) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_tree->setToolTip(texts.treeHint);
    m_tree->setAccessibleName(texts.groupTitle);
    // Expanding on double click is turned off because a double click chooses the node instead,
    // through the viewport filter below.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setMinimumSize(260, 320);
    // The filter goes on the viewport because that is the widget that receives the mouse events of
    // the items.
    m_tree->viewport()->installEventFilter(this);
    OnEnter(m_tree, [this] { BtnSelectClick(); }); // as the double click
    // Whichever node becomes current, by keys, by the search box or by a click, is expanded to
    // show its children.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });

    auto* hint = new QLabel(QStringLiteral("鼠标左键双击选择"));
    hint->setStyleSheet(QStringLiteral("color: red"));
    auto* searchLabel = new QLabel(texts.searchLabel);
    searchLabel->setBuddy(m_search);
    auto* select = new QPushButton(QStringLiteral("选择(&S)"));
    select->setObjectName(QStringLiteral("BtnSelect"));
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("BtnExit"));
    // Neither button becomes the dialog's default, so Enter is left to the tree's OnEnter handler
    // instead of pressing a button.
    for (QPushButton* b : {select, exit})
        b->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &TTreePicker::BtnSelectClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* group = new QGroupBox(texts.groupTitle);
    auto* g = new QVBoxLayout(group);
    g->addWidget(hint, 0, Qt::AlignRight);
    g->addWidget(m_tree);
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(m_search);
    g->addLayout(search);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, in line with the fixed-size window
    // hint.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void TTreePicker::BtnSelectClick() {
    if (isEmpty()) {
        Msg::info(m_texts.emptyMessage);
        return;
    }
    if (isRoot(m_tree->currentItem())) {
        Msg::info(m_texts.rootMessage);
        return;
    }
    m_chosen = selectedName();
    accept();
}

// A double click anywhere on the tree chooses the node selected at that time.
bool TTreePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        BtnSelectClick();
        // Consuming the event keeps the tree from running its own double-click handling after the
        // choice.
        return true;
    }
    return TTreeForm::eventFilter(watched, event);
}
