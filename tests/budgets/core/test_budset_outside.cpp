// The rewrites of several budget tables (the editor's close, Copy Budgets,
// Increase Dates One Year, Renumber) while another program changes bbud:
// before the command copies it, or while the replacement is under way up to
// the rename of bbud itself. The command is refused with a message naming
// bbud, the other program's bbud stays, and the other four tables are as
// they were. The other program is a process of its own
// (tests/tools/dbf_meddle).
#include "budgets/core/budcore.h"
#include "budgets/core/budpack.h"
#include "budgets/core/budutil.h"
#include "budgets/core/budset_fixture.h"
#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tavo;
using tavo::fixture::BudSet;

namespace {

// Five budgets with a dated row in every child table each, and four more
// operations of budget 1.
void five_budgets(BudSet& s) {
    for (int i = 1; i <= 5; ++i) {
        s.budget(i, "Budget " + std::to_string(i));
        for (const char* t : {"bbud", "cbud", "dbud", "ebud"})
            s.row(t, i, "20240301", "b" + std::to_string(i));
    }
    for (int k = 0; k < 4; ++k)
        s.row("bbud", 1, "20240401", "more");
}

struct Command {
    const char* what;
    bool readsFirst; // opens the tables itself, so a change before it is read
    std::function<void(BudSet&)> prepare;
    std::function<std::string(BudSet&)> run; // the refusal's message, "" when none
};

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const TableChangedError& e) {
        return e.what();
    }
    return {};
}

const std::vector<Command>& commands() {
    static const std::vector<Command> c = {
        {"the editor's close after a budget was deleted", false,
         [](BudSet& s) {
             BudgetTables t = BudgetTables::from(s.wa);
             delete_budget(t, 2);
         },
         [](BudSet& s) {
             CloseOutcome out = close_budget_set(s.st, s.wa, true);
             EXPECT_EQ(out.status, CloseStatus::Failed);
             EXPECT_TRUE(out.outside);
             return out.error;
         }},
        {"Copy Budgets", false, [](BudSet& s) { s.abud().setStr(2, "budnum", "Y"); },
         [](BudSet& s) { return message_of([&] { copy_bud(s.st, s.wa); }); }},
        {"Increase Dates One Year", false, [](BudSet& s) { s.abud().setStr(2, "budnum", "Y"); },
         [](BudSet& s) { return message_of([&] { add_year(s.st, s.wa); }); }},
        {"Renumber Budgets", true,
         [](BudSet& s) {
             for (int r = 1; r <= 5; ++r)
                 s.abud().setStr(r, "budnum", *budkey(r == 1 ? 2 : r == 2 ? 1 : r));
         },
         [](BudSet& s) { return message_of([&] { renum(s.st, s.wa); }); }},
    };
    return c;
}

const std::vector<std::vector<std::string>> kMeddlings = {
    {"cut", "", "2", "inplace"},
    {"cut", "", "2", "rename"},
    {"swap", "", "1", "2", "rename"},
    {"swap", "", "1", "2", "inplace"},
};

void meddle_bbud(BudSet& s, std::vector<std::string> args) {
    args[1] = (s.folder / "bbud.dbf").string();
    ASSERT_EQ(fixture::meddle(args), 0);
}

void expect_refused(BudSet& s, const std::string& msg, const std::map<std::string, std::string>& before,
                    const std::string& theirs) {
    const std::string first = msg.substr(0, msg.find('\n'));
    EXPECT_EQ(first.rfind("Another program changed the table bbud", 0), 0u) << msg;
    EXPECT_EQ(first.find('/'), std::string::npos) << msg;
    auto want = before;
    want["bbud"] = theirs;
    EXPECT_EQ(s.bytes(), want);
    EXPECT_EQ(s.strayFiles(), 0);
}

using Bytes = std::map<std::string, std::string>;

// Runs `check` for every command (but those that read the tables first,
// unless `withReadsFirst`) and every change of bbud, each on a set of five
// budgets of its own made ready for the command; `before` holds the set's
// tables as they are then.
void for_each_case(bool withReadsFirst,
                   const std::function<void(const Command& c, const std::vector<std::string>& meddling,
                                            BudSet& s, const Bytes& before)>& check) {
    for (const Command& c : commands()) {
        if (c.readsFirst && !withReadsFirst)
            continue;
        for (const auto& m : kMeddlings) {
            SCOPED_TRACE(std::string(c.what) + ": " + m[0] + " " + m.back());
            BudSet s;
            five_budgets(s);
            c.prepare(s);
            check(c, m, s, s.bytes());
        }
    }
}

} // namespace

TEST(BudsetOutside, aBbudChangedBeforeTheCommandCopiesItRefusesTheCommand) {
    for_each_case(false,
                  [](const Command& c, const std::vector<std::string>& m, BudSet& s, const Bytes& before) {
                      meddle_bbud(s, m);
                      const std::string theirs = s.bytes()["bbud"];
                      expect_refused(s, c.run(s), before, theirs);
                  });
}

TEST(BudsetOutside, aBbudChangedWhileItIsBeingReplacedIsKept) {
    for_each_case(true,
                  [](const Command& c, const std::vector<std::string>& m, BudSet& s, const Bytes& before) {
                      std::string theirs;
                      replace_rename_hook() = [&](const fs::path&, const fs::path& final) {
                          if (final.filename() == "bbud.dbf" && theirs.empty()) {
                              meddle_bbud(s, m);
                              theirs = s.bytes()["bbud"];
                          }
                          return 0;
                      };
                      const std::string msg = c.run(s);
                      replace_rename_hook() = nullptr;
                      ASSERT_FALSE(theirs.empty()) << "bbud was not replaced";
                      expect_refused(s, msg, before, theirs);
                  });
}

// Nothing changed behind its back, the close packs and renumbers as before.
TEST(BudsetOutside, theCloseOfAnUnchangedSetStillPacks) {
    BudSet s;
    five_budgets(s);
    commands()[0].prepare(s);
    CloseOutcome out = close_budget_set(s.st, s.wa, true);
    EXPECT_EQ(out.status, CloseStatus::Renumbered) << out.error;
    EXPECT_FALSE(out.outside);
    EXPECT_EQ(s.abud().recCount(), 4);
    EXPECT_EQ(s.bbud().recCount(), 8);
}
