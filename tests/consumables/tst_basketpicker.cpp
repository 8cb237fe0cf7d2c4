// The basket picker and the line dialog: picks into the basket, the move
// into pending lines (one transaction, the basket kept on failure), the
// criteria bound, the outbound availability and the count's difference, the
// pending-line edit, and the item's inbound history.
#include "consumables/basketpicker.h"
#include "consumables/dzyhp_ckdj.h"
#include "consumables/dzyhp_kcpd.h"
#include "consumables/lineentry.h"
#include "consumables/notelines.h"
#include "consumables/rkinfohistory.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The inbound note most tests work on. As the expected pending rows show, its key() is the number
// followed by the computer name, RK202403050001PC1, and that is the value rkid_bak holds.
const PendingKey Key{QStringLiteral("RK202403050001"), QStringLiteral("PC1")};

// Money keeps ten-thousandths as units: money("6") is 60000 units, as the pending rows of
// moveIntoPendingLines show.
Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}

QLineEdit* edit(QWidget* w, const char* name) {
    return findWidget<QLineEdit>(w, QLatin1String(name));
}

// A line dialog handler: types the given texts, then presses 确定.
std::function<int(QDialog*)> typeAndConfirm(QList<std::pair<const char*, QString>> typed) {
    // Each named edit gets its text in the order given, then 确定 is clicked. The dialog's own
    // result comes back, so a dialog that refuses the text with a message still reports not
    // Accepted and the caller can try again.
    return [typed](QDialog* d) {
        for (const auto& [name, text] : typed)
            edit(d, name)->setText(text);
        findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
        return d->result();
    };
}

// Each basket row of the kind as wpbh|txm|price units|quantity|amount units. For example, a price
// of 2.5 times 1 reads "A1|690|25000|1|25000".
QStringList basketRows(LineKind kind) {
    QStringList out;
    for (const NoteLines::BasketRow& r : NoteLines::basket(kind))
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.line.wpbh, r.line.txm)
                   .arg(r.line.dj.units())
                   .arg(r.line.sl)
                   .arg(r.line.zje.units());
    return out;
}

// Only inbound pending lines (rkinfo), in insertion order by rowid, as note|item|price
// units|quantity|amount units|key.
QStringList pendingRows() {
    return columnValues(DM->ADOC1(),
                        QStringLiteral("select rkdh||'|'||wpbh||'|'||dj||'|'||sl||'|'||zje||'|'||rkid_bak "
                                       "from rkinfo order by rowid"));
}

// The price is fixed at 10000 units (1.00), so the amount is sl × 10000. Both defaults put the
// line on Key's note.
void addPending(const QString& wpbh, qint64 sl, const QString& key = Key.key(),
                const QString& rkdh = Key.number) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) "
                             "values (?, ?, '', '', '', 10000, ?, ?, ?)"),
              {rkdh, wpbh, sl, sl * 10000, key});
}

// The outbound configuration's hooks as the outbound note wires them.
BasketPickerConfig outboundLike(const PendingKey& key) {
    // Starting from the inbound configuration keeps all of its other settings. Only the kind and
    // the two stock hooks change.
    BasketPickerConfig c = InboundPickerConfig();
    c.kind = LineKind::Outbound;
    // Returning true refuses the pick. It refuses only when the item's stock is 0 or below, and it
    // warns before it refuses.
    c.refusePick = [](const NoteLine& item) {
        if (item.kcsl > 0) return false;
        Msg::warning(QStringLiteral("“") + item.wpmc + QStringLiteral("”没有库存了，不能再出库！"),
                     QStringLiteral("提醒"));
        return true;
    };
    // What 当前库存 shows is the stock less this item's outbound basket quantity and this note's
    // pending outbound quantity, with the edited row's own quantity handed to available.
    c.shownStock = [key](const NoteLine& item, NoteLines::EditedRow edited, qint64 own) {
        const PendingKey out{key.number, key.computerName};
        return NoteLines::available(item.kcsl, NoteLines::basketQuantity(LineKind::Outbound, item.wpbh),
                                    NoteLines::pendingQuantity(LineKind::Outbound, out, item.wpbh), edited,
                                    own);
    };
    return c;
}
} // namespace

