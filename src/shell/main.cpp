/*
 * Main window of the asset register, through which every menu, toolbar and popup entry runs a
 * command by string id. The constructor first collects each subsystem's command definitions into
 * m_commands, then builds the entries, then lets each table plug its handlers, then enables only
 * the entries whose command has a handler. runCommand applies a command's empty-list guard and its
 * right check before running it. The first non-spontaneous show queues FormShow, which runs the
 * log-in and loads the register through optional hooks. Closing asks for confirmation, may offer a
 * backup, stamps the log-in row and ends the program.
 */
#include "main.h"

#include "admin/admincommands.h"
#include "admin/backupdb.h"
#include "admin/likai.h"
#include "admin/login.h"
#include "admin/operators.h"
#include "admin/relogin.h"
#include "basedata/basedatacommands.h"
#include "consumables/consumablecommands.h"
#include "core/appexit.h"
#include "core/appinfo.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/movementcommands.h"
#include "register/registercommands.h"
#include "reports/reportcommands.h"
#include "utilities/utilitycommands.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so a second window's destruction cannot clear the first one's pointer.
TfrmMain* frmMain = nullptr;

namespace {
// A null model counts as empty, so a guard built on it reports "no rows" rather than dereferencing
// null.
bool listHasRows(const QAbstractItemModel* model) {
    return model && model->rowCount() > 0;
}

// Only menus and toolbars take a separator; any other owner gets nothing.
void addSeparator(QWidget* owner) {
    if (auto* menu = qobject_cast<QMenu*>(owner))
        menu->addSeparator();
    else if (auto* bar = qobject_cast<QToolBar*>(owner))
        bar->addSeparator();
}

// The icon of each command that has a toolbar button: the menu and popup
// entries of the same command show it too.
QString commandIcon(const QString& command) {
    // Keyed by command id, not entry name, so every entry bound to a command shares its icon. For
    // example, the popup entry pop_AddNewZc runs Menu_zcgl_add and therefore gets "add". An
    // unknown id gives an empty string, and addEntry then sets no icon.
    static const QHash<QString, QString> icons = {
        {"Menu_system_likai", "lock"},        {"Menu_base_bmygzl", "staff"},
        {"Menu_base_zclb", "categories"},     {"Menu_zcgl_add", "add"},
        {"Menu_zcgl_copy", "copy-add"},       {"Menu_zcgl_modify", "modify"},
        {"Menu_zcgl_chaifen", "split"},       {"Menu_zcgl_delete", "delete"},
        {"Menu_zcgl_zcql", "dispose"},        {"Menu_zcgl_hireout", "lend"},
        {"Menu_zcgl_return", "return"},       {"Menu_zcgl_zcwx", "repair"},
        {"Menu_zcgl_zczjgl", "depreciation"}, {"Menu_data_backup", "backup"},
        {"Menu_help_shuming", "help"},        {"Menu_system_exit", "exit"},
        {"Menu_tjbb_toexcel", "export"},      {"BtnZc_In_Excel", "import"},
        {"pop_Refresh", "refresh"},           {"TBtn_AddFszc", "add"},
        {"TBtn_EditFszc", "modify"},          {"TBtn_DeleteFszc", "delete"},
        {"TBtn_ExportFszc", "export"},        {"TBtn_PrintFszc", "print"},
    };
    return icons.value(command);
}

// Used both after the log-in and when the change-of-operator form reports a new name, so panel 0
// reads the same either way.
QString operatorPanel(const QString& czy) {
    return QStringLiteral("当前操作员：") + czy;
}
} // namespace

// Registers itself in the global before anything else, so code called during construction can
// already reach the window.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::title());
    resize(1024, 700);
    // One table per subsystem, plugged in this order.
    const CommandTable tables[] = {shellCommands(),      AdminCommands(),  BaseDataCommands(),
                                   RegisterCommands(),   ReportCommands(), MovementCommands(),
                                   ConsumableCommands(), UtilityCommands()};
    // Every table is defined before any entry is built because addEntry asserts that its command
    // id exists. A duplicate id across tables asserts in defineCommands.
    for (const CommandTable& table : tables)
        defineCommands(table.defs);
    buildMenus();
    buildToolBar();
    buildPopups();
    buildFrames();
    buildStatusBar();

    // Ticks every second to refresh the clock in status panel 4.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1->start();
    // Fills the clock panel at once instead of leaving it blank for the first second.
    Timer1Timer();
    // The log-size alert fires once, a second after the first show.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    Timer3->setSingleShot(true);
    // Timer3Timer is an optional handler: if nothing installs one, the timer still fires but does
    // nothing.
    connect(Timer3, &QTimer::timeout, this, [this] {
        if (Timer3Timer) Timer3Timer();
    });

    // Handlers are plugged only after all entries exist; each plug sets the run of its own
    // commands through command(), which asserts that the id was defined.
    for (const CommandTable& table : tables)
        table.plug(*this);
    // Must follow plugging: an entry whose command got no run handler is disabled here.
    refreshEntries();
}

TfrmMain::~TfrmMain() {
    // Only clears the global if it still refers to this window.
    if (frmMain == this) frmMain = nullptr;
}

QMenu* TfrmMain::createPopupMenu() {
    // Returning null means right-clicking the menu bar or toolbar shows no menu for hiding the
    // toolbar.
    return nullptr;
}

// ---------------------------------------------------------------------------
// Commands and the dispatch routine

void TfrmMain::defineCommands(const QList<CommandDef>& defs) {
    // For each definition this builds a Command with its right and, where an empty-list message is
    // given, a guard. When both messages are set the attached-equipment list (AQR_Fssb) is
    // checked. DM is read when the guard runs, not here, so a guard defined before the data module
    // exists still works; if DM is null the list counts as empty and the message is shown. For
    // example, with emptyAssets set and AQR_Zcinfo holding 0 rows, the message appears and the
    // command does not run.
    for (const CommandDef& d : defs) {
        Command c;
        c.right = QString::fromLatin1(d.right);
        if (d.emptyAssets || d.emptyFssb) {
            const bool fssb = d.emptyFssb != nullptr;
            const QString message = QString::fromUtf8(fssb ? d.emptyFssb : d.emptyAssets);
            c.before = [fssb, message] {
                if (listHasRows(DM ? (fssb ? DM->AQR_Fssb : DM->AQR_Zcinfo) : nullptr)) return true;
                Msg::info(message);
                return false;
            };
        }
        const QString id = QString::fromLatin1(d.id);
        // Ids must be unique across all tables.
        Q_ASSERT_X(!m_commands.contains(id), "TfrmMain::defineCommands", d.id);
        m_commands.insert(id, c);
    }
}

