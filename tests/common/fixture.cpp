/*
 * Sets up each test's world: a data folder copied from blank databases built once per program, the
 * data module opened on it and made the global DM, the message recorder installed as the message
 * service, and the session cleared or logged in. TestDb's destructor clears those hooks again, so
 * the next test starts without the last one's interceptors, clock or session. ModalRecorder and
 * ExitRecorder each install a handler while alive and remove it when destroyed. FileSizeCut does
 * the same for the process's file size limit and its SIGXFSZ handling. The free functions read and
 * write files, query one column, close dialogs as a user would, and write small xlsx workbooks
 * through libxlsxwriter.
 */
#include "fixture.h"

#include "core/accessibleinterfaces.h"
#include "core/appexit.h"
#include "core/modal.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <qpa/qwindowsysteminterface.h>

#include <xlsxwriter.h>

#include <csignal>
#include <sys/resource.h>

namespace {
// Blank databases are made once per test program and copied for each test:
// creating them hashes the administrator's password, which is slow on purpose.
QString templateDir() {
    // Static, so the directory and its files last until the program ends and every TestDb copies
    // from the same ones.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QString error;
        const QString path = dir.path() + QStringLiteral("/data");
        if (!TDM::createDataFolder(path, &error))
            qFatal("cannot create template databases: %s", qPrintable(error));
        made = true;
    }
    return dir.path() + QStringLiteral("/data");
}
} // namespace

// Puts up a real dialog for one pass of the event loop, so focus leaves the active window and
// comes back. m_up counts boxes up at once: a message shown from the focus events nests here, and
// past 20 the guard returns so the nesting cannot go on without end.
void MessageRecorder::takeFocusLikeABox(const QString& text) {
    if (!boxesTakeFocus || m_up >= 20) return;
    ++m_up;
    // A QPointer, so that a window destroyed while the box is up turns it null and activation is
    // not handed back to a deleted widget.
    QPointer<QWidget> before = QApplication::activeWindow();
    {
        QDialog box(before);
        box.setWindowTitle(text);
        auto* ok = new QPushButton(QStringLiteral("确定"), &box);
        box.show();
        QApplication::setActiveWindow(&box);
        ok->setFocus(Qt::ActiveWindowFocusReason);
        // Lets the activation and focus events arrive while the box is up; the block's end then
        // destroys the box.
        QCoreApplication::processEvents();
    }
    if (before) QApplication::setActiveWindow(before);
    QCoreApplication::processEvents();
    --m_up;
}

void MessageRecorder::show(const QString& caption, const QString& text, MsgIcon icon) {
    messages.append({caption, text, icon, false});
    takeFocusLikeABox(text);
}

// The buttons and the default button are ignored. Answers are used in order: with answers [No,
// Yes], the first question gets No, the second Yes, and any later one Yes because the script is
// empty.
QMessageBox::StandardButton MessageRecorder::ask(const QString& caption, const QString& text, MsgIcon icon,
                                                 QMessageBox::StandardButtons, QMessageBox::StandardButton) {
    messages.append({caption, text, icon, true});
    takeFocusLikeABox(text);
    if (answers.isEmpty()) return QMessageBox::Yes;
    return answers.takeFirst();
}

QStringList MessageRecorder::texts() const {
    QStringList t;
    for (const RecordedMessage& m : messages)
        t << m.text;
    return t;
}

