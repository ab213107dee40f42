// Combine of budget data sets: which set grows, the offset of budget keys
// and durable budget links, and that a failure changes no set.
#include "app/core/combine.h"
#include "core/folderlock.h"

#include "app/core/startup.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/install.h"
#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        // The lock file of a set this process holds open is no file of the set.
        if (e.path().filename() == FolderLock::fileName && FolderLock::held(e.path().parent_path()))
            continue;
        names.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char* kTables[] = {"abud", "bbud", "cbud", "dbud", "ebud"};

// One durable budget link of a budget: key of the charging budget and the
// stored link text.
struct Link {
    // Keys are four characters, right-justified, as in "   1". Both texts are stored just as
    // given, so a test can write a zero, a blank or a number that names no budget.
    std::string budid, bdodbudid;
};

class Combine : public ::testing::Test {
protected:
    void SetUp() override { apptest::start_under(st, tmp.path()); }
    fs::path tree() const { return tmp / "home/tavo60/bud_data"; }

    // A budget set whose budgets carry the given titles (budget k at row k),
    // one bbud, cbud and dbud row per budget, and the given ebud links.
    fs::path makeSet(const std::string& name, const std::vector<std::string>& titles,
                     const std::vector<Link>& links = {}) {
        const fs::path f = tree() / name;
        fs::create_directories(f);
        for (auto t : kTables)
            create_blank_table(f / (std::string(t) + ".dbf"), t);
        auto abud = Table::open(f / "abud.dbf");
        for (size_t i = 0; i < titles.size(); ++i) {
            // The table starts out empty, so the record number and the budget key agree: the first
            // title is row 1 with key "   1". The offset of a combine builds on this.
            int r = abud->appendBlank();
            abud->setStr(r, "budid", *budkey(static_cast<int>(i + 1)));
            abud->setStr(r, "title1", titles[i]);
            for (auto t : {"bbud", "cbud", "dbud"}) {
                auto c = Table::open(f / (std::string(t) + ".dbf"));
                int cr = c->appendBlank();
                c->setStr(cr, "budid", *budkey(static_cast<int>(i + 1)));
            }
        }
        // The links are not checked against the budgets made above; the failure test needs one to
        // 9999.
        auto ebud = Table::open(f / "ebud.dbf");
        for (const auto& l : links) {
            int r = ebud->appendBlank();
            ebud->setStr(r, "budid", l.budid);
            ebud->setStr(r, "bdodbudid", l.bdodbudid);
        }
        return f;
    }

    // Gives the stored text with its padding, which is why titles are compared by their first two
    // characters. Rows marked deleted are included.
    static std::vector<std::string> column(const fs::path& f, const char* table, const char* field) {
        auto t = Table::open(f / (std::string(table) + ".dbf"));
        std::vector<std::string> v;
        for (int r = 1; r <= t->recCount(); ++r)
            v.push_back(t->raw(r, field));
        return v;
    }

    // Declared before the state, so the folder outlives it.
    fixture::TempDir tmp;
    AppState st;
};

using Keys = std::vector<std::string>;

} // namespace

TEST(CombineKeys, OffsetKeyMovesNumbersAndLeavesNoneAlone) {
    const fs::path f = "x.dbf";
    // 2 moved by 3 is 5, written again at the full four characters.
    EXPECT_EQ(offset_key("   2", 3, f), "   5");
    EXPECT_EQ(offset_key("2   ", 3, f), "   5"); // a left-justified key is written right-justified
    // Zero and blank stand for no budget. If they moved too, a budget without a link would gain
    // one.
    EXPECT_EQ(offset_key("   0", 3, f), "   0");
    EXPECT_EQ(offset_key("    ", 3, f), "    ");
    // 9990 + 9 is 9999, the highest number four digits can hold; one more would need a fifth
    // digit, so it is an error and not a cut key.
    EXPECT_EQ(offset_key("9990", 9, f), "9999");
    EXPECT_THROW(offset_key("9990", 10, f), DbfError);
}

