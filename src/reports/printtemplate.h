#pragma once
// The convention every print command follows: its checks in the command's
// own order, then load the template report/<name>.rmf, fill the named memos,
// bind the data sources and show the prepared report in the preview.
//
//   PrintFromTemplate("zcdak1")
//       .check([] { return listHasRows(QStringLiteral("表格内没有要打印档案卡的资产数据！")); })
//       .checkTemplate()
//       .checkRight(QStringLiteral("tjbb_dak_one"))
//       .busyCursor()
//       .fillName(QStringLiteral("编制单位："))
//       .source(QStringLiteral("RMDBDataSet1"), [] { return
//       std::make_shared<ModelDataSource>(DM->AQR_Zcinfo); }) .run();
#include "reports/report.h"

#include <QList>
#include <QPair>

#include <functional>

class BusyCursor;

class PrintFromTemplate {
  public:
    using SourceFactory = std::function<std::shared_ptr<ReportDataSource>()>;
    // Given the fields the loaded template reads from the source, so a query
    // can read only those columns.
    using FieldSourceFactory = std::function<std::shared_ptr<ReportDataSource>(const QStringList& fields)>;

    explicit PrintFromTemplate(const QString& templateName);

    // Steps, run in the order they are added; the first that fails stops.
    // A data test shows its own message and returns false to stop.
    PrintFromTemplate& check(std::function<bool()> test);
    // The template-file test (run before loading even when not added).
    PrintFromTemplate& checkTemplate();
    PrintFromTemplate& checkRight(const QString& rightColumn);
    // The busy cursor from here until the preview closes.
    PrintFromTemplate& busyCursor();
    // Meo_Name = prefix + the organisation's name (baseset.gs_name).
    PrintFromTemplate& fillName(const QString& prefix = {});
    // Meo_lbx1 ... Meo_rqx3 = the captions of the fifteen custom fields (zdsz).
    PrintFromTemplate& fillCustomCaptions();
    // A further memo, its text computed when the memos are filled.
    PrintFromTemplate& memo(const QString& name, std::function<QString()> text);
    // A memo showing the row count of a data source, its text made from the
    // count where the rows are read (the layout's thread: `text` must not
    // touch widgets or the window's connection).
    PrintFromTemplate& countMemo(const QString& name, const QString& source,
                                 std::function<QString(int rows)> text);
    // Shows or hides an object of the template, when it has one of that name.
    PrintFromTemplate& shown(const QString& name, bool visible);
    // A data source, made when the data are bound: after the checks and the
    // loading of the template, before the memos are filled (so a memo may
    // count the rows of a source its command made).
    PrintFromTemplate& source(const QString& name, SourceFactory make);
    PrintFromTemplate& source(const QString& name, FieldSourceFactory make);

    // Runs the command: true when the preview was shown. A database error in
    // a step or while binding shows the application's error message.
    bool run();
    // The default cursor again (for a step that refuses after the busy
    // cursor and shows its message without it).
    void releaseCursor();

    // report/<name>.rmf in the data folder.
    static QString templatePath(const QString& templateName);
    // The file test with its message: "报表文件丢失", or, when the data
    // folder is gone (reportFolderGone), the words every command then gives.
    static bool templateExists(const QString& templateName);
    // Whether the report file at `path` (report/<name>.rmf or its reserve
    // copy) is there; when not, says why as templateExists does.
    static bool reportFileFound(const QString& path);
    // A report file or folder found missing: when the data folder itself is
    // no longer where the program opened it (moved or removed, or its
    // database file gone, while the program runs), says so in the words
    // every other command then gives (the templates went with it) and
    // returns true; false for the caller to name what is missing.
    static bool reportFolderGone();
    // Loads a template; a file that does not parse gives a message naming it
    // (after the busy cursor, if any, is released).
    static bool loadTemplate(Report* report, const QString& templateName, BusyCursor* cursor = nullptr);
    // Fills the memo form of the custom field captions into a loaded report.
    static void fillCustomCaptions(Report* report);

  private:
    bool execute();

    QString m_name;
    std::vector<std::function<bool()>> m_steps;
    bool m_fileChecked = false;
    bool m_fillName = false;
    QString m_prefix;
    bool m_captions = false;
    QList<QPair<QString, std::function<QString()>>> m_memos;
    struct CountMemo {
        QString name, source;
        std::function<QString(int)> text;
    };
    QList<CountMemo> m_countMemos;
    QList<QPair<QString, bool>> m_shown;
    QList<QPair<QString, FieldSourceFactory>> m_sources;
    std::shared_ptr<BusyCursor> m_cursor;
};

// The design command of a template: the file test and the designer right,
// then the designer on the file (see templatedesigner.h). True when the
// designer was shown.
bool DesignTemplate(const QString& templateName, const QString& rightColumn);
