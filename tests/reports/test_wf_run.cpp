// One OK of the Whole Farm Reports without the dialog, over the sample data
// set: which row is built, when the generator runs, where the lines are
// loaded, the Data Error Report in place of a generated table, and the
// figures of the sample plan that can be worked out by hand (budget 1 on
// 100 acres, budget 3 on 2 units).
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "generator/costhour.h"
#include "generator/errcheck.h"
#include "reports/reportlines.h"
#include "reports/wf_run.h"
#include "test_report_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using reptest::at;
using reptest::r;

// A printed number of a fixed-column field.
double field(const std::string& line, int col, int width) {
    if (static_cast<int>(line.size()) < col)
        return 0;
    std::string s;
    for (char ch : line.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width)))
        if (ch != ',' && ch != ' ')
            s += ch;
    return numval(s);
}

class WfRun : public reptest::SampleTest {
protected:
    void SetUp() override {
        useSample(true);
        // The plan: budget 1 on 100 acres (as shipped), budget 3 on 2 units.
        bud("abud")->setStr(3, "acrebud", "2");
        // A usage figure that only a generator run clears.
        inp("products")->setNum(2, "usage", 999);
    }
    std::shared_ptr<Table> work(const std::string& t) {
        return Table::open(base / "work_data" / (t + ".dbf"));
    }
    // Marks one row of whichwftab ("Y"), the others "N"; order number `n`.
    void choose(int row, int n = -1000) {
        auto t = work("whichwftab");
        for (int rec = 1; rec <= t->recCount(); ++rec)
            t->setStr(rec, "yorn", rec == row ? "Y" : "N");
        if (n != -1000)
            t->setNum(row, "taborder", n);
    }
    WfBuild build() {
        open_all(st, wa);
        return wf_build(st, wa);
    }
    std::vector<std::string> lines(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& l : read_report_lines(*work(table)))
            out.push_back(l.text);
        return out;
    }
    static int find(const std::vector<std::string>& v, const std::string& s, int from = 0) {
        for (int i = from; i < static_cast<int>(v.size()); ++i)
            if (v[static_cast<std::size_t>(i)] == s)
                return i;
        return -1;
    }
    static int find_prefix(const std::vector<std::string>& v, const std::string& s, int from = 0) {
        for (int i = from; i < static_cast<int>(v.size()); ++i)
            if (v[static_cast<std::size_t>(i)].rfind(s, 0) == 0)
                return i;
        return -1;
    }
    double soybean_usage() { return inp("products")->num(2, "usage"); }
};

TEST_F(WfRun, NothingChosenBuildsNothingAndStartsNoRun) {
    choose(0);
    st.budget_run = 1;
    const WfBuild b = build();
    EXPECT_FALSE(b.built());
    EXPECT_EQ(b.layout, "");
    EXPECT_EQ(st.budget_run, 2);
    EXPECT_EQ(soybean_usage(), 999);
    EXPECT_EQ(work("wftable2")->recCount(), 0);
    EXPECT_EQ(work("table2")->recCount(), 0); // no data error check ran either
}

TEST_F(WfRun, ChosenRowWithoutAPositiveOrderNumberStartsNoRun) {
    for (int n : {0, -3}) {
        choose(2, n);
        const WfBuild b = build();
        EXPECT_FALSE(b.built()) << n;
        EXPECT_EQ(soybean_usage(), 999) << n;
        EXPECT_EQ(work("wftable2")->recCount(), 0) << n;
    }
}

