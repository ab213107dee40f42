// First start lays out the installation and never overwrites a file.
#include "datasets/install.h"

#include "datasets/schema.h"
#include "datasets/worktables.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavo {
namespace {

// Runs install on temporary folders in different starting states (empty, partly filled, with files
// removed, with a file in a folder's place) and then reads a sample set back through Table. The
// tests lean on the created list that install returns: it names what that call made, so a repeated
// call must give an empty one. The helper reads a whole file in binary mode, so contents before
// and after a call are compared byte for byte; a file that cannot be opened reads as an empty
// string.
std::string bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Install, EmptyHomeGetsEverything) {
    fixture::TempDir home;
    const fs::path t = home / "tavo60";
    const auto r = install(t);
    // The empty name stands for the root, since t / "" is t itself; that makes it one of the seven
    // folders counted below.
    for (const char* d :
         {"", "work_data", "reports", "base_files", "input_data", "bud_data", "work_data/help"})
        EXPECT_TRUE(fs::is_directory(t / d)) << d;
    for (const auto& s : work_schemas())
        EXPECT_TRUE(fs::exists(t / "work_data" / (s.name + ".dbf"))) << s.name;
    for (const auto* set : {&input_schemas(), &budget_schemas()})
        for (const auto& s : *set)
            EXPECT_TRUE(fs::exists(t / "base_files" / ("blank_" + s.name + ".dbf"))) << s.name;
    // 7 folders, the work tables and 16 templates.
    EXPECT_EQ(r.created.size(), 7 + work_schemas().size() + 16);
    auto opt = Table::open(t / "work_data" / "options.dbf");
    // An ASSERT, because the next line reads record 1 and needs it to exist.
    ASSERT_EQ(opt->recCount(), 1);
    EXPECT_EQ(opt->num(1, "drv_but"), 1.0);
    EXPECT_EQ(Table::open(t / "work_data" / "whichtab.dbf")->recCount(), 15);
    EXPECT_EQ(Table::open(t / "work_data" / "traccost.dbf")->recCount(), 7);
}

TEST(Install, PartialInstallationIsCompletedWithoutOverwriting) {
    fixture::TempDir home;
    const fs::path t = home / "tavo60";
    fs::create_directories(t / "work_data");
    // A user's own options row and report order, and a template in capitals.
    {
        // Table::create makes no records, so a row is appended before its fields are set. Both
        // handles end with this block, before the file bytes are read below.
        auto opt = Table::create(t / "work_data" / "options.dbf", work_schema_of("options").fields);
        const int r = opt->appendBlank();
        opt->setStr(r, "walpaper", "fields.bmp");
        opt->setStr(r, "alt_drive", "e");
        opt->setNum(r, "drv_but", 2);
        // This table comes with its rows, so row 1 can be set without an append. The changed
        // taborder makes it differ from a freshly made one, and an overwrite would show.
        auto w = create_work_table(t / "work_data", "whichtab");
        w->setNum(1, "taborder", 0);
    }
    fs::create_directories(t / "base_files");
    { std::ofstream(t / "base_files" / "BLANK_PARAM.DBF") << "not touched"; }
    const std::string optBefore = bytes(t / "work_data" / "options.dbf");
    const std::string whichBefore = bytes(t / "work_data" / "whichtab.dbf");

    const auto r = install(t);
    EXPECT_EQ(bytes(t / "work_data" / "options.dbf"), optBefore);
    EXPECT_EQ(bytes(t / "work_data" / "whichtab.dbf"), whichBefore);
    EXPECT_EQ(bytes(t / "base_files" / "BLANK_PARAM.DBF"), "not touched");
    // The template in capitals counts as present. On a case-sensitive file system a lower-case
    // twin would be a second file, so its absence is checked.
    EXPECT_FALSE(fs::exists(t / "base_files" / "blank_param.dbf"));
    EXPECT_TRUE(fs::exists(t / "base_files" / "blank_labor.dbf"));
    EXPECT_TRUE(fs::exists(t / "work_data" / "whichwftab.dbf"));
    EXPECT_TRUE(fs::is_directory(t / "reports"));
    // Files that were already there must not be reported as created either.
    for (const auto& p : r.created) {
        EXPECT_NE(p.filename(), "options.dbf");
        EXPECT_NE(p.filename(), "whichtab.dbf");
    }
    // Running again makes nothing.
    EXPECT_TRUE(install(t).created.empty());
}

