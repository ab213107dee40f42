// Tables in every code page a language-driver byte names: their texts read
// as the characters they are and are written back in the table's own code
// page; a table whose byte names no code page the program reads is refused.
// The expected bytes are the published code-page charts', written out here
// by hand.
#include "datasets/codepage.h"
#include "datasets/dbf.h"
#include "datasets/fieldtext.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// "Тракторист" and "Механик" in cp1251.
const std::string kTraktorist = "\xD2\xF0\xE0\xEA\xF2\xEE\xF0\xE8\xF1\xF2";
const std::string kMekhanik = "\xCC\xE5\xF5\xE0\xED\xE8\xEA";

std::string pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// A labour table as another program saves it: name, unit and wage rate.
RawTable laborTable(uint8_t driver, const std::string& name) {
    RawTable t;
    t.codepage = driver;
    t.fields = {{"NAME", 'C', 20}, {"UNIT", 'C', 6}, {"PRICE", 'C', 8}};
    t.records = {" " + pad(name, 20) + pad("hour", 6) + pad("15.00", 8)};
    return t;
}

// The stored bytes of field `at` (offset after the flag byte), `width` long,
// of record 1 as they are on the disk.
std::string onDisk(const fs::path& file, size_t at, size_t width) {
    const std::string b = fixture::read_file(file);
    return b.substr(get16(b, 8) + 1 + at, width);
}

TEST(CodePage, LaborTableInCp1251ReadsAndWritesCyrillic) {
    TempDir dir;
    const fs::path file = dir / "labor.dbf";
    fixture::write_file(file, bytes(laborTable(0xC9, kTraktorist)));
    auto labor = Table::open(file);
    EXPECT_EQ(labor->codePageName(), "cp1251");
    EXPECT_EQ(labor->str(1, "name"), "Тракторист");
    EXPECT_DOUBLE_EQ(labor->num(1, "price"), 15.0);

    // Written back in cp1251, under the header's own byte.
    labor->setStr(1, "name", "Механик");
    EXPECT_EQ(onDisk(file, 0, 20), pad(kMekhanik, 20));
    labor->setStr(1, "unit", "€/ч"); // the euro sign is 0x88 in cp1251, ч 0xF7
    EXPECT_EQ(onDisk(file, 20, 6), pad("\x88/\xF7", 6));
    EXPECT_EQ(static_cast<unsigned char>(fixture::read_file(file)[29]), 0xC9);

    // A character cp1251 lacks is refused by name, and nothing is written.
    try {
        labor->setStr(1, "name", "Café");
        FAIL() << "é was stored in cp1251";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(e.reason().find("\"é\""), std::string::npos) << e.what();
        EXPECT_NE(e.reason().find("cp1251"), std::string::npos) << e.what();
    }
    EXPECT_EQ(onDisk(file, 0, 20), pad(kMekhanik, 20));
    EXPECT_EQ(labor->unstorableChar("Café"), std::optional<std::string>("é"));
    EXPECT_EQ(labor->unstorableChar("Тракторист"), std::nullopt);
    const std::string why = text_problem(*labor, labor->field("name"), "Name/Type", "Café");
    EXPECT_NE(why.find("code page cp1251"), std::string::npos) << why;

    // A rewrite keeps both the code page and the bytes; a fresh open reads
    // the same text.
    labor->appendBlank();
    labor->setDeleted(2, true);
    labor->pack();
    const std::string b = fixture::read_file(file);
    EXPECT_EQ(static_cast<unsigned char>(b[29]), 0xC9);
    EXPECT_EQ(onDisk(file, 0, 20), pad(kMekhanik, 20));
    labor.reset();
    EXPECT_EQ(Table::open(file)->str(1, "name"), "Механик");
}

// One character of each code page, by its language-driver byte: the bytes
// another program stores for it, and the character.
struct PageCase {
    uint8_t driver;
    const char* page;
    const char* stored;
    const char* utf8;
};