TEST_F(WfRun, TableOneListsThePlanWithoutAGeneratorRun) {
    choose(1, 7);
    st.errorcheck = 1; // an earlier run's data errors do not matter here
    const WfBuild b = build();
    EXPECT_EQ(b.row, 1);
    EXPECT_EQ(b.layout, "wftable1");
    EXPECT_EQ(soybean_usage(), 999);
    EXPECT_EQ(work("table2")->recCount(), 0);
    const auto v = lines("wftable1");
    const std::vector<std::string> want = {
        "Table 7.  Budgets and units in farm plan",
        std::string(85, '_'),
        "BUDGET# UNIT    # UNITS      TITLE",
        std::string(85, '_'),
        "",
        at({{1, "   1"}, {8, "acre"}, {16, "  100.0"}, {28, "Corn after soybeans"}}),
        at({{28, "Irrigated, conventional tillage, Sample County"}}),
        "",
        at({{1, "   3"}, {8, "system"}, {16, "    2.0"}, {28, "Pivot establishment"}}),
        at({{28, "130 acre center pivot, Sample County"}}),
        "",
        std::string(85, '_')};
    EXPECT_EQ(v, want);
    EXPECT_FALSE(fs::exists(st.work_path / "tempfile.txt"));
}

TEST_F(WfRun, TableTwoOfTheSamplePlan) {
    choose(2, 12);
    const WfBuild b = build();
    ASSERT_EQ(b.layout, "wftable2");
    EXPECT_EQ(b.errorcheck, 0);
    EXPECT_EQ(soybean_usage(), 0); // the run zeroed and refilled the usage
    const auto v = lines("wftable2");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0], "Table 12.  Summary of estimated costs and returns for the whole farm");
    // 150 + 30 bushels an acre on 100 acres at 4.50.
    EXPECT_EQ(
        v[6],
        at({{2, "Corn"}, {25, "bu"}, {35, r(8, "4.50")}, {45, r(13, "18,000.0")}, {60, r(11, "81,000")}}));
    EXPECT_EQ(v[7], at({{60, "-----------"}}));
    EXPECT_EQ(v[8], at({{0, "TOTAL INCOME"}, {60, r(11, "81,000")}}));
    // Land charge 150 an acre on 100 acres; management fee 5 % of 81,000.
    const int alloc = find(v, "ALLOCATED COST ITEMS");
    ASSERT_GT(alloc, 0);
    EXPECT_EQ(find_prefix(v, "  General farm", alloc), alloc + 1);
    // clang-format off
    EXPECT_EQ(v[static_cast<std::size_t>(alloc + 2)],
              at({{2, "Land charge"}, {25, "Farm"}, {32, r(11, "15,000")}, {48, r(10, "1.00")},
                  {60, r(11, "15,000")}}));
    EXPECT_EQ(v[static_cast<std::size_t>(alloc + 3)],
              at({{2, "Management fee"}, {25, "Farm"}, {32, r(11, "4,050")}, {48, r(10, "1.00")},
                  {60, r(11, "4,050")}}));
    // clang-format on
    EXPECT_EQ(find_prefix(v, "  Overhead", alloc), alloc + 4);
    // Every total against its printed column (each figure is rounded to the
    // dollar on its own, so the column may drift by half a dollar a line).
    const int dir0 = find(v, "DIRECT EXPENSES"), dashes = find(v, at({{60, "-----------"}}), dir0);
    ASSERT_GT(dashes, dir0);
    double sum = 0;
    for (int i = dir0 + 1; i < dashes; ++i)
        sum += field(v[static_cast<std::size_t>(i)], 60, 11);
    const double totdir = field(v[static_cast<std::size_t>(dashes + 1)], 60, 11);
    EXPECT_EQ(v[static_cast<std::size_t>(dashes + 1)].substr(0, 21), "TOTAL DIRECT EXPENSES");
    EXPECT_NEAR(sum, totdir, 0.5 * (dashes - dir0 - 1));
    EXPECT_GT(totdir, 0);
    const int ret = find_prefix(v, "RETURNS ABOVE DIRECT EXPENSES");
    EXPECT_NEAR(field(v[static_cast<std::size_t>(ret)], 60, 11), 81000 - totdir, 1);
    const int retts = find_prefix(v, "RETURNS ABOVE TOTAL SPECIFIED EXPENSES");
    double listed = 0;
    for (int i = alloc + 1; i <= alloc + 4; ++i)
        listed += field(v[static_cast<std::size_t>(i)], 60, 11);
    const int resid = find_prefix(v, "RESIDUAL RETURNS");
    EXPECT_EQ(resid, alloc + 6);
    EXPECT_NEAR(field(v[static_cast<std::size_t>(resid)], 60, 11),
                field(v[static_cast<std::size_t>(retts)], 60, 11) - listed, 2.5);
    EXPECT_EQ(v.back(), "Sample budgets for testing only.");
    for (const auto& l : v)
        EXPECT_LE(l.size(), 71u) << l;
}

