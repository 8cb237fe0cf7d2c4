// Prints the lunar months of lunar-javascript (6tail/lunar-javascript, MIT)
// for the lunar years FROM..TO as JSON: {version, months}, months holding one
// [first day's Julian day number, lunar year, month (negative for a leap
// month), number of days] per month, in order. scripts/gen_lunar.py runs it as the independent check of its own
// computation; lunar-javascript must be on NODE_PATH.
//
// Usage: NODE_PATH=/tmp/lunarjs/node_modules node scripts/gen_lunar_check.js FROM TO
'use strict';
const { LunarYear } = require('lunar-javascript');

const from = Number(process.argv[2]);
const to = Number(process.argv[3]);
const months = new Map();
for (let y = from; y <= to; y++) {
    // A year's list also holds the months around it; the first day is the key.
    for (const m of LunarYear.fromYear(y).getMonths()) {
        if (m.getYear() < from || m.getYear() > to) continue;
        months.set(m.getFirstJulianDay(), [m.getFirstJulianDay(), m.getYear(), m.getMonth(), m.getDayCount()]);
    }
}
const version = require('lunar-javascript/package.json').version;
process.stdout.write(JSON.stringify({ version, months: [...months.values()].sort((a, b) => a[0] - b[0]) }));