// clang-format off
const PageCase pageCases[] = {
    {0x01, "cp437", "\xEA", "Ω"},          {0x02, "cp850", "\x9B", "ø"},
    {0x03, "cp1252", "\x80", "€"},         {0x00, "cp1252", "\x80", "€"}, // undeclared: the program's own
    {0x26, "cp866", "\x80", "А"},          {0x65, "cp866", "\x80", "А"},
    {0xC8, "cp1250", "\xA5", "Ą"},         {0xC9, "cp1251", "\xC0", "А"},
    {0xCB, "cp1253", "\xC1", "Α"},         {0xCA, "cp1254", "\xD0", "Ğ"},
    {0x7D, "cp1255", "\xE0", "א"},         {0x7E, "cp1256", "\xC7", "ا"},
    {0xCC, "cp1257", "\xC0", "Ą"},         {0x7C, "cp874", "\xA1", "ก"},
    {0x64, "cp852", "\xA5", "ą"},          {0x6A, "cp737", "\x80", "Α"},
    {0x6B, "cp857", "\xA7", "ğ"},          {0x24, "cp860", "\x84", "ã"},
    {0x67, "cp861", "\x8B", "Ð"},          {0x85, "cp862", "\x80", "א"},
    {0x1C, "cp863", "\x84", "Â"},          {0x66, "cp865", "\x9B", "ø"},
    {0x04, "cp10000", "\x80", "Ä"},        {0x96, "cp10007", "\x80", "А"},
    {0x97, "cp10029", "\x81", "Ā"},        {0x7B, "cp932", "\x82\xA0", "あ"},
    {0x13, "cp932", "\xB1", "ｱ"},          {0x7A, "cp936", "\xD6\xD0", "中"},
    {0x79, "cp949", "\xC7\xD1", "한"},     {0x78, "cp950", "\xA4\xA4", "中"},
};
// clang-format on

class EveryCodePage : public ::testing::TestWithParam<PageCase> {};

TEST_P(EveryCodePage, ReadsItsCharacterAndWritesItBack) {
    const PageCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "t.dbf";
    fixture::write_file(file, bytes(laborTable(c.driver, std::string("x") + c.stored + "y")));
    auto t = Table::open(file);
    EXPECT_EQ(t->codePageName(), c.page);
    EXPECT_EQ(t->str(1, "name"), std::string("x") + c.utf8 + "y");
    t->setStr(1, "name", std::string(c.utf8) + "z");
    EXPECT_EQ(onDisk(file, 0, 20), pad(std::string(c.stored) + "z", 20));
    EXPECT_EQ(static_cast<unsigned char>(fixture::read_file(file)[29]), c.driver);
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryCodePage, ::testing::ValuesIn(pageCases), [](const auto& info) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s_0x%02X", info.param.page, info.param.driver);
    return std::string(buf);
});

// Bytes that name no code page the program reads: the table is refused, the
// message naming the file and the byte, and the file is left as it was.
TEST(CodePage, UnknownDriverByteIsRefusedNamingTableAndByte) {
    TempDir dir;
    // 0x57 means "the ANSI code page of the system that wrote it", whatever
    // that was; 0x68 and 0x69 are Kamenický and Mazovia, which the system
    // has no converter for; the others name nothing.
    for (uint8_t driver : {0x57, 0x68, 0x69, 0x5A, 0xA0, 0xFF}) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", driver);
        SCOPED_TRACE(hex);
        const fs::path file = dir / "labor.dbf";
        const std::string b = bytes(laborTable(driver, kTraktorist));
        fixture::write_file(file, b);
        try {
            Table::open(file);
            FAIL() << "read in a guessed code page";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(e.reason().find("code page"), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find(hex), std::string::npos) << e.what();
        }
        EXPECT_THROW(Table::openToReplace(file), DbfError);
        EXPECT_EQ(fixture::read_file(file), b);
    }
}

// Every byte the program takes has a code page it can convert, and every
// other byte is refused: nothing is read in a code page it was not written in.
TEST(CodePage, EveryKnownDriverByteHasItsCodePage) {
    int known = 0;
    for (int driver = 0; driver < 256; ++driver) {
        const int number = CodePage::numberOf(static_cast<uint8_t>(driver));
        if (!number)
            continue;
        ++known;
        const CodePage* cp = CodePage::of(number);
        ASSERT_NE(cp, nullptr) << "byte " << driver << ", cp" << number;
        EXPECT_EQ(cp->number(), number);
    }
    EXPECT_GE(known, 60);
    EXPECT_EQ(CodePage::numberOf(0x57), 0);
    EXPECT_EQ(CodePage::of(0), nullptr);
    EXPECT_EQ(CodePage::of(12345), nullptr);
}

