// Building the input reports: the order of building, the layout of a run,
// the load into the report-line tables and the sample data set end to end
// through the output step.
#include "test_inrep_fixture.h"
#include "test_report_support.h"

#include "datasets/worktables.h"
#include "fixture/sampleset.h"
#include "reports/output.h"
#include "reports/reportlines.h"

#include <fstream>
#include <sstream>

namespace tavo::inreptest {
namespace {

AppxTabs tabs_of(std::initializer_list<std::pair<int, int>> rows) {
    AppxTabs t;
    for (const auto& [row, n] : rows)
        t.row(row) = n;
    return t;
}

TEST(InrepBuild, LayoutOfARun) {
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(appx_layout(tabs_of({{row, 4}})), input_report_tables[row - 1]) << row;
    EXPECT_EQ(appx_layout(AppxTabs{}), "");
    // The last chosen in param, self, trac, impl, opin, odur, opcat, prod,
    // resid, labor, opnames.
    EXPECT_EQ(appx_layout(tabs_of({{2, 1}, {4, 2}})), "apxlabor");
    EXPECT_EQ(appx_layout(tabs_of({{3, 1}, {4, 2}})), "apxtrac");
    EXPECT_EQ(appx_layout(tabs_of({{7, 1}, {1, 2}})), "apxopnames");
    EXPECT_EQ(appx_layout(tabs_of({{11, 1}, {10, 2}})), "apxresid");
    EXPECT_EQ(appx_layout(tabs_of({{5, 0}})), ""); // order number 0: not chosen
}

TEST(InrepBuild, BuildingOrder) {
    AppxTabs all;
    for (int row = 1; row <= 11; ++row)
        all.row(row) = row;
    EXPECT_EQ(appx_build_rows(all), (std::vector<int>{1, 2, 4, 3, 5, 9, 6, 8, 11, 10, 7}));
    EXPECT_EQ(appx_build_rows(tabs_of({{9, 3}, {3, -1}})), (std::vector<int>{9}));
}

struct RunSet : InrepSet {
    RunSet() {
        add_param(*this);
        add_labor(*this);
        add("products", {{"name", "Wheat"}, {"unit", "bu"}, {"budprice", "5.25"}, {"dispprod", "Y"}});
        open_appx(st, wa);
    }
    Table& sel() { return *wa.at(area::whichappx); }
    void mark(int row, const char* yorn = "Y") { sel().setStr(row, "yorn", yorn); }
    std::vector<std::string> lines(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& l : read_report_lines(*Table::open(work_table(st, table))))
            out.push_back(l.text);
        return out;
    }
};

TEST(InrepBuild, NothingChosenBuildsNothing) {
    RunSet s;
    // An earlier run's lines stay where no report is built.
    DeviceFile old;
    old.say(0, 0, "old line");
    load_device_file(old, s.st, s.wa, "apxprod");
    s.wa.close(area::reportlines);
    EXPECT_EQ(appx_run(s.st, s.wa), "");
    EXPECT_FALSE(s.wa.at(area::reportlines));
    EXPECT_EQ(s.lines("apxprod"), (std::vector<std::string>{"old line"}));
    // A chosen row whose order number is 0 counts as not chosen.
    s.mark(11);
    s.sel().setNum(11, "taborder", 0);
    EXPECT_EQ(appx_run(s.st, s.wa), "");
    EXPECT_EQ(s.lines("apxprod"), (std::vector<std::string>{"old line"}));
}

TEST(InrepBuild, ChosenReportIsLoadedIntoItsTableInArea25) {
    RunSet s;
    DeviceFile old;
    old.say(0, 0, "labor of an earlier run");
    load_device_file(old, s.st, s.wa, "apxlabor");
    s.mark(11);
    s.sel().setNum(11, "taborder", 4);
    ASSERT_EQ(appx_run(s.st, s.wa), "apxprod");
    auto rpt = s.wa.at(area::reportlines);
    ASSERT_TRUE(rpt);
    EXPECT_EQ(rpt->file().stem().string(), "apxprod");
    const auto got = read_report_lines(*rpt);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].text, "Table 4.  Products: estimated prices, Lake County");
    EXPECT_TRUE(got[0].pageStart);
    EXPECT_EQ(got[6].text, cols({{0, "Wheat"}, {21, "bu"}, {27, "       5.25"}}));
    EXPECT_EQ(got[0].tn, ""); // input-report tables carry no group number
    // Other reports keep the lines of earlier runs; the marks stay.
    EXPECT_EQ(s.lines("apxlabor"), (std::vector<std::string>{"labor of an earlier run"}));
    EXPECT_EQ(s.sel().str(11, "yorn"), "Y");
    EXPECT_FALSE(fs::exists(s.st.work_path / "tempfile.txt"));
}

// Marks on several rows (only an edited table can hold them): every chosen
// report is built and area 25 holds the table of the layout, so the file,
// the printer and the preview all give the same report.
TEST(InrepBuild, SeveralMarksLeaveTheLayoutTableInArea25) {
    RunSet s;
    s.mark(2);
    s.mark(11); // products are built after labor, but labor is the layout
    ASSERT_EQ(appx_run(s.st, s.wa), "apxlabor");
    EXPECT_EQ(s.wa.at(area::reportlines)->file().stem().string(), "apxlabor");
    EXPECT_EQ(s.lines("apxprod").front(), "Table 11.  Products: estimated prices, Lake County");
    s.mark(11, "N");
    s.mark(4); // labor is built before self-propelled, but it is the layout
    ASSERT_EQ(appx_run(s.st, s.wa), "apxlabor");
    EXPECT_EQ(s.wa.at(area::reportlines)->file().stem().string(), "apxlabor");
    EXPECT_EQ(s.lines("apxlabor").front(), "Table 2.  Labor names, units and wage rates.");
    EXPECT_EQ(s.lines("apxself").front().substr(0, 35), "Table 4.  Self-propelled machines: ");
}

