// Table store: damaged tables are refused naming the table and left as they
// are; damaged values read as numbers that no report can turn into
// infinity or NaN.
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "fixture/files.h"
#include "fixture/smalldisk.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// `after`: the bytes after the field terminator (the VFP backlink, the NUL
// of the first dBase III).
RawTable threeFields(uint8_t version, std::string after = {}) {
    RawTable t;
    t.version = version;
    t.fields = {{"NAME", 'C', 6}, {"PRICE", 'N', 7, 2}, {"FLAG", 'C', 1}};
    t.records = {" plow    12.50Y", "*disk     1.00N", " seed     3.25Y"};
    t.backlink = std::move(after);
    return t;
}

const std::string backlink(263, '\0');
const std::string nul(1, '\0');

struct HeaderCase {
    const char* what;
    uint8_t version;
    std::string after;  // bytes after the terminator
    int delta;          // added to the true header length
    const char* reason; // "" when the table must open
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }

class HeaderLength : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLength, mustAgreeWithTheFieldList) {
    const HeaderCase& c = GetParam();
    TempDir dir;
    RawTable t = threeFields(c.version, c.after);
    const unsigned natural = 32 + 3 * 32 + 1 + unsigned(c.after.size());
    t.headerLenOverride = natural + c.delta;
    const fs::path file = dir / "tractors.dbf";
    const std::string before = bytes(t);
    fixture::write_file(file, before);
    if (*c.reason == '\0') {
        auto tab = Table::open(file);
        ASSERT_EQ(tab->recCount(), 3);
        EXPECT_EQ(tab->str(3, "name"), "seed");
        EXPECT_DOUBLE_EQ(tab->num(3, "price"), 3.25);
        EXPECT_TRUE(tab->deleted(2));
        return;
    }
    try {
        Table::open(file);
        FAIL() << c.what << ": opened";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(std::string(e.what()).find("tractors.dbf"), std::string::npos);
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    }
    EXPECT_EQ(fixture::read_file(file), before); // nothing written to it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLength,
    ::testing::Values(
        HeaderCase{"dBase III as written", 0x03, "", 0, ""},
        HeaderCase{"dBase III one byte too large", 0x03, "", +1,
                   "header length 130 disagrees with the 3 fields"},
        HeaderCase{"dBase III two bytes too large", 0x03, "", +2, "disagrees"},
        HeaderCase{"dBase III one byte too small", 0x03, "", -1, "end marker"},
        // The first dBase III put a NUL after the terminator.
        HeaderCase{"first dBase III with its NUL", 0x03, nul, 0, ""},
        HeaderCase{"first dBase III with memo and its NUL", 0x83, nul, 0, ""},
        HeaderCase{"first dBase III NUL and one byte more", 0x03, nul, +1, "disagrees"},
        HeaderCase{"a blank after the terminator", 0x03, " ", 0, "disagrees"},
        HeaderCase{"FoxPro 2 one byte too large", 0xF5, "", +1, "disagrees"},
        HeaderCase{"FoxPro 2 with 263 bytes after the list", 0xF5, backlink, 0, "disagrees"},
        HeaderCase{"Visual FoxPro with backlink", 0x30, backlink, 0, ""},
        HeaderCase{"Visual FoxPro without backlink", 0x31, "", 0, ""},
        HeaderCase{"Visual FoxPro backlink one byte too large", 0x30, backlink, +1, "(129 or 392 expected)"},
        HeaderCase{"Visual FoxPro backlink one byte too small", 0x30, backlink, -1, "disagrees"},
        HeaderCase{"Visual FoxPro without backlink one byte too large", 0x31, "", +1, "disagrees"}));

TEST(HeaderLength, theNulOfTheFirstDBaseIIIIsKeptThroughEditsAndRewrites) {
    TempDir dir;
    const fs::path file = dir / "old.dbf";
    fixture::write_file(file, bytes(threeFields(0x03, nul)));
    auto t = Table::open(file);
    t->setStr(3, "name", "oats");
    t->pack();
    t.reset();
    const std::string b = fixture::read_file(file);
    EXPECT_EQ(get16(b, 8), 32u + 3 * 32 + 2);
    EXPECT_EQ(b[32 + 3 * 32], '\x0D');
    EXPECT_EQ(b[32 + 3 * 32 + 1], '\0');
    auto again = Table::open(file);
    ASSERT_EQ(again->recCount(), 2);
    EXPECT_EQ(again->str(2, "name"), "oats");
    EXPECT_DOUBLE_EQ(again->num(2, "price"), 3.25);
}

// A table that was fine when opened and was then damaged by another
// program: the next open refuses it, and a write through the instance held
// from before is refused too, so the damaged file is not written to.
TEST(HeaderLength, damagedUnderAnOpenTableIsNeitherReadNorWritten) {
    for (int delta : {+1, -1}) {
        SCOPED_TRACE(delta);
        TempDir dir;
        RawTable t = threeFields(0x03);
        const fs::path file = dir / "labor.dbf";
        fixture::write_file(file, bytes(t));
        auto held = Table::open(file);
        t.headerLenOverride = 32 + 3 * 32 + 1 + delta;
        const std::string damaged = bytes(t);
        fixture::write_file(file, damaged);
        EXPECT_THROW(Table::open(file), DbfError);
        EXPECT_THROW(held->setNums("price", {{1, 5.0}, {2, 6.0}}), DbfError);
        EXPECT_THROW(held->setStr(2, "flag", "Y"), DbfError);
        EXPECT_EQ(fixture::read_file(file), damaged);
    }
}

