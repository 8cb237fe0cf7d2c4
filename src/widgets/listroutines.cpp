#include "listroutines.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/openfile.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/sql.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/gridpreview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

struct ExportRow {
    const char* list;
    const char* empty;
    const char* ask;
    const char* right;
};
struct PrintRow {
    const char* list;
    const char* title;
    bool footer;
    const char* empty;
    const char* right;
};

// The lists' own words. A list added later adds its row here.
const ExportRow exportRows[] = {
    {"Tfrmdzyhpgl.DBGridEh1", "表格内没有要导出到EXCEL的低值易耗品数据！", "", ""},
    {"Tfrmgys_bill_info.DBGridEh1", "表格内没有要导出的供应商账务情况数据！", "", ""},
    {"Tfrmgyszl.DBGridEh1", "表格内没有要导出到EXCEL的供应商数据！", "", ""},
    {"Tfrmzcgl_zcjc_hirehistory.DBGridEh1", "没有要导出的资产借出数据！", "", ""},
    {"Tfrmbmygzl.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmcfdd_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmsyqk_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmzcmc_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmzjfs_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmjldw_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmqlfs_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmrklx_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmcklx_set.DBGridEh1", "表格内没有要导出的数据！", "", ""},
    {"Tfrmzdylbset.DBGridEh1", "表格内没有要导出的自定义列表一数据！", "", ""},
    {"Tfrmzdylbset.DBGridEh2", "表格内没有要导出的自定义列表二数据！", "", ""},
    {"Tfrmzdylbset.DBGridEh3", "表格内没有要导出的自定义列表三数据！", "", ""},
    {"Tfrmzdylbset.DBGridEh4", "表格内没有要导出的自定义列表四数据！", "", ""},
    {"Tfrmzcgl_zczjgl.DBGridEh1", "没有要导出的资产计提折旧数据！", "", ""},
    {"Tfrmzcwx_info.DBGridEh1", "表格内没有要导出的资产维修数据！", "", ""},
    {"Tfrmzcgl_zcdb_info.DBGridEh1", "表格内没有要导出的资产调拨数据！", "", ""},
    {"Tfrmzcgl_zcgh_info.DBGridEh1", "没有要导出的资产归还数据！", "", ""},
    {"Tfrmzcgl_zcjc_info.DBGridEh1", "没有要导出的资产借出情况数据！", "", ""},
    {"Tfrmzcgl_zcql_info_history.DBGridEh1", "没有要导出的清理历史资产数据！", "", ""},
    {"Tfrmzcgl_zcql_info.DBGridEh1", "没有要导出的资产清理数据！", "", ""},
    {"Tfrmzcpd.DBGridEh1", "没有要导出的资产盘点数据！", "", ""},
    {"Tfrmzcsltjfx.DBGridEh1", "没有要导出的资产统计数据！", "", ""},
    {"Tfrmdzyhp_rkinfo_fkhistory.DBGridEh1", "表格内没有要导出的数据！",
     "确实要导出供应商付款数据到EXCEL文件吗？", ""},
    {"Tfrmdzyhp_rkinfo.DBGridEh1", "表格内没有要导出的入库单数据！", "确实要导出入库单数据到EXCEL文件吗？",
     ""},
    {"Tfrmdzyhp_ckinfo_tkhistory.DBGridEh1", "表格内没有要导出的数据！",
     "确实要导出供应商退款数据到EXCEL文件吗？", ""},
    {"Tfrmdzyhp_ckinfo.DBGridEh1", "表格内没有要导出的出库单数据！", "确实要导出出库单数据到EXCEL文件吗？",
     ""},
    {"Tfrmdzyhp_kctj.DBGridEh1", "表格内没有要导出的数据！", "确实要导出物品库存统计数据到EXCEL文件吗？", ""},
    {"Tfrmdzyhp_kcalert.DBGridEh1", "表格内没有要导出的数据！", "确实要导出库存警戒物品数据到EXCEL文件吗？",
     ""},
    {"Tfrmgysfk_rkinfo.DBGridEh1", "表格内没有要导出的入库明细数据！",
     "确实要导出物品入库明细数据到EXCEL文件吗？", ""},
    {"Tfrmgysyfk.DBGridEh1", "表格内没有要导出的供应商应付款数据！",
     "确实要导出供应商应付款数据到EXCEL文件吗？", ""},
    {"Tfrmgystk_tkinfo.DBGridEh1", "表格内没有要导出的出库明细数据！",
     "确实要导出物品出库明细数据到EXCEL文件吗？", ""},
    {"Tfrmgysytk.DBGridEh1", "表格内没有要导出的供应商应退款数据！",
     "确实要导出供应商应退款数据到EXCEL文件吗？", ""},
    {"Tfrmdzyhp_pdinfo.DBGridEh1", "表格内没有要导出的盘点单数据！", "确实要导出盘点单数据到EXCEL文件吗？",
     ""},
    {"Tfrmrzinfo.DBGridEh1", "表格内没有要导出的日志数据！", "确实导出日志数据到EXCEL文件吗？", ""},
    {"TfrmMain.DBGridEh_Fssb", "表格内没有要导出的附属资产设备资料！",
     "确实要导出附属资产设备资料到EXCEL文件吗？", "zcgl_fssb_toexcel"},
    {"TfrmMain.DBGridEh1", "表格内没有要导出的资产信息记录！", "确实要将表格内的资产数据导出到EXCEL文件吗？",
     "tjbb_toexcel"},
};

