// The rows a command acts on are the rows the list shows selected: seeded
// random sequences of real clicks and keys on the main asset list (with the
// program's own list changes between them), on a record list and on a note
// list, each action followed by the row commands. Every ordered pair of
// actions occurs in some sequence: the sequence of seed i starts with pair i.
#include "../movements/movementfixture.h"
#include "admin/operators.h"
#include "consumables/dzyhp_rkinfo.h"
#include "core/share.h"
#include "movements/recordlists.h"
#include "register/assetlist.h"
#include "shell/main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include <functional>

namespace {

QString code(int i) {
    return QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0'));
}

// One action of a sequence: what it does (with the random generator for
// its row or key) and its name for the report.
struct Action {
    const char* name;
    std::function<QString(QRandomGenerator&)> run; // returns what it did
};

// The user's clicks and keys on a grid, as a mouse on its viewport and a
// keyboard on the focused widget do them.
class GridUser {
  public:
    explicit GridUser(DataGrid* grid) : m_grid(grid), m_view(grid->view()) {}

    QList<Action> actions() {
        return {
            {"click", [this](QRandomGenerator& r) { return click(r, Qt::LeftButton, {}); }},
            {"Ctrl+click",
             [this](QRandomGenerator& r) { return click(r, Qt::LeftButton, Qt::ControlModifier); }},
            {"Shift+click",
             [this](QRandomGenerator& r) { return click(r, Qt::LeftButton, Qt::ShiftModifier); }},
            {"Ctrl+right-click",
             [this](QRandomGenerator& r) { return click(r, Qt::RightButton, Qt::ControlModifier); }},
            {"click below the last row", [this](QRandomGenerator&) { return clickBelow(); }},
            {"Ctrl+Space", [this](QRandomGenerator&) { return key(Qt::Key_Space, Qt::ControlModifier); }},
            {"Ctrl+A", [this](QRandomGenerator&) { return key(Qt::Key_A, Qt::ControlModifier); }},
            {"key", [this](QRandomGenerator& r) { return key(pickKey(r), {}); }},
            {"Ctrl+key", [this](QRandomGenerator& r) { return key(pickKey(r), Qt::ControlModifier); }},
            {"Shift+key",
             [this](QRandomGenerator& r) {
                 return key(pickKey(r),
                            r.bounded(2) ? Qt::ShiftModifier : Qt::ShiftModifier | Qt::ControlModifier);
             }},
        };
    }

  private:
    static Qt::Key pickKey(QRandomGenerator& r) {
        static const Qt::Key keys[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Up,     Qt::Key_Down,
                                       Qt::Key_Home, Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown,
                                       Qt::Key_Left, Qt::Key_Right};
        return keys[r.bounded(int(std::size(keys)))];
    }
    static QString modifierText(Qt::KeyboardModifiers m) {
        QString out;
        if (m & Qt::ControlModifier) out += QStringLiteral("Ctrl+");
        if (m & Qt::ShiftModifier) out += QStringLiteral("Shift+");
        return out;
    }
    // A popup opened by a right click is closed as Escape closes it.
    static void closePopup() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    QString rowName(int row) const {
        const QString key = m_grid->model()->keyField();
        return QStringLiteral("row %1 (%2)").arg(row).arg(m_grid->value(row, key).toString());
    }
    // A row the user scrolls to and clicks.
    QString click(QRandomGenerator& r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        if (m_grid->isEmpty()) return QStringLiteral("(no rows)");
        const int row = r.bounded(m_grid->rowCount());
        const QModelIndex cell = m_grid->model()->index(row, m_view->horizontalHeader()->logicalIndexAt(5));
        m_view->scrollTo(cell);
        QTest::mouseClick(m_view->viewport(), button, modifiers, m_view->visualRect(cell).center());
        closePopup();
        return modifierText(modifiers) +
               (button == Qt::RightButton ? QStringLiteral("right-click ") : QStringLiteral("click ")) +
               rowName(row);
    }
    QString clickBelow() {
        QWidget* viewport = m_view->viewport();
        const int last = m_grid->rowCount() - 1;
        const int bottom = last < 0 ? 0 : m_view->visualRect(m_grid->model()->index(last, 0)).bottom() + 1;
        if (bottom >= viewport->height() - 1) {
            QTest::qFail("no room below the last row", __FILE__, __LINE__);
            return {};
        }
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, (bottom + viewport->height()) / 2));
        return QStringLiteral("click below the last row");
    }
    QString key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
        m_view->setFocus();
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        return modifierText(modifiers) + QKeySequence(k).toString();
    }

    DataGrid* m_grid;
    QTableView* m_view;
};

