// The .xls writer: the file is a compound document whose Workbook stream
// holds the sheet's cells, read back through our own parser and, where the
// system has it, through an independent reader of the format (python3-xlrd).
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"
#include "support/xls_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

XlsSheet sample() {
    XlsSheet s;
    s.name = "tempfile";
    s.rows = {{XlsCell::txt("Name1"), XlsCell::txt("Name2"), XlsCell::txt("Seed_Plant")},
              {XlsCell::txt("Corn"), XlsCell::txt("North"), XlsCell::num(41.25)},
              {XlsCell::txt("Blé d'hiver"), XlsCell::txt("Žatec"), XlsCell::num(-3.5)}};
    return s;
}

TEST(XlsWriter, WritesACompoundFileWhoseWorkbookReadsBack) {
    fixture::TempDir dir;
    const fs::path file = dir / "corn.xls";
    write_xls(file, sample());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir / "corn.xls.part"));
    EXPECT_FALSE(fs::exists(dir / ".corn.xls.part"));
    // An OLE2 compound document starts with its signature.
    std::ifstream in(file, std::ios::binary);
    unsigned char sig[8] = {};
    in.read(reinterpret_cast<char*>(sig), 8);
    const unsigned char ole[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(0, std::memcmp(sig, ole, 8));

    const auto stream = read_xls_workbook_stream(file);
    ASSERT_GE(stream.size(), 4096u);
    // BIFF8 workbook globals: BOF 0x0809, version 0x0600, type 0x0005.
    EXPECT_EQ(stream[0], 0x09);
    EXPECT_EQ(stream[1], 0x08);
    EXPECT_EQ(stream[4] | (stream[5] << 8), 0x0600);
    EXPECT_EQ(stream[6] | (stream[7] << 8), 0x0005);
    const XlsSheet back = parse_xls_workbook_stream(stream);
    EXPECT_EQ(back.name, "tempfile");
    ASSERT_EQ(back.rows.size(), 3u);
    EXPECT_EQ(back.rows[0][2].text, "Seed_Plant");
    EXPECT_EQ(back.rows[2][0].text, "Blé d'hiver");
    EXPECT_EQ(back.rows[2][1].text, "Žatec"); // beyond Latin-1: two bytes a character
    EXPECT_FALSE(back.rows[1][2].isText);
    EXPECT_DOUBLE_EQ(back.rows[1][2].value, 41.25);
    EXPECT_DOUBLE_EQ(back.rows[2][2].value, -3.5);
}

TEST(XlsWriter, ReplacesAnOldFileAndRefusesTooManyColumns) {
    fixture::TempDir dir;
    const fs::path file = dir / "sum.xls";
    { std::ofstream(file) << "old contents"; }
    write_xls(file, sample());
    EXPECT_EQ(parse_xls_workbook_stream(read_xls_workbook_stream(file)).rows.size(), 3u);

    XlsSheet wide;
    wide.rows.push_back(std::vector<XlsCell>(257, XlsCell::num(1)));
    EXPECT_THROW(write_xls(dir / "wide.xls", wide), DbfError);
    EXPECT_FALSE(fs::exists(dir / "wide.xls"));
    // The earlier good file is untouched by a refused write under its name.
    EXPECT_THROW(write_xls(file, wide), DbfError);
    EXPECT_EQ(parse_xls_workbook_stream(read_xls_workbook_stream(file)).rows.size(), 3u);
}

TEST(XlsWriter, ABadUtf8ByteIsOneReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    XlsSheet s;
    // clang-format off
    s.rows = {{XlsCell::txt("a\xFF" "b"),            // a byte that starts nothing
               XlsCell::txt("\xE2\x82" "c"),          // a cut euro sign: two bad bytes
               XlsCell::txt("\xED\xA0\x80"),          // a surrogate's three bytes
               XlsCell::txt("\xF0\x9F\x8C\xBD!")}};    // a valid four-byte character
    // clang-format on
    const XlsSheet back = parse_xls_workbook_stream(xls_workbook_stream(s));
    ASSERT_EQ(back.rows.size(), 1u);
    ASSERT_EQ(back.rows[0].size(), 4u);
    EXPECT_EQ(back.rows[0][0].text, "a" + fffd + "b");
    EXPECT_EQ(back.rows[0][1].text, fffd + fffd + "c");
    EXPECT_EQ(back.rows[0][2].text, fffd + fffd + fffd);
    EXPECT_EQ(back.rows[0][3].text, "\xF0\x9F\x8C\xBD!");
}

// A write that fails (a full disk, a failing drive) is told with the
// system's reason, as a text report's is, and the old workbook stays.
TEST(XlsWriter, AFailedWriteIsToldWithItsReasonAndKeepsTheOldFile) {
    for (int err : {ENOSPC, EIO}) {
        SCOPED_TRACE(err);
        fixture::TempDir dir;
        const fs::path file = dir / "sum.xls";
        write_xls(file, sample());
        const std::string old = fixture::read_file(file);
        XlsSheet other = sample();
        other.rows.push_back({XlsCell::txt("Soybeans"), XlsCell::txt("South"), XlsCell::num(7)});
        try {
            fixture::FailingWrites disk(1, err);
            write_xls(file, other);
            FAIL() << "the workbook claimed to be written";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(e.reason().find(std::strerror(err)), std::string::npos) << e.what();
        }
        EXPECT_EQ(fixture::read_file(file), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(XlsWriter, NotACompoundDocumentIsAnErrorNamingTheFile) {
    fixture::TempDir dir;
    const fs::path file = dir / "plain.xls";
    { std::ofstream(file) << "just text, not a workbook"; }
    try {
        read_xls_workbook_stream(file);
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
    }
}

TEST(XlsWriter, AnotherReaderOpensTheWorkbook) {
    std::string py;
    for (const char* cand : {"/usr/bin/python3", "python3"})
        if (py.empty() && std::system((std::string(cand) + " -c 'import xlrd' >/dev/null 2>&1").c_str()) == 0)
            py = cand;
    if (py.empty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    fixture::TempDir dir;
    const fs::path file = dir / "check.xls";
    write_xls(file, sample());
    const fs::path out = dir / "out.txt";
    const std::string cmd =
        py +
        " -c \"import xlrd,sys; b=xlrd.open_workbook(sys.argv[1]); s=b.sheet_by_index(0); "
        "print(s.name); print(s.nrows, s.ncols); "
        "[print('|'.join(repr(c.value) for c in s.row(r))) for r in range(s.nrows)]\" '" +
        file.string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "tempfile\n3 3\n'Name1'|'Name2'|'Seed_Plant'\n'Corn'|'North'|41.25\n"
                        "\"Blé d'hiver\"|'Žatec'|-3.5\n");
}

} // namespace
