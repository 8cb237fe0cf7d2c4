// Prepared pages are kept compact (one encoded buffer per page) and decoded
// on demand. The same layout kept item by item (Report::setCompactPages
// false) is the reference: every page decodes to exactly its items, texts
// of TotalPages memos included, barcodes re-encoded to the same symbol and a
// failed one keeping its error text. Copies, and two threads decoding at
// once, read the same pages.
#include "reports/report.h"
#include "reports/reportbarcode.h"

#include <QTest>

#include <thread>

namespace {

QByteArray templ(const QString& bands) {
    return QStringLiteral("<report><page paper=\"A4\"/>%1</report>").arg(bands).toUtf8();
}

// Rows: code, name, department, amount.
std::shared_ptr<ListDataSource> rows(const QVector<QStringList>& data) {
    QVector<QVector<QVariant>> out;
    for (const QStringList& r : data) {
        QVector<QVariant> row;
        for (const QString& v : r)
            row << (v == QLatin1String("<null>") ? QVariant() : QVariant(v));
        out << row;
    }
    return std::make_shared<ListDataSource>(QStringList{QStringLiteral("zcbh"), QStringLiteral("zcmc"),
                                                        QStringLiteral("sybm"), QStringLiteral("yz")},
                                            out);
}

// A list over several pages: a TotalPages footer, a title with an empty
// memo next to a quoted one, stretching rows with long Chinese names, a
// shrinking memo, and an EAN-13 barcode per row that fails on every third row.
const char* ListBands =
    "<band type=\"title\" height=\"12\">"
    "<memo name=\"Empty\" x=\"0\" y=\"0\" w=\"40\" h=\"6\"></memo>"
    "<memo name=\"Quoted\" x=\"40\" y=\"0\" w=\"140\" h=\"6\">他说：\"好\"，'是'</memo>"
    "<rect name=\"Box\" x=\"0\" y=\"6\" w=\"190\" h=\"6\"/></band>"
    "<band type=\"pageHeader\" height=\"6\"><memo name=\"Head\" x=\"0\" y=\"0\" w=\"190\" "
    "h=\"6\">第[Page]页</memo></band>"
    "<band type=\"data\" source=\"d\" height=\"15.3\" stretch=\"true\">"
    "<memo name=\"Name\" x=\"0\" y=\"0\" w=\"35\" h=\"6\" wrap=\"true\" stretch=\"true\" "
    "frame=\"all\">[zcmc]</memo>"
    "<memo name=\"Dept\" x=\"35\" y=\"0\" w=\"12\" h=\"6\" shrink=\"true\">[sybm]</memo>"
    "<memo name=\"Code\" x=\"47\" y=\"0\" w=\"20\" h=\"15.3\" frame=\"all\">[zcbh]</memo>"
    "<barcode name=\"Bar\" x=\"70\" y=\"0\" w=\"50\" h=\"15\" type=\"ean13\">[zcbh]</barcode>"
    "<line name=\"Rule\" x1=\"0\" y1=\"15.3\" x2=\"190\" y2=\"15.3\"/></band>"
    "<band type=\"summary\" height=\"6\"><memo name=\"Sum\" x=\"0\" y=\"0\" w=\"90\" "
    "h=\"6\">[count()]项，共[TotalPages]页</memo></band>"
    "<band type=\"pageFooter\" height=\"8\"><memo name=\"Foot\" x=\"0\" y=\"0\" w=\"190\" "
    "h=\"6\">第[Page]页 共[TotalPages]页</memo></band>";

// One short card per page: pages too small to be worth compressing.
const char* CardBands = "<band type=\"data\" source=\"d\" height=\"50\" newPageAfter=\"true\">"
                        "<memo name=\"Card\" x=\"0\" y=\"0\" w=\"90\" h=\"5\">[zcmc][sybm]</memo>"
                        "<memo name=\"Total\" x=\"0\" y=\"5\" w=\"90\" h=\"5\">[TotalPages]</memo></band>";

QVector<QStringList> listRows(int n) {
    QVector<QStringList> out;
    for (int i = 0; i < n; ++i) {
        // EAN-13 takes 12 digits (check digit added); a letter fails.
        const QString code = i % 3 == 2 ? QStringLiteral("69012345%1X").arg(i, 3, 10, QLatin1Char('0'))
                                        : QStringLiteral("690123456%1").arg(i, 3, 10, QLatin1Char('0'));
        QString name = QStringLiteral("资产\"%1\"").arg(i);
        if (i % 4 == 1) name = QString(40 + i % 30, QChar(0x540D)); // wraps over several lines
        if (i % 7 == 3) name.clear();
        const QString dept =
            i % 5 == 0 ? QStringLiteral("<null>") : QStringLiteral("很长的部门名称第%1科").arg(i);
        out << QStringList{code, name, dept, QString::number(i)};
    }
    return out;
}

bool sameSymbol(const BarcodeSymbol* a, const BarcodeSymbol* b) {
    if (!a || !b) return a == b;
    return a->width == b->width && a->matrix == b->matrix && a->rows == b->rows &&
           a->humanText == b->humanText;
}

// Compares two reports page by page, item by item; the first difference as text.
QString difference(const PreparedReport& a, const PreparedReport& b) {
    if (a.pageCount() != b.pageCount())
        return QStringLiteral("%1 pages against %2").arg(a.pageCount()).arg(b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        const PreparedPage x = a.page(p);
        const PreparedPage y = b.page(p);
        if (x.items.size() != y.items.size())
            return QStringLiteral("page %1: %2 items against %3")
                .arg(p)
                .arg(x.items.size())
                .arg(y.items.size());
        for (size_t i = 0; i < x.items.size(); ++i) {
            const PreparedItem& u = x.items[i];
            const PreparedItem& v = y.items[i];
            const QString where = QStringLiteral("page %1 item %2 (%3): ").arg(p).arg(i).arg(u.object->name);
            if (u.object->name != v.object->name || u.object->kind != v.object->kind)
                return where + QStringLiteral("object ") + v.object->name;
            if (u.rect != v.rect || u.rect.bottom() != v.rect.bottom() || u.rect.right() != v.rect.right())
                return where + QStringLiteral("box %1,%2,%3,%4 against %5,%6,%7,%8")
                                   .arg(u.rect.left(), 0, 'g', 17)
                                   .arg(u.rect.top(), 0, 'g', 17)
                                   .arg(u.rect.right(), 0, 'g', 17)
                                   .arg(u.rect.bottom(), 0, 'g', 17)
                                   .arg(v.rect.left(), 0, 'g', 17)
                                   .arg(v.rect.top(), 0, 'g', 17)
                                   .arg(v.rect.right(), 0, 'g', 17)
                                   .arg(v.rect.bottom(), 0, 'g', 17);
            if (u.text != v.text)
                return where + QStringLiteral("text \"%1\" against \"%2\"").arg(u.text, v.text);
            if (u.value != v.value) return where + QStringLiteral("value");
            if (u.fontSize != v.fontSize) return where + QStringLiteral("font size");
            if (!sameSymbol(u.barcode.get(), v.barcode.get())) return where + QStringLiteral("barcode");
        }
        if (a.texts(p) != b.texts(p)) return QStringLiteral("page %1: texts").arg(p);
    }
    return {};
}

} // namespace

