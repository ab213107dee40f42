// Format upgrades U1 (dbud), U4 (opinputs), U5 (machine size) and the usage
// width, each detected by layout so that a second open changes nothing.
#include "datasets/workareas.h"

#include "core/appstate.h"
#include "datasets/schema.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace tavo {
namespace {

std::vector<FieldDef> without(const char* table, const std::vector<std::string>& drop) {
    std::vector<FieldDef> f;
    for (const auto& d : schema_of(table).fields) {
        bool skip = false;
        for (const auto& n : drop) skip = skip || d.name == n;
        if (!skip) f.push_back(d);
    }
    return f;
}

struct Sets {
    fixture::TempDir tmp;
    fs::path tavo60 = tmp / "tavo60";
    fs::path in = tavo60 / "input_data" / "sample";
    fs::path bud = tavo60 / "bud_data" / "sample";
    AppState st;
    WorkAreas wa;
    Sets() {
        fixture::install_sample(tavo60);
        st.work_path = tavo60 / "work_data";
        st.input_set_name = in.string() + "/";
        st.budget_set_name = bud.string() + "/";
    }
};

// --- U1 ---------------------------------------------------------------

void write_old_dbud(const fs::path& file) {
    auto t = Table::create(file, without("dbud", {"appl1", "appl2", "appl3", "appl4", "appl5",
                                                  "appl6", "appl7", "appl8"}));
    ASSERT_EQ(t->fieldCount(), 22);
    const int r = t->appendBlank();
    t->setStr(r, "budid", "   1");
    t->setDate(r, "bdopdate", Date{2024, 6, 1});
    t->setStr(r, "bdopodi", "1");
    t->setStr(r, "bdopodiq1", "2.5");
}

TEST(UpgradeU1, BudgetsAddsApplicationNamesOnce) {
    Sets s;
    write_old_dbud(s.bud / "dbud.dbf");
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, "Budgets");
        auto d = s.wa.at(area::dbud);
        ASSERT_EQ(d->fieldCount(), 30) << pass;
        for (int k = 1; k <= 8; ++k) {
            const FieldDef& f = d->field("appl" + std::to_string(k));
            EXPECT_EQ(f.type, 'C');
            EXPECT_EQ(f.width, 4);
            EXPECT_EQ(d->str(1, f.name), "");
        }
        EXPECT_EQ(d->str(1, "bdopodiq1"), "2.5");
        EXPECT_EQ(d->date(1, "bdopdate"), (Date{2024, 6, 1}));
        s.wa.closeAll();
    }
    EXPECT_EQ(Table::open(s.bud / "dbud.dbf")->fieldCount(), 30);
}

TEST(UpgradeU1, OpenAllUpgradesToo) {
    Sets s;
    write_old_dbud(s.bud / "dbud.dbf");
    open_all(s.st, s.wa);
    EXPECT_TRUE(s.wa.at(area::dbud)->hasField("appl8"));
    EXPECT_FALSE(upgrade_dbud_u1(*s.wa.at(area::dbud)));
}

// --- U4 ---------------------------------------------------------------

// Categories 1 Seed, 2 Fertilizer (marked deleted), 3 Chemicals. Inputs:
// catnum blank, "0", "9" (past the end), "2" (deleted category), "3", and
// a deleted input of category 1.
void write_old_inputs(const Sets& s) {
    auto cats = Table::create(s.in / "opincats.dbf", schema_of("opincats").fields);
    for (const char* n : {"Seed", "Fertilizer", "Chemicals"}) cats->setStr(cats->appendBlank(), "name", n);
    cats->setDeleted(2, true);
    auto t = Table::create(s.in / "opinputs.dbf", without("opinputs", {"category"}));
    ASSERT_EQ(t->fieldCount(), 8);
    const char* nums[] = {"", "0", "9", "2", "3", "1"};
    const char* names[] = {"Blank", "Zero", "Past", "Fert", "Chem", "Gone"};
    for (int i = 0; i < 6; ++i) {
        const int r = t->appendBlank();
        t->setStr(r, "catnum", nums[i]);
        t->setStr(r, "name", names[i]);
    }
    t->setDeleted(6, true);
}

std::vector<std::string> categories(const Table& t) {
    std::vector<std::string> v;
    for (int r = 1; r <= t.recCount(); ++r) v.push_back(t.str(r, "category"));
    return v;
}

TEST(UpgradeU4, EditorOpenerSkipsDeletedRows) {
    Sets s;
    write_old_inputs(s);
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, "Operating Inputs");
        auto t = s.wa.at(area::opinputs);
        ASSERT_EQ(t->fieldCount(), 9);
        EXPECT_EQ(t->field("category").width, 20);
        EXPECT_EQ(categories(*t),
                  (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", ""}))
            << pass;
        EXPECT_EQ(t->str(4, "name"), "Fert");
        s.wa.closeAll();
    }
}

TEST(UpgradeU4, BrowseOpenerFillsDeletedRows) {
    Sets s;
    write_old_inputs(s);
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, "Browse:Operating Inputs");
        auto t = s.wa.at(area::opinputs);
        EXPECT_EQ(categories(*t),
                  (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", "Seed"}))
            << pass;
        EXPECT_TRUE(t->deleted(6));
        s.wa.closeAll();
    }
}

