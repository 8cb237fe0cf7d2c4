#pragma once
// The batch edit: sets one field of the assets selected when the form was
// opened to one value.
#include "assetbatchedit.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;

class Tfrmzcgl_batch_editzc : public QDialog {
    Q_OBJECT
  public:
    // codes: the selected assets, taken when the form opens, so that a
    // refresh of the list meanwhile does not change them.
    Tfrmzcgl_batch_editzc(const QStringList& codes, DataGrid* assets, QWidget* parent = nullptr);
    // The assets the form changes.
    const QStringList& codes() const { return m_codes; }

    // Closing after a save clears the list's selection (the rows changed
    // are done with); closing without one leaves it as the user made it.
    void done(int result) override;

  public slots:
    void CmbfieldChange();
    void EdtZcflValueButtonClick();
    void BtnSaveClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const AssetBatchEdit::Field* field() const;
    QWidget* valueControl(AssetBatchEdit::Control control) const;
    QString value() const;
    void CmbValueExit();

    QStringList m_codes;
    DataGrid* m_assets;
    bool m_saved = false;
    QComboBox* m_field;
    QLabel* m_hint;
    QLineEdit* m_newValue;
    QLineEdit* m_category;
    QLineEdit* m_date;
    QComboBox* m_list;
    QComboBox* m_method;
};

// The main window's 批量修改资产 (pop_BatchEditZcClick): a list with rows, at
// least two selected, the right, the question, then the form.
void OpenBatchEdit(QWidget* parent, DataGrid* assets);