TEST_F(Combine, PlanFollowsTheNewName) {
    makeSet("a", {"A1"});
    makeSet("b", {"B1"});
    makeSet("other", {"O1"});
    struct Case {
        const char* name;
        CombineCase kind;
        const char* base;
        const char* added;
        bool copy;
        const char* target;
    } cases[] = {
        {"new", CombineCase::NewFolder, "a", "b", true, "new"},
        {"a", CombineCase::IntoSet1, "a", "b", false, "a"},
        {"b", CombineCase::IntoSet2, "b", "a", false, "b"},
        {"other", CombineCase::OtherSet, "a", "b", true, "other"},
        {"ab", CombineCase::NewFolder, "a", "b", true, "ab"}, // begins like set 1, is another set
        {"A", CombineCase::IntoSet1, "a", "b", false, "a"},   // set names ignore case
        {"B", CombineCase::IntoSet2, "b", "a", false, "b"},
        {"OTHER", CombineCase::OtherSet, "a", "b", true, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CombinePlan p = combine_plan(tree(), "a", "b", c.name);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.target, tree() / c.target);
        EXPECT_EQ(p.base, tree() / c.base);
        EXPECT_EQ(p.added, tree() / c.added);
        EXPECT_EQ(p.copyBase, c.copy);
    }
}

TEST_F(Combine, NewNameAppendsSet2AfterSet1WithItsLinks) {
    const fs::path a = makeSet("a", {"A1", "A2", "A3"}, {{"   1", "   2"}});
    const fs::path b = makeSet("b", {"B1", "B2"}, {{"   1", "   2"}, {"   1", "   0"}, {"   2", "    "}});
    const auto beforeA = fixture::files_by_name(a), beforeB = fixture::files_by_name(b);

    combine_begin(st);
    const CombinePlan plan = combine_plan(tree(), "a", "b", "ab");
    EXPECT_EQ(combine_sets(plan), 3);
    combine_open_result(st, plan, "ab");

    const fs::path ab = tree() / "ab";
    EXPECT_EQ(column(ab, "abud", "budid"), (Keys{"   1", "   2", "   3", "   4", "   5"}));
    EXPECT_EQ(column(ab, "abud", "title1")[3].substr(0, 2), "B1");
    for (auto t : {"bbud", "cbud", "dbud"})
        EXPECT_EQ(column(ab, t, "budid"), (Keys{"   1", "   2", "   3", "   4", "   5"})) << t;
    // A's link keeps its numbers; B's link to its budget 2 names budget 5,
    // a link of 0 or blank stays none.
    EXPECT_EQ(column(ab, "ebud", "budid"), (Keys{"   1", "   4", "   4", "   5"}));
    EXPECT_EQ(column(ab, "ebud", "bdodbudid"), (Keys{"   2", "   5", "   0", "    "}));

    // The chosen sets are as they were; no work file is left behind.
    EXPECT_EQ(fixture::files_by_name(a), beforeA);
    EXPECT_EQ(fixture::files_by_name(b), beforeB);
    EXPECT_EQ(listing(ab), (Keys{"abud.dbf", "bbud.dbf", "cbud.dbf", "dbud.dbf", "ebud.dbf"}));

    EXPECT_EQ(st.budget_sub_dir, "ab");
    EXPECT_EQ(st.budget_set_name, ab.string() + "/");
    EXPECT_EQ(st.bud_drv, "c:\\");
    EXPECT_EQ(st.budget_path, tree());
}

TEST_F(Combine, Set2NameGrowsSet2InPlaceAndLeavesSet1) {
    const fs::path a = makeSet("a", {"A1", "A2", "A3"}, {{"   3", "   1"}});
    const fs::path b = makeSet("b", {"B1", "B2"});
    const auto beforeA = fixture::files_by_name(a);
    const CombinePlan plan = combine_plan(tree(), "a", "b", "b");
    EXPECT_EQ(combine_sets(plan), 2);
    EXPECT_EQ(column(b, "abud", "title1")[0].substr(0, 2), "B1");
    EXPECT_EQ(column(b, "abud", "title1")[2].substr(0, 2), "A1");
    EXPECT_EQ(column(b, "abud", "budid"), (Keys{"   1", "   2", "   3", "   4", "   5"}));
    EXPECT_EQ(column(b, "ebud", "budid"), (Keys{"   5"}));
    EXPECT_EQ(column(b, "ebud", "bdodbudid"), (Keys{"   3"}));
    EXPECT_EQ(fixture::files_by_name(a), beforeA);
}

