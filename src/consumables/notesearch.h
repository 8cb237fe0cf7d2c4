#pragma once
// The one-criterion search of the note lists: what to search by (查询依据),
// one value (typed, picked, or two dates), fuzzy or exact. One design, a
// table of criteria per list. The note lists keep only notes with lines
// (each note once); the payables and refunds lists filter the headers.
// Values are bound: a quote is matched as typed.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

struct NoteCriterion {
    enum Kind { Edit, Pick, Dates, Settle }; // Settle: the two kinds "现付", "挂帐"
    QString caption;
    Kind kind = Edit;
    QString column; // as it stands in the header or lines table
    bool onLines = false;
    QString pickTable, pickColumn, pickClause;
};

struct NoteSearchConfig {
    QString objectName; // Tfrmdzyhp_rkinfo_search …
    QString group;      // 入库查询 …
    QString pickName;   // Cmbfkfs, Cmbtkfs or Cmbtj
    QString header;     // rkd
    QString number;     // rkdh, the column joining header and lines
    QString lines;      // rkinfo; empty: the headers alone are filtered
    QList<NoteCriterion> criteria;
};

// The master list's statement and its values.
struct NoteFilter {
    QString sql;
    QVariantList params;
};

namespace NoteSearch {
NoteSearchConfig inbound();
NoteSearchConfig outbound();
NoteSearchConfig count();
NoteSearchConfig payables();
NoteSearchConfig refunds();
// The whole list: "select * from <header>".
NoteFilter all(const NoteSearchConfig& config);
// The statement for a criterion and its value (dates: from and to, both
// included); an empty value gives the whole list.
NoteFilter filter(const NoteSearchConfig& config, int criterion, const QString& value, bool fuzzy,
                  const QDate& from = {}, const QDate& to = {});
} // namespace NoteSearch

class TNoteSearch : public QDialog {
    Q_OBJECT
  public:
    // `apply` lists the result (and the lines of its first note); false
    // when it failed and showed why, and the dialog stays open.
    TNoteSearch(NoteSearchConfig config, std::function<bool(const NoteFilter&)> apply,
                QWidget* parent = nullptr);

  public slots:
    void TiaoJianCmbChange();
    void SearchBtnClick();

  private:
    NoteSearchConfig m_config;
    std::function<bool(const NoteFilter&)> m_apply;
    QRadioButton* m_fuzzy;
    QComboBox* m_criterion;
    QLineEdit* m_text;
    QComboBox* m_pick;
    QDateEdit* m_from;
    QLabel* m_to;
    QDateEdit* m_until;
};
