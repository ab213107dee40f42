// Tables G, H, I, K and L against texts and figures worked out by hand.
#include "reports/budt_tables.h"
#include "test_budt_support.h"

#include <array>
#include <cmath>

namespace {

using namespace budt_test;

// Checks every line it is given, title included. Callers whose title may be wider than the table
// pass just the part from the title's rule onward.
void widths_ok(const std::vector<std::string>& lines, int ts) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(static_cast<int>(lines[i].size()), ts) << "line " << i;
        if (!lines[i].empty() && lines[i].find_first_not_of('_') == std::string::npos) {
            EXPECT_EQ(static_cast<int>(lines[i].size()), ts) << "rule on line " << i;
        }
    }
}

// --- table G ----------------------------------------------------------------------

// Corn 150 bu at 4.00 with a high price 5.00; Soybeans 40 bu at 10.00 with a
// loan rate 8.00. Direct 300, fixed 200, total 500.
RunState g_state(const RunContext& ctx) {
    // Corn lacks a loan rate and Soybeans a high price, so both columns have a gap that the table
    // must fill with the budget price.
    RunState st = small_state(ctx);
    ProductLine corn, soy;
    corn.cprodname = "Corn";
    corn.cprodunit = "bu";
    corn.cprodquan = 150;
    corn.cprodprc = 4;
    corn.gprodhpic = 5;
    soy.cprodname = "Soybeans";
    soy.cprodunit = "bu";
    soy.cprodquan = 40;
    soy.cprodprc = 10;
    soy.gprodlnrt = 8;
    // Products count from 1; element 0 is a placeholder and st.c gives the number of real ones.
    st.prod = {ProductLine{}, corn, soy};
    st.c = 2;
    st.totdircst = 300;
    st.totfixcst = 200;
    st.tottotcst = 500;
    return st;
}

// With the gaps filled, income at high prices is 150 x 5 + 40 x 10 = 1150, and at loan rates 150 x
// 4 + 40 x 8 = 920. Taking off direct expenses of 300 leaves 850 and 620, and the fixed 200 brings
// these to 650 and 420. The filled gaps are also what calls for the note about the budget price.
TEST(BudtTableG, TwoKindsByHandWithBudgetPriceFootnote) {
    RunContext ctx = small_context();
    RunState st = g_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(8);
    tghead(ctx, st, dev, lp, budt_titleprt);
    const std::string yf = " _________";
    // clang-format off
    const auto want = cat(title_block("H", "Estimated returns at selected prices, per", 62),
                          {
                              at({{34, "    HIGH"}, {43, "    LOAN"}}),
                              at({{0, "ITEM"}, {22, "YIELD"}, {29, "UNIT"}, {34, "   PRICE"}, {43, "    RATE"},
                                  {52, " YOUR FARM"}}),
                              rule(62),
                              at({{35, "-----dollars----"}}),
                              "",
                              at({{0, "Corn"}, {20, "  150.0"}, {29, "bu"}, {34, "    5.00"}, {43, "    4.00"}, {52, yf}}),
                              at({{0, "Soybeans"}, {20, "   40.0"}, {29, "bu"}, {34, "   10.00"}, {43, "    8.00"}, {52, yf}}),
                              "",
                              at({{0, "INCOME"}, {34, " 1150.00"}, {43, "  920.00"}, {52, yf}}),
                              "",
                              at({{0, "TOTAL DIRECT EXPENSES"}, {34, "  300.00"}, {43, "  300.00"}, {52, yf}}),
                              at({{0, "RETURNS ABOVE DIRECT EXPENSES"}, {34, "  850.00"}, {43, "  620.00"}, {52, yf}}),
                              "",
                              at({{0, "TOTAL FIXED EXPENSES"}, {34, "  200.00"}, {43, "  200.00"}, {52, yf}}),
                              at({{0, "RETURNS ABOVE SPECIFIED EXPENSES"}, {34, "  650.00"}, {43, "  420.00"}, {52, yf}}),
                              rule(62),
                              "The budget price is used where selected prices are not applicable.",
                              "Footnote.",
                          });
    // clang-format on
    expect_lines(want, dev.lines());
    EXPECT_DOUBLE_EQ(st.prod[2].gprodhpic, 10); // the stand-in stays in the run state
    // Corn's missing loan rate is filled in the same way, with its budget price of 4. The table
    // changes the run state it is given, so a test that needs the original prices must build a new
    // state.
    EXPECT_DOUBLE_EQ(st.prod[1].gprodlnrt, 4);
}

