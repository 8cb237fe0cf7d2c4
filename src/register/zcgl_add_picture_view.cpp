/*
 * Paints an image centred: scaled up or down to fit the widget while keeping its aspect ratio when
 * stretch is on, or at its own pixel size otherwise. With no image it paints the caption centred
 * and word-wrapped. Each setter stores its value and schedules a repaint.
 */
#include "zcgl_add_picture_view.h"

#include <QPainter>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 90);
}

void PictureView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void PictureView::setStretch(bool stretch) {
    m_stretch = stretch;
    update();
}

void PictureView::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_image.isNull()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
        return;
    }
    QSize size = m_image.size();
    if (m_stretch) size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}
