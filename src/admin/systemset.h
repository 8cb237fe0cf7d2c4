#pragma once
// The system parameters in the one row of `baseset`: the software name, the
// backup prompt on exit, the log-size alert, the asset-code rule and the
// widths of the automatic staff, item and supplier numbers. Each page of the
// form checks and saves only its own fields.
#include "core/msg.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace SystemSet {

// A refused save: the message, its caption and icon, and the edit that gets
// the focus.
struct Problem {
    QString message;
    QString control;
    QString caption = QStringLiteral("提醒");
    MsgIcon icon = MsgIcon::Information;
};

// The texts of a page as typed (numbers hold digits only: the edits take
// nothing else, and at most nine of them, so every value fits).
struct Usage {
    QString softname;
    bool backHint = false;
    bool rzAlert = false;
    QString rzNum;
};
struct CodeRule {
    QString first;
    QString mid;
    QString last;
};
struct Widths {
    QString item;
    QString staff;
    QString supplier;
};

std::optional<Problem> checkUsage(const Usage& u);
std::optional<Problem> checkCodeRule(const CodeRule& r);
std::optional<Problem> checkWidths(const Widths& w);

// The saves write only their page's columns. Throw DbError.
void saveUsage(const Usage& u);
void saveCodeRule(const CodeRule& r);
void saveWidths(const Widths& w);

// The main window's caption: software name, four blanks, "[", the
// organisation's name, "]".
QString mainCaption(const QString& softname, const QString& organisation);
// The caption from the stored parameters. Throws DbError.
QString storedMainCaption();

} // namespace SystemSet

class Tfrmsystemset : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsystemset(QWidget* parent = nullptr);

    void FormShow();
    void BitBtn5Click(); // saves "系统使用参数"
    void BitBtn3Click(); // saves "资产编号规则"
    void BitBtn7Click(); // saves "其它编号规则"

  signals:
    // The software name was saved: the main window takes this caption at once.
    void mainCaptionChanged(const QString& caption);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* edit(const QString& name, QWidget* parent);
    QLineEdit* numberEdit(const QString& name, QWidget* parent, int maxDigits, const QString& whenEmpty);
    void addButtons(QWidget* page, const QString& saveName, const QString& exitName,
                    void (Tfrmsystemset::*save)());
    // Shows the refusal and focuses its edit, or writes and confirms with done.
    // True when saved.
    bool savePage(const std::optional<SystemSet::Problem>& problem, const std::function<void()>& write,
                  const QString& done);

    QTabWidget* m_pages;
    QLineEdit* m_softname;
    QCheckBox* m_backHint;
    QCheckBox* m_rzAlert;
    QLineEdit* m_rzNum;
    QLineEdit* m_first;
    QLineEdit* m_mid;
    QLineEdit* m_last;
    QLineEdit* m_itemLen;
    QLineEdit* m_staffLen;
    QLineEdit* m_supplierLen;
    bool m_shown = false;
};