// Clears the two selected prices that g_state sets. With none left on any product the table is
// skipped altogether, without so much as a title.
TEST(BudtTableG, NoAlternativePricesPrintsNothing) {
    RunContext ctx = small_context();
    RunState st = g_state(ctx);
    st.prod[1].gprodhpic = 0;
    st.prod[2].gprodlnrt = 0;
    DeviceFile dev;
    LinePrinter lp = printer_for(8);
    tghead(ctx, st, dev, lp, budt_titleprt);
    EXPECT_TRUE(dev.empty());
}

TEST(BudtTableG, LoanRatesOnlyGiveOneColumnAndNoFootnote) {
    RunContext ctx = small_context();
    RunState st = g_state(ctx);
    // With Corn's high price gone and a loan rate in its place, loan is the one kind left and both
    // products have it, so no budget price has to stand in.
    st.prod[1].gprodhpic = 0;
    st.prod[1].gprodlnrt = 3;
    DeviceFile dev;
    LinePrinter lp = printer_for(8);
    tghead(ctx, st, dev, lp, budt_titleprt);
    const auto lines = dev.lines();
    ASSERT_EQ(lines.size(), 21u); // no budget-price note: both products have a loan rate
    EXPECT_EQ(lines[4], at({{34, "    LOAN"}}));
    // Price columns are 9 wide and start at 34, so with one kind YOUR FARM moves left from 52 to
    // 43 and the table narrows from 62 to 53.
    EXPECT_EQ(lines[5], at({{0, "ITEM"}, {22, "YIELD"}, {29, "UNIT"}, {34, "    RATE"}, {43, " YOUR FARM"}}));
    EXPECT_EQ(lines[3], rule(53));
    EXPECT_EQ(lines[7], at({{35, " dollars"}}));
    // 3 x 150 + 8 x 40 = 770; less direct 300 and total 500.
    EXPECT_EQ(lines[12], at({{0, "INCOME"}, {34, "  770.00"}, {43, " _________"}}));
    // 770 - 300 = 470.
    EXPECT_EQ(lines[15], at({{0, "RETURNS ABOVE DIRECT EXPENSES"}, {34, "  470.00"}, {43, " _________"}}));
    // 770 - 500 = 270, where 500 is direct plus fixed expenses.
    EXPECT_EQ(lines[18], at({{0, "RETURNS ABOVE SPECIFIED EXPENSES"}, {34, "  270.00"}, {43, " _________"}}));
    EXPECT_EQ(lines[20], "Footnote.");
}

