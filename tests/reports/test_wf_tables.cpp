// The four whole-farm tables against texts worked out by hand from their
// layouts, over a small input set and whole-farm totals set by hand: the
// title block, the item printers and their pictures, the sections that
// print only when not zero, the allocated cost items, the monthly table's
// running sum and the resources table's name orders, category lines and
// machine prices.
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/tempdir.h"
#include "generator/context.h"
#include "generator/runstate.h"
#include "reports/devicefile.h"
#include "reports/picture.h"
#include "reports/wf_run.h"
#include "reports/wf_tables.h"
#include "test_report_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <initializer_list>
#include <sstream>
#include <utility>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// --- expected lines ------------------------------------------------------------

using reptest::at;
using reptest::r;
// The width follows the table: 85 for table 1, 71 for table 2, 118 for table 3 and 78 for table 4.
std::string rule(int n) { return std::string(static_cast<std::size_t>(n), '_'); }

// Builds two rows for counting columns: the tens digit above each tenth column and the units digit
// below. The tens digit is taken modulo ten, so in table 3's 118 columns the mark of column 100
// reads 0, just as column 0 does.
std::string ruler(std::size_t width) {
    std::string a, b;
    for (std::size_t i = 0; i < width; ++i) {
        a += (i % 10 == 0) ? static_cast<char>('0' + (i / 10) % 10) : ' ';
        b += static_cast<char>('0' + i % 10);
    }
    return "        " + a + "\n        " + b;
}

// Compares line by line; reports the first differing line under a ruler.
void expect_text(const std::vector<std::string>& want, const DeviceFile& dev) {
    const auto got = dev.lines();
    // The longer side sets the count, so a missing or a surplus line at the end is a difference
    // too and shows as "<no line>".
    const std::size_t n = std::max(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "<no line>";
        const std::string g = i < got.size() ? got[i] : "<no line>";
        if (w != g) {
            ADD_FAILURE() << "first difference at line " << i << "\n"
                          << ruler(std::max(w.size(), g.size())) << "\n  want: [" << w << "]\n  got:  [" << g
                          << "]";
            // One inserted or lost line shifts those after it, so later differences would be
            // noise. The failure is not fatal: the calling test goes on with its other checks.
            return;
        }
    }
}

// --- the fixture -----------------------------------------------------------------

using Row = std::vector<std::pair<const char*, std::string>>;

// Appends one record, fills the named fields and returns the record number. Tests and the helpers
// of the fixture refer to records by that number, so the order of the add calls matters.
int add(Table& t, const Row& row, bool deleted = false) {
    const int rec = t.appendBlank();
    for (const auto& [field, value] : row) {
        const FieldDef& f = t.field(field);
        // Values are given as text and converted by the type in the schema: "4.50" goes into a
        // numeric field as 4.5. Other types get the text unchanged, blanks included, which is how
        // " bu " and "   3" reach the tables.
        if (f.type == 'N' || f.type == 'F')
            t.setNum(rec, field, numval(value));
        else
            t.setStr(rec, field, value);
    }
    // A deleted record keeps its number, so records added after it are counted on from it. Hay
    // stays product 3 although it is deleted.
    if (deleted)
        t.setDeleted(rec, true);
    return rec;
}

// Holds a small input set in a temporary directory, the context loaded from it and the run totals.
// Members are destroyed in reverse order, so dir, declared first, goes after the tables whose
// files lie in it.
struct Golden {
    fixture::TempDir dir;
    RunTables tables;
    RunContext ctx;
    RunState st;

    // The fields come from the program's own schema, so a field name used in an add call must
    // exist there under that name.
    std::shared_ptr<Table> make(const char* name) {
        return Table::create(dir / (std::string(name) + ".dbf"), schema_of(name).fields);
    }

