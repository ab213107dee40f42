// The budget-set rewrites on a full disk: every write of the command may be
// the one that fails; the command is refused naming a table of the set (not
// one of the rewrite's own hidden files) with the system's reason, and the
// set is as it was.
#include "budgets/core/budpack.h"
#include "budgets/core/budutil.h"

#include "budgets/core/budset_fixture.h"
#include "datasets/replaceset.h"
#include "fixture/writefaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

using namespace tavo;
using tavo::fixture::BudSet;

namespace {

const std::set<std::string> kTables = {"abud.dbf", "bbud.dbf", "cbud.dbf", "dbud.dbf", "ebud.dbf"};

// Three budgets with rows in every child table, some marked deleted, budget 2
// deleted and budgets 1 and 3 marked for the utilities.
void fill(BudSet& s) {
    for (int b = 1; b <= 3; ++b) {
        s.budget(b, "Budget " + std::to_string(b));
        for (const char* t : {"bbud", "cbud", "dbud", "ebud"}) {
            s.row(t, b, "20240301", std::string(t) + std::to_string(b));
            s.row(t, b, "20240401", std::string(t) + std::to_string(b) + "x");
        }
    }
    for (const char* t : {"bbud", "cbud", "dbud", "ebud"})
        s.child(t).setDeleted(2, true);
    s.abud().setDeleted(2, true);
    s.abud().setStr(1, "budnum", "Y");
    s.abud().setStr(3, "budnum", "Y");
}

struct Command {
    const char* name;
    // Runs the command; throws DbfError, or returns its error text when it
    // reports failure by outcome (the editor's close); "" on success.
    std::function<std::string(BudSet&)> run;
};

// clang-format off
const Command commands[] = {
    {"close", [](BudSet& s) {
         CloseOutcome out = close_budget_set(s.st, s.wa, true);
         return out.status == CloseStatus::Failed ? out.error : std::string();
     }},
    {"copy_budgets", [](BudSet& s) { copy_bud(s.st, s.wa); return std::string(); }},
    {"add_year", [](BudSet& s) { add_year(s.st, s.wa); return std::string(); }},
};
// clang-format on

// Fails the n-th write of the command, for n = 1, 2, ... until the command
// runs to its end; each failure must name a table of the set with the
// system's reason and leave the set as it was. Returns the failures seen.
int failEveryWrite(const Command& command) {
    const std::string full = std::strerror(ENOSPC);
    int failures = 0;
    for (int n = 1; n < 300; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        BudSet s;
        fill(s);
        const auto before = s.bytes();
        std::string file, what;
        {
            fixture::FailingWrites disk(n);
            try {
                what = command.run(s);
                file = what.substr(0, what.find(':'));
            } catch (const DbfError& e) {
                what = e.what();
                file = e.file().string();
            }
            if (what.empty() && disk.calls < n)
                break; // ran to its end without reaching write n
        }
        if (what.empty())
            continue;
        ++failures;
        EXPECT_EQ(kTables.count(fs::path(file).filename().string()), 1u) << what;
        EXPECT_EQ(fs::path(file).parent_path(), s.folder) << what;
        EXPECT_NE(what.find(full), std::string::npos) << what;
        s.wa.closeAll();
        EXPECT_EQ(s.bytes(), before) << what;
        EXPECT_EQ(s.strayFiles(), 0) << what;
    }
    return failures;
}

class FullDiskRewrite : public ::testing::TestWithParam<Command> {};

TEST_P(FullDiskRewrite, RefusedNamingATableOfTheSet) { EXPECT_GT(failEveryWrite(GetParam()), 2); }

// As on a file system without hard links: the originals are kept by copies,
// whose writes can fail too.
TEST_P(FullDiskRewrite, WithCopiedKeptOriginalsRefusedNamingATableOfTheSet) {
    replace_keep_by_copy() = true;
    const int failures = failEveryWrite(GetParam());
    replace_keep_by_copy() = false;
    EXPECT_GT(failures, 2);
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDiskRewrite, ::testing::ValuesIn(commands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
