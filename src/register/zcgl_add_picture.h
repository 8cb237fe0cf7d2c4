#pragma once
// The pictures of one asset: the list, a preview of the chosen one, and add,
// modify and delete through the picture dialog; or only the list and the
// preview (view-only).
#include "zcgl_add_picture_add.h"

#include <QDialog>

class DataGrid;
class PictureView;
class QCheckBox;
class QToolButton;

class Tfrmzcgl_add_picture : public QDialog {
    Q_OBJECT
  public:
    Tfrmzcgl_add_picture(const QString& code, bool viewOnly, QWidget* parent = nullptr);

  public slots:
    void TBtnAddPicClick();
    void TBtnEditPicClick();
    void TBtnDeletePicClick();
    void CheckBox1Click();
    // Shows the current row's picture in the preview.
    void showCurrent();

  private:
    std::optional<PictureRow> currentRow() const;
    void reload(const QVariant& key);

    QString m_code;
    DataGrid* m_grid;
    PictureView* m_image;
    QCheckBox* m_stretch;
    QToolButton* m_edit;
};

// Opens the picture list of an asset modally (the asset card: all buttons;
// viewOnly: no add, modify or delete).
void OpenPictures(QWidget* parent, const QString& code, bool viewOnly);
// The main window's 查看当前资产图片 (pop_ViewZcPhotoClick): the list's checks,
// then the current asset's pictures, view-only.
void ViewAssetPictures(QWidget* parent, DataGrid* assets);