TEST_F(WfRun, TableThreeOfTheSamplePlan) {
    choose(3);
    const WfBuild b = build();
    ASSERT_EQ(b.layout, "wftable3");
    const auto v = lines("wftable3");
    ASSERT_GT(v.size(), 8u);
    EXPECT_EQ(v[0], "Table 3.  Estimated monthly income and direct expense flows for the whole farm");
    // Corn sold in October (150 bu) and March (30 bu) on 100 acres at 4.50.
    EXPECT_EQ(v[6].substr(0, 12), "TOTAL INCOME");
    for (int d = 1; d <= 12; ++d) {
        const double want = d == 10 ? 67500 : d == 3 ? 13500 : 0;
        EXPECT_EQ(field(v[6], 22 + 8 * (d - 1), 8), want) << "month " << d;
    }
    // Each month's total direct expenses against the lines above it.
    const int rule = find_prefix(v, "                       ------- -------");
    ASSERT_GT(rule, 9);
    for (int d = 1; d <= 12; ++d) {
        double sum = 0;
        for (int i = 9; i < rule; ++i)
            sum += field(v[static_cast<std::size_t>(i)], 22 + 8 * (d - 1), 8);
        EXPECT_NEAR(sum, field(v[static_cast<std::size_t>(rule + 1)], 22 + 8 * (d - 1), 8), 0.5 * (rule - 9))
            << "month " << d;
    }
    // Net income to date accumulates from January.
    double run = 0;
    for (int d = 1; d <= 12; ++d) {
        run += field(v[static_cast<std::size_t>(rule + 4)], 22 + 8 * (d - 1), 8);
        EXPECT_NEAR(field(v[static_cast<std::size_t>(rule + 7)], 22 + 8 * (d - 1), 8), run, 0.5 * d);
    }
    for (const auto& l : v)
        EXPECT_LE(l.size(), 118u);
}

TEST_F(WfRun, TableFourOfTheSamplePlan) {
    choose(4);
    const WfBuild b = build();
    ASSERT_EQ(b.layout, "wftable4");
    const auto v = lines("wftable4");
    auto use = [](const std::string& name, const std::string& unit, const std::string& u,
                  const std::string& price, const std::string& amount) {
        return at({{2, name}, {38, unit}, {47, r(10, u)}, {57, r(10, price)}, {67, r(11, amount)}});
    };
    const int prod = find(v, "Products:");
    ASSERT_GT(prod, 0);
    EXPECT_EQ(v[static_cast<std::size_t>(prod + 1)], use("Corn", "bu", "18,000.00", "4.50", "81,000"));
    EXPECT_EQ(v[static_cast<std::size_t>(prod + 2)], ""); // soybeans are not sold
    // Implement hours: performance rate x times over x 100 acres, by name.
    const int impl = find(v, "Implements:");
    ASSERT_GT(impl, 0);
    EXPECT_EQ(v[static_cast<std::size_t>(impl + 1)].substr(0, 57),
              at({{2, "Chisel plow"}, {25, "24 ft"}, {38, "hour"}, {47, r(10, "10.00")}}));
    EXPECT_EQ(v[static_cast<std::size_t>(impl + 2)].substr(0, 57),
              at({{2, "Grain header"}, {25, "30 ft"}, {38, "hour"}, {47, r(10, "15.00")}}));
    EXPECT_EQ(v[static_cast<std::size_t>(impl + 3)].substr(0, 57),
              at({{2, "Planter 12 row"}, {25, "30 ft"}, {38, "hour"}, {47, r(10, "25.00")}}));
    // Labour by name: family before operator; the deleted hired labour is
    // not used by the plan.
    const int lab = find(v, "Labor:");
    EXPECT_EQ(find_prefix(v, "  Family labor", lab), lab + 1);
    EXPECT_EQ(find_prefix(v, "  Operator labor", lab), lab + 2);
    EXPECT_EQ(v[static_cast<std::size_t>(lab + 3)], "");
    // Operating inputs under their categories, by category name copy and name.
    const int op = find(v, "Operating Inputs:");
    ASSERT_GT(op, 0);
    EXPECT_EQ(v[static_cast<std::size_t>(op + 1)], "Chemicals");
    EXPECT_EQ(v[static_cast<std::size_t>(op + 2)], use("Herbicide", "pt", "300.00", "8.50", "2,550"));
    EXPECT_EQ(v[static_cast<std::size_t>(op + 3)], "Fertilizer");
    EXPECT_EQ(v[static_cast<std::size_t>(op + 4)], use("Nitrogen", "lb", "15,000.00", "0.45", "6,750"));
    EXPECT_EQ(find_prefix(v, "  Phosphate", op), op + 5);
    EXPECT_EQ(v[static_cast<std::size_t>(op + 6)], "Other");
    EXPECT_EQ(v[static_cast<std::size_t>(op + 7)], use("Crop insurance", "acre", "100.00", "20.00", "2,000"));
    EXPECT_EQ(v[static_cast<std::size_t>(op + 8)], use("Hauling", "bu", "18,000.00", "0.15", "2,700"));
    EXPECT_EQ(v[static_cast<std::size_t>(op + 9)], "Seed");
    EXPECT_EQ(v[static_cast<std::size_t>(op + 10)], use("Seed corn", "bag", "40.00", "250.00", "10,000"));
    EXPECT_EQ(v[static_cast<std::size_t>(op + 11)], std::string(78, '_'));
    EXPECT_EQ(static_cast<int>(v.size()), op + 12); // no footnote
}