    // Fills the tables, then loads the context. Several records exist to be left out or to sort
    // differently from their record order; changing one usually changes the expected text of more
    // than one test.
    Golden() {
        // clang-format off
        tables.param = make("param");
        // The location starts with its own comma because it is joined directly to a budget's
        // second title: "Irrigated" gives "Irrigated, Test County", an empty title gives ", Test
        // County". The blanks after the comment must not appear in the printed last line.
        add(*tables.param, {{"diefuel", "3.00"}, {"elec", "0.10"}, {"gas", "3.50"},
                            {"lpgas", "1.80"}, {"natgas", "12.00"}, {"stint", "8"},
                            {"itint", "8"}, {"location", ", Test County"},
                            {"comment", "Figures are estimates.   "}});
        tables.products = make("products");
        add(*tables.products, {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "4.50"}});
        // The blanks around the unit are there to be trimmed: the tables are expected to print
        // "bu" for Wheat just as for Corn.
        add(*tables.products, {{"name", "Wheat"}, {"unit", " bu "}, {"budprice", "6.00"}});
        // Deleted, yet table 4 still has to list it when it has a usage, between Corn and Wheat by
        // name.
        add(*tables.products, {{"name", "Hay"}, {"unit", "ton"}, {"budprice", "100"}}, true);
        tables.opincats = make("opincats");
        // The record numbers are the category indexes used later: 1 Seed, 2 Fertilizer, 3
        // Chemicals.
        for (const char* n : {"Seed", "Fertilizer", "Chemicals"}) add(*tables.opincats, {{"name", n}});
        tables.labor = make("labor");
        add(*tables.labor, {{"name", "Operator"}, {"unit", "hour"}, {"price", "15.00"}});
        add(*tables.labor, {{"name", "Family"}, {"unit", "hour"}, {"price", "10.00"}}, true);
        // Leased tractor: labour 15 x 1, fuel 3.00 x 5, repair 2000 x 10 % / 100,
        // lease 2000 / 100: 15 + 15 + 2 + 20 = 52.00 an hour.
        tables.tractors = make("tractors");
        add(*tables.tractors, {{"name", "Tractor B"}, {"size", "100"}, {"torpu", "1"},
                               {"ftcode", "DI"}, {"fcrate", "5"}, {"ltcode", "1"},
                               {"lmult", "1"}, {"oorl", "2"}, {"leaseamt", "2000"},
                               {"lrmrate", "10"}, {"leasetime", "100"}});
        // Sorts before Tractor B by name although it is record 2. It gets no usage below, so table
        // 4 leaves it out.
        add(*tables.tractors, {{"name", "Tractor A"}, {"size", "150"}, {"torpu", "1"},
                               {"oorl", "1"}});
        // Leased sprayer: labour 15, fuel 3.50 x 4, repair 1000 x 10 % / 200,
        // lease 1000 / 200: 15 + 14 + 0.50 + 5 = 34.50 an hour.
        tables.selfpros = make("selfpros");
        add(*tables.selfpros, {{"name", "Sprayer"}, {"size", " 60 ft"}, {"perfrate", "0.1"},
                               {"ftcode", "GA"}, {"fcrate", "4"}, {"ltcode", "1"},
                               {"lmult", "1"}, {"oorl", "2"}, {"leaseamt", "1000"},
                               {"lrmrate", "10"}, {"leasetime", "200"}});
        // Planter, its own column: labour 10.00 x 2 added laborers; with no
        // purchase price neither repair nor capital recovery: 20.00 an hour.
        tables.implmnts = make("implmnts");
        // tracnum 1 names Tractor B, but the expected price of the planter is its own 20.00; the
        // tractor's 52.00 an hour is not part of it.
        add(*tables.implmnts, {{"name", "Planter"}, {"size", "8 row"}, {"purprice", "0"},
                               {"perfrate", "0.2"}, {"tracnum", "1"}, {"tmult", "1"},
                               {"fmult", "1"}, {"ltcode", "2"}, {"addlab", "2"},
                               {"svrate", "0"}, {"rmrate", "50"}, {"uselife", "10"},
                               {"annuse", "100"}});
        tables.durinv = make("durinv");
        add(*tables.durinv, {{"name", "Pump"}, {"unit", "acin"}});
        tables.opinputs = make("opinputs");
        // Urea, Seed corn and Atrazine are numbered against the order of their categories, so
        // printing in record order would fail the test.
        add(*tables.opinputs, {{"name", "Urea"}, {"unit", "lb"}, {"price", "0.40"},
                               {"catnum", "2"}, {"category", "Fertilizer"}});
        add(*tables.opinputs, {{"name", "Seed corn"}, {"unit", "bag"}, {"price", "250"},
                               {"catnum", "1"}, {"category", "Seed"}});
        add(*tables.opinputs, {{"name", "Atrazine"}, {"unit", "lb"}, {"price", "5"},
                               {"catnum", "3"}, {"category", "Chemicals"}});
        // Category number 0 and no category text: the item sorts by its name alone and gets no
        // category line in table 4.
        add(*tables.opinputs, {{"name", "Insurance"}, {"unit", "acre"}, {"price", "20"},
                               {"catnum", "0"}});
        // Category number 99 lies beyond the three category records. The text "ZZ" still sorts the
        // item last, but no line "ZZ" is printed.
        add(*tables.opinputs, {{"name", "Potash"}, {"unit", "lb"}, {"price", "1"},
                               {"catnum", "99"}, {"category", "ZZ"}});
        tables.residual = make("residual");
        // Only two of these get a positive amount in totals(). Land rent is record 2 and Overhead
        // record 1, so the printed order shows sorting by name.
        for (const char* n : {"Overhead", "Land rent", "Admin", "Bad debt"})
            add(*tables.residual, {{"name", n}, {"calnum", "1"}});
        tables.abud = make("abud");
        // Budget 3 is added before budget 1 so that key order and record order differ. The ids are
        // right-aligned in four places, which lets a comparison of text order them like numbers.
        add(*tables.abud, {{"budid", "   3"}, {"title1", "Cow-calf  "}, {"title2", ""},
                           {"budunit", "head"}, {"acrebud", "2.5"}});
        add(*tables.abud, {{"budid", "   1"}, {"title1", "Corn"}, {"title2", "Irrigated"},
                           {"budunit", " acre "}, {"acrebud", "100"}});
        // This and the next three records must not be listed: zero, negative and blank units, and
        // a deleted budget that has 50 units.
        add(*tables.abud, {{"budid", "   2"}, {"title1", "Zero"}, {"acrebud", "0"}});
        add(*tables.abud, {{"budid", "   4"}, {"title1", "Negative"}, {"acrebud", "-3"}});
        add(*tables.abud, {{"budid", "   5"}, {"title1", "Blank"}, {"acrebud", ""}});
        add(*tables.abud, {{"budid", "   6"}, {"title1", "Deleted"}, {"acrebud", "50"}}, true);
        // clang-format on
        ctx = RunContext::load(tables);
        // Comes after the load because it takes the context as input. A test that changes a table
        // afterwards loads a new context of its own instead of using ctx.
        size_run(st, ctx);
    }

    // Whole-farm totals of a plan, worked out so that every total is the sum
    // of its column.
    void totals() {
        // The first index is a slot of the products sold, and the value in wf_cprodnum is the
        // product's record number. Here both are 1 for Corn and 2 for Wheat.
        st.wf_cprodnum[1] = 1;
        st.wf_cprodquan[1] = 18000;
        st.wf_cprodamnt[1] = 81000;
        st.wf_cprodnum[2] = 2;
        st.wf_cprodquan[2] = 2000;
        st.wf_cprodamnt[2] = 12000;
        // 81,000 for Corn and 12,000 for Wheat.
        st.wf_totincome = 93000;
        st.wf_ditemamnt[1] = 7500;
        st.wf_ditemamnt[3] = 1250;
        st.wf_labor_cst = 2208;
        // Table 2 gets the hourly price from these two figures: 400 / 50 = 8.00.
        st.wf_unallab = 50;
        st.wf_unallabcst = 400;
        // Quantity and cost agree with the prices in param: 1000 x 3.00 = 3000 for diesel, 100 x
        // 1.80 = 180 for LP gas and 10 x 12.00 = 120 for natural gas.
        st.wf_digal = 1000;
        st.wf_dicst = 3000;
        st.wf_lpcuft = 100;
        st.wf_lpcst = 180;
        st.wf_ngcuft = 10;
        st.wf_ngcst = 120;
        st.wf_totleasecst = 2500;
        st.wf_totrmcst = 1500;
        st.wf_totintcst = 342;
        // The sum of the direct figures above: 7500 + 1250 + 2208 + 400 + 3000 + 180 + 120 + 2500
        // + 1500 + 342. Changing one of them means changing this total and the one two lines
        // below.
        st.wf_totdircst = 19000;
        st.wf_totfixcst = 6000;
        st.wf_tottotcst = 25000;
        // Residual items: Overhead 1200, Land rent 5000, Admin 0, Bad debt -100.
        st.usage.set(UsageTable::residual, 1, 1200);
        st.usage.set(UsageTable::residual, 2, 5000);
        // A negative item is neither listed nor subtracted: the residual return is 68,000 - 5,000
        // - 1,200 = 61,800, where counting it would give 61,900.
        st.usage.set(UsageTable::residual, 4, -100);
    }

    // Sets the monthly figures of table 3. Months run from 1 to 12, and wf_catcst takes the month
    // first, then the category record.
    void flows() {
        // Table 3 prints a category line when the category has a whole-farm amount, so these two
        // are needed besides the monthly costs.
        st.wf_ditemamnt[1] = 7500;
        st.wf_ditemamnt[3] = 1250;
        st.wf_income[3] = 12000;
        st.wf_income[10] = 81000;
        st.wf_catcst[5][1] = 7500;
        st.wf_catcst[6][3] = 1250;
        st.wf_catcst[7][2] = 999; // Fertilizer: no whole-farm amount, so no line
        st.wf_lbcst[4] = 1000;
        st.wf_lbcst[5] = 1208;
        st.wf_leasecst[5] = 2500;
        st.wf_flcst[4] = 1500;
        st.wf_flcst[10] = 1800;
        st.wf_rmcst[10] = 1500;
        st.wf_intop[12] = 342;
        // The monthly totals are set by hand and have to match the costs above: April 1000 + 1500
        // = 2500, May 7500 + 1208 + 2500 = 11208, October 1800 + 1500 = 3300. July stays 0 because
        // its 999 has no line.
        st.wf_drcst[4] = 2500;
        st.wf_drcst[5] = 11208;
        st.wf_drcst[6] = 1250;
        st.wf_drcst[10] = 3300;
        st.wf_drcst[12] = 342;
    }

    // Usage is set by record number, and records left at zero are not printed. Table 4 multiplies
    // these figures by the price, for example 80 hours x 52.00 = 4,160 for Tractor B.
    void usage() {
        using U = UsageTable;
        st.usage.set(U::products, 1, 18000);
        st.usage.set(U::products, 2, 2000);
        // Negative on a deleted product: the test for printing is "not zero", so Hay appears with
        // -5.00 and -500.
        st.usage.set(U::products, 3, -5);
        st.usage.set(U::tractors, 1, 80);
        st.usage.set(U::selfpros, 1, 10);
        st.usage.set(U::implmnts, 1, 40);
        st.usage.set(U::durinv, 1, 12.5);
        // 120.5 x 15.00 is 1,807.50, an exact half dollar that has to print as 1,808.
        st.usage.set(U::labor, 1, 120.5);
        st.usage.set(U::labor, 2, 40);
        st.usage.set(U::opinputs, 1, 5000);
        st.usage.set(U::opinputs, 2, 30);
        st.usage.set(U::opinputs, 4, 2);
        st.usage.set(U::opinputs, 5, 3);
    }

    // Gives a printer with the order number for the title and the closing comment taken from st.
    // Tables 2 and 3 print that comment below their last rule; tables 1 and 4 end with the rule.
    LinePrinter lp(int wftn) {
        LinePrinter p;
        p.wftn = wftn;
        p.comatend = st.comatend;
        return p;
    }
};

