/*
 * Builds the about dialog: a banner painted at run time from a gradient, an outline emblem and two
 * lines of text, above a column of numbered labels and a close button. banner is static, so the
 * same picture can be drawn at other sizes without a dialog. The single link label opens nothing
 * itself. Activating it calls the callable given to the constructor, when there is one.
 */
#include "about.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <unicode/uvernum.h>

namespace {

// Names the label Label plus its number (3 gives Label3) and returns it so the caller can change
// its font or flags.
QLabel* addLabel(QWidget* parent, QVBoxLayout* layout, int number, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    layout->addWidget(label);
    return label;
}

// A stack of three boxes with a tag: the register's assets, in outline.
void drawEmblem(QPainter& p, const QRectF& area) {
    // Sizes are fractions of a unit of one sixth of the area's height, so the emblem scales with
    // the banner. The default 96-pixel banner gives an area 67.2 high and a unit of 11.2.
    const qreal unit = area.height() / 6;
    p.setPen(QPen(QColor(255, 255, 255, 230), unit * 0.25));
    p.setBrush(QColor(255, 255, 255, 40));
    const QRectF base(area.left(), area.bottom() - 2.2 * unit, 4 * unit, 2 * unit);
    p.drawRoundedRect(base, unit * 0.3, unit * 0.3);
    // The upper box is the lower one moved up 2.2 units, which is 0.2 more than its 2-unit height,
    // and narrowed by one unit.
    p.drawRoundedRect(base.translated(0.6 * unit, -2.2 * unit).adjusted(0, 0, -unit, 0), unit * 0.3,
                      unit * 0.3);
    p.setBrush(QColor(255, 200, 60));
    p.setPen(Qt::NoPen);
    QPainterPath tag;
    tag.addEllipse(QPointF(base.right() + 0.2 * unit, area.top() + 1.2 * unit), unit * 0.8, unit * 0.8);
    p.drawPath(tag);
}

} // namespace

// Every position and font size follows from height. With the default 96, the emblem starts 24
// pixels in, the title is 24 pixels high and the text column begins at x = 120.
QPixmap Tfrmabout::banner(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1, QColor(0x2f, 0x9e, 0x9a));
    p.fillRect(pixmap.rect(), sky);
    drawEmblem(p, QRectF(height * 0.25, height * 0.15, height * 0.8, height * 0.7));

    QFont title = QApplication::font();
    title.setPixelSize(height / 4);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF text(height * 1.25, 0, width - height * 1.4, height);
    // The title is bottom-aligned in the band from 0.12 to 0.5 of the height and the subtitle
    // starts at 0.58, so the two lines cannot overlap.
    p.drawText(text.adjusted(0, height * 0.12, 0, -height / 2), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("珂渝固定资产管理系统"));
    QFont subtitle = QApplication::font();
    subtitle.setPixelSize(height / 7);
    p.setFont(subtitle);
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(text.adjusted(0, height * 0.58, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("资产登记 · 借出调拨 · 折旧盘点 · 低值易耗品"));
    return pixmap;
}

Tfrmabout::Tfrmabout(std::function<void()> openHelpPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_openHelpPage(std::move(openHelpPage)) {
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("关于本软件"));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(banner());
    image->setAccessibleName(QStringLiteral("珂渝固定资产管理系统"));

    auto* lines = new QVBoxLayout;
    auto* name = addLabel(this, lines, 1, QStringLiteral("珂渝固定资产管理系统 (单机版) V2.0"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    addLabel(this, lines, 2, QStringLiteral("本软件由珂渝固定资产管理系统项目开发和维护。"));
    addLabel(this, lines, 3, QStringLiteral("用于登记和管理固定资产、低值易耗品及其供应商。"));
    addLabel(this, lines, 4, QStringLiteral("单机版：数据保存在本机的数据文件夹中，请定期备份。"));
    addLabel(this, lines, 5, QStringLiteral("使用说明：按 F1 键，或点击下面的链接。"));
    auto* web = addLabel(this, lines, 6, QStringLiteral("<a href=\"help\">打开本项目的使用帮助</a>"));
    web->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The callable may be empty (the default argument), so it is tested first. The link's href is
    // not used.
    connect(web, &QLabel::linkActivated, this, [this] {
        if (m_openHelpPage) m_openHelpPage();
    });
    // Qt's version is read at run time, while ICU's is fixed when the program is built.
    addLabel(this, lines, 7,
             QStringLiteral("运行库：Qt %1，SQLite，ICU %2")
                 .arg(QString::fromLatin1(qVersion()), QStringLiteral(U_ICU_VERSION)));
    addLabel(this, lines, 8, QStringLiteral("身份证地区代码：GB/T 2260，取自 python3-stdnum 的数据。"));
    addLabel(this, lines, 9, QStringLiteral("农历日期：1901—2099 年的农历表，由天文历算生成并经独立数据核对。"));
    addLabel(this, lines, 10, QStringLiteral("Copyright © 珂渝固定资产管理系统项目"));

    auto* close = new QPushButton(QStringLiteral("关  闭(&X)"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    // The dialog is held at its contents' size hint, so the banner is never stretched.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(image);
    layout->addLayout(lines);
    layout->addLayout(buttons);
}
