#pragma once
// The basket batch form: the assets staged in a basket, each with a tick
// box (all ticked at first), the entries common to the batch, one record
// number for the batch and one transaction for its rows; a print step that
// completes the basket and prints it; the basket emptied when the form
// closes. One design, configured per movement (disposal, transfer, lending).
#include "basket.h"
#include "movementsave.h"
#include "recordno.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class DataGrid;
class QDateEdit;
class QFormLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

struct BasketDesign {
    QString objectName; // the member's class name
    QString caption;
    const Basket::Kind* basket = nullptr;
    QString numberPrefix; // of RecordNo::kinds()
    QString numberLabel;  // the hidden label of the number ("Lblql_id")
    QString dateName;     // the batch date ("DTqlrq"), the first entry
    QString dateCaption;
    QString dateColumn; // its basket column
    QString noun;       // "待清理资产", in the list's messages
    QString saveText = QStringLiteral("确定(&S)");
    QString emptySave;    // "表格内没有要准备要清理的资产！"
    QString noneTicked;   // "表格内还没有选取准备要清理的资产，请选取！"
    QString saveQuestion; // "确实要批量清理表格内选择的资产吗？"
    QString saved;        // "资产批量清理登记成功！"
    QString templateName; // "zcql_batch"
};

class TBasketBatchForm : public QDialog {
    Q_OBJECT
  public:
    ~TBasketBatchForm() override;

    QTreeWidget* list() const { return m_list; }
    QString number() const;
    // The basket rows of the list, ticked or not, in list order.
    QList<Basket::Row> rows(bool ticked) const;

    // The main window's staging: the batch question with the number of
    // selected rows, then the basket emptied and filled from the selected
    // rows in the order they were selected (`check` may refuse a row first,
    // showing its message; the selection is then cleared and nothing is
    // staged). Returns true when the basket is ready for the form; the
    // selection is cleared then too.
    static bool stage(const Basket::Kind& basket, DataGrid* assets, const QString& question,
                      const std::function<bool(const Basket::Row& asset)>& check = {});

  public slots:
    void FormShow();
    void DateChange();
    void pop_select_allClick();
    void pop_select_unallClick();
    void pop_delete_selectClick();
    void pop_delete_allClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void FormClose();

  protected:
    explicit TBasketBatchForm(const BasketDesign& design, QWidget* parent = nullptr);
    // The member's entries go below the date.
    QFormLayout* entries() const { return m_entries; }
    QDate date() const;
    // Fills pick lists and sets defaults (after the list is loaded).
    virtual void showEntries() {}
    // The entry checks, in order, after the empty-list test.
    virtual std::optional<EntryProblem> checkEntries() const = 0;
    // Further checks of the ticked rows before the question (lending).
    virtual bool checkTicked(const QList<Basket::Row>&) { return true; }
    // The batch's writes, in one transaction, under the proposed number.
    virtual SaveOutcome write(const QList<Basket::Row>& ticked, const QString& proposedNumber) = 0;
    // After a committed save (the asset list refreshed, say).
    virtual void saved(const SaveOutcome&) {}
    // The entries written into the ticked basket rows at printing, by basket
    // column (the date and the number are added).
    virtual QHash<QString, QVariant> printValues() const = 0;

    void done(int result) override;

  private:
    void showProblem(const EntryProblem& p);
    QString message(const char* pattern) const;

    BasketDesign m_design;
    QTreeWidget* m_list;
    QDateEdit* m_date;
    QFormLayout* m_entries;
    QWidget* m_entryPanel;
    QLabel* m_number;
    QPushButton* m_save;
    QPushButton* m_print;
    bool m_closed = false;
};
