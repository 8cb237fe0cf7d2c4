#pragma once
// The main window: the frame of every command. Its menus, toolbar and popup
// menus run commands through one dispatch routine (runCommand). Each
// subsystem's command table names the rights and plugs in what its commands
// run; the asset register fills the window's frames and hooks (LoadNavTree,
// LoadGridLayout, ...).
#include "core/commands.h"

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

class TfrmMain : public QMainWindow, public CommandHost {
    Q_OBJECT
  public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The dispatch routine: the checks that precede the right, the right,
    // then the command. Rights never disable entries.
    void runCommand(const QString& id) override;
    Command& command(const QString& id) override;
    // Enables exactly the entries whose command has something to run; call
    // after plugging commands in.
    void refreshEntries();
    // A menu, toolbar or popup entry by its objectName.
    QAction* entry(const QString& objectName) const;

    QWidget* window() override { return this; }
    // The asset grid's frame also takes the Del key.
    void installFrame(const QString& name, QWidget* widget) override;
    QWidget* frame(const QString& name) const override;
    QTreeWidget* treeView() const { return TreeView1; }
    DataGrid* assetGrid() const;

    // The start-up steps of the first show: log-in, log row, tree, caption,
    // status panels, grid layout, log-size timer. A log row that cannot be
    // written ends the program after its message.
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
    // None: Qt's menu of the toolbar and the menu bar would hide the
    // toolbar, which no command of the program does.
    QMenu* createPopupMenu() override;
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
    void defineCommands(const QList<CommandDef>& defs);
    CommandTable shellCommands();
    bool writeLoginRow();
    bool FormCloseQuery();
    void FormClose();
    void backupOnExit();
    void orderTabChain();
    // The focus goes to the asset list, on its current row: where the user
    // works after a log-in, an unlock and a change of operator.
    void focusAssetList();
    void Menu_system_likaiClick();
    void Menu_system_reloginClick();
    void Timer1Timer();

    QHash<QString, Command> m_commands;
    QHash<QString, QString> m_entryCommand; // entry objectName -> command id
    QHash<QString, QAction*> m_entries;
    QTreeWidget* TreeView1 = nullptr;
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
