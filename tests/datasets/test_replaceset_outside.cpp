// Several tables of a set rewritten together while another program changes
// one of them: the copies are changed by record number, so they must be of
// the rows the program read, and no original that another program changed
// after it was copied is replaced. The other program is a process of its own
// (tests/tools/dbf_meddle).
#include "datasets/dbf.h"
#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"
#include "fixture/tempdir.h"
#include "outside_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// A set folder with three tables open in the program, staged together.
class OutsideSet : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"abud", "bbud", "cbud"}) {
            live[n] = fourRows(dir / (std::string(n) + ".dbf"));
            live[n]->setDeleted(3, true);
        }
        before = fixture::files_by_name(dir.path());
    }
    void TearDown() override {
        replace_step_hook() = nullptr;
        replace_rename_hook() = nullptr;
        replace_keep_by_copy() = false;
    }
    // Stages and packs every table, then commits.
    void packAll() {
        SetRewrite rw(dir.path());
        for (const char* n : {"abud", "bbud", "cbud"})
            rw.stage(n).pack();
        rw.commit();
    }

    TempDir dir;
    std::map<std::string, std::shared_ptr<Table>> live;
    std::map<std::string, std::string> before;
};

} // namespace

// The copy is changed by record number: it must be a copy of the rows the
// program holds.
TEST_F(OutsideSet, aTableChangedBeforeItIsStagedIsRefusedAndNothingIsReplaced) {
    const Meddling inPlaceSwap{"rows 1 and 2 swapped in place", {"1", "2", "inplace"}, "swap"};
    std::vector<Meddling> all(std::begin(kMeddlings), std::end(kMeddlings));
    all.push_back(inPlaceSwap);
    for (const Meddling& m : all) {
        SCOPED_TRACE(m.what);
        const fs::path bbud = dir / "bbud.dbf";
        meddleWith(m, bbud);
        auto want = before;
        want["bbud.dbf"] = fixture::read_file(bbud);
        try {
            packAll();
            ADD_FAILURE() << "the set was rewritten";
        } catch (const TableChangedError& e) {
            expectFirstLineNamesTheTable(e, "bbud");
        }
        EXPECT_EQ(fixture::files_by_name(dir.path()), want);
        // Put back for the next case.
        fixture::write_file(bbud, before["bbud.dbf"]);
        live["bbud"]->reload();
    }
}

// Another program changes bbud while the rewrite is under way, at each step
// of the replacement up to the rename of bbud itself: the rewrite is
// refused, every table is as it was but bbud, which is the other program's.
TEST_F(OutsideSet, aTableChangedWhileTheRewriteIsUnderWayIsNotReplaced) {
    struct Moment {
        const char* what;
        bool byCopy;
        std::function<void(std::function<void()>)> arm;
    };
    const Moment moments[] = {
        {"when abud is kept", false,
         [](std::function<void()> f) {
             replace_step_hook() = [f](ReplaceStep s, const fs::path& p) {
                 if (s == ReplaceStep::Kept && p.filename() == "abud.dbf")
                     f();
             };
         }},
        {"when bbud is kept", false,
         [](std::function<void()> f) {
             replace_step_hook() = [f](ReplaceStep s, const fs::path& p) {
                 if (s == ReplaceStep::Kept && p.filename() == "bbud.dbf")
                     f();
             };
         }},
        {"when bbud is kept by a copy", true,
         [](std::function<void()> f) {
             replace_step_hook() = [f](ReplaceStep s, const fs::path& p) {
                 if (s == ReplaceStep::Kept && p.filename() == "bbud.dbf")
                     f();
             };
         }},
        {"when the journal is written", false,
         [](std::function<void()> f) {
             replace_step_hook() = [f](ReplaceStep s, const fs::path&) {
                 if (s == ReplaceStep::Journaled)
                     f();
             };
         }},
        {"after abud was renamed into place", false,
         [](std::function<void()> f) {
             replace_step_hook() = [f](ReplaceStep s, const fs::path& p) {
                 if (s == ReplaceStep::Renamed && p.filename() == "abud.dbf")
                     f();
             };
         }},
        {"just before bbud is renamed into place", false,
         [](std::function<void()> f) {
             replace_rename_hook() = [f](const fs::path&, const fs::path& final) {
                 if (final.filename() == "bbud.dbf")
                     f();
                 return 0;
             };
         }},
    };
    for (const Moment& at : moments) {
        for (const Meddling& m : kMeddlings) {
            SCOPED_TRACE(std::string(at.what) + ": " + m.what);
            const fs::path bbud = dir / "bbud.dbf";
            std::string theirs;
            replace_keep_by_copy() = at.byCopy;
            at.arm([&] {
                meddleWith(m, bbud);
                theirs = fixture::read_file(bbud);
            });
            try {
                packAll();
                ADD_FAILURE() << "the set was rewritten";
            } catch (const TableChangedError& e) {
                expectFirstLineNamesTheTable(e, "bbud");
            }
            TearDown();
            ASSERT_FALSE(theirs.empty());
            auto want = before;
            want["bbud.dbf"] = theirs;
            EXPECT_EQ(fixture::files_by_name(dir.path()), want);
            fixture::write_file(bbud, before["bbud.dbf"]);
            for (auto& [n, t] : live)
                t->reload();
        }
    }
}

TEST_F(OutsideSet, anUnchangedSetIsRewrittenAsBefore) {
    packAll();
    for (const char* n : {"abud", "bbud", "cbud"}) {
        EXPECT_EQ(live[n]->recCount(), 3);
        EXPECT_EQ(live[n]->str(3, "name"), "row4");
    }
    EXPECT_EQ(fixture::files_by_name(dir.path()).size(), 3u);
}
