// Every command's opener over a set with one damaged table: the command is
// refused with a message naming that table, and no file of either set is
// written (no format upgrade, no order, nothing).
#include "app/core/command_opens.h"
#include "datasets/workareas.h"

#include "core/appstate.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Reads a little-endian value: bytes 0x21 0x01 give 0x0121, or 289. The unsigned char casts matter
// where char is signed, since a byte such as 0xE1 would otherwise widen with its high bits set.
// The caller must make sure that at + 1 lies inside the string.
unsigned get16(const std::string& b, size_t at) {
    return unsigned((unsigned char)b[at]) | (unsigned((unsigned char)b[at + 1]) << 8);
}
void put16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
uint32_t get32(const std::string& b, size_t at) {
    return uint32_t(get16(b, at)) | (uint32_t(get16(b, at + 2)) << 16);
}
// Low half first, matching get32, so a count read, changed and put back keeps its byte order.
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Every command of the menu, each opening what it opens.
std::vector<CommandId> all_commands() {
    // Works only while the CommandId values run from 0 to command_id_count - 1 without gaps.
    std::vector<CommandId> v;
    for (int i = 0; i < command_id_count; ++i)
        v.push_back(static_cast<CommandId>(i));
    return v;
}
const std::vector<CommandId> commands = all_commands();

// A damage done to a table file (its bytes, or the file itself).
struct Damage {
    // Also becomes the test's name once blanks are turned into underscores, so it must be unique
    // and otherwise hold only letters, digits and underscores.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(const fs::path& file);
    const char* says; // what the message tells the user
};

void edit(const fs::path& f, void (*change)(std::string&)) {
    std::string b = fixture::read_file(f);
    change(b);
    fixture::write_file(f, b);
}

// clang-format off
const Damage damages[] = {
    {"empty file", [](const fs::path& f) { fixture::write_file(f, ""); }, "the table is damaged"},
    {"cut in the header", [](const fs::path& f) { edit(f, [](std::string& b) { b.resize(40); }); }, "the table is damaged"},
    {"cut in the records",
     [](const fs::path& f) {
         edit(f, [](std::string& b) {
             // A DBF header keeps the record count at byte 4, the header length at byte 8 and the
             // record length at byte 10.
             const unsigned h = get16(b, 8), r = get16(b, 10);
             const uint32_t n = get32(b, 4);
             // Ends the file inside the last record: with h = 97, r = 20 and n = 3 it keeps 97 +
             // 60 - 10 = 147 bytes, half of record three. A table without records has none to cut,
             // so it loses the last header byte instead.
             b.resize(n > 0 ? h + r * n - r / 2 : h - 1);
         });
     }, "the table is damaged"},
    {"header length one too large",
     [](const fs::path& f) { edit(f, [](std::string& b) { put16(b, 8, get16(b, 8) + 1); }); }, "the table is damaged"},
    {"header length one too small",
     [](const fs::path& f) { edit(f, [](std::string& b) { put16(b, 8, get16(b, 8) - 1); }); }, "the table is damaged"},
    {"record count past the end",
     [](const fs::path& f) { edit(f, [](std::string& b) { put32(b, 4, get32(b, 4) + 3); }); }, "the table is damaged"},
    {"record length wrong",
     [](const fs::path& f) { edit(f, [](std::string& b) { put16(b, 10, get16(b, 10) + 1); }); }, "the table is damaged"},
    {"unknown code page",
     [](const fs::path& f) { edit(f, [](std::string& b) { b[29] = '\x5A'; }); }, "code page is not one the program can read"},
    {"not a table", [](const fs::path& f) { fixture::write_file(f, "name,price\nplow,12.50\n" + std::string(100, 'x')); }, "not a DBF table"},
    {"a folder",
     [](const fs::path& f) {
         // The file has to go first, because a directory cannot be created where a regular file
         // stands.
         fs::remove(f);
         fs::create_directory(f);
     }, "is a folder"},
    {"missing", [](const fs::path& f) { fs::remove(f); }, "missing"},
};
// clang-format on

