// Space, Home and End in a choice list whose rows begin with blanks, as
// budget lists do, in each selection mode the program's lists use.
#include "app/common/listkeys.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {
namespace {

const QStringList budget_rows = {"   1 Corn, irrigated", "   2 Beans", "   3 Grain bin", "  10 Wheat"};

struct KeyList {
    QListWidget list;
    explicit KeyList(QAbstractItemView::SelectionMode mode) {
        list.setSelectionMode(mode);
        list_keys(&list);
        list.addItems(budget_rows);
        list.show();
        list.setFocus();
        QApplication::setActiveWindow(&list);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    }
    // The selected rows in list order, "-" when none is.
    std::string selected() const {
        std::string s;
        for (int r = 0; r < list.count(); ++r)
            if (list.item(r)->isSelected())
                s += std::to_string(r);
        return s.empty() ? "-" : s;
    }
    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&list, k, m); }
};

// One key after another, and after each the current row and the selection.
struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int current;
    const char* selected;
};

struct Case {
    const char* name;
    QAbstractItemView::SelectionMode mode;
    std::vector<Step> steps;
};

// clang-format off
const Case cases[] = {
    {"several choices", QAbstractItemView::ExtendedSelection,
     {{Qt::Key_Space, Qt::NoModifier, 0, "0"},  // the highlighted row, not the next blank one
      {Qt::Key_Space, Qt::NoModifier, 0, "-"},  // and off again
      {Qt::Key_Down, Qt::NoModifier, 1, "1"},
      {Qt::Key_Down, Qt::ControlModifier, 2, "1"},
      {Qt::Key_Space, Qt::NoModifier, 2, "12"}, // added to the choice
      {Qt::Key_Space, Qt::ControlModifier, 2, "1"},
      {Qt::Key_End, Qt::NoModifier, 3, "3"},
      {Qt::Key_Home, Qt::NoModifier, 0, "0"},
      {Qt::Key_End, Qt::ControlModifier, 3, "0"},
      {Qt::Key_Space, Qt::NoModifier, 3, "03"},
      {Qt::Key_Home, Qt::ControlModifier, 0, "03"}}},
    {"one choice", QAbstractItemView::SingleSelection,
     {{Qt::Key_Space, Qt::NoModifier, 0, "0"},
      {Qt::Key_Space, Qt::NoModifier, 0, "0"}, // still chosen
      {Qt::Key_Space, Qt::ControlModifier, 0, "-"},
      {Qt::Key_End, Qt::NoModifier, 3, "3"},
      {Qt::Key_Up, Qt::NoModifier, 2, "2"},
      {Qt::Key_Space, Qt::NoModifier, 2, "2"},
      {Qt::Key_Home, Qt::NoModifier, 0, "0"}}},
    {"clicks add", QAbstractItemView::MultiSelection,
     {{Qt::Key_Space, Qt::NoModifier, 0, "0"},
      {Qt::Key_End, Qt::NoModifier, 3, "0"},
      {Qt::Key_Space, Qt::NoModifier, 3, "03"},
      {Qt::Key_Home, Qt::NoModifier, 0, "03"},
      {Qt::Key_Space, Qt::NoModifier, 0, "3"}}},
};
// clang-format on

TEST(ListKeys, SpaceTogglesTheCurrentRowAndHomeEndGoToTheEnds) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyList k(c.mode);
        EXPECT_EQ(k.list.currentRow(), 0);
        EXPECT_EQ(k.selected(), "-");
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            k.press(s.key, s.mods);
            EXPECT_EQ(k.list.currentRow(), s.current);
            EXPECT_EQ(k.selected(), s.selected);
        }
    }
}

TEST(ListKeys, TheFirstRowIsCurrentWheneverTheListIsFilledAgain) {
    KeyList k(QAbstractItemView::ExtendedSelection);
    k.press(Qt::Key_End);
    ASSERT_EQ(k.list.currentRow(), 3);
    k.list.clear();
    EXPECT_EQ(k.list.currentRow(), -1);
    k.list.addItems(budget_rows);
    EXPECT_EQ(k.list.currentRow(), 0);
    EXPECT_EQ(k.selected(), "-");
    // Rows added below a current row leave it where it is.
    k.press(Qt::Key_Down);
    k.list.addItem("  11 Oats");
    EXPECT_EQ(k.list.currentRow(), 1);
    // A list destroyed with its rows in (its model empties itself on the
    // way) leaves nothing behind to run.
    {
        auto* gone = new QListWidget;
        list_keys(gone);
        gone->addItems(budget_rows);
        delete gone;
        QApplication::processEvents();
    }
    // Space with nothing in the list does nothing.
    k.list.clear();
    k.press(Qt::Key_Space);
    EXPECT_EQ(k.list.currentRow(), -1);
}

// Letters still find the row they begin; Space is never taken for such a
// search.
TEST(ListKeys, TypedLettersStillSearch) {
    QListWidget list;
    list_keys(&list);
    list.addItems({"Alfalfa", "Beans", " Corn", "Barley"});
    list.show();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_B);
    EXPECT_EQ(list.currentRow(), 1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(list.item(1)->isSelected());
}

} // namespace
} // namespace tavo