Command& TfrmMain::command(const QString& id) {
    // In a build without asserts, operator[] on an unknown id inserts a default-constructed
    // Command, which runCommand then skips for lack of a run handler.
    Q_ASSERT_X(m_commands.contains(id), "TfrmMain::command", qPrintable(id));
    return m_commands[id];
}

void TfrmMain::runCommand(const QString& id) {
    // Works on a copy, so a handler that re-plugs or changes the table while running does not
    // alter the command being run.
    const Command c = command(id);
    // Checks run in this order: a command with no handler does nothing, the empty-list guard comes
    // next, and the right check comes last. So with an empty list the user sees the empty-list
    // message and is never asked about rights.
    if (!c.run) return;
    if (c.before && !c.before()) return;
    if (!c.right.isEmpty() && !CheckRight(c.right)) return;
    c.run();
}

void TfrmMain::refreshEntries() {
    // Each entry is enabled exactly when the command it is bound to has a run handler, so entries
    // that share a command are enabled or disabled together.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setEnabled(bool(command(m_entryCommand.value(it.key())).run));
    // The grid's own Del action is not in m_entries, so it follows the delete command separately
    // here.
    m_gridDelete->setEnabled(bool(command(QStringLiteral("Menu_zcgl_delete")).run));
}

QAction* TfrmMain::entry(const QString& objectName) const {
    // Returns null for a name that no entry was built with.
    return m_entries.value(objectName);
}

// The shell's own entries: the lock screen, the change of operator and the exit.
CommandTable TfrmMain::shellCommands() {
    // The empty rights mean runCommand makes no right check for these three commands.
    CommandTable t;
    t.defs = {{"Menu_system_likai", ""}, {"Menu_system_relogin", ""}, {"Menu_system_exit", ""}};
    t.plug = [this](CommandHost&) {
        command(QStringLiteral("Menu_system_likai")).run = [this] { Menu_system_likaiClick(); };
        command(QStringLiteral("Menu_system_relogin")).run = [this] { Menu_system_reloginClick(); };
        // close() goes through closeEvent, so the exit entry asks for confirmation and shuts down
        // exactly like closing the window.
        command(QStringLiteral("Menu_system_exit")).run = [this] { close(); };
    };
    return t;
}

// ---------------------------------------------------------------------------
// Menus, toolbar, popups

QAction* TfrmMain::addEntry(QWidget* owner, const char* name, const QString& caption, const char* commandId,
                            const char* key) {
    // The action is parented to the main window rather than to its owner, while the owner only
    // displays it. m_entries and m_entryCommand key it by entry name, so a repeated name would
    // replace the earlier entry in both maps.
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    // A null key means no shortcut; the string form such as "F4" or "Del" is parsed by
    // QKeySequence.
    if (key) a->setShortcut(QKeySequence(QLatin1String(key)));
    const QString id = QLatin1String(commandId);
    if (const QString icon = commandIcon(id); !icon.isEmpty()) a->setIcon(actionIcon(icon));
    Q_ASSERT_X(m_commands.contains(id), "TfrmMain::addEntry", commandId);
    // The id is captured by value, and every trigger goes through runCommand, so guards and rights
    // apply to menus, toolbar and popups alike.
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    owner->addAction(a);
    m_entries.insert(a->objectName(), a);
    m_entryCommand.insert(a->objectName(), id);
    return a;
}

QMenu* TfrmMain::addMenu(QWidget* owner, const char* name, const QString& caption) {
    // A menu whose owner is neither a menu bar nor a menu is created but attached nowhere.
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(QLatin1String(name));
    if (auto* bar = qobject_cast<QMenuBar*>(owner))
        bar->addMenu(menu);
    else if (auto* parentMenu = qobject_cast<QMenu*>(owner))
        parentMenu->addMenu(menu);
    return menu;
}

