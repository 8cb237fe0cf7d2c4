#pragma once
// Test fixture: a fresh data folder with blank databases per test, the data
// module pointed at it, the administrator logged in, a message recorder in
// place of the message boxes, and the program's accessible interfaces.
#include "core/msg.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

#include <functional>
#include <memory>

class QWindow;
class TDM;

struct RecordedMessage {
    QString caption;
    QString text;
    MsgIcon icon;
    bool question = false;
};

// Records every message; answers questions from a script (Yes when the
// script is empty) and notes which answer it gave.
class MessageRecorder : public MessageService {
  public:
    void show(const QString& caption, const QString& text, MsgIcon icon) override;
    QMessageBox::StandardButton ask(const QString& caption, const QString& text, MsgIcon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;

    // Each message then takes the focus as a real message box does: a window
    // of its own becomes the active one while it is up, and the window that
    // was active gets it back when it goes. A message shown while another is
    // up is recorded too; past 20 at a time the recorder stops taking focus.
    bool boxesTakeFocus = false;

    void answer(QMessageBox::StandardButton b) { answers.append(b); }
    void answerYes() { answer(QMessageBox::Yes); }
    void answerNo() { answer(QMessageBox::No); }
    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    const RecordedMessage& last() const { return messages.last(); }
    void clear() { messages.clear(); }

    QList<RecordedMessage> messages;
    QList<QMessageBox::StandardButton> answers;

  private:
    void takeFocusLikeABox(const QString& text);
    int m_up = 0;
};

// Whether the program runs with the address sanitizer: its shadow memory,
// red zones and quarantine of freed blocks come on top of the program's own,
// and its allocator takes no notice of a data size limit, so figures of the
// program's memory mean nothing there.
#ifdef KV_SANITIZED
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

class TestDb {
  public:
    // Logs in as the built-in administrator unless asked not to.
    explicit TestDb(bool loginAdmin = true);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    TDM& dm() { return *m_dm; }
    QSqlDatabase db() const;
    QString dir() const { return m_dir.path(); }
    MessageRecorder& messages() { return m_messages; }

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    MessageRecorder m_messages;
};

// Intercepts modal dialogs while alive: each dialog opened goes to the
// handler (which may drive it) and its objectName is recorded.
class ModalRecorder {
  public:
    explicit ModalRecorder(std::function<int(QDialog*)> handler = {});
    ~ModalRecorder();
    QStringList opened;

  private:
    std::function<int(QDialog*)> m_handler;
};

// The bytes of a file (none when it cannot be read), and a file written
// with `bytes` (false when it could not be).
QByteArray fileBytes(const QString& path);
bool putFile(const QString& path, const QByteArray& bytes);

// The first column of every row of a query, as text.
QStringList columnValues(QSqlDatabase db, const QString& sql, const QVariantList& params = {});

// Replaces the program's end (AppExit::terminate) while alive: counts the
// requests instead of leaving the event loop.
class ExitRecorder {
  public:
    ExitRecorder();
    ~ExitRecorder();
    int count = 0;
};

// While alive, no file of this process may grow past `bytes`: writes beyond
// fail (EFBIG, the signal it raises ignored), cutting a file short as a
// full disk does. Set only for the step under test.
class FileSizeCut {
  public:
    explicit FileSizeCut(qint64 bytes = 4096);
    ~FileSizeCut();
    FileSizeCut(const FileSizeCut&) = delete;
    FileSizeCut& operator=(const FileSizeCut&) = delete;

  private:
    qint64 m_saved = -1;
    qint64 m_savedMax = -1;
    void (*m_signal)(int) = nullptr;
};

// Closes a shown dialog the way a user would: "Esc", "close" (the window
// manager's close) or the objectName of a button to click.
void closeDialogBy(QDialog* dialog, const QString& how);

// What the window manager does for Alt+F4 or a window's close box: asks
// `window` to close through the window system, which refuses the request
// for a window a modal one blocks, as it refuses the keys typed there.
void closeByWindowManager(QWindow* window);

// The data rows of a test over template expressions nested without end (a
// column "expression"): 10,000 brackets, 50,000 unary minus signs, 50,000
// "not"s, each around a field of the asset register.
void addDeeplyNestedExpressions();

// Finds a child widget by objectName, failing the test when it is missing.
template <class T> T* findWidget(QObject* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    if (!w) qWarning("widget not found: %s", qPrintable(name));
    return w;
}

// Writes a small .xlsx test workbook: one sheet (or more, the first being
// `rows`), cells typed by their QVariant: text, whole or decimal numbers,
// booleans, QDate (date format "yyyy/m/d") and QDateTime. An invalid QVariant
// leaves the cell empty. `inlineStrings` writes texts inline instead of in
// the shared-string table. Returns false when the file could not be written.
bool writeTestXlsx(const QString& path, const QList<QVariantList>& rows, bool inlineStrings = false,
                   const QList<QVariantList>& secondSheet = {});