// Whatever a code page reads from a byte, or from a pair in the pages of
// two-byte characters, it writes back as the same bytes; where two byte
// sequences stand for one character (as in cp932) it writes one that reads
// as the same character again.
TEST(CodePage, WhatIsReadIsWrittenBackAsTheSameBytes) {
    const std::string fffd = "\xEF\xBF\xBD";
    for (int number : {437, 850, 1252, 1251, 866, 874, 1255, 932, 936, 949, 950}) {
        SCOPED_TRACE(number);
        const CodePage* cp = CodePage::of(number);
        ASSERT_NE(cp, nullptr);
        int readable = 0, same = 0;
        std::string utf8, back, again;
        auto check = [&](const std::string& stored) {
            cp->decode(stored, utf8);
            if (utf8.find(fffd) != std::string::npos)
                return; // names nothing
            ++readable;
            ASSERT_FALSE(cp->encode(utf8, back)) << "cannot write back what it read";
            if (back == stored) {
                ++same;
            } else {
                cp->decode(back, again);
                EXPECT_EQ(again, utf8);
            }
        };
        for (int b = 0x80; b <= 0xFF; ++b) {
            check(std::string(1, static_cast<char>(b)));
            if (cp->doubleByte())
                for (int t = 0x40; t <= 0xFF; ++t)
                    check(std::string{static_cast<char>(b), static_cast<char>(t)});
        }
        if (cp->doubleByte()) {
            EXPECT_GT(readable, 8000);
            EXPECT_GT(same, readable * 95 / 100);
        } else {
            EXPECT_GE(readable, 100);
            EXPECT_EQ(same, readable);
        }
    }
}

// The built-in tables of the common code pages (kept for speed) agree with
// the system's converter on every byte that names a character there.
TEST(CodePage, BuiltInPagesAgreeWithTheSystemConverter) {
    for (auto [number, name] :
         {std::pair{437, "CP437"}, std::pair{850, "CP850"}, std::pair{1252, "CP1252"}}) {
        SCOPED_TRACE(name);
        iconv_t cd = iconv_open("UTF-8", name);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        const CodePage* cp = CodePage::of(number);
        int compared = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in[1] = {static_cast<char>(b)};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1))
                continue; // a hole of the page
            std::string ours;
            cp->decode(std::string(1, static_cast<char>(b)), ours);
            EXPECT_EQ(ours, std::string(out, sizeof out - ol)) << "byte " << b;
            ++compared;
        }
        iconv_close(cd);
        EXPECT_GE(compared, 123);
    }
}

// In a code page of one and two bytes a character, a text cut to its field
// keeps whole characters only, and the padding after it reads as blanks.
TEST(CodePage, TwoByteCharactersAreNeverCutInHalf) {
    TempDir dir;
    const fs::path file = dir / "jp.dbf";
    RawTable t;
    t.codepage = 0x7B; // cp932
    t.fields = {{"NAME", 'C', 5}, {"NOTE", 'C', 4}};
    t.records = {"      " + std::string(4, ' ')};
    fixture::write_file(file, bytes(t));
    auto tab = Table::open(file);
    tab->setStr(1, "name", "あいう"); // six bytes into five
    EXPECT_EQ(onDisk(file, 0, 5), "\x82\xA0\x82\xA2 ");
    EXPECT_EQ(tab->str(1, "name"), "あい");
    tab->setStr(1, "name", "aあい"); // 1 + 2 + 2 bytes fit exactly
    EXPECT_EQ(onDisk(file, 0, 5), "a\x82\xA0\x82\xA2");
    tab->replaceRecords({"name", "note"}, 1, [](int, std::vector<std::string>& v) {
        v[0] = "ｱあいう"; // half-width katakana is one byte
        v[1] = "日本語";
    });
    EXPECT_EQ(onDisk(file, 0, 9), "\xB1\x82\xA0\x82\xA2\x93\xFA\x96\x7B");
    EXPECT_EQ(tab->str(1, "name"), "ｱあい");
    EXPECT_EQ(tab->str(1, "note"), "日本");

    // A first byte that another program cut from its second reads as U+FFFD,
    // never as another character.
    RawTable cut = t;
    cut.records = {std::string(" abcd\x82") + "\x82\x20  "};
    fixture::write_file(dir / "cut.dbf", bytes(cut));
    auto c = Table::open(dir / "cut.dbf");
    EXPECT_EQ(c->str(1, "name"), "abcd\xEF\xBF\xBD");
    EXPECT_EQ(c->str(1, "note"), "\xEF\xBF\xBD");
}

// Rows appended from a table of another code page are converted: the
// characters stay, the bytes become those of the receiving table.
TEST(CodePage, AppendFromConvertsBetweenCodePages) {
    TempDir dir;
    fixture::write_file(dir / "ru.dbf", bytes(laborTable(0xC9, kTraktorist)));
    fixture::write_file(dir / "dos.dbf", bytes(laborTable(0x26, "")));
    auto ru = Table::open(dir / "ru.dbf");
    auto dos = Table::open(dir / "dos.dbf");
    ASSERT_EQ(dos->appendFrom(*ru), 1);
    EXPECT_EQ(dos->str(2, "name"), "Тракторист");
    // "Тракторист" in cp866.
    const std::string b = fixture::read_file(dir / "dos.dbf");
    EXPECT_EQ(b.substr(get16(b, 8) + get16(b, 10) + 1, 10), "\x92\xE0\xA0\xAA\xE2\xAE\xE0\xA8\xE1\xE2");
}

} // namespace
