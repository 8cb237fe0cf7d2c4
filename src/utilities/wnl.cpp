/*
 * Provides the perpetual-calendar dialog: a navigation bar, a month grid whose cells show the
 * solar day and a lunar line, and a text line describing the selected date. Lunar dates come from
 * Lunar::fromSolar. Festivals come from three text tables, parsed once into hashes keyed by month
 * and day, by lunar month and day, or by month, week and weekday. TLssCalendar holds the selected
 * date. Its setDate clamps the date to the spin box's years, syncs the controls and repaints the
 * grid, which asks cellDate for each of its 42 cells. The dialog selects today each time it is
 * shown.
 */
#include "wnl.h"

#include "db/clock.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// clang-format off
// Solar festivals: month and day.
const char* const SolarFestivals[] = {
    "0101=新年元旦",
    "0202=世界湿地日",
    "0207=国际声援南非日",
    "0210=国际气象节",
    "0212=国际足球比赛日",
    "0214=西方情人节",
    "0301=国际海豹日",
    "0303=全国爱耳日",
    "0308=国际妇女节",
    "0312=植树节 孙中山逝世纪念日 复活节",
    "0314=国际警察日",
    "0315=国际消费者权益日",
    "0317=中国国医节 国际航海日",
    "0321=世界儿歌日",
    "0322=世界水日",
    "0323=世界气象日",
    "0324=世界防治结核病日",
    "0325=全国中小学生安全教育日",
    "0330=巴勒斯坦国土日",
    "0401=愚人节 全国爱国卫生运动月(四月) 税收宣传月(四月)",
    "0407=世界卫生日",
    "0422=世界地球日",
    "0423=世界图书和版权日",
    "0424=亚非新闻工作者日",
    "0501=国际劳动节",
    "0504=中国五四青年节",
    "0505=碘缺乏病防治日",
    "0508=世界红十字日",
    "0512=国际护士节",
    "0515=国际家庭日",
    "0517=世界电信日",
    "0518=国际博物馆日",
    "0520=全国学生营养日",
    "0523=国际牛奶日",
    "0531=世界无烟日",
    "0601=国际儿童节",
    "0605=世界环境日",
    "0606=全国爱眼日",
    "0617=防治荒漠化和干旱日",
    "0623=国际奥林匹克日",
    "0625=全国土地日",
    "0626=国际反毒品日",
    "0701=香港回归纪念 中国共产党建党日 世界建筑日",
    "0702=国际体育记者日",
    "0707=七七事变 中国人民抗日战争纪念日",
    "0711=世界人口日",
    "0730=非洲妇女日",
    "0801=中国建军节",
    "0808=中国男子节(爸爸节)",
    "0815=日本正式宣布无条件投降日",
    "0903=抗日战争胜利纪念日",
    "0908=国际扫盲日 国际新闻工作者日",
    "0909=毛泽东逝世纪念日",
    "0910=教师节",
    "0914=世界清洁地球日",
    "0916=国际臭氧层保护日",
    "0917=甲午海战(1894年)",
    "0918=国耻日 九·一八事变纪念日",
    "0920=国际爱牙日",
    "0927=世界旅游日",
    "0928=孔子诞辰",
    "1001=国际音乐日",
    "1002=国际和平与民主自由斗争日",
    "1004=世界动物日",
    "1008=世界视觉日",
    "1009=世界邮政日 万国邮联日",
    "1010=辛亥革命纪念日 世界精神卫生日",
    "1013=世界保健日 国际教师节",
    "1014=世界标准日",
    "1015=国际盲人节(白手杖节)",
    "1016=世界粮食日",
    "1017=世界消除贫困日",
    "1022=世界传统医药日",
    "1024=联合国日 世界发展信息日",
    "1031=世界勤俭日 万圣节",
    "1107=十月社会主义革命纪念日",
    "1108=中国记者日",
    "1109=全国消防安全宣传教育日",
    "1110=世界青年节",
    "1111=国际科学与和平周(本日所属的一周) 光棍节",
    "1112=孙中山诞辰纪念日",
    "1114=世界糖尿病日",
    "1117=国际大学生节 世界学生节",
    "1121=世界问候日 世界电视日",
    "1129=国际声援巴勒斯坦人民国际日",
    "1201=世界艾滋病日",
    "1203=世界残疾人日",
    "1205=国际经济和社会发展志愿人员日",
    "1208=国际儿童电视日",
    "1209=世界足球日",
    "1210=世界人权日",
    "1212=西安事变纪念日",
    "1213=南京大屠杀(1937年)纪念日！紧记血泪史！",
    "1220=澳门回归纪念日",
    "1221=国际篮球日",
    "1224=平安夜",
    "1225=圣诞节",
    "1226=毛泽东诞辰纪念日",
    "1229=国际生物多样性日",
};

