// The stock count note form: its checks in order, the save through the form
// (the recorded difference added to the present stock), printing with the
// template test first, and the closing question.
#include "consumables/basketpicker.h"
#include "consumables/countnote.h"
#include "consumables/dzyhp_kcpd.h"
#include "consumables/lineentry.h"
#include "consumables/notelines.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "reports/printtemplate.h"
#include "reports/reportpreview.h"
#include "widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

// Q_INIT_RESOURCE has to be called from the global namespace, so it sits in this static function
// outside the anonymous namespace; print() calls it before copying the report template out of the
// resources.
static void initTemplates() {
    Q_INIT_RESOURCE(templates);
}

namespace {
// The fixed clock in init() uses this day, which is why every note number in these tests begins
// PD20240305.
const QDate Day(2024, 3, 5);

// Writes one pending line straight into pdinfo under the form's current number and line key, with
// the cost 1.2345 rounded to 1.23 and the difference and its value computed by
// NoteLines::difference as the picker would; reloadLines then makes the grid show it.
// Dereferencing the result relies on the figures not overflowing.
void addLine(Tfrmdzyhp_kcpd& form, const QString& wpbh, qint64 book, qint64 counted) {
    const Money cbj = Money::fromText(QStringLiteral("1.2345")).rounded(2);
    const auto [yksl, ykje] = *NoteLines::difference(counted, book, cbj);
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into pdinfo (pddh, wpbh, wpmc, ggxh, txm, wpfl, dw, cbj, kcsl, pdsl, yksl, "
                       "ykje, pdid_bak) values (?, ?, '纸', '', '', '', '', ?, ?, ?, ?, ?, ?)"),
        {form.number(), wpbh, cbj.toDb(), book, counted, yksl, ykje.toDb(), form.lineKey()});
    form.reloadLines();
}
QComboBox* counter(QWidget* form) {
    return findWidget<QComboBox>(form, QStringLiteral("Cmbpdr"));
}
} // namespace

class TestCountForm : public QObject {
    Q_OBJECT
  private slots:
    // Fixing the clock at 9:00 on Day makes the proposed numbers predictable; cleanup restores the
    // real clock for the next test.
    void init() { Clock::setFixed(QDateTime(Day, QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // No counting person, then no lines; with both the confirmation and the
    // save: book 10 counted 8 with 2 taken out since leaves 6.
    void checksAndSave() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_kcpd form;
        // The first number of a day ends in 0001.
        QCOMPARE(form.number(), QStringLiteral("PD202403050001"));
        // The counting person is checked before the lines: the empty grid is only reported once a
        // person has been entered.
        form.BtnSureClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择盘点人！"));
        counter(&form)->setEditText(QStringLiteral("李四"));
        form.BtnSureClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内还没有选择盘点明细物品！"));
        addLine(form, QStringLiteral("A1"), 10, 8);
        // Stands for an issue of 2 saved after the line was picked: the line's book figure stays
        // 10 while the present stock drops to 8, and the save adds the line's difference −2 to
        // that 8, giving 6 rather than setting the counted 8.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set kcsl=8"));
        t.messages().clear();
        form.BtnSureClick();
        // The confirmation naming the note number comes before the success message, and no other
        // message may appear.
        QCOMPARE(t.messages().texts(),
                 (QStringList{"库存盘点单：PD202403050001，保存后将不能再修改，是否确认？",
                              "保存成功！如需要查询请通过盘点单查询进入。"}));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"6"});
        QCOMPARE(columnValues(t.db(), QStringLiteral("select pddh||'|'||pdr from pdd")),
                 QStringList{"PD202403050001|李四"});
        // After a save the form starts the next note: the number moves on to 0002, the grid is
        // emptied and the counting person cleared.
        QCOMPARE(form.number(), QStringLiteral("PD202403050002"));
        QVERIFY(form.lines()->isEmpty());
        QCOMPARE(counter(&form)->currentText(), QString());
    }

