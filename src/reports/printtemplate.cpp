/*
 * Implements the print-command builder, where each configuration call either appends a step or
 * stores a setting, and run() plays everything back. check, checkTemplate, checkRight and
 * busyCursor append closures to m_steps, which run in the order added. The other calls only record
 * data that execute() reads later. execute() runs the steps, loads the template, binds the sources
 * with the fields it reads, fills the memos, count memos, visibility and captions, then prepares
 * the pages and shows them modally. A DbError anywhere inside the try releases the cursor and
 * shows its reason.
 */
#include "reports/printtemplate.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/background.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "reports/reportpreview.h"
#include "reports/templatedesigner.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

PrintFromTemplate::PrintFromTemplate(const QString& templateName) : m_name(templateName) {}

PrintFromTemplate& PrintFromTemplate::check(std::function<bool()> test) {
    m_steps.push_back(std::move(test));
    return *this;
}

PrintFromTemplate& PrintFromTemplate::checkTemplate() {
    // The flag is set when the builder is configured, not when the step runs, so execute() skips
    // its own fallback file test.
    m_fileChecked = true;
    return check([this] {
        // A quiet first test; only a missing file goes on to templateExists, which repeats the
        // test and shows the message.
        if (QFileInfo(templatePath(m_name)).isFile()) return true;
        releaseCursor(); // the refusal comes with the default cursor
        return templateExists(m_name);
    });
}

PrintFromTemplate& PrintFromTemplate::checkRight(const QString& rightColumn) {
    // rightColumn is captured by value because the closure runs later, in execute().
    return check([rightColumn] { return CheckRight(rightColumn); });
}

PrintFromTemplate& PrintFromTemplate::busyCursor() {
    return check([this] {
        // The cursor starts when this step runs, not when busyCursor() is called, so steps added
        // before it show their messages with the default cursor.
        m_cursor = std::make_shared<BusyCursor>();
        return true;
    });
}

PrintFromTemplate& PrintFromTemplate::fillName(const QString& prefix) {
    m_fillName = true;
    m_prefix = prefix;
    return *this;
}

PrintFromTemplate& PrintFromTemplate::fillCustomCaptions() {
    m_captions = true;
    return *this;
}

PrintFromTemplate& PrintFromTemplate::memo(const QString& name, std::function<QString()> text) {
    m_memos.append({name, std::move(text)});
    return *this;
}

PrintFromTemplate& PrintFromTemplate::countMemo(const QString& name, const QString& source,
                                                std::function<QString(int)> text) {
    m_countMemos.append({name, source, std::move(text)});
    return *this;
}

PrintFromTemplate& PrintFromTemplate::shown(const QString& name, bool visible) {
    m_shown.append({name, visible});
    return *this;
}

PrintFromTemplate& PrintFromTemplate::source(const QString& name, SourceFactory make) {
    // Wraps a factory that takes no fields so that m_sources holds a single kind; the field list
    // is ignored.
    return source(name, FieldSourceFactory([make = std::move(make)](const QStringList&) { return make(); }));
}

PrintFromTemplate& PrintFromTemplate::source(const QString& name, FieldSourceFactory make) {
    m_sources.append({name, std::move(make)});
    return *this;
}

QString PrintFromTemplate::templatePath(const QString& templateName) {
    // For example, "zcfz_sybm" gives <reportDir>/zcfz_sybm.rmf.
    return QDir(DM->reportDir()).filePath(templateName + QStringLiteral(".rmf"));
}

bool PrintFromTemplate::templateExists(const QString& templateName) {
    return reportFileFound(templatePath(templateName));
}

bool PrintFromTemplate::reportFileFound(const QString& path) {
    const QFileInfo file(path);
    if (file.isFile()) return true;
    // When the folder is gone, reportFolderGone has already shown its message, so no second
    // warning appears; both paths return false.
    if (!reportFolderGone())
        Msg::warning(QStringLiteral("找不到报表文件“%1”，重新安装软件可能会解决问题。").arg(file.fileName()),
                     QStringLiteral("报表文件丢失"));
    return false;
}

bool PrintFromTemplate::reportFolderGone() {
    if (DM->mainInPlace()) return false;
    Msg::exception(Sql::moved());
    return true;
}

bool PrintFromTemplate::loadTemplate(Report* report, const QString& templateName, BusyCursor* cursor) {
    QString why;
    if (report->load(templatePath(templateName), &why)) return true;
    // The cursor may be null; releasing it first lets the warning show with the default cursor.
    if (cursor) cursor->release();
    Msg::warning(QStringLiteral("报表文件“%1.rmf”已损坏，无法打开：\n%2").arg(templateName, why),
                 QStringLiteral("报表文件错误"));
    return false;
}

