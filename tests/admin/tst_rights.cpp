// Rights: the guard and the rights editor.
#include "core/checkright.h"
#include "admin/operators.h"
#include "admin/setquanxian.h"
#include "core/share.h"
#include "db/rights.h"
#include "db/sql.h"
#include "fixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

// Each test slot builds its own TestDb before touching the dialog or the guard, so the rights
// written by one case never reach the next.
class TestRights : public QObject {
    Q_OBJECT

    static QTreeWidget* tree(QObject* d) { return findWidget<QTreeWidget>(d, QStringLiteral("RzCheckTree")); }
    // Moving the current cell of the "DBGrid1" operator table is what switches the operator whose
    // rights the tree shows, as the currentCzy check after it confirms.
    static void selectRow(QObject* d, int row) {
        findWidget<QTableWidget>(d, QStringLiteral("DBGrid1"))->setCurrentCell(row, 0);
    }
    // Walks every item, groups and children alike, and matches the right's column name kept in the
    // UserRole of column 0. It returns nullptr when nothing matches, and callers dereference the
    // result directly.
    static QTreeWidgetItem* rightItem(QObject* d, const QString& column) {
        QTreeWidgetItemIterator it(tree(d));
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == column) return *it;
        return nullptr;
    }

  private slots:
    void treeShowsSixGroupsInOrder() {
        TestDb t;
        Tfrmsetquanxian d;
        QCOMPARE(d.windowTitle(), QStringLiteral("操作员及权限设置"));
        QTreeWidget* tw = tree(&d);
        const QStringList captions{QStringLiteral("系统管理"),       QStringLiteral("基础数据"),
                                   QStringLiteral("资产管理"),       QStringLiteral("统计报表"),
                                   QStringLiteral("低值易耗品管理"), QStringLiteral("数据维护")};
        // The group sizes add up to 134 (7+19+54+17+33+4), the total checked after the loop.
        const QList<int> sizes{7, 19, 54, 17, 33, 4};
        QCOMPARE(tw->topLevelItemCount(), 6);
        int flat = 0;
        for (int g = 0; g < 6; ++g) {
            QTreeWidgetItem* group = tw->topLevelItem(g);
            QCOMPARE(group->text(0), captions[g]);
            QCOMPARE(group->childCount(), sizes[g]);
            // The flat counter runs across groups, so the children must appear in exactly the
            // order of allRights(): group 1's first child is allRights()[7].
            for (int i = 0; i < group->childCount(); ++i, ++flat)
                QCOMPARE(group->child(i)->data(0, Qt::UserRole).toString(), allRights()[flat].column);
            // The administrator of a blank database holds every right.
            QCOMPARE(group->checkState(0), Qt::Checked);
        }
        QCOMPARE(flat, 134);
        QCOMPARE(rightItem(&d, QStringLiteral("xtgl_modi_pass"))->text(0), QStringLiteral("修改口令"));
    }

    // Group 5 holds four rights. Unticking the group clears all of them, ticking one child leaves
    // the group partly ticked, and ticking the group ticks every child again.
    void groupTicksCascade() {
        TestDb t;
        Tfrmsetquanxian d;
        QTreeWidgetItem* group = tree(&d)->topLevelItem(5);
        group->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < group->childCount(); ++i)
            QCOMPARE(group->child(i)->checkState(0), Qt::Unchecked);
        group->child(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(group->checkState(0), Qt::PartiallyChecked);
        group->setCheckState(0, Qt::Checked);
        QCOMPARE(group->child(3)->checkState(0), Qt::Checked);
    }

    // A newly added operator starts without the rights of group 2. Ticking all 7 rights of group 0
    // plus one asset right and one maintenance right gives the 9 saved rights checked below.
    void saveWritesAllRightsAndReloads() {
        TestDb t;
        Operators::add(QStringLiteral("张三"), QStringLiteral("1"));
        Tfrmsetquanxian d;
        selectRow(&d, 1);
        QCOMPARE(d.currentCzy(), QStringLiteral("张三"));
        QCOMPARE(tree(&d)->topLevelItem(2)->checkState(0), Qt::Unchecked);
        tree(&d)->topLevelItem(0)->setCheckState(0, Qt::Checked);
        rightItem(&d, QStringLiteral("zcgl_addzc"))->setCheckState(0, Qt::Checked);
        rightItem(&d, QStringLiteral("sjwh_backup"))->setCheckState(0, Qt::Checked);
        findWidget<QPushButton>(&d, QStringLiteral("BitBtn1"))->click();
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("确实要给操作员【张三】授权吗？"),
                                                    QStringLiteral("操作员【张三】授权成功！")}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        const QList<bool> saved = Operators::rights(QStringLiteral("张三"));
        QCOMPARE(saved.count(true), 9);
        // Index 7 is the first right of group 1, which was never ticked, so it must be stored as
        // false.
        QVERIFY(!saved[7]);

        // Unsaved ticks are dropped when moving to another operator and back.
        rightItem(&d, QStringLiteral("tjbb_bbhf"))->setCheckState(0, Qt::Checked);
        // Going to row 0 and back reloads 张三's rights from the database, which drops the unsaved
        // tick on tjbb_bbhf and keeps the saved ones.
        selectRow(&d, 0);
        selectRow(&d, 1);
        QCOMPARE(rightItem(&d, QStringLiteral("tjbb_bbhf"))->checkState(0), Qt::Unchecked);
        QCOMPARE(rightItem(&d, QStringLiteral("zcgl_addzc"))->checkState(0), Qt::Checked);
        // Only one of group 2's 54 rights is saved, so the reloaded group is partly ticked.
        QCOMPARE(tree(&d)->topLevelItem(2)->checkState(0), Qt::PartiallyChecked);
    }

    // After a "no" to the confirmation, the administrator still holds a group-0 right that was
    // unticked in the tree.
    void answerNoSavesNothing() {
        TestDb t;
        Tfrmsetquanxian d;
        tree(&d)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        t.messages().answerNo();
        findWidget<QPushButton>(&d, QStringLiteral("BitBtn1"))->click();
        QVERIFY(HasRight(QStringLiteral("xtgl_modi_pass")));
    }

    void saveIsAllOrNothing() {
        TestDb t;
        Tfrmsetquanxian d;
        // Unticking group 0 makes sure the save really would change the stored rights.
        tree(&d)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // A trigger makes the one statement fail: no group of it may stay written.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON operator BEGIN "
                                         "SELECT RAISE(ABORT, 'disk full'); END"));
        findWidget<QPushButton>(&d, QStringLiteral("BitBtn1"))->click();
        QVERIFY(t.messages().lastText().contains(QStringLiteral("disk full")));
        // After the failed save the administrator still holds all 134 rights.
        QCOMPARE(Operators::rights(QStringLiteral("系统管理员")).count(true), 134);
    }

    // CheckRight sees a change saved straight through Operators with no dialog open, so it reads
    // the stored rights on each call. When it refuses, it shows one message.
    void guardReadsTheDatabaseEachTime() {
        TestDb t;
        QVERIFY(CheckRight(QStringLiteral("xtgl_setquanxian")));
        QList<bool> none(allRights().size(), false);
        Operators::saveRights(QStringLiteral("系统管理员"), none);
        QVERIFY(!CheckRight(QStringLiteral("xtgl_setquanxian")));
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        Session().CurrentCzy = QStringLiteral("不存在的人");
        // An operator name with no row in the table holds no right.
        QVERIFY(!HasRight(QStringLiteral("zcgl_addzc")));
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
