// Custom field names: rename one caption, restore all defaults; both places
// (`zdsz` and the asset grid's `fieldshow` rows) always agree.
#include "basedata/listgrid.h"
#include "basedata/zdsz.h"
#include "basedata/zdsz_edit.h"
#include "basedata/zdszrules.h"
#include "db/schema.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/fieldchecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Default captions in field order: four list, four number, four text and three date fields,
// fifteen in all. Index 4 is the first number field and index 8 the first text field.
QStringList defaultCaptions() {
    QStringList out;
    for (const char* kind : {"列表", "数字", "文本", "日期"})
        for (const char* n : {"一", "二", "三", "四"}) {
            // Compares the two literals byte for byte and skips the fourth date caption, leaving
            // three date fields.
            if (QLatin1String(kind) == QLatin1String("日期") && QLatin1String(n) == QLatin1String("四"))
                continue;
            // fromUtf8 because the literals are UTF-8 bytes.
            out << QStringLiteral("自定义") + QString::fromUtf8(kind) + QString::fromUtf8(n);
        }
    return out;
}
// The asset grid's titles of the fifteen custom columns, in column order.
QStringList gridCaptions(TestDb& t) {
    QStringList out;
    // One fieldshow query per custom field of zcinfo, in the order Schema::customFields gives.
    for (const QString& f : Schema::customFields())
        out << Sql::scalar(
                   t.db(),
                   QStringLiteral("SELECT f_name FROM fieldshow WHERE table_name='zcinfo' AND field_name=?"),
                   {f})
                   .toString();
    return out;
}
QStringList cardCaptions() {
    // QHash::value yields an empty string for a field missing from the map, which would then fail
    // the comparison.
    const QHash<QString, QString> names = FieldCheck::customFieldNames();
    QStringList out;
    for (const QString& f : Schema::customFields())
        out << names.value(f);
    return out;
}
// Renames through the dialog as the user does; returns the dialog's result.
int renameInDialog(const QString& zd, const QString& typed) {
    // The dialog is never shown: SureBtnClick is called directly, and the result it set is read
    // back.
    Tfrmzdsz_edit dialog(zd, QString(), QString());
    findWidget<QLineEdit>(&dialog, QStringLiteral("NewNameEdt"))->setText(typed);
    dialog.SureBtnClick();
    return dialog.result();
}
} // namespace