TEST(BudtTableG, KindHeadsDollarLinesAndWidthsByNumberOfKinds) {
    // Kinds switched on in the fixed order high, average, low, futures,
    // contract, loan; each case sets the first n of them on Corn.
    const char* dollars[7] = {"",
                              " dollars",
                              "-----dollars----",
                              "---------dollars---------",
                              "--------------dollars-------------",
                              "------------------dollars------------------",
                              "-----------------------dollars----------------------"};
    // The width grows by 9 for each kind, from 53 with one to 98 with six. The dollars line is
    // indexed by the same n and widens with it.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        RunContext ctx = small_context();
        RunState st = g_state(ctx);
        ProductLine& p = st.prod[1];
        p.gprodhpic = n >= 1 ? 5 : 0;
        p.gprodapic = n >= 2 ? 4.5 : 0;
        p.gprodlpic = n >= 3 ? 3 : 0;
        p.gprodfpic = n >= 4 ? 4.2 : 0;
        p.gprodtpic = n >= 5 ? 4.4 : 0;
        p.gprodlnrt = n >= 6 ? 2 : 0;
        // Soybeans' loan rate would otherwise switch on the loan column in every case. Without it
        // Corn alone decides the columns, and Soybeans falls back on its budget price, which
        // brings in the note checked for by the line count below.
        st.prod[2].gprodlnrt = 0;
        DeviceFile dev;
        LinePrinter lp = printer_for(8);
        tghead(ctx, st, dev, lp, budt_titleprt);
        const auto lines = dev.lines();
        // The title text and the budget-price note are wider than a table
        // of one or two kinds; the body and its rules keep to the width.
        const std::size_t closing = 9 + 2 + 8; // products, 8 rows of totals
        ASSERT_GT(lines.size(), closing + 1);
        // Runs from the title block's rule at index 3 to the closing rule at 19, leaving out the
        // wider text on both sides.
        widths_ok(std::vector<std::string>(lines.begin() + 3, lines.begin() + closing + 1), 44 + 9 * n);
        EXPECT_EQ(lines[closing], rule(44 + 9 * n));
        EXPECT_EQ(lines[3].size(), static_cast<std::size_t>(44 + 9 * n));
        EXPECT_EQ(lines[7], at({{35, dollars[n]}}));
        // The column after the last price: 25 + 9 x 2 = 43 for one kind, 88 for six.
        EXPECT_EQ(lines[5].substr(25 + 9 * (n + 1)), " YOUR FARM");
        // With all six kinds on, the order of the heads can be checked in full, and the Corn row
        // must end with its YOUR FARM blank at column 88.
        if (n == 6) {
            // clang-format off
            EXPECT_EQ(lines[4], at({{34, "    HIGH"}, {43, " AVERAGE"}, {52, "     LOW"}, {61, " FUTURES"},
                                    {70, "CONTRACT"}, {79, "    LOAN"}}));
            // clang-format on
            EXPECT_EQ(lines[9].substr(88), " _________");
        }
    }
}

// --- table H ----------------------------------------------------------------------

std::string months_row(int col, const std::string& text, const std::array<std::string, 12>& v) {
    // Builds an expected row of table H: the label at col, then twelve right-aligned fields of 9
    // from column 22, ending at 130. The padding matters for the first month, where the label may
    // end short of column 22; after that the fields join up.
    std::string s = at({{col, text}});
    for (int m = 0; m < 12; ++m) {
        const int c = 22 + 9 * m;
        if (static_cast<int>(s.size()) < c)
            s.append(c - s.size(), ' ');
        s += r(9, v[m]);
    }
    return s;
}