// A line of table 2's two item printers.
std::string exp_line(const std::string& item, const std::string& unit, const std::string& price,
                     const std::string& qty, const std::string& amount) {
    // Price and quantity end at the same columns as in exp1_line; only their left edges differ.
    // The two helpers therefore give the same text for short figures and part ways when a figure
    // needs the wider field.
    return at({{2, item}, {25, unit}, {32, r(11, price)}, {47, r(11, qty)}, {60, r(11, amount)}});
}
std::string exp1_line(const std::string& item, const std::string& unit, const std::string& price,
                      const std::string& qty, const std::string& amount) {
    // The price has 8 places and the quantity 13, against 11 and 11 in exp_line. "2208.00" without
    // a comma is the labor cost as it appears in this narrower price field.
    return at({{2, item}, {25, unit}, {35, r(8, price)}, {45, r(13, qty)}, {60, r(11, amount)}});
}
std::string total(const std::string& text, const std::string& amount) {
    return at({{0, text}, {60, r(11, amount)}});
}
// Eleven dashes, the width of the amount column. The sum test also compares with this line to find
// where a section ends.
const std::string dash = at({{60, "-----------"}});

// --- table 1 -------------------------------------------------------------------

TEST(WfTable1, BudgetsWithUnitsInKeyOrder) {
    // Budget 1 is record 2 and must come first. A budget takes two lines and a blank one, and the
    // second line is printed even when title2 is empty, because the location is added to it.
    Golden g;
    DeviceFile dev;
    LinePrinter lp = g.lp(1);
    wftchead(dev, lp, g.ctx);
    // clang-format off
    expect_text({"Table 1.  Budgets and units in farm plan",
                 rule(85),
                 "BUDGET# UNIT    # UNITS      TITLE",
                 rule(85),
                 "",
                 at({{1, "   1"}, {8, "acre"}, {16, "  100.0"}, {28, "Corn"}}),
                 at({{28, "Irrigated, Test County"}}),
                 "",
                 at({{1, "   3"}, {8, "head"}, {16, "    2.5"}, {28, "Cow-calf"}}),
                 at({{28, ", Test County"}}),
                 "",
                 rule(85)},
                dev);
    // clang-format on
    EXPECT_EQ(lp.x, 12);
}

