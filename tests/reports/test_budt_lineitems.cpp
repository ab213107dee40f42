// Tables A, B and J against texts worked out by hand from their layouts,
// over four budget lines set by hand: an operation's name line, an
// implement line with machine and labour figures, an operating input line
// and a durable input budget charged by capital recovery.
#include "reports/budt_tables.h"
#include "test_budt_support.h"

#include <functional>

namespace {

using namespace budt_test;

// Line 1 Plow (first line, Apr, once over); 2 Chisel plow 15 ft on a 130 HP
// tractor; 3 Nitrogen 150 lb at 0.50; 4 Grain bin, a durable input budget
// charged by capital recovery (fopcst 120 already set).
RunState line_state(const RunContext& ctx) {
    // The figures must agree with one another, since the tests compare printed rows with printed
    // totals. A change to a line needs the same change in the run totals below.
    RunState st = small_state(ctx);
    BudgetLine l1, l2, l3, l4;
    // "Y" puts the name at column 0 and "N" indents it to column 2, so Plow and Grain bin stand
    // out while Chisel plow and Nitrogen sit beneath Plow.
    l1.aitemfrst = "Y";
    l1.aitemname = "Plow";
    l1.aitemtime = 1;
    l1.aitemdate = "Apr";
    l2.aitemfrst = "N";
    l2.aitemname = "Chisel plow";
    l2.aitemsize = "15 ft";
    l2.aitemtrac = "130 HP";
    l2.perfr = 0.25;
    l2.aeqhr = 0.25;
    l2.atrachr = 0.25;
    // 0.30 hours in total less 0.25 allocated leaves the 0.05 that table A prints as unallocated
    // labour.
    l2.atotlab = 0.3;
    l2.aloclab = 0.25;
    l2.aloclabcst = 3.75;
    l2.btotlabc = 4.50; // 3.75 allocated + 0.75 unallocated
    l2.bfuelcst = 4.50;
    l2.brmcst = 3.20;
    l2.bintcst = 0.10;
    // Labour 4.50, fuel 4.50, repairs 3.20 and interest 0.10 add up to 12.30; with fixed cost 6.00
    // the line comes to 18.30.
    l2.bdircst = 12.30;
    l2.bfixcst = 6.00;
    l2.btotcst = 18.30;
    // The same costs split by machine for table J. Direct 5.70 + 2.00 equals fuel plus repairs,
    // 7.70, and fixed 4.00 + 2.00 equals the 6.00 above.
    l2.trdircst = 5.70;
    l2.trfixcst = 4.00;
    l2.eqdircst = 2.00;
    l2.eqfixcst = 2.00;
    l3.aitemfrst = "N";
    l3.aitemname = "Nitrogen";
    l3.aitemsize = "lb";
    l3.aqinp = 150;
    l3.bpinp = 0.5;
    // 150 lb at 0.50. Nitrogen has no fixed cost, so its direct and total cost are both 75.00.
    l3.bcinp = 75.00;
    l3.bdircst = 75.00;
    l3.btotcst = 75.00;
    l4.aitemfrst = "Y";
    l4.aitemname = "Grain bin";
    l4.aitemsize = "bin";
    l4.aqinp = 1;
    l4.bfixcst = 120;
    l4.btotcst = 120;
    // Set beforehand because table J has to keep this figure as the line total, where it works out
    // the other lines' totals itself.
    l4.fopcst = 120;
    // Lines are numbered from 1, so element 0 is a placeholder, and st.a counts the four real
    // lines.
    st.line = {BudgetLine{}, l1, l2, l3, l4};
    st.a = 4;
    st.aa = 4;
    st.toteqhrs = 0.25;
    st.tottrhrs = 0.25;
    st.taloclab = 0.25;
    st.totlabhrs = 0.3;
    st.taloclabc = 3.75;
    st.totopicst = 75;
    st.totfuelcst = 4.5;
    st.totrmcst = 3.2;
    st.totlabcst = 4.5;
    st.totintcst = 0.10;
    // 12.30 for the chisel plow and 75.00 for nitrogen. Fixed is 6.00 + 120.00 = 126.00, and the
    // total 18.30 + 75.00 + 120.00 = 213.30.
    st.totdircst = 87.30;
    st.totfixcst = 126;
    st.tottotcst = 213.30;
    st.ttrdircst = 5.70;
    st.ttrfixcst = 4.00;
    st.teqdircst = 2.00;
    st.teqfixcst = 2.00;
    // The part of labour cost that table J keeps out of its lines and adds below the totals: 4.50
    // less the allocated 3.75.
    st.unallabcst = 0.75;
    st.unallab = 0.05;
    return st;
}

// Checks that a figure a line does not have is left blank instead of printed as zero: Nitrogen
// shows an amount but no hours, and Plow shows times over and month but no rate.
TEST(BudtLineItems, TableAByHand) {
    RunContext ctx = small_context();
    RunState st = line_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(2);
    tahead(ctx, st, dev, lp, budt_titleprt);
    // The power unit, implement and allocated labour columns all hold 0.25, and with a single
    // machine line the totals repeat it.
    const std::string h = "    0.25";
    // clang-format off
    const auto want = cat(
        title_block("B", "Estimated resource use for field operations, per", 105),
        {
            at({{0, "OPERATION/"}, {22, "SIZE/"}, {34, "POWER UNIT"}, {47, "PERF TIMES"}, {68, "INPUT"},
                {84, "POWER"}, {92, "ALLOC"}, {100, "UNALL"}}),
            at({{2, "OPERATING INPUT"}, {24, "UNIT"}, {37, "SIZE"}, {47, "RATE"}, {53, "OVER"}, {59, "MTH"},
                {67, "AMOUNT IMPLEMENT"}, {85, "UNIT"}, {92, "LABOR"}, {100, "LABOR"}}),
            rule(105),
            at({{75, "-------------hours------------"}}),
            "",
            at({{0, "Plow"}, {52, " 1.00"}, {59, "Apr"}}),
            at({{2, "Chisel plow"}, {25, "15 ft"}, {35, "130 HP"}, {45, " 0.250"}, {73, h}, {81, h}, {89, h},
                {97, "    0.05"}}),
            at({{2, "Nitrogen"}, {25, "lb"}, {62, "   150.0000"}}),
            at({{0, "Grain bin"}, {23, "bin"}, {62, "     1.0000"}}),
            at({{74, "-------"}, {82, "-------"}, {90, "-------"}, {98, "-------"}}),
            at({{0, "TOTALS"}, {73, h}, {81, h}, {89, h}, {97, "    0.05"}}),
            rule(105),
            "Footnote.",
        });
    // clang-format on
    expect_lines(want, dev.lines());
}

// Zero is treated differently in the two kinds of row: no line has a lease cost, so that column is
// blank in the body, yet TOTALS prints 0.00. Plow, which has no costs, is reduced to its name.
TEST(BudtLineItems, TableBByHand) {
    RunContext ctx = small_context();
    RunState st = line_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(3);
    tbhead(ctx, st, dev, lp, budt_titleprt);
    // clang-format off
    const auto want = cat(
        title_block("C", "Estimated costs for field operations, per", 105),
        {
            at({{0, "OPERATION/"}, {22, "SIZE/"}, {33, "-------------------------DIRECT COST--------------------"},
                {92, "FIXED"}, {100, "TOTAL"}}),
            at({{2, "OPERATING INPUT"}, {24, "UNIT"}, {33, "OP INPUT"}, {45, "FUEL"}, {54, "R&M"}, {60, "LABOR"},
                {68, "LEASE"}, {76, "INTER"}, {84, "TOTAL"}, {93, "COST"}, {101, "COST"}}),
            rule(105),
            at({{33, "---------------------------------dollars--------------------------------"}}),
            "",
            "Plow",
            at({{2, "Chisel plow"}, {25, "15 ft"}, {41, "    4.50"}, {49, "    3.20"}, {57, "    4.50"},
                {73, "    0.10"}, {81, "   12.30"}, {89, "    6.00"}, {97, "   18.30"}}),
            at({{2, "Nitrogen"}, {25, "lb"}, {33, "   75.00"}, {81, "   75.00"}, {97, "   75.00"}}),
            at({{0, "Grain bin"}, {23, "bin"}, {89, "  120.00"}, {97, "  120.00"}}),
            at({{34, "-------"}, {42, "-------"}, {50, "-------"}, {58, "-------"}, {66, "-------"},
                {74, "-------"}, {82, "-------"}, {90, "-------"}, {98, "-------"}}),
            at({{0, "TOTALS"}, {33, "   75.00"}, {41, "    4.50"}, {49, "    3.20"}, {57, "    4.50"},
                {65, "    0.00"}, {73, "    0.10"}, {81, "   87.30"}, {89, "  126.00"}, {97, "  213.30"}}),
            rule(105),
            "Footnote.",
        });
    // clang-format on
    expect_lines(want, dev.lines());
}

TEST(BudtLineItems, TableJByHandFillsLineTotals) {
    RunContext ctx = small_context();
    RunState st = line_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(1);
    tjhead(ctx, st, dev, lp, budt_titleprt);
    // clang-format off
    const auto want = cat(
        title_block("A", "Estimated resource use and costs for field operations, per", 144),
        {
            at({{61, "POWER UNIT COST"}, {78, "EQUIPMENT COST"}, {95, "ALLOC LABOR"}, {110, "OPERATING/DURABLE INPUT"}}),
            at({{0, "OPERATION/"}, {21, "SIZE/"}, {32, "POWER UNIT"}, {45, "PERF"}, {50, "TIMES"},
                {62, std::string(14, '-')}, {78, std::string(14, '-')}, {94, std::string(13, '-')},
                {110, std::string(23, '-')}, {138, "TOTAL"}}),
            at({{2, "OPERATING INPUT"}, {23, "UNIT"}, {34, "SIZE"}, {45, "RATE"}, {51, "OVER"}, {57, "MTH"},
                {62, "DIRECT"}, {71, "FIXED"}, {78, "DIRECT"}, {87, "FIXED"}, {94, "HOURS"}, {103, "COST"},
                {112, "AMOUNT"}, {120, "PRICE"}, {129, "COST"}, {139, "COST"}}),
            rule(144),
            at({{62, "------------dollars-----------"}, {101, "dollars"}, {118, "---------dollars---------"}}),
            "",
            at({{0, "Plow"}, {49, "  1.00"}, {57, "Apr"}}),
            at({{2, "Chisel plow"}, {23, "15 ft"}, {33, "130 HP"}, {43, " 0.250"}, {60, "    5.70"},
                {68, "    4.00"}, {76, "    2.00"}, {84, "    2.00"}, {92, "   0.25"}, {99, "    3.75"},
                {133, "     17.45"}}),
            at({{2, "Nitrogen"}, {23, "lb"}, {107, "   150.0000"}, {118, "   0.50"}, {125, "   75.00"},
                {133, "     75.00"}}),
            at({{0, "Grain bin"}, {21, "bin"}, {107, "     1.0000"}, {133, "    120.00"}}),
            at({{61, "------- ------- ------- -------"}, {93, "------"}, {100, "-------"}, {126, "-------  --------"}}),
            at({{0, "TOTALS"}, {60, "    5.70"}, {68, "    4.00"}, {76, "    2.00"}, {84, "    2.00"},
                {92, "   0.25"}, {99, "    3.75"}, {125, "   75.00"}, {133, "    212.45"}}),
            at({{0, "INTEREST ON OPERATING CAPITAL"}, {133, "      0.10"}}),
            at({{0, "UNALLOCATED LABOR"}, {133, "      0.75"}}),
            at({{0, "TOTAL SPECIFIED COST"}, {133, "    213.30"}}),
            rule(144),
            "Footnote.",
        });
    // clang-format on
    expect_lines(want, dev.lines());
    // The filled line totals stay in the run state; the capital recovery
    // line keeps its own, and tfopcst is set, not added, on a second print.
    EXPECT_DOUBLE_EQ(st.line[2].fopcst, 17.45);
    // The bin's 120 reaches the total column straight from fopcst; its price and cost columns stay
    // blank, so the 75.00 under input cost is nitrogen alone.
    EXPECT_DOUBLE_EQ(st.line[4].fopcst, 120);
    // 17.45 + 75.00 + 120.00.
    EXPECT_DOUBLE_EQ(st.tfopcst, 212.45);
    DeviceFile dev2;
    // Prints again from the same run state, whose line totals are now filled in. Adding to the old
    // sum would give 424.90.
    tjhead(ctx, st, dev2, lp, budt_titleprt);
    EXPECT_DOUBLE_EQ(st.tfopcst, 212.45);
}

// --- properties -----------------------------------------------------------------

// Sum of the numbers printed in columns [col, col + w) on rows first..last.
double column_sum(const std::vector<std::string>& lines, int first, int last, int col, int w) {
    // last is inclusive, so callers must stop at the final item row; the dashes beneath it would
    // make std::stod throw.
    double s = 0;
    for (int i = first; i <= last; ++i) {
        const std::string& l = lines[i];
        // A line that ends before this column has no figure there. Skipping it counts as zero and
        // avoids the exception substr throws when col is past the end.
        if (static_cast<int>(l.size()) <= col)
            continue;
        const std::string f = l.substr(col, w);
        // A blank field counts as zero too, since std::stod throws when it finds no number.
        if (f.find_first_not_of(' ') != std::string::npos)
            s += std::stod(f);
    }
    return s;
}

// Unlike column_sum it has no check for blanks, so a missing figure throws and fails the test. Use
// it on rows that print a figure in the column, such as TOTALS.
double field(const std::string& l, int col, int w) { return std::stod(l.substr(col, w)); }

// Takes in the title block as well, which works here because the titles of these tables are
// shorter than the tables. A line made up entirely of underscores counts as a rule and must match
// the width exactly.
void expect_widths(const std::vector<std::string>& lines, int ts) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(static_cast<int>(lines[i].size()), ts) << "line " << i << " wider than " << ts;
        if (!lines[i].empty() && lines[i].find_first_not_of('_') == std::string::npos) {
            EXPECT_EQ(static_cast<int>(lines[i].size()), ts) << "rule on line " << i;
        }
    }
}

