// Table store: files of other programs' layouts and damaged files.
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// The sound table that the damage cases spoil. Its numbers explain theirs: a record is 1 flag byte
// + 6 + 7 + 8 = 22 bytes, and the header is 32 bytes, three descriptors of 32 and a terminator,
// 129 in all. Changing a field width here means changing the record strings and the lengths and
// counts expected in the cases.
RawTable goodTable() {
    RawTable t;
    t.fields = {{"NAME", 'C', 6}, {"PRICE", 'N', 7, 2}, {"START", 'D', 8}};
    t.records = {" plow    12.5020240301", "*disk     1.00        "};
    return t;
}

// One way to spoil goodTable() and the complaint it must cause. A plain function pointer is enough
// because the lambdas capture nothing.
struct Damage {
    const char* what;
    // Gets both the description and the bytes already built from it. The file is written from the
    // string, so a case that changes the table has to build the bytes again; a change to the table
    // alone would have no effect.
    void (*spoil)(RawTable&, std::string&);
    // Looked up as a substring of DbfError::reason(), so wording around it may change while the
    // numbers quoted in it may not.
    const char* reason; // part of the message
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

// Builds the good bytes, lets the case spoil them, writes them and expects Table::open to throw
// DbfError. An exception of another type is not caught here and fails the test as well.
TEST_P(DamagedFile, isRefusedWithMessageNamingFile) {
    TempDir dir;
    RawTable t = goodTable();
    std::string b = bytes(t);
    GetParam().spoil(t, b);
    fs::path file = dir / "bad.dbf";
    fixture::write_file(file, b);
    try {
        Table::open(file);
        // FAIL records the failure and returns from the test, so a table that opens by mistake
        // does not reach the checks on the exception.
        FAIL() << GetParam().what << ": opened";
    } catch (const DbfError& e) {
        // The exception carries the full path for code to use, while its text has to show at least
        // the file name to a reader.
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(std::string(e.what()).find("bad.dbf"), std::string::npos);
        EXPECT_NE(e.reason().find(GetParam().reason), std::string::npos) << e.reason();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        Damage{"empty", [](RawTable&, std::string& b) { b.clear(); }, "too short"},
        Damage{"shorter than a header", [](RawTable&, std::string& b) { b.resize(20); }, "too short"},
        Damage{"text file",
               [](RawTable&, std::string& b) {
                   // 52 bytes, longer than the 32-byte fixed header, so the length check that
                   // stops the two cases above does not account for this refusal.
                   b = "name,price\nplow,12.50\ndisk,1.00\n and more text here\n";
               },
               "not a DBF table"},
        Damage{"header cut off", [](RawTable&, std::string& b) { b.resize(70); }, "exceeds the file size"},
        Damage{"header length beyond file",
               [](RawTable& t, std::string& b) {
                   // Every other part of the table stays right, so the length field alone has to
                   // cause the refusal: 5000 bytes of header in a file of under 200.
                   t.headerLenOverride = 5000;
                   b = bytes(t);
               },
               "exceeds the file size"},
        Damage{"header length too small",
               [](RawTable& t, std::string& b) {
                   // 40 bytes hold the fixed 32 but not one whole descriptor and the terminator,
                   // which need 65.
                   t.headerLenOverride = 40;
                   b = bytes(t);
               },
               "too small"},
        Damage{"header length cuts the field list",
               [](RawTable& t, std::string& b) {
                   // 65 bytes: room for one descriptor and the end marker, where the table has
                   // three fields.
                   t.headerLenOverride = 32 + 32 + 1;
                   b = bytes(t);
               },
               "end marker"},
        Damage{"no field terminator",
               [](RawTable& t, std::string& b) {
                   t.terminator = false;
                   b = bytes(t);
               },
               "end marker"},
        Damage{"record length disagrees",
               [](RawTable& t, std::string& b) {
                   // The widths add up to 22 with the flag byte, so 23 is off by one. Accepting it
                   // would shift each later record by one more byte.
                   t.recLenOverride = 23;
                   b = bytes(t);
               },
               "record length 23 disagrees"},
        Damage{"field width 0",
               [](RawTable& t, std::string& b) {
                   // The zero width leaves the sum of the widths at 22, so the record length still
                   // agrees and the width itself must be noticed.
                   t.fields.push_back({"EMPTY", 'C', 0});
                   b = bytes(t);
               },
               "width 0"},
        Damage{"field without a name",
               [](RawTable& t, std::string& b) {
                   t.fields[1].name = "";
                   b = bytes(t);
               },
               "has no name"},
        Damage{"record count beyond data",
               [](RawTable& t, std::string& b) {
                   // Three records need 66 bytes after the header and the file has 44, plus at
                   // most an end mark.
                   t.countOverride = 3;
                   b = bytes(t);
               },
               "record count 3 exceeds"},
        Damage{"record count absurd",
               [](RawTable& t, std::string& b) {
                   // The largest 32-bit count. Multiplied by 22 it overflows 32 bits, and as a
                   // signed int it would be -1, so the comparison with the file size must be made
                   // in a wider type to give this message.
                   t.countOverride = 0xFFFFFFFF;
                   b = bytes(t);
               },
               "exceeds the data"},
        Damage{"truncated in the records", [](RawTable&, std::string& b) { b.resize(b.size() - 6); },
               "record count 2 exceeds the data in the file (1 records)"}));

// A table is read in two pieces: the first 64 KB (the header and the first
// records), then the rest of the records. Every record must land whole and
// in its place whether the record area ends before that mark, across it,
// or far beyond, with a longer header, and with data past the count.
struct Span {
    // Names the case in failure messages and, through PrintTo, in the test listing.
    const char* what;
    int records; // in the file
    // What recCount() must return. Where it is lower than the number of records, the surplus rows
    // lie in the file but do not belong to the table.
    int counted; // in the header's count
    bool vfp;    // Visual FoxPro header with its 263-byte backlink
    bool eof;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Span.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const Span& s, std::ostream* os) { *os << s.what; }

class ReadWhole : public ::testing::TestWithParam<Span> {};

// Gives each record contents that follow from its number, so a record that is lost, doubled or
// shifted at the seam between the two reads shows up as a wrong name, number or deletion flag.
TEST_P(ReadWhole, everyRecordIsReadInItsPlace) {
    const Span& c = GetParam();
    TempDir dir;
    RawTable t;
    t.fields = {{"NAME", 'C', 10}, {"N", 'N', 6}}; // 17-byte records
    // The backlink makes the header 361 bytes long and moves the seam: 3833 records end at byte
    // 65522, and the 3834th is the one that runs across byte 65536.
    if (c.vfp) {
        t.version = 0x30;
        t.backlink.assign(263, '\0');
    }
    auto name = [](int r) { return "r" + std::to_string(r); };
    for (int r = 1; r <= c.records; ++r) {
        std::string n = std::to_string(r);
        // Every seventh record is marked deleted. Text is padded on the right and the number on
        // the left, so record 14 is "*r14", seven blanks, four blanks and "14". The longest name,
        // "r30000", still fits its ten bytes; a larger record count must keep to both widths, or
        // the padding size would wrap around.
        t.records.push_back(std::string(r % 7 == 0 ? "*" : " ") + name(r) +
                            std::string(10 - name(r).size(), ' ') + std::string(6 - n.size(), ' ') + n);
    }
    t.countOverride = c.counted;
    t.eof = c.eof;
    const std::string b = bytes(t);
    fixture::write_file(dir / "t.dbf", b);
    auto tab = Table::open(dir / "t.dbf");
    // Fatal on purpose: with a wrong count the loop below would ask for records the table does not
    // have.
    ASSERT_EQ(tab->recCount(), c.counted) << c.what;
    int wrong = 0;
    for (int r = 1; r <= c.counted; ++r) {
        if (tab->str(r, "name") != name(r) || tab->num(r, "n") != r || tab->deleted(r) != (r % 7 == 0)) {
            // Reports the first three in detail and merely counts the rest, since one misplaced
            // block could spoil thousands of records.
            if (++wrong <= 3)
                ADD_FAILURE() << c.what << ": record " << r << " reads " << tab->str(r, "name");
        }
    }
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_EQ(fixture::read_file(dir / "t.dbf"), b); // reading writes nothing
}

// 97 header bytes (361 for Visual FoxPro): 3849 records end at byte 65530,
// the 3850th runs across byte 65536.
INSTANTIATE_TEST_SUITE_P(Cases, ReadWhole,
                         ::testing::Values(Span{"a few records", 40, 40, false, true},
                                           Span{"ending just before 64 KB", 3849, 3849, false, true},
                                           Span{"one record across 64 KB", 3850, 3850, false, true},
                                           Span{"the uncounted record across 64 KB", 3850, 3849, false,
                                                false},
                                           Span{"a long header, across 64 KB", 3850, 3850, true, true},
                                           Span{"many records, no end mark", 30000, 30000, false, false},
                                           Span{"no records", 0, 0, false, true}));

// The file holds two rows, but its header counts one and no end mark follows. The count decides:
// the deleted "disk" row must stay invisible.
TEST(ForeignLayouts, shortCountAndMissingEofMarkerAreAccepted) {
    TempDir dir;
    RawTable t = goodTable();
    t.countOverride = 1;
    t.eof = false;
    fixture::write_file(dir / "short.dbf", bytes(t));
    auto tab = Table::open(dir / "short.dbf");
    ASSERT_EQ(tab->recCount(), 1);
    EXPECT_EQ(tab->str(1, "name"), "plow");
    EXPECT_DOUBLE_EQ(tab->num(1, "price"), 12.5);
    EXPECT_EQ(tab->date(1, "start"), (Date{2024, 3, 1}));
    // An append overwrites the stale row after the counted data.
    tab->setStr(tab->appendBlank(), "name", "new");
    // Reading the table again makes the checks below test what the append put in the file.
    tab->reload();
    ASSERT_EQ(tab->recCount(), 2);
    EXPECT_EQ(tab->str(2, "name"), "new");
    // The stale row began with "*", so a blank flag shows that the append replaced the whole row
    // and not just the name.
    EXPECT_FALSE(tab->deleted(2));
    EXPECT_TRUE(tab->date(2, "start").empty());
}

// Covers reading, editing and packing of a table with float and memo fields. The version byte and
// the code page must survive all three.
TEST(ForeignLayouts, foxPro2WithMemoAndCp850) {
    TempDir dir;
    RawTable t;
    t.version = 0xF5;
    t.codepage = 0x02;
    t.fields = {
        {"NAME", 'C', 8}, {"RATE", 'F', 6, 3}, {"SINCE", 'D', 8}, {"OWNED", 'L', 1}, {"NOTES", 'M', 10}};
    t.records = {std::string(" M\x81ller  ") + " 1.250" + "19991231" + "T" + "         1",
                 std::string("*Gr\x9Bn    ") + "      " + "        " + "?" + "          "};
    // Written in capitals and opened in small letters: the open has to find the file whatever its
    // case, also on a file system that tells the two apart. Later reads therefore go through
    // tab->file().
    fixture::write_file(dir / "FOXTAB.DBF", bytes(t));
    auto tab = Table::open(dir / "foxtab.dbf");
    EXPECT_EQ(tab->version(), 0xF5);
    ASSERT_EQ(tab->recCount(), 2);
    EXPECT_EQ(tab->str(1, "name"), "Müller");
    EXPECT_EQ(tab->str(2, "name"), "Grøn");
    EXPECT_DOUBLE_EQ(tab->num(1, "rate"), 1.25);
    EXPECT_EQ(tab->field("rate").type, 'F');
    EXPECT_EQ(tab->field("rate").decimals, 3);
    EXPECT_EQ(tab->date(1, "since"), (Date{1999, 12, 31}));
    EXPECT_TRUE(tab->logical(1, "owned"));
    EXPECT_FALSE(tab->logical(2, "owned"));
    EXPECT_EQ(tab->field("notes").type, 'M');
    // A memo field reads as the ten characters stored in the record, leading blanks included. No
    // memo file exists beside this table, and the open must not need one.
    EXPECT_EQ(tab->str(1, "notes"), "         1");
    EXPECT_TRUE(tab->deleted(2));
    EXPECT_EQ(tab->scan(), (std::vector<int>{1}));
    // Written back in the table's own code page.
    tab->setStr(1, "name", "Ærø");
    std::string b = fixture::read_file(tab->file());
    // Bytes 8 and 9 hold the header length, which is where the first record starts; one more byte
    // skips its deletion flag.
    EXPECT_EQ(b.substr(get16(b, 8) + 1, 8), "\x92r\x9B     ");
    EXPECT_THROW(tab->setStr(1, "name", "€"), DbfError); // not in cp850
    tab->setNum(1, "rate", 2.5);
    // The value is formatted to the field's own width and decimals: 2.5 in a 6,3 field becomes "
    // 2.500".
    EXPECT_EQ(tab->raw(1, "rate"), " 2.500");
    tab->pack();
    b = fixture::read_file(tab->file());
    // Packing rewrites the file, so the header must be carried over from the table and not made
    // afresh. Byte 0 is the version and byte 29 the code page mark.
    EXPECT_EQ((unsigned char)b[0], 0xF5);
    EXPECT_EQ((unsigned char)b[29], 0x02);
    EXPECT_EQ(tab->recCount(), 1);
}

// Making a new table over an open FoxPro table fails on a full disk: the
// open table keeps its version, code page and layout, reads and writes its
// texts in its own code page, and its file is as it was.
TEST(ForeignLayouts, aFailedCreateOverTheOpenTableLeavesItAsItWas) {
    TempDir dir;
    RawTable t;
    t.version = 0xF5;
    t.codepage = 0x02;
    t.fields = {{"NAME", 'C', 8}, {"RATE", 'F', 6, 3}};
    t.records = {std::string(" M\x81ller  ") + " 1.250"};
    t.backlink = std::string(1, '\0');
    fixture::write_file(dir / "foxtab.dbf", bytes(t));
    auto tab = Table::open(dir / "foxtab.dbf");
    const std::string before = fixture::read_file(tab->file());
    {
        // The inner block ends the write failures before the edit and the pack further down, which
        // have to succeed.
        fixture::FailingWrites full(1);
        EXPECT_THROW(Table::create(dir / "foxtab.dbf", {{"other", 'N', 4, 0}}), DbfError);
    }
    EXPECT_EQ(fixture::read_file(tab->file()), before);
    EXPECT_EQ(tab->version(), 0xF5);
    EXPECT_EQ(tab->codePageName(), "cp850");
    // The refused layout had a single field, "other"; finding "rate" shows that the open table did
    // not take it over.
    EXPECT_TRUE(tab->hasField("rate"));
    EXPECT_EQ(tab->str(1, "name"), "Müller");
    tab->setStr(1, "name", "Grøn");
    tab->pack(); // rewritten with the header it was read with
    const std::string b = fixture::read_file(tab->file());
    EXPECT_EQ(b.substr(0, 1), "\xF5");
    EXPECT_EQ(b.substr(29, 1), "\x02");
    EXPECT_EQ(b.substr(get16(b, 8) + 1, 8), "Gr\x9Bn    ");
    // 98 bytes: 32 fixed, two descriptors of 32, the terminator and the one extra byte.
    EXPECT_EQ(get16(b, 8), 32u + 2 * 32 + 1 + 1); // the byte after the terminator kept
}

// The same three bytes are read under two code page marks, so the mark alone decides the text: EA
// 82 E1 is "Ωéß" under 0x01 and "ê‚á" when the mark is 0.
TEST(ForeignLayouts, codePageBytesCp437AndUndeclared) {
    TempDir dir;
    RawTable t;
    t.codepage = 0x01;
    t.fields = {{"NAME", 'C', 4}};
    t.records = {std::string(" \xEA\x82\xE1 ")};
    fixture::write_file(dir / "dos.dbf", bytes(t));
    auto dos = Table::open(dir / "dos.dbf");
    EXPECT_EQ(dos->str(1, "name"), "Ωéß");
    EXPECT_THROW(dos->setStr(1, "name", "€"), DbfError);
    t.codepage = 0x00;
    fixture::write_file(dir / "none.dbf", bytes(t));
    auto none = Table::open(dir / "none.dbf");
    EXPECT_EQ(none->str(1, "name"), "ê‚á"); // read as cp1252
}

// Rewrites the table three times, by pack, addFields and widenField, then checks the header bytes
// and finally the records through a newly opened table.
TEST(ForeignLayouts, visualFoxProBacklinkKeptOnRewrite) {
    TempDir dir;
    RawTable t;
    t.version = 0x30;
    t.codepage = 0x03;
    t.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 5}, {"ID", 'I', 4}};
    t.backlink = std::string(263, '\0');
    t.backlink.replace(0, 16, "..\\data\\farm.dbc");
    // The id bytes contain NULs, so their length is given explicitly; a plain literal would end at
    // the first one.
    t.records = {std::string(" seed      120") + std::string("\x01\x00\x00\x00", 4),
                 std::string("*old         3") + std::string("\x02\x00\x00\x00", 4),
                 std::string(" fuel       -7") + std::string("\x03\x00\x00\x00", 4)};
    std::string orig = bytes(t);
    ASSERT_EQ(get16(orig, 8), 32u + 3 * 32 + 1 + 263);
    fixture::write_file(dir / "vfp.dbf", orig);
    auto tab = Table::open(dir / "vfp.dbf");
    EXPECT_EQ(tab->version(), 0x30);
    ASSERT_EQ(tab->recCount(), 3);
    EXPECT_EQ(tab->str(1, "name"), "seed");
    EXPECT_DOUBLE_EQ(tab->num(1, "qty"), 120);
    EXPECT_DOUBLE_EQ(tab->num(3, "qty"), -7);
    EXPECT_EQ(tab->field("id").type, 'I');
    EXPECT_THROW(tab->setStr(1, "id", "9"), DbfError); // binary fields are not written

    // Drops the deleted "old" row, so "fuel" moves from record 3 to record 2, which is where the
    // checks at the end look for it.
    tab->pack();
    tab->addFields({{"usage", 'N', 14, 2}, {"start", 'D', 8, 0}});
    tab->widenField("name", 10);
    std::string b = fixture::read_file(tab->file());
    // 456 bytes: the header grew by two descriptors, from three to five, and the backlink had to
    // move along with the terminator.
    size_t headerLen = 32 + 5 * 32 + 1 + 263;
    EXPECT_EQ((unsigned char)b[0], 0x30);
    EXPECT_EQ(get16(b, 8), headerLen);
    EXPECT_EQ(b[32 + 5 * 32], '\x0D');
    EXPECT_EQ(b.substr(32 + 5 * 32 + 1, 263), t.backlink);
    // Field offsets (displacements) follow the new layout.
    EXPECT_EQ(get32(b, 32 + 12), 1u);   // name
    // Each offset is the previous one plus the previous width, counted from 1 because the deletion
    // flag is byte 0: 1 + 10 = 11, 11 + 5 = 16, 16 + 4 = 20.
    EXPECT_EQ(get32(b, 64 + 12), 11u);  // qty after the widened name
    EXPECT_EQ(get32(b, 96 + 12), 16u);  // id
    EXPECT_EQ(get32(b, 128 + 12), 20u); // usage
    // A field added as "usage" is stored in capitals and ended by a NUL.
    EXPECT_EQ(b.substr(128, 6), std::string("USAGE\0", 6));
    EXPECT_EQ(get16(b, 10), 1u + 10 + 5 + 4 + 14 + 8);
    EXPECT_EQ(get32(b, 4), 2u);
    tab.reset();
    auto again = Table::open(dir / "vfp.dbf");
    ASSERT_EQ(again->recCount(), 2);
    EXPECT_EQ(again->raw(2, "name"), "fuel      ");
    EXPECT_DOUBLE_EQ(again->num(2, "qty"), -7);
    // A binary field is refused by setStr but must pass through each rewrite byte for byte.
    EXPECT_EQ(again->raw(2, "id"), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(again->raw(1, "usage"), std::string(14, ' '));
    EXPECT_TRUE(again->date(1, "start").empty());
}

// Type "X" is not refused but read as trimmed text, and a type letter in lower case counts as its
// capital, so "n" behaves as a numeric field.
TEST(ForeignLayouts, unknownFieldTypeReadsAsText) {
    TempDir dir;
    RawTable t;
    t.version = 0x83;
    t.fields = {{"CODE", 'X', 3}, {"N", 'n', 3}};
    t.records = {" ab  42"};
    fixture::write_file(dir / "x.dbf", bytes(t));
    auto tab = Table::open(dir / "x.dbf");
    EXPECT_EQ(tab->str(1, "code"), "ab");
    EXPECT_EQ(tab->field("n").type, 'N');
    EXPECT_DOUBLE_EQ(tab->num(1, "n"), 42);
}

} // namespace
