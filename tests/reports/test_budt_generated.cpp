// The budget tables over a real generator run of the sample data sets:
// every printed total is the sum of its printed column, no line of a
// table body is wider than its table, rules are exactly as long as the
// table, and the spreadsheet summary holds the run's budgets.
#include "datasets/dbf.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "generator/generate.h"
#include "generator/null_sink.h"
#include "reports/budt_summary.h"
#include "reports/budt_tables.h"
#include "support/xls_reader.h"
#include "test_budt_support.h"

#include <map>

namespace {

using namespace budt_test;
namespace fs = std::filesystem;

using tavo::gentest::NullSink;

// Prints tables A, B, J, H and I of every budget, each into its own device
// file, and keeps the run state's summary at the end.
class AllTables : public BudgetPrinter {
public:
    // Keyed by the letter of the printing function (tahead, tbhead and so on), not by the letter
    // in the printed title, which follows the order number. Indexing the map creates a table's
    // device file the first time it is used.
    std::map<char, DeviceFile> dev;
    std::vector<double> tfopcst;
    std::vector<double> tottotcst, totintcst, unallabcst;
    void prtbudout(const RunContext& ctx, RunState& st) override {
        auto lp = [&](int tn) {
            LinePrinter l;
            l.tn = tn;
            l.tbn = st.prtinitab;
            return l;
        };
        // The order number picks the title letter: 1 gives A, 2 gives B, 9 gives I. So dev['A']
        // holds a table headed B, and dev['J'] one headed A.
        LinePrinter a = lp(2), b = lp(3), j = lp(1), h = lp(9), i = lp(10), k = lp(11);
        tahead(ctx, st, dev['A'], a, budt_titleprt);
        tbhead(ctx, st, dev['B'], b, budt_titleprt);
        tjhead(ctx, st, dev['J'], j, budt_titleprt);
        thhead(ctx, st, dev['H'], h, budt_titleprt);
        tihead(ctx, st, dev['I'], i, budt_titleprt);
        tkhead(ctx, st, dev['K'], k, budt_titleprt);
        // Read after tjhead has run, because tjhead is what sets st.tfopcst.
        tfopcst.push_back(st.tfopcst);
    }
    void endbudrun(const RunContext& ctx, RunState& st) override { summary = build_cost_summary(ctx, st); }
    void prtwfout(const RunContext&, RunState&) override {}
    bool reads_usage_tables() const override { return false; }
    CostSummary summary;
};

// One complete generator run, done in the constructor. dir is declared first and so destroyed
// last, after the tables opened from files beneath it. A failed run is not reported here, so the
// tests assert on res.errorcheck before they read any output.
struct SampleRun {
    fixture::TempDir dir;
    RunTables t;
    RunContext ctx;
    RunState st;
    AllTables pr;
    GenerateResult res;
    SampleRun() {
        fixture::write_sample_input_set(dir / "in");
        fixture::write_sample_budget_set(dir / "bud");
        auto in = [&](const char* n) { return Table::open(dir / "in" / (std::string(n) + ".dbf")); };
        auto bud = [&](const char* n) { return Table::open(dir / "bud" / (std::string(n) + ".dbf")); };
        t.param = in("param");
        t.labor = in("labor");
        t.tractors = in("tractors");
        t.selfpros = in("selfpros");
        t.implmnts = in("implmnts");
        t.durinv = in("durinv");
        t.opnames = in("opnames");
        t.opincats = in("opincats");
        t.opinputs = in("opinputs");
        t.residual = in("residual");
        t.products = in("products");
        t.abud = bud("abud");
        t.bbud = bud("bbud");
        t.cbud = bud("cbud");
        t.dbud = bud("dbud");
        t.ebud = bud("ebud");
        // Comes before the context is loaded and the generator runs, so both work from a first
        // abud record whose budget number is 1.
        t.abud->setStr(1, "budnum", "1");
        ctx = RunContext::load(t);
        NullSink sink;
        // The printer's callbacks run inside this call. When it returns, pr holds the printed
        // tables and the summary, and st holds the totals the tests compare with.
        res = GENERATE(ctx, st, 1, pr, sink);
    }
};

// Reads a printed figure, taking a blank field or a line that ends before col as 0. Both checks
// are needed: substr throws when col lies past the end, and std::stod throws on a field of blanks.
double num_at(const std::string& l, int col, int w) {
    if (static_cast<int>(l.size()) <= col)
        return 0;
    const std::string f = l.substr(col, w);
    return f.find_first_not_of(' ') == std::string::npos ? 0 : std::stod(f);
}

void body_widths(const std::vector<std::string>& lines, int ts) {
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (lines[i] == lines.back())
            continue; // the footnote
        EXPECT_LE(static_cast<int>(lines[i].size()), ts) << "line " << i << ": " << lines[i];
        if (!lines[i].empty() && lines[i].find_first_not_of('_') == std::string::npos) {
            EXPECT_EQ(static_cast<int>(lines[i].size()), ts) << "rule on line " << i;
        }
    }
}

