// The spreadsheet cost summary: its columns, tempfile.dbf and the workbook,
// over two summary rows set by hand.
#include "datasets/dbf.h"
#include "fixture/tempdir.h"
#include "reports/budt_summary.h"
#include "support/xls_reader.h"
#include "test_budt_support.h"

#include <fstream>

namespace {

using namespace budt_test;
namespace fs = std::filesystem;

// Slot 0 of each vector stays unused: categories sit in 1 to 3 and labour kinds in 1 to 2, hence
// sizes 4 and 3. Costs start at zero, so a test sets just the ones it needs.
SummaryRow row(const std::string& t1, const std::string& t2) {
    SummaryRow r;
    r.bud_title1 = t1;
    r.bud_title2 = t2;
    r.sum_ditemname.assign(4, "");
    r.sum_ditemamnt.assign(4, 0.0);
    r.sum_labor_cst.assign(3, 0.0);
    return r;
}

// Row 1: Seed/Plants 41.25, Hand labor 12.50, diesel 8.20, direct 61.95,
// fixed 8.05, total 70.00. Row 2: "Fert. & lime" 20.00, Irrigation labor
// 30.00, direct and total 50.00. Category 3 and Unal_lab etc. are 0 in both.
RunState summary_state(const RunContext& ctx) {
    RunState st = small_state(ctx);
    // ff and ll equal the last used slot of the category and labour vectors that row() sizes;
    // raising either means lengthening those vectors too.
    st.ff = 3;
    st.ll = 2;
    SummaryRow a = row("Corn after soybeans, irrigated, north pivot", "North");
    // The blanks around the name are deliberate: the expected column is still Seed_Plant, so names
    // are trimmed before blanks turn into "_".
    a.sum_ditemname = {"", " Seed/Plants ", "Fertilizer", "Chemicals"};
    a.sum_ditemamnt[1] = 41.25;
    a.sum_labor_cst[1] = 12.5;
    a.sum_dicst = 8.2;
    // Totals are typed in, not added up here (41.25 + 12.50 + 8.20 = 61.95). A test that changes a
    // single cost leaves them as they are.
    a.sum_totdircst = 61.95;
    a.sum_totfixcst = 8.05;
    a.sum_tottotcst = 70;
    SummaryRow b = row("Soybeans", "South");
    b.sum_ditemname = {"", "Seed/Plants", "Fert. & lime", "Chemicals"};
    b.sum_ditemamnt[2] = 20;
    b.sum_labor_cst[2] = 30;
    b.sum_totdircst = 50;
    b.sum_tottotcst = 50;
    // Budgets count from 1, so the blank rows at 0 and 3 lie outside num_bud. In the built summary
    // the same budgets count from 0: sum[1] becomes values[0] and name1[0].
    st.sum = {SummaryRow{}, a, b, SummaryRow{}};
    st.num_bud = 2;
    return st;
}

// Column order is categories, labour, diesel, then totals. Category 2 is called "Fertilizer" in
// row 1 but costs nothing there, so its column takes the name from row 2, the first row with a
// cost.
const std::vector<std::string> want_columns = {"Seed_Plant", "Fert____li", "Hand_labor", "Irrigation",
                                               "Diesel",     "Tot_direct", "Tot_fixed",  "Tot_cost"};

// The name is trimmed, each character other than a letter or digit becomes "_", and the result is
// cut to ten. "Fert. & lime" gives "Fert", four "_" for the point, blank, ampersand and blank,
// then "li".
TEST(BudtSummary, ColumnNamesFollowTheReplacementRule) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Seed/Plants", "Seed_Plant"}, {"Hand labor", "Hand_labor"}, {"Irrigation labor", "Irrigation"},
        {"  Fert. & lime ", "Fert____li"}, {"A*B-C", "A_B_C"}, {"", ""},
        // One "_" a character, however many bytes it takes; a bad byte is one.
        {"Bl\xC3\xA9 d'hiver", "Bl__d_hive"}, {"\xC5\xBD" "atec", "_atec"},
        {"\xF0\x9F\x8C\xBD corn", "__corn"}, {"a\xFF" "b", "a_b"}};
    // clang-format on
    for (const auto& [in, out] : cases)
        EXPECT_EQ(sum_column_name(in), out) << in;
}

TEST(BudtSummary, TitlesAreCutAtThirtyCharactersNotBytes) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    std::string e35, e30;
    for (int i = 0; i < 35; ++i)
        e35 += "\xC3\xA9";
    for (int i = 0; i < 30; ++i)
        e30 += "\xC3\xA9";
    // 35 two-byte characters must come back as 30 characters, which is 60 bytes; a cut at 30 bytes
    // would leave 15.
    st.sum[1].bud_title1 = e35;
    // The four-byte character counts as one, so with 29 "x" it fills the 30 places and the "y" is
    // the first character dropped.
    st.sum[2].bud_title2 = "\xF0\x9F\x8C\xBD" + std::string(29, 'x') + "y";
    const CostSummary s = build_cost_summary(ctx, st);
    EXPECT_EQ(s.name1[0], e30);
    EXPECT_EQ(s.name2[1], "\xF0\x9F\x8C\xBD" + std::string(29, 'x'));
}

