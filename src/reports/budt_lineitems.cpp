// Tables A, B and J: one printed row per budget line, then the totals.
#include "reports/budt_tables.h"

#include "core/text.h"
#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/runstate.h"
#include "reports/picture.h"

#include <algorithm>

namespace tavo {

namespace {

// The pictures of the line-item tables, scanned once.
constexpr Picture hrs{"#####.##"};
// Eight characters wide, the same as the column step of table B, so its largest value, 99999.99,
// fills a column completely and touches the one before it.
constexpr Picture usd{"#####.##"};
constexpr Picture perf_pic{"##.###"};        // performance rate
constexpr Picture amount_pic{"######.####"}; // input amount
constexpr Picture small_pic{"####.##"};      // J: hours of allocated labour, input price
constexpr Picture big{"#######.##"};         // J: total cost per line and the totals under it
// Times over has a narrower picture here than in table J, so the two tables place the figure at
// different columns.
constexpr Picture times_a{"##.##"};          // times over, table A
constexpr Picture times_j{"###.##"};         // times over, table J

// The closing title rule and the footnote on the row after it.
void closing(const RunState& st, DeviceFile& dev, LinePrinter& lp) {
    // Expects lp.x to be the row after the last total and leaves it after the footnote.
    budt_rule(dev, lp);
    dev.say(lp.x, 0, st.comatend);
    ++lp.x;
}

// Lines 1..a that the run state holds (none when the family is empty).
int line_count(const RunState& st) {
    return std::max(0, std::min(st.a, static_cast<int>(st.line.size()) - 1));
}

// Tells the line that opens an operation from those that continue it. The tables set continuation
// lines two columns further in, and A and J print times over and month on the opening line alone.
bool first_line(const BudgetLine& l) { return trim_view(l.aitemfrst) == "Y"; }

} // namespace

void budt_start(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                const TitleBlockFn& title, const char* t2, int ts) {
    // Both values have to be set before title is called: budt_titleprt prints t2 and draws its
    // rule to the width ts. The table numbers tbn and tn are not set here, so they must already be
    // in lp.
    lp.t2 = t2;
    lp.ts = ts;
    dev.newPage();
    title(ctx, st, dev, lp);
}

void budt_rule(DeviceFile& dev, LinePrinter& lp) {
    // A negative width is raised to 0 first, since casting it directly would give a huge unsigned
    // length.
    dev.say(lp.x, 0, std::string(static_cast<std::size_t>(std::max(lp.ts, 0)), '_'));
    ++lp.x;
}

std::string budt_letter(int tn) {
    static const char* letters[] = {"", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "D", "F"};
    // Numbers 1 to 12 give A to L, while 13 and 14 give D and F a second time. So 10 is "J", 13 is
    // "D", and 0 or 15 is "?".
    if (tn >= 1 && tn <= 14)
        return letters[tn];
    return "?";
}

void budt_titleprt(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp) {
    const AbudRow& bud = ctx.abud(ctx.abudByKey(st.rbud));
    lp.x = 0;
    const std::string t1 = "Table " + std::to_string(lp.tbn) + "." + budt_letter(lp.tn) + " ";
    // The three title lines start at one column, set by the length of the table number: "Table 3.A
    // " has 10 characters, so they start at column 11, and "Table 12.A " moves them to 12.
    const int col = static_cast<int>(t1.size()) + 1;
    dev.say(0, 0, t1);
    dev.say(0, col, trim(lp.t2) + " " + trim(bud.budunit));
    dev.say(1, col, trim(bud.title1));
    // Kept in lp as well as printed. The location is appended exactly as stored, so any blank
    // between it and the title has to come from st.locat.
    lp.t3 = trim(bud.title2) + st.locat;
    dev.say(2, col, lp.t3);
    // Rows 0 to 2 hold the titles; the rule takes row 3 and leaves lp.x at 4, where the column
    // headings begin.
    lp.x = 3;
    budt_rule(dev, lp);
}

// --- table A -----------------------------------------------------------------

void reportahead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title) {
    // 105 is the width of the rules in this table, including the closing one, since lp.ts keeps it
    // until another table starts.
    budt_start(ctx, st, dev, lp, title, "Estimated resource use for field operations, per", 105);
    int x = lp.x;
    dev.say(x, 0, "OPERATION/");
    dev.say(x, 22, "SIZE/");
    dev.say(x, 34, "POWER UNIT");
    dev.say(x, 47, "PERF TIMES");
    dev.say(x, 68, "INPUT");
    dev.say(x, 84, "POWER");
    dev.say(x, 92, "ALLOC");
    dev.say(x, 100, "UNALL");
    ++x;
    dev.say(x, 2, "OPERATING INPUT");
    dev.say(x, 24, "UNIT");
    dev.say(x, 37, "SIZE");
    dev.say(x, 47, "RATE");
    dev.say(x, 53, "OVER");
    dev.say(x, 59, "MTH");
    dev.say(x, 67, "AMOUNT IMPLEMENT");
    dev.say(x, 85, "UNIT");
    dev.say(x, 92, "LABOR");
    dev.say(x, 100, "LABOR");
    lp.x = x + 1;
    budt_rule(dev, lp);
    dev.say(lp.x, 75, "-------------hours------------");
    lp.x += 2; // and an empty row
    // Remembers the first body row. After budt_titleprt the headings take rows 4 and 5, the rule
    // row 6 and the hours label row 7; row 8 stays empty and the body starts at 9.
    lp.linenumber = lp.x;
}

