#!/usr/bin/python3
"""Generates the lunar calendar table of the perpetual calendar.

Run once from the repository root (the outputs are committed):

    apt-get install python3-ephem nodejs npm
    (mkdir -p /tmp/lunarjs && cd /tmp/lunarjs && npm install lunar-javascript)
    scripts/gen_lunar.py [--lunarjs /tmp/lunarjs/node_modules]

Writes
  src/utilities/lunartable.cpp    per lunar year 1900-2099: the Gregorian date of
                            正月初一, the leap month and the length of each
                            month, compiled into the program;
  tests/utilities/lunar_months.inc  every lunar month that overlaps 1901-01-01 ...
                            2099-12-31 as lunar-javascript gives it, the
                            fixture the tests compare the conversion with.

The months are computed from python3-ephem's new moons and solar longitudes
with the rules of the Chinese calendar (GB/T 33661-2017):
  1. the day (in China's time, UTC+8) that holds a new moon is the first day
     of a month;
  2. the principal terms (中气) are the moments the sun's apparent longitude
     is a multiple of 30 degrees; the month holding the winter solstice (270
     degrees) is month 11;
  3. from one month 11 to the next there are 12 or 13 months; with 13, the
     first month after the first month 11 that holds no principal term is the
     leap month and takes the number of the month before it.
The calendars of 1912-1928 were computed for the meridian of Beijing
(116°25'E, UTC+7:45:40), not for 120°E; the events of those years are dated
in that time, as the calendars printed then (and lunar-javascript) have them:
it moves the first day of 1914's month 10, 1916's month 1 (春节 1916-02-03)
and 1920's month 10 a day earlier. The Qing calendars of 1901-1911, reckoned
for Beijing with the court's own astronomy, have the same months as UTC+8.

The result is compared month by month with lunar-javascript (6tail, MIT; it
computes with the algorithms of 寿星天文历, independent of ephem). The script
stops on any difference except one it can explain: a new moon that ephem puts
within CLOSE_CALL seconds of midnight. There the day depends on ΔT (TT-UT) of
a future year, which no one knows to the minute, and the script takes
lunar-javascript's day (see the README's data sources: 2057-09 is the only
such month).
"""
import argparse
import datetime
import json
import math
import os
import subprocess
import sys

import ephem

FIRST_LUNAR_YEAR = 1900  # its months 11 and 12 hold 1901-01-01 ... 1901-02-18
LAST_LUNAR_YEAR = 2099
FIRST_DAY = datetime.date(1901, 1, 1)
LAST_DAY = datetime.date(2099, 12, 31)
CLOSE_CALL = 60  # seconds from midnight

CHINA = datetime.timedelta(hours=8)
BEIJING = datetime.timedelta(hours=7, minutes=45, seconds=40)
BEIJING_ERA = (datetime.datetime(1912, 1, 1), datetime.datetime(1929, 1, 1))  # in UTC+8


class Event:
    """A new moon or principal term: its local time and calendar day."""

    def __init__(self, when, kind):
        utc = ephem.Date(when).datetime()
        china = utc + CHINA
        self.local = utc + BEIJING if BEIJING_ERA[0] <= china < BEIJING_ERA[1] else china
        self.day = self.local.date()
        self.kind = kind
        since = self.local - datetime.datetime.combine(self.day, datetime.time())
        self.margin = min(since.total_seconds(), 86400 - since.total_seconds())


def apparent_sun_longitude(when):
    sun = ephem.Sun()
    sun.compute(when)
    return ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=when), epoch=when).lon


def principal_term(degrees, guess):
    target = math.radians(degrees)

    def offset(when):
        return (apparent_sun_longitude(when) - target + math.pi) % (2 * math.pi) - math.pi

    return ephem.newton(offset, guess, guess + 0.01)