TEST(WfTable1, EmptyPlanKeepsHeadingsAndRules) {
    Golden g;
    for (int rec = 1; rec <= g.tables.abud->recCount(); ++rec)
        g.tables.abud->setStr(rec, "acrebud", "0");
    // The context of the fixture was loaded before the units were set to zero, so the changed
    // table needs a fresh one.
    const RunContext ctx = RunContext::load(g.tables);
    DeviceFile dev;
    // Order number 12 on table 1: the number in the title is the user's choice, not the number of
    // the table.
    LinePrinter lp = g.lp(12);
    wftchead(dev, lp, ctx);
    expect_text({"Table 12.  Budgets and units in farm plan", rule(85), "BUDGET# UNIT    # UNITS      TITLE",
                 rule(85), "", rule(85)},
                dev);
}

// --- title block ---------------------------------------------------------------

TEST(WfTitle, OrderNumberThenPointTwoBlanksAndTitle) {
    struct Case {
        int wftn;
        const char* line;
    };
    // One, two and three digits: the number is not padded, so the title moves right with its
    // length.
    for (const Case& c : {Case{3, "Table 3.  T"}, Case{12, "Table 12.  T"}, Case{101, "Table 101.  T"}}) {
        DeviceFile dev;
        LinePrinter lp;
        lp.wftn = c.wftn;
        lp.t2 = "T";
        // ts is the length of the rule under the title, here five underscores.
        lp.ts = 5;
        titwfprt(dev, lp);
        EXPECT_EQ(dev.line(0), c.line);
        EXPECT_EQ(dev.line(1), "_____");
        // Title and rule take rows 0 and 1, which leaves x at the next free row for the column
        // headings.
        EXPECT_EQ(lp.x, 2);
    }
}

// --- table 2 -------------------------------------------------------------------

TEST(WfTable2, SummaryOfCostsAndReturns) {
    // Covers the lines that have to be missing as well: Fertilizer, electricity, gasoline and
    // Admin are zero, and Bad debt is negative.
    Golden g;
    g.totals();
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    // clang-format off
    expect_text(
        {"Table 2.  Summary of estimated costs and returns for the whole farm",
         rule(71),
         "ITEM                     UNIT         PRICE       QUANTITY       AMOUNT",
         rule(71),
         "                                     dollars                    dollars",
         "INCOME",
         exp1_line("Corn", "bu", "4.50", "18,000.0", "81,000"),
         exp1_line("Wheat", "bu", "6.00", "2,000.0", "12,000"),
         dash,
         total("TOTAL INCOME", "93,000"),
         "",
         "DIRECT EXPENSES",
         exp_line("Seed", "farm", "7,500", "1", "7,500"),
         exp_line("Chemicals", "farm", "1,250", "1", "1,250"),
         exp1_line("LABOR", "farm", "2208.00", "1.0", "2,208"),
         exp1_line("UNALLOCATED LABOR", "hour", "8.00", "50.0", "400"),
         exp1_line("DIESEL FUEL", "gal", "3.00", "1,000.0", "3,000"),
         exp1_line("LP GAS", "gal", "1.80", "100.0", "180"),
         exp1_line("NATURAL GAS", "Mcf", "12.00", "10.0", "120"),
         exp1_line("LEASE", "farm", "1.00", "2,500.0", "2,500"),
         exp_line("REPAIR & MAINTENANCE", "farm", "1,500", "1", "1,500"),
         exp_line("INTEREST ON OP. CAP.", "farm", "342", "1", "342"),
         dash,
         total("TOTAL DIRECT EXPENSES", "19,000"),
         total("RETURNS ABOVE DIRECT EXPENSES", "74,000"),
         "",
         total("TOTAL FIXED EXPENSES", "6,000"),
         dash,
         total("TOTAL SPECIFIED EXPENSES", "25,000"),
         total("RETURNS ABOVE TOTAL SPECIFIED EXPENSES", "68,000"),
         "",
         "ALLOCATED COST ITEMS",
         at({{2, "Land rent"}, {25, "Farm"}, {32, r(11, "5,000")}, {48, r(10, "1.00")}, {60, r(11, "5,000")}}),
         at({{2, "Overhead"}, {25, "Farm"}, {32, r(11, "1,200")}, {48, r(10, "1.00")}, {60, r(11, "1,200")}}),
         dash,
         total("RESIDUAL RETURNS", "61,800"),
         rule(71),
         "Figures are estimates."},
        dev);
    // clang-format on
}

// Reads the figure at column 60 of a printed line as a number.
double amount_of(const std::string& line) {
    // The amount field ends at column 71, so a shorter line has no amount and counts as 0. The
    // check also keeps substr from throwing on a line shorter than 60 characters.
    if (line.size() < 71)
        return 0;
    std::string s;
    for (char ch : line.substr(60, 11))
        if (ch != ',' && ch != ' ')
            s += ch;
    return numval(s);
}

// Adds the figures as printed, not those in st. The plan uses whole dollars, so rounding cannot
// separate a column from its total and the comparisons can be exact.
TEST(WfTable2, EveryTotalIsTheSumOfItsPrintedColumn) {
    Golden g;
    g.totals();
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    // Sections run from their heading to the dashes; the total follows.
    auto section_sum = [&](const std::string& head) {
        // The heading must match the whole line, otherwise "DIRECT EXPENSES" could also be found
        // inside a total line.
        std::size_t i = 0;
        while (i < lines.size() && lines[i] != head)
            ++i;
        double sum = 0;
        // Steps past the heading first, then adds up to the dashes. If the heading is missing, i
        // is already past the end and the loop does not run.
        for (++i; i < lines.size() && lines[i] != dash; ++i)
            sum += amount_of(lines[i]);
        // This check does not stop the test, so the return below tests the index again and gives
        // -1 in place of a total that is not there.
        EXPECT_LT(i + 1, lines.size());
        return std::make_pair(sum, i + 1 < lines.size() ? amount_of(lines[i + 1]) : -1.0);
    };
    const auto [inc, inctot] = section_sum("INCOME");
    EXPECT_EQ(inc, inctot);
    const auto [dir, dirtot] = section_sum("DIRECT EXPENSES");
    EXPECT_EQ(dir, dirtot);
    const auto [res, resret] = section_sum("ALLOCATED COST ITEMS");
    // The line after these dashes is what remains, not a sum: 68,000 less the listed 6,200 is
    // 61,800.
    EXPECT_EQ(68000 - res, resret);
    for (const auto& l : lines)
        EXPECT_LE(l.size(), 71u) << l;
}

