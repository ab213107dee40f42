// Table store: values read and written, record operations, rewrites, orders.
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// Three things here depend on these widths and their order. The fields start at 0, 10, 18, 23, 31
// and 32, so tests read "when" on the disk at offset 23; a record is 39 bytes with its flag byte;
// and the header is counted as six fields. Change the layout and those numbers must follow.
std::vector<FieldDef> sampleFields() {
    return {{"name", 'C', 10, 0}, {"price", 'N', 8, 2}, {"qty", 'N', 5, 0},
            {"when", 'D', 8, 0},  {"ok", 'L', 1, 0},    {"note", 'C', 6, 0}};
}

// The bytes of one field of one record, straight from the file.
std::string onDisk(const fs::path& file, int recno, int offset, int width) {
    // The file is read afresh at each call, so the result is what reached the disk and not what
    // the Table object holds in memory.
    std::string b = fixture::read_file(file);
    unsigned headerLen = get16(b, 8), recLen = get16(b, 10);
    // Record numbers start at 1, and the added 1 steps over the record's flag byte. With the
    // sample fields (header 225, record 39) the "when" of record 2 starts at 225 + 39 + 1 + 23 =
    // 288. A start past the end of the file makes substr throw.
    return b.substr(headerLen + size_t(recno - 1) * recLen + 1 + offset, width);
}

struct NumCase {
    int width, decimals;
    double value;
    const char* bytes; // nullptr: refused
};

// One class serves two suites: plain rounding and alignment, and the values that lose decimals to
// fit.
class NumberWriter : public ::testing::TestWithParam<NumCase> {};