def events(first, last):
    """New moons and principal terms (longitude, event) from first to last."""
    moons = []
    when = ephem.Date(first)
    while when < ephem.Date(last):
        when = ephem.next_new_moon(when)
        moons.append(Event(when, "new moon"))
    terms = []
    equinox = ephem.next_vernal_equinox(ephem.Date(first) - 400)  # a March equinox before `first`
    k = 0
    while True:
        guess = equinox + k * 365.2422 / 12
        if guess > ephem.Date(last):
            break
        terms.append((k * 30 % 360, Event(principal_term(k * 30 % 360, guess), "principal term %d°" % (k * 30 % 360))))
        k += 1
    for (_, a), (_, b) in zip(terms, terms[1:]):
        if not 29 <= (b.day - a.day).days <= 32:
            sys.exit("principal terms out of step at %s" % b.local)
    return moons, terms


def months_from(starts, terms):
    """[first day, lunar year, month (negative for leap), days] of the months
    between the first and the last winter solstice's month 11."""

    def index_of(day):
        for i in range(len(starts) - 1):
            if starts[i] <= day < starts[i + 1]:
                return i
        return None

    has_term = [False] * len(starts)
    for _, t in terms:
        i = index_of(t.day)
        if i is not None:
            has_term[i] = True
    elevens = [index_of(t.day) for lon, t in terms if lon == 270]
    elevens = [i for i in elevens if i is not None]
    numbered = []
    for a, b in zip(elevens, elevens[1:]):
        if b - a not in (12, 13):
            sys.exit("%d months between the months 11 of %s and %s" % (b - a, starts[a], starts[b]))
        leap = next(i for i in range(a + 1, b) if not has_term[i]) if b - a == 13 else None
        number = 11
        for i in range(a, b):
            if i != a and i != leap:
                number = number % 12 + 1
            numbered.append((i, -number if i == leap else number))
    months = []
    year = None
    for i, number in numbered:
        if number == 1:
            year = starts[i].year
        if year is not None:
            months.append([starts[i], year, number, (starts[i + 1] - starts[i]).days])
    return months


def lunarjs_months(node_path):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_lunar_check.js")
    env = dict(os.environ, NODE_PATH=node_path)
    out = json.loads(
        subprocess.check_output(["node", script, str(FIRST_LUNAR_YEAR), str(LAST_LUNAR_YEAR)], env=env)
    )
    epoch = datetime.date(1, 1, 1).toordinal() + 1721425  # Julian day number of 0001-01-01
    months = [[datetime.date.fromordinal(jd - epoch + 1), y, m, n] for jd, y, m, n in out["months"]]
    return out["version"], months


def overlapping(months):
    return [m for m in months if m[0] <= LAST_DAY and m[0] + datetime.timedelta(days=m[3] - 1) >= FIRST_DAY]


def settle_close_calls(starts, moons, theirs):
    """Moves the first day of a month whose new moon lies within CLOSE_CALL
    seconds of midnight to lunar-javascript's day where that is the other one."""
    their_starts = {m[0] for m in theirs}
    settled = []
    for i, moon in enumerate(moons):
        if moon.margin >= CLOSE_CALL or starts[i] in their_starts:
            continue
        other = starts[i] + datetime.timedelta(days=1 if moon.local.hour >= 12 else -1)
        if other in their_starts:
            starts[i] = other
            settled.append((moon, other))
    return settled


def year_entries(months):
    """Per lunar year: (year, month and day of 正月初一, leap month, length bits)."""
    years = {}
    for first, year, number, days in months:
        years.setdefault(year, []).append((first, number, days))
    entries = []
    for year in range(FIRST_LUNAR_YEAR, LAST_LUNAR_YEAR + 1):
        ms = years[year]
        if ms[0][1] != 1 or len(ms) not in (12, 13):
            sys.exit("lunar year %d is incomplete" % year)
        leap = next((-n for _, n, _ in ms if n < 0), 0)
        bits = 0
        for k, (_, _, days) in enumerate(ms):
            if days not in (29, 30):
                sys.exit("a month of %d days in lunar year %d" % (days, year))
            bits |= (days == 30) << k
        entries.append((year, ms[0][0], leap, bits, len(ms)))
    return entries