// The plan of one budget on 1873.6711 units whose only sale is 1234.5678 bu
// of soybeans in November at 12.10: the exact amount 12.10 x 1234.5678 x
// 1873.6711 = 27,989,405.494992018 is 27,989,405.49 to the cent and reads
// 27,989,405 in table 2 (the rounded amount and the total of income), in
// table 3 (November, a full eight places after October) and in table 4 (the
// price times the summed quantity).
class WfRunExact : public WfRun {
protected:
    void SetUp() override {
        WfRun::SetUp();
        bud("abud")->setStr(1, "acrebud", "1873.6711");
        bud("abud")->setStr(3, "acrebud", "0");
        inp("products")->setStr(2, "budprice", "12.10");
        auto sales = bud("cbud");
        sales->setStr(1, "bdpdnum", "2");
        sales->setStr(1, "bdpdquan", "1234.5678");
        sales->setStr(1, "bdpddate", "20241115");
        sales->setDeleted(2, true);
    }
    std::vector<std::string> table(int row) {
        choose(row);
        const WfBuild b = build();
        EXPECT_EQ(b.errorcheck, 0);
        EXPECT_EQ(b.layout, "wftable" + std::to_string(row));
        return lines("wftable" + std::to_string(row));
    }
};

TEST_F(WfRunExact, TheSaleReadsTheSameInTablesTwoThreeAndFour) {
    const auto two = table(2);
    ASSERT_GT(two.size(), 8u);
    // clang-format off
    EXPECT_EQ(two[6], at({{2, "Soybeans"}, {25, "bu"}, {35, r(8, "12.10")}, {45, r(13, "2,313,174.0")},
                          {60, r(11, "27,989,405")}}));
    // clang-format on
    EXPECT_EQ(two[8], at({{0, "TOTAL INCOME"}, {60, r(11, "27,989,405")}}));

    const auto three = table(3);
    ASSERT_GT(three.size(), 6u);
    std::string income = "TOTAL INCOME" + std::string(10, ' ');
    for (int d = 1; d <= 12; ++d)
        income += r(8, d == 11 ? "27989405" : "0");
    EXPECT_EQ(three[6], income);

    const auto four = table(4);
    const int prod = find(four, "Products:");
    ASSERT_GT(prod, 0);
    // clang-format off
    EXPECT_EQ(four[static_cast<std::size_t>(prod + 1)],
              at({{2, "Soybeans"}, {38, "bu"}, {47, "2313174.01"}, {57, r(10, "12.10")}, {67, r(11, "27,989,405")}}));
    // clang-format on
    // The usage field holds the summed quantity with its two decimals.
    EXPECT_EQ(soybean_usage(), 2313174.01);
}