// Base, added set and target are one folder here. The rows to add must be those present at the
// start; reading on into the rows just appended would not stop at four.
TEST_F(Combine, TheSameSetUnderItsOwnNameIsDoubled) {
    const fs::path a = makeSet("a", {"A1", "A2"}, {{"   1", "   2"}});
    combine_sets(combine_plan(tree(), "a", "a", "a"));
    EXPECT_EQ(column(a, "abud", "budid"), (Keys{"   1", "   2", "   3", "   4"}));
    EXPECT_EQ(column(a, "abud", "title1")[2].substr(0, 2), "A1");
    EXPECT_EQ(column(a, "ebud", "budid"), (Keys{"   1", "   3"}));
    EXPECT_EQ(column(a, "ebud", "bdodbudid"), (Keys{"   2", "   4"}));
}

// The offset is the record count, deleted rows included: a counts 3 although one is marked, so b's
// budget 2 becomes 5. Counting unmarked rows alone would give 4, a key already at row 4.
TEST_F(Combine, DeletedRowsOfTheTargetCountInTheOffset) {
    const fs::path a = makeSet("a", {"A1", "A2", "A3"});
    // The table handle ends with the statement, so the table is not held open by the test when the
    // sets are combined.
    Table::open(a / "abud.dbf")->setDeleted(2, true);
    const fs::path b = makeSet("b", {"B1", "B2"});
    Table::open(b / "abud.dbf")->setDeleted(1, true);
    EXPECT_EQ(combine_sets(combine_plan(tree(), "a", "b", "a")), 3);
    auto abud = Table::open(a / "abud.dbf");
    ASSERT_EQ(abud->recCount(), 5);
    // Budget 5 sits at row 5; B's deleted budget 1 keeps its row (4) and mark.
    EXPECT_EQ(abud->raw(5, "budid"), "   5");
    EXPECT_EQ(abud->str(5, "title1"), "B2");
    EXPECT_TRUE(abud->deleted(4));
    EXPECT_TRUE(abud->deleted(2));
}

// The old tables of the target have no part in the result: its three budgets are gone, and a's
// budget 1 is followed by b's as budget 2. A file that is not one of the set's tables stays.
TEST_F(Combine, AnotherExistingSetHasItsTablesReplacedAndOtherFilesKept) {
    makeSet("a", {"A1"});
    makeSet("b", {"B1"});
    const fs::path o = makeSet("other", {"O1", "O2", "O3"});
    std::ofstream(o / "notes.txt") << "keep";
    combine_sets(combine_plan(tree(), "a", "b", "other"));
    EXPECT_EQ(column(o, "abud", "title1")[0].substr(0, 2), "A1");
    EXPECT_EQ(column(o, "abud", "budid"), (Keys{"   1", "   2"}));
    EXPECT_EQ(fixture::read_file(o / "notes.txt"), "keep");
}

TEST_F(Combine, AFailureChangesNoSet) {
    // A link that would pass budget 9999 fails at the last table, after the
    // others were appended in the work files.
    const fs::path a = makeSet("a", {"A1", "A2"});
    const fs::path b = makeSet("b", {"B1"}, {{"   1", "9999"}});
    const auto beforeA = fixture::files_by_name(a), beforeB = fixture::files_by_name(b);
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "b", "a")), DbfError);
    EXPECT_EQ(fixture::files_by_name(a), beforeA);
    EXPECT_EQ(fixture::files_by_name(b), beforeB);
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "b", "new")), DbfError);
    EXPECT_FALSE(fs::exists(tree() / "new"));

    // A missing table of the added set: nothing is made.
    fs::remove(b / "ebud.dbf");
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "b", "new")), DbfError);
    EXPECT_FALSE(fs::exists(tree() / "new"));
    EXPECT_EQ(fixture::files_by_name(a), beforeA);
    // A set that is not chosen names no folder.
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "", "new")), DbfError);
    EXPECT_FALSE(fs::exists(tree() / "new"));
}

