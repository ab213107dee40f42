// The budget editor while another program (a process of its own,
// tests/tools/dbf_meddle) changes a budget table it has open.
#include "budgets/editor_fixture.h"

#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"

using namespace tavo;

namespace {

class BudgetOutside : public budtest::BudgetEditor {
protected:
    void TearDown() override {
        replace_rename_hook() = nullptr;
        BudgetEditor::TearDown();
    }
};

} // namespace

// The close packs and renumbers after a deletion; bbud cut by another program
// while that is under way is kept, and the message names it.
TEST_F(BudgetOutside, TheCloseKeepsATableChangedMeanwhileAndSaysWhichOne) {
    budget(1, "A");
    budget(2, "B");
    for (int k = 0; k < 4; ++k)
        child("bbud", 1 + k % 2, "20240301", "b" + std::to_string(k));
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    click(f, "title", "delete"); // budget 1, answered Yes
    const fs::path file = bud / "bbud.dbf";
    std::string theirs;
    replace_rename_hook() = [&](const fs::path&, const fs::path& final) {
        if (final.filename() == "bbud.dbf" && theirs.empty()) {
            EXPECT_EQ(fixture::meddle({"cut", file.string(), "3", "inplace"}), 0);
            theirs = fixture::read_file(file);
        }
        return 0;
    };
    hook.shown.clear();
    click(f, "title", "exit");
    ASSERT_FALSE(theirs.empty());
    ASSERT_EQ(hook.shown.size(), 1u);
    const std::string& text = hook.shown[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Another program changed the table bbud since this program read it; nothing was written to it.");
    EXPECT_EQ(fixture::read_file(file), theirs);
    EXPECT_EQ(ctx.state.budform, "closed");
    EXPECT_TRUE(btab("abud")->deleted(1)); // the next close packs it
}

// The pages write through the same field binder: a Title page entry refused
// because another program changed abud reads abud again, shows the budget
// as it is now, and stores the typed title at the next leave.
TEST_F(BudgetOutside, ATitleRefusedAfterAnOutsideChangeIsShownAgainAndStoredAtTheNextLeave) {
    budget(1, "A");
    budget(2, "B");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    const fs::path file = bud / "abud.dbf";
    ASSERT_EQ(fixture::meddle({"put", file.string(), "1", "title2", "theirs", "rename"}), 0);
    hook.shown.clear();
    QLineEdit* title1 = in<QLineEdit>(f, "title", "title1");
    type(title1, "Corn");
    leaveTo(in<QLineEdit>(f, "title", "title2"));
    int told = 0;
    for (const auto& m : hook.shown)
        told += m.text.rfind("Another program changed the table abud", 0) == 0;
    ASSERT_EQ(told, 1);
    EXPECT_EQ(in<QLineEdit>(f, "title", "title2")->text(), "theirs");
    EXPECT_EQ(title1->text(), "Corn");
    EXPECT_EQ(btab("abud")->str(1, "title1"), "A");
    leaveTo(title1);
    leaveTo(in<QLineEdit>(f, "title", "title2"));
    EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
    EXPECT_EQ(btab("abud")->str(1, "title2"), "theirs");
    EXPECT_EQ(hook.shown.size(), 1u);
}