class TestZdsz : public QObject {
    Q_OBJECT
  private slots:
    void restoreGivesTheDefaultsBack() {
        TestDb t;
        QString error;
        // Two fields are renamed first so that the restore has something to undo.
        QVERIFY(renameCustomField(QStringLiteral("zdylb1"), QStringLiteral("颜色"), &error));
        QVERIFY(renameCustomField(QStringLiteral("zdyrq3"), QStringLiteral("保修期"), &error));
        Tfrmzdsz form;
        // One grid row per custom field.
        QCOMPARE(form.grid()->rows(), 15);
        findWidget<QToolButton>(&form, QStringLiteral("MorenBtn"))->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("所有的字段名称已恢复为默认值！"));
        QCOMPARE(gridCaptions(t), defaultCaptions());
        QCOMPARE(cardCaptions(), defaultCaptions());
        QCOMPARE(form.grid()->shownValues(), defaultCaptions()); // the list shows them at once
        // On an unchanged set it runs again and says so again.
        t.messages().clear();
        // Messages were cleared, so this sees only the second run's message.
        form.MorenBtnClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("所有的字段名称已恢复为默认值！"));
        QCOMPARE(gridCaptions(t), defaultCaptions());
    }

    void renameChecks_data() {
        // typed is entered for zdywb1, message is the last message expected, and stored is the
        // caption at index 8 afterwards in both places.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << " 颜色 "
                                 << "新字段名称修改成功！"
                                 << "颜色";
        // Saving an unchanged caption succeeds rather than being refused.
        QTest::newRow("unchanged is saved") << "自定义文本一"
                                            << "新字段名称修改成功！"
                                            << "自定义文本一";
        QTest::newRow("blanks only") << "   "
                                     << "请输入现字段名称！"
                                     << "自定义文本一";
        QTest::newRow("single quote") << "a'b"
                                      << "字段名称中不能出现引号！"
                                      << "自定义文本一";
        // A caption already used by another column of the asset list is refused, whether that
        // column is a fixed one or another custom field.
        QTest::newRow("another column's caption") << "生产厂家"
                                                  << "资产列表中已有名为“生产厂家”的列，请另取一个字段名称！"
                                                  << "自定义文本一";
        QTest::newRow("another custom caption")
            << "自定义文本二"
            << "资产列表中已有名为“自定义文本二”的列，请另取一个字段名称！"
            << "自定义文本一";
    }
    void renameChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDb t;
        // A value in zdywb1, to prove that renaming touches only the caption and not the column's
        // data.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zdywb1) VALUES('A1', 'v')"));
        const int result = renameInDialog(QStringLiteral("zdywb1"), typed);
        QCOMPARE(t.messages().lastText(), message);
        // The dialog is accepted exactly when the success message shows.
        QCOMPARE(result == QDialog::Accepted, message == QStringLiteral("新字段名称修改成功！"));
        QCOMPARE(gridCaptions(t).at(8), stored);
        QCOMPARE(cardCaptions().at(8), stored);
        // The column and its values stay as they were.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT zdywb1 FROM zcinfo")).toString(),
                 QStringLiteral("v"));
    }

    void failedRenameWritesNeither() {
        TestDb t;
        // The trigger makes every update of zdsz abort.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON zdsz "
                                         "BEGIN SELECT RAISE(ABORT, 'zdsz is read-only'); END"));
        QCOMPARE(renameInDialog(QStringLiteral("zdylb2"), QStringLiteral("颜色")), int(QDialog::Rejected));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("zdsz is read-only")));
        // fieldshow still holds the defaults, so the failed rename changed neither store.
        QCOMPARE(gridCaptions(t), defaultCaptions());
        QString error;
        // Restoring updates zdsz even though every caption is already the default, so it fails
        // under the trigger too.
        QVERIFY(!restoreCustomFieldDefaults(&error));
        QCOMPARE(gridCaptions(t), defaultCaptions());
    }

    void formOpensTheDialogOnTheCurrentRow() {
        TestDb t;
        Tfrmzdsz form;
        auto* grid = form.grid();
        grid->setCurrentRow(4); // zdysz1
        QString oldName, newName;
        ModalRecorder modal([&](QDialog* d) {
            // The dialog shows the current caption of the row it was opened on.
            oldName = findWidget<QLabel>(d, QStringLiteral("Lbloldname"))->text();
            findWidget<QLineEdit>(d, QStringLiteral("NewNameEdt"))->setText(QStringLiteral("重量"));
            qobject_cast<Tfrmzdsz_edit*>(d)->SureBtnClick();
            return d->result();
        });
        findWidget<QToolButton>(&form, QStringLiteral("ModifyBtn"))->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzdsz_edit")});
        QCOMPARE(oldName, QStringLiteral("自定义数字一"));
        // Column 1 of the current row shows the new caption once the dialog closes.
        QCOMPARE(grid->currentValue(1), QStringLiteral("重量"));
        emit grid->rowDoubleClicked(0); // a double-click on a row renames it too
        // The double-click opened a second dialog.
        QCOMPARE(modal.opened.size(), 2);

        // With zdsz empty and the grid reloaded, there is no current row to rename.
        Sql::exec(t.db(), QStringLiteral("DELETE FROM zdsz"));
        grid->reload();
        form.ModifyBtnClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要修改的数据！"));
        // The refusal opens no dialog.
        QCOMPARE(modal.opened.size(), 2);
    }

    void theRightIsChecked() {
        TestDb t;
        // Clears the right for every operator, not only the current one.
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET base_zdy_set=0"));
        ModalRecorder modal;
        OpenZdsz();
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }
};

QTEST_MAIN(TestZdsz)
#include "tst_zdsz.moc"
