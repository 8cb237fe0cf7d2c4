#pragma once
// Every report template of the program in one table: the tab and check box
// of the report restore form, the caption, the file name (report/<name>.rmf,
// reserve copy report/BackReport/<name>.rmf), in the order the restore form
// processes them. The restore form, the laying down of the shipped templates
// and the template tests read it.
//
// A template is shipped when the program carries it as the resource
// ":/reports/<name>.rmf" (resources/templates.qrc). Each shipped template
// has a catalogue: the fields its callers bind per data source and the memos
// the program fills, so a test can check the file against its callers.
#include <QList>
#include <QString>
#include <QStringList>

namespace TemplateRegistry {

// The restore form's tabs, in page order.
enum Tab { AssetStatistics = 0, AssetManagement = 1, AttachedEquipment = 2, Consumables = 3 };
constexpr int TabCount = 4;

struct Entry {
    Tab tab;
    const char* box;     // check box of the restore form (objectName)
    const char* caption; // its caption
    const char* name;    // template file name without ".rmf"
};

// All 46 templates, tab by tab, each tab in its order of processing.
const QList<Entry>& all();
// The templates of one tab in their order.
QList<Entry> ofTab(Tab tab);
// The entry of a template name, or nullptr.
const Entry* find(const QString& name);

// Texts of a tab: objectName of its page, caption, the restore question and
// the success message.
struct TabTexts {
    const char* page;
    const char* caption;
    const char* question;
    const char* success;
};
const TabTexts& tabTexts(Tab tab);

// ":/reports/<name>.rmf".
QString resourcePath(const QString& name);
// True when the program carries the template.
bool isShipped(const QString& name);
// The shipped templates' names in table order.
QStringList shipped();

// Lays the shipped templates down in a data folder (the data folder's own
// routine, DataFolder::layDownReportTemplates): every one missing in report/
// or report/BackReport/ is written there privately, reserve copies are
// brought up to date, a working template is replaced only where it is a
// version an earlier program shipped (a user's design stays); missing
// folders are made. False with the reason.
bool layDown(const QString& dataDir, QString* error = nullptr);

// What binds a shipped template to the program.
struct Source {
    QString name;       // data source (RMDBDataSet1 ...)
    QStringList fields; // the columns its callers bind
};
struct Catalogue {
    QList<Source> sources;
    QStringList memos; // the memos the program fills (every template carries them)
};
// The catalogue of a template; nullptr when it has none. Every shipped
// template has one (a template may have one before it ships).
const Catalogue* catalogue(const QString& name);

// Memo names of the fifteen custom-field captions (Meo_lbx1 ... Meo_rqx3).
const QStringList& customCaptionMemos();

} // namespace TemplateRegistry
