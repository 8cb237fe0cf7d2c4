// The consumable items on 10,000 generated items: opening the items list
// (tree, layout, list with its footer, first screen painted), a click on a
// category node, the stock lists, and the import of a 10,000-row .xlsx.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_items
#include "basedata/importfromexcel.h"
#include "basedata/trees.h"
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/dzyhpgl.h"
#include "consumables/inboundnote.h"
#include "consumables/itemimport.h"
#include "consumables/notelines.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>

#include "benchutil.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {
constexpr int Items = 10000;

void paint(QWidget& w) {
    w.show();
    w.repaint();
    QApplication::processEvents();
}

// An item workbook as an organisation would fill it in: every cell text,
// prices and limits as numbers; codes not yet in the table.
QString itemWorkbook(const QString& dir) {
    const QString path = dir + QStringLiteral("/items.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* titles[] = {"物品编号", "物品名称", "物品分类", "条形码",   "规格型号", "单位",
                            "产地",     "预设单价", "库存上限", "库存下限", "备注"};
    for (int c = 0; c < 11; ++c)
        worksheet_write_string(ws, 0, c, titles[c], nullptr);
    const QStringList names{QStringLiteral("订书机"), QStringLiteral("签字笔"), QStringLiteral("打印纸"),
                            QStringLiteral("文件夹"), QStringLiteral("墨盒")};
    const QStringList cats{QStringLiteral("文具"), QStringLiteral("纸品"), QStringLiteral("打印耗材")};
    for (int r = 1; r <= Items; ++r) {
        const auto text = [&](int c, const QString& s) {
            worksheet_write_string(ws, r, c, s.toUtf8().constData(), nullptr);
        };
        text(0, QStringLiteral("IMP%1").arg(r, 6, 10, QLatin1Char('0')));
        text(1, names[r % names.size()] + QString::number(r));
        text(2, cats[r % cats.size()]);
        text(3, QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')));
        text(4, QStringLiteral("%1号").arg(r % 20));
        text(5, QStringLiteral("个"));
        text(6, QStringLiteral("上海"));
        worksheet_write_number(ws, r, 7, 0.5 + r % 300, nullptr);
        worksheet_write_number(ws, r, 8, 100 + r % 50, nullptr);
        worksheet_write_number(ws, r, 9, r % 10, nullptr);
        text(10, QStringLiteral("批量导入"));
    }
    workbook_close(wb);
    return path;
}

struct BenchData {
    BenchDataFolder folder{[] {
        Generator::Options o;
        o.assets = 0;
        o.items = Items;
        return o;
    }()};
    QString workbook = itemWorkbook(folder.scratchPath());
};

BenchData& data() {
    static BenchData d;
    return d;
}

void BM_OpenItemsList(benchmark::State& state) {
    data();
    for (auto _ : state) {
        Tfrmdzyhpgl form;
        form.resize(1280, 700);
        paint(form);
        benchmark::DoNotOptimize(form.grid()->footerText(QStringLiteral("kcsl")));
    }
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}
BENCHMARK(BM_OpenItemsList)->Unit(benchmark::kMillisecond);

// Alternates between two categories so that every click reads the list.
void BM_ItemTreeClick(benchmark::State& state) {
    data();
    Tfrmdzyhpgl form;
    form.resize(1280, 700);
    paint(form);
    QTreeWidgetItem* nodes[] = {FindTreeNode(form.tree(), QStringLiteral("文具")),
                                FindTreeNode(form.tree(), QStringLiteral("打印耗材"))};
    int i = 0;
    for (auto _ : state) {
        form.tree()->setCurrentItem(nodes[i++ % 2]);
        form.grid()->view()->viewport()->repaint();
        benchmark::DoNotOptimize(form.grid()->rowCount());
    }
}
BENCHMARK(BM_ItemTreeClick)->Unit(benchmark::kMillisecond);

void BM_OpenStockStatistics(benchmark::State& state) {
    data();
    for (auto _ : state) {
        Tfrmdzyhp_kctj form;
        form.resize(1280, 700);
        paint(form);
        benchmark::DoNotOptimize(form.grid()->footerText(QStringLiteral("kccb")));
    }
}
BENCHMARK(BM_OpenStockStatistics)->Unit(benchmark::kMillisecond);

void BM_OpenStockAlerts(benchmark::State& state) {
    data();
    for (auto _ : state) {
        Tfrmdzyhp_kcalert form;
        form.resize(1280, 700);
        paint(form);
        benchmark::DoNotOptimize(form.grid()->rowCount());
    }
}
BENCHMARK(BM_OpenStockAlerts)->Unit(benchmark::kMillisecond);

// Reading, checking every row (against the 10,000 codes in the table) and
// writing the 10,000 rows in one transaction.
void BM_ImportItemWorkbook(benchmark::State& state) {
    data();
    for (auto _ : state) {
        state.PauseTiming();
        Sql::exec(DM->ADOC1(), QStringLiteral("delete from dzyhp where wpbh like 'IMP%'"));
        state.ResumeTiming();
        ItemImportRules rules;
        const ImportOutcome o = ImportFromExcel(data().workbook, rules);
        if (!o.ok) state.SkipWithError(qPrintable(o.text));
    }
    state.SetItemsProcessed(state.iterations() * Items);
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}
BENCHMARK(BM_ImportItemWorkbook)->Unit(benchmark::kMillisecond);

void BM_ReadItemWorkbook(benchmark::State& state) {
    data();
    for (auto _ : state) {
        WorkbookTable table;
        QString error;
        if (!Workbook::read(data().workbook, &table, &error)) state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(table.rows.size());
    }
}
BENCHMARK(BM_ReadItemWorkbook)->Unit(benchmark::kMillisecond);

// Saving an inbound note of 1,000 lines spread over the 10,000 items (every
// tenth item): stock and average cost per line, the number, header, payment
// record and account row in one transaction. Each run saves a note of its
// own day, its pending lines written beforehand.
void BM_SaveInboundNote(benchmark::State& state) {
    data();
    QStringList codes;
    {
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select wpbh from dzyhp order by id"));
        while (q.next())
            codes << q.value(0).toString();
    }
    // The supplier the notes name.
    if (!Sql::exists(DM->ADOC1(), QStringLiteral("SELECT 1 FROM gyszl WHERE bh='G01'")))
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO gyszl (bh, mc, pyjm) VALUES ('G01', '甲公司', 'JGS')"));
    QDate day(2024, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        day = day.addDays(1);
        Inbound::NoteHeader note;
        note.rkdh = QStringLiteral("RK") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
        note.fkdh = QStringLiteral("FK") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
        note.computerName = QStringLiteral("BENCH");
        note.rkrq = day;
        note.gysbh = QStringLiteral("G01");
        note.gysmc = QStringLiteral("甲公司");
        note.fkfs = QStringLiteral("挂帐");
        note.partial = Money::fromInt(100);
        QString error;
        DM->transaction(
            [&] {
                for (int i = 0; i < 1000; ++i)
                    Sql::exec(DM->ADOC1(),
                              QStringLiteral(
                                  "insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) "
                                  "values (?, ?, '', '', '', ?, ?, ?, ?)"),
                              {note.rkdh, codes[(i * 10) % codes.size()], Money::fromInt(3).toDb(), 2,
                               Money::fromInt(6).toDb(), Inbound::lineKey(note.rkdh, note.computerName)});
            },
            &error);
        state.ResumeTiming();
        const Inbound::SaveResult r = Inbound::save(note);
        if (!r.ok) state.SkipWithError(qPrintable(r.error));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveInboundNote)->Unit(benchmark::kMillisecond);

// Moving a basket of 1,000 picked lines (every tenth of the 10,000 items)
// into pending lines of an inbound note: the basket read, the lines written
// in one transaction, the basket emptied. Each run fills the basket anew
// (in one transaction of the scratch connection, outside the timing).
void BM_MoveBasketIntoPendingLines(benchmark::State& state) {
    data();
    QList<NoteLine> lines;
    {
        QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("select wpbh, wpmc, txm, ggxh, dw from dzyhp order by id"));
        int i = 0;
        while (q.next()) {
            if (i++ % 10) continue;
            NoteLine l;
            l.wpbh = q.value(0).toString();
            l.wpmc = q.value(1).toString();
            l.txm = q.value(2).toString();
            l.ggxh = q.value(3).toString();
            l.dw = q.value(4).toString();
            l.dj = Money::fromInt(3);
            l.sl = 2;
            lines << l;
        }
    }
    int note = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DM->ConnectTempDb();
        DM->ADOC2().transaction();
        for (const NoteLine& l : lines)
            NoteLines::appendToBasket(LineKind::Inbound, l);
        DM->ADOC2().commit();
        const PendingKey key{QStringLiteral("RK2023010100%1").arg(++note, 2, 10, QLatin1Char('0')),
                             QStringLiteral("BENCH")};
        state.ResumeTiming();
        if (NoteLines::moveBasket(LineKind::Inbound, key) != lines.size()) state.SkipWithError("lines lost");
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_MoveBasketIntoPendingLines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Session().CurrentCzy = QStringLiteral("系统管理员");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
