// Two programs on one set: a rewrite of two tables in one process, stopped
// at each of its steps, while a second process opens the set (which runs
// the crash recovery). The second process changes nothing while the first
// one lives; the first one's commit stands; and a first process killed at
// that step is put right whole by the next process to open the set, only
// once it has ended.
#include "datasets/replaceset.h"

#include "core/folderlock.h"
#include "datasets/setlock.h"
#include "datasets/workareas.h"
#include "fixture/child.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

const char* const kTables[2] = {"abud", "bbud"};

// The rows of a one-field table, in order.
std::vector<std::string> rows_of(const fs::path& file) {
    auto t = Table::open(file);
    std::vector<std::string> out;
    for (int r = 1; r <= t->recCount(); ++r)
        out.push_back(t->str(r, "name"));
    return out;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> n;
    for (auto& e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

class TwoPrograms : public ::testing::Test {
protected:
    fixture::TempDir tmp;
    fs::path set = tmp / "farm";

    void SetUp() override { reset(); }

    // abud and bbud with three old rows each.
    void reset() {
        fs::remove_all(set);
        fs::create_directories(set);
        for (const char* t : kTables) {
            auto tb = Table::create(set / (std::string(t) + ".dbf"), {{"name", 'C', 12, 0}});
            for (int r = 1; r <= 3; ++r)
                tb->setStr(tb->appendBlank(), "name", "old " + std::string(t) + std::to_string(r));
        }
    }

    // "old" or "new" when both tables hold their old rows or both their
    // new ones; what was found otherwise.
    std::string side() {
        std::string a, all;
        for (const char* t : kTables) {
            const auto rows = rows_of(set / (std::string(t) + ".dbf"));
            const std::string s = rows.size() == 3 && rows[0].rfind("old ", 0) == 0   ? "old"
                                  : rows.size() == 4 && rows[0].rfind("new ", 0) == 0 ? "new"
                                                                                      : "neither";
            all += std::string(t) + "=" + s + " ";
            if (a.empty())
                a = s;
            else if (a != s)
                a = "mixed";
        }
        return a == "mixed" || a == "neither" ? all : a;
    }

    // The first program: rewrites both tables (every row new, one row more)
    // and stops at the `at`-th step of the replacement, and again at the
    // `again`-th when that is given.
    fixture::Child rewrite(int at, int again = 0) {
        return fixture::Child([this, at, again](const fixture::Child::Pause& pause) {
            int steps = 0;
            replace_step_hook() = [&](ReplaceStep, const fs::path&) {
                ++steps;
                if (steps == at || steps == again)
                    pause();
            };
            SetRewrite rw(set);
            for (const char* t : kTables) {
                Table& c = rw.stage(t);
                for (int r = 1; r <= c.recCount(); ++r)
                    c.setStr(r, "name", "new " + std::string(t) + std::to_string(r));
                c.setStr(c.appendBlank(), "name", "new " + std::string(t) + "4");
            }
            rw.commit();
            return 0;
        });
    }

    // A second program opening the set, as every command does, in a
    // process of its own: 0 when every table opened.
    int open_set() {
        return fixture::run_in_child([this] {
            WorkAreas wa;
            wa.open(area::abud, set / "abud.dbf");
            wa.open(area::bbud, set / "bbud.dbf");
            return 0;
        });
    }
};

// Kept abud, kept bbud, the journal, renamed abud, renamed bbud (the first
// reproduction: just after the last rename), committed.
constexpr int kSteps = 6;

} // namespace

TEST_F(TwoPrograms, AnOpenDuringARewriteChangesNothingAndTheRewriteStands) {
    for (int at = 1; at <= kSteps; ++at) {
        SCOPED_TRACE("first program stopped at step " + std::to_string(at));
        reset();
        fixture::Child first = rewrite(at);
        ASSERT_TRUE(first.paused());
        const auto during = fixture::folder_bytes({set});
        // The lock file names the first program.
        EXPECT_EQ(FolderLock::holderOf(set).pid, first.pid());
        EXPECT_EQ(open_set(), 0);
        EXPECT_EQ(fixture::folder_bytes({set}), during);
        first.resume();
        EXPECT_EQ(first.wait(), 0);
        EXPECT_EQ(side(), "new");
        EXPECT_EQ(names_in(set), (std::vector<std::string>{"abud.dbf", "bbud.dbf"}));
    }
}

TEST_F(TwoPrograms, AKilledRewriteIsPutRightWholeOnlyOnceItsProgramHasEnded) {
    for (int at = 1; at <= kSteps; ++at) {
        SCOPED_TRACE("first program killed at step " + std::to_string(at));
        reset();
        fixture::Child first = rewrite(at);
        ASSERT_TRUE(first.paused());
        const auto during = fixture::folder_bytes({set});
        EXPECT_EQ(open_set(), 0);
        EXPECT_EQ(fixture::folder_bytes({set}), during);
        first.kill();
        EXPECT_EQ(open_set(), 0);
        // Only the commit (the last step) decides for the new tables.
        EXPECT_EQ(side(), at < kSteps ? "old" : "new");
        // Nothing of the killed rewrite is left, its lock file included.
        EXPECT_EQ(names_in(set), (std::vector<std::string>{"abud.dbf", "bbud.dbf"}));
    }
}

// The second reproduction: a second program opens the set between the
// first one's kept copies and its journal; the first is then killed after
// its first rename.
TEST_F(TwoPrograms, AnOpenBetweenTheKeptCopiesAndTheJournalLosesNoOriginal) {
    fixture::Child first = rewrite(2, 4);
    ASSERT_TRUE(first.paused()); // both originals kept, no journal yet
    EXPECT_EQ(open_set(), 0);
    first.resume();
    ASSERT_TRUE(first.paused()); // abud renamed, bbud not
    first.kill();
    EXPECT_EQ(open_set(), 0);
    EXPECT_EQ(side(), "old");
}

// A program that does not take the lock (one of an earlier version, or on a
// file system whose locks do not reach the other program) is protected by
// the process named in the journal and the kept copies. Here the second
// "program" shares the first one's lock, as a child made by fork does.
TEST_F(TwoPrograms, WhatALiveProcessOfThisComputerMadeIsLeftAloneEvenUnderTheLock) {
    for (int at : {2, 4}) {
        SCOPED_TRACE("stopped at step " + std::to_string(at));
        reset();
        auto held = hold_folder(set);
        ASSERT_NE(held, nullptr);
        fixture::Child first = rewrite(at);
        ASSERT_TRUE(first.paused());
        const auto during = fixture::folder_bytes({set});
        // The journal and the kept copies name the first program.
        const std::string tag = "." + std::to_string(first.pid()) + "-";
        int kept = 0;
        for (const auto& [path, bytes] : during) {
            const std::string n = path.filename().string();
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".old") == 0) {
                ++kept;
                EXPECT_NE(n.find(tag), std::string::npos) << n;
            }
        }
        EXPECT_EQ(kept, 2);
        if (at == 4) {
            const std::string journal = fixture::read_file(set / ".replace.journal");
            EXPECT_NE(journal.find("owner\t" + ProcessStamp::self().host + "\t" +
                                   std::to_string(first.pid())),
                      std::string::npos)
                << journal;
        }
        EXPECT_FALSE(recover_replaced(set));
        EXPECT_EQ(fixture::folder_bytes({set}), during);
        first.kill();
        EXPECT_TRUE(recover_replaced(set));
        EXPECT_EQ(side(), "old");
    }
}

// A set that another program holds is refused to a rewrite, by name and
// holder, before anything is written.
TEST_F(TwoPrograms, ARewriteOfASetAnotherProgramHoldsIsRefused) {
    fixture::Child other([this](const fixture::Child::Pause& pause) {
        auto l = hold_folder(set);
        pause();
        return 0;
    });
    ASSERT_TRUE(other.paused());
    const auto before = fixture::folder_bytes({set});
    try {
        SetRewrite rw(set);
        FAIL() << "expected SetInUse";
    } catch (const SetInUse& e) {
        EXPECT_EQ(e.holder().pid, other.pid());
        EXPECT_EQ(e.setName(), "farm");
        const std::string text = e.what();
        EXPECT_EQ(text.substr(0, text.find('\n')), "The data set \"farm\" is in use by another program.");
        EXPECT_EQ(text.find(set.string()), std::string::npos) << text;
    }
    const fs::path staged = staging_name(set / "abud.dbf");
    fs::copy_file(set / "abud.dbf", staged);
    EXPECT_THROW(replace_together({{staged, set / "abud.dbf"}}), SetInUse);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(fixture::folder_bytes({set}), before);
    other.resume();
    EXPECT_EQ(other.wait(), 0);
}
