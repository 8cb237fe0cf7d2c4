#pragma once
// Adds pictures to an asset (staying open for the next one) or modifies one
// picture's description and, optionally, its picture.
#include "zcgl_add_picture_rules.h"

#include <QDialog>

#include <functional>

class PictureView;
class QLineEdit;
class QPushButton;

// A row of the picture list.
struct PictureRow {
    qint64 id = 0;
    QString code;
    QString description;
};

class Tfrmzcgl_add_picture_add : public QDialog {
    Q_OBJECT
  public:
    // Without a row the dialog adds pictures to `code`; with one it modifies it.
    Tfrmzcgl_add_picture_add(const QString& code, const std::optional<PictureRow>& current,
                             QWidget* parent = nullptr);

    // Chooses the picture file (an open-file dialog by default). Tests replace it.
    using FileChooser = std::function<QString(QWidget* owner)>;
    static void setFileChooser(FileChooser chooser);

  signals:
    // A row was written; the list shows it.
    void saved(qint64 id);

  public slots:
    void BtnSelectPicClick();
    void BtnokClick();

  private:
    std::optional<PictureRow> m_current;
    // The picture chosen in this dialog, if any.
    std::optional<Pictures::Picture> m_chosen;
    QLineEdit* m_code;
    QLineEdit* m_description;
    PictureView* m_image;
    QPushButton* m_select;
};
