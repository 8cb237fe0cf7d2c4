#pragma once
// Commands of the main window's entries (menu items, toolbar buttons, popup
// items). Each subsystem keeps one table of its commands in its own folder:
// the right of each entry and the checks that precede it, and a routine that
// plugs in what the commands run. The main window installs every table and
// dispatches; it knows the entries' captions, the tables know what they do.
#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// What an entry runs.
struct Command {
    QString right;                // checked by the dispatch routine; empty: none
    std::function<bool()> before; // checks that come before the right; false stops
    std::function<void()> run;    // the command; empty: its form is not built yet
};

// One row of a command table: the command, its right and, where the command
// needs a row of a list, the message refusing an empty list (that test comes
// before the right).
struct CommandDef {
    const char* id;
    const char* right;
    const char* emptyAssets = nullptr; // refused when the asset list is empty
    const char* emptyFssb = nullptr;   // refused when the attached-equipment list is empty
};

// What a subsystem sees of the main window while it plugs its commands in.
class CommandHost {
  public:
    virtual ~CommandHost() = default;

    virtual Command& command(const QString& id) = 0;
    // The dispatch routine: the checks that precede the right, the right,
    // then the command.
    virtual void runCommand(const QString& id) = 0;
    // The main window, as parent and for its caption.
    virtual QWidget* window() = 0;
    // Replaces the empty frame of that objectName ("TreeView1", "DBGridEh1",
    // "Panel1", "DBGridEh_Fssb") by the real widget, which takes the name and
    // the frame's popup menu.
    virtual void installFrame(const QString& name, QWidget* widget) = 0;
    // The widget standing in a frame now (the installed one, or the empty frame).
    virtual QWidget* frame(const QString& name) const = 0;

    // Plugs a command whose form or routine runs its own checks and right.
    void plugSelfChecked(const QString& id, std::function<void()> run);

    // Hooks of the first show; unset ones do nothing.
    std::function<void()> LoadNavTree;    // builds the tree and selects its root
    std::function<void()> LoadAssetList;  // the asset list of the first show
    std::function<void()> LoadGridLayout; // the asset grid's column layout
    std::function<void()> Timer3Timer;    // the one-shot log-size alert
    // Re-reads the asset list keeping its current row, after other forms
    // changed assets.
    std::function<void()> RefreshAssetList;
};

// One subsystem's commands.
struct CommandTable {
    QList<CommandDef> defs;
    std::function<void(CommandHost&)> plug; // sets `run` (and `before`) of its commands
};

// Shows a form modally and frees it: how a command opens its form.
int OpenForm(QDialog* form);
