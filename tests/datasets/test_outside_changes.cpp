// A table that another program changed on disk after the program read it:
// every kind of write into it is refused with a message that names the
// table, and the other program's file stays as that program left it. The
// other program is a process of its own (tests/tools/dbf_meddle), started
// at the moment under test.
#include "datasets/dbf.h"
#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"
#include "fixture/records.h"
#include "fixture/tempdir.h"
#include "outside_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// The message's first line names the table and no path; the path follows.
void expectNamesTheTable(const TableChangedError& e, const std::string& table) {
    expectFirstLineNamesTheTable(e, table);
    const std::string text = e.what();
    EXPECT_NE(text.find(e.file().string()), std::string::npos) << text;
    EXPECT_EQ(e.table(), table);
}

// Every way the store writes into a table.
struct Write {
    const char* what;
    std::function<void(Table&)> run;
};
const std::vector<Write>& writes() {
    // clang-format off
    static const std::vector<Write> w = {
        {"setStr", [](Table& t) { t.setStr(3, "name", "mine"); }},
        {"setNum", [](Table& t) { t.setNum(1, "qty", 9); }},
        {"setNums", [](Table& t) { t.setNums("qty", {{1, 7}, {3, 8}}); }},
        {"setDeleted", [](Table& t) { t.setDeleted(1, true); }},
        {"appendBlank", [](Table& t) { t.appendBlank(); }},
        {"pack", [](Table& t) { t.pack(); }},
        {"sort", [](Table& t) { t.sort([](const Table& tb, int r) { return std::to_string(9 - r); }); }},
        {"addFields", [](Table& t) { t.addFields({{"extra", 'C', 3, 0}}); }},
        {"replaceRecords",
         [](Table& t) { t.replaceRecords({"name"}, 2, [](int r, std::vector<std::string>& v) { v[0] = "r" + std::to_string(r); }); }},
    };
    // clang-format on
    return w;
}

} // namespace

TEST(OutsideChange, everyWriteIntoAChangedTableIsRefusedAndLeavesTheOtherProgramsFile) {
    for (const Meddling& m : kMeddlings) {
        for (bool inCommand : {false, true}) {
            for (const Write& w : writes()) {
                SCOPED_TRACE(std::string(m.what) + ", " + w.what + (inCommand ? ", in a command" : ""));
                TempDir dir;
                const fs::path file = dir / "labor.dbf";
                auto t = fourRows(file);
                meddleWith(m, file);
                const std::string theirs = fixture::read_file(file);
                std::optional<Table::Command> command;
                if (inCommand)
                    command.emplace();
                try {
                    w.run(*t);
                    ADD_FAILURE() << "the write went through";
                } catch (const TableChangedError& e) {
                    expectNamesTheTable(e, "labor");
                }
                command.reset();
                EXPECT_EQ(fixture::read_file(file), theirs);
                EXPECT_EQ(fixture::files_by_name(dir.path()).size(), 1u); // no temporary left
                // Read again, the table is the other program's, and takes writes.
                t->reload();
                t->setStr(1, "name", "again");
                EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
            }
        }
    }
}

// Within one command the file is checked once; a file that another program
// renames into place after that check must not take the command's writes
// into the file it replaced (which is gone with them).
TEST(OutsideChange, aRenameAfterTheCommandsCheckIsCaughtAtTheNextWrite) {
    TempDir dir;
    const fs::path file = dir / "opinputs.dbf";
    auto t = fourRows(file);
    Table::Command command;
    t->setNum(1, "qty", 11); // the command's check
    t->setNum(2, "qty", 12);
    ASSERT_EQ(fixture::meddle({"swap", file.string(), "3", "4", "rename"}), 0);
    const std::string theirs = fixture::read_file(file);
    EXPECT_THROW(t->setNum(3, "qty", 13), TableChangedError);
    EXPECT_THROW(t->setNums("qty", {{1, 1}, {4, 4}}), TableChangedError);
    EXPECT_THROW(t->appendBlank(), TableChangedError);
    EXPECT_EQ(fixture::read_file(file), theirs);
    // An open in the same command sees the new file, not the old one.
    auto again = Table::open(file);
    EXPECT_EQ(again->str(3, "name"), "row4");
    EXPECT_EQ(again->num(1, "qty"), 11); // the write before the rename
}

// The moment between the check of a rewrite and its replacement: another
// program's file renamed (or written) into place then is not replaced by the
// rewrite built from the old one.
TEST(OutsideChange, aRewriteDoesNotReplaceAFileChangedJustBeforeItsReplacement) {
    for (const Meddling& m : kMeddlings) {
        SCOPED_TRACE(m.what);
        TempDir dir;
        const fs::path file = dir / "bbud.dbf";
        auto t = fourRows(file);
        t->setDeleted(2, true);
        std::string theirs;
        Table::beforeReplaceHook() = [&](const fs::path&) {
            meddleWith(m, file);
            theirs = fixture::read_file(file);
        };
        try {
            t->pack();
            ADD_FAILURE() << "the pack replaced the other program's file";
        } catch (const TableChangedError& e) {
            expectNamesTheTable(e, "bbud");
        }
        Table::beforeReplaceHook() = nullptr;
        EXPECT_EQ(fixture::read_file(file), theirs);
        EXPECT_EQ(fixture::files_by_name(dir.path()).size(), 1u);
    }
}

// The table's own writes in a command are not taken for another program's:
// a rewrite after them goes through.
TEST(OutsideChange, theTablesOwnWritesInACommandDoNotStopItsRewrite) {
    TempDir dir;
    const fs::path file = dir / "abud.dbf";
    auto t = fourRows(file);
    {
        Table::Command command;
        t->setStr(1, "name", "first");
        t->appendBlank();
        t->setDeleted(2, true);
        t->pack();
        t->setStr(1, "name", "then");
    }
    EXPECT_EQ(t->recCount(), 4);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    EXPECT_EQ(Table::open(file)->str(1, "name"), "then");
}