TEST(Install, MissingShippedTableIsMadeAgain) {
    fixture::TempDir home;
    const fs::path t = home / "tavo60";
    install(t);
    fs::remove(t / "work_data" / "implcost.dbf");
    fs::remove(t / "base_files" / "blank_ebud.dbf");
    const auto r = install(t);
    // Exactly the two removed files come back; anything else made or reported would raise the
    // count.
    ASSERT_EQ(r.created.size(), 2u);
    EXPECT_EQ(Table::open(t / "work_data" / "implcost.dbf")->recCount(), 7);
    EXPECT_EQ(Table::open(t / "base_files" / "blank_ebud.dbf")->fieldCount(), 9);
}

TEST(Install, AFileWhereAFolderBelongsIsAnError) {
    fixture::TempDir home;
    const fs::path t = home / "tavo60";
    fs::create_directories(t);
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before install meets it.
    std::ofstream(t / "reports") << "x";
    try {
        install(t);
        // Reached only if install returns normally. An exception of a type other than DbfError is
        // not caught here and fails the test too.
        FAIL();
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), "reports");
    }
}

TEST(Install, DataTreesOnAnotherDrive) {
    fixture::TempDir mnt;
    // Neither e nor tavo60 exists yet, so the call has to make the folders above input_data as
    // well.
    const auto made = install_data_trees(mnt / "e" / "tavo60");
    EXPECT_EQ(made.size(), 2u);
    EXPECT_TRUE(fs::is_directory(mnt / "e" / "tavo60" / "input_data"));
    EXPECT_TRUE(install_data_trees(mnt / "e" / "tavo60").empty());
}

// The shared sample sets read back through the store as written.
TEST(SampleSet, EveryTableAndKeyRows) {
    fixture::TempDir home;
    const fs::path t = home / "tavo60";
    fixture::install_sample(t);
    const fs::path in = t / "input_data" / "sample", bud = t / "bud_data" / "sample";
    for (const auto& s : input_schemas()) {
        // The field count is compared with the schema, so a sample table that lags behind a layout
        // change fails here.
        auto tab = Table::open(in / (s.name + ".dbf"));
        EXPECT_GT(tab->recCount(), 0) << s.name;
        EXPECT_EQ(tab->fieldCount(), static_cast<int>(s.fields.size())) << s.name;
    }
    for (const auto& s : budget_schemas())
        EXPECT_GT(Table::open(bud / (s.name + ".dbf"))->recCount(), 0) << s.name;
    auto param = Table::open(in / "param.dbf");
    // Compared as text, so the trailing zeros count: a stored "3" would equal 3.00 as a number but
    // fail here.
    EXPECT_EQ(param->str(1, "diefuel"), "3.00");
    EXPECT_EQ(param->str(1, "stint"), "8");
    // A deleted record keeps its number and its mark; it is still reached as record 2.
    EXPECT_TRUE(Table::open(in / "labor.dbf")->deleted(2));
    auto impl = Table::open(in / "implmnts.dbf");
    EXPECT_EQ(impl->str(2, "tmult"), "1.5");
    EXPECT_EQ(impl->str(2, "perfrate"), "0.25");
    EXPECT_EQ(Table::open(in / "tractors.dbf")->num(2, "oorl"), 2.0);
    auto res = Table::open(in / "residual.dbf");
    // Records count from 1, and each calnum holds its own record number as text.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(res->str(r, "calnum"), std::to_string(r));
    auto abud = Table::open(bud / "abud.dbf");
    // The key is right-justified in four characters, so the three leading blanks are part of the
    // value.
    EXPECT_EQ(abud->str(2, "budid"), "   2");
    EXPECT_EQ(abud->num(2, "entordur"), 2.0);
    auto ebud = Table::open(bud / "ebud.dbf");
    EXPECT_EQ(ebud->num(1, "calcmethod"), 1.0);
    EXPECT_EQ(ebud->num(2, "calcmethod"), 2.0);
    // A blank date reads as an empty value and not as an error.
    EXPECT_TRUE(Table::open(bud / "bbud.dbf")->date(5, "bdopdate").empty());
    EXPECT_EQ(Table::open(bud / "dbud.dbf")->str(1, "appl3"), "5");
}

} // namespace
} // namespace tavo
