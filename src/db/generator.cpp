/*
 * Fills a data folder with sample rows drawn from one std::mt19937 seeded by the options. fill
 * readies and locks the folder, opens a TDM data module and writes every row inside one
 * transaction on its main connection. Departments, staff and categories are built first, because
 * the asset cards, disposal records and transfers pick their names from the lists those steps
 * collect. The dictionary tables get every word of their pools. fillItems and fillInboundNotes run
 * last on the same generator and connection, so for a given seed and options the drawn values come
 * out in the same sequence.
 */
#include "generator.h"

#include "clock.h"
#include "datafolder.h"
#include "kvdata.h"
#include "money.h"
#include "sql.h"

#include <QDir>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>

#include <random>

namespace Generator {
namespace {

// Splits a space-separated UTF-8 literal into words. The pools rely on single spaces between
// words, since two spaces in a row would yield an empty word.
QStringList split(const char* s) {
    return QString::fromUtf8(s).split(QLatin1Char(' '));
}

// Word pools for generated text. pick draws an index uniformly from a list, so the length of each
// list sets how often its words repeat.
struct Pools {
    QStringList surnames =
        split("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹");
    QStringList given =
        split("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 建 国 志 文 辉 玲");
    QStringList deptWords =
        split("财务部 办公室 人事部 技术部 销售部 采购部 仓储部 后勤部 信息中心 质检部 研发中心 市场部 "
              "客服部 行政部 法务部 审计部 生产一部 生产二部 设备科 安全科");
    QStringList assetNames =
        split("台式电脑 笔记本电脑 激光打印机 办公桌 文件柜 空调 投影仪 复印机 服务器 交换机 扫描仪 "
              "办公椅 会议桌 数码相机 电视机 碎纸机 保险柜 传真机 路由器 不间断电源");
    QStringList categoryWords =
        split("电子设备 办公家具 通用设备 专用设备 交通工具 房屋建筑 图书资料 仪器仪表 "
              "网络设备 计算机 家电 文体设备");
    QStringList places =
        split("一号楼101 一号楼203 二号楼305 机房 仓库 会议室 档案室 财务室 总经理室 实验室");
    QStringList states = split("在用 闲置 维修中 待报废");
    QStringList acquisitions = split("购入 调入 捐赠 自建 租入");
    QStringList units = split("台 件 套 张 把 个");
    QStringList methods = split("不计提折旧 平均年限法 年数总和法 双倍余额递减法");
    QStringList disposals = split("报废 出售 捐出 盘亏");
    QStringList makers = split("联想 华为 惠普 戴尔 佳能 格力 海尔 美的 得力 爱普生");
};

// Consumable items: a small category tree (four groups, some with
// sub-categories) and items with stock, limits and prices, codes numbered
// from 1 and padded to at least four digits.
void fillItems(QSqlDatabase db, int items, std::mt19937& rng) {
    // Inclusive on both ends: the result is lo plus rng() modulo the width. For example, range(1,
    // 20) gives 1 + r % 20, which is 1..20. It needs hi >= lo.
    auto range = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    // Name, initials, index of the parent (-1: under the root).
    const struct {
        const char* name;
        const char* pyjm;
        int parent;
    } tree[] = {{"办公用品", "BGYP", -1}, {"文具", "WJ", 0},        {"办公文具", "BGWJ", 0},
                {"纸品", "ZP", 0},        {"电脑耗材", "DNHC", -1}, {"打印耗材", "DYHC", 4},
                {"清洁用品", "QJYP", -1}, {"劳保用品", "LBYP", -1}};
    // New ids continue after the highest one already in the table (0 when the table is empty), so
    // rows already there keep their ids.
    qint64 id = Sql::scalar(db, QStringLiteral("SELECT coalesce(max(id),0) FROM dzyhpfl")).toLongLong() + 1;
    QList<qint64> ids;
    QStringList cats;
    for (const auto& c : tree) {
        const QString name = QString::fromUtf8(c.name);
        Sql::exec(db, QStringLiteral("INSERT INTO dzyhpfl(id,fl_name,pyjm,pid) VALUES(?,?,?,?)"),
                  {id, name, QString::fromLatin1(c.pyjm), c.parent < 0 ? 0 : ids[c.parent]});
        ids << id++;
        cats << name;
    }
    const QStringList names =
        split("订书机 签字笔 打印纸 文件夹 笔记本 胶带 墨盒 硒鼓 U盘 鼠标 键盘 电池 纸杯 抽纸 洗手液 垃圾袋 "
              "拖把 计算器 剪刀 固体胶");
    const QStringList units = split("个 支 包 盒 本 卷 台 瓶");
    const QStringList origins = split("上海 北京 广州 深圳 重庆 宁波");
    // Codes are at least four digits wide, wider when the item count has more digits. For example,
    // items=25000 gives width 5 and codes 00001..25000.
    const int width = std::max(4, int(QString::number(items).size()));
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO dzyhp(wpbh,wpmc,pyjm,wpfl,txm,ggxh,dw,cd,ysdj,kcsl,kcsx,kcxx,cbj,bz) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < items; ++i) {
        const Money price = Money::fromUnits(qint64(range(50, 50000)) * 100);
        // Bind order must follow the fourteen columns of the prepared INSERT: code, name, an empty
        // pyjm, the category name, and so on down to an empty bz.
        q.addBindValue(QString::number(i + 1).rightJustified(width, QLatin1Char('0')));
        q.addBindValue(names[range(0, int(names.size()) - 1)] + QString::number(range(1, 99)));
        q.addBindValue(QString());
        q.addBindValue(cats[range(0, int(cats.size()) - 1)]);
        q.addBindValue(QStringLiteral("69%1").arg(range(10000000, 99999999)));
        q.addBindValue(QStringLiteral("%1号").arg(range(1, 20)));
        q.addBindValue(units[range(0, int(units.size()) - 1)]);
        q.addBindValue(origins[range(0, int(origins.size()) - 1)]);
        q.addBindValue(price.toDb());
        // The three draws give kcsl 0..300, kcsx 100..300 and kcxx 0..30, so the upper limit is
        // always at least the lower one.
        q.addBindValue(range(0, 300));
        q.addBindValue(range(100, 300));
        q.addBindValue(range(0, 30));
        // cbj is 80 to 100 percent of the ysdj price, computed through mulDiv.
        q.addBindValue(price.mulDiv(range(80, 100), 100).toDb());
        q.addBindValue(QString());
        if (!q.exec()) throw DbError(q.lastError());
    }
}

// Inbound notes over the generated items: `lines` lines spread evenly over
// `notes` notes (RK + date + daily number, three notes a day from 2020),
// half of them on account with part paid; headers, lines and amounts agree.
void fillInboundNotes(QSqlDatabase db, int notes, int lines, int items, std::mt19937& rng) {
    auto range = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    const int width = std::max(4, int(QString::number(items).size()));
    QSqlQuery h(db), l(db);
    h.prepare(QStringLiteral("INSERT INTO rkd(rkdh,rkrq,gysbh,gysmc,fkfs,rklx,yfje,yf,wfje,jsr,czy,bz) "
                             "VALUES(?,?,'G001','生成的供应商',?,'购置',?,?,?,'张三','系统管理员','')"));
    l.prepare(QStringLiteral("INSERT INTO rkinfo(rkdh,wpbh,wpmc,ggxh,dw,dj,sl,zje,rkid_bak) "
                             "VALUES(?,?,?,'','个',?,?,?,'')"));
    for (int n = 0; n < notes; ++n) {
        // There are three notes a day, starting 2020-01-01. For example, n=7 falls 7/3 = 2 days
        // on, with daily number 7%3+1 = 2, giving RK202001030002.
        const QDate date = QDate(2020, 1, 1).addDays(n / 3);
        const QString rkdh = QStringLiteral("RK") + date.toString(QStringLiteral("yyyyMMdd")) +
                             QString::number(n % 3 + 1).rightJustified(4, QLatin1Char('0'));
        // Lines are spread as evenly as possible. For example, lines=10 and notes=4 gives 10/4 = 2
        // with remainder 2, so notes 0 and 1 get 3 lines and the rest get 2 (3+3+2+2 = 10). With
        // lines=0, every note is written with a zero total.
        const int count = lines / notes + (n < lines % notes ? 1 : 0);
        Money total;
        // A note's lines are inserted before its header because the header's amounts are the sum
        // of those lines.
        for (int i = 0; i < count; ++i) {
            const Money price = Money::fromUnits(qint64(range(50, 50000)) * 100);
            const int quantity = range(1, 20);
            const Money amount = price * quantity;
            total += amount;
            l.addBindValue(rkdh);
            // The code is drawn from 1..items at the same width fillItems uses, so every line
            // points at one of the codes fillItems numbered from 1.
            l.addBindValue(QString::number(range(1, items)).rightJustified(width, QLatin1Char('0')));
            l.addBindValue(QStringLiteral("物品%1").arg(range(1, 999)));
            l.addBindValue(price.toDb());
            l.addBindValue(quantity);
            l.addBindValue(amount.toDb());
            if (!l.exec()) throw DbError(l.lastError());
        }
        // Odd-numbered notes are on account and paid 0 to 100 percent of the total; even ones are
        // paid in full. Either way, wfje = total − paid, so yf + wfje equals yfje.
        const bool credit = n % 2 == 1;
        const Money paid = credit ? total.mulDiv(range(0, 100), 100) : total;
        h.addBindValue(rkdh);
        h.addBindValue(Clock::dateText(date));
        h.addBindValue(credit ? QStringLiteral("挂帐") : QStringLiteral("现付"));
        h.addBindValue(total.toDb());
        h.addBindValue(paid.toDb());
        h.addBindValue((total - paid).toDb());
        if (!h.exec()) throw DbError(h.lastError());
    }
}

} // namespace