TestDb::TestDb(bool loginAdmin) {
    const QString src = templateDir();
    const QString dst = m_dir.path() + QStringLiteral("/data");
    QDir().mkpath(dst + QStringLiteral("/report/BackReport"));
    QDir().mkpath(dst + QStringLiteral("/backup"));
    for (const char* f : {TDM::MainFile, TDM::ScratchFile}) {
        const QString name = QString::fromLatin1(f);
        if (!QFile::copy(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name))
            qFatal("cannot copy template database %s", f);
        // Makes each copy owner-readable and owner-writable whatever mode the template file has.
        QFile::setPermissions(dst + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
    }
    m_dm = std::make_unique<TDM>(dst);
    QString error;
    // qFatal ends the whole test program, not just this test.
    if (!m_dm->DataModuleCreate(&error)) qFatal("cannot open test database: %s", qPrintable(error));
    DM = m_dm.get();
    Msg::setService(&m_messages);
    // Cleared even when no one logs in, so no user is left over from an earlier test.
    Session().clear();
    if (loginAdmin) Session().CurrentCzy = QStringLiteral("系统管理员");
    // Widgets made from here on get the program's accessible interfaces, as
    // in the program (Startup::run).
    installAccessibleInterfaces();
}

TestDb::~TestDb() {
    // The global hooks are cleared before the data module is destroyed, and DM is set to null only
    // after that.
    Msg::setService(nullptr);
    Modal::setInterceptor({});
    Clock::reset();
    Session().clear();
    m_dm.reset();
    DM = nullptr;
}

QSqlDatabase TestDb::db() const {
    return m_dm->ADOC1();
}

ModalRecorder::ModalRecorder(std::function<int(QDialog*)> handler) : m_handler(std::move(handler)) {
    // The interceptor captures this, so the recorder must outlive every dialog opened while it is
    // installed. With no handler, each dialog is rejected at once.
    Modal::setInterceptor([this](QDialog* d) {
        opened << d->objectName();
        return m_handler ? m_handler(d) : int(QDialog::Rejected);
    });
}

ModalRecorder::~ModalRecorder() {
    Modal::setInterceptor({});
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // False also when fewer bytes were written than given.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList columnValues(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QStringList values;
    QSqlQuery q = Sql::exec(db, sql, params);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

ExitRecorder::ExitRecorder() {
    // Captures this; the destructor removes the handler before the counter goes.
    AppExit::setHandler([this] { ++count; });
}

ExitRecorder::~ExitRecorder() {
    AppExit::setHandler({});
}

// Only the soft limit is lowered. The hard limit is saved and passed back unchanged, so the old
// soft limit can be restored later.
FileSizeCut::FileSizeCut(qint64 bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("cannot read the file size limit");
    m_saved = qint64(limit.rlim_cur);
    m_savedMax = qint64(limit.rlim_max);
    // SIGXFSZ is ignored before the limit is lowered, because its default action ends the process.
    // With it ignored, a write past the limit fails with EFBIG instead.
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("cannot set the file size limit");
}

FileSizeCut::~FileSizeCut() {
    // The limit is restored before the old SIGXFSZ handling comes back.
    const rlimit limit{rlim_t(m_saved), rlim_t(m_savedMax)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_signal);
}

// "close" calls close() directly. Unlike closeByWindowManager, it does not go through the window
// system.
void closeDialogBy(QDialog* dialog, const QString& how) {
    if (how == QLatin1String("Esc"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        dialog->close();
    else if (auto* button = dialog->findChild<QPushButton*>(how))
        button->click();
    else
        qWarning("no way to close by: %s", qPrintable(how));
}

void closeByWindowManager(QWindow* window) {
    // Delivered synchronously, so the close has been handled when this returns and the test can
    // check the result at once. A null window is ignored.
    if (window) QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
}

bool writeTestXlsx(const QString& path, const QList<QVariantList>& rows, bool inlineStrings,
                   const QList<QVariantList>& secondSheet) {
    lxw_workbook_options options{};
    // In libxlsxwriter's constant_memory mode, cells must be written row by row in order, which
    // the fill below does.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) return false;
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy/m/d");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    const auto fill = [&](lxw_worksheet* ws, const QList<QVariantList>& sheetRows) {
        for (int r = 0; r < sheetRows.size(); ++r) {
            for (int c = 0; c < sheetRows[r].size(); ++c) {
                const QVariant& v = sheetRows[r][c];
                // Int, LongLong and Double are all written as doubles. Any other type, such as
                // uint, falls through to text: an unsigned 5 becomes the string "5".
                switch (v.typeId()) {
                case QMetaType::Bool:
                    worksheet_write_boolean(ws, r, c, v.toBool(), nullptr);
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
                    break;
                case QMetaType::QDate: {
                    const QDate d = v.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, r, c, &dt, dateFormat);
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime t = v.toDateTime();
                    lxw_datetime dt{t.date().year(), t.date().month(),  t.date().day(),
                                    t.time().hour(), t.time().minute(), double(t.time().second())};
                    worksheet_write_datetime(ws, r, c, &dt, dateTimeFormat);
                    break;
                }
                // An invalid QVariant leaves its cell unwritten.
                case QMetaType::UnknownType:
                    break;
                default:
                    worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
                }
            }
        }
    };
    // A null name gives each sheet libxlsxwriter's default name.
    fill(workbook_add_worksheet(wb, nullptr), rows);
    if (!secondSheet.isEmpty()) fill(workbook_add_worksheet(wb, nullptr), secondSheet);
    // The file is written only at close, so any failure to write shows up here.
    return workbook_close(wb) == LXW_NO_ERROR;
}

void addDeeplyNestedExpressions() {
    QTest::addColumn<QString>("expression");
    // The field zcbh inside 10,000 opening and 10,000 closing brackets; the rows below put 50,000
    // minus signs or 50,000 "not " before yz.
    QTest::newRow("10,000 brackets") << QStringLiteral("[%1zcbh%2]")
                                            .arg(QString(10000, QLatin1Char('(')),
                                                 QString(10000, QLatin1Char(')')));
    QTest::newRow("50,000 minus signs") << QStringLiteral("[%1yz]").arg(QString(50000, QLatin1Char('-')));
    QTest::newRow("50,000 nots") << QStringLiteral("[%1yz]").arg(QStringLiteral("not ").repeated(50000));
}