const PrintRow printRows[] = {
    {"Tfrmdzyhpgl.DBGridEh1", "低值易耗品资料一览", true, "表格内没有要打印的低值易耗品数据！", ""},
    {"Tfrmgys_bill_info.DBGridEh1", "供货商账务情况一览", true, "表格内没有要打印的供货商账务情况数据！", ""},
    {"Tfrmgyszl.DBGridEh1", "供应商信息一览", true, "表格内没有要打印的供应商数据！", ""},
    // The caller names the asset: "资产“" + zcmc + "”的借出记录".
    {"Tfrmzcgl_zcjc_hirehistory.DBGridEh1", "资产借出数据", true, "表格内没有要打印的资产借出数据！", ""},
    {"Tfrmzcgl_zczjgl.DBGridEh1", "固定资产折旧信息一览", false, "表格内没有要打印的资产折旧数据！", ""},
    {"Tfrmzcwx_info.DBGridEh1", "资产维修情况列表", false, "表格内没有要打印的资产维修情况数据！", ""},
    {"Tfrmzcgl_zcdb_info.DBGridEh1", "资产调拨情况列表", false, "表格内没有要打印的资产调拨情况数据！", ""},
    {"Tfrmzcgl_zcgh_info.DBGridEh1", "资产归还情况列表", false, "表格内没有要打印的资产归还情况数据！", ""},
    {"Tfrmzcgl_zcjc_info.DBGridEh1", "资产借出情况列表", false, "表格内没有要打印的资产借出情况数据！", ""},
    {"Tfrmzcgl_zcql_info.DBGridEh1", "资产清理情况列表", false, "表格内没有要打印的资产清理情况数据！", ""},
    {"Tfrmdzyhp_rkinfo_fkhistory.DBGridEh1", "向供应商付款记录", true, "表格内没有要打印的数据！", ""},
    {"Tfrmdzyhp_ckinfo_tkhistory.DBGridEh1", "供应商退款记录", true, "表格内没有要打印的数据！", ""},
    {"Tfrmdzyhp_kctj.DBGridEh1", "低值易耗品库存统计资料", true, "表格内没有要打印的数据！", ""},
    {"Tfrmdzyhp_kcalert.DBGridEh1", "库存警戒物品一览", true, "表格内没有要打印的数据！", ""},
    {"Tfrmgysfk_rkinfo.DBGridEh1", "物品入库明细信息", true, "没有要打印的物品入库明细数据！", ""},
    {"Tfrmgystk_tkinfo.DBGridEh1", "物品出库明细信息", true, "没有要打印的物品出库明细数据！", ""},
    {"Tfrmrzinfo.DBGridEh1", "系统日志信息", false, "表格内没有要打印的日志信息数据！", ""},
    {"Tfrmzcpd.DBGridEh1", "固定资产盘点信息一览", true, "表格内没有要打印的资产盘点数据！", ""},
    // The caller names the statistics table.
    {"Tfrmzcsltjfx.DBGridEh1", "", true, "没有要打印的资产统计数据！", ""},
    {"TfrmMain.DBGridEh_Fssb", "附属资产设备资料列表", false, "表格内没有要打印的附属资产设备数据！",
     "zcgl_fssb_printall"},
};

QList<ListTexts> buildTexts() {
    QList<ListTexts> out;
    const auto entry = [&out](const char* list) -> ListTexts& {
        const QString key = QString::fromUtf8(list);
        for (ListTexts& t : out)
            if (t.list == key) return t;
        out.append(ListTexts());
        out.last().list = key;
        return out.last();
    };
    for (const ExportRow& r : exportRows) {
        ListTexts& t = entry(r.list);
        t.exportEmpty = QString::fromUtf8(r.empty);
        t.exportAsk = QString::fromUtf8(r.ask);
        t.exportRight = QString::fromUtf8(r.right);
    }
    for (const PrintRow& r : printRows) {
        ListTexts& t = entry(r.list);
        t.printTitle = QString::fromUtf8(r.title);
        t.printFooter = r.footer;
        t.printEmpty = QString::fromUtf8(r.empty);
        t.printRight = QString::fromUtf8(r.right);
    }
    return out;
}