// Returns whose exact value is a half dollar: income 33,554,432.16 less
// direct expenses 33,554,431.66 is 0.50, which prints 1. The two doubles lie
// on both sides of 2^25 and are held with different errors, so their plain
// difference is 0.4999999962747097; the tables take it in exact cents.
TEST(WfTable2, ReturnsAreTakenInExactCents) {
    Golden g;
    g.st.wf_totincome = 33554432.16;
    g.st.wf_totdircst = 33554431.66;
    g.st.wf_tottotcst = 33554430.66; // returns above total: 1.50
    // Makes sure the figures still show the problem: if the plain differences were not below the
    // half, rounding them would give the right answer too and the test would prove nothing.
    ASSERT_LT(g.st.wf_totincome - g.st.wf_totdircst, 0.5);
    ASSERT_LT(g.st.wf_totincome - g.st.wf_tottotcst, 1.5);
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    // Finds the first line that begins with the text. A missing line gives an empty string, which
    // then fails the comparison.
    auto line = [&](const char* text) {
        for (const auto& l : lines)
            if (l.rfind(text, 0) == 0)
                return l;
        return std::string();
    };
    EXPECT_EQ(line("RETURNS ABOVE DIRECT EXPENSES"), total("RETURNS ABOVE DIRECT EXPENSES", "1"));
    EXPECT_EQ(line("RETURNS ABOVE TOTAL SPECIFIED EXPENSES"),
              total("RETURNS ABOVE TOTAL SPECIFIED EXPENSES", "2"));
}

// INCOME and DIRECT EXPENSES keep their headings and zero totals, while the allocated cost items
// go as a block: heading, dashes, residual return and the blank line before them.
TEST(WfTable2, EmptyPlanPrintsHeadingsAndZeroTotalsOnly) {
    Golden g; // nothing accumulated
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    expect_text({"Table 2.  Summary of estimated costs and returns for the whole farm",
                 rule(71),
                 "ITEM                     UNIT         PRICE       QUANTITY       AMOUNT",
                 rule(71),
                 "                                     dollars                    dollars",
                 "INCOME",
                 dash,
                 total("TOTAL INCOME", "0"),
                 "",
                 "DIRECT EXPENSES",
                 dash,
                 total("TOTAL DIRECT EXPENSES", "0"),
                 total("RETURNS ABOVE DIRECT EXPENSES", "0"),
                 "",
                 total("TOTAL FIXED EXPENSES", "0"),
                 dash,
                 total("TOTAL SPECIFIED EXPENSES", "0"),
                 total("RETURNS ABOVE TOTAL SPECIFIED EXPENSES", "0"),
                 rule(71),
                 "Figures are estimates."},
                dev);
}

TEST(WfTable2, UnallocatedCostWithoutHoursIsPricedAtZero) {
    Golden g;
    g.st.wf_unallabcst = 40;
    // The price is cost divided by hours, so zero hours must not be divided by. The line still
    // prints because its cost is not zero.
    g.st.wf_unallab = 0;
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    // Without income items, row 9 is the heading DIRECT EXPENSES and row 10 the first expense
    // line.
    EXPECT_EQ(dev.line(10), exp1_line("UNALLOCATED LABOR", "hour", "0.00", "0.0", "40"));
}

// A category in the last record would be lost by a loop that stops one short. The two energy lines
// take their prices from param: 500 x 0.10 = 50 and 20 x 3.50 = 70.
TEST(WfTable2, LastCategoryAndElectricityAndGasoline) {
    Golden g;
    g.st.wf_ditemamnt[3] = 10; // the last category record
    g.st.wf_elkwh = 500;
    g.st.wf_elcst = 50;
    g.st.wf_gagal = 20;
    g.st.wf_gacst = 70;
    DeviceFile dev;
    LinePrinter lp = g.lp(2);
    wftahead(dev, lp, g.ctx, g.st);
    EXPECT_EQ(dev.line(10), exp_line("Chemicals", "farm", "10", "1", "10"));
    EXPECT_EQ(dev.line(11), exp1_line("ELECTRICITY", "kWh", "0.10", "500.0", "50"));
    EXPECT_EQ(dev.line(12), exp1_line("GASOLINE", "gal", "3.50", "20.0", "70"));
    EXPECT_EQ(dev.line(13), dash);
}

// --- table 3 -------------------------------------------------------------------

std::string months(int col, const std::string& text, std::initializer_list<const char*> v) {
    std::string s = at({{col, text}});
    // Label and indent may take 22 places at most, since the subtraction is unsigned and would
    // wrap. "REPAIR & MAINTENANCE" at column 2 fills them exactly.
    s.append(22 - s.size(), ' ');
    // Twelve fields of eight places bring the line to 22 + 96 = 118, the width of the rule. Month
    // m starts at column 22 + 8 x (m - 1), so October starts at 94.
    for (const char* f : v)
        s += r(8, f);
    return s;
}

