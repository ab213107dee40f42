// Format upgrades U1 (dbud), U4 (opinputs), U5 (machine size) and the usage
// width, each detected by layout so that a second open changes nothing.
#include "datasets/workareas.h"

#include "datasets/schema.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"
#include "upgrades_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace tavo {
namespace {

// --- U1 ---------------------------------------------------------------

TEST(UpgradeU1, OpenAllUpgradesToo) {
    Sets s;
    // The old layout has to be on disk before open_all runs, since the test is that an ordinary
    // open adds appl8 by itself. The direct call afterwards returns false because the field is
    // then present.
    write_old_dbud(s.bud / "dbud.dbf");
    open_all(s.st, s.wa);
    EXPECT_TRUE(s.wa.at(area::dbud)->hasField("appl8"));
    EXPECT_FALSE(upgrade_dbud_u1(*s.wa.at(area::dbud)));
}

// --- U5 ---------------------------------------------------------------

TEST(UpgradeU5, TenWideTableLeftAlone) {
    Sets s;
    auto t = Table::open(s.in / "tractors.dbf");
    // A false result alone would not show a stray write, so the table's change count is compared
    // too.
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

// GoogleTest finds this overload through the type's namespace and prints, for example, "N(12,4)
// dollars" when a case fails. Without it the case would be shown as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.type << "(" << c.width << "," << c.decimals << ")" << (c.dollars ? " dollars" : "");
}

class UsageWidth : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageWidth, NarrowFieldsAreWidenedOnceKeepingTheirValues) {
    const UsageCase& c = GetParam();
    fixture::TempDir dir;
    auto t = Table::create(dir / "t.dbf", {{"name", 'C', 20, 0},
                                           {"usage", c.type, c.width, c.decimals},
                                           {"comment", 'C', 10, 0}});
    t->setStr(t->appendBlank(), "usage", c.value);
    t->setStr(1, "name", "first");
    t->setStr(1, "comment", "kept");
    t->appendBlank(); // a blank usage stays blank
    // A change of either number counts. N(18,10) keeps its width of 18 and only drops to 4
    // decimals, yet the upgrade must still return true.
    const bool widen = c.wantWidth != c.width || c.wantDecimals != c.decimals;
    EXPECT_EQ(upgrade_usage_width(*t, c.dollars), widen);
    EXPECT_FALSE(upgrade_usage_width(*t, c.dollars)); // once
    // The pointer is let go first, so that the checks below go through a new open of the file.
    t = nullptr;
    auto again = Table::open(dir / "t.dbf");
    const FieldDef& f = again->field("usage");
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.width, c.wantWidth);
    EXPECT_EQ(f.decimals, c.wantDecimals);
    EXPECT_EQ(again->str(1, "usage"), c.wantValue);
    // raw gives the field at its full width, so a usage widened to 16 must hold 16 blanks. A zero
    // written during the conversion would fail here.
    EXPECT_EQ(again->raw(2, "usage"), std::string(static_cast<size_t>(c.wantWidth), ' '));
    // name lies before usage and comment after it. Widening usage from 12 to 16 moves comment four
    // bytes along in each record, so both texts show that the neighbours survived the move.
    EXPECT_EQ(again->str(1, "name"), "first");
    EXPECT_EQ(again->str(1, "comment"), "kept");
}

// N(14,2) and N(11,0) stay as they are and already take 11 whole digits, as N(16,4) does: 16 - 4 -
// 1 = 11 and 14 - 2 - 1 = 11. With dollars set the decimals go, so 1234.5678 is stored as 1235.
INSTANTIATE_TEST_SUITE_P(Cases, UsageWidth,
                         ::testing::Values(UsageCase{'N', 12, 4, false, 16, 4, "1234.5678", "1234.5678"},
                                           UsageCase{'N', 10, 2, false, 16, 4, "1234567.89", "1234567.8900"},
                                           UsageCase{'N', 14, 2, false, 14, 2, "36072105.25", "36072105.25"},
                                           UsageCase{'N', 11, 0, false, 11, 0, "12345678901", "12345678901"},
                                           UsageCase{'N', 18, 10, false, 18, 4, "1234567.0123456789",
                                                     "1234567.0123"},
                                           UsageCase{'F', 12, 4, false, 16, 4, "-3.5", "-3.5000"},
                                           UsageCase{'C', 10, 0, false, 10, 0, "12.5", "12.5"},
                                           UsageCase{'N', 10, 0, true, 10, 0, "1234567890", "1234567890"},
                                           UsageCase{'N', 8, 0, true, 12, 0, "12345678", "12345678"},
                                           UsageCase{'N', 12, 4, true, 12, 0, "1234.5678", "1235"}));

// A table that cannot be rewritten (a read-only file, seen here as a write
// that fails) stops the open with a message naming it; every usage field
// keeps its value and the table its bytes.
TEST(UsageWidthOnOpen, ATableThatCannotBeWidenedStopsTheOpenAndKeepsItsBytes) {
    Sets s;
    fixture::set_usage_layout(s.in, 12, 4);
    Table::open(s.in / "tractors.dbf")->setNum(1, "usage", 321.25);
    const std::string before = fixture::read_file(s.in / "tractors.dbf");
    // The hook returns an errno value to make a write fail and 0 to let it pass. It compares the
    // whole file name, so other tables are written as usual.
    Table::writeFaultHook() = [](const fs::path& f) { return f.filename() == "tractors.dbf" ? EROFS : 0; };
    try {
        open_all(s.st, s.wa);
        // ADD_FAILURE lets the test run on to the line that clears the hook; FAIL would return
        // from here and leave it set.
        ADD_FAILURE() << "the failed widening went unreported";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("tractors.dbf"), std::string::npos) << e.what();
    }
    // The hook belongs to the class and outlives this test, so it must be cleared or later writes
    // to a tractors.dbf would fail as well.
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(fixture::read_file(s.in / "tractors.dbf"), before);
    EXPECT_FALSE(fs::exists(s.in / "tractors.dbf.tmp~"));
    auto t = Table::open(s.in / "tractors.dbf");
    EXPECT_EQ(t->field("usage").width, 12);
    EXPECT_EQ(t->str(1, "usage"), "321.2500");
}

} // namespace
} // namespace tavo