// A fill that fails half-way leaves the old layout, so the next open runs
// U4 again; a column added and then left half-filled would never be filled.
TEST(UpgradeU4, AFailedFillLeavesTheOldLayoutForTheNextOpen) {
    Sets s;
    write_old_inputs(s);
    // An older cp437 category table whose third name holds a character
    // (0xE4, Greek capital sigma) that the cp1252 opinputs cannot hold.
    dbftest::RawTable cats;
    cats.codepage = 0x01;
    cats.fields = {{"NAME", 'C', 20}};
    cats.records = {" Seed                ", "*Fertilizer          ",
                    std::string(" Chemicals\xE4         ")};
    dbftest::writeFile(s.in / "opincats.dbf", dbftest::bytes(cats));
    try {
        open_for_command(s.st, s.wa, "Operating Inputs");
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), "opinputs.dbf");
    }
    s.wa.closeAll();
    auto old = Table::open(s.in / "opinputs.dbf");
    EXPECT_EQ(old->fieldCount(), 8);
    old.reset();
    Table::open(s.in / "opincats.dbf")->setStr(3, "name", "Chemicals");
    open_for_command(s.st, s.wa, "Operating Inputs");
    EXPECT_EQ(categories(*s.wa.at(area::opinputs)),
              (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", ""}));
}

TEST(UpgradeU4, EveryOpenerOfInputsRunsIt) {
    for (const char* cmd : {"Budgets", "Input Lists", "Input  Reports", "Budget Lists"}) {
        Sets s;
        write_old_inputs(s);
        open_for_command(s.st, s.wa, cmd);
        ASSERT_TRUE(s.wa.at(area::opinputs)->hasField("category")) << cmd;
        EXPECT_EQ(s.wa.at(area::opinputs)->str(5, "category"), "Chemicals") << cmd;
        // The category order is built on the filled names.
        EXPECT_EQ(s.wa.order(area::opinputs)->recs().front(), 1) << cmd; // blank category first
    }
}

// --- U5 ---------------------------------------------------------------

void write_old_machines(const fs::path& file, const char* table) {
    auto f = schema_of(table).fields;
    ASSERT_EQ(f[1].name, "size");
    f[1].width = 8;
    auto t = Table::create(file, f);
    const int r = t->appendBlank();
    t->setStr(r, "name", "Old one");
    t->setStr(r, "size", "12345678");
    t->setStr(r, "comment", "kept");
}

TEST(UpgradeU5, EveryMachineOpenerWidensSizeOnce) {
    struct Case { const char* command; const char* table; int area; };
    const Case cases[] = {
        {"Tractors/Harvesters", "tractors", area::tractors},
        {"Self-Propelled Machines", "selfpros", area::selfpros},
        {"Implements", "implmnts", area::implmnts},
        {"Browse:Tractors/Harvesters", "tractors", area::tractors},
        {"Browse:Self Propelled", "selfpros", area::selfpros},
        {"Budgets", "tractors", area::tractors},
        {"Budget Lists", "implmnts", area::implmnts},
        {"Input Lists", "selfpros", area::selfpros},
    };
    for (const auto& c : cases) {
        Sets s;
        write_old_machines(s.in / (std::string(c.table) + ".dbf"), c.table);
        for (int pass = 0; pass < 2; ++pass) {
            open_for_command(s.st, s.wa, c.command);
            auto t = s.wa.at(c.area);
            EXPECT_EQ(t->field("size").width, 10) << c.command;
            EXPECT_EQ(t->fields()[1].name, "size");
            EXPECT_EQ(t->str(1, "size"), "12345678") << c.command;
            EXPECT_EQ(t->str(1, "comment"), "kept") << c.command;
            t->setStr(1, "size", "1234567890");
            EXPECT_EQ(t->str(1, "size"), "1234567890"); // a ten-character size is not cut
            t->setStr(1, "size", "12345678");
            s.wa.closeAll();
        }
    }
}

TEST(UpgradeU5, ImplementsBrowseWidensTractorsToo) {
    Sets s;
    write_old_machines(s.in / "implmnts.dbf", "implmnts");
    write_old_machines(s.in / "tractors.dbf", "tractors");
    open_for_command(s.st, s.wa, "Browse:Implements");
    EXPECT_EQ(s.wa.at(area::implmnts)->field("size").width, 10);
    EXPECT_EQ(s.wa.at(area::tractors)->field("size").width, 10);
}

TEST(UpgradeU5, TenWideTableLeftAlone) {
    Sets s;
    auto t = Table::open(s.in / "tractors.dbf");
    const auto before = t->changeCount();
    EXPECT_FALSE(upgrade_size_u5(*t));
    EXPECT_EQ(t->changeCount(), before);
}

// --- usage width --------------------------------------------------------

struct UsageCase {
    char type;
    int width, decimals;
    bool dollars;
    int wantWidth, wantDecimals; // as before when not widened
    const char* value;           // stored before
    const char* wantValue;       // as stored after
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.type << "(" << c.width << "," << c.decimals << ")" << (c.dollars ? " dollars" : "");
}

class UsageWidth : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageWidth, NarrowFieldsAreWidenedOnceKeepingTheirValues) {
    const UsageCase& c = GetParam();
    fixture::TempDir dir;
    auto t = Table::create(dir / "t.dbf", {{"name", 'C', 20, 0}, {"usage", c.type, c.width, c.decimals},
                                           {"comment", 'C', 10, 0}});
    t->setStr(t->appendBlank(), "usage", c.value);
    t->setStr(1, "name", "first");
    t->setStr(1, "comment", "kept");
    t->appendBlank(); // a blank usage stays blank
    const bool widen = c.wantWidth != c.width || c.wantDecimals != c.decimals;
    EXPECT_EQ(upgrade_usage_width(*t, c.dollars), widen);
    EXPECT_FALSE(upgrade_usage_width(*t, c.dollars)); // once
    t = nullptr;
    auto again = Table::open(dir / "t.dbf");
    const FieldDef& f = again->field("usage");
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.width, c.wantWidth);
    EXPECT_EQ(f.decimals, c.wantDecimals);
    EXPECT_EQ(again->str(1, "usage"), c.wantValue);
    EXPECT_EQ(again->raw(2, "usage"), std::string(static_cast<size_t>(c.wantWidth), ' '));
    EXPECT_EQ(again->str(1, "name"), "first");
    EXPECT_EQ(again->str(1, "comment"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageWidth,
    ::testing::Values(UsageCase{'N', 12, 4, false, 16, 4, "1234.5678", "1234.5678"},
                      UsageCase{'N', 10, 2, false, 16, 4, "1234567.89", "1234567.8900"},
                      UsageCase{'N', 14, 2, false, 14, 2, "36072105.25", "36072105.25"},
                      UsageCase{'N', 11, 0, false, 11, 0, "12345678901", "12345678901"},
                      UsageCase{'N', 18, 10, false, 18, 4, "1234567.0123456789", "1234567.0123"},
                      UsageCase{'F', 12, 4, false, 16, 4, "-3.5", "-3.5000"},
                      UsageCase{'C', 10, 0, false, 10, 0, "12.5", "12.5"},
                      UsageCase{'N', 10, 0, true, 10, 0, "1234567890", "1234567890"},
                      UsageCase{'N', 8, 0, true, 12, 0, "12345678", "12345678"},
                      UsageCase{'N', 12, 4, true, 12, 0, "1234.5678", "1235"}));

// open_all, which opens the tables of every run, widens the usage of every
// input table that has one; the editors' openers leave the layout alone.
TEST(UsageWidthOnOpen, OpenAllWidensEveryNarrowUsageField) {
    Sets s;
    fixture::set_usage_layout(s.in, 12, 4);
    Table::open(s.in / "products.dbf")->setNum(2, "usage", 9999999.5);
    open_for_command(s.st, s.wa, "Products");
    EXPECT_EQ(s.wa.at(area::products)->field("usage").width, 12);
    s.wa.closeAll();
    open_all(s.st, s.wa);
    for (const char* n : {"products", "tractors", "selfpros", "implmnts", "durinv", "opinputs", "labor",
                          "residual"}) {
        const FieldDef& f = Table::open(s.in / (std::string(n) + ".dbf"))->field("usage");
        const bool dollars = std::string(n) == "residual";
        EXPECT_EQ(f.width, dollars ? 12 : 16) << n;
        EXPECT_EQ(f.decimals, dollars ? 0 : 4) << n;
    }
    EXPECT_EQ(s.wa.at(area::products)->str(2, "usage"), "9999999.5000");
    EXPECT_EQ(s.wa.at(area::products)->field("usage").width, 16);
}

// A table that cannot be rewritten (a read-only file, seen here as a write
// that fails) stops the open with a message naming it; every usage field
// keeps its value and the table its bytes.
TEST(UsageWidthOnOpen, ATableThatCannotBeWidenedStopsTheOpenAndKeepsItsBytes) {
    Sets s;
    fixture::set_usage_layout(s.in, 12, 4);
    Table::open(s.in / "tractors.dbf")->setNum(1, "usage", 321.25);
    const std::string before = dbftest::readFile(s.in / "tractors.dbf");
    Table::writeFaultHook() = [](const fs::path& f) { return f.filename() == "tractors.dbf" ? EROFS : 0; };
    try {
        open_all(s.st, s.wa);
        ADD_FAILURE() << "the failed widening went unreported";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("tractors.dbf"), std::string::npos) << e.what();
    }
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(dbftest::readFile(s.in / "tractors.dbf"), before);
    EXPECT_FALSE(fs::exists(s.in / "tractors.dbf.tmp~"));
    auto t = Table::open(s.in / "tractors.dbf");
    EXPECT_EQ(t->field("usage").width, 12);
    EXPECT_EQ(t->str(1, "usage"), "321.2500");
}

} // namespace
} // namespace tavo