TEST(WfTable3, MonthlyFlowsAndNetIncomeToDate) {
    Golden g;
    g.flows();
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    // Besides printing, this stores the running net income in st.wf_nitd, which the last check of
    // the test reads.
    wftbhead(dev, lp, g.ctx, g.st);
    // clang-format off
    const std::string heads =
        at({{0, "ITEM"}, {27, "Jan"}, {35, "Feb"}, {43, "Mar"}, {51, "Apr"}, {59, "May"},
            {67, "Jun"}, {75, "Jul"}, {83, "Aug"}, {91, "Sep"}, {99, "Oct"}, {107, "Nov"},
            {115, "Dec"}});
    // To date, the months run 12000, 12000 - 2500 = 9500, then -1708 and -2958 until October adds
    // 77700 for 74742; December's 342 leaves 74400. Months without flows repeat the figure before
    // them.
    expect_text(
        {"Table 3.  Estimated monthly income and direct expense flows for the whole farm",
         rule(118),
         heads,
         rule(118),
         std::string(23, ' ') + std::string(44, '-') + "dollars" + std::string(44, '-'),
         "",
         months(0, "TOTAL INCOME", {"0", "0", "12000", "0", "0", "0", "0", "0", "0", "81000", "0", "0"}),
         "",
         "DIRECT EXPENSES",
         months(2, "Seed", {"0", "0", "0", "0", "7500", "0", "0", "0", "0", "0", "0", "0"}),
         months(2, "Chemicals", {"0", "0", "0", "0", "0", "1250", "0", "0", "0", "0", "0", "0"}),
         months(2, "LABOR", {"0", "0", "0", "1000", "1208", "0", "0", "0", "0", "0", "0", "0"}),
         months(2, "LEASE", {"0", "0", "0", "0", "2500", "0", "0", "0", "0", "0", "0", "0"}),
         months(2, "FUEL", {"0", "0", "0", "1500", "0", "0", "0", "0", "0", "1800", "0", "0"}),
         months(2, "REPAIR & MAINTENANCE", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1500", "0", "0"}),
         months(2, "INTEREST ON OP. CAP.", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "342"}),
         "                       ------- ------- ------- ------- ------- ------- ------- ------- "
         "------- ------- ------- -------",
         months(0, "TOTAL DIRECT EXPENSES", {"0", "0", "0", "2500", "11208", "1250", "0", "0", "0", "3300", "0", "342"}),
         "",
         "NET INCOME ABOVE",
         months(0, "DIRECT EXPENSES", {"0", "0", "12000", "-2500", "-11208", "-1250", "0", "0", "0", "77700", "0", "-342"}),
         "",
         "NET INCOME ABOVE DIRECT",
         months(0, "EXPENSES TO DATE", {"0", "0", "12000", "9500", "-1708", "-2958", "-2958", "-2958", "-2958", "74742", "74742", "74400"}),
         rule(118),
         "Figures are estimates."},
        dev);
    // clang-format on
    EXPECT_EQ(g.st.wf_nitd[12], 74400);
}

TEST(WfTable3, EveryMonthTotalIsTheSumOfItsColumn) {
    Golden g;
    g.flows();
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    wftbhead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    // d counts from 0 here because it is used for column positions, while the arrays in st count
    // months from 1.
    for (int d = 0; d < 12; ++d) {
        double sum = 0;
        // Rows 9 to 15 are the seven expense lines this plan prints, row 16 holds the dashes and
        // row 17 the total. Another expense line in flows() would move these rows.
        for (int i = 9; i <= 15; ++i)
            sum += numval(lines[i].substr(22 + 8 * d, 8));
        EXPECT_EQ(sum, numval(lines[17].substr(22 + 8 * d, 8))) << "month " << d + 1;
    }
    for (const auto& l : lines)
        EXPECT_LE(l.size(), 118u);
}

// A large farm's months fill the eight places of their columns. A month
// column has no separators or decimals to give up, so a figure that fits
// its eight places prints its digits there, also right after a full month;
// only a figure too wide for the eight places shows asterisks, which still
// give up a place to stay apart from a full month before them.
TEST(WfTable3, MonthFiguresThatFitTheirPlacesPrintTheirDigits) {
    Golden g;
    g.st.wf_income[1] = 12345678;
    g.st.wf_income[2] = 23456789;
    g.st.wf_income[3] = 3456789;
    // With its sign this figure takes all eight places, as 98765432 does.
    g.st.wf_income[4] = -1234567;
    g.st.wf_income[5] = 98765432;
    g.st.wf_income[6] = 1234567;
    g.st.wf_income[7] = 123456789;  // does not fit
    g.st.wf_income[8] = 99999999.5; // rounds to nine digits: does not fit
    // Rounds down to 99999999 and still fits; a cent more would make it nine digits.
    g.st.wf_income[9] = 99999999.49;
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    wftbhead(dev, lp, g.ctx, g.st);
    EXPECT_EQ(dev.line(6), months(0, "TOTAL INCOME",
                                  {"12345678", "23456789", "3456789", "-1234567", "98765432", "1234567",
                                   "*******", "*******", "99999999", "0", "0", "0"}));
}

