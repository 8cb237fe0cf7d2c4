#pragma once
// The basket batch form's members: the batch disposal, the batch transfer
// and the batch lending. Each is opened after the main window staged its basket.
#include "basketform.h"

class QComboBox;
class QLineEdit;

class Tfrmzcgl_zcql_batch : public TBasketBatchForm {
    Q_OBJECT
  public:
    // `assets` is the main window's asset list, requeried after the save.
    explicit Tfrmzcgl_zcql_batch(DataGrid* assets, QWidget* parent = nullptr);
    static BasketDesign design();

  protected:
    void showEntries() override;
    std::optional<EntryProblem> checkEntries() const override;
    SaveOutcome write(const QList<Basket::Row>& ticked, const QString& proposedNumber) override;
    void saved(const SaveOutcome& outcome) override;
    QHash<QString, QVariant> printValues() const override;

  private:
    DataGrid* m_assets;
    QComboBox* m_qlfs;
    QLineEdit* m_qlr;
    QLineEdit* m_pzr;
    QLineEdit* m_bz;
};

class Tfrmzcgl_zcdb_batch : public TBasketBatchForm {
    Q_OBJECT
  public:
    // `assets` is the main window's asset list, refreshed after the save.
    explicit Tfrmzcgl_zcdb_batch(DataGrid* assets, QWidget* parent = nullptr);
    static BasketDesign design();

  public slots:
    void EdtdrbmButtonClick();

  protected:
    void showEntries() override;
    std::optional<EntryProblem> checkEntries() const override;
    SaveOutcome write(const QList<Basket::Row>& ticked, const QString& proposedNumber) override;
    void saved(const SaveOutcome& outcome) override;
    QHash<QString, QVariant> printValues() const override;

  private:
    DataGrid* m_assets;
    QLineEdit* m_drbm;
    QComboBox* m_xcfdd;
    QComboBox* m_xbgry;
    QLineEdit* m_dbr;
    QLineEdit* m_pzr;
    QLineEdit* m_bz;
};

class Tfrmzcgl_zcjc_batch : public TBasketBatchForm {
    Q_OBJECT
  public:
    // The asset list is not touched by a loan.
    explicit Tfrmzcgl_zcjc_batch(QWidget* parent = nullptr);
    static BasketDesign design();

  public slots:
    void EdtjybmButtonClick();

  protected:
    void showEntries() override;
    std::optional<EntryProblem> checkEntries() const override;
    bool checkTicked(const QList<Basket::Row>& ticked) override;
    SaveOutcome write(const QList<Basket::Row>& ticked, const QString& proposedNumber) override;
    QHash<QString, QVariant> printValues() const override;

  private:
    QLineEdit* field(const char* name) const;
};