// Makes the window tall enough for every row of the grid and some room
// below the last one, where a click falls below the last row.
bool fitAllRows(QWidget* window, DataGrid* grid) {
    QTableView* v = grid->view();
    const int needed = (grid->rowCount() + 3) * v->verticalHeader()->defaultSectionSize();
    // The window's other parts take their share of the height too.
    for (int i = 0; i < 20 && v->viewport()->height() < needed; ++i) {
        const int before = v->viewport()->height();
        window->resize(window->width(), window->height() + needed - before);
        // The next round resizes again when the layout has not followed yet.
        static_cast<void>(QTest::qWaitFor([&] { return v->viewport()->height() != before; }, 1000));
    }
    return v->viewport()->height() >= needed;
}

// The rows a grid shows selected (by its key field) and its current row.
struct Shown {
    QStringList selected;
    int current = -1;
    bool operator==(const Shown&) const = default;
};

Shown shown(DataGrid* grid) {
    Shown s;
    QList<int> rows;
    for (const QModelIndex& i : grid->view()->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        s.selected << grid->value(r, grid->model()->keyField()).toString();
    s.current = grid->view()->currentIndex().isValid() ? grid->view()->currentIndex().row() : -1;
    return s;
}

// The rule of every list: with rows, the current row is one of the rows
// shown selected.
QString ruleBroken(DataGrid* grid) {
    if (grid->isEmpty()) return {};
    const Shown s = shown(grid);
    if (s.current < 0) return QStringLiteral("no current row");
    if (!grid->view()->selectionModel()->isRowSelected(s.current))
        return QStringLiteral("current row %1 not shown selected (selected: %2)")
            .arg(s.current)
            .arg(s.selected.join(QLatin1Char(',')));
    return {};
}

// Runs the sequences: seed i (from 0) starts with the i-th ordered pair of
// actions and goes on at random to 3 to 8 actions; after each action
// `check` names what went wrong, if anything. `reset` brings the list to its
// first state before each sequence.
void runSequences(const QList<Action>& actions, const std::function<void()>& reset,
                  const std::function<QString()>& check) {
    const int n = int(actions.size());
    for (int seed = 0; seed < n * n; ++seed) {
        QRandomGenerator r(quint32(seed) + 1);
        QList<int> order{seed / n, seed % n};
        for (int length = 3 + r.bounded(6); order.size() < length;)
            order << r.bounded(n);
        reset();
        QStringList done;
        for (int a : order) {
            done << actions[a].run(r);
            const QString problem = check();
            if (!problem.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1: %2\n  after: %3")
                                     .arg(seed)
                                     .arg(problem, done.join(QStringLiteral(" → ")))));
        }
    }
}

// The codes in the cells of a batch form's list.
QStringList listedCodes(QDialog* d) {
    QStringList codes;
    if (auto* list = d->findChild<QTreeWidget*>(QStringLiteral("ListView1")))
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->topLevelItem(i)->text(c).startsWith(QStringLiteral("ZC")))
                    codes << list->topLevelItem(i)->text(c);
    codes.sort();
    return codes;
}
} // namespace

class TestSelection : public QObject {
    Q_OBJECT