class TestBasketPicker : public QObject {
    Q_OBJECT
  private slots:
    // Stock 10, basket 4, pending 3. A fresh pick gets 10 − 4 − 3 = 3. Editing the basket row of 4
    // adds its own 4 back, giving 7. Editing the pending line of 3 adds 3 back, giving 10. With
    // stock 5 the result is 5 − 4 − 3 = −2, which shows that a shortfall is not clamped to 0.
    void available_data() {
        QTest::addColumn<qint64>("kcsl");
        QTest::addColumn<qint64>("basket");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<int>("edited");
        QTest::addColumn<qint64>("own");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("pick") << qint64(10) << qint64(4) << qint64(3) << int(NoteLines::EditedRow::None)
                              << qint64(0) << qint64(3);
        QTest::newRow("basket row of 4") << qint64(10) << qint64(4) << qint64(3)
                                         << int(NoteLines::EditedRow::Basket) << qint64(4) << qint64(7);
        QTest::newRow("pending line of 3") << qint64(10) << qint64(4) << qint64(3)
                                           << int(NoteLines::EditedRow::Pending) << qint64(3) << qint64(10);
        QTest::newRow("all taken") << qint64(5) << qint64(4) << qint64(3) << int(NoteLines::EditedRow::None)
                                   << qint64(0) << qint64(-2);
    }
    void available() {
        QFETCH(qint64, kcsl);
        QFETCH(qint64, basket);
        QFETCH(qint64, pending);
        QFETCH(int, edited);
        QFETCH(qint64, own);
        QFETCH(qint64, expected);
        // edited travels through the data table as an int and is cast back to the enum here.
        QCOMPARE(NoteLines::available(kcsl, basket, pending, NoteLines::EditedRow(edited), own), expected);
    }

    // The difference quantity is counted − book, and the amount uses the price taken to cents
    // first. For example, −2 − 5 = −7, and 1.2345 becomes 1.23, so −7 × 1.23 = −8.61. In the same
    // way 0.005 becomes 0.01, and 2 × 0.01 = 0.02. A negative book stock of −1 with 4 counted
    // gives 5, and 5 × 3 = 15.00.
    void difference_data() {
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<qint64>("book");
        QTest::addColumn<QString>("cbj");
        QTest::addColumn<qint64>("yksl");
        QTest::addColumn<QString>("ykje");
        QTest::newRow("shortfall") << qint64(-2) << qint64(5) << "1.2345" << qint64(-7) << "-8.61";
        QTest::newRow("surplus") << qint64(12) << qint64(10) << "0.005" << qint64(2) << "0.02";
        QTest::newRow("counted 0") << qint64(0) << qint64(3) << "2.50" << qint64(-3) << "-7.50";
        QTest::newRow("no stock") << qint64(4) << qint64(-1) << "3" << qint64(5) << "15.00";
    }
    void difference() {
        QFETCH(qint64, counted);
        QFETCH(qint64, book);
        QFETCH(QString, cbj);
        QFETCH(qint64, yksl);
        QFETCH(QString, ykje);
        // difference returns an empty optional when it cannot compute, so the QVERIFY must come
        // before the pair is read.
        const auto d = NoteLines::difference(counted, book, Money::fromText(cbj));
        QVERIFY(d);
        QCOMPARE(d->first, yksl);
        QCOMPARE(d->second.toText(), ykje);
    }

    void amountOutOfRange() {
        // 3 × (max / 2) does not fit in qint64, so amount gives nothing.
        QVERIFY(!NoteLines::amount(3, Money::fromUnits(std::numeric_limits<qint64>::max() / 2)));
        // Here the amount is not taken to cents: 3 × 3333 units is exactly 9999 units.
        QCOMPARE(NoteLines::amount(3, money("0.3333"))->units(), qint64(9999));
        // min − 1 does not fit in qint64, so difference is refused as well.
        QVERIFY(!NoteLines::difference(std::numeric_limits<qint64>::min(), 1, money("1")));
    }

    // The move keeps basket order (two rows of one item stay two lines),
    // leaves the bar code behind, keys the lines and empties the basket;
    // lines of other keys are untouched.
    void moveIntoPendingLines() {
        TestDb t;
        // A line on another computer's key comes first. It must stay in place, and the new lines
        // must follow it.
        addPending(QStringLiteral("X"), 1, QStringLiteral("RK202403050001PC2"));
        NoteLine a;
        a.wpbh = QStringLiteral("B2");
        a.txm = QStringLiteral("690");
        a.dj = money("6");
        a.sl = 10;
        // The same line object is reused, so the bar code and the price carry over. A1 is
        // therefore appended at price 6 with txm 690.
        NoteLines::appendToBasket(LineKind::Inbound, a);
        a.wpbh = QStringLiteral("A1");
        a.sl = 2;
        NoteLines::appendToBasket(LineKind::Inbound, a);
        a.wpbh = QStringLiteral("B2");
        a.dj = money("9");
        a.sl = 10;
        NoteLines::appendToBasket(LineKind::Inbound, a);
        // The count returned is the number of lines moved.
        QCOMPARE(NoteLines::moveBasket(LineKind::Inbound, Key), 3);
        // Amounts are price × quantity: 6 × 10 = 60, which is 600000 units. The two B2 rows stay
        // two lines, in basket order.
        QCOMPARE(pendingRows(), QStringList({"RK202403050001|X|10000|1|10000|RK202403050001PC2",
                                             "RK202403050001|B2|60000|10|600000|RK202403050001PC1",
                                             "RK202403050001|A1|60000|2|120000|RK202403050001PC1",
                                             "RK202403050001|B2|90000|10|900000|RK202403050001PC1"}));
        QCOMPARE(NoteLines::basketCount(LineKind::Inbound), qint64(0));
        // Only Key's lines are summed: 60 + 12 + 90 = 162.00. The PC2 line's 1.00 is left out.
        QCOMPARE(NoteLines::pendingTotal(LineKind::Inbound, Key).toText(), QStringLiteral("162.00"));
        // Both B2 lines count toward the item: 10 + 10 = 20.
        QCOMPARE(NoteLines::pendingQuantity(LineKind::Inbound, Key, QStringLiteral("B2")), qint64(20));
    }