// --- values ---------------------------------------------------------------

struct ValueCase {
    const char* text; // stored in the field, padded to its width
    double numField;  // read from an N field of width 8, 2 decimals
    double textField; // read from a numeric text field of width 8
};

class DamagedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DamagedValue, readsAsAFiniteNumber) {
    const ValueCase& c = GetParam();
    TempDir dir;
    RawTable t;
    t.fields = {{"QTY", 'N', 8, 2}, {"PRICE", 'C', 8}};
    std::string v = c.text;
    v.resize(8, ' ');
    std::string n = std::string(8 - std::min<size_t>(8, std::string(c.text).size()), ' ') + c.text;
    n.resize(8);
    t.records = {" " + n + v};
    fixture::write_file(dir / "v.dbf", bytes(t));
    auto tab = Table::open(dir / "v.dbf");
    const double a = tab->num(1, "qty");
    const double b = numval(tab->str(1, "price"));
    const double b2 = tab->num(1, "price");
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(b2));
    EXPECT_EQ(a, c.numField);
    EXPECT_EQ(b, c.textField);
    EXPECT_EQ(b2, c.textField);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedValue,
    ::testing::Values(ValueCase{"abc", 0, 0}, ValueCase{"nan", 0, 0}, ValueCase{"-nan", 0, 0},
                      ValueCase{"inf", 0, 0}, ValueCase{"-inf", 0, 0}, ValueCase{"NaN", 0, 0},
                      ValueCase{"1e308", 0, 1},      // beyond 8 plain digits
                      ValueCase{"-1e308", 0, -1},
                      ValueCase{"1e999", 0, 1},      // beyond a double
                      ValueCase{"9.9e307", 0, 9.9},
                      ValueCase{"1e7", 1e7, 1},      // fits 8 digits: kept
                      ValueCase{"1e8", 0, 1},        // 100000000 needs 9
                      ValueCase{"-2.5e2", -250, -2.5},
                      ValueCase{"1e-999", 0, 1},     // too small for a double
                      ValueCase{"-1.5e3", -1500, -1.5},
                      ValueCase{"12.5ab", 12.5, 12.5},
                      ValueCase{"********", 0, 0},
                      ValueCase{"99999.99", 99999.99, 99999.99}));
// clang-format on

// --- files that are not tables --------------------------------------------

TEST(NotATable, aFolderUnderTheTableNameIsRefusedNamingIt) {
    TempDir dir;
    fs::create_directory(dir / "opinputs.dbf");
    try {
        Table::open(dir / "opinputs.dbf");
        FAIL() << "a folder opened";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("opinputs.dbf"), std::string::npos);
        EXPECT_EQ(e.reason(), "is a folder, not a table file");
    }
    EXPECT_THROW(Table::create(dir / "opinputs.dbf", {{"name", 'C', 4, 0}}), DbfError);
    EXPECT_TRUE(fs::is_directory(dir / "opinputs.dbf"));
}

TEST(NotATable, readOnlyTableOpensAndRefusesWritesNamingIt) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    TempDir dir;
    RawTable t = threeFields(0x03);
    const fs::path file = dir / "products.dbf";
    fixture::write_file(file, bytes(t));
    ::chmod(file.c_str(), 0444);
    auto tab = Table::open(file);
    EXPECT_EQ(tab->recCount(), 3);
    try {
        tab->setStr(1, "flag", "N");
        FAIL() << "written";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
    }
    EXPECT_EQ(tab->str(1, "flag"), "Y");
    EXPECT_EQ(fixture::read_file(file), bytes(t));
}

// A write-protected drive, which refuses root as well: the table opens,
// every kind of write is refused naming it, and its bytes stay.
TEST(NotATable, tableOnAReadOnlyDriveOpensAndRefusesWritesNamingIt) {
    fixture::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    RawTable t = threeFields(0x03);
    const fs::path file = disk / "residual.dbf";
    fixture::write_file(file, bytes(t));
    ASSERT_TRUE(disk.setReadOnly(true));
    auto tab = Table::open(file);
    EXPECT_EQ(tab->recCount(), 3);
    // clang-format off
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"setStr", [&] { tab->setStr(1, "flag", "N"); }},
        {"setNums", [&] { tab->setNums("price", {{1, 2.0}}); }},
        {"appendBlank", [&] { tab->appendBlank(); }},
        {"setDeleted", [&] { tab->setDeleted(1, true); }},
        {"pack", [&] { tab->pack(); }},
        {"addFields", [&] { tab->addFields({{"usage", 'N', 10, 2}}); }},
        {"create", [&] { Table::create(disk / "new.dbf", {{"name", 'C', 4, 0}}); }}};
    // clang-format on
    for (const auto& [what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << " claimed success";
        } catch (const DbfError& e) {
            EXPECT_NE(std::string(e.what()).find(".dbf"), std::string::npos) << what << ": " << e.what();
        }
    }
    EXPECT_EQ(tab->recCount(), 3);
    EXPECT_EQ(tab->str(1, "flag"), "Y");
    EXPECT_FALSE(tab->deleted(1));
    EXPECT_EQ(fixture::read_file(file), bytes(t));
    disk.setReadOnly(false);
}

} // namespace