TEST_F(WfRun, TableFourLeavesEachCostTableWithItsLastListedMachine) {
    // Rows nobody would print: zeros everywhere.
    write_traccost(base / "work_data/traccost.dbf", TracCost{});
    write_selfcost(base / "work_data/selfcost.dbf", SelfCost{});
    write_implcost(base / "work_data/implcost.dbf", ImplCost{});
    choose(4);
    const WfBuild b = build();
    ASSERT_EQ(b.layout, "wftable4");
    const auto v = lines("wftable4");
    // The price printed on the last line of a machine section.
    auto lastPrice = [&](const std::string& section, std::string& name) {
        int i = find(v, section);
        EXPECT_GT(i, 0) << section;
        double price = -1;
        for (++i; i < static_cast<int>(v.size()) && !v[static_cast<std::size_t>(i)].empty(); ++i) {
            price = field(v[static_cast<std::size_t>(i)], 57, 10);
            name = v[static_cast<std::size_t>(i)].substr(2, 20);
        }
        return price;
    };
    struct Case {
        const char* section;
        const char* table;
        const char* column;
    };
    int listed = 0;
    for (const Case& c : {Case{"Tractors/Harvesters:", "traccost", "tracchr"},
                          Case{"Self-Propelled Machines:", "selfcost", "selfpchr"},
                          Case{"Implements:", "implcost", "implchr"}}) {
        SCOPED_TRACE(c.table);
        std::string name;
        const double price = lastPrice(c.section, name);
        auto t = work(c.table);
        ASSERT_GE(t->recCount(), 7);
        if (price < 0) {
            EXPECT_EQ(t->num(7, c.column), 0); // none listed: not written
            continue;
        }
        ++listed;
        EXPECT_NE(t->num(7, c.column), 0) << name;
        EXPECT_NEAR(t->num(7, c.column), price, 0.005) << name;
    }
    EXPECT_GE(listed, 1); // the sample plan lists machines, or this proves nothing
    // The implement table holds the implement's whole cost breakdown: the
    // Planter's own rows as its editor would write them.
    auto impl = inp("implmnts");
    int planter = 0;
    for (int rec = 1; rec <= impl->recCount(); ++rec)
        if (impl->str(rec, "name") == "Planter 12 row")
            planter = rec;
    ASSERT_GT(planter, 0);
    const ImplCost want = impl_cost_of(*inp("param"), *inp("labor"), *inp("tractors"), *impl, planter);
    auto t = work("implcost");
    for (int row = 1; row <= 7; ++row) {
        EXPECT_NEAR(t->num(row, "implchr"), want.implchr[static_cast<std::size_t>(row - 1)], 1e-6) << row;
        EXPECT_NEAR(t->num(row, "totchr"), want.totchr[static_cast<std::size_t>(row - 1)], 1e-6) << row;
    }
}

TEST_F(WfRun, DataErrorsReplaceTheTableButNeverTableOne) {
    choose(2);
    ASSERT_EQ(build().layout, "wftable2");
    const auto before = lines("wftable2");
    // The plow's power unit now names no tractor.
    bud("bbud")->setStr(1, "bdoptrac", "99");
    const WfBuild b = build();
    EXPECT_EQ(b.row, 2);
    EXPECT_EQ(b.errorcheck, 1);
    EXPECT_EQ(st.errorcheck, 1);
    EXPECT_EQ(b.layout, "table2");
    EXPECT_EQ(lines("wftable2"), before); // the other report-line table keeps its lines
    const auto err = lines("table2");
    ASSERT_FALSE(err.empty());
    EXPECT_NE(std::find(err.begin(), err.end(), errcheck_title), err.end());
    choose(1);
    EXPECT_EQ(build().layout, "wftable1");
}