    // Forty cards; every fifth from the fourth on loan; the depreciation
    // methods in turn, for the navigation tree.
    static void fortyCards() {
        const QStringList names{"扫描仪", "电脑", "打印机", "空调", "桌子"};
        for (int i = 1; i <= 40; ++i) {
            insertCard(code(i), names[i % names.size()] + QString::number(i), QStringLiteral("财务部"),
                       QStringLiteral("一楼"), QStringLiteral("王五"));
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET zjff=? WHERE zcbh=?"),
                      {AssetFilter::depreciationMethods()[i % 4], code(i)});
            if (i % 5 == 4)
                Sql::exec(DM->ADOC1(),
                          QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jysl) VALUES (?, ?, 1)"),
                          {QStringLiteral("JC2024010100%1").arg(i, 2, 10, QLatin1Char('0')), code(i)});
        }
    }

    // The main window shown, its list showing the forty cards.
    static bool showFortyCards(TfrmMain& w) {
        fortyCards();
        return showUnlocked(w) && AssetList::showAll(w.assetGrid());
    }

  private slots:
    // The main list: after every action the current row is shown selected,
    // and 删除资产 (its question), 修改资产, 资产维修, 资产借出, 资产清理 (its
    // loan check) and the staging of the batch forms take exactly the rows
    // shown selected, the single-row commands the current row. Questions are
    // answered 否 and forms closed unsaved, so the commands leave the list
    // as it was.
    void mainListCommandsActOnTheShownSelection() {
        TestDb t;
        fortyCards();
        TfrmMain w;
        QVERIFY(showUnlocked(w));
        DataGrid* grid = w.assetGrid();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        auto* panel = w.findChild<QWidget*>(QStringLiteral("Panel1"));
        QVERIFY(tree && panel);
        w.LoadNavTree(); // as the log-in does; its root lists every card
        QCOMPARE(grid->rowCount(), 40);
        QVERIFY(fitAllRows(&w, grid));
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QTreeWidgetItem* methods = nullptr;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == QStringLiteral("折旧方法")) methods = root->child(i);
        QVERIFY(methods);
        methods->setExpanded(true);
        const auto codeAt = [grid](int row) { return grid->value(row, QStringLiteral("zcbh")).toString(); };
        const auto onLoan = [](const QString& c) { return c.mid(2).toInt() % 5 == 4; };

        // The codes of the shown selection, sorted.
        const auto shownCodes = [&] {
            QStringList codes;
            for (const QModelIndex& i : grid->view()->selectionModel()->selectedRows())
                codes << codeAt(i.row());
            codes.sort();
            return codes;
        };

        GridUser user(grid);
        QList<Action> actions = user.actions();
        actions << Action{"显示全部", [&](QRandomGenerator&) {
                              findWidget<QAbstractButton>(panel, "BtnAll")->click();
                              return QStringLiteral("显示全部");
                          }};
        actions << Action{
            "查询", [&](QRandomGenerator& r) {
                findWidget<QComboBox>(panel, "Cmbfield")->setCurrentText(QStringLiteral("资产编号"));
                const QString text = QStringLiteral("ZC000%1").arg(r.bounded(4));
                findWidget<QLineEdit>(panel, "Edtsearch")->setText(text);
                findWidget<QAbstractButton>(panel, "BtnSearch")->click();
                return QStringLiteral("查询 %1").arg(text);
            }};
        actions << Action{
            "title sort", [&](QRandomGenerator& r) {
                QHeaderView* h = grid->view()->horizontalHeader();
                const int visual = r.bounded(3);
                const int column = h->logicalIndex(visual);
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
                return QStringLiteral("sort by %1").arg(grid->model()->columns()[column].caption);
            }};
        actions << Action{
            "navigation tree", [&](QRandomGenerator& r) {
                const int pick = r.bounded(methods->childCount() + 2);
                QTreeWidgetItem* item = pick == 0 ? root : pick == 1 ? methods : methods->child(pick - 2);
                tree->scrollToItem(item);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                return QStringLiteral("tree %1").arg(item->text(0));
            }};
        // Staging for a batch (资产调拨 or 资产清理, answered 是): the batch
        // form lists the rows shown selected; the single form takes the
        // current row; a loan refused names a row shown selected.
        QString stagingProblem;
        actions << Action{
            "batch staging", [&](QRandomGenerator& r) {
                const bool disposal = r.bounded(2);
                const QStringList before = shownCodes();
                const QString current = codeAt(grid->currentRow());
                QStringList listed;
                QString single;
                ModalRecorder modal([&](QDialog* d) {
                    listed = listedCodes(d);
                    if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"))) single = e->text();
                    return int(QDialog::Rejected);
                });
                t.messages().clear();
                t.messages().answers.clear();
                w.entry(QLatin1String(disposal ? "pop_Zc_QL" : "pop_Zc_DB"))->trigger();
                t.messages().answers.clear();
                const QStringList texts = t.messages().texts();
                const bool refused = !texts.isEmpty() && texts.last().contains(QStringLiteral("借出过"));
                if (refused) {
                    bool named = false;
                    for (const QString& c : before)
                        named = named || texts.last().contains(c);
                    if (!named)
                        stagingProblem =
                            QStringLiteral("loan refusal names no selected row: ") + texts.last();
                } else if (before.size() > 1 && listed != before) {
                    stagingProblem = QStringLiteral("staged %1, shown selected %2")
                                         .arg(listed.join(QLatin1Char(',')), before.join(QLatin1Char(',')));
                } else if (before.size() == 1 && single != current) {
                    stagingProblem = QStringLiteral("single form on %1, current %2").arg(single, current);
                }
                return QStringLiteral("%1 of %2")
                    .arg(QString::fromUtf8(disposal ? "资产清理" : "资产调拨"),
                         before.join(QLatin1Char(',')));
            }};

        // Runs an entry with every question answered 否 and every form
        // closed at once; the messages and the code the form opened on.
        const auto run = [&](const char* entry, QString* formCode) {
            t.messages().clear();
            t.messages().answers.clear();
            for (int i = 0; i < 4; ++i)
                t.messages().answerNo();
            ModalRecorder modal([&](QDialog* d) {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("Edtzcbh")); e && !e->text().isEmpty())
                    *formCode = e->text();
                else // the card fills its fields when shown, from the list's current row
                    *formCode = QStringLiteral("card:") + codeAt(grid->currentRow());
                return int(QDialog::Rejected);
            });
            w.entry(QLatin1String(entry))->trigger();
            t.messages().answers.clear();
            return t.messages().texts();
        };

        const auto check = [&]() -> QString {
            if (!stagingProblem.isEmpty()) return std::exchange(stagingProblem, QString());
            if (QString broken = ruleBroken(grid); !broken.isEmpty()) return broken;
            if (grid->isEmpty()) return {};
            const Shown before = shown(grid);
            const QStringList selected = shownCodes();
            const QString current = codeAt(before.current);
            const int n = int(selected.size());
            QString opened;
            // 删除资产 asks about exactly these rows and would delete them.
            QStringList texts = run("Menu_zcgl_delete", &opened);
            const QString deleteQuestion =
                n > 1 ? QStringLiteral("确实要删除选择中的这些资产资料吗？  (共：%1条)").arg(n)
                      : QStringLiteral("确实要删除该资产资料(编号：%1，").arg(current);
            if (texts.isEmpty() || !texts.first().startsWith(deleteQuestion))
                return QStringLiteral("删除资产 asked %1, expected %2")
                    .arg(texts.join(QLatin1Char('|')), deleteQuestion);
            QStringList deleted = AssetList::GetSelectedZc(grid);
            deleted.sort();
            if (deleted != selected)
                return QStringLiteral("删除资产 would delete %1").arg(deleted.join(QLatin1Char(',')));
            // The single-row forms open on the current row.
            for (const char* entry : {"Menu_zcgl_modify", "Menu_zcgl_zcwx"}) {
                opened.clear();
                run(entry, &opened);
                if (opened != current && opened != QStringLiteral("card:") + current)
                    return QStringLiteral("%1 opened on %2, current %3")
                        .arg(QLatin1String(entry), opened, current);
            }
            // 资产借出: the batch question counts the selection, or the single form.
            opened.clear();
            texts = run("pop_Zc_JC", &opened);
            if (n > 1 ? texts.value(0) !=
                            QStringLiteral("确实要批量借出表格中选中的这些资产吗？  (共计：%1条)").arg(n)
                      : opened != current)
                return QStringLiteral("资产借出: %1 %2").arg(texts.join(QLatin1Char('|')), opened);
            // 资产清理: the loan check looks at the current row, one of the
            // selection; then the batch question or the single form.
            opened.clear();
            texts = run("pop_Zc_QL", &opened);
            const QString expected =
                onLoan(current) ? QStringLiteral("该资产(编号：“%1”").arg(current)
                : n > 1 ? QStringLiteral("确实要批量清理表格中选中的这些资产吗？  (共计：%1条)").arg(n)
                        : QString();
            if (expected.isEmpty() ? opened != current : !texts.value(0).startsWith(expected))
                return QStringLiteral("资产清理: %1 %2").arg(texts.join(QLatin1Char('|')), opened);
            // The batch forms stage the rows shown selected.
            QStringList staged;
            for (int row : grid->selectedRowsInClickOrder())
                staged << codeAt(row);
            staged.sort();
            if (staged != selected)
                return QStringLiteral("staging takes %1").arg(staged.join(QLatin1Char(',')));
            if (shown(grid) != before) return QStringLiteral("a refused command changed the selection");
            return {};
        };

        const auto reset = [&] {
            tree->setCurrentItem(root);
            findWidget<QAbstractButton>(panel, "BtnAll")->click();
            grid->view()->horizontalScrollBar()->setValue(0);
        };
        runSequences(actions, reset, check);
    }

    // Ctrl+click two rows, then the first again: only the second is shown
    // selected, and 删除资产 names it and deletes it alone; its neighbour
    // then stands selected in its place.
    void deleteAfterCtrlClickingARowAwayTakesTheOther() {
        TestDb t;
        TfrmMain w;
        QVERIFY(showFortyCards(w));
        DataGrid* grid = w.assetGrid();
        QTableView* view = grid->view();
        const auto ctrlClick = [&](int i) {
            const QRect cell = view->visualRect(grid->model()->index(i - 1, 1));
            QVERIFY(view->viewport()->rect().contains(cell.center()));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        };
        for (int i : {4, 6, 4})
            ctrlClick(i);
        QCOMPARE(grid->selectedKeys(), QVariantList{6});
        t.messages().answerYes();
        w.entry(QStringLiteral("Menu_zcgl_delete"))->trigger();
        QVERIFY(!t.messages().messages.isEmpty());
        QVERIFY2(t.messages().messages.first().text.startsWith(
                     QStringLiteral("确实要删除该资产资料(编号：ZC00006，名称：电脑6)吗？")),
                 qPrintable(t.messages().messages.first().text));
        QStringList left;
        for (int i = 1; i <= 40; ++i)
            if (i != 6) left << code(i);
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh")), left);
        QCOMPARE(grid->selectedRows(), QList<int>{5});
        QCOMPARE(grid->currentValue(QStringLiteral("zcbh")).toString(), code(7));
    }

    // 批量修改资产 on rows clicked and Ctrl+clicked, chosen with the mouse in
    // the list's pop-up menu (Shift+F10) and closed without a save (取消,
    // Escape, the window's close): the list shows the same rows selected,
    // the same current row.
    void batchEditClosedUnsavedKeepsTheSelection_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "BtnExit";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close") << "close";
    }
    void batchEditClosedUnsavedKeepsTheSelection() {
        QFETCH(QString, how);
        TestDb t;
        TfrmMain w;
        QVERIFY(showFortyCards(w));
        DataGrid* grid = w.assetGrid();
        QTableView* view = grid->view();
        const auto cell = [&](int row) { return view->visualRect(grid->model()->index(row, 1)).center(); };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(5));
        const QList<int> rows{2, 5};
        QCOMPARE(grid->selectedRows(), rows);
        QCOMPARE(grid->currentRow(), 5);

        bool closed = false;
        ModalRecorder modal([&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d)) return int(QDialog::Rejected);
            if (how == QLatin1String("Esc"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                d->close();
            else
                QTest::mouseClick(findWidget<QPushButton>(d, how), Qt::LeftButton);
            closed = !d->isVisible();
            return d->result();
        });
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* batchEdit = w.entry(QStringLiteral("pop_BatchEditZc"));
        QVERIFY(menu->actions().contains(batchEdit));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(batchEdit).center());
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_batch_editzc")});
        QVERIFY(closed);
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("确实要批量修改表格中选中的这些资产吗？  (共计：2条)")});
        QCOMPARE(grid->selectedRows(), rows);
        QCOMPARE(grid->currentRow(), 5);
    }

    // A record list and a note list (single selection): after every action
    // the current row is shown selected, and 删除 asks about it (answered
    // 否); the record list's 修改 opens on it.
    void recordListCommandsActOnTheShownRow() {
        TestDb t;
        fortyCards();
        for (int i = 1; i <= 30; ++i)
            Sql::exec(
                DM->ADOC1(),
                QStringLiteral(
                    "INSERT INTO zc_db (db_id, zcbh, dbrq, dcbm, drbm) VALUES (?, ?, ?, '财务部', '销售部')"),
                {QStringLiteral("DB20240101%1").arg(i, 4, 10, QLatin1Char('0')), code(i),
                 QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate)});
        Tfrmzcgl_zcdb_info list;
        DataGrid* grid = list.grid();
        QCOMPARE(grid->rowCount(), 30);
        QString opened;
        singleSelectionSequences(&list, grid, [&]() -> QString {
            const QString question = QStringLiteral("确实要删除资产【%1】在调拨日期〖%2〗的这条调拨记录吗？")
                                         .arg(grid->currentValue(QStringLiteral("zcmc")).toString(),
                                              grid->currentValue(QStringLiteral("dbrq")).toString());
            QStringList texts = press(t, &list, "TBtnDelete", &opened);
            if (texts.value(0) != question)
                return QStringLiteral("删除 asked %1").arg(texts.join(QLatin1Char('|')));
            opened.clear();
            press(t, &list, "TBtnModify", &opened);
            const QString current = grid->currentValue(QStringLiteral("zcbh")).toString();
            if (opened != current)
                return QStringLiteral("修改 opened on %1, current %2").arg(opened, current);
            return {};
        });
    }

    void noteListCommandsActOnTheShownRow() {
        TestDb t;
        for (int i = 1; i <= 30; ++i)
            Sql::exec(
                DM->ADOC1(),
                QStringLiteral(
                    "insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, "
                    "czy, bz) values (?, ?, 'G1', '甲公司', '现付', '购置', ?, ?, 0, '张三', '王五', '')"),
                {QStringLiteral("RK2024010%1").arg(i, 5, 10, QLatin1Char('0')),
                 QDate(2024, 1, 1).addDays(i % 7).toString(Qt::ISODate), i * 10000, i * 10000});
        Tfrmdzyhp_rkinfo list;
        DataGrid* grid = list.master();
        QCOMPARE(grid->rowCount(), 30);
        QString opened;
        singleSelectionSequences(&list, grid, [&]() -> QString {
            const QString number = grid->currentValue(QStringLiteral("rkdh")).toString();
            const QStringList texts = press(t, &list, "TBtnDelete", &opened);
            if (!texts.value(0).endsWith(QStringLiteral("确实要删除入库单【%1】吗？").arg(number)))
                return QStringLiteral("删除 asked %1, current %2").arg(texts.join(QLatin1Char('|')), number);
            return {};
        });
    }

  private:
    // Presses a button of the form with every question answered 否 and
    // every form closed at once; the messages, and the asset code of a form.
    static QStringList press(TestDb& t, QWidget* form, const char* button, QString* opened) {
        t.messages().clear();
        t.messages().answers.clear();
        for (int i = 0; i < 4; ++i)
            t.messages().answerNo();
        ModalRecorder modal([opened](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"))) *opened = e->text();
            return int(QDialog::Rejected);
        });
        findWidget<QAbstractButton>(form, QLatin1String(button))->click();
        t.messages().answers.clear();
        return t.messages().texts();
    }

    // The sequences on a list of single selection, shown in its window,
    // with title sorts and the list read anew between the user's actions.
    static void singleSelectionSequences(QWidget* form, DataGrid* grid,
                                         const std::function<QString()>& commands) {
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(fitAllRows(form, grid));
        GridUser user(grid);
        QList<Action> actions = user.actions();
        actions << Action{
            "title sort", [grid](QRandomGenerator& r) {
                QHeaderView* h = grid->view()->horizontalHeader();
                const int column = h->logicalIndex(r.bounded(3));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
                return QStringLiteral("sort by %1").arg(grid->model()->columns()[column].caption);
            }};
        actions << Action{"refresh", [form](QRandomGenerator&) {
                              findWidget<QAbstractButton>(form, QStringLiteral("TBtnRefresh"))->click();
                              return QStringLiteral("refresh");
                          }};
        const auto check = [&]() -> QString {
            if (QString broken = ruleBroken(grid); !broken.isEmpty()) return broken;
            if (grid->view()->selectionModel()->selectedRows().size() != 1)
                return QStringLiteral("%1 rows shown selected")
                    .arg(grid->view()->selectionModel()->selectedRows().size());
            const Shown before = shown(grid);
            if (QString wrong = commands(); !wrong.isEmpty()) return wrong;
            if (shown(grid) != before) return QStringLiteral("a refused command changed the selection");
            return {};
        };
        const auto reset = [&] {
            findWidget<QAbstractButton>(form, QStringLiteral("TBtnRefresh"))->click();
            grid->setCurrentRow(0);
            grid->view()->horizontalScrollBar()->setValue(0);
        };
        runSequences(actions, reset, check);
    }
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