// The year starts in October, so month 1 is Oct and income in month 3 falls in December. Months
// are numbered by their place in this budget year, not by the calendar.
TEST(BudtTableH, OctoberYearByHand) {
    RunContext ctx = small_context();
    RunState st = small_state(ctx);
    const char* names[] = {"",    "Oct", "Nov", "Dec", "Jan", "Feb", "Mar",
                           "Apr", "May", "Jun", "Jul", "Aug", "Sep"};
    for (int m = 1; m <= 12; ++m)
        st.mth[m] = names[m];
    st.ff = 2;
    // Fertilizer has an amount of 0 and no monthly costs, and the expected text has no row for it:
    // items without cost are left out.
    st.ditemname = {"", "Seed", "Fertilizer"};
    st.ditemamnt = {0, 50, 0};
    // One vector per month with room for items 0 to 2, where item 0 is a placeholder. They are
    // sized before a single cost is set for month 1, item 1.
    for (auto& v : st.catcst)
        v.assign(3, 0.0);
    st.catcst[1][1] = 50;
    st.income[3] = 600;
    st.lbcst[1] = 10;
    st.leasecst[2] = 5;
    st.flcst[1] = 4;
    st.rmcst[1] = 3;
    st.intop[1] = 1;
    // Set by hand to match the rows above: 50 + 10 + 4 + 3 + 1 = 68 in month 1, and the lease of 5
    // in month 2. The loop at the end of the test fails if they drift apart.
    st.drcst[1] = 68;
    st.drcst[2] = 5;
    DeviceFile dev;
    LinePrinter lp = printer_for(9);
    thhead(ctx, st, dev, lp, budt_titleprt);
    const std::string z = "0.00";
    // Makes a row of zeros with one figure in month m. Months count from 1 but the array from 0,
    // hence m - 1.
    auto one = [&](int m, const std::string& v) {
        std::array<std::string, 12> a;
        a.fill(z);
        a[m - 1] = v;
        return a;
    };
    std::string heads = "ITEM";
    // Three-letter names at 28 end flush with the right edge of the first field, which covers
    // columns 22 to 30; later months move along by 9.
    for (int m = 1; m <= 12; ++m)
        heads = at({{0, heads}, {28 + 9 * (m - 1), names[m]}});
    std::string dashes;
    for (int m = 0; m < 12; ++m)
        dashes = at({{0, dashes}, {23 + 9 * m, "--------"}});
    // Net is income less direct expenses: -68, -5, then 600. The running figure goes -68, -73, 527
    // and stays at 527, since nothing happens after month 3.
    std::array<std::string, 12> net, todate;
    net.fill(z);
    net[0] = "-68.00";
    net[1] = "-5.00";
    net[2] = "600.00";
    todate = {"-68.00", "-73.00", "527.00", "527.00", "527.00", "527.00",
              "527.00", "527.00", "527.00", "527.00", "527.00", "527.00"};
    std::array<std::string, 12> dir;
    dir.fill(z);
    dir[0] = "68.00";
    dir[1] = "5.00";
    const auto want = cat(title_block("I", "Estimated monthly income and expense flows per", 130),
                          {
                              heads,
                              rule(130),
                              at({{23, std::string(50, '-') + "dollars" + std::string(50, '-')}}),
                              "",
                              months_row(0, "TOTAL INCOME", one(3, "600.00")),
                              "",
                              "DIRECT EXPENSES",
                              months_row(2, "Seed", one(1, "50.00")),
                              months_row(2, "LABOR", one(1, "10.00")),
                              months_row(2, "LEASE *", one(2, "5.00")),
                              months_row(2, "FUEL", one(1, "4.00")),
                              months_row(2, "REPAIR & MAINTENANCE", one(1, "3.00")),
                              months_row(2, "INTEREST ON OP. CAP.", one(1, "1.00")),
                              dashes,
                              months_row(0, "TOTAL DIRECT EXPENSES", dir),
                              "",
                              months_row(0, "NET INCOME", net),
                              months_row(0, "NET INCOME TO DATE", todate),
                              rule(130),
                              "Footnote.",
                              "* Lease costs are based on hourly usage costs.",
                          });
    const auto got = dev.lines();
    expect_lines(want, got);
    widths_ok(got, 130);
    // thhead leaves the running net income in the run state, and the twelfth month holds the
    // year's result, 600 - 73.
    EXPECT_DOUBLE_EQ(st.nitd[12], 527);
    // Each month's direct expense total is the sum of its expense rows.
    for (int m = 0; m < 12; ++m) {
        double s = 0;
        // Rows 11 to 16 are Seed, labour, lease, fuel, repairs and interest. Row 17 is the dashes,
        // which cannot be read as a number, and row 18 the total.
        for (int row = 11; row <= 16; ++row)
            s += std::stod(got[row].substr(22 + 9 * m, 9));
        EXPECT_NEAR(s, std::stod(got[18].substr(22 + 9 * m, 9)), 0.005) << "month " << m + 1;
    }
}

// --- tables I, K and L ------------------------------------------------------------

// First product Corn at 4.00, 100 bu in the budget; 100 of other income;
// direct 300, total 450, yield-dependent inputs 40.
RunState py_state(const RunContext& ctx) {
    // Income of 500 is 100 bu at 4.00 plus 100 of other income. Of the direct 300, 40 moves with
    // yield and 260 stays fixed. Total less direct is 150, the constant gap between the top and
    // bottom number of a grid cell.
    RunState st = small_state(ctx);
    ProductLine corn;
    corn.cprodnum = 1;
    corn.cprodname = "Corn";
    corn.cprodunit = "bu";
    corn.cprodprc = 4;
    corn.cprodquan = 100;
    st.prod = {ProductLine{}, corn};
    st.c = 1;
    // The grids take the quantity from this usage table, under the product's number. Setting it to
    // 0 is enough to bring up the no-quantity message, even though cprodquan still says 100.
    st.usage.set(UsageTable::products, 1, 100);
    st.totincome = 500;
    st.totdircst = 300;
    st.tottotcst = 450;
    st.idircy = 40;
    return st;
}