// The expected text is rounded, then fitted. In an N(8,2), 99999.995 becomes 100000.00, nine
// characters, so one decimal goes and "100000.0" is stored. A sign takes a place too: in an
// N(5,3), 12.3456 keeps two decimals but -12.3456 only one. The value 2.675 is slightly smaller
// than that in binary and must still give 2.68, so formatting it with printf alone would not do.
TEST_P(NumberWriter, writesRightAlignedWithFieldDecimalsOrRefuses) {
    const NumCase& c = GetParam();
    TempDir dir;
    auto t = Table::create(dir / "n.dbf", {{"v", 'N', c.width, c.decimals}});
    t->appendBlank();
    if (!c.bytes) {
        EXPECT_THROW(t->setNum(1, "v", c.value), DbfError);
        // The record was just appended and is all blanks, so blanks on the disk and in memory show
        // that the refusal came before anything was stored.
        EXPECT_EQ(onDisk(t->file(), 1, 0, c.width), std::string(c.width, ' ')); // untouched
        EXPECT_EQ(t->raw(1, "v"), std::string(c.width, ' '));
    } else {
        t->setNum(1, "v", c.value);
        EXPECT_EQ(onDisk(t->file(), 1, 0, c.width), c.bytes);
        EXPECT_EQ(t->raw(1, "v"), c.bytes);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, NumberWriter,
                         ::testing::Values(NumCase{8, 2, 12.5, "   12.50"}, NumCase{8, 2, 2.675, "    2.68"},
                                           NumCase{8, 2, -2.675, "   -2.68"}, NumCase{8, 2, -0.004, "    0.00"},
                                           NumCase{8, 2, 99999.99, "99999.99"}, NumCase{8, 2, 99999.995, "100000.0"},
                                           NumCase{8, 2, 100000, "100000.0"}, NumCase{5, 0, 12345, "12345"},
                                           NumCase{5, 0, 123456, nullptr}, NumCase{5, 0, -1234, "-1234"},
                                           NumCase{5, 0, -12345, nullptr}, NumCase{3, 0, 0.5, "  1"},
                                           NumCase{3, 0, -0.5, " -1"}, NumCase{10, 0, 1e9, "1000000000"},
                                           NumCase{14, 2, 1234567.891, "    1234567.89"},
                                           NumCase{6, 2, std::nan(""), nullptr}));
// clang-format on

// A value too wide for the field's decimals keeps the decimals that fit,
// rounded at the last one kept; only an integer part that does not fit is
// refused.
// clang-format off
INSTANTIATE_TEST_SUITE_P(DecimalsDropped, NumberWriter,
                         ::testing::Values(NumCase{12, 4, 36072105.0, "36072105.000"},
                                           NumCase{12, 4, 36072105.123456, "36072105.123"},
                                           NumCase{12, 4, 123456789.98765, "123456789.99"},
                                           NumCase{12, 4, 12345678901.5, " 12345678902"},
                                           NumCase{12, 4, 123456789012.0, "123456789012"},
                                           NumCase{12, 4, 1234567890123.0, nullptr},
                                           NumCase{8, 2, 1234567.4, " 1234567"},
                                           NumCase{8, 2, 9999999.96, "10000000"},
                                           NumCase{8, 2, 99999999.5, nullptr},
                                           NumCase{8, 2, -1234567.5, "-1234568"},
                                           NumCase{8, 2, -12345678, nullptr},
                                           NumCase{6, 2, -99999.4, "-99999"},
                                           NumCase{5, 3, 12.3456, "12.35"},
                                           NumCase{5, 3, -12.3456, "-12.3"},
                                           NumCase{16, 7, 5000000000.25, "5000000000.25000"}));
// clang-format on

struct ReadCase {
    // A view with its own length, because one case is eight NUL bytes, which a plain C string
    // would end at the first. The literals it points to live as long as the program.
    std::string_view bytes; // a N(8,2) field as stored
    double value;
};

class NumberReader : public ::testing::TestWithParam<ReadCase> {};

// Reading is lenient where writing is strict. The longest leading number counts, so " 1,200" reads
// as 1 and "12.5ab" as 12.5, and text with no number in front, such as "--5", gives 0. So does
// "1e999", which is beyond the range of a double, instead of infinity.
TEST_P(NumberReader, readsLeadingNumberGarbageAsZero) {
    TempDir dir;
    // The file is built byte by byte because setStr refuses texts such as "abc" in a numeric
    // field, so they could not be put there through the store.
    RawTable rt;
    rt.fields = {{"V", 'N', 8, 2}};
    // The blank in front is the flag byte of a live record. The value after it must be exactly
    // eight bytes long to fill the field.
    rt.records = {" " + std::string(GetParam().bytes)};
    fixture::write_file(dir / "r.dbf", bytes(rt));
    auto t = Table::open(dir / "r.dbf");
    EXPECT_DOUBLE_EQ(t->num(1, "v"), GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, NumberReader,
                         ::testing::Values(ReadCase{"   12.50", 12.5}, ReadCase{"********", 0}, ReadCase{"        ", 0},
                                           ReadCase{"  -3    ", -3}, ReadCase{"   -.5  ", -0.5},
                                           ReadCase{" 1,200  ", 1}, ReadCase{"abc     ", 0},
                                           ReadCase{"  12.5ab", 12.5}, ReadCase{"--5     ", 0},
                                           ReadCase{" 1.5E+03", 1500}, ReadCase{"   2e-1 ", 0.2},
                                           ReadCase{"  7.e   ", 7}, ReadCase{"1e999   ", 0},
                                           ReadCase{std::string_view("\0\0\0\0\0\0\0\0", 8), 0}));
// clang-format on

// A computed value written into a character field: fixed decimals rounded
// half away from zero, then cut (never rounded again) to the width, so a
// reciprocal keeps its first characters; integer digits are never cut.
TEST(NumericText, characterFieldGetsTextCutOnlyInDecimals) {
    // A case runs through numtext by itself and then through setNum on a character field of that
    // width, so the two must agree on both the text and the refusal.
    struct Case {
        int width, decimals;
        double value;
        const char* text; // nullptr: refused
    };
    // clang-format off
    const Case cases[] = {
        {7, 5, 1.0 / 3.0, "0.33333"},
        {4, 5, 1.0 / 3.0, "0.33"},
        {4, 5, 2.0 / 3.0, "0.66"},    // cut, not 0.67
        {8, 5, 2.0 / 3.0, "0.66667"}, // five decimals rounded, then it fits
        {8, 10, 2.0 / 3.0, "0.666666"},
        {3, 2, 12.5, "12"},           // "12.50" cut, not rounded up to 13
        {3, 2, 99.96, "99"},          // cutting never grows the integer part
        {8, 2, 0.125, "0.13"},        // halves away from zero
        {8, 2, 2.675, "2.68"},
        {8, 0, -2.5, "-3"},
        {4, 3, -0.0004, "0.00"},      // no "-0.0"
        {8, -1, 12.5, "12.5"},        // as few decimals as the value needs
        {8, -1, -7, "-7"},
        {3, 0, 1234, nullptr},
        {7, 2, -1234567.0, nullptr},  // the sign counts
    };
    // clang-format on
    TempDir dir;
    for (const auto& c : cases) {
        auto t = Table::create(dir / "c.dbf", {{"v", 'C', c.width, 0}});
        t->appendBlank();
        // Rounding to the asked decimals comes first and the cut second: 12.5 with two decimals is
        // "12.50", cut to three characters "12.", and the point left at the end goes too, giving
        // "12". In the same way 2/3 becomes "0.66667" and then "0.66" in four characters.
        auto text = numtext(c.value, c.decimals, c.width);
        if (!c.text) {
            EXPECT_FALSE(text.has_value()) << c.value;
            // Only the integer part, with its sign, can cause a refusal: 1234 needs four of three
            // places, and -1234567 needs eight of seven.
            EXPECT_THROW(t->setNum(1, "v", c.value, c.decimals), DbfError) << c.value;
            EXPECT_EQ(t->raw(1, "v"), std::string(c.width, ' '));
            // Without this the null text would go on to the comparisons below.
            continue;
        }
        // An assertion that ends the test, because the next line dereferences the optional.
        ASSERT_TRUE(text.has_value()) << c.value;
        EXPECT_EQ(*text, c.text) << c.value << " width " << c.width << " decimals " << c.decimals;
        t->setNum(1, "v", c.value, c.decimals);
        EXPECT_EQ(t->str(1, "v"), c.text) << c.value << " width " << c.width << " decimals " << c.decimals;
        // str gives the text without its padding, so the full field width can only be checked on
        // raw.
        EXPECT_EQ(t->raw(1, "v").size(), size_t(c.width));
    }
}

TEST(Values, textIntoTypedFieldsIsConvertedOrRefused) {
    TempDir dir;
    auto t = Table::create(dir / "v.dbf", sampleFields());
    t->appendBlank();
    // The blanks around the number are ignored and the value is written anew with the field's own
    // two decimals, right-aligned in eight characters.
    t->setStr(1, "price", " 12.5 ");
    EXPECT_EQ(t->raw(1, "price"), "   12.50");
    EXPECT_EQ(t->str(1, "price"), "12.50");
    EXPECT_THROW(t->setStr(1, "price", "abc"), DbfError);
    // The reader would take this text as 1. The writer refuses it, so a thousands comma cannot
    // turn 1200 into 1 unnoticed.
    EXPECT_THROW(t->setStr(1, "price", "1,200"), DbfError);
    EXPECT_EQ(t->raw(1, "price"), "   12.50");
    // An empty text blanks the field instead of storing 0.00, so "no value" and zero stay
    // different on the disk.
    t->setStr(1, "price", "");
    EXPECT_EQ(t->raw(1, "price"), "        ");
    t->setStr(1, "when", "20240301");
    EXPECT_EQ(t->date(1, "when"), (Date{2024, 3, 1}));
    EXPECT_THROW(t->setStr(1, "when", "03/01/24"), DbfError);
    // Eight digits are not enough: the day must exist in the calendar, and February 2024 ends on
    // the 29th.
    EXPECT_THROW(t->setStr(1, "when", "20240230"), DbfError);
    EXPECT_EQ(t->raw(1, "when"), "20240301");
    // Y is accepted but stored as T, so the raw byte differs from the text that was given.
    t->setStr(1, "ok", "Y");
    EXPECT_TRUE(t->logical(1, "ok"));
    EXPECT_EQ(t->raw(1, "ok"), "T");
    EXPECT_THROW(t->setStr(1, "ok", "maybe"), DbfError);
    // The typed setters check the field's type and do not convert: a number is refused in a date
    // field, and a date in a numeric one.
    EXPECT_THROW(t->setNum(1, "when", 3), DbfError);
    EXPECT_THROW(t->setDate(1, "price", Date{2024, 1, 1}), DbfError);
    // Text too long for a character field is cut without an error, unlike a number whose integer
    // part does not fit.
    t->setStr(1, "note", "longer than six");
    EXPECT_EQ(t->raw(1, "note"), "longer");
    EXPECT_THROW(t->str(1, "nosuch"), DbfError);
    // Record numbers run from 1 to recCount, here 1, so both 2 and 0 are refused.
    EXPECT_THROW(t->str(2, "note"), DbfError);
    EXPECT_THROW(t->str(0, "note"), DbfError);
}

// fromYmd answers text that is not a date with an empty Date and does not throw, so callers must
// test empty(). An empty Date has two text forms: mdy keeps its slashes between blanks, while
// yyyymmdd gives an empty string.
TEST(Dates, textFormsAndBlank) {
    EXPECT_EQ((Date{2024, 3, 1}).yyyymmdd(), "20240301");
    EXPECT_EQ((Date{2024, 3, 1}).mdy(), "03/01/24");
    EXPECT_EQ((Date{1999, 12, 31}).mdy(), "12/31/99");
    EXPECT_EQ(Date{}.mdy(), "  /  /  ");
    EXPECT_EQ(Date{}.yyyymmdd(), "");
    EXPECT_TRUE(Date::fromYmd("        ").empty());
    EXPECT_TRUE(Date::fromYmd("2024031").empty());
    EXPECT_TRUE(Date::fromYmd("20241301").empty());
    EXPECT_TRUE(Date::fromYmd("20230229").empty());
    EXPECT_EQ(Date::fromYmd("20240229"), (Date{2024, 2, 29}));
    // A century is a leap year only when it divides by 400.
    EXPECT_TRUE(Date::fromYmd("19000229").empty());
    EXPECT_TRUE(Date::fromYmd("21000229").empty());
    EXPECT_EQ(Date::fromYmd("20000229"), (Date{2000, 2, 29}));
    // This text is eight characters long, so a check of the length alone would let it through; the
    // characters must be digits as well.
    EXPECT_TRUE(Date::fromYmd("2024-3-1").empty());
}

TEST(Dates, blankAndSetDateOnDisk) {
    TempDir dir;
    auto t = Table::create(dir / "d.dbf", sampleFields());
    t->appendBlank();
    EXPECT_TRUE(t->date(1, "when").empty());
    t->setDate(1, "when", Date{2023, 11, 5});
    // Offset 23 is the sum of the widths before "when": 10 + 8 + 5.
    EXPECT_EQ(onDisk(t->file(), 1, 23, 8), "20231105");
    // Setting an empty Date is the way to clear the field; it is stored as eight blanks.
    t->setDate(1, "when", Date{});
    EXPECT_EQ(onDisk(t->file(), 1, 23, 8), "        ");
    // A Date can be put together with a day that does not exist, so setDate has to check it before
    // writing.
    EXPECT_THROW(t->setDate(1, "when", (Date{2023, 2, 30})), DbfError);
}

TEST(Encoding, cp1252TextRoundTripsAndForeignCharactersAreRefused) {
    TempDir dir;
    auto t = Table::create(dir / "e.dbf", sampleFields());
    t->appendBlank();
    t->setStr(1, "name", "Café €5");
    // The literal is split because a hex escape takes in all hex digits that follow: "\x80" and
    // "5" written together would be read as one escape, \x805.
    EXPECT_EQ(onDisk(t->file(), 1, 0, 10), std::string("Caf\xE9 \x80") + "5   ");
    EXPECT_EQ(t->str(1, "name"), "Café €5");
    try {
        t->setStr(1, "name", "Ωmega");
        ADD_FAILURE() << "Ω written into a cp1252 table";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), t->file());
        EXPECT_NE(e.reason().find("cp1252"), std::string::npos);
    }
    // The byte C3 opens a two-byte UTF-8 sequence and its second byte is absent, so the text is
    // refused as malformed and not for a character the code page lacks.
    EXPECT_THROW(t->setStr(1, "name", std::string("bad\xC3")), DbfError); // not UTF-8
    // Two writes have failed by now. Both the value in memory and the bytes on the disk must still
    // be those of the last one that succeeded.
    EXPECT_EQ(t->str(1, "name"), "Café €5");
    EXPECT_EQ(onDisk(t->file(), 1, 0, 10), std::string("Caf\xE9 \x80") + "5   ");
    std::string b = fixture::read_file(t->file());
    // Byte 29 of the header is the language-driver byte, and 0x03 declares cp1252, which a newly
    // created table therefore uses.
    EXPECT_EQ((unsigned char)b[29], 0x03);
}

