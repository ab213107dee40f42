// Table store: reading by field number (rawAt, strAt, numAt, logicalAt)
// gives the same values as reading by name, code-page text included.
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

std::string padded(std::string s, size_t width, char pad = ' ') {
    s.resize(width, pad);
    return s;
}

// A cp850 table: a text field wider than eight bytes (its trailing blanks are
// skipped a word at a time), a number and a logical.
RawTable cp850Table() {
    RawTable t;
    t.codepage = 0x02;
    t.fields = {{"NAME", 'C', 20}, {"QTY", 'N', 8, 2}, {"OK", 'L', 1}};
    t.records = {
        " " + padded("plow", 20) + "   12.50" + "T",
        " " + padded("Feld Gr\x9Bn", 20) + "   -3.00" + "y",
        " " + std::string(20, ' ') + std::string(8, ' ') + " ",
        "*" + padded("M\x81ller", 20) + "    1.25" + "F",
        " " + padded("  hoe", 20, '\0') + "       7" + "?",
        " " + padded("12345678\x92", 20) + "   0.5  " + " ",
    };
    return t;
}

struct Row {
    int recno;
    const char* nameBytes; // the stored text up to its padding, in cp850
    const char* name;      // as read, UTF-8
    const char* qty;       // as read
    double qtyValue;
    bool ok;
};

const Row kRows[] = {
    {1, "plow", "plow", "12.50", 12.5, true},
    {2, "Feld Gr\x9Bn", "Feld Grøn", "-3.00", -3.0, true},
    {3, "", "", "", 0.0, false},
    {4, "M\x81ller", "Müller", "1.25", 1.25, false}, // deleted rows read like any other
    {5, "  hoe", "  hoe", "7", 7.0, false},          // leading blanks of a text kept, NULs cut
    {6, "12345678\x92", "12345678Æ", "0.5", 0.5, false},
};

class ReadByFieldNumber : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        fixture::write_file(dir / "cp850.dbf", bytes(cp850Table()));
        tab = Table::open(dir / "cp850.dbf");
    }
    TempDir dir;
    std::shared_ptr<Table> tab;
};

TEST_P(ReadByFieldNumber, givesTheValuesOfReadingByName) {
    const Row& r = GetParam();
    const int name = tab->fieldIndex("name"), qty = tab->fieldIndex("QTY"), ok = tab->fieldIndex("ok");
    ASSERT_EQ(name, 0);
    ASSERT_EQ(qty, 1);
    ASSERT_EQ(ok, 2);

    const std::string stored = std::string(r.nameBytes);
    const std::string_view raw = tab->rawAt(r.recno, name);
    ASSERT_EQ(raw.size(), 20u);
    EXPECT_EQ(raw.substr(0, stored.size()), stored); // undecoded bytes
    EXPECT_EQ(tab->rawAt(r.recno, ok).size(), 1u);

    EXPECT_EQ(tab->strAt(r.recno, name), r.name);
    EXPECT_EQ(tab->strAt(r.recno, qty), r.qty);
    EXPECT_DOUBLE_EQ(tab->numAt(r.recno, qty), r.qtyValue);
    EXPECT_EQ(tab->logicalAt(r.recno, ok), r.ok);

    // The reused buffer is overwritten, never appended to, whatever it held.
    std::string buf = "left over from another row, and longer than it";
    tab->strAt(r.recno, name, buf);
    EXPECT_EQ(buf, r.name);

    EXPECT_EQ(tab->str(r.recno, "name"), r.name);
    EXPECT_EQ(tab->str(r.recno, "qty"), r.qty);
    EXPECT_DOUBLE_EQ(tab->num(r.recno, "qty"), r.qtyValue);
    EXPECT_EQ(tab->logical(r.recno, "ok"), r.ok);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadByFieldNumber, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return "rec" + std::to_string(info.param.recno); });

TEST(ReadByFieldNumberLimits, aRecordOrFieldOutOfRangeIsRefused) {
    TempDir dir;
    fixture::write_file(dir / "cp850.dbf", bytes(cp850Table()));
    auto tab = Table::open(dir / "cp850.dbf");
    EXPECT_EQ(tab->scan(), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(tab->fieldIndex("nosuch"), -1);
    for (int field : {-1, 3})
        EXPECT_THROW(tab->rawAt(1, field), DbfError) << field;
    EXPECT_THROW(tab->strAt(1, 3), DbfError);
    EXPECT_THROW(tab->numAt(1, -1), DbfError);
    EXPECT_THROW(tab->logicalAt(1, 7), DbfError);
    for (int recno : {0, 7})
        EXPECT_THROW(tab->strAt(recno, 0), DbfError) << recno;
}

TEST(ReadByFieldNumberLimits, followsAnEditOfTheRecord) {
    TempDir dir;
    fixture::write_file(dir / "cp850.dbf", bytes(cp850Table()));
    auto tab = Table::open(dir / "cp850.dbf");
    const int name = tab->fieldIndex("name");
    tab->setStr(1, "name", "Ærø");
    EXPECT_EQ(tab->rawAt(1, name).substr(0, 4), "\x92r\x9B ");
    EXPECT_EQ(tab->strAt(1, name), "Ærø");
}

struct NumberText {
    const char* text;
    double asNumber; // read from an N field
    double asText;   // the leading number of a C field
};

// Values checked against the compiler's own reading of the same decimals:
// the short ones take the store's quick path, the long ones the general one.
const NumberText kNumbers[] = {
    {"0.1", 0.1, 0.1},
    {"0.3", 0.3, 0.3}, // 3 * 0.1 would round to 0.30000000000000004
    {"1.2", 1.2, 1.2},
    {"0.009", 0.009, 0.009},
    {"  -0.30", -0.3, -0.3},
    {"5.", 5.0, 5.0},
    {"+7.25", 7.25, 7.25},
    {"99999999.9999", 99999999.9999, 99999999.9999},
    {"123456789012345", 123456789012345.0, 123456789012345.0},
    {"1234567890123456", 1234567890123456.0, 1234567890123456.0},
    {"0.000000000000001", 1e-15, 1e-15},
    {"3.14159265358979", 3.14159265358979, 3.14159265358979},
    {"12.5abc", 12.5, 12.5},
    {"1e3", 1000.0, 1.0}, // an exponent counts in a numeric field only
    {"-", 0.0, 0.0},
    {"", 0.0, 0.0},
};

TEST(ReadByFieldNumberLimits, numbersReadExactly) {
    TempDir dir;
    RawTable t;
    t.fields = {{"N", 'N', 20, 4}, {"C", 'C', 20}};
    for (const auto& n : kNumbers)
        t.records.push_back(" " + padded(n.text, 20) + padded(n.text, 20));
    fixture::write_file(dir / "nums.dbf", bytes(t));
    auto tab = Table::open(dir / "nums.dbf");
    for (size_t k = 0; k < std::size(kNumbers); ++k) {
        const int rec = static_cast<int>(k) + 1;
        EXPECT_EQ(tab->numAt(rec, 0), kNumbers[k].asNumber) << kNumbers[k].text;
        EXPECT_EQ(tab->numAt(rec, 1), kNumbers[k].asText) << kNumbers[k].text;
        EXPECT_EQ(tab->num(rec, "n"), kNumbers[k].asNumber) << kNumbers[k].text;
    }
}

} // namespace