// One expected line of a grid: eleven whole numbers, right-aligned in fields of 9 from column 21
// to the table's edge at 120. An empty lead suits the lower line of a cell, which has no yield or
// unit.
std::string cells(const std::string& lead, const std::array<int, 11>& v) {
    std::string s = lead;
    for (int k = 0; k < 11; ++k)
        s = at({{0, s}, {21 + 9 * k, r(9, std::to_string(v[k]))}});
    return s;
}

// Prices run from 75 to 125 percent in steps of 5 and yields from 50 to 150 in steps of 10. The
// first cell is 0.75 x 0.5 x 400 + 100 - 260 - 20 = -30, and -180 below it.
TEST(BudtTableI, GridByHand) {
    RunContext ctx = small_context();
    RunState st = py_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(10);
    tihead(ctx, st, dev, lp, budt_titleprt);
    const auto got = dev.lines();
    ASSERT_EQ(got.size(), 38u);
    // clang-format off
    const auto head = cat(title_block("J", "Estimated returns for various price/yield combinations, per", 120),
                          {
                              at({{22, std::string(47, '-') + "PERCENT" + std::string(44, '-')}}),
                              at({{0, "PRODUCT"}, {28, "75"}, {37, "80"}, {46, "85"}, {55, "90"}, {64, "95"},
                                  {72, "100"}, {81, "105"}, {90, "110"}, {99, "115"}, {108, "120"}, {117, "125"}}),
                              at({{0, std::string(20, '-')}, {22, std::string(44, '-') + "PRODUCT PRICE" + std::string(41, '-')}}),
                              at({{0, "Corn"}, {21, "     3.00"}, {30, "     3.20"}, {39, "     3.40"}, {48, "     3.60"},
                                  {57, "     3.80"}, {66, "     4.00"}, {75, "     4.20"}, {84, "     4.40"},
                                  {93, "     4.60"}, {102, "     4.80"}, {111, "     5.00"}}),
                              rule(120),
                              at({{0, "PERCENT"}, {9, "YIELD"}, {16, "UNIT"}, {22, std::string(45, '-') + "dollars" + std::string(46, '-')}}),
                              "",
                          });
    // clang-format on
    expect_lines(head, std::vector<std::string>(got.begin(), got.begin() + 11));
    // top = p y 400 + 100 - 260 - 40 y; bottom = top - 150.
    // clang-format off
    EXPECT_EQ(got[11], cells(at({{2, " 50"}, {6, "   50.00"}, {16, "bu"}}), {-30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70}));
    // The yields take two lines apiece from index 11, so 50 percent is at 11 and 12, 100 percent
    // at 21 and 22, and 150 percent at 31 and 32.
    EXPECT_EQ(got[12], cells("", {-180, -170, -160, -150, -140, -130, -120, -110, -100, -90, -80}));
    EXPECT_EQ(got[31], cells(at({{2, "150"}, {6, "  150.00"}, {16, "bu"}}), {230, 260, 290, 320, 350, 380, 410, 440, 470, 500, 530}));
    EXPECT_EQ(got[32], cells("", {80, 110, 140, 170, 200, 230, 260, 290, 320, 350, 380}));
    // clang-format on
    // At 100 percent yield and price: returns above direct and total expenses.
    EXPECT_EQ(got[21].substr(66, 9), r(9, "200"));
    EXPECT_EQ(got[22].substr(66, 9), r(9, "50"));
    expect_lines({rule(120), "The top number in each cell is Returns Above Direct Expenses.",
                  "The bottom number in each cell is Returns Above Total Specified Expenses.",
                  "Only the product listed has been varied to calculate net returns.", "Footnote."},
                 std::vector<std::string>(got.begin() + 33, got.end()));
    widths_ok(got, 120);
}