void tahead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    reportahead(ctx, st, dev, lp, title);
    lp.x = lp.linenumber;
    const int n = line_count(st);
    for (int b = 1; b <= n; ++b) {
        const BudgetLine& l = st.line[b];
        const bool first = first_line(l);
        const int x = lp.x;
        dev.say(x, first ? 0 : 2, l.aitemname);
        dev.say(x, first ? 23 : 25, l.aitemsize);
        dev.say(x, 35, l.aitemtrac);
        dev.sayNumNz(x, 45, l.perfr, perf_pic);
        if (first) {
            dev.sayNumNz(x, 52, l.aitemtime, times_a);
            dev.say(x, 59, l.aitemdate);
        }
        dev.sayNumNz(x, 62, l.aqinp, amount_pic);
        dev.sayNumNz(x, 73, l.aeqhr, hrs);
        dev.sayNumNz(x, 81, l.atrachr, hrs);
        dev.sayNumNz(x, 89, l.aloclab, hrs);
        // Unallocated labour is not stored per line; it is the rest of the total: 1.50 hours with
        // 1.20 allocated gives 0.30. The totals row derives it in the same way.
        dev.sayNumNz(x, 97, l.atotlab - l.aloclab, hrs);
        ++lp.x;
    }
    // Seven dashes starting one column after the eight-character figures end level with them: a
    // figure in columns 73 to 80 has its dashes in 74 to 80.
    for (int c : {74, 82, 90, 98})
        dev.say(lp.x, c, "-------");
    ++lp.x;
    dev.say(lp.x, 0, "TOTALS");
    // The totals are taken from the run state, not added up from the rows above, so a change to
    // what a row prints does not reach them.
    dev.sayNum(lp.x, 73, st.toteqhrs, hrs);
    dev.sayNum(lp.x, 81, st.tottrhrs, hrs);
    dev.sayNum(lp.x, 89, st.taloclab, hrs);
    dev.sayNum(lp.x, 97, st.totlabhrs - st.taloclab, hrs);
    ++lp.x;
    closing(st, dev, lp);
}

// --- table B -----------------------------------------------------------------

void reportbhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title) {
    budt_start(ctx, st, dev, lp, title, "Estimated costs for field operations, per", 105);
    int x = lp.x;
    dev.say(x, 0, "OPERATION/");
    dev.say(x, 22, "SIZE/");
    dev.say(x, 33, "-------------------------DIRECT COST--------------------");
    dev.say(x, 92, "FIXED");
    dev.say(x, 100, "TOTAL");
    ++x;
    dev.say(x, 2, "OPERATING INPUT");
    dev.say(x, 24, "UNIT");
    dev.say(x, 33, "OP INPUT");
    dev.say(x, 45, "FUEL");
    dev.say(x, 54, "R&M");
    dev.say(x, 60, "LABOR");
    dev.say(x, 68, "LEASE");
    dev.say(x, 76, "INTER");
    dev.say(x, 84, "TOTAL");
    dev.say(x, 93, "COST");
    dev.say(x, 101, "COST");
    lp.x = x + 1;
    budt_rule(dev, lp);
    dev.say(lp.x, 33, "---------------------------------dollars--------------------------------");
    lp.x += 2;
    lp.linenumber = lp.x;
}

void tbhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    reportbhead(ctx, st, dev, lp, title);
    lp.x = lp.linenumber;
    const int n = line_count(st);
    for (int b = 1; b <= n; ++b) {
        const BudgetLine& l = st.line[b];
        const bool first = first_line(l);
        const int x = lp.x;
        dev.say(x, first ? 0 : 2, l.aitemname);
        dev.say(x, first ? 23 : 25, l.aitemsize);
        // The position in this list decides the column, 33 + 8 * k: labour, at k = 3, goes to
        // column 57 and the total, at k = 8, to 97. The headings and the totals list t follow the
        // same sequence, so a cost added or moved here has to be added or moved in both.
        const double v[] = {l.bcinp,   l.bfuelcst, l.brmcst,  l.btotlabc, l.btot_lease_cst,
                            l.bintcst, l.bdircst,  l.bfixcst, l.btotcst};
        for (int k = 0; k < 9; ++k)
            dev.sayNumNz(x, 33 + 8 * k, v[k], usd);
        ++lp.x;
    }
    for (int k = 0; k < 9; ++k)
        dev.say(lp.x, 34 + 8 * k, "-------");
    ++lp.x;
    dev.say(lp.x, 0, "TOTALS");
    const double t[] = {st.totopicst, st.totfuelcst, st.totrmcst,  st.totlabcst, st.totleasecst,
                        st.totintcst, st.totdircst,  st.totfixcst, st.tottotcst};
    for (int k = 0; k < 9; ++k)
        dev.sayNum(lp.x, 33 + 8 * k, t[k], usd);
    ++lp.x;
    closing(st, dev, lp);
}

// --- table J -----------------------------------------------------------------

void reportjhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title) {
    // 144 is the rule width of this table, wide enough for the last column, which begins at 133
    // and takes ten characters.
    budt_start(ctx, st, dev, lp, title, "Estimated resource use and costs for field operations, per", 144);
    int x = lp.x;
    dev.say(x, 61, "POWER UNIT COST");
    dev.say(x, 78, "EQUIPMENT COST");
    dev.say(x, 95, "ALLOC LABOR");
    dev.say(x, 110, "OPERATING/DURABLE INPUT");
    ++x;
    dev.say(x, 0, "OPERATION/");
    dev.say(x, 21, "SIZE/");
    dev.say(x, 32, "POWER UNIT");
    dev.say(x, 45, "PERF");
    dev.say(x, 50, "TIMES");
    dev.say(x, 62, std::string(14, '-'));
    dev.say(x, 78, std::string(14, '-'));
    dev.say(x, 94, std::string(13, '-'));
    dev.say(x, 110, std::string(23, '-'));
    dev.say(x, 138, "TOTAL");
    ++x;
    dev.say(x, 2, "OPERATING INPUT");
    dev.say(x, 23, "UNIT");
    dev.say(x, 34, "SIZE");
    dev.say(x, 45, "RATE");
    dev.say(x, 51, "OVER");
    dev.say(x, 57, "MTH");
    dev.say(x, 62, "DIRECT");
    dev.say(x, 71, "FIXED");
    dev.say(x, 78, "DIRECT");
    dev.say(x, 87, "FIXED");
    dev.say(x, 94, "HOURS");
    dev.say(x, 103, "COST");
    dev.say(x, 112, "AMOUNT");
    dev.say(x, 120, "PRICE");
    dev.say(x, 129, "COST");
    dev.say(x, 139, "COST");
    lp.x = x + 1;
    budt_rule(dev, lp);
    dev.say(lp.x, 62, "------------dollars-----------");
    dev.say(lp.x, 101, "dollars");
    dev.say(lp.x, 118, "---------dollars---------");
    lp.x += 2;
    // This heading is one row taller than those of tables A and B, so after budt_titleprt the body
    // starts at row 10.
    lp.linenumber = lp.x;
}