TEST_F(WfRun, SeveralMarksBuildTheLastOfThem) {
    auto t = work("whichwftab");
    for (int rec = 1; rec <= 4; ++rec)
        t->setStr(rec, "yorn", rec == 2 || rec == 3 ? "Y" : "N");
    const WfBuild b = build();
    EXPECT_EQ(b.layout, "wftable3");
    EXPECT_EQ(work("wftable2")->recCount(), 0);
    const auto v = lines("wftable3");
    EXPECT_EQ(std::count_if(v.begin(), v.end(),
                            [](const std::string& l) { return l.rfind("Table ", 0) == 0; }),
              1);
}

// A set whose usage fields are N(12,4), as another program may write them,
// and a plan large enough that a usage exceeds 9,999,999: 180 bushels of
// corn and of hauling an acre on 100,000 acres. Every whole-farm table runs;
// open_all widens the fields first, so the usage keeps its four decimals.
TEST_F(WfRun, LargePlanInNarrowUsageFieldsRunsEveryTable) {
    fixture::set_usage_layout(base / "input_data" / "sample", 12, 4);
    bud("abud")->setStr(1, "acrebud", "100000");
    for (int row : {2, 3, 4}) {
        choose(row);
        try {
            const WfBuild b = build();
            EXPECT_EQ(b.layout, "wftable" + std::to_string(row));
            EXPECT_EQ(b.errorcheck, 0);
            EXPECT_FALSE(lines(b.layout).empty()) << row;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "table " << row << ": " << e.what();
        }
        auto products = inp("products");
        EXPECT_EQ(products->field("usage").width, 16);
        EXPECT_EQ(products->str(1, "usage"), "18000000.0000") << row;
        EXPECT_EQ(soybean_usage(), 0);
        EXPECT_EQ(inp("opinputs")->str(5, "usage"), "18000000.0000") << row; // hauling, bu
        EXPECT_EQ(inp("residual")->field("usage").width, 12);
    }
}

// A table whose usage cannot be written (a read-only file, seen here as a
// write that fails) stops the run: every usage field of every table is as
// it was, byte for byte, and the message names the file.
TEST_F(WfRun, ATableThatCannotBeWrittenLeavesEveryUsageAsItWas) {
    const char* names[] = {"products", "tractors", "selfpros", "implmnts",
                           "durinv",   "opinputs", "labor",    "residual"};
    choose(4);
    open_all(st, wa); // the layouts are current: nothing to widen
    std::map<std::string, std::string> before;
    auto bytes = [&](const char* n) {
        return fixture::read_file(base / "input_data" / "sample" / (std::string(n) + ".dbf"));
    };
    for (const char* n : names)
        before[n] = bytes(n);
    // Every write of labor's usage fails, whether to the table or to the
    // copy that would replace it.
    Table::writeFaultHook() = [](const fs::path& f) {
        return f.filename().string().find("labor.dbf") != std::string::npos ? EROFS : 0;
    };
    std::string err;
    try {
        build();
    } catch (const DbfError& e) {
        err = e.what();
    }
    Table::writeFaultHook() = nullptr;
    EXPECT_NE(err.find("labor.dbf"), std::string::npos) << err;
    for (const char* n : names)
        EXPECT_EQ(bytes(n), before[n]) << n;
    EXPECT_EQ(soybean_usage(), 999);
}

TEST(WfChosenRow, LastRowAboveZero) {
    struct Case {
        int a, b, c, d, want;
    };
    for (const Case& k : {Case{0, 0, 0, 0, 0}, Case{1, 0, 0, 0, 1}, Case{0, 0, 0, 4, 4},
                          Case{-1, -2, 0, 0, 0}, Case{3, 5, 0, -1, 2}}) {
        WfTabs t;
        t.tabwflst = k.a;
        t.tabwfis = k.b;
        t.tabwfcf = k.c;
        t.tabwfru = k.d;
        EXPECT_EQ(wf_chosen_row(t), k.want);
    }
}

} // namespace
