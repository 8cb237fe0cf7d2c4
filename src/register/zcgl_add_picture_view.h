#pragma once
// The preview of a picture: scaled to the area keeping its proportions
// (stretch on) or at its own size, centred; the area's caption shows where
// there is no picture.
#include <QImage>
#include <QWidget>

class PictureView : public QWidget {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clear() { setImage({}); }
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
    QString m_caption;
    bool m_stretch = true;
};