void PrintFromTemplate::fillCustomCaptions(Report* report) {
    static const char* const keys[][2] = {
        {"zdylb1", "Meo_lbx1"}, {"zdylb2", "Meo_lbx2"}, {"zdylb3", "Meo_lbx3"}, {"zdylb4", "Meo_lbx4"},
        {"zdysz1", "Meo_szx1"}, {"zdysz2", "Meo_szx2"}, {"zdysz3", "Meo_szx3"}, {"zdysz4", "Meo_szx4"},
        {"zdywb1", "Meo_wbx1"}, {"zdywb2", "Meo_wbx2"}, {"zdywb3", "Meo_wbx3"}, {"zdywb4", "Meo_wbx4"},
        {"zdyrq1", "Meo_rqx1"}, {"zdyrq2", "Meo_rqx2"}, {"zdyrq3", "Meo_rqx3"}};
    // Rows in table order: a later row with the same key wins.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select zd, new_name from zdsz"));
    while (q.next()) {
        const QString zd = q.value(0).toString();
        for (const auto& [key, memo] : keys) {
            const QString name = QLatin1String(memo);
            // Each zdsz row is compared against all fifteen pairs; a row whose zd matches no key,
            // or whose memo the template lacks, changes nothing.
            if (zd == QLatin1String(key) && report->hasObject(name))
                report->setText(name, q.value(1).toString());
        }
    }
}

bool PrintFromTemplate::run() {
    const bool shown = execute();
    // This runs after every return of execute(), including refusals, cancelled layouts and caught
    // errors.
    m_cursor.reset(); // the default cursor is back once the preview has closed
    return shown;
}

void PrintFromTemplate::releaseCursor() {
    // Does nothing when busyCursor was not added or its step has not run yet.
    if (m_cursor) m_cursor->release();
}

bool PrintFromTemplate::execute() {
    try {
        for (const auto& step : m_steps)
            if (!step()) return false;
        // The fallback file test runs after all the steps, and only when checkTemplate was never
        // added.
        if (!m_fileChecked && !templateExists(m_name)) return false;
        Report report;
        if (!loadTemplate(&report, m_name, m_cursor.get())) return false;
        for (const auto& [name, make] : m_sources)
            report.setDataSource(name, make(report.fieldsRead(name)));
        // The organisation's name is queried only when the template has Meo_Name.
        if (m_fillName && report.hasObject(QStringLiteral("Meo_Name"))) {
            const QString name =
                Sql::scalar(DM->ADOC1(), QStringLiteral("select gs_name from baseset")).toString();
            report.setText(QStringLiteral("Meo_Name"), m_prefix + name);
        }
        for (const auto& [name, text] : m_memos)
            if (report.hasObject(name)) report.setText(name, text());
        for (const CountMemo& c : m_countMemos)
            if (report.hasObject(c.name)) report.setCountText(c.name, c.source, c.text);
        for (const auto& [name, visible] : m_shown)
            if (report.hasObject(name)) report.setVisible(name, visible);
        // Captions are filled after the explicit memos, so a caption overwrites a memo of the same
        // name.
        if (m_captions) fillCustomCaptions(&report);
        PreparedReport pages;
        // A paper too small is refused with the default cursor; a cancelled
        // layout shows no preview.
        if (report.paperFit().tooSmall) releaseCursor();
        // A false result, such as a cancelled layout, returns before any preview is created.
        if (!ReportPreview::prepare(report, QApplication::activeWindow(), &pages)) return false;
        // Deleted later, not as this returns: a screen reader may still have
        // events of the preview to answer.
        auto* preview = new ReportPreview(&report, std::move(pages));
        // The guard disposes the preview even if Modal::exec throws.
        const auto dispose = qScopeGuard([preview] { Modal::dispose(preview); });
        Modal::exec(preview);
        // Giving the memory of a long report back (pages and rows of a
        // million labels) takes a while: on a thread of its own.
        Background::runBeside([&] {
            // The prepared pages and the report are moved into locals of the closure, so their
            // destructors run on the background thread.
            const PreparedReport shown = preview->takePrepared();
            const Report done = std::move(report);
        });
    } catch (const DbError& e) {
        releaseCursor();
        Msg::exception(e.reason());
        return false;
    }
    // Reached only after the preview has been shown.
    return true;
}

bool DesignTemplate(const QString& templateName, const QString& rightColumn) {
    // Short-circuit order: when the file is missing, the right is never checked.
    if (!PrintFromTemplate::templateExists(templateName) || !CheckRight(rightColumn)) return false;
    return OpenTemplateDesigner(templateName);
}