bool fill(const QString& dataDir, const Options& o, QString* error) {
    // The folder is made exactly as the program makes it, and nobody else
    // may use it while the rows are written.
    if (!DataFolder::createIfMissing(dataDir, error)) return false;
    // tryLock(0) does not wait. The QLockFile holds the lock until fill returns, so it covers the
    // whole transaction and DataModuleDestroy.
    QLockFile lock(DataFolder::lockPath(dataDir));
    if (!lock.tryLock(0)) {
        if (error)
            *error = QStringLiteral("数据文件夹“%1”正由另一个程序使用，或无法锁定。")
                         .arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    // The folder's preparation and report templates are laid down before the data module opens any
    // database file.
    if (!DataFolder::prepare(dataDir, error) || !DataFolder::layDownReportTemplates(dataDir, error))
        return false;
    TDM dm(dataDir);
    // DataModuleCreate opens and upgrades both database files; if it fails, its message is
    // returned as is.
    if (!dm.DataModuleCreate(error)) return false;
    std::mt19937 rng(o.seed);
    // pick draws uniformly by index. An empty list would mean a modulo by zero, which is why every
    // list built below (depts, staff, cats) is checked with isEmpty before use.
    auto pick = [&rng](const QStringList& l) {
        return l[static_cast<int>(rng() % static_cast<unsigned>(l.size()))];
    };
    auto range = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    Pools p;
    QSqlDatabase db = dm.ADOC1();

    const bool ok = dm.transaction(
        [&] {
            // Departments: the first words directly under the root, the rest
            // beneath one of those, numbered to keep names unique.
            QStringList depts;
            // max(id) on an empty table is NULL, which toLongLong turns into 0, so numbering then
            // starts at 1.
            qint64 nextId = Sql::scalar(db, QStringLiteral("SELECT max(id) FROM bmfl")).toLongLong() + 1;
            QList<qint64> deptIds;
            for (int i = 0; i < o.departments; ++i) {
                // Names cycle through the 20 words, and each later round adds a round number. For
                // example, i=25 takes word 25%20 = 5, 采购部, with suffix 25/20+1 = 2, giving 采购部2.
                QString name = p.deptWords[i % p.deptWords.size()];
                if (i >= p.deptWords.size()) name += QString::number(i / p.deptWords.size() + 1);
                // The first eight departments sit under the root. Each later one goes under one of
                // the first eight ids, since the random index is capped at 7.
                const qint64 parent = (i < 8 || deptIds.isEmpty())
                                          ? 0
                                          : deptIds[range(0, std::min(7, int(deptIds.size()) - 1))];
                Sql::exec(db, QStringLiteral("INSERT INTO bmfl(id,bm_name,pyjm,pid) VALUES(?,?,?,?)"),
                          {nextId, name, QString(), parent});
                depts << name;
                deptIds << nextId++;
            }
            // Staff.
            QStringList staff;
            QSqlQuery s(db);
            s.prepare(QStringLiteral(
                "INSERT INTO bgry(ygbh,ygxm,xb,lbid,bmmc,lxdh,sflz,lysj) VALUES(?,?,?,?,?,?,0,?)"));
            // No staff are made without departments, because each person is placed in one. Codes
            // start at 0001 and are at least four digits.
            for (int i = 0; i < o.staff && !depts.isEmpty(); ++i) {
                const int d = range(0, int(depts.size()) - 1);
                // A coin flip decides whether the name has one or two given characters; names may
                // repeat.
                const QString name =
                    pick(p.surnames) + pick(p.given) + (rng() % 2 ? pick(p.given) : QString());
                s.addBindValue(QString::number(i + 1).rightJustified(4, QLatin1Char('0')));
                s.addBindValue(name);
                s.addBindValue(rng() % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                s.addBindValue(deptIds[d]);
                s.addBindValue(depts[d]);
                s.addBindValue(QStringLiteral("1%1").arg(range(300000000, 899999999)) +
                               QString::number(range(10, 99)));
                // Dates fall between 2005-01-01 and 7000 days later.
                s.addBindValue(Clock::dateText(QDate(2005, 1, 1).addDays(range(0, 7000))));
                if (!s.exec()) throw DbError(s.lastError());
                staff << name;
            }
            // Categories: top-level words, then numbered sub-categories.
            QStringList cats;
            QList<qint64> catIds;
            qint64 catId = Sql::scalar(db, QStringLiteral("SELECT max(id) FROM zcfl")).toLongLong() + 1;
            for (int i = 0; i < o.categories; ++i) {
                // The first twelve categories are the top-level words. Every later one hangs under
                // a top-level id and gets its index appended, which keeps names unique. For
                // example, i=15 gives 专用设备-15 under 专用设备.
                const bool top = i < p.categoryWords.size();
                const qint64 parent = top ? 0 : catIds[i % p.categoryWords.size()];
                const QString name =
                    top ? p.categoryWords[i]
                        : p.categoryWords[i % p.categoryWords.size()] + QStringLiteral("-%1").arg(i);
                Sql::exec(db, QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)"),
                          {catId, name, QString(), parent});
                cats << name;
                catIds << catId++;
            }
            // Dictionaries.
            const struct {
                const char* table;
                const char* column;
                const QStringList* values;
            } dicts[] = {{"zcmc_set", "zcmc", &p.assetNames}, {"cfdd_set", "cfdd", &p.places},
                         {"syqk_set", "syqk", &p.states},     {"zjfs_set", "zjfs", &p.acquisitions},
                         {"jldw_set", "jldw", &p.units},      {"qlfs_set", "qlfs", &p.disposals}};
            // Every word of each pool goes into its table. Table and column names come only from
            // the fixed literals in dicts.
            for (const auto& d : dicts)
                for (const QString& v : *d.values)
                    Sql::exec(db,
                              QStringLiteral("INSERT INTO %1(%2) VALUES(?)")
                                  .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.column)),
                              {v});
            // Assets.
            const qint64 firstId =
                Sql::scalar(db, QStringLiteral("SELECT coalesce(max(seq),0) FROM sqlite_sequence "
                                               "WHERE name='zcinfo'"))
                    .toLongLong() +
                1;
            // The width is at least five digits and enough for the largest code. For example,
            // firstId=1, assets=1000 and disposed=0 give 1001, so width 5 and codes ZC00001 to
            // ZC01000.
            const int width = std::max(5, int(QString::number(firstId + o.assets + o.disposed).size()));
            auto code = [&](qint64 number) {
                return QStringLiteral("ZC") + QString::number(number).rightJustified(width, QLatin1Char('0'));
            };
            const QString cardColumns =
                QStringLiteral("zcbh,zcmc,ggxh,zcfl,xxpz,gbbm,sccj,ccrq,zjfs,sybm,syqk,"
                               "cfdd,bgry,gzrq,zcsl,jldw,dj,yz,jczl,ljzj,jz,yjsynx,zjff,"
                               "djrq,djr,bz");
            // Twenty-six placeholders, one per name in cardColumns; addCard binds exactly
            // twenty-six values in that order.
            const QString cardValues = QStringLiteral("?,").repeated(26).chopped(1);
            // One generated card into the prepared statement of its table.
            auto addCard = [&](QSqlQuery& a, const QString& zcbh) {
                const QDate bought = QDate(2010, 1, 1).addDays(range(0, 6000));
                const int qty = range(1, 5);
                const Money price =
                    Money::fromUnits(qint64(range(100, 50000)) * Money::Scale + range(0, 99) * 100);
                const Money cost = price * qty;
                // Accumulated depreciation is 0 to 90 percent of cost, and jz is cost minus it, so
                // yz = ljzj + jz on every card.
                const Money depreciated = cost.mulDiv(range(0, 90), 100);
                a.addBindValue(zcbh);
                a.addBindValue(pick(p.assetNames));
                a.addBindValue(QStringLiteral("%1-%2").arg(pick(p.makers)).arg(range(100, 999)));
                a.addBindValue(cats.isEmpty() ? QStringLiteral("") : pick(cats));
                a.addBindValue(QStringLiteral(""));
                a.addBindValue(QString::number(range(1000000, 9999999)));
                a.addBindValue(pick(p.makers));
                a.addBindValue(Clock::dateText(bought.addDays(-range(10, 200))));
                a.addBindValue(pick(p.acquisitions));
                a.addBindValue(depts.isEmpty() ? QStringLiteral("") : pick(depts));
                a.addBindValue(pick(p.states));
                a.addBindValue(pick(p.places));
                a.addBindValue(staff.isEmpty() ? QStringLiteral("") : pick(staff));
                a.addBindValue(Clock::dateText(bought));
                a.addBindValue(qty);
                a.addBindValue(pick(p.units));
                a.addBindValue(price.toDb());
                a.addBindValue(cost.toDb());
                a.addBindValue(Money::fromInt(5).toDb());
                a.addBindValue(depreciated.toDb());
                a.addBindValue((cost - depreciated).toDb());
                a.addBindValue(range(3, 10));
                a.addBindValue(pick(p.methods));
                a.addBindValue(Clock::dateText(bought));
                a.addBindValue(QStringLiteral("系统管理员"));
                a.addBindValue(QStringLiteral(""));
                if (!a.exec()) throw DbError(a.lastError());
            };
            // Disposed assets first: registered before the generated ones
            // and disposed of since, so their codes come first and the
            // register's numbering (the newest card's id) goes on after them.
            // Each archived card has its disposal record, forty a day from
            // 2016 on.
            if (o.disposed > 0) {
                QSqlQuery archive(db);
                archive.prepare(
                    QStringLiteral("INSERT INTO qlzcinfo(%1) VALUES(%2)").arg(cardColumns, cardValues));
                QSqlQuery record(db);
                record.prepare(QStringLiteral(
                    "INSERT INTO zc_ql(ql_id,zcbh,qlrq,qlfs,qlr,pzr,bz) VALUES(?,?,?,?,?,?,?)"));
                for (int i = 0; i < o.disposed; ++i) {
                    // Disposed cards take the codes firstId..firstId+disposed−1 and go to
                    // qlzcinfo, not zcinfo.
                    const QString zcbh = code(firstId + i);
                    addCard(archive, zcbh);
                    // There are forty records a day, starting 2016-01-01. For example, i=85 falls
                    // 85/40 = 2 days on, with number 85%40+1 = 6, giving QL201601030006.
                    const QDate day = QDate(2016, 1, 1).addDays(i / 40);
                    record.addBindValue(QStringLiteral("QL") + day.toString(QStringLiteral("yyyyMMdd")) +
                                        QString::number(i % 40 + 1).rightJustified(4, QLatin1Char('0')));
                    record.addBindValue(zcbh);
                    record.addBindValue(Clock::dateText(day));
                    record.addBindValue(pick(p.disposals));
                    record.addBindValue(staff.isEmpty() ? QString() : pick(staff));
                    record.addBindValue(staff.isEmpty() ? QString() : pick(staff));
                    record.addBindValue(QString());
                    if (!record.exec()) throw DbError(record.lastError());
                }
                const qint64 last = firstId + o.disposed - 1;
                // This moves zcinfo's sequence to the last archived code so the next zcinfo id is
                // firstAsset. When no sequence row exists yet (zero rows affected), one is
                // inserted.
                if (Sql::affected(
                        Sql::exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq=? WHERE name='zcinfo'"),
                                  {last})) == 0)
                    Sql::exec(db, QStringLiteral("INSERT INTO sqlite_sequence(name,seq) VALUES('zcinfo',?)"),
                              {last});
            }
            // The generated assets: each card's code is its id.
            const qint64 firstAsset = firstId + o.disposed;
            QSqlQuery a(db);
            a.prepare(QStringLiteral("INSERT INTO zcinfo(%1) VALUES(%2)").arg(cardColumns, cardValues));
            for (int i = 0; i < o.assets; ++i)
                addCard(a, code(firstAsset + i));
            // Transfer records: forty a day from 2015 on, numbered as the
            // program numbers them, each of a generated asset from one
            // department to another.
            QSqlQuery d(db);
            d.prepare(QStringLiteral(
                "INSERT INTO zc_db(db_id,zcbh,dbrq,dcbm,drbm,ycfdd,xcfdd,ybgry,xbgry,dbr,pzr,bz) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
            // The loop runs only with at least one generated asset and one department; the two
            // department picks are drawn independently.
            for (int i = 0; i < o.transfers && o.assets > 0 && !depts.isEmpty(); ++i) {
                const QDate day = QDate(2015, 1, 1).addDays(i / 40);
                d.addBindValue(QStringLiteral("DB") + day.toString(QStringLiteral("yyyyMMdd")) +
                               QString::number(i % 40 + 1).rightJustified(4, QLatin1Char('0')));
                // Each record names one of the codes just given to zcinfo,
                // firstAsset..firstAsset+assets−1.
                d.addBindValue(code(firstAsset + range(0, o.assets - 1)));
                d.addBindValue(Clock::dateText(day));
                d.addBindValue(pick(depts));
                d.addBindValue(pick(depts));
                d.addBindValue(pick(p.places));
                d.addBindValue(pick(p.places));
                d.addBindValue(staff.isEmpty() ? QString() : pick(staff));
                d.addBindValue(staff.isEmpty() ? QString() : pick(staff));
                d.addBindValue(staff.isEmpty() ? QString() : pick(staff));
                d.addBindValue(QString());
                d.addBindValue(QString());
                if (!d.exec()) throw DbError(d.lastError());
            }
            // Inbound notes need items, because their lines point at item codes numbered from 1.
            if (o.items > 0) fillItems(db, o.items, rng);
            if (o.items > 0 && o.inboundNotes > 0)
                fillInboundNotes(db, o.inboundNotes, o.inboundLines, o.items, rng);
        },
        error);
    // Both connections are closed whether or not the transaction succeeded; the folder lock is
    // released only after this, when fill returns.
    dm.DataModuleDestroy();
    return ok;
}

} // namespace Generator