// The entry test of both commands: an empty list refuses with its message,
// then the list's right, if it has one, is checked.
bool mayRun(const DataGrid* grid, const QString& emptyMessage, const QString& right) {
    if (grid->isEmpty()) {
        Msg::info(emptyMessage);
        return false;
    }
    return right.isEmpty() || CheckRight(right);
}

} // namespace

const QList<ListTexts>& allListTexts() {
    static const QList<ListTexts> texts = buildTexts();
    return texts;
}

ListTexts listTexts(const QString& list) {
    for (const ListTexts& t : allListTexts())
        if (t.list == list) return t;
    ListTexts t;
    t.list = list;
    return t;
}

int ExportToExcel(DataGrid* grid, const ListTexts& texts) {
    if (!mayRun(grid, texts.exportEmpty, texts.exportRight)) return 0;
    if (!texts.exportAsk.isEmpty() && !Msg::question(texts.exportAsk)) return 0;
    TDBGridToExcel exporter(grid->window());
    if (!exporter.chooseFile()) return 0;
    int rows = 0;
    try {
        BusyCursor busy;
        rows = exporter.ExportGrid(grid);
    } catch (const DbError& e) {
        RestoreCursor();
        Msg::exception(e.reason());
        return 0;
    }
    if (rows > 0 && Msg::question(QStringLiteral("数据已经导出到文件：\n%1\n\n是否现在打开此文件？")
                                      .arg(QDir::toNativeSeparators(exporter.FileName))))
        OpenFile::withDesktop(exporter.FileName);
    return rows;
}

bool PrintGridList(DataGrid* grid, const ListTexts& texts, const QString& title) {
    if (!mayRun(grid, texts.printEmpty, texts.printRight)) return false;
    // The rows are read (through a connection of their own) and laid out on
    // another thread, and read again a page at a time as the preview shows
    // or prints them; a list only the grid's connection can read is read
    // here.
    GridPrintJob job;
    {
        BusyCursor busy;
        job = GridPrintJob::forPrinting(grid, title.isEmpty() ? texts.printTitle : title, texts.printFooter);
        job.printedAt = Clock::now();
    }
    // Measured and laid out before the preview opens, under one progress: a
    // list that cannot be read (its data folder moved away) is said once,
    // and a cancel or failure opens no preview. The preview's page set-up
    // lays it out again without measuring (unless the data changed since).
    // A list too wide for the printer's page at the smallest readable size
    // opens turned to the other orientation when that holds it, and is
    // refused with a message when neither does.
    // The list's window may close while it is prepared (Esc before the
    // progress shows; it may go with its grid): PrintBeside::prepare then
    // cancels the preparation, and no preview opens over a window that is no
    // longer there.
    QWidget* owner = grid->window();
    GridPrintDocument document(std::move(job));
    if (!document.layOutFirst(GridPrintDocument::defaultPageLayout(), owner)) return false;
    // Deleted later, not as this returns: a screen reader may still have
    // events of the preview to answer. The document goes now, so the
    // preview lets go of it first.
    auto* preview = new PagePreview(owner);
    preview->setObjectName(QStringLiteral("GridPrintPreview"));
    preview->setDocument(&document);
    Modal::exec(preview);
    preview->setDocument(nullptr);
    Modal::dispose(preview);
    return true;
}

FocusNextOnEnter::FocusNextOnEnter(QWidget* form, TabOrder order)
    : QObject(form), m_form(form), m_ordered(order == TabOrder::Kept) {
    qApp->installEventFilter(this);
    form->installEventFilter(this);
}

void FocusNextOnEnter::install(QWidget* form, TabOrder order) {
    new FocusNextOnEnter(form, order);
}

bool FocusNextOnEnter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::Show && !m_ordered) {
        // Laid out now: the tab order follows what the form shows.
        m_ordered = true;
        orderByLayout(m_form);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (!w || w != QApplication::focusWidget() || w->window() != m_form->window() ||
        !(w == m_form || m_form->isAncestorOf(w)))
        return false;
    // A push or tool button is pressed by Enter (the application's key
    // handling does it); a list that acts on Enter (a picker's) does so.
    if (isButton(w)) return false;
    if (auto* grid = qobject_cast<DataGrid*>(w->parentWidget()); grid && grid->actsOnEnter()) return false;
    const auto* plain = qobject_cast<QPlainTextEdit*>(w);
    const auto* rich = qobject_cast<QTextEdit*>(w);
    if ((plain && !plain->isReadOnly()) || (rich && !rich->isReadOnly())) return false;
    moveOn(w);
    return true;
}

