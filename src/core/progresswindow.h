#pragma once
// The progress window of a piece of work the window's thread waits for in
// an event loop of its own (Background::runBeside): a QProgressDialog with
// 取消 over its owner, which this holder hides when the work ends and
// deletes later, from the event loop, never at once. A screen reader's
// bridge queues what the dialog, its bar and its label told it (shown,
// value changed, hidden) and asks for their interfaces when those events
// are delivered, by whatever event loop runs next (a print preview's, when
// a preview lays its pages out again); a dialog destroyed before then would
// be asked for after it is gone. The deletion is posted after those events,
// so it comes after them, and the window leaves the windows the application
// lists then. While the dialog shows it holds the keyboard focus and is the
// active window, taking the activation back should the window system give
// it to a window it stands over, so Esc, Alt+F4 and its close box reach its
// 取消. As it closes (finished, or hidden by 取消), the focus goes back to the
// widget that had it before it showed, whatever window the window manager
// makes active then (some make none), unless a newer progress shows.
#include <QPointer>
#include <QProgressDialog>

class ProgressFocus;

class ProgressWindow {
  public:
    // A window-modal progress over `owner` (none without an owner: the
    // holder is then empty), named `objectName`, titled `title`, showing
    // `text`, busy (a range of 0 to 0), shown half a second from now
    // however late the work first reports.
    ProgressWindow(QWidget* owner, const QString& objectName, const QString& title, const QString& text);
    // Takes over a dialog made by the caller (a child of its owner).
    explicit ProgressWindow(QProgressDialog* dialog);
    ~ProgressWindow() { finish(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Hides the dialog, takes its name (a finished progress is not found
    // as the current one) and deletes it from the event loop (Modal::dispose).
    // The dialog is a child of its owner, which may go first (a window
    // closed while the work ran): then it is gone with it. A dialog that
    // showed gives the focus back to the widget that had it then, when that
    // is still shown and no newer progress shows.
    void finish();

    explicit operator bool() const { return !m_dialog.isNull(); }
    QProgressDialog* operator->() const { return m_dialog.data(); }
    QProgressDialog* dialog() const { return m_dialog.data(); }
    template <class T> T* as() const { return static_cast<T*>(m_dialog.data()); }

  private:
    QPointer<QProgressDialog> m_dialog;
    QPointer<ProgressFocus> m_focus;
};