    // The template is tested first, then the counting person and the lines.
    void print() {
        TestDb t;
        initTemplates();
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5});
        Tfrmdzyhp_kcpd form;
        // With no kcpdd.rmf at the template path, the missing template is reported before either
        // the counting person or the lines is checked.
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("找不到报表文件“kcpdd.rmf”，重新安装软件可能会解决问题。"));
        // The template is copied from the compiled resources to the path PrintFromTemplate gives
        // for it, so the next press gets past the template check.
        QVERIFY(QFile::copy(QStringLiteral(":/reports/kcpdd.rmf"), PrintFromTemplate::templatePath("kcpdd")));
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择盘点人！"));
        counter(&form)->setEditText(QStringLiteral("李四"));
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要打印的盘点明细数据！"));
        // Book 5 counted 8 at cost 1.2345: the printed figures must include the cost 1.23 and the
        // value 3 × 1.23 = 3.69.
        addLine(form, QStringLiteral("A1"), 5, 8);
        QStringList printed;
        // Collects the text of every prepared page of the preview and closes it as Rejected.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        form.BtnPrintSPClick();
        QCOMPARE(modal.opened.size(), 1);
        for (const char* text : {"PD202403050001", "李四", "2024-03-05", "1.23", "3.69"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
        // Printing does not save the note: no pdd header is written.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from pdd")), 0);
    }

    // Each row gives the button answered to the unsaved-note question, whether the form ends
    // closed, and how many pdinfo lines and pdd headers are left afterwards.
    void closingQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("notes");
        // Cancel keeps the form open with its line; No closes it and deletes the pending line; Yes
        // saves, keeping the line and writing one header.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 1 << 0;
        QTest::newRow("no deletes the lines") << int(QMessageBox::No) << true << 0 << 0;
        QTest::newRow("yes saves") << int(QMessageBox::Yes) << true << 1 << 1;
    }
    void closingQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, lines);
        QFETCH(int, notes);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5});
        Tfrmdzyhp_kcpd form;
        form.show();
        counter(&form)->setEditText(QStringLiteral("李四"));
        addLine(form, QStringLiteral("A1"), 5, 5);
        // The answer is queued before reject() so that the question shown on closing receives it.
        t.messages().answer(QMessageBox::StandardButton(answer));
        form.reject();
        // The unsaved-note question must be the first message shown.
        QCOMPARE(t.messages().messages.first().text,
                 QStringLiteral("当前库存盘点单据还未保存，是否要保存？"));
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from pdinfo")), lines);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from pdd")), notes);
    }

    // 8 typed against a book stock of 5 and 确定 pressed at once (Alt+O, the
    // field never left) stores a difference of 3; a negative count is
    // refused; "只显示有库存的" lists the items in stock whatever the
    // criteria; the move makes the basket the note's lines.
    void countPicking() {
        TestDb t;
        // Only A1 has stock, so the stock-only filter must leave one row even though the typed
        // name 笔 matches only B2.
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5, 0, 0, 12345});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 0});
        Tfrmdzyhp_kcpd form;
        QStringList refusals;
        int stockOnly = -1;
        QString hint;
        // The first modal is the basket picker: it filters, moves row 0 into the basket and
        // confirms. The dialog after it is the line entry for the picked item, where −2 must be
        // refused with a message before 8 is accepted; returning d->result() passes on the result
        // that the dialog's own buttons set.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* picker = qobject_cast<TBasketPicker*>(d)) {
                findWidget<QLineEdit>(d, "Edtwpmc")->setText(QStringLiteral("笔"));
                findWidget<QCheckBox>(d, "CheckBox1")->setChecked(true);
                picker->CheckBox1Click();
                stockOnly = picker->itemGrid()->rowCount();
                picker->itemGrid()->setCurrentRow(0);
                picker->SubMenu_SelectClick();
                picker->BtnokClick();
                return d->result();
            }
            auto* counted = findWidget<QLineEdit>(d, "Edtpdsl");
            hint = counted->toolTip();
            counted->setText(QStringLiteral("-2"));
            findWidget<QPushButton>(d, "Btnok")->click();
            refusals << t.messages().lastText();
            counted->setText(QStringLiteral("8"));
            findWidget<QPushButton>(d, "Btnok")->click();
            return d->result();
        });
        form.BtnAddSPClick();
        QCOMPARE(stockOnly, 1);
        QCOMPARE(hint, QStringLiteral("请输入实际清点的数量！"));
        QCOMPARE(refusals, QStringList{"实盘数量不能为负数，请输入实际清点的数量！"});
        // Stored figures: cost 12300, book 5, counted 8, difference 3, and the value 3 × 1.23 =
        // 3.69, held as 36900.
        QCOMPARE(
            columnValues(t.db(),
                         QStringLiteral("select wpbh||'|'||cbj||'|'||kcsl||'|'||pdsl||'|'||yksl||'|'||ykje "
                                        "from pdinfo where pdid_bak=?"),
                         {form.lineKey()}),
            QStringList{"A1|12300|5|8|3|36900"});
        // Moving the basket leaves exactly the one picked line in the note's grid.
        QCOMPARE(form.lines()->rowCount(), 1);
    }
};

QTEST_MAIN(TestCountForm)
#include "tst_countform.moc"
