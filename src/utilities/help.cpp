#include "help.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual lives in the kvcore library, whose resources must be registered
// by name (a static library's initialiser is otherwise dropped by the linker).
static void initHelpResource() {
    Q_INIT_RESOURCE(help);
}

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
    initHelpResource();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("使用说明"));
    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setAccessibleName(QStringLiteral("使用说明"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addLayout(buttons);
    resize(720, 560);
}
