// A report run over a set with a damaged table: the table is refused with a
// message naming it, and no table of either set is written (the run's usage
// write included).
#include "app/core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/stmt_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << b;
}

// The header length field (bytes 8 and 9) moved by `delta`.
void shiftHeaderLength(const fs::path& file, int delta) {
    std::string b = slurp(file);
    const unsigned len = unsigned((unsigned char)b[8]) | (unsigned((unsigned char)b[9]) << 8);
    const unsigned moved = len + delta;
    b[8] = char(moved & 0xFF);
    b[9] = char((moved >> 8) & 0xFF);
    spit(file, b);
}

class DamagedSet : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppState st;
    WorkAreas wa;
    fs::path base, in, bud;

    void SetUp() override {
        base = dir / "tavo60";
        fixture::install_sample(base);
        in = base / "input_data" / "sample";
        bud = base / "bud_data" / "sample";
        st.base_path = base;
        st.work_path = base / "work_data";
        st.file_path = base / "reports";
        st.input_set_name = in.string() + "/";
        st.budget_set_name = bud.string() + "/";
        st.input_sub_dir = "sample";
        st.budget_sub_dir = "sample";
        auto a = Table::open(bud / "abud.dbf");
        for (int rec = 1; rec <= a->recCount(); ++rec) a->setStr(rec, "budnum", rec == 1 ? "1" : "0");
        auto w = Table::open(st.work_path / "whichtab.dbf");
        for (int rec = 1; rec <= w->recCount(); ++rec) w->setStr(rec, "yorn", rec == 4 ? "Y" : "N");
        w->setNum(4, "taborder", 4);
    }
    // Every table file of both sets with its bytes.
    std::map<fs::path, std::string> sets() const {
        std::map<fs::path, std::string> out;
        for (const fs::path& folder : {in, bud})
            for (const auto& e : fs::directory_iterator(folder)) out[e.path()] = slurp(e.path());
        return out;
    }
    // One Continue of the Budget Reports: open_all and the run.
    void run() {
        open_all(st, wa);
        bud_build(st, wa);
    }
};

struct Spoiled {
    const char* table; // file name in its set
    bool budgetSet;
    int delta;
};

class DamagedHeader : public DamagedSet, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(DamagedHeader, refusesTheTableAndWritesNoTable) {
    const Spoiled& c = GetParam();
    // The run works on the undamaged set and writes the usage.
    run();
    wa.closeAll();
    const fs::path file = (c.budgetSet ? bud : in) / c.table;
    shiftHeaderLength(file, c.delta);
    const auto before = sets();
    try {
        run();
        FAIL() << "the run went on over a damaged " << c.table;
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), c.table) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos);
    }
    wa.closeAll();
    EXPECT_EQ(sets(), before);
}

// Damaged by another program while the tables are open: the run may read
// what it loaded before, but its usage write must not land in the file.
TEST_P(DamagedHeader, damagedWhileOpenIsNotWrittenByTheUsageWrite) {
    const Spoiled& c = GetParam();
    const fs::path file = (c.budgetSet ? bud : in) / c.table;
    open_all(st, wa);
    shiftHeaderLength(file, c.delta);
    const std::string damaged = slurp(file);
    try {
        bud_build(st, wa);
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find(".dbf"), std::string::npos);
    }
    wa.closeAll();
    EXPECT_EQ(slurp(file), damaged);
    EXPECT_THROW(Table::open(file), DbfError);
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedHeader,
                         ::testing::Values(Spoiled{"tractors.dbf", false, +1}, Spoiled{"tractors.dbf", false, -1},
                                           Spoiled{"opinputs.dbf", false, -1}, Spoiled{"bbud.dbf", true, +1}),
                         [](const auto& info) {
                             std::string n = info.param.table;
                             n = n.substr(0, n.find('.'));
                             return n + (info.param.delta > 0 ? "_plus1" : "_minus1");
                         });

// The same report with "1e308" and "nan" typed into numeric fields of the
// sample: every figure of the report is finite and no table is damaged.
TEST_F(DamagedSet, hugeAndNanValuesPrintNoInfinityOrNan) {
    auto tr = Table::open(in / "tractors.dbf");
    tr->setStr(1, "purprice", "1e308");
    tr->setStr(1, "fcrate", "nan");
    auto b = Table::open(bud / "bbud.dbf");
    b->setStr(1, "bdoptimes", "1e308");
    run();
    const auto lines = read_report_lines(*Table::open(st.work_path / "table4.dbf"));
    ASSERT_GT(lines.size(), 10u);
    const std::regex bad("(^|[^a-z])(inf|nan)([^a-z]|$)", std::regex::icase);
    for (const auto& l : lines) {
        EXPECT_FALSE(std::regex_search(l.text, bad)) << l.text;
        EXPECT_EQ(l.text.find("**"), std::string::npos) << l.text; // a figure too wide to print
    }
    wa.closeAll();
    for (const auto& [path, bytes] : sets()) EXPECT_NO_THROW(Table::open(path)) << path;
}

} // namespace