void TfrmMain::buildMenus() {
    // Each menu below is built in display order; the entry names are what entry() and
    // refreshEntries use, and each entry's last argument is the command it runs.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* m = addMenu(bar, "Menu_system", QStringLiteral("系统管理(&S)"));
    addEntry(m, "Menu_system_likai", QStringLiteral("暂时离开(&L)"), "Menu_system_likai");
    addEntry(m, "Menu_system_relogin", QStringLiteral("更换操作员(&R)"), "Menu_system_relogin");
    addSeparator(m);
    addEntry(m, "Menu_system_passedit", QStringLiteral("修改口令(&P)"), "Menu_system_passedit");
    QMenu* czy = addMenu(m, "Menu_system_czy", QStringLiteral("操作员管理(&M)"));
    addEntry(czy, "Menu_system_czy_add_edit", QStringLiteral("添加或删除操作员(&A)"),
             "Menu_system_czy_add_edit");
    addEntry(czy, "Menu_system_czy_quanxian", QStringLiteral("设置操作员权限(&Q)"),
             "Menu_system_czy_quanxian");
    addEntry(m, "Menu_system_xtrz", QStringLiteral("系统日志(&R)"), "Menu_system_xtrz");
    addEntry(m, "Menu_system_xtcs_set", QStringLiteral("系统参数(&C)"), "Menu_system_xtcs_set");
    addSeparator(m);
    addEntry(m, "Menu_system_exit", QStringLiteral("退出系统(&X)"), "Menu_system_exit");

    m = addMenu(bar, "Menu_base", QStringLiteral("基础数据(&B)"));
    addEntry(m, "Menu_base_bmygzl", QStringLiteral("部门及保管人员管理(&S)"), "Menu_base_bmygzl");
    addSeparator(m);
    addEntry(m, "Menu_base_zclb", QStringLiteral("资产分类设置(&L)"), "Menu_base_zclb");
    addEntry(m, "Menu_base_departset", QStringLiteral("资产名称设置(&D)"), "Menu_base_departset");
    addEntry(m, "Menu_base_cfdd", QStringLiteral("存放地点设置(&Z)"), "Menu_base_cfdd");
    addEntry(m, "Menu_base_syqkset", QStringLiteral("使用情况设置(&J)"), "Menu_base_syqkset");
    addEntry(m, "Menu_base_zjfsset", QStringLiteral("增加方式设置(&G)"), "Menu_base_zjfsset");
    addEntry(m, "Menu_base_jldwset", QStringLiteral("计量单位设置(&M)"), "Menu_base_jldwset");
    addEntry(m, "Menu_base_qlfsset", QStringLiteral("清理方式设置(&F)"), "Menu_base_qlfsset");
    addEntry(m, "Menu_base_zdylbset", QStringLiteral("自定义列表设置(&K)"), "Menu_base_zdylbset");
    addEntry(m, "Menu_base_zdy", QStringLiteral("自定义字段设置(&C)"), "Menu_base_zdy");
    addSeparator(m);
    addEntry(m, "Menu_base_gsxxedit", QStringLiteral("单位信息修改(&E)"), "Menu_base_gsxxedit");

    m = addMenu(bar, "Menu_zcgl", QStringLiteral("资产管理(&G)"));
    // These F-key shortcuts live on the main menu with the default window-wide context; the popup
    // copies of the same keys are limited in buildPopups, so each key has one active owner.
    addEntry(m, "Menu_zcgl_add", QStringLiteral("新增资产"), "Menu_zcgl_add", "F4");
    addEntry(m, "Menu_zcgl_copy", QStringLiteral("复制新增"), "Menu_zcgl_copy", "F5");
    addEntry(m, "Menu_zcgl_modify", QStringLiteral("编辑资产"), "Menu_zcgl_modify", "F6");
    addEntry(m, "Menu_zcgl_chaifen", QStringLiteral("资产拆分"), "Menu_zcgl_chaifen", "F7");
    // Del is shown here but acts only while the asset grid has the focus
    // (m_gridDelete), so that it keeps deleting characters in text fields.
    addEntry(m, "Menu_zcgl_delete", QStringLiteral("删除资产"), "Menu_zcgl_delete", "Del")
        ->setShortcutContext(Qt::WidgetShortcut);
    // Separators only group entries visually and are not recorded in m_entries.
    addSeparator(m);
    addEntry(m, "Menu_zcgl_zcql", QStringLiteral("资产清理"), "Menu_zcgl_zcql", "F8");
    addEntry(m, "Menu_zcgl_zcql_info", QStringLiteral("资产清理查询(&Q)"), "Menu_zcgl_zcql_info");
    addSeparator(m);
    addEntry(m, "Menu_zcgl_hireout", QStringLiteral("资产借出"), "Menu_zcgl_hireout", "F9");
    addEntry(m, "Menu_zcgl_hireout_info", QStringLiteral("资产借出查询(&J)"), "Menu_zcgl_hireout_info");
    addSeparator(m);
    addEntry(m, "Menu_zcgl_return", QStringLiteral("资产归还"), "Menu_zcgl_return", "F10");
    addEntry(m, "Menu_zcgl_return_info", QStringLiteral("资产归还查询(&G)"), "Menu_zcgl_return_info");
    addSeparator(m);
    addEntry(m, "Menu_zcgl_zcdb", QStringLiteral("资产调拨"), "Menu_zcgl_zcdb", "F11");
    addEntry(m, "Menu_zcgl_zcdb_info", QStringLiteral("资产调拨查询(&D)"), "Menu_zcgl_zcdb_info");
    addSeparator(m);
    addEntry(m, "Menu_zcgl_zcwx", QStringLiteral("资产维修"), "Menu_zcgl_zcwx", "F12");
    addEntry(m, "Menu_zcgl_zcwx_info", QStringLiteral("资产维修查询(&W)"), "Menu_zcgl_zcwx_info");
    addSeparator(m);
    addEntry(m, "Menu_zcgl_zczjgl", QStringLiteral("资产计提折旧(&Z)"), "Menu_zcgl_zczjgl");
    addEntry(m, "Menu_zcgl_zcpd", QStringLiteral("资产盘点(&P)"), "Menu_zcgl_zcpd");

    m = addMenu(bar, "Menu_tjbb", QStringLiteral("统计报表(&T)"));
    addEntry(m, "Menu_tjbb_zcslfx", QStringLiteral("资产统计图表分析(&G)"), "Menu_tjbb_zcslfx");
    addSeparator(m);
    addEntry(m, "Menu_tjbb_bq_all", QStringLiteral("固定资产标签(无条码)(&W)"), "Menu_tjbb_bq_all");
    QMenu* sub = addMenu(m, "Menu_tjbb_barcode", QStringLiteral("固定资产条码标签"));
    addEntry(sub, "Menu_tjbb_barcode_one", QStringLiteral("条码标签①"), "Menu_tjbb_barcode_one");
    addEntry(sub, "Menu_tjbb_barcode_two", QStringLiteral("条码标签②"), "Menu_tjbb_barcode_two");
    addEntry(sub, "Menu_tjbb_barcode_three", QStringLiteral("条码标签③"), "Menu_tjbb_barcode_three");
    sub = addMenu(m, "Menu_tjbb_dak", QStringLiteral("固定资产档案卡"));
    addEntry(sub, "Menu_tjbb_dak_one", QStringLiteral("档案卡①"), "Menu_tjbb_dak_one");
    addEntry(sub, "Menu_tjbb_dak_two", QStringLiteral("档案卡②"), "Menu_tjbb_dak_two");
    addEntry(sub, "Menu_tjbb_dak_three", QStringLiteral("档案卡③(含附属资产)"), "Menu_tjbb_dak_three");
    addEntry(sub, "Menu_tjbb_dak_four", QStringLiteral("档案卡④(含附属资产)"), "Menu_tjbb_dak_four");
    addSeparator(m);
    addEntry(m, "Menu_tjbb_zcbaseinfo", QStringLiteral("固定资产基本信息表(&S)"), "Menu_tjbb_zcbaseinfo");
    addEntry(m, "Menu_tjbb_zcdq", QStringLiteral("固定资产到期档案表(&D)"), "Menu_tjbb_zcdq");
    addSeparator(m);
    addEntry(m, "Menu_tjbb_currentzc_one", QStringLiteral("当前固定资产详细报表①(&X)"),
             "Menu_tjbb_currentzc_one");
    addEntry(m, "Menu_tjbb_currentzc_two", QStringLiteral("当前固定资产详细报表②(&Y)"),
             "Menu_tjbb_currentzc_two");
    addSeparator(m);
    addEntry(m, "Menu_tjbb_fzbb", QStringLiteral("固定资产分组统计报表(&F)"), "Menu_tjbb_fzbb");
    addEntry(m, "Menu_tjbb_toexcel", QStringLiteral("资产数据导出到Excel(&E)"), "Menu_tjbb_toexcel");
    addSeparator(m);
    addEntry(m, "Menu_tjbb_zcbdfx", QStringLiteral("报表设计管理(&B)"), "Menu_tjbb_zcbdfx");
    addEntry(m, "Menu_tjbb_bbhf", QStringLiteral("报表恢复管理(&H)"), "Menu_tjbb_bbhf");

    m = addMenu(bar, "Menu_DzYhp", QStringLiteral("低值易耗品管理(&Z)"));
    addEntry(m, "Menu_DzYhp_Wpgl", QStringLiteral("物品资料管理(&G)"), "Menu_DzYhp_Wpgl");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_Yhpfl", QStringLiteral("易耗品分类(&Y)"), "Menu_DzYhp_Yhpfl");
    addEntry(m, "Menu_DzYhp_RklxSet", QStringLiteral("入库类型(&R)"), "Menu_DzYhp_RklxSet");
    addEntry(m, "Menu_DzYhp_CklxSet", QStringLiteral("出库类型(&C)"), "Menu_DzYhp_CklxSet");
    addEntry(m, "Menu_DzYhp_Gys", QStringLiteral("供应商资料(&F)"), "Menu_DzYhp_Gys");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_Rkdj", QStringLiteral("入库登记(&I)"), "Menu_DzYhp_Rkdj");
    addEntry(m, "Menu_DzYhp_RkdInfo", QStringLiteral("入库单查询(&X)"), "Menu_DzYhp_RkdInfo");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_Ckdj", QStringLiteral("出库登记(&O)"), "Menu_DzYhp_Ckdj");
    addEntry(m, "Menu_DzYhp_CkdInfo", QStringLiteral("出库单查询(&D)"), "Menu_DzYhp_CkdInfo");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_Kcpd", QStringLiteral("库存盘点(&P)"), "Menu_DzYhp_Kcpd");
    addEntry(m, "Menu_DzYhp_KcpdInfo", QStringLiteral("盘点单查询(&Z)"), "Menu_DzYhp_KcpdInfo");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_Kctj", QStringLiteral("物品库存统计(&K)"), "Menu_DzYhp_Kctj");
    addEntry(m, "Menu_DzYhp_KcAlert", QStringLiteral("库存警戒物品(&J)"), "Menu_DzYhp_KcAlert");
    addSeparator(m);
    addEntry(m, "Menu_DzYhp_GysBill", QStringLiteral("供应商账务查询(&C)"), "Menu_DzYhp_GysBill");
    addEntry(m, "Menu_DzYhp_GysYfk", QStringLiteral("供应商应付款(&Y)"), "Menu_DzYhp_GysYfk");
    addEntry(m, "Menu_DzYhp_GysYtk", QStringLiteral("供应商应退款(&T)"), "Menu_DzYhp_GysYtk");

    m = addMenu(bar, "Menu_data", QStringLiteral("数据维护(&D)"));
    addEntry(m, "Menu_data_backup", QStringLiteral("数据备份(&B)"), "Menu_data_backup");
    addEntry(m, "Menu_data_restore", QStringLiteral("数据恢复(&R)"), "Menu_data_restore");
    addEntry(m, "Menu_data_compress", QStringLiteral("数据压缩和修复(&Y)"), "Menu_data_compress");
    addSeparator(m);
    addEntry(m, "Menu_data_deletedata", QStringLiteral("数据清除(&D)"), "Menu_data_deletedata");

    m = addMenu(bar, "Menu_tools", QStringLiteral("实用工具(&L)"));
    addEntry(m, "Menu_tools_jsq", QStringLiteral("计算器(&C)"), "Menu_tools_jsq");
    addEntry(m, "Menu_tools_jsb", QStringLiteral("记事本(&S)"), "Menu_tools_jsb");
    addEntry(m, "Menu_tools_wnl", QStringLiteral("万年历(&W)"), "Menu_tools_wnl");
    addEntry(m, "Menu_tools_ybqh", QStringLiteral("邮编区号查询(&P)"), "Menu_tools_ybqh");
    addEntry(m, "Menu_tools_shengfenid", QStringLiteral("身份证号查询(&I)"), "Menu_tools_shengfenid");

    m = addMenu(bar, "Menu_help", QStringLiteral("帮助(&H)"));
    addEntry(m, "Menu_help_shuming", QStringLiteral("使用说明"), "Menu_help_shuming", "F1");
    addSeparator(m);
    addEntry(m, "Menu_help_vistweb", QStringLiteral("访问我们网站(&V)"), "Menu_help_vistweb");
    addEntry(m, "Menu_help_about", QStringLiteral("关于(&A)"), "Menu_help_about");
}