    // A failure on the second line adds no line and keeps the basket whole.
    void failedMoveKeepsBasket() {
        TestDb t;
        // The trigger aborts only the insert of item B, the second basket row. A's insert, already
        // done, must roll back with the failed move.
        Sql::exec(t.db(), QStringLiteral("create trigger stop before insert on rkinfo when new.wpbh='B' "
                                         "begin select raise(abort, '数据库已锁定'); end"));
        NoteLine l;
        for (const char* code : {"A", "B", "C"}) {
            l.wpbh = QLatin1String(code);
            NoteLines::appendToBasket(LineKind::Inbound, l);
        }
        // Afterwards there is no pending line at all and all three basket rows remain, so A's line
        // went with the failed transaction.
        QVERIFY_THROWS_EXCEPTION(DbError, NoteLines::moveBasket(LineKind::Inbound, Key));
        QVERIFY(pendingRows().isEmpty());
        QCOMPARE(NoteLines::basketCount(LineKind::Inbound), qint64(3));

        // The picker shows the error, closes, and the basket waits.
        TBasketPicker picker(InboundPickerConfig(), Key);
        // The trigger is still in place, so the picker's move fails the same way. Its message
        // starts with the trigger's text.
        findWidget<QPushButton>(&picker, QStringLiteral("Btnok"))->click();
        QVERIFY2(t.messages().lastText().startsWith(QStringLiteral("数据库已锁定")),
                 qPrintable(t.messages().lastText()));
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(NoteLines::basketCount(LineKind::Inbound), qint64(3));
    }