TEST(BudtGenerated, SampleBudgetTotalsAreColumnSums) {
    SampleRun run;
    ASSERT_EQ(run.res.errorcheck, 0);
    ASSERT_EQ(run.res.bn, 1);
    // ts is the table width and firstBody the index of the first item row. For table A that is 4
    // title lines, 2 heading lines, a rule, the units line and a blank, hence 9; table J has one
    // more heading line, hence 10.
    struct Case {
        char table;
        int ts, firstBody;
        std::vector<std::pair<int, int>> cols;
    };
    const Case cases[] = {
        {'A', 105, 9, {{73, 8}, {81, 8}, {89, 8}, {97, 8}}},
        {'B', 105, 9, {{33, 8}, {41, 8}, {49, 8}, {57, 8}, {65, 8}, {73, 8}, {81, 8}, {89, 8}, {97, 8}}},
        {'J', 144, 10, {{60, 8}, {68, 8}, {76, 8}, {84, 8}, {92, 7}, {99, 8}, {125, 8}, {133, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.table));
        const auto lines = run.pr.dev[c.table].lines();
        body_widths(lines, c.ts);
        // Stays -1 if there is no TOTALS line, and the ASSERT_GT below then stops the test before
        // lines[tot] is read.
        int tot = -1;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("TOTALS", 0) == 0)
                tot = static_cast<int>(i);
        ASSERT_GT(tot, c.firstBody);
        for (auto [col, w] : c.cols) {
            // The summing stops before tot - 1, the row of dashes above TOTALS, which std::stod
            // could not read as a number.
            double s = 0;
            for (int i = c.firstBody; i < tot - 1; ++i)
                s += num_at(lines[i], col, w);
            // Each printed figure is rounded to its picture; allow a cent a line.
            EXPECT_NEAR(s, num_at(lines[tot], col, w), 0.01 * (tot - c.firstBody) + 0.005)
                << "column " << col;
        }
        // Below TOTALS come interest, unallocated labour and total specified cost. The figures are
        // whole cents, so a tolerance of 0.015 lets the rounded parts differ from the rounded
        // total by one cent.
        if (c.table == 'J') {
            EXPECT_NEAR(num_at(lines[tot], 133, 10) + num_at(lines[tot + 1], 133, 10) +
                            num_at(lines[tot + 2], 133, 10),
                        num_at(lines[tot + 3], 133, 10), 0.015);
        }
    }
}

TEST(BudtGenerated, SampleMonthlyFlowsAndGridsKeepTheirShape) {
    SampleRun run;
    ASSERT_EQ(run.res.errorcheck, 0);
    const auto h = run.pr.dev['H'].lines();
    body_widths(h, 130);
    int tde = -1;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h[i].rfind("TOTAL DIRECT EXPENSES", 0) == 0)
            tde = static_cast<int>(i);
    // Expense rows start at index 11, after the income row and the DIRECT EXPENSES heading. The
    // sums below stop short of the dashes at tde - 1.
    ASSERT_GT(tde, 11);
    for (int m = 0; m < 12; ++m) {
        double s = 0;
        for (int i = 11; i < tde - 1; ++i)
            s += num_at(h[i], 22 + 9 * m, 9);
        EXPECT_NEAR(s, num_at(h[tde], 22 + 9 * m, 9), 0.01 * (tde - 11)) << "month " << m + 1;
    }
    // The sample corn budget sells corn, so the grids print in full.
    const auto i = run.pr.dev['I'].lines();
    // 11 heading lines, two lines for each of 11 yields, and 5 closing lines make 38. Table K has
    // two heading lines fewer, so 36. A budget without a quantity would give just a blank line and
    // a message.
    ASSERT_EQ(i.size(), 38u);
    body_widths(i, 120);
    const auto k = run.pr.dev['K'].lines();
    ASSERT_EQ(k.size(), 36u);
}

TEST(BudtGenerated, SampleSummaryHasTheBudgetAndItsTotal) {
    SampleRun run;
    ASSERT_EQ(run.res.errorcheck, 0);
    const CostSummary& s = run.pr.summary;
    // Asserted first, because the checks below index the first budget's row directly.
    ASSERT_EQ(s.values.size(), 1u);
    EXPECT_EQ(s.name1[0], "Corn after soybeans");
    ASSERT_FALSE(s.columns.empty());
    EXPECT_EQ(s.columns.back(), "Tot_cost");
    EXPECT_NEAR(s.values[0].back(), run.st.sum[1].sum_tottotcst, 0.005);
    fixture::TempDir dir;
    write_xls(dir / "sample.xls", cost_summary_sheet(s));
    const XlsSheet back = parse_xls_workbook_stream(read_xls_workbook_stream(dir / "sample.xls"));
    // A heading row and one budget row. The heading has two cells more than there are cost
    // columns.
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].size(), s.columns.size() + 2);
}

} // namespace