// Header bytes 1..3 hold today's date (year since 1900, month, day); `before`
// is a time taken before the write, so a write just at midnight passes too.
::testing::AssertionResult headerDateIsToday(const std::string& b, std::time_t before) {
    // The write happened between the two times, so its date is that of one or the other, unless
    // the test ran for more than a day. Both are turned into local time, which is what the header
    // must hold.
    for (std::time_t when : {before, std::time(nullptr)}) {
        std::tm tm{};
        localtime_r(&when, &tm);
        // tm_year already counts from 1900 and is compared as it is; tm_mon counts from 0 and
        // needs the 1. The casts matter where char is signed: the year 2028 is stored as 128,
        // which would otherwise compare as -128.
        if ((unsigned char)b[1] == tm.tm_year && (unsigned char)b[2] == tm.tm_mon + 1 &&
            (unsigned char)b[3] == tm.tm_mday)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "header date " << int((unsigned char)b[1]) << "-"
                                         << int((unsigned char)b[2]) << "-" << int((unsigned char)b[3]);
}

TEST(Records, appendBlankKeepsHeaderCountDateAndEofMarker) {
    TempDir dir;
    auto t = Table::create(dir / "a.dbf", sampleFields());
    // The leading 1 is the flag byte; the rest are the widths of sampleFields in order, 39 bytes
    // in all.
    int recLen = 1 + 10 + 8 + 5 + 8 + 1 + 6;
    EXPECT_EQ(t->appendBlank(), 1);
    EXPECT_EQ(t->appendBlank(), 2);
    std::string b = fixture::read_file(t->file());
    unsigned headerLen = get16(b, 8);
    // 32 bytes of file header, 32 for each of the six fields and one terminator byte make 225.
    EXPECT_EQ(headerLen, 32u + 32 * 6 + 1);
    EXPECT_EQ(get16(b, 10), unsigned(recLen));
    EXPECT_EQ(get32(b, 4), 2u);
    // 225 + 2 * 39 + 1 = 304. The last byte is the end marker, so a second append must overwrite
    // the first one's marker and not leave it between the records.
    EXPECT_EQ(b.size(), headerLen + 2u * recLen + 1);
    EXPECT_EQ(b.back(), '\x1A');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ((unsigned char)b[1], tm.tm_year);
    EXPECT_EQ((unsigned char)b[2], tm.tm_mon + 1);
    EXPECT_EQ((unsigned char)b[3], tm.tm_mday);
    // This is the second record with its flag byte, and a blank flag means a live record.
    EXPECT_EQ(b.substr(headerLen + recLen, recLen), std::string(recLen, ' '));
}

TEST(Records, deletedRowsAreCountedReachableAndSkippedByScans) {
    TempDir dir;
    auto t = Table::create(dir / "s.dbf", sampleFields());
    for (int i = 0; i < 4; ++i)
        t->appendBlank();
    t->setDeleted(2, true);
    t->setDeleted(4, true);
    EXPECT_EQ(t->recCount(), 4);
    // Deletion only marks a record: recCount still counts it and its number stays taken, but scan
    // leaves it out unless it is called with true.
    EXPECT_EQ(t->scan(), (std::vector<int>{1, 3}));
    EXPECT_EQ(t->scan(true), (std::vector<int>{1, 2, 3, 4}));
    // A marked record can still be written, and writing to it does not take the mark away.
    t->setStr(2, "name", "hidden");
    EXPECT_EQ(t->str(2, "name"), "hidden");
    EXPECT_TRUE(t->deleted(2));
    std::string b = fixture::read_file(t->file());
    unsigned headerLen = get16(b, 8), recLen = get16(b, 10);
    // The flag is the first byte of the record, and record 2 starts one record length after the
    // header. An asterisk marks it deleted and a blank live.
    EXPECT_EQ(b[headerLen + recLen], '*');
    t->setDeleted(2, false);
    EXPECT_EQ(t->scan(), (std::vector<int>{1, 2, 3}));
    b = fixture::read_file(t->file());
    EXPECT_EQ(b[headerLen + recLen], ' ');
    // The marks survive a fresh read of the file.
    t->reload();
    EXPECT_TRUE(t->deleted(4));
    EXPECT_FALSE(t->deleted(2));
}

TEST(Rewrites, packAndZapRewriteHeaderAndData) {
    TempDir dir;
    auto t = Table::create(dir / "p.dbf", sampleFields());
    // appendBlank returns the number of the new record, which setStr then fills.
    for (const char* n : {"a", "b", "c", "d"})
        t->setStr(t->appendBlank(), "name", n);
    t->setDeleted(1, true);
    t->setDeleted(3, true);
    // The header the rewrite makes carries the date anew (here spoilt
    // first, as another program might have left it).
    {
        // The table was created moments ago and already carries today's date, so without this step
        // the check after the pack would pass even if the pack wrote no date.
        std::string spoilt = fixture::read_file(t->file());
        spoilt.replace(1, 3, std::string(3, '\0'));
        fixture::write_file(t->file(), spoilt);
        // The store refuses to write over a file that changed since it was read, so the table has
        // to take in the altered bytes first.
        t->reload();
    }
    const std::time_t before = std::time(nullptr);
    t->pack();
    ASSERT_EQ(t->recCount(), 2);
    // Packing renumbers the rows: "b" was record 2 and is now 1, "d" was 4 and is now 2. Record
    // numbers kept from before a pack point to other rows.
    EXPECT_EQ(t->str(1, "name"), "b");
    EXPECT_EQ(t->str(2, "name"), "d");
    std::string b = fixture::read_file(t->file());
    EXPECT_TRUE(headerDateIsToday(b, before));
    EXPECT_EQ(get32(b, 4), 2u);
    EXPECT_EQ(b.size(), get16(b, 8) + 2u * get16(b, 10) + 1);
    EXPECT_FALSE(fs::exists(dir / "p.dbf.tmp~"));
    t->zap();
    EXPECT_EQ(t->recCount(), 0);
    b = fixture::read_file(t->file());
    EXPECT_EQ(get32(b, 4), 0u);
    // An emptied table is still a whole file: its header and the end marker.
    EXPECT_EQ(b.size(), get16(b, 8) + 1u);
}

TEST(Rewrites, interruptedBeforeReplaceLeavesOriginalIntact) {
    TempDir dir;
    auto t = Table::create(dir / "keep.dbf", sampleFields());
    for (const char* n : {"a", "b", "c"})
        t->setStr(t->appendBlank(), "name", n);
    t->setDeleted(2, true);
    std::string before = fixture::read_file(t->file());
    bool tmpWasComplete = false;
    int calls = 0;
    // The hook is called with the temporary file once that is written and before it takes the
    // table's place, so throwing here stands for a failure at the last moment before the
    // replacement.
    Table::beforeReplaceHook() = [&](const fs::path& tmp) {
        std::string b = fixture::read_file(tmp);
        // Only the pack leaves two rows; the rewrites after it write other contents, so the check
        // is made on the first call alone.
        if (calls++ == 0) // the pack's temporary file holds the two live rows
            tmpWasComplete = tmp.parent_path() == dir.path() && get32(b, 4) == 2 && b.back() == '\x1A' &&
                             b.size() == get16(b, 8) + 2u * get16(b, 10) + 1;
        // This is deliberately no DbfError: the checks below then prove that the rewrite got as
        // far as the hook and did not fail earlier for a reason of its own.
        throw std::runtime_error("power cut");
    };
    EXPECT_THROW(t->pack(), std::runtime_error);
    EXPECT_THROW(t->addFields({{"extra", 'N', 4, 0}}), std::runtime_error);
    EXPECT_THROW(t->widenField("name", 20), std::runtime_error);
    EXPECT_THROW(t->zap(), std::runtime_error);
    // The hook is shared by all tables and this one refers to local variables of the test, so it
    // has to be cleared before they go out of scope.
    Table::beforeReplaceHook() = nullptr;
    EXPECT_TRUE(tmpWasComplete);
    // Pack, addFields, widenField and zap each reached the hook once, so all four go through the
    // same replacement step.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(fixture::read_file(t->file()), before);
    // The object must match the file as well: a rewrite may take over its new rows and fields only
    // after the replacement has succeeded.
    EXPECT_EQ(t->recCount(), 3);
    EXPECT_EQ(t->fieldCount(), 6);
    EXPECT_EQ(t->field("name").width, 10);
    // One entry in the directory means that each failed rewrite removed its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // The table still works after the failed rewrites.
    t->setStr(3, "name", "z");
    t->reload();
    EXPECT_EQ(t->str(3, "name"), "z");
}

TEST(Rewrites, addFieldsToTableWithRowsGivesBlankValues) {
    TempDir dir;
    auto t = Table::create(dir / "add.dbf", {{"name", 'C', 6, 0}, {"size", 'C', 4, 0}});
    t->setStr(t->appendBlank(), "name", "one");
    t->setStr(t->appendBlank(), "size", "8");
    t->addFields({{"usage", 'N', 14, 2}, {"start", 'D', 8, 0}, {"flag", 'L', 1, 0}, {"cat", 'C', 20, 0}});
    ASSERT_EQ(t->fieldCount(), 6);
    // Dropping the last holder ends the shared instance, so the open below has to read the file.
    t.reset();
    auto u = Table::open(dir / "add.dbf"); // from disk
    EXPECT_EQ(u->str(1, "name"), "one");
    EXPECT_EQ(u->str(2, "size"), "8");
    for (int r : {1, 2}) {
        EXPECT_EQ(u->raw(r, "usage"), std::string(14, ' '));
        EXPECT_EQ(u->raw(r, "start"), std::string(8, ' '));
        // The new fields are stored as blanks, not zeros, yet a blank number reads as 0.
        EXPECT_DOUBLE_EQ(u->num(r, "usage"), 0);
        EXPECT_TRUE(u->date(r, "start").empty());
        EXPECT_EQ(u->str(r, "cat"), "");
    }
    EXPECT_EQ(u->field("usage").decimals, 2);
    u->setNum(2, "usage", 1234567.5);
    EXPECT_EQ(u->raw(2, "usage"), "    1234567.50");
    // Refused in turn: a name the table already has, a name of twelve characters, and a field of
    // no width. The count below shows that none of them was added.
    EXPECT_THROW(u->addFields({{"name", 'C', 3, 0}}), DbfError);
    EXPECT_THROW(u->addFields({{"toolongname1", 'C', 3, 0}}), DbfError);
    EXPECT_THROW(u->addFields({{"w0", 'C', 0, 0}}), DbfError);
    EXPECT_EQ(u->fieldCount(), 6);
}

TEST(Rewrites, widenCharacterFieldKeepsValues) {
    TempDir dir;
    auto t = Table::create(dir / "w.dbf", {{"name", 'C', 6, 0}, {"size", 'C', 8, 0}, {"torpu", 'N', 1, 0}});
    int r = t->appendBlank();
    t->setStr(r, "name", "deere");
    t->setStr(r, "size", "12345678");
    t->setNum(r, "torpu", 2);
    // The widened field lies in the middle of the record, so "torpu" behind it moves two bytes;
    // its value is read again to show that it moved along.
    t->widenField("size", 10);
    EXPECT_EQ(t->field("size").width, 10);
    EXPECT_EQ(t->raw(r, "size"), "12345678  ");
    EXPECT_DOUBLE_EQ(t->num(r, "torpu"), 2);
    t->setStr(r, "size", "1234567890");
    t->reload();
    EXPECT_EQ(t->str(r, "size"), "1234567890");
    EXPECT_EQ(t->str(r, "name"), "deere");
    EXPECT_DOUBLE_EQ(t->num(r, "torpu"), 2);
    t->widenField("size", 10); // already wide: nothing to do
    // Widening works in one direction and on character fields only: a smaller width and a numeric
    // field are both refused.
    EXPECT_THROW(t->widenField("size", 9), DbfError);
    EXPECT_THROW(t->widenField("torpu", 3), DbfError);
}

TEST(Rewrites, sortIsStableAndMovesDeleteMarks) {
    TempDir dir;
    auto t = Table::create(dir / "o.dbf", {{"k", 'C', 2, 0}, {"v", 'N', 3, 0}});
    const char* ks[] = {"b", "a", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        int r = t->appendBlank();
        t->setStr(r, "k", ks[i]);
        t->setNum(r, "v", i + 1);
    }
    t->setDeleted(3, true);
    // The keys are b, a, b, a for the values 1 to 4. The two "a" rows come first in their old
    // order, 2 and 4, then the "b" rows 1 and 3.
    t->sort(keys::upper({"k"}));
    std::vector<double> vs;
    for (int r = 1; r <= 4; ++r)
        vs.push_back(t->num(r, "v"));
    EXPECT_EQ(vs, (std::vector<double>{2, 4, 1, 3}));
    // The mark was set on the row with the value 3, which is now record 4. It belongs to the row
    // and not to the record number.
    EXPECT_TRUE(t->deleted(4));
    EXPECT_FALSE(t->deleted(3));
}

// Equal keys keep their record order also in a table large enough for an
// unstable sort to mix them.
TEST(Rewrites, sortKeepsTheRecordOrderOfEqualKeysInALargeTable) {
    TempDir dir;
    auto t = Table::create(dir / "o.dbf", {{"k", 'C', 1, 0}, {"v", 'N', 4, 0}});
    const int n = 300;
    for (int r = 1; r <= n; ++r) {
        t->appendBlank();
        // 7r leaves the same remainder by 3 as r does, so the letters go round a, b, c from record
        // 1 and each letter gets 100 rows spread over the whole table.
        t->setStr(r, "k", std::string(1, "cab"[(r * 7) % 3]));
        t->setNum(r, "v", r);
    }
    t->sort(keys::upper({"k"}));
    std::vector<std::pair<std::string, double>> got;
    for (int r = 1; r <= n; ++r)
        got.emplace_back(t->str(r, "k"), t->num(r, "v"));
    // The expected order is built without sorting: for one letter after another, the records
    // carrying it are taken in rising number. It starts with record 1 and ends with record 300.
    std::vector<std::pair<std::string, double>> want;
    for (const char* k : {"a", "b", "c"})
        for (int r = 1; r <= n; ++r)
            if (std::string(1, "cab"[(r * 7) % 3]) == k)
                want.emplace_back(k, r);
    EXPECT_EQ(got, want);
    // The table is closed and opened again so that the first and last rows are read from the file
    // and not from the sorted copy in memory.
    t.reset();
    auto again = Table::open(dir / "o.dbf");
    EXPECT_EQ(again->num(1, "v"), want.front().second);
    EXPECT_EQ(again->num(n, "v"), want.back().second);
}

TEST(Append, fromAnotherTableByNameWithConversion) {
    TempDir dir;
    // clang-format off
    auto src = Table::create(dir / "src.dbf", {{"name", 'C', 8, 0}, {"price", 'C', 8, 0}, {"qty", 'N', 6, 2},
                                                {"when", 'D', 8, 0}, {"only", 'C', 3, 0}});
    // Fields are paired by name in any case, and the types of "price" and "qty" are exchanged to
    // force a conversion each way. "only" has no partner and is dropped; "mine" has none and stays
    // blank.
    auto dst = Table::create(dir / "dst.dbf", {{"NAME", 'C', 4, 0}, {"price", 'N', 7, 2}, {"qty", 'C', 6, 0},
                                                {"when", 'D', 8, 0}, {"mine", 'C', 2, 0}});
    // clang-format on
    int r = src->appendBlank();
    src->setStr(r, "name", "tractor");
    // An append reads the leading number as num does and stores 12.50, whereas setStr refuses such
    // a text in a numeric field.
    src->setStr(r, "price", "12.5ab");
    src->setNum(r, "qty", 3.25);
    src->setDate(r, "when", Date{2024, 5, 6});
    src->setStr(r, "only", "x");
    r = src->appendBlank();
    src->setStr(r, "name", "gone");
    src->setDeleted(r, true);
    r = src->appendBlank(); // blank row stays blank

    // The marked row is skipped, so the two rows are "tractor" and the blank one.
    EXPECT_EQ(dst->appendFrom(*src), 2);
    ASSERT_EQ(dst->recCount(), 2);
    EXPECT_EQ(dst->raw(1, "name"), "trac");
    EXPECT_EQ(dst->raw(1, "price"), "  12.50");
    // A number going into a character field is left-aligned and keeps the two decimals of its
    // source field.
    EXPECT_EQ(dst->raw(1, "qty"), "3.25  ");
    EXPECT_EQ(dst->date(1, "when"), (Date{2024, 5, 6}));
    EXPECT_EQ(dst->raw(1, "mine"), "  ");
    // A blank source stays blank in a numeric field and does not become 0.00.
    EXPECT_EQ(dst->raw(2, "price"), "       ");
    // With true the marked rows come along and keep their marks. Three rows follow the two already
    // there, so source row 2 becomes record 4.
    EXPECT_EQ(dst->appendFrom(*src, true), 3);
    EXPECT_EQ(dst->recCount(), 5);
    EXPECT_TRUE(dst->deleted(4));
    EXPECT_EQ(dst->str(4, "name"), "gone");
    std::string b = fixture::read_file(dst->file());
    EXPECT_EQ(get32(b, 4), 5u);
    EXPECT_EQ(b.size(), get16(b, 8) + 5u * get16(b, 10) + 1);

    // A value that does not fit, even without decimals, refuses the whole append.
    src->setStr(1, "price", "12345678");
    // Eight digits do not fit seven places. The other source row would fit, but no row is added,
    // in memory or, as the reload shows, on the disk.
    EXPECT_THROW(dst->appendFrom(*src), DbfError);
    EXPECT_EQ(dst->recCount(), 5);
    dst->reload();
    EXPECT_EQ(dst->recCount(), 5);
}

// A number that a character field cannot hold is refused with the append,
// never cut to a smaller number; a text is cut to the field as setStr cuts.
TEST(Append, aNumberTooLongForACharacterFieldRefusesTheAppend) {
    TempDir dir;
    auto src = Table::create(dir / "src.dbf", {{"qty", 'N', 8, 2}, {"name", 'C', 8, 0}});
    auto dst = Table::create(dir / "dst.dbf", {{"qty", 'C', 5, 0}, {"name", 'C', 3, 0}});
    src->appendBlank();
    src->setNum(1, "qty", 12.5);
    src->setStr(1, "name", "tractor");
    EXPECT_EQ(dst->appendFrom(*src), 1);
    EXPECT_EQ(dst->str(1, "qty"), "12.50");
    EXPECT_EQ(dst->str(1, "name"), "tra");
    const std::string before = fixture::read_file(dst->file());
    // "12345.50" fills the source field's eight characters but not the five here. setNum on a
    // character field would drop the decimals to make it fit; an append refuses instead.
    src->setNum(1, "qty", 12345.5);
    try {
        dst->appendFrom(*src);
        ADD_FAILURE() << "12345.50 appended into a field of five characters as " << dst->str(2, "qty");
    } catch (const DbfError& e) {
        EXPECT_NE(e.reason().find("12345.50"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dst->recCount(), 1);
    EXPECT_EQ(fixture::read_file(dst->file()), before);
}

TEST(Shared, oneInstancePerFileWhateverTheCaseOfTheName) {
    TempDir dir;
    // The returned pointer is dropped at once, so the instance shared below is the one made by the
    // first open.
    Table::create(dir / "param.dbf", sampleFields());
    auto a = Table::open(dir / "param.dbf");
    auto b = Table::open(dir / "PARAM.DBF");
    auto c = Table::open(dir / "." / "Param.Dbf");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), c.get());
    a->appendBlank();
    a->appendBlank();
    EXPECT_EQ(b->recCount(), 2);
    // resolve finds the name as it is spelt on the disk, and gives back a name that matches no
    // file unchanged.
    EXPECT_EQ(Table::resolve(dir / "PARAM.dbf"), dir / "param.dbf");
    EXPECT_EQ(Table::resolve(dir / "none.dbf"), dir / "none.dbf");
    EXPECT_TRUE(Table::exists(dir / "Param.DBF"));
    EXPECT_FALSE(Table::exists(dir / "labor.dbf"));
    EXPECT_THROW(Table::open(dir / "labor.dbf"), DbfError);
    // Create over an open file: every holder sees the new empty table.
    Table::create(dir / "PARAM.DBF", {{"x", 'C', 2, 0}});
    // The pointers taken before the create stay valid and show the new layout, so any field or
    // record number a holder remembered has to be looked up again.
    EXPECT_EQ(b->recCount(), 0);
    EXPECT_EQ(b->fieldCount(), 1);
    // On a file system that tells case apart there must be no second file. On one that does not,
    // the upper-case name exists but is the same file, hence the test for equivalence.
    EXPECT_FALSE(fs::exists(dir / "PARAM.DBF") && !fs::equivalent(dir / "PARAM.DBF", dir / "param.dbf"));
}

TEST(Shared, instanceEndsWithItsLastHolder) {
    TempDir dir;
    Table::create(dir / "t.dbf", sampleFields());
    auto a = Table::open(dir / "t.dbf");
    a->appendBlank();
    Table* first = a.get();
    a.reset();
    // Changed behind the store's back: a new open reads the file again.
    RawTable rt;
    rt.fields = {{"Z", 'C', 3}};
    rt.records = {" abc", " def"};
    fixture::write_file(dir / "t.dbf", bytes(rt));
    auto b = Table::open(dir / "t.dbf");
    (void)first;
    // An instance kept alive after its last holder would still show the single row appended above.
    EXPECT_EQ(b->recCount(), 2);
    EXPECT_EQ(b->str(2, "z"), "def");
}

// cbud-like rows: budget key and a date, some empty, some tied.
std::shared_ptr<Table> childTable(const TempDir& dir) {
    // The budget keys are right-aligned in four characters, so that comparing them as text gives
    // their order as numbers: "   2" comes before "  10".
    auto t = Table::create(dir / "cbud.dbf",
                           {{"budid", 'C', 4, 0}, {"bdpddate", 'D', 8, 0}, {"name", 'C', 8, 0}});
    struct Row {
        const char* budid;
        Date d;
        const char* name;
    };
    // clang-format off
    Row rows[] = {{"   2", {2024, 3, 1}, "Zeta"}, {"   1", {}, "beta"},      {"   1", {2024, 1, 5}, "Alpha"},
                  {"   1", {}, "alpha"},          {"  10", {2023, 1, 1}, "b"}, {"   1", {2024, 1, 5}, "Beta"}};
    // clang-format on
    for (const auto& row : rows) {
        int r = t->appendBlank();
        t->setStr(r, "budid", row.budid);
        t->setDate(r, "bdpddate", row.d);
        t->setStr(r, "name", row.name);
    }
    return t;
}

TEST(Orders, budgetKeyThenDateEmptyDateFirstTiesByRecordNumber) {
    TempDir dir;
    auto t = childTable(dir);
    Order o2(t, keys::budidDate("bdpddate"));
    // The key is the budget key followed by the date. A blank sorts before a digit, so records 2
    // and 4 without a date lead key 1, then 3 and 6 with equal dates, then key 2 and key 10.
    EXPECT_EQ(o2.recs(), (std::vector<int>{2, 4, 3, 6, 1, 5}));
    // seek compares only as many characters as it is given and returns the first match in the
    // order; 0 means none, which is never a record number.
    EXPECT_EQ(o2.seek("   1"), 2);
    EXPECT_EQ(o2.seek("   2"), 1);
    EXPECT_EQ(o2.seek("  10"), 5);
    EXPECT_EQ(o2.seek("   3"), 0);
    EXPECT_EQ(o2.seek("1   "), 0); // a left-justified key matches nothing
    EXPECT_EQ(o2.seek("   120240105"), 3);
    // position counts from 0, so the fourth record in the order has position 3.
    EXPECT_EQ(o2.position(6), 3);
    Order o1(t, keys::budid());
    EXPECT_EQ(o1.recs(), (std::vector<int>{2, 3, 4, 6, 1, 5}));
    EXPECT_EQ(o1.seekExact("   1"), 2);
    // Three blanks are the beginning of several keys, and seek would take them as a match;
    // seekExact wants the whole key.
    EXPECT_EQ(o1.seekExact("   "), 0);
    EXPECT_EQ(o1.seekExact("  10"), 5);
}

TEST(Orders, nameOrderUpperCasedConcatenatedAtFullWidth) {
    TempDir dir;
    auto t = Table::create(dir / "m.dbf", {{"name", 'C', 4, 0}, {"size", 'C', 3, 0}});
    const char* rows[][2] = {{"ab", "2"}, {"Ab", "1"}, {"abc", "0"}, {"aB", "1"}, {"é", "1"}, {"E", "9"}};
    for (auto& row : rows) {
        int r = t->appendBlank();
        t->setStr(r, "name", row[0]);
        t->setStr(r, "size", row[1]);
    }
    auto key = keys::upper({"name", "size"});
    // Each field is padded to its full width before the next is added, so the size starts at the
    // same place in every key.
    EXPECT_EQ(key(*t, 1), "AB  2  ");
    // Case is changed for accented letters too, and the padding counts characters: É takes two
    // bytes in UTF-8 but is followed by three blanks, as E would be.
    EXPECT_EQ(key(*t, 5), "É   1  ");
    Order o(t, key);
    // "AB  1" (2, 4 in record order), "AB  2", "ABC 0", "E   9", "É   1"
    EXPECT_EQ(o.recs(), (std::vector<int>{2, 4, 1, 3, 6, 5}));
    // "AB" begins the keys of records 2, 4, 1 and 3; the first of them in the order is returned.
    EXPECT_EQ(o.seek("AB"), 2);
    EXPECT_EQ(o.seek("ABC"), 3);
    EXPECT_EQ(o.seek("B"), 0);
}

TEST(Orders, followEditsDeletesAndAppends) {
    TempDir dir;
    auto t = childTable(dir);
    Order o(t, keys::upper({"name"}));
    EXPECT_EQ(o.recs(), (std::vector<int>{3, 4, 5, 2, 6, 1}));
    t->setDate(1, "bdpddate", Date{2020, 1, 1}); // not a key field
    EXPECT_EQ(o.recs(), (std::vector<int>{3, 4, 5, 2, 6, 1}));
    t->setStr(1, "name", "AAA"); // key edited: rebuilt
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 3, 4, 5, 2, 6}));
    EXPECT_EQ(o.seek("AAA"), 1);
    t->setDeleted(3, true);
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 4, 5, 2, 6}));
    // A record left out of the order has position -1, since 0 is a valid place.
    EXPECT_EQ(o.position(3), -1);
    o.setShowDeleted(true);
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 3, 4, 5, 2, 6}));
    o.setShowDeleted(false);
    int r = t->appendBlank();
    t->setStr(r, "name", "ALPHA");
    // The new record 7 has the same key as record 4 and follows it by number. Record 3 shares that
    // key too but is marked and stays out.
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 4, 7, 5, 2, 6}));
    // Many edits of non-key fields between reads.
    for (int i = 0; i < 2000; ++i)
        t->setDate(1 + i % 7, "bdpddate", Date{2000 + i % 20, 1, 1});
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 4, 7, 5, 2, 6}));
    t->pack();
    // The pack removes record 3, so 4, 5, 6 and 7 become 3, 4, 5 and 6. The order must be built
    // again with the new numbers, though no key was edited.
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 3, 6, 4, 2, 5}));
}

