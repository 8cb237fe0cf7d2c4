#pragma once
// The Excel import dialog, one design for every import: the workbook's path
// with a button to choose it, a button that opens the import's template
// workbook, a progress bar, 确定 to import and 退出. Each import configures
// it with its caption, object name, template and rules.
#include "basedata/importfromexcel.h"

#include <QDialog>
#include <QProgressDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The window of a long import (object name "ImportProgress"): it shows
// after the delay ExcelImportDialog::setProgressDialogDelay sets, with the
// phase's text (`reading` while the file is read, then "检验导入数据的正确性..."
// and "导入进度："), the work done and 取消.
class ImportProgressWindow : public QProgressDialog {
    Q_OBJECT
  public:
    ImportProgressWindow(const QString& caption, const QString& reading, QWidget* parent);
    // Shows the phase's text and the work done; returns false once 取消 was
    // pressed.
    bool report(ImportPhase phase, qint64 done, qint64 total);

  private:
    QString m_reading;
};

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

    // How long an import runs before its progress dialog (with 取消) shows;
    // tests set 0 to show it at once.
    static void setProgressDialogDelay(int ms);

  protected:
    // The message when 确定 finds no path (a general one by default).
    void setEmptyPathMessage(const QString& text) { m_emptyPathMessage = text; }
    // What the progress label shows after a refused row (by default it goes
    // back to "导入进度：").
    void setRefusedHint(const QString& text) { m_refusedHint = text; }
    // A sheet without data rows ends the import without a message and keeps
    // the path (by default it reports 0 rows imported).
    void setQuietWhenEmpty(bool quiet) { m_quietWhenEmpty = quiet; }

  signals:
    // Rows were written: the list that opened the dialog shows them.
    void imported(int rows);

  public slots:
    void BitBtn1Click();
    void BtnOpenClick();
    // The import; returns true when rows were written (or the sheet was empty).
    bool BtnokClick();

  private:
    bool m_importing = false; // a second click while the workbook is read does nothing
    void showProgress(ImportPhase phase, qint64 done, qint64 total);

    ExcelImportConfig m_config;
    RulesFactory m_rules;
    QLineEdit* m_path;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
    QString m_emptyPathMessage = QStringLiteral("请选择要导入数据的外部EXCEL文件！");
    QString m_refusedHint;
    bool m_quietWhenEmpty = false;
};
