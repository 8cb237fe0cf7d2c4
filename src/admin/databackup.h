#pragma once
// The backup form: a consistent copy of the main database into a chosen
// folder as kvgdzc<yyyymmdd>.bak (one file a day, the later backup replacing
// the earlier), through the program's one backup routine.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The frame the backup and restore forms share: a group with a read-only path
// edit and its browse button, a hidden progress bar, the action button and
// 取消 (which closes the form).
struct FileFormFrame {
    QGroupBox* group;
    QVBoxLayout* groupLayout;
    QLineEdit* path;
    QToolButton* search;
    QProgressBar* progress;
    QPushButton* action;
};
FileFormFrame buildFileFormFrame(QDialog* form, const QString& groupTitle, const QString& pathCaption,
                                 const QString& pathName, const QString& actionCaption);

class Tfrmdatabackup : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdatabackup(QWidget* parent = nullptr);

    void FormShow();
    void PathSearchBtnClick();
    void BackBtnClick();

    // The folder as it goes into the path edit: with one trailing separator.
    static QString folderText(const QString& folder);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    FileFormFrame m_frame;
    QLabel* m_last;
    bool m_shown = false;
};