void TfrmMain::buildToolBar() {
    // The toolbar reuses the menu commands, so enabling, guards and rights match the menu entries
    // with the same commands.
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(22, 22));
    // The minimum button size keeps short and long captions the same width, so the bar does not
    // shift when captions differ.
    bar->setStyleSheet(QStringLiteral("QToolButton { min-width: 55px; min-height: 29px; }"));
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        const char* command; // nullptr: a separator
    };
    // A row with a null command stands for a separator, which is why the bar opens with one.
    const Button buttons[] = {
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_LiKai", "暂时离开", "暂时离开系统", "Menu_system_likai"},
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_bmygzl", "部门人员", "部门及保管人员管理", "Menu_base_bmygzl"},
        {"TBtn_zcfl", "资产分类", "资产分类", "Menu_base_zclb"},
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_addzc", "新增资产", "新增资产", "Menu_zcgl_add"},
        {"TBtn_copyadd", "复制新增", "复制新增资产", "Menu_zcgl_copy"},
        {"TBtn_editzc", "修改资产", "修改资产", "Menu_zcgl_modify"},
        {"TBtn_chaifenzc", "资产拆分 ", "资产拆分 ", "Menu_zcgl_chaifen"},
        {"TBtn_deletezc", "删除资产", "删除资产", "Menu_zcgl_delete"},
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_zcql", "资产清理", "资产清理", "Menu_zcgl_zcql"},
        {"TBtn_zcjc", "资产借出", "资产借出", "Menu_zcgl_hireout"},
        {"TBtn_zcgh", "资产归还", "资产归还", "Menu_zcgl_return"},
        {"TBtn_zcwx", "资产维修", "资产维修", "Menu_zcgl_zcwx"},
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_zcjtzj", "计提折旧", "资产计提折旧", "Menu_zcgl_zczjgl"},
        {"TBtn_Buckup", "数据备份", "数据备份", "Menu_data_backup"},
        {nullptr, nullptr, nullptr, nullptr},
        {"TBtn_Help", "使用帮助", "使用说明", "Menu_help_shuming"},
        {"TBtn_Exit", "退出", "退出系统", "Menu_system_exit"},
    };
    for (const Button& b : buttons) {
        if (!b.command) {
            bar->addSeparator();
            continue;
        }
        // Captions and hints are UTF-8 char literals, hence fromUtf8. The tooltip is set on the
        // action addEntry returns, after it is registered.
        addEntry(bar, b.name, QString::fromUtf8(b.caption), b.command)->setToolTip(QString::fromUtf8(b.hint));
    }
    // Every button repeats a menu command, which Alt and the menus reach:
    // Tab goes through the asset browser only.
    KeyboardEntry::leaveToTheMouse(bar);
    // Applied after every button is added, so it works on the complete bar.
    keepToolBarWhole(bar);
}