struct ColumnCase {
    const char* table;
    // Wraps the three table functions in one signature with the title printer already bound, so a
    // single loop can run them all.
    std::function<void(const RunContext&, RunState&, DeviceFile&, LinePrinter&)> print;
    int ts;
    int firstBody;
    std::vector<std::pair<int, int>> cols; // summed columns (start, width)
};

TEST(BudtLineItems, TotalsAreTheSumsOfTheirColumnsAndLinesFitTheWidth) {
    // clang-format off
    const std::vector<ColumnCase> cases = {
        {"A", [](auto& c, auto& s, auto& d, auto& l) { tahead(c, s, d, l, budt_titleprt); }, 105, 9,
         {{73, 8}, {81, 8}, {89, 8}, {97, 8}}},
        {"B", [](auto& c, auto& s, auto& d, auto& l) { tbhead(c, s, d, l, budt_titleprt); }, 105, 9,
         {{33, 8}, {41, 8}, {49, 8}, {57, 8}, {65, 8}, {73, 8}, {81, 8}, {89, 8}, {97, 8}}},
        {"J", [](auto& c, auto& s, auto& d, auto& l) { tjhead(c, s, d, l, budt_titleprt); }, 144, 10,
         {{60, 8}, {68, 8}, {76, 8}, {84, 8}, {92, 7}, {99, 8}, {125, 8}, {133, 10}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Built afresh for each table because tjhead writes line totals into the run state.
        RunContext ctx = small_context();
        RunState st = line_state(ctx);
        DeviceFile dev;
        LinePrinter lp = printer_for(1);
        c.print(ctx, st, dev, lp);
        const auto lines = dev.lines();
        expect_widths(lines, c.ts);
        // For table A this is 9 + 4 - 1 = 12. Dashes follow at 13 and TOTALS at 14, hence last + 2
        // below.
        const int last = c.firstBody + st.a - 1;
        const std::string& totals = lines[last + 2];
        // Confirms the row arithmetic before figures are read; on a different row, field could
        // throw or compare unrelated numbers.
        ASSERT_EQ(totals.substr(0, 6), "TOTALS");
        for (auto [col, w] : c.cols)
            EXPECT_NEAR(column_sum(lines, c.firstBody, last, col, w), field(totals, col, w), 0.005)
                << "column at " << col;
    }
}

TEST(BudtLineItems, JTotalSpecifiedCostIsLineTotalsPlusInterestAndUnallocatedLabor) {
    RunContext ctx = small_context();
    RunState st = line_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(1);
    tjhead(ctx, st, dev, lp, budt_titleprt);
    const auto lines = dev.lines();
    // Ten heading lines, four items and the row of dashes put TOTALS at index 15. The next three
    // rows are interest, unallocated labour and the grand total: 212.45 + 0.10 + 0.75 = 213.30.
    const int tot = 10 + st.a + 1;
    EXPECT_NEAR(field(lines[tot], 133, 10) + field(lines[tot + 1], 133, 10) + field(lines[tot + 2], 133, 10),
                field(lines[tot + 3], 133, 10), 0.005);
}

// The letter comes from the printer's order number and not from the table function, so tbhead
// alone can show every case. It does not simply run through the alphabet: 12 gives L, but 13 gives
// D and 14 gives F, and 20 gives a question mark.
TEST(BudtLineItems, LetterFollowsOrderNumberAndTablesOpenNewPages) {
    RunContext ctx = small_context();
    RunState st = line_state(ctx);
    DeviceFile dev;
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "A"}, {12, "L"}, {13, "D"}, {14, "F"}, {20, "?"}};
    for (const auto& [tn, letter] : cases) {
        LinePrinter lp = printer_for(tn);
        // All tables go to one device file, so the line count before printing is the index of the
        // next table's first line, where the new page must start.
        const int before = dev.lineCount();
        tbhead(ctx, st, dev, lp, budt_titleprt);
        EXPECT_TRUE(dev.pageStart(before)) << tn;
        EXPECT_EQ(dev.line(before).substr(0, 11), "Table 7." + letter + "  ") << tn;
    }
}

// An empty budget still gets a full frame: 9 heading lines, the dashes, TOTALS at index 10, a rule
// and the footnote, 13 lines in all. The totals print as 0.00 and are not left blank.
TEST(BudtLineItems, NoLinesPrintsHeadingsAndZeroTotals) {
    RunContext ctx = small_context();
    RunState st = small_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(2);
    tahead(ctx, st, dev, lp, budt_titleprt);
    const auto lines = dev.lines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[10],
              at({{0, "TOTALS"}, {73, "    0.00"}, {81, "    0.00"}, {89, "    0.00"}, {97, "    0.00"}}));
}

} // namespace