    // A pick prefills the preset price and quantity 1; 确定 appends the
    // basket row with its amount; 修改 rewrites that row only.
    void pickAndEdit() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QStringLiteral("文具"), 4});
        // This preset price of 25000 units (2.50), the bar code, the upper limit 9 and the origin
        // are what the pick dialog must show.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set ysdj=25000, txm='690', kcsx=9, cd='上海'"));
        TBasketPicker picker(InboundPickerConfig(), Key);
        QCOMPARE(picker.itemGrid()->rowCount(), 1);
        QString shown;
        {
            ModalRecorder modal([&](QDialog* d) {
                // What the dialog shows is recorded before anything is typed into it.
                shown = QStringList({edit(d, "Edtdj")->text(), edit(d, "Edtsl")->text(),
                                     edit(d, "Edtdqkc")->text(), edit(d, "Edtkcsx")->text(),
                                     edit(d, "Edtcd")->text(), d->windowTitle()})
                            .join(u'|');
                return typeAndConfirm({{"Edtdj", QStringLiteral("2.5")}, {"Edtsl", QStringLiteral("0")}})(d);
            });
            // A pick opens exactly one modal dialog, the add form.
            picker.SubMenu_SelectClick();
            QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhp_rkdj_select_add")});
        }
        // From the item: preset price 2.5, quantity 1, stock 4 (the kcsl given to insertItem),
        // upper limit 9, origin, and the add title.
        QCOMPARE(shown, QStringLiteral("2.5|1|4|9|上海|添加入库物品"));
        // A quantity typed as 0 becomes 1.
        QCOMPARE(basketRows(LineKind::Inbound), QStringList{"A1|690|25000|1|25000"});
        QCOMPARE(picker.basketGrid()->rowCount(), 1);
        {
            ModalRecorder modal([&](QDialog* d) {
                // The edit dialog is filled from the basket row's price and from the item's
                // category.
                shown = edit(d, "Edtdj")->text() + u'|' + edit(d, "Edtwpfl")->text();
                return typeAndConfirm({{"Edtdj", QString()}, {"Edtsl", QStringLiteral("12")}})(d);
            });
            picker.SubMenu_EditClick();
        }
        QCOMPARE(shown, QStringLiteral("2.5|文具"));
        // A price left empty becomes 0 and is accepted.
        QCOMPARE(basketRows(LineKind::Inbound), QStringList{"A1|690|0|12|0"});
    }

    // Every criterion is bound and fuzzy; quotes and wildcards are text.
    void criteria() {
        TestDb t;
        // The quote and the % in this name have to be matched as text. If % were a wildcard,
        // "50%纸'" would also match A2's "500纸张", and an unbound quote would break the query.
        insertItem({QStringLiteral("A1"), QStringLiteral("50%纸'张"), QStringLiteral("文具")});
        insertItem({QStringLiteral("A2"), QStringLiteral("500纸张"), QStringLiteral("文具")});
        insertItem({QStringLiteral("B1"), QStringLiteral("笔"), QStringLiteral("耗材")});
        TBasketPicker picker(InboundPickerConfig(), Key);
        QCOMPARE(picker.itemGrid()->rowCount(), 3);
        edit(&picker, "Edtwpmc")->setText(QStringLiteral("50%纸'"));
        picker.BtnsearchClick();
        // Only A1 matches, which shows that the % was not a wildcard.
        QCOMPARE(picker.itemGrid()->rowCount(), 1);
        QCOMPARE(picker.itemGrid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("A1"));
        picker.BtnclearClick();
        // Category "文" keeps A1 and A2. The code "a" still matches both, so the code match ignores
        // case. B1 falls out on its category.
        findWidget<QComboBox>(&picker, QStringLiteral("Cmbwpfl"))->setEditText(QStringLiteral("文"));
        edit(&picker, "Edtwpbh")->setText(QStringLiteral("a"));
        picker.BtnsearchClick();
        QCOMPARE(picker.itemGrid()->rowCount(), 2);
        // Showing all brings back every row and clears the criteria edits.
        picker.SubMenu_ShowAllClick();
        QCOMPARE(picker.itemGrid()->rowCount(), 3);
        QVERIFY(edit(&picker, "Edtwpbh")->text().isEmpty());
    }

    // Leaving: 确定 with an empty basket stays; 取消 with rows asks: Cancel
    // stays, No empties the basket, Yes moves.
    void leaving() {
        TestDb t;
        {
            TBasketPicker picker(InboundPickerConfig(), Key);
            // With an empty basket, 确定 only warns, and the dialog keeps result 0.
            picker.BtnokClick();
            QCOMPARE(t.messages().lastText(),
                     QStringLiteral("还没有选择入库明细物品，请在第一个表格内双击选取！"));
            QCOMPARE(picker.result(), 0);
        }
        NoteLine l;
        l.wpbh = QStringLiteral("A1");
        l.dj = money("1.5");
        l.sl = 2;
        NoteLines::appendToBasket(LineKind::Inbound, l);
        {
            TBasketPicker picker(InboundPickerConfig(), Key);
            picker.show();
            // Cancel to the closing question keeps the picker open with the basket untouched.
            t.messages().answer(QMessageBox::Cancel);
            picker.reject();
            QVERIFY(picker.isVisible());
            QCOMPARE(t.messages().lastText(), QStringLiteral("表格内所选入库物品是否要保存？"));
            // Yes moves the basket's one row, 1.5 × 2 = 3.00, into a pending line and closes the
            // picker.
            t.messages().answerYes();
            picker.reject();
            QVERIFY(!picker.isVisible());
            QCOMPARE(picker.moved(), 1);
        }
        QCOMPARE(pendingRows(), QStringList{"RK202403050001|A1|15000|2|30000|RK202403050001PC1"});
        // The same line goes into the basket again, this time to be thrown away by No.
        NoteLines::appendToBasket(LineKind::Inbound, l);
        {
            TBasketPicker picker(InboundPickerConfig(), Key);
            // No empties the basket and moves nothing, so only the earlier line stays pending.
            t.messages().answerNo();
            picker.reject();
        }
        QCOMPARE(NoteLines::basketCount(LineKind::Inbound), qint64(0));
        QCOMPARE(pendingRows().size(), 1);
    }

    void deletes() {
        TestDb t;
        NoteLine l;
        for (const char* code : {"A", "B", "C"}) {
            l.wpbh = QLatin1String(code);
            NoteLines::appendToBasket(LineKind::Inbound, l);
        }
        TBasketPicker picker(InboundPickerConfig(), Key);
        // Row 1 is B, the one the deletes act on.
        picker.basketGrid()->setCurrentRow(1);
        t.messages().answerNo();
        // The No refuses this delete, so all three rows remain. As the rows left show, the second
        // delete below is not refused.
        picker.SubMenu_DeleteClick();
        QCOMPARE(picker.basketGrid()->rowCount(), 3);
        picker.SubMenu_DeleteClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除当前明细物品？"));
        // The default lines have no bar code, price 0 and quantity 1.
        QCOMPARE(basketRows(LineKind::Inbound), QStringList({"A||0|1|0", "C||0|1|0"}));
        picker.SubMenu_DeleteAllClick();
        QCOMPARE(picker.basketGrid()->rowCount(), 0);
        // Once the basket is empty, deleting all and editing each only answer with a message.
        picker.SubMenu_DeleteAllClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有要删除的明细数据！"));
        picker.SubMenu_EditClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有要修改入库明细物品！"));
    }

    // The outbound hooks: no pick without stock; 当前库存 shows what the
    // basket and this note's pending lines leave; more is refused.
    void outboundHooks() {
        TestDb t;
        // A1 has stock 10 and B1 has none.
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        insertItem({QStringLiteral("B1"), QStringLiteral("笔"), QString(), 0});
        const PendingKey key{QStringLiteral("CK202403050001"), QStringLiteral("PC1")};
        // 3 of A1 are pending on this note's key. The 5 on the PC2 key belong to another computer
        // and must not reduce what is offered.
        Sql::exec(t.db(),
                  QStringLiteral("insert into ckinfo (ckdh, wpbh, sl, ckid_bak) values (?, 'A1', 3, ?)"),
                  {key.number, key.key()});
        Sql::exec(t.db(),
                  QStringLiteral("insert into ckinfo (ckdh, wpbh, sl, ckid_bak) values (?, 'A1', 5, ?)"),
                  {key.number, QStringLiteral("CK202403050001PC2")});
        NoteLine l;
        l.wpbh = QStringLiteral("A1");
        l.sl = 4;
        NoteLines::appendToBasket(LineKind::Outbound, l);
        TBasketPicker picker(outboundLike(key), key);
        // Row 1 is B1, the item without stock.
        picker.itemGrid()->setCurrentRow(1);
        QCOMPARE(picker.itemGrid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("B1"));
        {
            ModalRecorder modal;
            picker.SubMenu_SelectClick();
            // The refused pick never opens the line dialog.
            QVERIFY(modal.opened.isEmpty());
        }
        QCOMPARE(t.messages().lastText(), QStringLiteral("“笔”没有库存了，不能再出库！"));
        picker.itemGrid()->setCurrentRow(0);
        QString offered;
        {
            ModalRecorder modal([&](QDialog* d) {
                offered = edit(d, "Edtdqkc")->text();
                // 4 is more than the 3 on offer and is refused with a message, so the dialog is
                // not accepted and the handler types 3 instead.
                typeAndConfirm({{"Edtsl", QStringLiteral("4")}})(d);
                if (d->result() == QDialog::Accepted) return d->result();
                return typeAndConfirm({{"Edtsl", QStringLiteral("3")}})(d);
            });
            picker.SubMenu_SelectClick();
        }
        // 10 − 4 (basket) − 3 (this key's pending) = 3. PC2's 5 are ignored.
        QCOMPARE(offered, QStringLiteral("3"));
        QVERIFY(t.messages().texts().contains(QStringLiteral("出库数量不能大于库存数量！")));
        // The basket now holds 4 + 3 = 7 of A1.
        QCOMPARE(NoteLines::basketQuantity(LineKind::Outbound, QStringLiteral("A1")), qint64(7));
        // Editing the basket row of 4 offers 10 + 4 − 7 − 3.
        picker.basketGrid()->setCurrentRow(0);
        {
            ModalRecorder modal([&](QDialog* d) {
                offered = edit(d, "Edtdqkc")->text();
                return QDialog::Rejected;
            });
            picker.SubMenu_EditClick();
        }
        QCOMPARE(offered, QStringLiteral("4"));
    }

    // A row one kind of note leaves in its basket (a failed move, the
    // program ending with the picker open) is offered by no other kind's
    // picker: its basket is empty, its 确定 refuses, a move adds nothing;
    // the row waits for its own kind.
    void basketsOfEachKindStayApart_data() {
        // left is the kind whose basket gets the row. Every other kind is checked against it.
        QTest::addColumn<int>("left");
        QTest::newRow("inbound row") << int(LineKind::Inbound);
        QTest::newRow("outbound row") << int(LineKind::Outbound);
        QTest::newRow("count row") << int(LineKind::Count);
    }
    void basketsOfEachKindStayApart() {
        QFETCH(int, left);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10, 0, 0, 10000});
        // The line fills the fields each kind uses, so any kind's move could write it.
        NoteLine l;
        l.wpbh = QStringLiteral("A1");
        l.sl = 50;
        l.dj = money("1");
        l.kcsl = 10;
        l.pdsl = 50;
        l.yksl = 40;
        NoteLines::appendToBasket(LineKind(left), l);
        const QHash<int, PendingKey> keys{
            {int(LineKind::Inbound), {QStringLiteral("RK202403050001"), QStringLiteral("PC1")}},
            {int(LineKind::Outbound), {QStringLiteral("CK202403050001"), QStringLiteral("PC1")}},
            {int(LineKind::Count), {QStringLiteral("PD202403050001"), QStringLiteral("PC1")}}};
        // Each kind gets its own configuration, and the outbound one needs its note's key.
        const auto config = [&](LineKind kind) {
            if (kind == LineKind::Inbound) return InboundPickerConfig();
            if (kind == LineKind::Outbound) return OutboundPickerConfig(keys[int(kind)]);
            return CountPickerConfig();
        };
        // One number counts the pending lines of all three kinds together.
        const auto pending = [&] {
            return Sql::count(t.db(),
                              QStringLiteral("select (select count(*) from rkinfo) + (select count(*) "
                                             "from ckinfo) + (select count(*) from pdinfo)"));
        };
        for (const LineKind other : {LineKind::Inbound, LineKind::Outbound, LineKind::Count}) {
            if (int(other) == left) continue;
            QCOMPARE(NoteLines::basketCount(other), qint64(0));
            QCOMPARE(NoteLines::basketQuantity(other, QStringLiteral("A1")), qint64(0));
            TBasketPicker picker(config(other), keys[int(other)]);
            QCOMPARE(picker.basketGrid()->rowCount(), 0);
            t.messages().clear();
            // 确定 on the other kind's empty basket answers with that kind's own empty message and
            // moves nothing.
            picker.BtnokClick();
            QCOMPARE(t.messages().texts(), QStringList{config(other).emptyOkMessage});
            QCOMPARE(picker.moved(), 0);
            QCOMPARE(NoteLines::moveBasket(other, keys[int(other)]), 0);
            QCOMPARE(pending(), 0);
        }
        // The item's stock is still 10, so no kind's picker or move touched it.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"10"});
        // Its own kind still finds it.
        TBasketPicker own(config(LineKind(left)), keys[left]);
        QCOMPARE(own.basketGrid()->rowCount(), 1);
        // Only the row's own kind moves it, as one pending line.
        QCOMPARE(NoteLines::moveBasket(LineKind(left), keys[left]), 1);
        QCOMPARE(pending(), 1);
        QCOMPARE(NoteLines::basketCount(LineKind(left)), qint64(0));
    }

    // The count dialog taken down while it is shown with the focus in
    // 盘点数量: the box's exit check does not run on what is left of it.
    void countDialogDestroyedWhileShown() {
        TestDb t;
        NoteLine line;
        line.wpbh = QStringLiteral("A1");
        line.stock = 5;
        auto* dialog =
            new TLineEntryDialog(LineKind::Count, LineTarget::NewBasketRow, line, {}, nullptr, false);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QLineEdit* counted = edit(dialog, "Edtpdsl");
        counted->setFocus();
        // Focus arrives through events, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(counted->hasFocus(), 60000);
        // A text the exit check would refuse with a message.
        counted->setText(QStringLiteral("abc"));
        delete dialog;
        // No message means the exit check never ran on the dialog being taken down.
        QCOMPARE(t.messages().texts(), QStringList());
    }

    // The count's stock-only box ignores the criteria; 查询 ignores the box.
    // The count dialog computes the difference and its value on leaving.
    void countPicker() {
        TestDb t;
        // A1 has stock 5 and cost 12345 units. B1, with no stock, is what the name criterion
        // picks.
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5, 0, 0, 12345});
        insertItem({QStringLiteral("B1"), QStringLiteral("笔"), QString(), 0});
        BasketPickerConfig c = InboundPickerConfig();
        c.kind = LineKind::Count;
        c.stockOnlyBox = true;
        c.itemFields = QStringLiteral("wpbh,wpmc,txm,wpfl,ggxh,dw,cbj,kcsl");
        c.itemColumns = {{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                         {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                         {QStringLiteral("cbj"), QStringLiteral("成本价"), 70},
                         {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 60}};
        TBasketPicker picker(c, {QStringLiteral("PD202403050001"), QStringLiteral("PC1")});
        auto* box = findWidget<QCheckBox>(&picker, QStringLiteral("CheckBox1"));
        edit(&picker, "Edtwpmc")->setText(QStringLiteral("笔"));
        box->setChecked(true);
        // With the box ticked, only A1 is listed, even though the name asks for 笔. The box ignores
        // the criteria.
        picker.CheckBox1Click();
        QCOMPARE(picker.itemGrid()->rowCount(), 1);
        QCOMPARE(picker.itemGrid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("A1"));
        // 查询 ignores the ticked box and lists B1 by its name.
        picker.BtnsearchClick();
        QCOMPARE(picker.itemGrid()->rowCount(), 1);
        QCOMPARE(picker.itemGrid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("B1"));
        picker.SubMenu_ShowAllClick();
        picker.itemGrid()->setCurrentRow(0);
        QString shown;
        {
            ModalRecorder modal([&](QDialog* d) {
                auto* dialog = static_cast<TLineEntryDialog*>(d);
                // The count starts empty, and the cost 12345 units is shown in cents as 1.23.
                shown = edit(d, "Edtpdsl")->text() + u'|' + edit(d, "Edtcbj")->text();
                // A negative count is refused; a shortfall is a count below the book stock.
                edit(d, "Edtpdsl")->setText(QStringLiteral("-2"));
                // EdtpdslExit returns false when it refuses. If −2 were accepted, the handler
                // would reject the dialog and the basket checks below would fail.
                if (dialog->EdtpdslExit()) return int(QDialog::Rejected);
                edit(d, "Edtpdsl")->setText(QStringLiteral("3"));
                dialog->EdtpdslExit();
                // 3 counted against a book stock of 5 gives −2, and −2 × 1.23 = −2.46.
                shown += u'|' + edit(d, "Edtyksl")->text() + u'|' + edit(d, "Edtykje")->text();
                return typeAndConfirm({})(d);
            });
            picker.SubMenu_SelectClick();
        }
        QCOMPARE(shown, QStringLiteral("|1.23|-2|-2.46"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("实盘数量不能为负数，请输入实际清点的数量！"));
        const auto rows = NoteLines::basket(LineKind::Count);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].line.pdsl, qint64(3));
        QCOMPARE(rows[0].line.yksl, qint64(-2));
        QCOMPARE(rows[0].line.ykje.toText(), QStringLiteral("-2.46"));
        QCOMPARE(rows[0].line.cbj.toText(), QStringLiteral("1.23"));
        // Empty on 确定 is refused; empty on leaving becomes 0.
        NoteLine line = rows[0].line;
        // This edit of the basket row is never accepted, so the row keeps count 3 for the move
        // below.
        TLineEntryDialog dialog(LineKind::Count, LineTarget::BasketRow, line, {}, nullptr);
        edit(&dialog, "Edtpdsl")->clear();
        dialog.BtnokClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("盘点数量不能为空！"));
        // On leaving, an empty count is taken as 0, giving 0 − 5 = −5.
        dialog.EdtpdslExit();
        QCOMPARE(edit(&dialog, "Edtyksl")->text(), QStringLiteral("-5"));
        // This is eleven digits, one more than the box takes.
        edit(&dialog, "Edtpdsl")->setText(QStringLiteral("99999999999"));
        QVERIFY(!dialog.EdtpdslExit());
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));
        QCOMPARE(
            NoteLines::moveBasket(LineKind::Count, {QStringLiteral("PD202403050001"), QStringLiteral("PC1")}),
            1);
        // The cost is written in cents, 12300 units, and the difference amount is −24600 units,
        // both as in the basket row.
        QCOMPARE(columnValues(t.db(),
                              QStringLiteral("select pddh||'|'||wpbh||'|'||cbj||'|'||kcsl||'|'||pdsl||'|'||"
                                             "yksl||'|'||ykje||'|'||pdid_bak from pdinfo")),
                 QStringList{"PD202403050001|A1|12300|5|3|-2|-24600|PD202403050001PC1"});
    }

    // The note's 修改明细 writes the pending line in its own transaction; a
    // line that is no longer the note's is refused and the dialog stays.
    void editPendingLine() {
        TestDb t;
        addPending(QStringLiteral("A1"), 2);
        // The line's rowid names it for both reading and rewriting.
        const qint64 lineid = Sql::scalar(t.db(), QStringLiteral("select rowid from rkinfo")).toLongLong();
        NoteLine l = NoteLines::pendingLine(LineKind::Inbound, lineid);
        // The dialog's save goes through this callback. Here it rewrites the line under Key's
        // note.
        TLineEntryDialog dialog(LineKind::Inbound, LineTarget::PendingLine, l, [&](const NoteLine& v) {
            NoteLines::updatePendingLine(LineKind::Inbound, Key, lineid, v);
        });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改入库物品"));
        // 0.3333 × 3 is 9999 units, with no rounding to cents.
        edit(&dialog, "Edtdj")->setText(QStringLiteral("0.3333"));
        edit(&dialog, "Edtsl")->setText(QStringLiteral("3"));
        dialog.BtnokClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(pendingRows(), QStringList{"RK202403050001|A1|3333|3|9999|RK202403050001PC1"});

        // The same line saved under another note's key is refused as no longer there, and the
        // dialog stays with result 0.
        TLineEntryDialog other(LineKind::Inbound, LineTarget::PendingLine, l, [&](const NoteLine& v) {
            NoteLines::updatePendingLine(LineKind::Inbound, {QStringLiteral("RK1"), QStringLiteral("PC1")},
                                         lineid, v);
        });
        other.BtnokClick();
        QCOMPARE(other.result(), 0);
        QCOMPARE(t.messages().lastText(), QStringLiteral("该明细已不存在！"));
        // An amount beyond the range is refused before anything is written.
        edit(&dialog, "Edtdj")->setText(QStringLiteral("900000000000000"));
        edit(&dialog, "Edtsl")->setText(QStringLiteral("100"));
        dialog.BtnokClick();
        QCOMPARE(t.messages().lastText(), NoteLines::AmountTooLarge);
        QCOMPARE(pendingRows(), QStringList{"RK202403050001|A1|3333|3|9999|RK202403050001PC1"});
    }

    // The history: saved notes only, filtered by part of the supplier name
    // (bound), with footer sums; the button says when no line exists.
    void inboundHistory() {
        TestDb t;
        // Only RK1 and RK2 are saved notes. The quote in 甲'公司 checks that the supplier filter is
        // bound.
        Sql::exec(
            t.db(),
            QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc) values "
                           "('RK1', '2024-03-01', 'G1', '甲''公司'), ('RK2', '2024-03-02', 'G2', '乙公司')"));
        Sql::exec(t.db(),
                  QStringLiteral("insert into gyszl (bh, mc) values ('G1', '甲''公司'), ('G2', '乙公司')"));
        addPending(QStringLiteral("A1"), 2, QStringLiteral("RK1PC1"), QStringLiteral("RK1"));
        addPending(QStringLiteral("A1"), 5, QStringLiteral("RK2PC1"), QStringLiteral("RK2"));
        // RK3 has no rkd row, so its lines must stay out of the history.
        addPending(QStringLiteral("A1"), 7, QStringLiteral("RK3PC1"), QStringLiteral("RK3"));
        addPending(QStringLiteral("B1"), 7, QStringLiteral("RK3PC1"), QStringLiteral("RK3"));
        Tfrmdzyhp_rkdj_select_rkinfo history(QStringLiteral("A1"), QStringLiteral("纸"));
        QCOMPARE(history.windowTitle(), QStringLiteral("物品“A1  纸”的入库历史记录"));
        // A1 appears on RK1 and RK2 only, and the footer sums 2 + 5 = 7.
        QCOMPARE(history.grid()->rowCount(), 2);
        QCOMPARE(history.grid()->footerText(QStringLiteral("sl")), QStringLiteral("7"));
        // Part of the name, quote included, keeps RK1 alone: quantity 2, amount 2 × 1.00 = ￥2.00.
        findWidget<QComboBox>(&history, QStringLiteral("Cmbgys"))->setEditText(QStringLiteral("甲'"));
        QCOMPARE(history.grid()->rowCount(), 1);
        QCOMPARE(history.grid()->footerText(QStringLiteral("sl")), QStringLiteral("2"));
        QCOMPARE(history.grid()->footerText(QStringLiteral("zje")), QStringLiteral("￥2.00"));
        // The button drops the supplier filter, so both saved notes come back.
        history.SpeedButton3Click();
        QCOMPARE(history.grid()->rowCount(), 2);

        // B1 has pending lines only: the history opens, empty; C1 has none.
        QStringList opened;
        ModalRecorder modal([&](QDialog* d) {
            opened << QString::number(static_cast<THistoryList*>(d)->grid()->rowCount());
            return 0;
        });
        // B1's only line is on the unsaved RK3, so its history opens with no rows. C1 has no line
        // at all, so no dialog opens and a message is shown instead.
        ShowItemInboundHistory(QStringLiteral("B1"), QStringLiteral("笔"), nullptr);
        ShowItemInboundHistory(QStringLiteral("C1"), QStringLiteral("尺"), nullptr);
        QCOMPARE(opened, QStringList{"0"});
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有该物品的入库记录！"));
    }
};

QTEST_MAIN(TestBasketPicker)
#include "tst_basketpicker.moc"