void TfrmMain::buildPopups() {
    // Popup items show the keys of the main menu; the main menu's entries own them.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* p = PopupMenu1;
    addEntry(p, "pop_AddNewZc", QStringLiteral("新增资产"), "Menu_zcgl_add", "F4");
    addEntry(p, "pop_AddCopyZc", QStringLiteral("复制新增"), "Menu_zcgl_copy", "F5");
    addEntry(p, "pop_EditZc", QStringLiteral("修改资产"), "Menu_zcgl_modify", "F6");
    addEntry(p, "pop_ChaifenZc", QStringLiteral("资产拆分"), "Menu_zcgl_chaifen", "F7");
    addEntry(p, "pop_DeleteZc", QStringLiteral("删除资产"), "Menu_zcgl_delete", "Del");
    addEntry(p, "pop_ViewZcPhoto", QStringLiteral("查看当前资产图片"), "pop_ViewZcPhoto");
    p->addSeparator();
    addEntry(p, "pop_BatchEditZc", QStringLiteral("批量修改资产"), "pop_BatchEditZc");
    addEntry(p, "pop_Refresh", QStringLiteral("显示全部资产"), "pop_Refresh");
    p->addSeparator();
    addEntry(p, "pop_Zc_QL", QStringLiteral("资产清理"), "Menu_zcgl_zcql", "F8");
    addEntry(p, "pop_Zc_JC", QStringLiteral("资产借出"), "Menu_zcgl_hireout", "F9");
    addEntry(p, "pop_Zc_GH", QStringLiteral("资产归还"), "Menu_zcgl_return", "F10");
    addEntry(p, "pop_Zc_DB", QStringLiteral("资产调拨"), "Menu_zcgl_zcdb", "F11");
    addEntry(p, "pop_Zc_WX", QStringLiteral("资产维修"), "Menu_zcgl_zcwx", "F12");
    addEntry(p, "pop_Zc_ZheJiu", QStringLiteral("资产计提折旧"), "Menu_zcgl_zczjgl");
    addEntry(p, "pop_Zc_PD", QStringLiteral("资产盘点"), "Menu_zcgl_zcpd");
    p->addSeparator();
    addEntry(p, "pop_ExportToExcel", QStringLiteral("资产导出"), "Menu_tjbb_toexcel");
    addEntry(p, "pop_Zc_IN_Excel", QStringLiteral("资产导入"), "BtnZc_In_Excel");
    QMenu* print = addMenu(p, "pop_Print", QStringLiteral("打印资产"));
    addEntry(print, "pop_Print_BQ", QStringLiteral("资产标签(无条码)"), "Menu_tjbb_bq_all");
    print->addSeparator();
    addEntry(print, "pop_Print_BarCode1", QStringLiteral("条码标签①"), "Menu_tjbb_barcode_one");
    addEntry(print, "pop_Print_BarCode2", QStringLiteral("条码标签②"), "Menu_tjbb_barcode_two");
    addEntry(print, "pop_Print_BarCode3", QStringLiteral("条码标签③"), "Menu_tjbb_barcode_three");
    print->addSeparator();
    addEntry(print, "pop_Print_DAK1", QStringLiteral("档案卡①"), "Menu_tjbb_dak_one");
    addEntry(print, "pop_Print_DAK2", QStringLiteral("档案卡②"), "Menu_tjbb_dak_two");
    addEntry(print, "pop_Print_DAK3", QStringLiteral("档案卡③(含附属资产)"), "Menu_tjbb_dak_three");
    addEntry(print, "pop_Print_DAK4", QStringLiteral("档案卡④(含附属资产)"), "Menu_tjbb_dak_four");
    print->addSeparator();
    addEntry(print, "pop_Print_BaseInfo", QStringLiteral("资产基本信息表"), "Menu_tjbb_zcbaseinfo");
    addEntry(print, "pop_Print_DaoQi", QStringLiteral("资产到期档案表"), "Menu_tjbb_zcdq");
    addEntry(print, "pop_Print_Group", QStringLiteral("资产分组统计报表"), "Menu_tjbb_fzbb");
    print->addSeparator();
    addEntry(print, "pop_Print_Currentzc_One", QStringLiteral("当前固定资产详细报表①"),
             "Menu_tjbb_currentzc_one");
    addEntry(print, "pop_Print_Currentzc_Two", QStringLiteral("当前固定资产详细报表②"),
             "Menu_tjbb_currentzc_two");
    p->addSeparator();
    addEntry(p, "pop_GridViewSet", QStringLiteral("设置表格列显示"), "pop_GridViewSet");
    addEntry(p, "pop_GridViewSave", QStringLiteral("保存表格的属性"), "pop_GridViewSave");

    // Context menu of the navigation tree, offering only the save of its width.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    addEntry(PopupMenu2, "pop_save_left_width", QStringLiteral("保存左侧导航栏的宽度"),
             "pop_save_left_width");

    // Context menu of the attached-equipment list, repeating that list's toolbar commands.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    addEntry(PopupMenu3, "pop_addfszc", QStringLiteral("新增附属资产"), "TBtn_AddFszc");
    addEntry(PopupMenu3, "pop_editfszc", QStringLiteral("修改附属资产"), "TBtn_EditFszc");
    addEntry(PopupMenu3, "pop_deletefszc", QStringLiteral("删除附属资产"), "TBtn_DeleteFszc");
    addEntry(PopupMenu3, "pop_exportfszc", QStringLiteral("导出附属资产"), "TBtn_ExportFszc");
    addEntry(PopupMenu3, "pop_printfszc", QStringLiteral("打印附属资产列表"), "TBtn_PrintFszc");

    // The popup entries and their print submenu get the widget-only shortcut context, so F4…F12
    // and Del act only while that menu itself has the focus. The main-menu entries stay the
    // window-wide owners of those keys. PopupMenu2 and PopupMenu3 carry no keys and are left as
    // they are.
    for (QMenu* popup : {PopupMenu1, print})
        for (QAction* a : popup->actions())
            a->setShortcutContext(Qt::WidgetShortcut);
}