// A key edit is seen by an order read after more edits than the table's log
// of edits holds, the first of them the key edit.
TEST(Orders, aKeyEditIsSeenAfterMoreEditsThanTheLogHolds) {
    TempDir dir;
    auto t = childTable(dir);
    Order o(t, keys::upper({"name"}));
    EXPECT_EQ(o.recs(), (std::vector<int>{3, 4, 5, 2, 6, 1}));
    t->setStr(1, "name", "AAA");
    for (int i = 0; i < 2000; ++i)
        t->setDate(2 + i % 5, "bdpddate", Date{2000 + i % 20, 1, 1});
    // The later edits touch records 2 to 6 only, so nothing in them hints at record 1. An order
    // that can no longer see all edits since its last read has to be rebuilt in full.
    EXPECT_EQ(o.recs(), (std::vector<int>{1, 3, 4, 5, 2, 6}));
    EXPECT_EQ(o.seek("AAA"), 1);
}

// Edits that leave every key as it was do not rebuild the order: only the
// edited records are asked for their keys again.
TEST(Orders, editsThatKeepTheKeysAskOnlyTheEditedRecordsForTheirKeys) {
    TempDir dir;
    auto t = childTable(dir);
    int asked = 0;
    const Order::KeyFn byName = keys::upper({"name"});
    // The key function is wrapped to count its calls, which shows whether the order was rebuilt;
    // the resulting order alone would not.
    Order o(t, [&](const Table& tb, int r) {
        ++asked;
        return byName(tb, r);
    });
    const std::vector<int> order = o.recs();
    EXPECT_EQ(asked, t->recCount());
    asked = 0;
    t->setDate(2, "bdpddate", Date{2021, 1, 1});
    t->setDate(5, "bdpddate", Date{2021, 1, 2});
    EXPECT_EQ(o.recs(), order);
    EXPECT_EQ(asked, 2);
    asked = 0;
    t->setStr(2, "name", "AAA"); // a key changed: every key is asked again
    EXPECT_EQ(o.recs().front(), 2);
    // The edited record is asked first and its key found changed, then the rebuild asks all six:
    // seven calls.
    EXPECT_EQ(asked, 1 + t->recCount());
}