// The name differs from the folder in its capital alone. It must find set a and not start a second
// set beside it.
TEST_F(Combine, ANameInOtherCapitalsGrowsThatSetAndOpensIt) {
    const fs::path a = makeSet("a", {"A1", "A2"});
    makeSet("b", {"B1"});
    const CombinePlan plan = combine_plan(tree(), "a", "b", "A");
    EXPECT_EQ(combine_sets(plan), 2);
    combine_open_result(st, plan, "A");
    EXPECT_EQ(column(a, "abud", "budid"), (Keys{"   1", "   2", "   3"}));
    // This check means something on a file system that tells capitals apart; there a folder "A"
    // would be a new one.
    EXPECT_FALSE(fs::exists(tree() / "A"));
    EXPECT_EQ(st.budget_set_name, a.string() + "/");
}

TEST_F(Combine, AnOlderBaseDbudKeepsTheAddedApplicationNames) {
    // Set a's dbud has the layout before appl1..appl8 (22 fields).
    const fs::path a = makeSet("a", {"A1"});
    std::vector<FieldDef> older;
    const auto current = Table::open(a / "dbud.dbf");
    // Takes the current layout less the fields whose names begin with "appl", so the other fields
    // keep their definitions and order.
    for (const FieldDef& f : current->fields())
        if (f.name.rfind("appl", 0) != 0)
            older.push_back(f);
    ASSERT_EQ(older.size(), 22u);
    fs::remove(a / "dbud.dbf");
    Table::create(a / "dbud.dbf", older)->appendBlank();
    Table::open(a / "dbud.dbf")->setStr(1, "budid", "   1");
    const fs::path b = makeSet("b", {"B1"});
    // The value to be carried over sits in a field that the base table lacks.
    Table::open(b / "dbud.dbf")->setStr(1, "appl3", "7");

    combine_sets(combine_plan(tree(), "a", "b", "ab"));
    auto d = Table::open(tree() / "ab/dbud.dbf");
    ASSERT_EQ(d->recCount(), 2);
    // The result has the full 30 fields, eight more than the base had. With the base's 22 there
    // would be no place for the added set's appl3.
    EXPECT_EQ(d->fieldCount(), 30);
    EXPECT_EQ(d->raw(2, "budid"), "   2");
    EXPECT_EQ(d->str(2, "appl3"), "7");
    // The base's own row had no such field and shows it blank.
    EXPECT_EQ(d->str(1, "appl3"), "");
}

TEST_F(Combine, AFailedSecondRenameLeavesEverySetAsItWas) {
    // The tables are put in place one rename each; when the second fails,
    // the one already replaced goes back.
    const fs::path a = makeSet("a", {"A1", "A2"});
    const fs::path b = makeSet("b", {"B1"}, {{"   1", "   1"}});
    const auto beforeA = fixture::files_by_name(a), beforeB = fixture::files_by_name(b);
    int calls = 0;
    replace_rename_hook() = [&calls](const fs::path&, const fs::path&) { return ++calls == 2 ? EIO : 0; };
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "b", "a")), DbfError);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fixture::files_by_name(a), beforeA);
    EXPECT_EQ(fixture::files_by_name(b), beforeB);
    // A new set: nothing of it is left, the folder made for it included.
    calls = 0;
    EXPECT_THROW(combine_sets(combine_plan(tree(), "a", "b", "new")), DbfError);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(fs::exists(tree() / "new"));
    replace_rename_hook() = nullptr;
    // The same command then goes through.
    EXPECT_EQ(combine_sets(combine_plan(tree(), "a", "b", "a")), 2);
    EXPECT_EQ(column(a, "abud", "budid"), (Keys{"   1", "   2", "   3"}));
    EXPECT_EQ(listing(a),
              (std::vector<std::string>{"abud.dbf", "bbud.dbf", "cbud.dbf", "dbud.dbf", "ebud.dbf"}));
}