TEST(InrepBuild, ShortSelectionTableIsReported) {
    RunSet s;
    auto t = Table::create(s.st.work_path / "whichappx.dbf", work_schema_of("whichappx").fields);
    for (int k = 0; k < 10; ++k)
        t->appendBlank();
    s.wa.open(area::whichappx, s.st.work_path / "whichappx.dbf");
    EXPECT_THROW(appx_run(s.st, s.wa), SelectionTableError);
}

TEST(InrepBuild, TableNotOpenIsNamed) {
    WorkAreas wa;
    try {
        appx_data(wa);
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().string(), "param.dbf");
    }
}

// --- the sample data set, end to end ----------------------------------------

class FileSinks : public OutputSinks {
public:
    int choose(OutputForm f) override {
        form = f;
        return 3;
    }
    bool print(const std::vector<ReportLine>&, const ReportLayout&) override { return false; }
    void preview(const std::vector<ReportLine>&, const ReportLayout&) override {}
    std::optional<std::string> fileName() override { return std::string("inrep.txt"); }
    bool writeFile(const std::filesystem::path& file, const std::string& text) override {
        std::ofstream(file, std::ios::binary) << text;
        return true;
    }
    OutputForm form = OutputForm::repo_print;
};

std::vector<std::string> file_lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

struct SampleRun {
    SampleRun() {
        fixture::install_sample(dir.path());
        reptest::use_sample(st, dir.path(), false);
        open_appx(st, wa);
    }
    // Builds whichappx row `row` alone and writes it to the reports folder.
    std::vector<std::string> run(int row) {
        for (int r = 1; r <= 11; ++r)
            wa.at(area::whichappx)->setStr(r, "yorn", r == row ? "Y" : "N");
        const std::string layout = appx_run(st, wa);
        EXPECT_EQ(layout, input_report_tables[row - 1]);
        FileSinks sinks;
        OutputState out;
        const auto lines = read_report_lines(*wa.at(area::reportlines));
        EXPECT_EQ(output_step(sinks, OutputForm::appxrepo_print, lines, layout_named(layout), out,
                              st.file_path),
                  OutputResult::Written);
        EXPECT_EQ(out.printfilename, "inrep.txt");
        return file_lines(st.file_path / "inrep.txt");
    }
    fixture::TempDir dir;
    AppState st;
    WorkAreas wa;
};

TEST(InrepSample, ProductsToAFile) {
    SampleRun s;
    const Lines want = {
        "Table 11.  Products: estimated prices, Sample County", // no blank before it
        underscores(67),
        "ITEM NAME            UNIT        PRICE",
        underscores(67),
        "                                dollars",
        "",
        cols({{0, "Corn"}, {21, "bu"}, {27, "       4.50"}}),
        cols({{0, "Soybeans"}, {21, "bu"}, {27, "      11.00"}}),
        underscores(67),
    };
    EXPECT_TRUE(same_lines(s.run(11), want));
}

// Diesel 3.00, rate 8 %. Tractor 130 HP: fuel 3 x 6.5 = 19.50, repair 90000
// x 100 % / (12 x 400) = 18.75, fixed (81000 x 0.132695017 + 9000 x 0.08) /
// 400 = 28.6707. Combine: fuel 36, repair 250000 x 40 % / 3000 = 33.33,
// fixed (200000 x 0.149029489 + 50000 x 0.08) / 300 = 112.6863. The leased
// tractor has no purchase price: only labor and fuel (3 x 9 = 27).
TEST(InrepSample, TractorsToAFile) {
    SampleRun s;
    const Lines got = s.run(3);
    ASSERT_EQ(got.size(), 8u + 3u + 4u);
    EXPECT_EQ(got[0], "Table 3.  Tractors/Harvesters: estimated purchase price, annual use, "
                      "useful life, fuel use,");
    EXPECT_EQ(got[1], "          and direct and fixed cost per hour, Sample County");
    // clang-format off
    const Lines body = {
        cols({{0, "Combine"}, {23, "300"}, {33, "  250,000"}, {42, "    300"}, {49, "     10"},
              {56, "  12.00"}, {63, "  15.00"}, {70, " 36.00"}, {76, " 33.33"}, {82, "  84.33"},
              {89, " 112.69"}, {96, " 197.02"}}),
        cols({{0, "Leased tractor"}, {23, "200"}, {33, "        0"}, {42, "      0"},
              {49, "      0"}, {56, "   9.00"}, {63, "  15.00"}, {70, " 27.00"}, {76, "  0.00"},
              {82, "  42.00"}, {89, "   0.00"}, {96, "  42.00"}}),
        cols({{0, "Tractor 130 HP"}, {23, "130"}, {33, "   90,000"}, {42, "    400"},
              {49, "     12"}, {56, "   6.50"}, {63, "  15.00"}, {70, " 19.50"}, {76, " 18.75"},
              {82, "  53.25"}, {89, "  28.67"}, {96, "  81.92"}}),
    };
    // clang-format on
    EXPECT_TRUE(same_lines(Lines(got.begin() + 8, got.begin() + 11), body));
    EXPECT_EQ(got[12], "Notes:");
}

TEST(InrepSample, EveryReportBuildsWithItsShippedNumber) {
    SampleRun s;
    for (int row = 1; row <= 11; ++row) {
        const Lines got = s.run(row);
        ASSERT_FALSE(got.empty()) << row;
        EXPECT_EQ(got[0].rfind("Table " + std::to_string(row) + ".  ", 0), 0u) << got[0];
    }
}

} // namespace
} // namespace tavo::inreptest
