#pragma once
// The frame the outbound and count notes share: the heading, the number
// label and date, the fields a note adds, the grid of the note's pending
// lines with its popup, the button row, and what every note does the same
// way: a new number on each change of date (the pending lines follow it),
// deleting one line or all of them, and the question when the form closes
// with lines still pending.
#include "consumables/pendinglines.h"
#include "widgets/gridmodel.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QDateEdit;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;

class QWidget;

// Every note's heading ("入 库 单", "出 库 单", "库存盘点单"): bold, centred,
// of this size in points.
constexpr int NoteHeadingPointSize = 18;
QLabel* makeNoteHeading(const QString& text, QWidget* parent);

struct NoteFormTexts {
    QString heading;       // "出 库 单"
    QString numberCaption; // "出库单号"
    QString dateCaption;   // "出库日期"
    QString noLineToEdit;
    QString noLineToDelete;
    QString deleteOne;
    QString deleteAll;
    QString closeQuestion;
};

class TNoteForm : public QDialog {
    Q_OBJECT
  public:
    QString number() const;
    QString computerName() const { return m_computerName; }
    PendingKey pendingKey() const { return {number(), m_computerName}; }
    QString lineKey() const { return pendingKey().key(); }
    DataGrid* lines() const { return m_grid; }
    // Reads the pending lines again (the picker and the line dialog call it).
    void reloadLines();

  public slots:
    // Opening, and again after each save: today's date, new numbers, the
    // note's own fields emptied, the pending lines of the key.
    void FormShow();
    void DTChange();
    virtual void BtnAddSPClick() = 0;
    virtual void BtnEdtSPClick() = 0;
    void BtnDeleteSPClick();
    void SubMenu_DeleteAllClick();
    virtual void BtnPrintSPClick() = 0;
    virtual void BtnSureClick() = 0;
    // 关闭, Esc and the close box: the closing question while lines are pending.
    void reject() override;

  protected:
    TNoteForm(LineKind kind, const NoteFormTexts& texts, QWidget* parent);
    // Builds the frame around the note's own fields (placed by the subclass
    // in fields(), beside the date) and the grid's columns.
    void build(const QList<GridColumn>& columns);
    QGridLayout* fields() const { return m_fields; }
    QDateEdit* date() const { return m_date; }
    QPushButton* addButton() const { return m_add; }

    // The note's own fields to their opening state; new numbers drawn for
    // the date (the note number is returned; others are kept by the subclass).
    virtual void resetFields() = 0;
    virtual QString proposeNumbers(const QDate& date) = 0;
    // After lines were deleted and none is left.
    virtual void linesEmptied() {}
    // The closing question's Yes: the note's checks, its confirmation and
    // the save. True when the form may close.
    virtual bool saveOnClose() = 0;

    void closeEvent(QCloseEvent* event) override;

  private:
    bool confirmClose();
    void setNumber(const QString& n);
    void clearLines();

    LineKind m_kind;
    NoteFormTexts m_texts;
    QString m_computerName;
    QLabel* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QGridLayout* m_fields = nullptr;
    DataGrid* m_grid = nullptr;
    QPushButton* m_add = nullptr;
    bool m_closing = false;
};