TEST(BudtSummary, ATitleTheCodePageCannotHoldIsWrittenWithQuestionMarks) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    // The box-drawing line has no place in the table's code page; then every
    // non-ASCII character of the title is written as one "?".
    st.sum[1].bud_title1 = "Bl\xC3\xA9 \xE2\x94\x80 north";
    fixture::TempDir dir;
    write_sum_tempfile(dir.path(), build_cost_summary(ctx, st));
    auto t = Table::open(dir / "tempfile.dbf");
    // The two-byte and the three-byte character give one "?" each, and the blank between them
    // stays.
    EXPECT_EQ(t->str(1, "name1"), "Bl? ? north");
    EXPECT_EQ(t->str(2, "name1"), "Soybeans");
}

TEST(BudtSummary, ColumnsOnlyForCostsThatOccurAndZerosWhereARowHasNone) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    const CostSummary s = build_cost_summary(ctx, st);
    EXPECT_EQ(s.columns, want_columns);
    ASSERT_EQ(s.values.size(), 2u);
    // Values run parallel to the columns. Fert____li and Irrigation exist because of row 2 alone,
    // so row 1 holds 0 there; category 3 costs nothing in either row and gets no column.
    EXPECT_EQ(s.values[0], (std::vector<double>{41.25, 0, 12.5, 0, 8.2, 61.95, 8.05, 70}));
    EXPECT_EQ(s.values[1], (std::vector<double>{0, 20, 0, 30, 0, 50, 0, 50}));
    EXPECT_EQ(s.name1[0], "Corn after soybeans, irrigated"); // cut to 30
    EXPECT_EQ(s.name2[1], "South");
    // No figure here needs more than five characters (70.00), so 7 is the least width, not a
    // fitted one.
    EXPECT_EQ(s.width, 7);
}

TEST(BudtSummary, NamesThatATableCannotHoldAreMendedNotLost) {
    RunContext ctx = small_context();
    // Labour column names come from the context, while category names come from the summary rows.
    ctx.labor_rows[1].name = "Seed/Plants"; // same column name as category 1
    RunState st = summary_state(ctx);
    st.sum[1].sum_ditemname = {"", "Seed/Plants", "Diesel", "2,4-D"};
    st.sum[1].sum_ditemamnt = {0, 1, 2, 3};
    st.sum[2].sum_ditemname[3] = "";
    const CostSummary s = build_cost_summary(ctx, st);
    // The fixed Diesel column keeps its name though it comes later, so the category becomes
    // Diesel_2. "2,4-D" would start with a digit and gets "C_" in front. The second Seed_Plant is
    // shortened to eight characters so that "_2" still fits in ten.
    EXPECT_EQ(s.columns,
              (std::vector<std::string>{"Seed_Plant", "Diesel_2", "C_2_4_D", "Seed_Pla_2", "Irrigation",
                                        "Diesel", "Tot_direct", "Tot_fixed", "Tot_cost"}));
    // A category whose name is empty in the first row with a cost.
    st.sum[1].sum_ditemname[3] = "  ";
    // A name of blanks trims to nothing, so the category number stands in; columns[2] is category
    // 3.
    EXPECT_EQ(build_cost_summary(ctx, st).columns[2], "Cat_3");
}

TEST(BudtSummary, LargeCostsWidenTheColumnsInsteadOfBeingCut) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    st.sum[2].sum_tottotcst = 123456.78;
    fixture::TempDir dir;
    const CostSummary s = build_cost_summary(ctx, st);
    // 123456.78 takes six digits, the point and two decimals, which makes 9.
    EXPECT_EQ(s.width, 9);
    write_sum_tempfile(dir.path(), s);
    auto t = Table::open(dir / "tempfile.dbf");
    EXPECT_DOUBLE_EQ(t->num(2, "tot_cost"), 123456.78);
}