// Combine grows set a from its own tables: another program (a process of its
// own) that changes a's bbud while the tables are copied, or after they
// were copied and before bbud is replaced, keeps its change, and Combine is
// refused naming the table.
TEST_F(Combine, ATargetTableAnotherProgramChangesIsNotReplaced) {
    struct Moment {
        const char* what;
        std::function<void(std::function<void()>)> arm;
    };
    const Moment moments[] = {
        {"while it is copied",
         [](std::function<void()> f) {
             Table::writeFaultHook() = [f, done = false](const fs::path& to) mutable {
                 if (!done && to.filename().string().rfind(".bbud.dbf.", 0) == 0) {
                     done = true;
                     f();
                 }
                 return 0;
             };
         }},
        {"just before it is replaced",
         [](std::function<void()> f) {
             replace_rename_hook() = [f](const fs::path&, const fs::path& final) {
                 if (final.filename() == "bbud.dbf")
                     f();
                 return 0;
             };
         }},
    };
    for (const Moment& m : moments) {
        for (const char* how : {"inplace", "rename"}) {
            SCOPED_TRACE(std::string(m.what) + ", " + how);
            const fs::path a = makeSet("a", {"A1", "A2", "A3"});
            const fs::path b = makeSet("b", {"B1"});
            const auto beforeB = fixture::files_by_name(b);
            auto want = fixture::files_by_name(a);
            m.arm([&] {
                ASSERT_EQ(fixture::meddle({"cut", (a / "bbud.dbf").string(), "1", how}), 0);
                want["bbud.dbf"] = fixture::read_file(a / "bbud.dbf");
            });
            try {
                combine_sets(combine_plan(tree(), "a", "b", "a"));
                ADD_FAILURE() << "the set was combined";
            } catch (const TableChangedError& e) {
                EXPECT_EQ(e.table(), "bbud");
            }
            Table::writeFaultHook() = nullptr;
            replace_rename_hook() = nullptr;
            EXPECT_EQ(fixture::files_by_name(a), want);
            EXPECT_EQ(fixture::files_by_name(b), beforeB);
            fs::remove_all(a);
            fs::remove_all(b);
        }
    }
}

// The copies Combine reads and appends lie in a hidden folder and are gone
// when it fails: an error of a copy that cannot be read, or of a budget key
// that cannot be moved, names the set's table it was copied from, which the
// user can look at.
TEST_F(Combine, AnErrorOfACopyNamesTheTableItWasCopiedFrom) {
    const fs::path a = makeSet("a", {"A1"});
    const fs::path b = makeSet("b", {"B1"}, {{"   1", "9999"}});
    // The file the error names; none when the sets combined.
    auto failure = [&](const std::string& target) -> std::optional<fs::path> {
        try {
            combine_sets(combine_plan(tree(), "a", "b", target));
        } catch (const TableChangedError&) {
            ADD_FAILURE() << "refused as changed by another program";
            return fs::path();
        } catch (const DbfError& e) {
            return e.file();
        }
        return std::nullopt;
    };
    // The link past 9999 is a row of set 2's ebud, into a new set and into set 1.
    EXPECT_EQ(failure("new"), b / "ebud.dbf");
    EXPECT_EQ(failure("a"), b / "ebud.dbf");
    EXPECT_EQ(failure("b"), std::nullopt) << "set 1's links do not pass 9999 when added to set 2";
    fs::remove(b / "ebud.dbf");
    create_blank_table(b / "ebud.dbf", "ebud");

    for (const fs::path& damaged : {b / "bbud.dbf", a / "abud.dbf", a / "cbud.dbf"}) {
        SCOPED_TRACE(damaged.string());
        const std::string sound = fixture::read_file(damaged);
        std::string bytes = sound;
        bytes[8] = char(static_cast<unsigned char>(bytes[8]) + 1); // the header length one too large
        fixture::write_file(damaged, bytes);
        EXPECT_EQ(failure("new"), damaged);
        EXPECT_FALSE(fs::exists(tree() / "new"));
        fixture::write_file(damaged, sound);
    }
    EXPECT_EQ(failure("new"), std::nullopt) << "the sound sets did not combine";
}