// ---------------------------------------------------------------------------
// Frames of the asset browser

void TfrmMain::attachPopup(QWidget* widget, QMenu* popup) {
    // For a scroll area, customContextMenuRequested gives the position in viewport coordinates, so
    // it is mapped from the viewport. Otherwise the menu would appear offset by the header and the
    // frame. The popup is the connection's context, so the connection ends when the popup is
    // destroyed.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, popup, [widget, popup](const QPoint& pos) {
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        popup->popup((area ? area->viewport() : widget)->mapToGlobal(pos));
    });
}

void TfrmMain::buildFrames() {
    // Each named QFrame or widget here is a placeholder that installFrame later swaps for the real
    // list by the same object name.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* searchLayout = new QHBoxLayout(Panel1);
    searchLayout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(Panel1);

    // The tree and the right-hand panel split horizontally; the right-hand panel holds the asset
    // list above the attached-equipment tabs.
    m_hsplit = new QSplitter(Qt::Horizontal, central);
    m_hsplit->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = new QTreeWidget(m_hsplit);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lists are named by what they show (the window's title is not
    // theirs and changes at log-in); an installed list takes its frame's name.
    TreeView1->setAccessibleName(QStringLiteral("导航栏"));
    TreeView1->setToolTip(
        QStringLiteral("鼠标左健拖动导航栏右边框调整宽度\n\n鼠标右键功能项保存左侧导航栏宽度"));
    attachPopup(TreeView1, PopupMenu2);

    auto* Panel2 = new QWidget(m_hsplit);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    auto* vsplit = new QSplitter(Qt::Vertical, Panel2);
    vsplit->setObjectName(QStringLiteral("Splitter2"));
    auto* DBGridEh1 = new QFrame(vsplit);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFrameShape(QFrame::StyledPanel);
    DBGridEh1->setFocusPolicy(Qt::StrongFocus);
    DBGridEh1->setAccessibleName(QStringLiteral("资产列表"));
    attachPopup(DBGridEh1, PopupMenu1);
    // The Del key for the grid is its own action, limited to the grid and its children. While
    // focus is in any other widget, Del stays with that widget. installFrame adds it to the
    // replacement grid too.
    m_gridDelete = new QAction(this);
    m_gridDelete->setObjectName(QStringLiteral("GridDelete"));
    m_gridDelete->setShortcut(QKeySequence::Delete);
    m_gridDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_gridDelete, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("Menu_zcgl_delete")); });
    DBGridEh1->addAction(m_gridDelete);

    auto* PageControl1 = new QTabWidget(vsplit);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* ToolBar3 = new QToolBar(QStringLiteral("附属设备工具栏"), page);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar3->setIconSize(QSize(16, 16));
    addEntry(ToolBar3, "TBtn_AddFszc", QStringLiteral(" 新   增  "), "TBtn_AddFszc");
    addEntry(ToolBar3, "TBtn_EditFszc", QStringLiteral(" 修   改  "), "TBtn_EditFszc");
    addEntry(ToolBar3, "TBtn_DeleteFszc", QStringLiteral(" 删   除  "), "TBtn_DeleteFszc");
    addEntry(ToolBar3, "TBtn_ExportFszc", QStringLiteral(" 导   出  "), "TBtn_ExportFszc");
    addEntry(ToolBar3, "TBtn_PrintFszc", QStringLiteral("打印列表  "), "TBtn_PrintFszc");
    // Builds a toolbar button that drops down a menu on any click (InstantPopup). The returned
    // menu is parented to the main window, and its entries go through addEntry like all others.
    auto addDropDown = [&](const char* button, const QString& caption, const char* menuName,
                           const char* icon) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(menuName));
        auto* tb = new QToolButton(ToolBar3);
        tb->setObjectName(QLatin1String(button));
        tb->setText(caption);
        tb->setIcon(actionIcon(QLatin1String(icon)));
        tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tb->setMenu(menu);
        tb->setPopupMode(QToolButton::InstantPopup);
        ToolBar3->addWidget(tb);
        return menu;
    };
    QMenu* labels = addDropDown("ToolButton2", QStringLiteral("打印标签"), "PopupMenu4", "print-labels");
    addEntry(labels, "pop_fszc_bq_wtm", QStringLiteral("标签卡(无条码)"), "pop_fszc_bq_wtm");
    labels->addSeparator();
    addEntry(labels, "pop_fszc_bq_1", QStringLiteral("条码标签卡①"), "pop_fszc_bq_1");
    addEntry(labels, "pop_fszc_bq_2", QStringLiteral("条码标签卡②"), "pop_fszc_bq_2");
    addEntry(labels, "pop_fszc_bq_3", QStringLiteral("条码标签卡③"), "pop_fszc_bq_3");
    QMenu* designers = addDropDown("ToolButton4", QStringLiteral("报表设计"), "PopupMenu5", "design");
    addEntry(designers, "pop_designer_bqk_wtm", QStringLiteral("设计标签卡报表(无条码)"),
             "pop_designer_bqk_wtm");
    designers->addSeparator();
    addEntry(designers, "pop_designer_bqk_1", QStringLiteral("设计条码标签卡报表①"), "pop_designer_bqk_1");
    addEntry(designers, "pop_designer_bqk_2", QStringLiteral("设计条码标签卡报表②"), "pop_designer_bqk_2");
    addEntry(designers, "pop_designer_bqk_3", QStringLiteral("设计条码标签卡报表③"), "pop_designer_bqk_3");
    // Called after both drop-down buttons are added, so it sees the whole toolbar.
    keepToolBarWhole(ToolBar3);
    pageLayout->addWidget(ToolBar3);
    auto* DBGridEh_Fssb = new QFrame(page);
    DBGridEh_Fssb->setObjectName(QStringLiteral("DBGridEh_Fssb"));
    DBGridEh_Fssb->setFrameShape(QFrame::StyledPanel);
    DBGridEh_Fssb->setAccessibleName(QStringLiteral("附属设备"));
    attachPopup(DBGridEh_Fssb, PopupMenu3);
    pageLayout->addWidget(DBGridEh_Fssb);
    PageControl1->addTab(page, QStringLiteral(" 附属资产设备资料 "));

    // The asset list gets three parts of the extra height and the equipment tabs one part.
    vsplit->setStretchFactor(0, 3);
    vsplit->setStretchFactor(1, 1);
    panel2Layout->addWidget(vsplit);
    // Only the right-hand side stretches, so the tree keeps its width when the window is resized.
    // The starting sizes 185 + 839 add up to the 1024 width set in the constructor.
    m_hsplit->setStretchFactor(1, 1);
    m_hsplit->setSizes({185, 839});
    layout->addWidget(m_hsplit, 1);
    setCentralWidget(central);
}