// Corn at 0.74 for 100 bu, direct expenses 30 and no yield costs: the 75 %
// price is 0.75 x 0.74 = 0.555 (held as 0.5549999999999999), and the cells
// at 60 % yield and 125 % price and at 100 % yield and 75 % price are
// 55.50 - 30 = 25.50 (held as 25.499999999999993): halves that print away
// from zero.
TEST(BudtTableI, ComputedHalvesRoundAwayFromZero) {
    RunContext ctx = small_context();
    RunState st = py_state(ctx);
    st.prod[1].cprodprc = 0.74;
    // Equal to the product's own sales, 74.00, so there is no other income to move the cells off
    // the exact halves.
    st.totincome = 0.74 * 100;
    st.totdircst = 30;
    st.tottotcst = 30;
    st.idircy = 0;
    DeviceFile dev;
    LinePrinter lp = printer_for(10);
    tihead(ctx, st, dev, lp, budt_titleprt);
    const auto got = dev.lines();
    ASSERT_EQ(got.size(), 38u);
    ASSERT_EQ(got[7].substr(0, 4), "Corn");
    // Column 21 is the 75 percent price and column 66 the 100 percent one. Plain rounding of the
    // stored 0.5549999999999999 would print 0.55.
    EXPECT_EQ(got[7].substr(21, 9), r(9, "0.56"));
    EXPECT_EQ(got[7].substr(66, 9), r(9, "0.74"));
    ASSERT_EQ(got[13].substr(2, 3), " 60");
    EXPECT_EQ(got[13].substr(21 + 9 * 10, 9), r(9, "26"));
    // Direct and total expenses are both 30, so the lower number repeats the upper one and must
    // round the same way.
    EXPECT_EQ(got[14].substr(21 + 9 * 10, 9), r(9, "26"));
    ASSERT_EQ(got[21].substr(2, 3), "100");
    EXPECT_EQ(got[21].substr(21, 9), r(9, "26"));
    // A control value with no half in it: 74 - 30 = 44.
    EXPECT_EQ(got[21].substr(66, 9), r(9, "44"));
}

TEST(BudtTableK, BreakevensByHandAndZeroOnTheDiagonal) {
    RunContext ctx = small_context();
    RunState st = py_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(11);
    tkhead(ctx, st, dev, lp, budt_titleprt);
    const auto got = dev.lines();
    ASSERT_EQ(got.size(), 36u);
    // clang-format off
    EXPECT_EQ(got[0], at({{0, "Table 7.K "}, {11, "Breakeven price above direct expenses and net returns for price/yield combinations, per acre"}}));
    // clang-format on
    EXPECT_EQ(got[4], at({{22, std::string(43, '-') + "BREAKEVEN PRICE" + std::string(40, '-')}}));
    // B(y) = (160 + 40 y) / (100 y), from 150 percent down to 50.
    // clang-format off
    EXPECT_EQ(got[5], at({{0, "Corn"}, {21, "     1.47"}, {30, "     1.54"}, {39, "     1.63"}, {48, "     1.73"},
                          {57, "     1.85"}, {66, "     2.00"}, {75, "     2.18"}, {84, "     2.40"},
                          {93, "     2.69"}, {102, "     3.07"}, {111, "     3.60"}}));
    // clang-format on
    EXPECT_EQ(got[6], rule(120));
    // Yields go down the page from 50 to 150 while the breakeven columns run from 150 to 50, so
    // the zeros lie on the falling yield's diagonal: 50 percent meets its price in column 10, 150
    // percent in column 0.
    for (int i = 0; i < 11; ++i) {
        const int y = 50 + 10 * i;
        const int k = (150 - y) / 10; // the column of this yield's own breakeven price
        // The text must be a plain 0. A tiny negative remainder from the division may not show up
        // as -0.
        EXPECT_EQ(got[9 + 2 * i].substr(21 + 9 * k, 9), r(9, "0")) << y;
        EXPECT_EQ(got[10 + 2 * i].substr(21 + 9 * k, 9), r(9, "-150")) << y;
    }
    // 100 percent yield at the 50 percent breakeven 3.60: 100 + 360 - 260 - 40.
    EXPECT_EQ(got[19].substr(111, 9), r(9, "160"));
    // The same cell less the 150 of other expenses: 160 - 150 = 10.
    EXPECT_EQ(got[20].substr(111, 9), r(9, "10"));
    EXPECT_EQ(got[31], rule(120));
    EXPECT_EQ(got[35], "Footnote.");
    widths_ok(got, 120);
}

