#pragma once
// The Excel import dialog, one design for every import: the workbook's path
// with a button to choose it, a button that opens the import's template
// workbook, a progress bar, 确定 to import and 退出. Each import configures
// it with its caption, object name, template and rules.
#include "basedata/importfromexcel.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct ExcelImportConfig {
    QString objectName;       // e.g. "frmbmygzl_in_excel"
    QString caption;          // e.g. "保管人员资料Excel导入"
    QString templateFile;     // file name of the template in the data folder
    QString templateResource; // the shipped template, copied there when missing
};

class ExcelImportDialog : public QDialog {
    Q_OBJECT
  public:
    using RulesFactory = std::function<std::unique_ptr<ExcelImportRules>()>;
    ExcelImportDialog(const ExcelImportConfig& config, RulesFactory rules, QWidget* parent = nullptr);

    // The template workbook in the data folder, laid down from the program's
    // resources when it is missing. Returns an empty text with the error.
    QString templatePath(QString* error) const;

  signals:
    // Rows were written: the list that opened the dialog shows them.
    void imported(int rows);

  public slots:
    void BitBtn1Click();
    void BtnOpenClick();
    // The import; returns true when rows were written (or the sheet was empty).
    bool BtnokClick();

  private:
    void showProgress(ImportPhase phase, int done, int total);

    ExcelImportConfig m_config;
    RulesFactory m_rules;
    QLineEdit* m_path;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
};
