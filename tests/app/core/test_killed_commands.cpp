// Save As, Create New, Combine and Import killed part way: Open never lists
// a set that is not whole, and after the next start nothing of the killed
// command is left in the set trees, while every set there opens.
#include "app/core/combine.h"
#include "app/core/import5.h"
#include "app/core/setops.h"
#include "app/core/startup.h"
#include "core/folderlock.h"
#include "datasets/dbf.h"
#include "datasets/replaceset.h"
#include "fixture/killpoints.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

class KilledCommands : public apptest::SampleTrees {
protected:
    void SetUp() override {
        SampleTrees::SetUp();
        st.input_set_name = (inTree() / "farm1").string() + "/";
        st.budget_set_name = (budTree() / "farm1").string() + "/";
        fs::create_directories(tmp / "pristine");
        fs::copy(tmp / "home", tmp / "pristine", fs::copy_options::recursive);
    }

    void reset() {
        fs::remove_all(tmp / "home");
        fs::create_directories(tmp / "home");
        fs::copy(tmp / "pristine", tmp / "home", fs::copy_options::recursive);
    }

    // Runs `command` in a child that dies at event `killAt` (every write of a
    // table or copy, every rename and every step of the replacement); 0
    // runs it whole and returns the number of events it had.
    int run_child(const std::function<void(AppState&)>& command, int killAt) {
        const fs::path count = tmp / "events";
        pid_t pid = ::fork();
        if (pid == 0) {
            fixture::die_at_event(killAt);
            AppState child = st;
            try {
                command(child);
            } catch (...) {
                ::_exit(4);
            }
            std::ofstream(count) << fixture::events_counted();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 9)
            return -1;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        int n = 0;
        std::ifstream(count) >> n;
        return n;
    }

    // A listed set holds every table of its kind, and each opens.
    void expect_listed_sets_whole() {
        for (auto [tree, kind] : {std::pair{inTree(), SetKind::Input}, std::pair{budTree(), SetKind::Budget}})
            for (const std::string& name : list_set_folders(tree)) {
                SCOPED_TRACE(name);
                for (const std::string& t : create_order(kind)) {
                    const fs::path f = Table::resolve(tree / name / (t + ".dbf"));
                    ASSERT_TRUE(fs::is_regular_file(f)) << f;
                    EXPECT_NO_THROW(Table::open(f)) << f;
                }
            }
    }

    // Names in the trees and their sets that no user put there: hidden
    // files or folders, and Combine's work copies.
    std::vector<std::string> litter() {
        std::vector<std::string> found;
        for (const fs::path& tree : {inTree(), budTree()})
            for (auto& e : fs::recursive_directory_iterator(tree)) {
                const std::string n = e.path().filename().string();
                // The lock file of the set this process holds open is
                // the open set's, not the killed command's.
                if (n == FolderLock::fileName && FolderLock::held(e.path().parent_path()))
                    continue;
                if (n[0] == '.' || n.rfind("new_", 0) == 0 || n.find(".part") != std::string::npos ||
                    n.find("tmp~") != std::string::npos)
                    found.push_back(fs::relative(e.path(), tree.parent_path()).string());
            }
        return found;
    }
};

struct Command {
    const char* name;
    std::function<void(AppState&)> run;
};

} // namespace

TEST_F(KilledCommands, NothingHalfMadeIsListedAndTheNextStartLeavesNoLitter) {
    const Command commands[] = {
        {"Save As to a new name", [](AppState& s) { save_set_as(s, SetKind::Input, "c:\\", "copy"); }},
        {"Save As over another set", [](AppState& s) { save_set_as(s, SetKind::Budget, "c:\\", "farm2"); }},
        {"Create New", [](AppState& s) { create_set(s, SetKind::Budget, "fresh"); }},
        {"Combine to a new name",
         [](AppState& s) { combine_sets(combine_plan(s.budgetTreeOn("c:\\"), "farm1", "farm2", "both")); }},
        {"Combine into a set",
         [](AppState& s) { combine_sets(combine_plan(s.budgetTreeOn("c:\\"), "farm1", "farm2", "farm2")); }},
        {"Import to a new name", [](AppState& s) { import_set(s, SetKind::Input, "farm1", "imp", nullptr); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        reset();
        const int events = run_child(c.run, 0);
        ASSERT_GT(events, 3);
        // A dozen kills spread over the command, and the last steps all.
        std::vector<int> at;
        const int stride = std::max(1, events / 12);
        for (int n = 1; n <= events; n += stride)
            at.push_back(n);
        for (int n = std::max(1, events - 4); n <= events; ++n)
            at.push_back(n);
        for (int n : at) {
            SCOPED_TRACE("killed at event " + std::to_string(n) + " of " + std::to_string(events));
            reset();
            ASSERT_EQ(run_child(c.run, n), -1);
            // Open lists no set that is not whole, even before the sweep.
            expect_listed_sets_whole();
            AppState next;
            ASSERT_NO_THROW(tavow_start(next, drives));
            EXPECT_EQ(litter(), std::vector<std::string>{});
            expect_listed_sets_whole();
        }
    }
}

// Killed part way into an existing set, the next open of that set (without
// a new start) finishes or undoes it and removes its temporaries.
TEST_F(KilledCommands, OpeningTheTargetSetRemovesWhatTheKilledCommandLeftInIt) {
    const fs::path farm2 = budTree() / "farm2";
    const Command commands[] = {
        {"Save As over another set", [](AppState& s) { save_set_as(s, SetKind::Budget, "c:\\", "farm2"); }},
        {"Combine into a set",
         [](AppState& s) { combine_sets(combine_plan(s.budgetTreeOn("c:\\"), "farm1", "farm2", "farm2")); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        reset();
        const int events = run_child(c.run, 0);
        ASSERT_GT(events, 3);
        int killsWithLitter = 0;
        for (int n = 1; n <= events; n += std::max(1, events / 30)) {
            SCOPED_TRACE(n);
            reset();
            ASSERT_EQ(run_child(c.run, n), -1);
            if (!litter().empty())
                ++killsWithLitter;
            AppState s = st;
            open_picked(s, SetKind::Budget, budTree(), "farm2");
            // Combine also held the set it only read, farm1, whose lock file
            // the kill left there (holding nothing): the next open of farm1
            // takes it away.
            std::vector<std::string> left = litter();
            std::erase(left, "bud_data/farm1/.tavo.lock");
            EXPECT_EQ(left, std::vector<std::string>{});
            AppState s1 = st;
            open_picked(s1, SetKind::Budget, budTree(), "farm1");
            s1 = AppState{};
            EXPECT_EQ(litter(), std::vector<std::string>{});
            for (const char* t : {"abud", "bbud", "cbud", "dbud", "ebud"})
                EXPECT_NO_THROW(Table::open(farm2 / (std::string(t) + ".dbf")));
        }
        EXPECT_GT(killsWithLitter, 0);
    }
}