void TfrmMain::installFrame(const QString& name, QWidget* widget) {
    // Found recursively by object name; the name must belong to a placeholder or an earlier
    // installed widget.
    QWidget* old = findChild<QWidget*>(name);
    Q_ASSERT_X(old, "TfrmMain::installFrame", qPrintable(name));
    // Three names choose their own menu or none; any other name, such as DBGridEh_Fssb, gets the
    // attached-equipment popup.
    QMenu* popup = name == QLatin1String("TreeView1")   ? PopupMenu2
                   : name == QLatin1String("DBGridEh1") ? PopupMenu1
                   : name == QLatin1String("Panel1")    ? nullptr
                                                        : PopupMenu3;
    // The new widget takes the frame's share of its splitter.
    widget->setSizePolicy(old->sizePolicy());
    // A splitter child is swapped in place so it keeps its index and size; anything else is
    // swapped inside its parent's layout.
    if (auto* splitter = qobject_cast<QSplitter*>(old->parentWidget()))
        splitter->replaceWidget(splitter->indexOf(old), widget);
    else
        old->parentWidget()->layout()->replaceWidget(old, widget);
    // The new widget takes the frame's name, so later frame() and findChild lookups reach it once
    // the old one is deleted.
    widget->setObjectName(name);
    // For a DataGrid the name goes to its inner view, the widget that actually takes focus.
    if (!old->accessibleName().isEmpty()) {
        auto* grid = qobject_cast<DataGrid*>(widget);
        (grid ? static_cast<QWidget*>(grid->view()) : widget)->setAccessibleName(old->accessibleName());
    }
    if (popup) attachPopup(widget, popup);
    // The grid-only Del action must follow the asset list to its replacement, or Del would stop
    // deleting assets.
    if (name == QLatin1String("DBGridEh1")) widget->addAction(m_gridDelete);
    // Keeps TreeView1 pointing at the live tree; it becomes null if the replacement is not a
    // QTreeWidget.
    if (old == TreeView1) TreeView1 = qobject_cast<QTreeWidget*>(widget);
    // Deleted last, because its name, size policy, parent and accessible name are all read above;
    // its children go with it.
    delete old;
}

QWidget* TfrmMain::frame(const QString& name) const {
    // Null when no child has that name.
    return findChild<QWidget*>(name);
}

DataGrid* TfrmMain::assetGrid() const {
    // Null while the placeholder is still installed or when the installed list is not a DataGrid.
    return qobject_cast<DataGrid*>(frame(QStringLiteral("DBGridEh1")));
}

// ---------------------------------------------------------------------------
// Status bar and timers

void TfrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Panels by index: 0 operator, 2 date, 3 weekday, 4 clock, 5 the fixed text. Panel 1 is not
    // filled here.
    const int widths[] = {180, 400, 90, 90, 90, 90};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setAlignment(i == 0 || i == 5 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | (i == 0 ? QFrame::Raised : QFrame::Sunken));
        // The last panel takes the rest of the bar.
        if (i < 5)
            label->setFixedWidth(widths[i]);
        else
            label->setMinimumWidth(widths[i]);
        // Stretch 1 on the last panel only, so it takes whatever width the fixed panels leave.
        bar->addWidget(label, i < 5 ? 0 : 1);
        m_panels << label;
    }
    setStatusPanel(5, QStringLiteral("珂渝固定资产管理系统"));
}

void TfrmMain::setStatusPanel(int index, const QString& text) {
    // at() asserts on an index outside 0…5 rather than growing the list.
    m_panels.at(index)->setText(text);
}

QString TfrmMain::statusPanel(int index) const {
    return m_panels.at(index)->text();
}

