// A report run over a set with a damaged table: the table is refused with a
// message naming it, and no table of either set is written (the run's usage
// write included).
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/stmt_run.h"
#include "reports/wf_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// The header length field (bytes 8 and 9) moved by `delta`.
void shiftHeaderLength(const fs::path& file, int delta) {
    std::string b = fixture::read_file(file);
    const unsigned len = unsigned((unsigned char)b[8]) | (unsigned((unsigned char)b[9]) << 8);
    const unsigned moved = len + delta;
    b[8] = char(moved & 0xFF);
    b[9] = char((moved >> 8) & 0xFF);
    fixture::write_file(file, b);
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
        fixture::use_sample(st, base);
        auto a = Table::open(bud / "abud.dbf");
        for (int rec = 1; rec <= a->recCount(); ++rec)
            a->setStr(rec, "budnum", rec == 1 ? "1" : "0");
        auto w = Table::open(st.work_path / "whichtab.dbf");
        for (int rec = 1; rec <= w->recCount(); ++rec)
            w->setStr(rec, "yorn", rec == 4 ? "Y" : "N");
        w->setNum(4, "taborder", 4);
    }
    // Every table file of both sets with its bytes.
    std::map<fs::path, std::string> sets() const { return fixture::folder_bytes({in, bud}); }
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
    const std::string damaged = fixture::read_file(file);
    try {
        bud_build(st, wa);
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find(".dbf"), std::string::npos);
    }
    wa.closeAll();
    EXPECT_EQ(fixture::read_file(file), damaged);
    EXPECT_THROW(Table::open(file), DbfError);
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedHeader,
                         ::testing::Values(Spoiled{"tractors.dbf", false, +1},
                                           Spoiled{"tractors.dbf", false, -1},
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
    for (const auto& [path, bytes] : sets())
        EXPECT_NO_THROW(Table::open(path)) << path;
}

// Writes `text` into a field's bytes as they stand in the file, as another
// program would (the store itself refuses "abc" in a numeric field).
void patchField(const fs::path& file, int recno, const std::string& field, const std::string& text) {
    std::string b = fixture::read_file(file);
    const unsigned headerLen = unsigned((unsigned char)b[8]) | (unsigned((unsigned char)b[9]) << 8);
    const unsigned recLen = unsigned((unsigned char)b[10]) | (unsigned((unsigned char)b[11]) << 8);
    unsigned off = 1;
    for (size_t d = 32; d + 32 <= headerLen && b[d] != '\x0D'; d += 32) {
        std::string name = b.substr(d, 11);
        name = name.substr(0, name.find('\0'));
        const unsigned w = (unsigned char)b[d + 16];
        std::string up = field;
        for (char& c : up)
            c = char(std::toupper((unsigned char)c));
        if (name == up) {
            std::string v = text;
            v.resize(w, ' ');
            b.replace(headerLen + (recno - 1) * recLen + off, w, v);
            fixture::write_file(file, b);
            return;
        }
        off += w;
    }
    FAIL() << "no field " << field << " in " << file;
}

// Sets the type byte of a field's descriptor.
void retypeField(const fs::path& file, const std::string& field, char type) {
    std::string b = fixture::read_file(file);
    std::string up = field;
    for (char& c : up)
        c = char(std::toupper((unsigned char)c));
    for (size_t d = 32; b[d] != '\x0D'; d += 32) {
        std::string name = b.substr(d, 11);
        if (name.substr(0, name.find('\0')) == up) {
            b[d + 11] = type;
            fixture::write_file(file, b);
            return;
        }
    }
    FAIL() << "no field " << field;
}

struct BadValue {
    const char* table;
    bool budgetSet;
    int recno;
    const char* field;
    const char* text;
};

class BadValueRun : public DamagedSet, public ::testing::WithParamInterface<BadValue> {
protected:
    std::vector<std::string> budgetReport() {
        open_all(st, wa);
        bud_build(st, wa);
        return texts("table4");
    }
    std::vector<std::string> wholeFarmReport(int row) {
        auto t = Table::open(st.work_path / "whichwftab.dbf");
        for (int rec = 1; rec <= t->recCount(); ++rec)
            t->setStr(rec, "yorn", rec == row ? "Y" : "N");
        t->setNum(row, "taborder", 1);
        open_all(st, wa);
        const WfBuild b = wf_build(st, wa);
        return texts(b.layout);
    }
    std::vector<std::string> texts(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& l : read_report_lines(*Table::open(st.work_path / (table + ".dbf"))))
            out.push_back(l.text);
        return out;
    }
    static void expectFinite(const std::vector<std::string>& lines) {
        ASSERT_GT(lines.size(), 5u);
        const std::regex bad("(^|[^a-z])(inf|nan)([^a-z]|$)", std::regex::icase);
        for (const auto& l : lines) {
            EXPECT_FALSE(std::regex_search(l, bad)) << l;
            EXPECT_EQ(l.find("**"), std::string::npos) << l; // a figure too wide to print
        }
    }
};