bool FocusNextOnEnter::takesTab(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

bool FocusNextOnEnter::isButton(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

QPushButton* FocusNextOnEnter::saveButton(QWidget* window) {
    for (const char* name : {"BtnSave", "BtnSure", "Btnok", "SureBtn"})
        for (QPushButton* b : window->findChildren<QPushButton*>(QLatin1String(name)))
            if (b->window() == window && takesTab(b)) return b;
    return nullptr;
}

bool FocusNextOnEnter::isEnterStop(const QWidget* w) {
    return !isButton(w) && !qobject_cast<const QAbstractItemView*>(w);
}

void FocusNextOnEnter::moveOn(QWidget* from) {
    // The next field in tab order, passing buttons and lists, or the save
    // button where it comes first. Past the last field (where the chain comes
    // round to the window) a form without a named save button stops on the
    // first push button passed; without one either, on the first field.
    QWidget* window = from->window();
    QWidget* save = saveButton(window);
    QWidget* firstButton = nullptr;
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (next == window && !save && firstButton) {
            firstButton->setFocus(Qt::TabFocusReason);
            return;
        }
        if (next->window() != window || !takesTab(next) || partOfCompound(next)) continue;
        if (next == save || isEnterStop(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!firstButton && qobject_cast<QPushButton*>(next)) firstButton = next;
    }
}

bool FocusNextOnEnter::partOfCompound(const QWidget* w) {
    // The edit inside a drop-down list, a number or date box, or the view
    // inside a table control is reached through that control.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

namespace {
// A control that takes Tab, or a group box whose controls are read together.
struct Placed {
    QWidget* w;
    QRect r;
    bool group;
};

// The group box nearest above `w` below `container`, or none.
QGroupBox* groupOf(QWidget* w, QWidget* container) {
    for (QWidget* p = w->parentWidget(); p && p != container; p = p->parentWidget())
        if (auto* g = qobject_cast<QGroupBox*>(p)) return g;
    return nullptr;
}
} // namespace

QList<QWidget*> FocusNextOnEnter::visualOrder(QWidget* form) {
    return visualOrderWithin(form, form);
}

QList<QWidget*> FocusNextOnEnter::visualOrderWithin(QWidget* container, QWidget* form) {
    // Rows from top to bottom (an item joins a row when its middle lies
    // within the row's first item), each row from left to right; a group
    // box is one item, its controls read in the same way before the next.
    QList<Placed> placed;
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (w->window() != form->window() || !w->isVisibleTo(form) || groupOf(w, container)) continue;
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        if (qobject_cast<QGroupBox*>(w))
            placed.append({w, r, true});
        else if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !partOfCompound(w))
            placed.append({w, r, false});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.r.center().y() < b.r.center().y(); });
    QList<QWidget*> out;
    for (qsizetype i = 0; i < placed.size();) {
        const QRect first = placed[i].r;
        qsizetype end = i + 1;
        while (end < placed.size() && placed[end].r.center().y() <= first.bottom())
            ++end;
        QList<Placed> row = placed.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(),
                         [](const Placed& a, const Placed& b) { return a.r.left() < b.r.left(); });
        for (const Placed& p : row) {
            if (p.group)
                out << visualOrderWithin(p.w, form);
            else
                out << p.w;
        }
        i = end;
    }
    return out;
}

void FocusNextOnEnter::orderByLayout(QWidget* form) {
    chainTabs(visualOrder(form));
}

void FocusNextOnEnter::chainTabs(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void FocusNextOnEnter::orderByParts(QWidget* window, const QList<QWidget*>& parts) {
    // Every control that may take Tab, hidden or disabled ones too (they
    // keep their place for when they show), read along the present chain. A
    // control that hands its focus to a part of its own (a tab control to
    // its tabs) moves with its parts; an edit inside a drop-down list or a
    // number box goes with its box.
    QList<QList<QWidget*>> stops(parts.size());
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || partOfCompound(w) ||
            (w->focusProxy() && !w->isAncestorOf(w->focusProxy())))
            continue;
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (parts[i] == w || parts[i]->isAncestorOf(w)) {
                stops[i] << w;
                break;
            }
    }
    QList<QWidget*> order;
    for (const QList<QWidget*>& part : stops)
        order << part;
    chainTabs(order);
}