// Lunar festivals: lunar month and day; 0100 is the last day of the year.
const char* const LunarFestivals[] = {
    "0100=除夕",
    "0101=春节",
    "0115=元宵节 中国情人节",
    "0202=龙抬头节",
    "0323=妈祖生辰 (天上圣母诞辰)",
    "0505=端午节",
    "0707=七夕中国情人节",
    "0715=中元节",
    "0815=中秋节",
    "0909=重阳节",
    "1208=腊八节",
    "1223=灶君(祭灶)节",
    "1224=小年",
};

// Week festivals: month, week of the month (5 = the last), weekday (0 = Sunday).
const char* const WeekFestivals[] = {
    "0110=黑人日",
    "0150=世界麻风日",
    "0520=国际母亲节",
    "0530=全国助残日",
    "0630=父亲节",
    "0911=劳动节",
    "0932=国际和平日",
    "0940=国际聋人节 世界儿童日",
    "0950=世界海事日",
    "1011=国际住房日",
    "1013=国际减轻自然灾害日(减灾日)",
    "1144=感恩节",
};
// clang-format on

using FestivalTable = QHash<QString, QStringList>;

// "key=name name …" entries to key → names.
template <size_t N> FestivalTable parseFestivals(const char* const (&entries)[N]) {
    // Each entry is split at its first '=', and the names after it are split at spaces, so one
    // date can carry several festivals. A repeated key keeps the last entry inserted.
    FestivalTable table;
    for (const char* entry : entries) {
        const QString text = QString::fromUtf8(entry);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        table.insert(text.left(eq), text.mid(eq + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return table;
}

// Each table is parsed on first use and kept for the rest of the program.
const FestivalTable& solarFestivals() {
    static const FestivalTable t = parseFestivals(SolarFestivals);
    return t;
}
const FestivalTable& lunarFestivals() {
    static const FestivalTable t = parseFestivals(LunarFestivals);
    return t;
}
const FestivalTable& weekFestivals() {
    static const FestivalTable t = parseFestivals(WeekFestivals);
    return t;
}

QString twoDigits(int n) {
    // Pads to two digits so that keys match the tables: month 3, day 8 gives 0308.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

const QString Digits = QStringLiteral("〇一二三四五六七八九十");

// Week of the month of the date's weekday: 1 for the first such weekday, and
// 5 too for the last one (keys with week 5 mean "the last").
bool matchesWeek(const QDate& date, int week) {
    // The last such weekday is the one with no same weekday seven days later in the month. A
    // weekday on the 25th of a 31-day month is last, since day 32 falls in the next month.
    if (week == 5) return date.addDays(7).month() != date.month();
    // Days 1–7 are week 1 and days 8–14 are week 2, and so on. Day 15 gives 14 / 7 + 1 = 3.
    return (date.day() - 1) / 7 + 1 == week;
}

} // namespace

namespace Wnl {

LunarDate lunarDate(const QDate& date) {
    return Lunar::fromSolar(date);
}

QString lunarMonthName(const LunarDate& lunar) {
    // The name is picked by index lunar.month - 1, with 月 appended and 闰 prefixed for a leap
    // month.
    static const QStringList names =
        QStringLiteral("正 二 三 四 五 六 七 八 九 十 冬 腊").split(QLatin1Char(' '));
    const QString name = names.value(lunar.month - 1) + QStringLiteral("月");
    return lunar.leap ? QStringLiteral("闰") + name : name;
}

QString lunarDayName(int day) {
    // Round days take fixed names, because the prefix rule below would pick the next ten's prefix
    // and a zero digit for them.
    if (day == 10) return QStringLiteral("初十");
    if (day == 20) return QStringLiteral("二十");
    if (day == 30) return QStringLiteral("三十");
    static const QStringList tens = {QStringLiteral("初"), QStringLiteral("十"), QStringLiteral("廿")};
    // Other days join a tens prefix with a digit: 23 gives prefix index 2 and digit 3.
    return tens.value(day / 10) + Digits.at(day % 10);
}

QString lunarYearName(int cycleYear) {
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    // Stems repeat every 10 years, and branches and animals every 12. With i = cycleYear - 1,
    // cycleYear 1 gives the first stem and first branch, while 13 gives stem 3 and branch 1.
    const int i = cycleYear - 1;
    return QString(stems.at(i % 10)) + branches.at(i % 12) + QStringLiteral("年(") + animals.at(i % 12) +
           QLatin1Char(')');
}

// 除夕 is the last day of the lunar year, the day before the first day of
// the first month (the 29th or 30th of the twelfth); the other lunar
// festivals fall only in ordinary months.
static QStringList lunarFestivalNames(const QDate& date, const LunarDate& lunar) {
    if (!lunar.isValid()) return {};
    // The next day is converted to find the eve of the new year. Past the table's last day, the
    // next day is invalid and no year's-end festival is reported.
    const LunarDate next = lunarDate(date.addDays(1));
    if (next.isValid() && next.month == 1 && next.day == 1 && !next.leap)
        return lunarFestivals().value(QStringLiteral("0100"));
    // A leap month repeats an ordinary month's number, so its days must not match that month's
    // festivals.
    if (lunar.leap) return {};
    return lunarFestivals().value(twoDigits(lunar.month) + twoDigits(lunar.day));
}

static QStringList solarAndWeekFestivalNames(const QDate& date) {
    QStringList names = solarFestivals().value(twoDigits(date.month()) + twoDigits(date.day()));
    // dayOfWeek runs 1–7 from Monday. Taking % 7 maps Sunday's 7 to the 0 the week keys use.
    const int weekday = date.dayOfWeek() % 7; // 0 = Sunday
    // Each date is tried as its ordinal week and as week 5, the last. For example, the fourth
    // Thursday of November matches key 1144.
    for (int week : {(date.day() - 1) / 7 + 1, 5}) {
        if (!matchesWeek(date, week)) continue;
        names +=
            weekFestivals().value(twoDigits(date.month()) + QString::number(week) + QString::number(weekday));
    }
    return names;
}

QStringList festivals(const QDate& date) {
    // Solar and week names come before lunar ones, and removeDuplicates keeps each name's first
    // occurrence.
    QStringList names = solarAndWeekFestivalNames(date) + lunarFestivalNames(date, lunarDate(date));
    names.removeDuplicates();
    return names;
}

// The lunar line of a cell puts the lunar calendar first: a lunar festival,
// else the month's name on its first day (so a leap month shows as 闰), else
// another festival, else the lunar day.
QString cellText(const QDate& date) {
    const LunarDate lunar = lunarDate(date);
    const QStringList lunarNames = lunarFestivalNames(date, lunar);
    if (!lunarNames.isEmpty()) return lunarNames.first();
    // On the first day of a month, the month's name is shown instead of the day.
    if (lunar.day == 1) return lunarMonthName(lunar);
    const QStringList others = solarAndWeekFestivalNames(date);
    if (!others.isEmpty()) return others.first();
    // Outside the lunar table's years, the lunar line is empty.
    return lunar.isValid() ? lunarDayName(lunar.day) : QString();
}

QString describe(const QDate& date) {
    static const QString weekdays = QStringLiteral("一二三四五六日");
    const LunarDate lunar = lunarDate(date);
    // dayOfWeek - 1 indexes the Monday-first weekday names.
    QString text = QStringLiteral("%1年%2月%3日 星期%4")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(weekdays.at(date.dayOfWeek() - 1));
    // The lunar line is added only within the table's years, and any festivals follow on their own
    // line.
    if (lunar.isValid())
        text += QStringLiteral("\n农历%1%2%3")
                    .arg(lunarYearName(lunar.cycleYear()), lunarMonthName(lunar), lunarDayName(lunar.day));
    const QStringList names = festivals(date);
    if (!names.isEmpty()) text += QLatin1Char('\n') + names.join(QLatin1Char(' '));
    return text;
}

} // namespace Wnl

namespace {

// The six-week grid of the month view, painted cell by cell.
class MonthGrid : public QWidget {
  public:
    explicit MonthGrid(TLssCalendar* calendar) : QWidget(calendar), m_calendar(calendar) {
        setObjectName(QStringLiteral("MonthGrid"));
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(7 * 80, 7 * 56);
        setAccessibleName(QStringLiteral("万年历"));
    }

  protected:
    static constexpr int Rows = 6;

    QRectF cellRect(int row, int column) const {
        const qreal w = width() / 7.0;
        // The height is split into six rows plus a half-row header, so each row is height / 6.5.
        // At the 392-pixel minimum, a row is about 60.3 pixels and the header about 30.2.
        const qreal h = height() / (Rows + 0.5);
        return QRectF(column * w, h * 0.5 + row * h, w, h);
    }

    // The date under a point, or an invalid date outside the cells.
    QDate dateAt(const QPoint& pos) const {
        // A point in the header band or outside the cells gives an invalid date.
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < 7; ++c)
                if (cellRect(r, c).contains(pos)) return m_calendar->cellDate(r, c);
        return QDate();
    }

    void paintEvent(QPaintEvent*) override {
        static const QString heads = QStringLiteral("日一二三四五六");
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const qreal headHeight = height() / (Rows + 0.5) * 0.5;
        for (int c = 0; c < 7; ++c) {
            const QRectF head(c * width() / 7.0, 0, width() / 7.0, headHeight);
            p.fillRect(head, palette().button());
            p.setPen(c == 0 || c == 6 ? Qt::red : palette().buttonText().color());
            p.drawText(head, Qt::AlignCenter, QString(heads.at(c)));
        }
        const QDate today = Clock::today();
        // Row 2 always falls in the shown month. The grid starts at most six days before the 1st,
        // so the first cell of row 2 is between the 9th and the 15th.
        const int shownMonth = m_calendar->cellDate(2, 0).month();
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < 7; ++c)
                paintCell(p, cellRect(r, c), m_calendar->cellDate(r, c), c, shownMonth, today);
    }

    void paintCell(QPainter& p, const QRectF& cell, const QDate& date, int column, int shownMonth,
                   const QDate& today) {
        const QRectF inner = cell.adjusted(2, 2, -2, -2);
        // The selection is filled first and today's red frame is drawn over it, so a selected
        // today shows both.
        if (date == m_calendar->date()) p.fillRect(inner, palette().highlight());
        if (date == today) {
            p.setPen(QPen(Qt::red, 2));
            p.drawRect(inner);
        }
        const bool selected = date == m_calendar->date();
        const bool inMonth = date.month() == shownMonth;
        QColor dayColor = column == 0 || column == 6 ? QColor(Qt::red) : palette().text().color();
        if (selected) dayColor = palette().highlightedText().color();
        // Days of the neighbouring months are greyed, overriding both the weekend red and the
        // selection's text colour.
        if (!inMonth) dayColor = palette().color(QPalette::Disabled, QPalette::Text);
        QFont big = font();
        big.setPointSizeF(font().pointSizeF() * 1.6);
        big.setBold(true);
        p.setFont(big);
        p.setPen(dayColor);
        // The day number fills the top 60% of the cell. The lunar line takes the bottom 40% and is
        // elided to the cell's width.
        p.drawText(inner.adjusted(0, 0, 0, -inner.height() * 0.4), Qt::AlignCenter,
                   QString::number(date.day()));
        const bool festive = !Wnl::festivals(date).isEmpty();
        p.setFont(font());
        // Festival days get a dark red lunar line, except when selected or outside the shown
        // month, where the day colour is used.
        p.setPen(festive && !selected && inMonth ? QColor(0xc0, 0x30, 0x30) : dayColor);
        p.drawText(inner.adjusted(0, inner.height() * 0.6, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   p.fontMetrics().elidedText(Wnl::cellText(date), Qt::ElideRight, int(inner.width())));
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QDate d = dateAt(event->position().toPoint());
        // A click on a neighbouring month's day selects it, and because cellDate follows the
        // selected date, the grid moves to that month.
        if (d.isValid()) m_calendar->setDate(d);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QDate d = dateAt(help->pos());
            if (d.isValid())
                QToolTip::showText(help->globalPos(), Wnl::describe(d), this);
            else
                QToolTip::hideText();
            // Returning true in both cases marks the tooltip event handled, so the base class does
            // not process it.
            return true;
        }
        return QWidget::event(event);
    }

    // Arrows move by a day or a week, PageUp and PageDown by a month.
    void keyPressEvent(QKeyEvent* event) override {
        struct Move {
            int days;
            int months;
        };
        static const QHash<int, Move> moves = {{Qt::Key_Left, {-1, 0}},   {Qt::Key_Right, {1, 0}},
                                               {Qt::Key_Up, {-7, 0}},     {Qt::Key_Down, {7, 0}},
                                               {Qt::Key_PageUp, {0, -1}}, {Qt::Key_PageDown, {0, 1}}};
        const auto it = moves.constFind(event->key());
        // Keys without a move go to the base class.
        if (it == moves.cend()) return QWidget::keyPressEvent(event);
        // Days are added before months. PageDown on 31 January lands on the last day of February,
        // since QDate clamps the day, and setDate then clamps to the year range.
        m_calendar->setDate(m_calendar->date().addDays(it->days).addMonths(it->months));
    }

  private:
    TLssCalendar* m_calendar;
};

QToolButton* navButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

} // namespace

TLssCalendar::TLssCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LssCalendar1"));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinYear"));
    // This range is also the one setDate clamps to, and it matches the lunar table's first and
    // last days.
    m_year->setRange(1901, 2099);
    m_year->setSuffix(QStringLiteral(" 年"));
    m_year->setAccessibleName(QStringLiteral("年"));
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("CmbMonth"));
    m_month->setAccessibleName(QStringLiteral("月"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QStringLiteral("%1 月").arg(m));

    auto* prevYear = navButton(this, "BtnPrevYear", QStringLiteral("<<"), QStringLiteral("上一年"));
    auto* prevMonth = navButton(this, "BtnPrevMonth", QStringLiteral("<"), QStringLiteral("上一月"));
    auto* nextMonth = navButton(this, "BtnNextMonth", QStringLiteral(">"), QStringLiteral("下一月"));
    auto* nextYear = navButton(this, "BtnNextYear", QStringLiteral(">>"), QStringLiteral("下一年"));
    auto* today = navButton(this, "BtnToday", QStringLiteral("今天"), QStringLiteral("回到今天"));
    connect(prevYear, &QToolButton::clicked, this, [this] { setDate(m_date.addYears(-1)); });
    connect(prevMonth, &QToolButton::clicked, this, [this] { setDate(m_date.addMonths(-1)); });
    connect(nextMonth, &QToolButton::clicked, this, [this] { setDate(m_date.addMonths(1)); });
    connect(nextYear, &QToolButton::clicked, this, [this] { setDate(m_date.addYears(1)); });
    connect(today, &QToolButton::clicked, this, [this] { setDate(Clock::today()); });
    // Year and month edits keep the day where possible through showMonthOf. setDate blocks these
    // signals while it updates the controls, so they fire only for the user's own edits.
    connect(m_year, &QSpinBox::valueChanged, this,
            [this](int y) { showMonthOf(y, m_month->currentIndex() + 1); });
    connect(m_month, &QComboBox::currentIndexChanged, this,
            [this](int i) { showMonthOf(m_year->value(), i + 1); });

    auto* nav = new QHBoxLayout;
    nav->addWidget(prevYear);
    nav->addWidget(prevMonth);
    nav->addStretch();
    nav->addWidget(m_year);
    nav->addWidget(m_month);
    nav->addWidget(today);
    nav->addStretch();
    nav->addWidget(nextMonth);
    nav->addWidget(nextYear);

    m_grid = new MonthGrid(this);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("LabelInfo"));
    m_info->setWordWrap(true);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_info);
    // Called last, once m_info and m_grid exist, because setDate updates both.
    setDate(Clock::today());
}

