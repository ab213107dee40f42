// The format upgrades run by the commands' openers: U1 (dbud), U4
// (opinputs), U5 (machine size) and the usage width, each detected by layout
// so that a second open changes nothing.
#include "app/core/command_opens.h"

#include "datasets/test_dbf_bytes.h"
#include "datasets/upgrades_fixture.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// --- U1 ---------------------------------------------------------------

TEST(UpgradeU1, BudgetsAddsApplicationNamesOnce) {
    Sets s;
    write_old_dbud(s.bud / "dbud.dbf");
    // The first pass meets the old layout and the second the file the first one left. An upgrade
    // that ran again would show as a field count other than 30.
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, CommandId::Budgets);
        auto d = s.wa.at(area::dbud);
        ASSERT_EQ(d->fieldCount(), 30) << pass;
        // The added names run from appl1 to appl8, character fields four wide, and stay blank in a
        // row written before they existed.
        for (int k = 1; k <= 8; ++k) {
            const FieldDef& f = d->field("appl" + std::to_string(k));
            EXPECT_EQ(f.type, 'C');
            EXPECT_EQ(f.width, 4);
            EXPECT_EQ(d->str(1, f.name), "");
        }
        // The old row's own quantity and date must survive the change of layout.
        EXPECT_EQ(d->str(1, "bdopodiq1"), "2.5");
        EXPECT_EQ(d->date(1, "bdopdate"), (Date{2024, 6, 1}));
        s.wa.closeAll();
    }
    // Opened directly, past the work areas, so the count comes from the file on disk.
    EXPECT_EQ(Table::open(s.bud / "dbud.dbf")->fieldCount(), 30);
}

// --- U4 ---------------------------------------------------------------

// Categories 1 Seed, 2 Fertilizer (marked deleted), 3 Chemicals. Inputs:
// catnum blank, "0", "9" (past the end), "2" (deleted category), "3", and
// a deleted input of category 1.
void write_old_inputs(const Sets& s) {
    auto cats = Table::create(s.in / "opincats.dbf", schema_of("opincats").fields);
    for (const char* n : {"Seed", "Fertilizer", "Chemicals"})
        cats->setStr(cats->appendBlank(), "name", n);
    // The mark leaves Fertilizer in place as record 2, so Chemicals is still record 3 and a catnum
    // still counts records from 1.
    cats->setDeleted(2, true);
    // The current layout has nine fields. Leaving out category gives the eight by which the old
    // one is told.
    auto t = Table::create(s.in / "opinputs.dbf", without("opinputs", {"category"}));
    ASSERT_EQ(t->fieldCount(), 8);
    const char* nums[] = {"", "0", "9", "2", "3", "1"};
    const char* names[] = {"Blank", "Zero", "Past", "Fert", "Chem", "Gone"};
    // Index i fills record i + 1, so "Gone" with catnum "1" is record 6, the one marked deleted
    // below.
    for (int i = 0; i < 6; ++i) {
        const int r = t->appendBlank();
        t->setStr(r, "catnum", nums[i]);
        t->setStr(r, "name", names[i]);
    }
    t->setDeleted(6, true);
}

// Walks by record number up to recCount, so rows marked deleted are listed too and position k in
// the result is record k + 1.
std::vector<std::string> categories(const Table& t) {
    std::vector<std::string> v;
    for (int r = 1; r <= t.recCount(); ++r)
        v.push_back(t.str(r, "category"));
    return v;
}

TEST(UpgradeU4, EditorOpenerSkipsDeletedRows) {
    Sets s;
    write_old_inputs(s);
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, CommandId::OperatingInputs);
        auto t = s.wa.at(area::opinputs);
        ASSERT_EQ(t->fieldCount(), 9);
        EXPECT_EQ(t->field("category").width, 20);
        // Blank, 0 and 9 name no category among the three and stay blank. Catnum 2 takes its name
        // although that category is marked deleted. Record 6 is itself deleted, so this opener
        // leaves it blank, and the second pass must not fill it either, since the category field
        // is there by then.
        EXPECT_EQ(categories(*t), (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", ""}))
            << pass;
        EXPECT_EQ(t->str(4, "name"), "Fert");
        s.wa.closeAll();
    }
}