class OpenDamaged : public ::testing::TestWithParam<Damage> {
protected:
    // Declared before st, so it is destroyed after it.
    fixture::TempDir dir;
    AppState st;
    fs::path in, bud;

    void SetUp() override {
        const fs::path base = dir / "tavo60";
        fixture::install_sample(base);
        in = base / "input_data" / "sample";
        bud = base / "bud_data" / "sample";
        fixture::use_sample(st, base);
    }
    // Two of these maps are equal only if they hold the same paths with the same bytes.
    std::map<fs::path, std::string> sets() const { return fixture::folder_bytes({in, bud}); }
    // The set tables each command opens, from a run over the sound set.
    std::map<CommandId, std::set<fs::path>> opened() {
        // Must run while every table is sound, since a refused open would break off the survey.
        // Paths are made canonical so that different spellings of one file compare equal.
        std::map<CommandId, std::set<fs::path>> out;
        for (const auto& c : commands) {
            WorkAreas wa;
            open_for_command(st, wa, c);
            out[c]; // a command that opens no table uses none
            for (int n = 0; n < area::count; ++n)
                if (auto t = wa.at(n))
                    out[c].insert(fs::weakly_canonical(t->file()));
        }
        return out;
    }
};

TEST_P(OpenDamaged, everyCommandUsingTheTableRefusesItNamingIt) {
    // Both are taken before the first table is spoiled. The sound bytes are read after opened()
    // has run, so they include whatever that pass left on disk.
    const auto uses = opened();
    const auto sound = sets();
    int refused = 0;
    for (const auto& [file, bytes] : sound) {
        if (file.extension() != ".dbf")
            continue;
        SCOPED_TRACE(file.filename().string());
        GetParam().spoil(file);
        // The baseline is the set with the damage in it; each command is compared with this, not
        // with the sound bytes.
        const auto damaged = sets();
        for (const auto& c : commands) {
            const bool uses_it = uses.at(c).count(fs::weakly_canonical(file)) > 0;
            WorkAreas wa;
            try {
                open_for_command(st, wa, c);
                // Reached only when nothing was thrown, so together with the catch it checks both
                // directions: a command that uses the table must refuse, and one that does not
                // must still open.
                EXPECT_FALSE(uses_it) << static_cast<int>(c) << " opened the damaged table";
            } catch (const DbfError& e) {
                EXPECT_TRUE(uses_it) << static_cast<int>(c) << ": " << e.what();
                EXPECT_EQ(e.file().filename(), file.filename()) << static_cast<int>(c) << ": " << e.what();
                // The name has to appear in the text as well as in file(), because the text is
                // what the user reads.
                EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos);
                EXPECT_NE(e.reason().find(GetParam().says), std::string::npos)
                    << static_cast<int>(c) << ": " << e.what();
                ++refused;
            }
            // Closed before the comparison, so that anything written on closing would show up too.
            wa.closeAll();
            EXPECT_EQ(sets(), damaged) << static_cast<int>(c) << " wrote to the set";
        }
        // Put the table back for the next one.
        std::error_code ec;
        // remove_all also copes with the folder that one damage leaves in the table's place, and
        // finding nothing there is no error.
        fs::remove_all(file, ec);
        fixture::write_file(file, bytes);
    }
    // Guards against an empty pass: if no table were found or no command used one, the loops would
    // check nothing and still succeed.
    EXPECT_GT(refused, 50);
}

// GoogleTest does not accept blanks in parameter names, so "empty file" runs as empty_file.
INSTANTIATE_TEST_SUITE_P(Damages, OpenDamaged, ::testing::ValuesIn(damages), [](const auto& info) {
    std::string n = info.param.what;
    for (char& c : n)
        if (c == ' ')
            c = '_';
    return n;
});

} // namespace