TEST_F(BadValueRun, soundSetPrintsNoStarsEither) {
    expectFinite(budgetReport());
    wa.closeAll();
    for (int row = 1; row <= 4; ++row)
        expectFinite(wholeFarmReport(row));
}

TEST_P(BadValueRun, reportsStayFiniteAndEveryTableOpens) {
    const BadValue& c = GetParam();
    patchField((c.budgetSet ? bud : in) / c.table, c.recno, c.field, c.text);
    expectFinite(budgetReport());
    wa.closeAll();
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE("whole farm table " + std::to_string(row));
        expectFinite(wholeFarmReport(row));
        wa.closeAll();
    }
    for (const auto& [path, bytes] : sets())
        EXPECT_NO_THROW(Table::open(path)) << path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, BadValueRun,
    ::testing::Values(BadValue{"tractors.dbf", false, 1, "purprice", "1e308"},
                      BadValue{"tractors.dbf", false, 1, "fcrate", "nan"},
                      BadValue{"tractors.dbf", false, 1, "torpu", "x"},
                      BadValue{"tractors.dbf", false, 1, "oorl", "*"},
                      BadValue{"param.dbf", false, 1, "diefuel", "inf"},
                      BadValue{"param.dbf", false, 1, "itint", "1e308"},
                      BadValue{"labor.dbf", false, 1, "price", "-nan"},
                      BadValue{"implmnts.dbf", false, 2, "perfrate", "1e308"},
                      BadValue{"implmnts.dbf", false, 2, "width", "1e308"},
                      BadValue{"opinputs.dbf", false, 1, "price", "abc"},
                      BadValue{"products.dbf", false, 1, "budprice", "1e308"},
                      BadValue{"residual.dbf", false, 1, "costacre", "nan"},
                      BadValue{"bbud.dbf", true, 1, "bdoptimes", "1e308"},
                      BadValue{"bbud.dbf", true, 1, "bdop1oiq", "nan"},
                      BadValue{"cbud.dbf", true, 1, "bdpdquan", "1e308"},
                      BadValue{"abud.dbf", true, 1, "acrebud", "1e308"},
                      BadValue{"ebud.dbf", true, 1, "calcmethod", "n"},
                      // Divisors read as 0 ("abc" reads 0 as well).
                      BadValue{"tractors.dbf", false, 1, "annuse", "abc"},
                      BadValue{"tractors.dbf", false, 1, "uselife", "0"},
                      BadValue{"tractors.dbf", false, 2, "leasetime", "nan"},
                      BadValue{"selfpros.dbf", false, 1, "perfrate", "0"},
                      BadValue{"selfpros.dbf", false, 1, "annuse", "0"},
                      BadValue{"implmnts.dbf", false, 1, "uselife", "abc"},
                      BadValue{"durinv.dbf", false, 1, "fullut", "0"},
                      BadValue{"durinv.dbf", false, 2, "uselife", "nan"},
                      BadValue{"ebud.dbf", true, 1, "bdodbudyr", "0"},
                      BadValue{"dbud.dbf", true, 1, "bdopbudus", "0"}),
    [](const auto& info) {
        std::string n = std::string(info.param.table);
        n = n.substr(0, n.find('.')) + "_" + info.param.field + "_" + std::to_string(info.index);
        return n;
    });
// clang-format on

// A field of a type the store does not write (here the usage field of
// tractors): the run's usage write is refused naming the table, and the
// table keeps its bytes.
TEST_F(DamagedSet, usageFieldOfAForeignTypeIsRefusedNamingTheTable) {
    const fs::path file = in / "tractors.dbf";
    {
        // A stored usage that the run must change, so the run has to write it.
        auto t = Table::open(file);
        for (int r = 1; r <= t->recCount(); ++r)
            t->setNum(r, "usage", 777);
    }
    retypeField(file, "usage", 'X');
    const std::string before = fixture::read_file(file);
    try {
        run();
        ADD_FAILURE() << "the run went on without a word";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), "tractors.dbf") << e.what();
        EXPECT_NE(e.reason().find("usage"), std::string::npos) << e.what();
    }
    wa.closeAll();
    EXPECT_EQ(fixture::read_file(file), before);
    EXPECT_NO_THROW(Table::open(file));
}

} // namespace
