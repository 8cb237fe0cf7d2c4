#pragma once
// The main window: the frame of every command. Its menus, toolbar and popup
// menus run commands through one dispatch routine (runCommand); each command
// names its right and, once its form exists, what it runs. The asset browser
// fills the window's frames and hooks (LoadNavTree, LoadGridLayout, ...).
#include <QHash>
#include <QMainWindow>

#include <functional>

class DataGrid;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidget;

class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    // What an entry (menu item, toolbar button, popup item) runs.
    struct Command {
        QString right;                // checked by runCommand; empty: none
        std::function<bool()> before; // checks that come before the right; false stops
        std::function<void()> run;    // the command; empty: its form is not built yet
    };

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The dispatch routine: the checks that precede the right, the right,
    // then the command. Rights never disable entries.
    void runCommand(const QString& id);
    Command& command(const QString& id);
    // Enables exactly the entries whose command has something to run; call
    // after plugging commands in.
    void refreshEntries();
    // Shows a form modally and frees it: how a command opens its form.
    static int openForm(QDialog* form);
    // A menu, toolbar or popup entry by its objectName.
    QAction* entry(const QString& objectName) const;

    // Hooks of the asset browser; unset ones do nothing.
    std::function<void()> LoadNavTree;    // builds the tree and selects its root
    std::function<void()> LoadAssetList;  // the asset list of the first show
    std::function<void()> LoadGridLayout; // the asset grid's column layout
    std::function<void()> Timer3Timer;    // the one-shot log-size alert

    // Replaces the empty frame of that objectName ("TreeView1", "DBGridEh1",
    // "DBGridEh_Fssb") by the real widget, which takes the name and the
    // frame's popup menu (and, for the asset grid, the Del key).
    void installFrame(const QString& name, QWidget* widget);
    QTreeWidget* treeView() const { return TreeView1; }
    DataGrid* assetGrid() const { return m_assets; }

    // The start-up steps of the first show: log-in, log row, tree, caption,
    // status panels, grid layout, log-size timer.
    void FormShow();
    // softname, four blanks and the organisation's name in brackets.
    void refreshCaption();
    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;
    // The asset list is loaded and has rows.
    bool assetListHasRows() const;
    // "星期日" … "星期六".
    static QString weekdayName(const QDate& date);

  public slots:
    // A second start of the program asks the running one to come forward.
    void bringToFront();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    void buildFrames();
    void buildStatusBar();
    QAction* addEntry(QWidget* owner, const char* name, const QString& caption, const char* command,
                      const char* key = nullptr);
    QMenu* addMenu(QWidget* owner, const char* name, const QString& caption);
    void attachPopup(QWidget* widget, QMenu* popup);
    void defineCommands();
    void plugShellCommands();
    void plugAdministration();
    // Plugs a command whose form or routine runs its own checks and right.
    void plugSelfChecked(const QString& id, std::function<void()> run);
    void plugBaseData();
    void plugRegister();
    void plugReports();
    void plugMovements();
    void plugConsumables();
    void plugTools();
    bool writeLoginRow();
    bool FormCloseQuery();
    void FormClose();
    void backupOnExit();
    void Menu_system_likaiClick();
    void Menu_system_reloginClick();
    void Timer1Timer();

    QHash<QString, Command> m_commands;
    QHash<QString, QString> m_entryCommand; // entry objectName -> command id
    QHash<QString, QAction*> m_entries;
    QTreeWidget* TreeView1 = nullptr;
    DataGrid* m_assets = nullptr; // the asset list (DBGridEh1)
    QSplitter* m_hsplit = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* m_gridDelete = nullptr;
    QList<QLabel*> m_panels;
    QTimer* Timer1 = nullptr;
    QTimer* Timer3 = nullptr;
    bool m_started = false;
};

// The one main window, while it exists.
extern TfrmMain* frmMain;
