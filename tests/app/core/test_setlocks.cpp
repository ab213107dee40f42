// A set that another program holds (another installation on a shared
// drive): Open refuses it by name, and Create New, Save As, Combine, Import
// and Delete leave it untouched; while this program has a set open it
// holds the set's folder, and lets go when the set closes.
#include "app/core/combine.h"
#include "app/core/delsets.h"
#include "app/core/import5.h"
#include "app/core/setops.h"

#include "core/folderlock.h"
#include "datasets/setlock.h"
#include "fixture/child.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

class SetLocks : public apptest::SampleTrees {
protected:
    // Another program holding `folder` until the test ends it.
    std::unique_ptr<fixture::Child> other_holding(const fs::path& folder) {
        auto c = std::make_unique<fixture::Child>([folder](const fixture::Child::Pause& pause) {
            auto l = hold_folder(folder);
            pause();
            return 0;
        });
        EXPECT_TRUE(c->paused());
        return c;
    }
};

} // namespace

TEST_F(SetLocks, OpenRefusesASetAnotherProgramHoldsByName) {
    auto other = other_holding(budTree() / "farm2");
    try {
        open_picked(st, SetKind::Budget, budTree(), "farm2");
        FAIL() << "expected SetInUse";
    } catch (const SetInUse& e) {
        EXPECT_EQ(e.setName(), "farm2");
        EXPECT_EQ(e.holder().pid, other->pid());
        const std::string text = set_in_use_text("budget data set", e.setName(), e.holder());
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  "The budget data set \"farm2\" is in use by another program.");
    }
    EXPECT_FALSE(st.budgetOpen());
    EXPECT_EQ(st.budget_lock, nullptr);
    // Another set opens.
    open_picked(st, SetKind::Budget, budTree(), "farm1");
    EXPECT_TRUE(st.budgetOpen());
    EXPECT_TRUE(FolderLock::held(budTree() / "farm1"));

    other->kill();
    open_picked(st, SetKind::Budget, budTree(), "farm2");
    EXPECT_TRUE(st.budgetOpen());
    EXPECT_TRUE(FolderLock::held(budTree() / "farm2"));
    EXPECT_FALSE(FolderLock::held(budTree() / "farm1"));
}

TEST_F(SetLocks, NoCommandWritesIntoASetAnotherProgramHolds) {
    open_picked(st, SetKind::Budget, budTree(), "farm1");
    open_picked(st, SetKind::Input, inTree(), "farm1");
    close_sets(st); // nothing of this process held when the other program starts
    auto other = other_holding(budTree() / "farm2");
    open_picked(st, SetKind::Budget, budTree(), "farm1");
    const auto before = fixture::folder_bytes({budTree() / "farm2"});
    const AppState was = st;

    EXPECT_THROW(save_set_as(st, SetKind::Budget, "c:\\", "farm2"), SetInUse);
    EXPECT_THROW(create_set(st, SetKind::Budget, "farm2"), SetInUse);
    EXPECT_EQ(st.budget_set_name, was.budget_set_name);
    EXPECT_EQ(st.budget_lock, was.budget_lock);
    EXPECT_THROW(combine_sets(combine_plan(budTree(), "farm1", "farm1", "farm2")), SetInUse);
    EXPECT_THROW(combine_sets(combine_plan(budTree(), "farm2", "farm1", "both")), SetInUse);
    EXPECT_FALSE(fs::exists(budTree() / "both"));
    EXPECT_THROW(import_set(st, SetKind::Budget, "farm1", "farm2", nullptr), SetInUse);
    const DeleteResult del = delete_sets(budTree(), {"farm2"}, trash_dir(st));
    EXPECT_TRUE(del.deleted.empty());
    ASSERT_EQ(del.failed.size(), 1u);
    EXPECT_EQ(del.failed[0].substr(0, del.failed[0].find('\n')),
              "The data set \"farm2\" is in use by another program.");

    EXPECT_EQ(fixture::folder_bytes({budTree() / "farm2"}), before);
}

TEST_F(SetLocks, TheOpenSetIsHeldUntilItClosesAndTheLockFollowsSaveAs) {
    open_picked(st, SetKind::Input, inTree(), "farm1");
    EXPECT_TRUE(FolderLock::held(inTree() / "farm1"));
    save_set_as(st, SetKind::Input, "c:\\", "copy");
    EXPECT_TRUE(FolderLock::held(inTree() / "copy"));
    EXPECT_FALSE(FolderLock::held(inTree() / "farm1"));
    create_set(st, SetKind::Input, "fresh");
    EXPECT_TRUE(FolderLock::held(inTree() / "fresh"));
    EXPECT_FALSE(FolderLock::held(inTree() / "copy"));
    // The copy, no longer open, holds its tables alone: no lock file
    // travelled with them, and none stayed.
    int tables = 0;
    for (auto& e : fs::directory_iterator(inTree() / "copy")) {
        EXPECT_EQ(e.path().extension(), ".dbf") << e.path();
        ++tables;
    }
    EXPECT_EQ(tables, 11);

    open_picked(st, SetKind::Budget, budTree(), "farm1");
    close_set(st, SetKind::Budget);
    EXPECT_FALSE(st.budgetOpen());
    EXPECT_FALSE(FolderLock::held(budTree() / "farm1"));
    EXPECT_FALSE(fs::exists(budTree() / "farm1" / FolderLock::fileName));
    EXPECT_TRUE(FolderLock::held(inTree() / "fresh"));
    close_sets(st);
    EXPECT_FALSE(FolderLock::held(inTree() / "fresh"));
    EXPECT_FALSE(fs::exists(inTree() / "fresh" / FolderLock::fileName));

    // The combined set is the open budget set, and held.
    combine_sets(combine_plan(budTree(), "farm1", "farm2", "both"));
    combine_open_result(st, combine_plan(budTree(), "farm1", "farm2", "both"), "both");
    EXPECT_TRUE(FolderLock::held(budTree() / "both"));
    EXPECT_FALSE(FolderLock::held(budTree() / "farm1"));
    EXPECT_FALSE(FolderLock::held(budTree() / "farm2"));
}

TEST_F(SetLocks, DeleteRemovesTheWholeFolderOfASetThisProgramClosed) {
    open_picked(st, SetKind::Budget, budTree(), "farm2");
    close_set(st, SetKind::Budget);
    const DeleteResult del = delete_sets(budTree(), {"farm2"}, trash_dir(st));
    EXPECT_EQ(del.deleted, std::vector<std::string>{"farm2"});
    EXPECT_FALSE(fs::exists(budTree() / "farm2"));
    // In the trash the set holds its tables alone.
    for (auto& e : fs::directory_iterator(trash_dir(st) / "files" / "farm2"))
        EXPECT_EQ(e.path().extension(), ".dbf") << e.path();
}