class TestPreparedPages : public QObject {
    Q_OBJECT
  private slots:
    void compactPagesDecodeToTheLaidOutItems_data() {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("packed"); // compressed from the first page
        QTest::newRow("list over several pages") << QString::fromUtf8(ListBands) << 60 << false;
        QTest::newRow("list over several pages, packed") << QString::fromUtf8(ListBands) << 60 << true;
        QTest::newRow("one card per page") << QString::fromUtf8(CardBands) << 7 << false;
        QTest::newRow("one card per page, packed") << QString::fromUtf8(CardBands) << 7 << true;
        QTest::newRow("no rows") << QString::fromUtf8(ListBands) << 0 << false;
    }
    void compactPagesDecodeToTheLaidOutItems() {
        QFETCH(QString, bands);
        QFETCH(int, rowCount);
        QFETCH(bool, packed);
        const auto prepare = [&](bool compact) {
            Report r;
            QString error;
            if (!r.loadData(templ(bands), &error)) qFatal("%s", qPrintable(error));
            r.setDataSource(QStringLiteral("d"), rows(listRows(rowCount)));
            r.setCompactPages(compact);
            if (packed) r.setUnpackedPageBytes(0);
            return r.prepare();
        };
        const PreparedReport plain = prepare(false);
        PreparedReport compact = prepare(true);
        QVERIFY(plain.pageCount() >= 1);
        if (packed && rowCount == 60) { // the list's pages do shrink when packed
            packed = false;
            QVERIFY(compact.pageBytes() < prepare(true).pageBytes());
            packed = true;
        }
        const QString why = difference(plain, compact);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The reference itself shows what the layout is asked to keep.
        const int pages = plain.pageCount();
        for (int p = 0; p < pages; ++p)
            for (const PreparedItem& it : plain.items(p, QStringLiteral("Foot")))
                QCOMPARE(it.text, QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
        if (rowCount == 60) {
            QVERIFY(pages > 3);
            QCOMPARE(plain.items(0, QStringLiteral("Quoted")).front().text,
                     QStringLiteral("他说：\"好\"，'是'"));
            QCOMPARE(plain.texts(0).first(), QString());
            QCOMPARE(compact.items(pages - 1, QStringLiteral("Sum")).front().text,
                     QStringLiteral("60项，共%1页").arg(pages));
            int failed = 0, encoded = 0, stretched = 0, shrunk = 0;
            for (int p = 0; p < pages; ++p) {
                for (const PreparedItem& it : compact.items(p, QStringLiteral("Bar"))) {
                    if (it.barcode) {
                        ++encoded;
                    } else {
                        QCOMPARE(it.text, QStringLiteral("条码无法生成：%1").arg(it.value));
                        ++failed;
                    }
                }
                for (const PreparedItem& it : compact.items(p, QStringLiteral("Name")))
                    if (it.rect.height() > 6.5) ++stretched;
                for (const PreparedItem& it : compact.items(p, QStringLiteral("Dept")))
                    if (it.fontSize > 0 && it.fontSize < 10) ++shrunk;
            }
            QCOMPARE(failed, 20);
            QCOMPARE(encoded, 40);
            QVERIFY(stretched > 5);
            QVERIFY(shrunk > 5);
            // Rows follow each other exactly: each row's frame starts where the one above ends.
            const PreparedPage first = compact.page(0);
            double bottom = -1;
            for (const PreparedItem& it : first.items) {
                if (it.object->name != QLatin1String("Code")) continue;
                if (bottom >= 0) QCOMPARE(it.rect.top(), bottom);
                bottom = it.rect.bottom();
            }
        }
        if (rowCount == 7)
            QCOMPARE(compact.texts(6), (QStringList{QStringLiteral("资产\"6\"很长的部门名称第6科"), "7"}));

        // Find and lookups read the same through both forms.
        for (const QString& needle : {QStringLiteral("共"), QStringLiteral("\"5"), QStringLiteral("名名名"),
                                      QStringLiteral("690123456010"), QStringLiteral("不在其中")})
            for (int from : {0, pages - 1})
                QCOMPARE(compact.findText(needle, from), plain.findText(needle, from));

        // A copy keeps its pages when the original goes.
        PreparedReport copy = compact;
        compact = PreparedReport();
        QVERIFY2(difference(plain, copy).isEmpty(), "copy");

        // Two threads decoding every page at once (the preview paints while a
        // PDF is written) read the same items.
        QString seen[2];
        std::thread one([&] { seen[0] = difference(plain, copy); });
        std::thread two([&] { seen[1] = difference(copy, plain); });
        one.join();
        two.join();
        QVERIFY2(seen[0].isEmpty(), qPrintable(seen[0]));
        QVERIFY2(seen[1].isEmpty(), qPrintable(seen[1]));
    }

    // Pages out of range are refused, not read past the end.
    void pageOutOfRange() {
        Report r;
        QString error;
        QVERIFY(r.loadData(templ(QString::fromUtf8(CardBands)), &error));
        r.setDataSource(QStringLiteral("d"), rows(listRows(2)));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 2);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.page(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.texts(-1));
    }
};

QTEST_MAIN(TestPreparedPages)
#include "tst_preparedpages.moc"