TEST(UpgradeU4, BrowseOpenerFillsDeletedRows) {
    Sets s;
    write_old_inputs(s);
    for (int pass = 0; pass < 2; ++pass) {
        open_for_command(s.st, s.wa, CommandId::BrowseOperatingInputs);
        auto t = s.wa.at(area::opinputs);
        // Same rows as for the editor's opener. Only record 6 differs: its catnum 1 now brings in
        // "Seed".
        EXPECT_EQ(categories(*t), (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", "Seed"}))
            << pass;
        // Filling a deleted row must not bring it back.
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
    // Each record opens with its deletion flag, a space for a live row and an asterisk for a
    // deleted one, followed by the name.
    cats.records = {" Seed                ", "*Fertilizer          ", std::string(" Chemicals\xE4         ")};
    fixture::write_file(s.in / "opincats.dbf", dbftest::bytes(cats));
    try {
        // Input 5 has catnum 3, so the fill has to store the third name and fails there. Input 4,
        // with catnum 2, has a name that fits.
        open_for_command(s.st, s.wa, CommandId::OperatingInputs);
        FAIL() << "no error";
    } catch (const DbfError& e) {
        // The error names the table being written, not the category table the character came from.
        EXPECT_EQ(e.file().filename(), "opinputs.dbf");
    }
    s.wa.closeAll();
    auto old = Table::open(s.in / "opinputs.dbf");
    // Eight fields mean that category was not left behind, which is what lets the next open see
    // the old layout.
    EXPECT_EQ(old->fieldCount(), 8);
    old.reset();
    // With a name that fits in the third category, the same opener can now finish the upgrade.
    Table::open(s.in / "opincats.dbf")->setStr(3, "name", "Chemicals");
    open_for_command(s.st, s.wa, CommandId::OperatingInputs);
    EXPECT_EQ(categories(*s.wa.at(area::opinputs)),
              (std::vector<std::string>{"", "", "", "Fertilizer", "Chemicals", ""}));
}

TEST(UpgradeU4, EveryOpenerOfInputsRunsIt) {
    // Each command gets a fresh set, because the first opener to run would leave nothing for the
    // next one to upgrade.
    for (CommandId cmd :
         {CommandId::Budgets, CommandId::InputLists, CommandId::InputReports, CommandId::BudgetLists}) {
        Sets s;
        write_old_inputs(s);
        open_for_command(s.st, s.wa, cmd);
        ASSERT_TRUE(s.wa.at(area::opinputs)->hasField("category")) << static_cast<int>(cmd);
        EXPECT_EQ(s.wa.at(area::opinputs)->str(5, "category"), "Chemicals") << static_cast<int>(cmd);
        // The category order is built on the filled names.
        EXPECT_EQ(s.wa.order(area::opinputs)->recs().front(), 1)
            << static_cast<int>(cmd); // blank category first
    }
}

// --- U5 ---------------------------------------------------------------

void write_old_machines(const fs::path& file, const char* table) {
    // A copy of the schema's fields, so narrowing size here leaves the shared schema at its
    // current width.
    auto f = schema_of(table).fields;
    ASSERT_EQ(f[1].name, "size");
    f[1].width = 8;
    auto t = Table::create(file, f);
    const int r = t->appendBlank();
    t->setStr(r, "name", "Old one");
    // Eight characters fill the old field completely, so a lost or shifted byte would show. The
    // comment field checks a column beyond size.
    t->setStr(r, "size", "12345678");
    t->setStr(r, "comment", "kept");
}

TEST(UpgradeU5, EveryMachineOpenerWidensSizeOnce) {
    struct Case {
        CommandId command;
        const char* table;
        int area;
    };
    // Pairs each command with one table it opens. Budgets, BudgetLists and InputLists are checked
    // on a single machine table each.
    const Case cases[] = {
        {CommandId::TractorsHarvesters, "tractors", area::tractors},
        {CommandId::SelfPropelledMachines, "selfpros", area::selfpros},
        {CommandId::Implements, "implmnts", area::implmnts},
        {CommandId::BrowseTractors, "tractors", area::tractors},
        {CommandId::BrowseSelfPropelled, "selfpros", area::selfpros},
        {CommandId::Budgets, "tractors", area::tractors},
        {CommandId::BudgetLists, "implmnts", area::implmnts},
        {CommandId::InputLists, "selfpros", area::selfpros},
    };
    for (const auto& c : cases) {
        Sets s;
        write_old_machines(s.in / (std::string(c.table) + ".dbf"), c.table);
        for (int pass = 0; pass < 2; ++pass) {
            open_for_command(s.st, s.wa, c.command);
            auto t = s.wa.at(c.area);
            EXPECT_EQ(t->field("size").width, 10) << static_cast<int>(c.command);
            // The widened field must keep its place as the second one, not move to the end.
            EXPECT_EQ(t->fields()[1].name, "size");
            EXPECT_EQ(t->str(1, "size"), "12345678") << static_cast<int>(c.command);
            EXPECT_EQ(t->str(1, "comment"), "kept") << static_cast<int>(c.command);
            t->setStr(1, "size", "1234567890");
            EXPECT_EQ(t->str(1, "size"), "1234567890"); // a ten-character size is not cut
            // Puts the old value back, because the second pass expects to read "12345678" again.
            t->setStr(1, "size", "12345678");
            s.wa.closeAll();
        }
    }
}

TEST(UpgradeU5, ImplementsBrowseWidensTractorsToo) {
    Sets s;
    write_old_machines(s.in / "implmnts.dbf", "implmnts");
    write_old_machines(s.in / "tractors.dbf", "tractors");
    // Browsing implements opens the tractors table as well, so an old tractors file has to be
    // upgraded on this path too.
    open_for_command(s.st, s.wa, CommandId::BrowseImplements);
    EXPECT_EQ(s.wa.at(area::implmnts)->field("size").width, 10);
    EXPECT_EQ(s.wa.at(area::tractors)->field("size").width, 10);
}

// --- usage width --------------------------------------------------------

// open_all, which opens the tables of every run, widens the usage of every
// input table that has one; the editors' openers leave the layout alone.
TEST(UsageWidthOnOpen, OpenAllWidensEveryNarrowUsageField) {
    Sets s;
    fixture::set_usage_layout(s.in, 12, 4);
    // With four decimals this value is written 9999999.5000, twelve characters, which fills the
    // narrow field to the last column.
    Table::open(s.in / "products.dbf")->setNum(2, "usage", 9999999.5);
    open_for_command(s.st, s.wa, CommandId::Products);
    EXPECT_EQ(s.wa.at(area::products)->field("usage").width, 12);
    s.wa.closeAll();
    open_all(s.st, s.wa);
    for (const char* n :
         {"products", "tractors", "selfpros", "implmnts", "durinv", "opinputs", "labor", "residual"}) {
        const FieldDef& f = Table::open(s.in / (std::string(n) + ".dbf"))->field("usage");
        // Residual alone is kept in whole numbers, twelve wide. The other tables get sixteen with
        // four decimals.
        const bool dollars = std::string(n) == "residual";
        EXPECT_EQ(f.width, dollars ? 12 : 16) << n;
        EXPECT_EQ(f.decimals, dollars ? 0 : 4) << n;
    }
    // The digits must come through the widening unchanged, down to the fourth decimal.
    EXPECT_EQ(s.wa.at(area::products)->str(2, "usage"), "9999999.5000");
    EXPECT_EQ(s.wa.at(area::products)->field("usage").width, 16);
}

} // namespace
} // namespace tavo