void TLssCalendar::setDate(const QDate& date) {
    const QDate first(m_year->minimum(), 1, 1);
    const QDate last(m_year->maximum(), 12, 31);
    // Dates outside the spin box's years are pulled to the nearest end, so navigating past either
    // end stays there.
    const QDate d = qBound(first, date, last);
    // dateChanged is emitted only for a real change, but the controls, the info line and the grid
    // are refreshed every time.
    const bool changed = d != m_date;
    m_date = d;
    {
        const QSignalBlocker y(m_year);
        const QSignalBlocker m(m_month);
        m_year->setValue(d.year());
        m_month->setCurrentIndex(d.month() - 1);
    }
    m_info->setText(Wnl::describe(d));
    m_grid->update();
    if (changed) emit dateChanged(d);
}

// Keeps the day of the month where the new month has it.
void TLssCalendar::showMonthOf(int year, int month) {
    const QDate first(year, month, 1);
    // Example: going from 31 March to February of a leap year gives 29 February.
    setDate(QDate(year, month, qMin(m_date.day(), first.daysInMonth())));
}

QDate TLssCalendar::cellDate(int row, int column) const {
    const QDate first(m_date.year(), m_date.month(), 1);
    // dayOfWeek % 7 is the number of days back to Sunday. A month starting on Wednesday (3) makes
    // the grid start three days earlier.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7)); // the Sunday on or before the 1st
    return start.addDays(row * 7 + column);
}

Tfrmwnl::Tfrmwnl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmwnl"));
    setWindowTitle(QStringLiteral("万年历查询"));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    m_calendar = new TLssCalendar(panel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_calendar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    resize(647, 520);
}

// Opens on today's month with today selected, whatever was shown before.
void Tfrmwnl::showEvent(QShowEvent* event) {
    // Today is selected before the base class shows the dialog, so the view is up to date when it
    // first appears.
    m_calendar->setDate(Clock::today());
    QDialog::showEvent(event);
}