TEST(BudtSummary, TempfileHoldsOneRecordPerBudget) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    fixture::TempDir dir;
    { std::ofstream(dir / "tempfile.dbf") << "an old summary"; }
    // The stream above is a temporary, closed by now, so a file that is no table already stands
    // under this name and must be replaced whole.
    write_sum_tempfile(dir.path(), build_cost_summary(ctx, st));
    auto t = Table::open(dir / "tempfile.dbf");
    ASSERT_EQ(t->recCount(), 2);
    // Two title fields plus the eight cost columns; the costs therefore start at fields()[2].
    ASSERT_EQ(t->fieldCount(), 10);
    EXPECT_EQ(t->fields()[0].name, "name1");
    EXPECT_EQ(t->fields()[0].width, 30);
    EXPECT_EQ(t->fields()[2].type, 'N');
    EXPECT_EQ(t->fields()[2].width, 7);
    EXPECT_EQ(t->fields()[2].decimals, 2);
    EXPECT_EQ(t->str(1, "name1"), "Corn after soybeans, irrigated");
    EXPECT_DOUBLE_EQ(t->num(1, "seed_plant"), 41.25);
    EXPECT_DOUBLE_EQ(t->num(2, "seed_plant"), 0);
    EXPECT_DOUBLE_EQ(t->num(2, "irrigation"), 30);
    EXPECT_DOUBLE_EQ(t->num(1, "tot_cost"), 70);
}

TEST(BudtSummary, CdsumprtWritesTheWorkbookUnderTheChosenName) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    fixture::TempDir dir;
    // The callback stands in for the user's file name prompt. The blanks are trimmed and the
    // ".xls" already typed is not added twice.
    const auto file = cdsumprt(ctx, st, dir.path(), [] { return std::optional<std::string>(" corn.xls "); });
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, dir / "corn.xls");
    const XlsSheet s = parse_xls_workbook_stream(read_xls_workbook_stream(*file));
    ASSERT_EQ(s.rows.size(), 3u);
    std::vector<std::string> head;
    for (const auto& c : s.rows[0])
        head.push_back(c.text);
    EXPECT_EQ(head, cat({"Name1", "Name2"}, want_columns));
    EXPECT_EQ(s.rows[1][0].text, "Corn after soybeans, irrigated");
    EXPECT_DOUBLE_EQ(s.rows[1][2].value, 41.25);
    // Cells count the two title columns first: 5 is Irrigation and 9 is Tot_cost.
    EXPECT_DOUBLE_EQ(s.rows[2][5].value, 30);
    EXPECT_DOUBLE_EQ(s.rows[2][9].value, 50);
    EXPECT_TRUE(fs::exists(dir / "tempfile.dbf"));
}

TEST(BudtSummary, CancelWritesNoWorkbookButKeepsTheTempfile) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    fixture::TempDir dir;
    // An empty optional from the callback means cancel, and cdsumprt then returns no path.
    EXPECT_FALSE(cdsumprt(ctx, st, dir.path(), [] { return std::optional<std::string>(); }));
    EXPECT_TRUE(fs::exists(dir / "tempfile.dbf"));
    // Counting by extension catches a workbook under whatever name, since a cancelled run gives
    // none to look for.
    int xls = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        xls += e.path().extension() == ".xls";
    EXPECT_EQ(xls, 0);
}

TEST(BudtSummary, OneBudgetGivesOneDataRow) {
    RunContext ctx = small_context();
    RunState st = summary_state(ctx);
    // Row 2 is still in st.sum; num_bud alone decides which rows are read.
    st.num_bud = 1;
    fixture::TempDir dir;
    const auto file = cdsumprt(ctx, st, dir.path(), [] { return std::optional<std::string>("one"); });
    ASSERT_TRUE(file);
    const XlsSheet s = parse_xls_workbook_stream(read_xls_workbook_stream(*file));
    EXPECT_EQ(s.rows.size(), 2u);
    // Only row 1's costs make columns now.
    std::vector<std::string> head;
    for (const auto& c : s.rows[0])
        head.push_back(c.text);
    EXPECT_EQ(head, (std::vector<std::string>{"Name1", "Name2", "Seed_Plant", "Hand_labor", "Diesel",
                                              "Tot_direct", "Tot_fixed", "Tot_cost"}));
}

TEST(BudtSummary, NoBudgetCalculatedGivesTheTitleColumnsOnly) {
    // A run with no budget marked leaves the summary family empty.
    RunContext ctx = small_context();
    // small_state() sets no summary rows. With no costs even the total columns disappear, yet the
    // workbook and a table with no records are still written.
    RunState st = small_state(ctx);
    fixture::TempDir dir;
    const auto file = cdsumprt(ctx, st, dir.path(), [] { return std::optional<std::string>("none"); });
    ASSERT_TRUE(file);
    const XlsSheet s = parse_xls_workbook_stream(read_xls_workbook_stream(*file));
    ASSERT_EQ(s.rows.size(), 1u);
    ASSERT_EQ(s.rows[0].size(), 2u);
    EXPECT_EQ(s.rows[0][0].text, "Name1");
    EXPECT_EQ(s.rows[0][1].text, "Name2");
    auto t = Table::open(dir / "tempfile.dbf");
    EXPECT_EQ(t->recCount(), 0);
    EXPECT_EQ(t->fieldCount(), 2);
}

} // namespace