QString TfrmMain::weekdayName(const QDate& date) {
    // Qt numbers Monday 1 … Sunday 7; the names run from Sunday.
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // The modulo maps Sunday (7) to 0 and leaves Monday 1 through Saturday 6 as they are. An
    // invalid date, where dayOfWeek returns 0, also gives the first name.
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

void TfrmMain::Timer1Timer() {
    // Reads the application's Clock rather than the system time directly.
    setStatusPanel(4, Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

bool TfrmMain::assetListHasRows() const {
    // False when there is no data module yet.
    return DM && listHasRows(DM->AQR_Zcinfo);
}

// ---------------------------------------------------------------------------
// First show

void TfrmMain::showEvent(QShowEvent* event) {
    // A spontaneous show, such as a restore from minimised, returns here and repeats nothing.
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    // Redone on every non-spontaneous show, so frames installed since the last one are placed in
    // the chain.
    orderTabChain();
    // Coming back from the lock screen or from minimised repeats nothing. The
    // start-up steps run from the event loop, so that ending the program
    // during the log-in leaves the loop.
    if (!Session().MainUnlocked && !m_started) {
        m_started = true;
        // Queued, so FormShow runs from the event loop after this show event has finished.
        QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
    }
}

// Tab runs through the asset browser as it is used: the tree, the search
// panel, the asset list, then the attached equipment (its page, toolbar and
// list). Ordered when shown, when the frames are in place and every button
// has its focus policy.
void TfrmMain::orderTabChain() {
    // The order of this list is the Tab order of the parts; a frame not found is passed as null.
    FocusNextOnEnter::orderByParts(this, {frame(QStringLiteral("TreeView1")), frame(QStringLiteral("Panel1")),
                                          frame(QStringLiteral("DBGridEh1")),
                                          frame(QStringLiteral("PageControl1"))});
}

void TfrmMain::focusAssetList() {
    // Falls back to the placeholder frame, which takes focus through its StrongFocus policy, when
    // no DataGrid has been installed.
    DataGrid* grid = assetGrid();
    QWidget* list = grid ? static_cast<QWidget*>(grid->view()) : frame(QStringLiteral("DBGridEh1"));
    list->setFocus(Qt::OtherFocusReason);
}

bool TfrmMain::writeLoginRow() {
    try {
        // append writes the row for the current operator, and makeCurrent records its id;
        // FormClose later stamps that row.
        LoginLog::makeCurrent(LoginLog::append(Session().CurrentCzy));
        return true;
    } catch (const DbError& e) {
        // The cursor is restored first, so the error box is not shown under a busy cursor.
        RestoreCursor();
        Msg::exception(e.message());
        return false;
    }
}

void TfrmMain::FormShow() {
    // Stopped so the log-size alert cannot fire during the log-in; it is started again once the
    // register is loaded.
    Timer3->stop();
    {
        // Scoped so the log-in form is destroyed before the register loads.
        Tfrmlogin login;
        connect(&login, &TLoginForm::bannerClicked, this,
                [this] { runCommand(QStringLiteral("Menu_help_vistweb")); });
        Modal::exec(&login);
    }
    // Ending the program from the log-in returns here before anything is loaded.
    if (AppExit::requested()) return;
    BusyCursor busy;
    // Where not even the log row can be written nothing can be: the program
    // ends after saying why, rather than leave the register half set up.
    if (!Text::trim(Session().CurrentCzy).isEmpty() && !writeLoginRow()) {
        AppExit::terminate();
        return;
    }
    // The three loading hooks are optional, and each runs only if some subsystem has installed it.
    if (LoadNavTree) LoadNavTree();
    if (LoadAssetList) LoadAssetList();
    // Released before the caption and width queries, so their error boxes show a normal cursor.
    busy.release();
    refreshCaption();
    try {
        const int width = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT left_width FROM baseset")).toInt();
        // Restores the saved width of the tree, with the rest going to the right-hand side. For
        // example, 250 in a 1024-wide splitter gives {250, 774}. A width of 0 or less keeps the
        // starting sizes. The right-hand side never drops below 1.
        if (width > 0) m_hsplit->setSizes({width, qMax(1, m_hsplit->width() - width)});
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    setStatusPanel(0, operatorPanel(Session().CurrentCzy));
    setStatusPanel(2, Clock::todayText());
    setStatusPanel(3, weekdayName(Clock::today()));
    // The grid layout is loaded after the list is filled, then focus goes to the list.
    if (LoadGridLayout) LoadGridLayout();
    focusAssetList();
    Timer3->start();
}

void TfrmMain::refreshCaption() {
    try {
        // The title becomes softname, four spaces and gs_name in brackets; with no row, the title
        // from AppInfo stays.
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT softname, gs_name FROM baseset"));
        if (q.next())
            setWindowTitle(q.value(0).toString() + QStringLiteral("    [") + q.value(1).toString() +
                           QLatin1Char(']'));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void TfrmMain::bringToFront() {
    // What stands in front of the register comes forward: the lock screen,
    // the log-in or an open form. The main window is never shown from here:
    // only the lock screen hides it.
    QWidget* front = QApplication::activeModalWidget();
    if (!isHidden()) {
        // Un-minimised into the state it had, maximised or not.
        if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        if (!front) front = this;
    }
    if (!front) return;
    // A minimised modal form is restored before it is raised, or activation would have no visible
    // effect.
    if (front->isMinimized()) front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}

// ---------------------------------------------------------------------------
// Lock screen and change of operator

void TfrmMain::Menu_system_likaiClick() {
    // Hidden before the lock screen opens, so the register cannot be seen behind it.
    hide();
    Tfrmlikai lock;
    // Shown again before the lock screen closes: the program never has no window.
    connect(&lock, &Tfrmlikai::unlocked, this, &QWidget::show);
    Modal::exec(&lock);
    // If the program is ending from the lock screen, the window stays hidden.
    if (AppExit::requested()) return;
    // Shows the window if the lock screen closed without its unlocked signal having shown it.
    if (isHidden()) show();
    focusAssetList();
}

void TfrmMain::Menu_system_reloginClick() {
    Tfrmrelogin relogin;
    // The status panel follows the operator as soon as the form reports the change, whether or not
    // it is then accepted.
    connect(&relogin, &Tfrmrelogin::operatorChanged, this,
            [this](const QString& czy) { setStatusPanel(0, operatorPanel(czy)); });
    connect(&relogin, &TLoginForm::bannerClicked, this,
            [this] { runCommand(QStringLiteral("Menu_help_vistweb")); });
    // The new operator starts in the list, as after a log-in.
    if (Modal::exec(&relogin) == QDialog::Accepted) focusAssetList();
}

// ---------------------------------------------------------------------------
// Shut-down

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the user declines.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Runs only after the confirmation (and any backup) in FormCloseQuery.
    FormClose();
    event->accept();
}

bool TfrmMain::FormCloseQuery() {
    // Declining cancels the close before any backup offer.
    if (!Msg::question(QStringLiteral("确定要退出珂渝固定资产管理系统 单机版吗？"))) return false;
    backupOnExit();
    return true;
}

void TfrmMain::backupOnExit() {
    bool hint = false;
    try {
        // A failed read shows the error and skips the backup offer, but the close still goes
        // ahead.
        hint = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT back_hint FROM baseset")).toLongLong() != 0;
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (!hint) return;
    const QString folder = BackupDb::defaultFolder();
    if (!Msg::question(QStringLiteral("您确实要备份数据吗？备份数据将存放\n\n在〖") +
                       QDir::toNativeSeparators(folder) + QStringLiteral("〗中！")))
        return;
    BusyCursor busy;
    QString error;
    // An empty result means the backup failed, with the reason in error; the cursor is restored
    // before the message.
    if (BackupDb::backupTo(folder, &error).isEmpty()) {
        busy.release();
        Msg::error(error);
    }
}

void TfrmMain::FormClose() {
    // Whatever fails here is shown, and the program still ends.
    try {
        LoginLog::stamp(Session().LoginRowId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    AppExit::terminate();
}