// Table K's mirror image. These prices cover total expenses, so on the diagonal the lower number
// is 0 and the upper one is the 150 by which total exceeds direct.
TEST(BudtTableL, BottomNumberZeroOnTheDiagonal) {
    RunContext ctx = small_context();
    RunState st = py_state(ctx);
    DeviceFile dev;
    LinePrinter lp = printer_for(12);
    tlhead(ctx, st, dev, lp, budt_titleprt);
    const auto got = dev.lines();
    ASSERT_EQ(got.size(), 36u);
    EXPECT_EQ(got[0].substr(0, 11), "Table 7.L  ");
    EXPECT_NE(got[0].find("Breakeven price above total expenses and net returns"), std::string::npos);
    // B(100) = (450 - 40 + 40 - 100) / 100 = 3.50.
    EXPECT_EQ(got[5].substr(66, 9), "     3.50");
    for (int i = 0; i < 11; ++i) {
        const int k = (150 - (50 + 10 * i)) / 10;
        EXPECT_EQ(got[10 + 2 * i].substr(21 + 9 * k, 9), r(9, "0"));
        EXPECT_EQ(got[9 + 2 * i].substr(21 + 9 * k, 9), r(9, "150"));
    }
}

// Works on the calculation without printing. With no yield-dependent costs the sum to recover is
// the same at any yield, 300 - 100 of other income = 200, so the price is 200 / 100 = 2.00 at full
// yield and 200 / 50 = 4.00 at half.
TEST(BudtPriceYield, BreakevenHalvesWithDoubleYieldWithoutYieldCosts) {
    RunContext ctx = small_context();
    RunState st = py_state(ctx);
    st.idircy = 0;
    const PriceYield py = price_yield(st);
    EXPECT_DOUBLE_EQ(py.Q, 100);
    EXPECT_DOUBLE_EQ(py.S, 100);
    EXPECT_NEAR(py.breakeven(st.totdircst, 0, 50), 2 * py.breakeven(st.totdircst, 0, 100), 1e-12);
    EXPECT_NEAR(py.breakeven(st.totdircst, 0, 100), 2.0, 1e-12);
}

TEST(BudtPriceYield, NoQuantityPrintsOnlyTheMessageOnItsOwnPage) {
    struct Case {
        const char* name;
        // The three grid functions take the run state as const, so a plain function pointer fits
        // them all; printing a grid leaves the state as it was.
        void (*print)(const RunContext&, const RunState&, DeviceFile&, LinePrinter&, const TitleBlockFn&);
        const char* msg;
    };
    const Case cases[] = {
        {"I", tihead, " Net Returns could not be calculated because there is no product quantity specified."},
        {"K", tkhead, " Breakevens could not be calculated because there is no product quantity specified."},
        {"L", tlhead, " Breakevens could not be calculated because there is no product quantity specified."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunContext ctx = small_context();
        RunState st = py_state(ctx);
        // Overrides the 100 set by py_state. This has to come before printing, as it is what sends
        // all three tables down the message path.
        st.usage.set(UsageTable::products, 1, 0);
        DeviceFile dev;
        // One order number serves all three tables, since no title is printed here and the letter
        // does not appear.
        LinePrinter lp = printer_for(10);
        // Two budgets in a row without a quantity: each message on its own line.
        c.print(ctx, st, dev, lp, budt_titleprt);
        c.print(ctx, st, dev, lp, budt_titleprt);
        expect_lines({"", c.msg, "", c.msg}, dev.lines());
        // A budget without product lines at all.
        RunState none = small_state(ctx);
        DeviceFile dev2;
        // No product at all leads to the same message as a product with quantity 0, and must not
        // reach for a first product that is not there.
        c.print(ctx, none, dev2, lp, budt_titleprt);
        expect_lines({"", c.msg}, dev2.lines());
    }
}

} // namespace
