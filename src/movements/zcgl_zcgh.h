#pragma once
// The return of lent assets: the loans being returned collect in the return
// basket (Enter in the search field: code and model exact, name in part),
// the return date, 注销人, approver and remark; 归还 moves them to the
// return records under one GH number. Opened from the main window with an
// empty basket, or from the lending list with its loan already staged
// (search disabled; the form closes after the save).
#include <QDialog>

#include <functional>

class DataGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The drop-down picker of open loans under the return form's search field:
// a borderless window over the matches of the form's search, or over every
// open loan (then, and only then, the titles sort the list: all its rows are
// loaded). Typing narrows the list; 确定 (button, F5, Enter, a double click)
// puts the current loan into the return basket under `number`.
class Tfrmzcgl_zcgh_hireoutinfo : public QDialog {
    Q_OBJECT
  public:
    // `search`: the return form's search text whose matches are shown
    // (empty: every open loan); `anchor`: the field it opens under.
    Tfrmzcgl_zcgh_hireoutinfo(const QString& search, const QString& number, QWidget* anchor,
                              QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }

  public slots:
    void EdtsearchChange();
    void BtnSaveClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString m_preloaded; // the return form's search text, empty when every loan was loaded
    QString m_number;
    DataGrid* m_grid;
    QLineEdit* m_filter;
};

class Tfrmzcgl_zcgh : public QDialog {
    Q_OBJECT
  public:
    // `fromLendingList`: the basket was staged by the lending list, which
    // `returned` refreshes after a save.
    explicit Tfrmzcgl_zcgh(bool fromLendingList = false, std::function<void()> returned = {},
                           QWidget* parent = nullptr);
    ~Tfrmzcgl_zcgh() override;

    QString number() const;
    DataGrid* basket() const { return m_grid; }

  public slots:
    void FormShow();
    void DTghrqChange();
    void EdtzcbhEnter();
    // The two-grid browser: open loans on the left, the basket on the
    // right; 返回 takes out only the loans the browser put in.
    void BtnviewinfoClick();
    void pop_deletesingleClick();
    void pop_deleteallClick();
    void BtnSaveClick();
    void BtnPrintClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reloadBasket();
    // The loans matching the search, to choose one for the basket.
    void pickLoan(const QString& text);
    void proposeNumber();

    bool m_fromList;
    std::function<void()> m_returned;
    QLineEdit* m_search;
    QPushButton* m_searchButton;
    QPushButton* m_browseButton;
    DataGrid* m_grid;
    QDateEdit* m_date;
    QLineEdit* m_zxr;
    QLineEdit* m_pzr;
    QLineEdit* m_bz;
    QLabel* m_number;
    QPushButton* m_save;
    QPushButton* m_print;
};