STEMS = "甲乙丙丁戊己庚辛壬癸"
BRANCHES = "子丑寅卯辰巳午未申酉戌亥"


def write_table(path, entries, version):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("// Generated by scripts/gen_lunar.py from python3-ephem %s, checked month by\n" % ephem.__version__)
        f.write("// month against lunar-javascript %s. Do not edit; run the script.\n" % version)
        f.write('#include "lunar.h"\n\n')
        f.write("namespace Lunar {\n\n")
        f.write(
            "// One lunar year a line from %d to %d: the Gregorian month and day of\n"
            % (entries[0][0], entries[-1][0])
        )
        f.write("// 正月初一, the leap month (0 for none, n when the leap month follows month\n")
        f.write("// n) and the month lengths: bit k set when the year's (k+1)th month,\n")
        f.write("// counting a leap month where it falls, has 30 days (else 29).\n")
        f.write("const YearEntry Years[YearCount] = {\n")
        lines = []
        for year, first, leap, bits, _ in entries:
            cycle = (year - 4) % 60
            name = STEMS[cycle % 10] + BRANCHES[cycle % 12] + (" 闰%d" % leap if leap else "")
            lines.append(("{%d, %d, %d, 0x%04x}," % (first.month, first.day, leap, bits), "%d %s" % (year, name)))
        width = max(len(code) for code, _ in lines)
        for code, comment in lines:
            f.write("    %s // %s\n" % (code.ljust(width), comment))
        f.write("};\n\n} // namespace Lunar\n")


def write_fixture(path, months, version):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("// The lunar months that overlap 1901-01-01 ... 2099-12-31 as lunar-javascript\n")
        f.write("// %s gives them, written by scripts/gen_lunar.py: first day, lunar year,\n" % version)
        f.write("// month (negative for a leap month, which follows the month of that number),\n")
        f.write("// number of days.\n")
        f.write("// clang-format off\n")
        for first, year, number, days in months:
            f.write('{"%s", %d, %d, %d},\n' % (first.isoformat(), year, number, days))
        f.write("// clang-format on\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--lunarjs", default="/tmp/lunarjs/node_modules", help="node_modules holding lunar-javascript")
    parser.add_argument("--table", default=os.path.join(root, "src", "app", "lunartable.cpp"))
    parser.add_argument("--fixture", default=os.path.join(root, "tests", "app", "lunar_months.inc"))
    args = parser.parse_args()

    version, theirs = lunarjs_months(args.lunarjs)
    moons, terms = events("%d/10/1" % (FIRST_LUNAR_YEAR - 1), "%d/3/1" % (LAST_LUNAR_YEAR + 2))
    starts = [m.day for m in moons]
    settled = settle_close_calls(starts, moons, theirs)
    ours = months_from(starts, terms)

    mine, check = overlapping(ours), overlapping(theirs)
    if mine != check:
        a = {tuple(m) for m in mine}
        b = {tuple(m) for m in check}
        for m in sorted(a - b):
            print("ephem only:          %s %d %d %d" % m, file=sys.stderr)
        for m in sorted(b - a):
            print("lunar-javascript only: %s %d %d %d" % m, file=sys.stderr)
        sys.exit("the sources disagree on the months above")
    for moon, day in settled:
        print(
            "close call: ephem puts the new moon at %s; the month begins on %s as lunar-javascript has it"
            % (moon.local.strftime("%Y-%m-%d %H:%M:%S"), day)
        )
    for event in moons + [t for _, t in terms]:
        if event.margin < 180 and FIRST_DAY <= event.day <= LAST_DAY:
            print("within 3 minutes of midnight: %s %s" % (event.kind, event.local.strftime("%Y-%m-%d %H:%M:%S")))

    entries = year_entries([m for m in ours if FIRST_LUNAR_YEAR <= m[1] <= LAST_LUNAR_YEAR])
    write_table(args.table, entries, version)
    write_fixture(args.fixture, check, version)
    print("%d lunar years written to %s, %d months to %s" % (len(entries), args.table, len(check), args.fixture))


if __name__ == "__main__":
    main()
