// An input editor on a really full data drive (a small tmpfs): Add, which
// needs room, is refused with a message naming the table and the table
// keeps its rows; typing over a field needs no room and is stored.
#include "input_fixture.h"

#include "fixture/smalldisk.h"

namespace {

using namespace tavo;
using namespace tavo::test;

class FullDiskEditing : public InputSetTest {
protected:
    fixture::SmallDisk disk{1024 * 1024};
    void SetUp() override {
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        InputSetTest::SetUp();
        // The set moves onto the small drive.
        const fs::path set = disk / "testset";
        fs::create_directories(set);
        for (const auto& s : input_schemas())
            create_blank_table(set / (s.name + ".dbf"), s.name);
        ctx.state.input_set_name = set.string() + "/";
    }
};

TEST_F(FullDiskEditing, addIsRefusedNamingTheTableAndTypingStillStores) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    add("labor", {{"name", "Helper"}, {"unit", "hour"}});
    const fs::path file = fs::path(ctx.state.input_set_name) / "labor.dbf";
    ASSERT_GT(disk.fill(), 0u);
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    hook.shown.clear();
    // Adding until the file needs a block the drive no longer has.
    int rows = table("labor")->recCount();
    for (int k = 0; k < 400 && hook.shown.empty(); ++k) {
        click(w, "add");
        rows = table("labor")->recCount();
    }
    ASSERT_FALSE(hook.shown.empty()) << "no message on a full disk";
    EXPECT_NE(hook.shown.back().text.find("labor.dbf"), std::string::npos) << hook.shown.back().text;
    EXPECT_NE(hook.shown.back().text.find("No space left on device"), std::string::npos)
        << hook.shown.back().text;
    EXPECT_EQ(table("labor")->recCount(), rows);
    table("labor")->reload();
    EXPECT_EQ(table("labor")->recCount(), rows);
    EXPECT_EQ(table("labor")->str(1, "name"), "Operator");
    // Typing into the record on screen writes in place.
    click(w, "first");
    type(w, "name", "Operator two");
    EXPECT_EQ(table("labor")->str(w->cursor().recno(), "name"), "Operator two");
    w->close();
}

} // namespace