struct LayoutCase {
    // This also becomes the name of the test case, so it may hold only letters, digits and
    // underscores.
    const char* what;
    std::vector<FieldDef> fields;
};

class RefusedLayout : public ::testing::TestWithParam<LayoutCase> {};

// A layout the store could not write or read back is refused whole, and a
// file of that name stays as it was.
TEST_P(RefusedLayout, isRefusedAndLeavesTheFileAsItWas) {
    TempDir dir;
    const fs::path file = dir / "t.dbf";
    // The table gets one row so that a file replaced by an empty table would be noticed. No
    // pointer is kept, so the refused create meets a closed table.
    Table::create(file, {{"name", 'C', 4, 0}})->appendBlank();
    const std::string before = fixture::read_file(file);
    // Decimals need room for a point and a digit before them: an N(3,2) is refused because "0.00"
    // takes four characters.
    EXPECT_THROW(Table::create(file, GetParam().fields), DbfError);
    EXPECT_EQ(fixture::read_file(file), before);
    EXPECT_EQ(Table::open(file)->recCount(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLayout,
    ::testing::Values(LayoutCase{"noFields", {}},
                      LayoutCase{"decimalsWithoutRoomForPointAndDigit", {{"n", 'N', 3, 2}}},
                      LayoutCase{"decimalsWiderThanField", {{"n", 'N', 2, 3}}},
                      LayoutCase{"decimalsInText", {{"c", 'C', 4, 1}}},
                      LayoutCase{"negativeDecimals", {{"n", 'N', 4, -1}}},
                      LayoutCase{"numberTooWide", {{"n", 'N', 21, 0}}},
                      LayoutCase{"textTooWide", {{"c", 'C', 255, 0}}},
                      LayoutCase{"zeroWidth", {{"c", 'C', 0, 0}}},
                      LayoutCase{"memoType", {{"m", 'M', 10, 0}}},
                      LayoutCase{"nameTooLong", {{"abcdefghijk", 'C', 4, 0}}},
                      LayoutCase{"nameWithDigitFirst", {{"1name", 'C', 4, 0}}},
                      LayoutCase{"nameWithBlank", {{"a b", 'C', 4, 0}}},
                      LayoutCase{"nameTwiceInAnyCase", {{"name", 'C', 4, 0}, {"NAME", 'N', 4, 0}}}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// The widest numbers that still fit are taken.
TEST(Create, takesTheWidestLayoutsThatFit) {
    TempDir dir;
    // Decimals may take all but two places, as in N(4,2) and N(20,18), and 254 is the widest text,
    // since 255 is refused above.
    auto t = Table::create(
        dir / "t.dbf",
        {{"n", 'N', 4, 2}, {"w", 'N', 20, 18}, {"c", 'C', 254, 0}, {"d", 'D', 3, 0}, {"l", 'L', 9, 0}});
    EXPECT_EQ(t->field("n").decimals, 2);
    EXPECT_EQ(t->field("w").width, 20);
    EXPECT_EQ(t->field("d").width, 8); // dates and logicals take their own widths
    EXPECT_EQ(t->field("l").width, 1);
    t->appendBlank();
    t->setNum(1, "n", 9.99);
    EXPECT_EQ(t->raw(1, "n"), "9.99");
}

} // namespace

namespace {

TEST(Shared, fileChangedBehindTheStoreIsReadAgainOnOpenAndNotOverwritten) {
    TempDir dir;
    auto a = Table::create(dir / "x.dbf", {{"name", 'C', 4, 0}});
    a->setStr(a->appendBlank(), "name", "old");
    RawTable rt;
    rt.fields = {{"NAME", 'C', 4}, {"QTY", 'N', 3}};
    rt.records = {" new   1", " two   2"};
    fixture::write_file(dir / "x.dbf", bytes(rt)); // another program rewrote the table
    std::string theirs = fixture::read_file(dir / "x.dbf");
    // Before writing, the store finds that the file is no longer the one it read and refuses.
    // Written with the old layout, the bytes would land inside the other program's data.
    EXPECT_THROW(a->setStr(1, "name", "mine"), DbfError);
    EXPECT_THROW(a->appendBlank(), DbfError);
    EXPECT_EQ(fixture::read_file(dir / "x.dbf"), theirs);
    auto b = Table::open(dir / "X.DBF");
    // Opening the table again refreshes the shared instance in place, so the earlier holder sees
    // the new rows and fields too and can write again.
    EXPECT_EQ(a.get(), b.get());
    ASSERT_EQ(b->recCount(), 2);
    EXPECT_EQ(b->str(1, "name"), "new");
    b->setNum(2, "qty", 5);
    EXPECT_EQ(a->raw(2, "qty"), "  5");
}

} // namespace

TEST(Records, batchNumberWriteReachesDiskOrLeavesTableAsItWas) {
    TempDir dir;
    auto t = Table::create(dir / "u.dbf", {{"name", 'C', 10, 0}, {"usage", 'N', 8, 2}});
    for (int i = 0; i < 3; ++i)
        t->appendBlank();
    // The pairs are record number and value. 12345.678 is rounded to 12345.68, which fills the
    // eight places exactly.
    t->setNums("usage", {{1, 1.5}, {3, 12345.678}});
    std::string before = fixture::read_file(t->file());
    // A value whose integer part does not fit refuses the whole batch.
    EXPECT_THROW(t->setNums("usage", {{2, 7}, {3, 123456789.0}}), DbfError);
    EXPECT_EQ(fixture::read_file(t->file()), before);
    // The value for record 2 would have fitted by itself, but it came in the same batch as one
    // that did not, so it is not stored either.
    EXPECT_EQ(t->num(2, "usage"), 0);
    // The table has three records, so number 4 is out of range and refused in the same way.
    EXPECT_THROW(t->setNums("usage", {{4, 1}}), DbfError);

    t.reset();
    auto again = Table::open(dir / "u.dbf");
    EXPECT_DOUBLE_EQ(again->num(1, "usage"), 1.5);
    EXPECT_DOUBLE_EQ(again->num(3, "usage"), 12345.68);
    // Record 2 was never given a value: its text is empty, although num reads it as 0.
    EXPECT_EQ(again->str(2, "usage"), "");
}