// The months of a large plan: a full August before an eight-digit
// September, February's direct expenses of 10,126,860 and a net income of
// -1,587,512 in March after a full February. Every figure reads in its own
// columns, and the net income to date adds the months in exact cents.
TEST(WfTable3, LargeMonthsAfterFullMonthsReadInFull) {
    // The cents are chosen so that adding printed dollars gives a different result: -2714372 +
    // 12345678 is 9631306, but the exact sum to August is 9631306.50 and prints 9631307.
    Golden g;
    g.st.wf_income[2] = 9000000;
    g.st.wf_income[8] = 12345678.25;
    g.st.wf_income[9] = 26693358.49;
    g.st.wf_income[10] = 21598681.50;
    g.st.wf_income[11] = 27869682.50;
    g.st.wf_drcst[2] = 10126860.25;
    // Half a dollar of loss rounds away from zero: net income of -1587511.50 prints as -1587512.
    g.st.wf_drcst[3] = 1587511.50;
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    wftbhead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    // Returns an iterator, because the position of the line is needed further on to reach the rows
    // below it.
    const auto starts = [&](const char* text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    };
    const auto income = starts("TOTAL INCOME");
    // Has to stop the test: the next check dereferences the iterator.
    ASSERT_NE(income, lines.end());
    EXPECT_EQ(*income, months(0, "TOTAL INCOME",
                              {"0", "9000000", "0", "0", "0", "0", "0", "12345678", "26693358", "21598682",
                               "27869683", "0"}));
    const auto direct = starts("TOTAL DIRECT EXPENSES");
    ASSERT_NE(direct, lines.end());
    EXPECT_EQ(*direct, months(0, "TOTAL DIRECT EXPENSES",
                              {"0", "10126860", "1587512", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    // NET INCOME ABOVE / DIRECT EXPENSES, then the running sum.
    const std::size_t net = static_cast<std::size_t>(direct - lines.begin()) + 3;
    // Covers both rows read below, net and net + 3.
    ASSERT_LT(net + 3, lines.size());
    EXPECT_EQ(lines[net], months(0, "DIRECT EXPENSES",
                                 {"0", "-1126860", "-1587512", "0", "0", "0", "0", "12345678", "26693358",
                                  "21598682", "27869683", "0"}));
    EXPECT_EQ(lines[net + 3],
              months(0, "EXPENSES TO DATE",
                     {"0", "-1126860", "-2714372", "-2714372", "-2714372", "-2714372", "-2714372", "9631307",
                      "36324665", "57923346", "85793029", "85793029"}));
}

// A month whose income and direct expenses differ by half a dollar (the
// pair of table 2's returns): its net income and the net income to date
// are taken in exact cents.
TEST(WfTable3, NetIncomeIsTakenInExactCents) {
    Golden g;
    g.st.wf_income[4] = 33554432.16;
    g.st.wf_drcst[4] = 33554431.66;
    // Puts the running sum at -0.50 from May on, so a negative half is checked as well and prints
    // -1.
    g.st.wf_drcst[5] = 1.00;
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    wftbhead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    std::size_t direct = 0;
    while (direct < lines.size() && lines[direct].rfind("TOTAL DIRECT EXPENSES", 0) != 0)
        ++direct;
    // Three rows below the total is the net income and six rows below the net income to date. A
    // missing total line ends the test here instead of reading past the end.
    ASSERT_LT(direct + 6, lines.size());
    EXPECT_EQ(lines[direct + 3],
              months(0, "DIRECT EXPENSES", {"0", "0", "0", "1", "-1", "0", "0", "0", "0", "0", "0", "0"}));
    // 0.50, then -0.50 to date.
    EXPECT_EQ(lines[direct + 6],
              months(0, "EXPENSES TO DATE",
                     {"0", "0", "0", "1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
}

// Labor, lease, fuel, repair and interest print even when they are zero, unlike table 2, which
// drops zero lines. Only the category lines depend on an amount.
TEST(WfTable3, EmptyPlanKeepsTheFiveExpenseLines) {
    Golden g;
    DeviceFile dev;
    LinePrinter lp = g.lp(3);
    wftbhead(dev, lp, g.ctx, g.st);
    const auto lines = dev.lines();
    // Nine rows up to the heading DIRECT EXPENSES, five expense lines and ten rows from the dashes
    // to the closing comment.
    ASSERT_EQ(lines.size(), 24u);
    const std::initializer_list<const char*> z = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    EXPECT_EQ(lines[9], months(2, "LABOR", z));
    EXPECT_EQ(lines[13], months(2, "INTEREST ON OP. CAP.", z));
    EXPECT_EQ(lines[21], months(0, "EXPENSES TO DATE", z));
}

// --- table 4 -------------------------------------------------------------------

std::string use_line(const std::string& name, const std::string& size, const std::string& unit,
                     const std::string& use, const std::string& price, const std::string& amount) {
    // Use, price and amount adjoin without a gap and end at column 78. A figure that fills its
    // field touches the one before it.
    return at({{2, name}, {25, size}, {38, unit}, {47, r(10, use)}, {57, r(10, price)}, {67, r(11, amount)}});
}

// Sections list used records by name, deleted ones included: Hay, and Family before Operator.
// Atrazine has no usage, so the line "Chemicals" is missing too.
TEST(WfTable4, ResourcesUsedInNameOrder) {
    Golden g;
    g.usage();
    DeviceFile dev;
    LinePrinter lp = g.lp(4);
    // Machine prices are not stored in the tables; they are worked out from the machine's fields,
    // as the sums beside the records in the fixture show. The pump has no price, so its line reads
    // N/A twice.
    wftdhead(dev, lp, g.ctx, g.st);
    // Insurance follows Urea without a line of its own because its key is just its name, which
    // falls between FERTILIZER and SEED. Potash likewise follows Seed corn directly.
    expect_text({"Table 4.  Resources used in farm plan",
                 rule(78),
                 "ITEM NAME                SIZE         UNIT            USE     PRICE     AMOUNT",
                 rule(78),
                 "",
                 "Products:",
                 use_line("Corn", "", "bu", "18,000.00", "4.50", "81,000"),
                 use_line("Hay", "", "ton", "-5.00", "100.00", "-500"),
                 use_line("Wheat", "", "bu", "2,000.00", "6.00", "12,000"),
                 "",
                 "Tractors/Harvesters:",
                 use_line("Tractor B", "100", "hour", "80.00", "52.00", "4,160"),
                 "",
                 "Self-Propelled Machines:",
                 use_line("Sprayer", "60 ft", "hour", "10.00", "34.50", "345"),
                 "",
                 "Implements:",
                 use_line("Planter", "8 row", "hour", "40.00", "20.00", "800"),
                 "",
                 "Single Durable Inputs:",
                 at({{2, "Pump"}, {38, "acin"}, {47, r(10, "12.50")}, {63, "N/A"}, {74, "N/A"}}),
                 "",
                 "Labor:",
                 use_line("Family", "", "hour", "40.00", "10.00", "400"),
                 use_line("Operator", "", "hour", "120.50", "15.00", "1,808"),
                 "",
                 "Operating Inputs:",
                 "Fertilizer",
                 use_line("Urea", "", "lb", "5,000.00", "0.40", "2,000"),
                 use_line("Insurance", "", "acre", "2.00", "20.00", "40"),
                 "Seed",
                 use_line("Seed corn", "", "bag", "30.00", "250.00", "7,500"),
                 use_line("Potash", "", "lb", "3.00", "1.00", "3"),
                 rule(78)},
                dev);
}

// Ten budgets of 479,970.7 bu of corn at 4.50, 2,159,868.15 each: the plan
// sells 4,799,707 bu for 21,598,681.50. Table 2 prints the summed amount
// (held as 21598681.499999996), table 4 the summed quantity times the price
// (held as 21598681.500000004); both must read 21,598,682.
TEST(WfTables, TheSameAmountPrintsTheSameInTablesTwoAndFour) {
    Golden g;
    double quantity = 0, amount = 0;
    // The addition is repeated on purpose: the small errors that build up over ten steps are what
    // put the two figures on different sides of the half dollar.
    for (int b = 0; b < 10; ++b) {
        quantity += 479970.7;
        amount += 2159868.15;
    }
    // Both conditions must hold for the test to mean something. Rounded as they are, the amount
    // would give 21,598,681 and the product 21,598,682.
    ASSERT_LT(amount, 21598681.5);
    ASSERT_GT(quantity * 4.5, 21598681.5);
    g.st.wf_cprodnum[1] = 1;
    g.st.wf_cprodquan[1] = quantity;
    g.st.wf_cprodamnt[1] = amount;
    g.st.wf_totincome = amount;
    // Table 4 reads the quantity from the usage, table 2 from wf_cprodquan, so both have to be
    // set.
    g.st.usage.set(UsageTable::products, 1, quantity);

    DeviceFile two, four;
    // Each table needs its own printer, since printing moves the row in x forward.
    LinePrinter lp2 = g.lp(2), lp4 = g.lp(4);
    wftahead(two, lp2, g.ctx, g.st);
    wftdhead(four, lp4, g.ctx, g.st);
    EXPECT_EQ(two.line(6), exp1_line("Corn", "bu", "4.50", "4,799,707.0", "21,598,682"));
    EXPECT_EQ(two.line(7), dash);
    EXPECT_EQ(two.line(8), total("TOTAL INCOME", "21,598,682"));
    // "4,799,707.00" needs twelve places and the field has ten, so the commas are left out. In
    // table 2 the quantity has thirteen places and one decimal and keeps them.
    EXPECT_EQ(four.line(6), use_line("Corn", "", "bu", "4799707.00", "4.50", "21,598,682"));
}

// Section titles print without any usage, with a blank line between sections but none after the
// last one.
TEST(WfTable4, EmptyPlanShowsTheSevenSectionTitles) {
    Golden g;
    DeviceFile dev;
    LinePrinter lp = g.lp(4);
    wftdhead(dev, lp, g.ctx, g.st);
    expect_text({"Table 4.  Resources used in farm plan", rule(78),
                 "ITEM NAME                SIZE         UNIT            USE     PRICE     AMOUNT", rule(78),
                 "", "Products:", "", "Tractors/Harvesters:", "", "Self-Propelled Machines:", "",
                 "Implements:", "", "Single Durable Inputs:", "", "Labor:", "",
                 "Operating Inputs:", rule(78)},
                dev);
}

TEST(WfNameOrder, OperatingInputsByTrimmedCategoryThenName) {
    // The key is the trimmed category joined to the name without a separator, in capitals. "SEE" +
    // "DOT" gives SEEDOT, which sorts just before SEEDSEED CORN because O comes before S.
    Golden g;
    // A category "SEE" interleaves with "SEED" by the joined key.
    add(*g.tables.opinputs, {{"name", "Dot"}, {"catnum", "1"}, {"category", "  See"}});
    const RunContext ctx = RunContext::load(g.tables);
    // Keys: FERTILIZERUREA, INSURANCE, CHEMICALSATRAZINE, SEEDOT, SEEDSEED CORN, ZZPOTASH.
    EXPECT_EQ(wf_name_order(ctx, WfList::opinputs), (std::vector<int>{3, 1, 4, 6, 2, 5}));
    // The order includes deleted records, here Family, and unused ones such as Tractor A. It is
    // made from the context alone; leaving out unused records is the printer's task.
    EXPECT_EQ(wf_name_order(ctx, WfList::labor), (std::vector<int>{2, 1}));
    EXPECT_EQ(wf_name_order(ctx, WfList::tractors), (std::vector<int>{2, 1}));
}

// --- prtwfout ---------------------------------------------------------------------

struct RecordingSink : TextSink {
    // Held by reference, so the device must outlive the sink. The tests pass the same device to
    // the printer.
    DeviceFile& dev;
    std::vector<std::string> loads;
    explicit RecordingSink(DeviceFile& d) : dev(d) {}
    void clear() override { dev.clear(); }
    void say(int r, int c, std::string_view t) override { dev.say(r, c, t); }
    void newPage() override { dev.newPage(); }
    // Records the name and loads nothing, so a test can see which table was asked for and how
    // often.
    void load(const std::string& t) override { loads.push_back(t); }
};

TEST(WfPrtwfout, PrintsRowsTwoToFourInOrderAndLoadsOnce) {
    Golden g;
    DeviceFile dev;
    RecordingSink sink(dev);
    // A positive order number chooses a row, and tabwfcf is left unset, so rows 2 and 4 are
    // printed and row 3 is not.
    WfTabs tabs;
    tabs.tabwflst = 1; // table 1 is never printed after a run
    tabs.tabwfis = 9;
    tabs.tabwfru = 3;
    WfPrinter pr(dev, sink, tabs);
    // Rows print in their own order, not by order number: table 2 as "Table 9" comes before table
    // 4 as "Table 3".
    pr.prtwfout(g.ctx, g.st);
    std::vector<std::string> titles;
    for (const auto& l : dev.lines())
        if (l.rfind("Table ", 0) == 0)
            titles.push_back(l);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Table 9.  Summary of estimated costs and returns for the whole farm",
                                        "Table 3.  Resources used in farm plan"}));
    // One load for the whole run, after printing, with the name of the last row printed.
    EXPECT_EQ(sink.loads, (std::vector<std::string>{"wftable4"}));
    EXPECT_EQ(pr.printedRow(), 4);

    // With no row chosen, neither the device nor the sink is touched.
    DeviceFile none;
    RecordingSink nsink(none);
    WfPrinter np(none, nsink, WfTabs{});
    np.prtwfout(g.ctx, g.st);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(nsink.loads.empty());
}

} // namespace