// Unlike the other two tables this one changes the run state: it fills in fopcst on the lines and
// stores their sum in tfopcst. A second run finds the nonzero line costs in place and keeps them,
// even if the parts have changed since.
void tjhead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    reportjhead(ctx, st, dev, lp, title);
    lp.x = lp.linenumber;
    const int n = line_count(st);
    double tfop = 0;
    for (int b = 1; b <= n; ++b) {
        BudgetLine& l = st.line[b];
        // A durable input budget charged by capital recovery carries its
        // recovery amount already; every other line totals its own costs.
        if (l.fopcst == 0)
            l.fopcst = round_half(l.trdircst + l.trfixcst + l.eqdircst + l.eqfixcst + l.aloclabcst + l.bcinp,
                                  2);
        // Adds the amounts after they were rounded, so the total agrees with the printed column:
        // 10.004 and 5.004 count as 10.00 and 5.00 and give 15.00, where the unrounded sum would
        // give 15.01.
        tfop += l.fopcst;
        const bool first = first_line(l);
        const int x = lp.x;
        dev.say(x, first ? 0 : 2, l.aitemname);
        dev.say(x, first ? 21 : 23, l.aitemsize);
        // A field holding nothing but blanks is not written at all.
        if (!trim_view(l.aitemtrac).empty())
            dev.say(x, 33, l.aitemtrac);
        dev.sayNumNz(x, 43, l.perfr, perf_pic);
        if (first) {
            dev.sayNumNz(x, 49, l.aitemtime, times_j);
            dev.say(x, 57, l.aitemdate);
        }
        dev.sayNumNz(x, 60, l.trdircst, usd);
        dev.sayNumNz(x, 68, l.trfixcst, usd);
        dev.sayNumNz(x, 76, l.eqdircst, usd);
        dev.sayNumNz(x, 84, l.eqfixcst, usd);
        dev.sayNumNz(x, 92, l.aloclab, small_pic);
        dev.sayNumNz(x, 99, l.aloclabcst, usd);
        dev.sayNumNz(x, 107, l.aqinp, amount_pic);
        dev.sayNumNz(x, 118, l.bpinp, small_pic);
        dev.sayNumNz(x, 125, l.bcinp, usd);
        dev.sayNumNz(x, 133, l.fopcst, big);
        ++lp.x;
    }
    // Removes the tiny binary remainders that adding decimal amounts leaves behind. It has to come
    // before the totals row, which prints tfopcst.
    st.tfopcst = round_half(tfop, 2);
    // One string covers four columns: its groups begin at 61, 69, 77 and 85, each one column after
    // its figure at 60, 68, 76 and 84. Input amount and price get neither dashes nor a total.
    dev.say(lp.x, 61, "------- ------- ------- -------");
    dev.say(lp.x, 93, "------");
    dev.say(lp.x, 100, "-------");
    dev.say(lp.x, 126, "-------  --------");
    ++lp.x;
    dev.say(lp.x, 0, "TOTALS");
    dev.sayNum(lp.x, 60, st.ttrdircst, usd);
    dev.sayNum(lp.x, 68, st.ttrfixcst, usd);
    dev.sayNum(lp.x, 76, st.teqdircst, usd);
    dev.sayNum(lp.x, 84, st.teqfixcst, usd);
    dev.sayNum(lp.x, 92, st.taloclab, small_pic);
    dev.sayNum(lp.x, 99, st.taloclabc, usd);
    dev.sayNum(lp.x, 125, st.totopicst, usd);
    dev.sayNum(lp.x, 133, st.tfopcst, big);
    ++lp.x;
    dev.say(lp.x, 0, "INTEREST ON OPERATING CAPITAL");
    // Interest, unallocated labour and the final total come ready from the run state; tfopcst
    // above is the only total worked out here, and nothing in this function compares them.
    dev.sayNum(lp.x, 133, st.totintcst, big);
    ++lp.x;
    dev.say(lp.x, 0, "UNALLOCATED LABOR");
    dev.sayNum(lp.x, 133, st.unallabcst, big);
    ++lp.x;
    dev.say(lp.x, 0, "TOTAL SPECIFIED COST");
    dev.sayNum(lp.x, 133, st.tottotcst, big);
    ++lp.x;
    closing(st, dev, lp);
}

} // namespace tavo
