/*
 * Runs a TableModel over a small table written to a temporary folder and checks what the grid
 * shows, stores and refuses. GridTable builds the records and the column list. The tests put a
 * model over some of its record numbers, change cells through setData, toggle or setRows, and then
 * read both the model and the table, so a value must be right in both places. Messages stands in
 * for the message boxes, and a refused edit is judged by its return value, by the unchanged cell
 * and by the text kept in msgs.hook.shown.
 */
#include "app/common/tablemodel.h"

#include "app/common/msgbox.h"
#include "fixture/tempdir.h"
#include "support/model_check.h"
#include "support/msg_hook_guard.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo {
namespace {

// Every message box is answered OK and kept in hook.shown.
using Messages = testsupport::MsgHookGuard;

// A table of one field of each type the grids edit, three records:
//   1  Corn    5.5  1.00  01/02/20  T
//   2  Beans   (blank numbers and date, logical blank), marked deleted
//   3  Oats   -2.0  0.50  12/31/99  F
struct GridTable {
    // Declared before t because members are destroyed in reverse order: the table pointer is
    // released before the folder that holds its file.
    fixture::TempDir dir;
    std::shared_ptr<Table> t;
    GridTable() {
        // The widths and decimals here decide the limits quoted in the expected messages, and the
        // name t.dbf appears in them too. Changing a field means changing those texts.
        t = Table::create(dir / "t.dbf", {{"name", 'C', 10, 0},
                                          {"speed", 'N', 6, 1},
                                          {"rate", 'F', 8, 2},
                                          {"planted", 'D', 8, 0},
                                          {"done", 'L', 1, 0}});
        // The three records begin blank. Record 2 is given only a name below, so its other fields
        // stay blank.
        for (int i = 0; i < 3; ++i)
            t->appendBlank();
        t->setStr(1, "name", "Corn");
        t->setNum(1, "speed", 5.5);
        t->setNum(1, "rate", 1);
        t->setDate(1, "planted", Date{2020, 1, 2});
        t->setLogical(1, "done", true);
        t->setStr(2, "name", "Beans");
        t->setDeleted(2, true);
        t->setStr(3, "name", "Oats");
        t->setNum(3, "speed", -2);
        t->setNum(3, "rate", 0.5);
        t->setDate(3, "planted", Date{1999, 12, 31});
        t->setLogical(3, "done", false);
    }
    // The order of this list is the order of the model's columns, and column_of counts on it.
    static std::vector<TableColumn> columns() {
        return {
            {"name", "Name"}, {"speed", "Speed"}, {"rate", "Rate"}, {"planted", "Planted"}, {"done", "Done"}};
    }
};

// Gives the column number in a model without the delete toggle; with the toggle each field sits
// one further right. An unknown field gives -1, which the callers do not test for, so a case must
// name a field from columns().
int column_of(const std::string& field) {
    const auto cols = GridTable::columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].field == field)
            return static_cast<int>(i);
    return -1;
}

// The model tester follows every change the grids make (edits, refused
// edits, the delete toggle, a new row list) and finds nothing wrong.
TEST(TableModel, PassesTheModelTesterThroughEditsTogglesAndNewRows) {
    // Runs the same steps twice, because the toggle column moves each field one place to the right
    // and changes what toggle() may do.
    for (bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "with the delete toggle" : "without");
        GridTable g;
        Messages msgs;
        // The rows are deliberately not in record order: row 0 is record 3, row 1 is record 1 and
        // row 2 is record 2. A mix-up of row and record number therefore shows at once.
        TableModel m(nullptr, g.t, {3, 1, 2}, GridTable::columns(),
                     {.deleteToggle = toggle, .checkCodePage = true});
        // Attached before the first change so that it sees them all; its findings are read at the
        // end of the pass.
        testsupport::ModelCheck check(&m);
        // Added to each field's column number: 0 without the toggle column, 1 with it.
        const int off = toggle ? 1 : 0;
        ASSERT_EQ(m.rowCount(), 3);
        ASSERT_EQ(m.columnCount(), 5 + off);
        EXPECT_EQ(m.recnoAt(0), 3);
        // Row 3 is past the last row and gives 0, which is no record's number, since records count
        // from 1.
        EXPECT_EQ(m.recnoAt(3), 0);
        EXPECT_EQ(m.headerData(off + 1, Qt::Horizontal, Qt::DisplayRole).toString(), "Speed");
        EXPECT_EQ(m.index(1, off).data().toString(), "Corn");

        // Counts only the two edits below, as it is read before any toggle: the accepted 7.5
        // signals once, the refused 7.55 not at all.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(m.setData(m.index(1, off + 1), "7.5", Qt::EditRole));
        EXPECT_FALSE(m.setData(m.index(1, off + 1), "7.55", Qt::EditRole));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(g.t->str(1, "speed"), "7.5");
        if (toggle) {
            // toggle() takes a row, not a record: row 2 clears the mark of record 2, and row 0
            // then sets the mark of record 3.
            EXPECT_TRUE(m.toggle(2));
            EXPECT_FALSE(g.t->deleted(2));
            EXPECT_TRUE(m.toggle(0));
            EXPECT_TRUE(g.t->deleted(3));
        } else {
            EXPECT_FALSE(m.toggle(0));
            EXPECT_FALSE(g.t->deleted(3));
        }
        // Replaces the whole row list, first by a single record and then by none; an empty list is
        // allowed and leaves 0 rows.
        m.setRows(g.t, {2});
        EXPECT_EQ(m.rowCount(), 1);
        EXPECT_EQ(m.index(0, off).data().toString(), "Beans");
        m.setRows(g.t, {});
        EXPECT_EQ(m.rowCount(), 0);
        EXPECT_EQ(check.faults(), std::vector<std::string>{});
        EXPECT_EQ(msgs.hook.shown.size(), 1u); // the refused decimals only
    }
}

// What each type of field shows, as the windows show it.
TEST(TableModel, ShowsEachFieldTypeAsTheWindowsDo) {
    struct Case {
        const char* field;
        std::function<void(Table&)> store; // into record 1
        const char* shown;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"name", [](Table& t) { t.setStr(1, "name", "Corn"); }, "Corn"},
        {"name", [](Table& t) { t.setStr(1, "name", "   4"); }, "   4"}, // blanks before it stay (budget keys)
        {"name", [](Table& t) { t.setBlank(1, "name"); }, ""},
        {"speed", [](Table& t) { t.setNum(1, "speed", 12.5); }, "12.5"},
        {"speed", [](Table& t) { t.setNum(1, "speed", -3); }, "-3.0"},
        {"speed", [](Table& t) { t.setBlank(1, "speed"); }, ""},
        {"rate", [](Table& t) { t.setNum(1, "rate", 3.25); }, "3.25"},
        {"planted", [](Table& t) { t.setDate(1, "planted", Date{2024, 3, 1}); }, "03/01/24"},
        {"planted", [](Table& t) { t.setDate(1, "planted", Date{1999, 12, 31}); }, "12/31/99"},
        {"planted", [](Table& t) { t.setBlank(1, "planted"); }, ""},
        {"done", [](Table& t) { t.setLogical(1, "done", true); }, "T"},
        {"done", [](Table& t) { t.setLogical(1, "done", false); }, "F"},
        {"done", [](Table& t) { t.setBlank(1, "done"); }, ""},
    };
    // clang-format on
    GridTable g;
    TableModel m(nullptr, g.t, {1}, GridTable::columns());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " -> " + c.shown);
        // Writes straight to the table, past the model, which is not told. The new text can appear
        // only if data() reads the record afresh on each call.
        c.store(*g.t);
        const QModelIndex cell = m.index(0, column_of(c.field));
        EXPECT_EQ(m.data(cell, Qt::DisplayRole).toString().toStdString(), c.shown);
        // The edit text equals the shown text, so an editor starts from what the cell displays.
        EXPECT_EQ(m.data(cell, Qt::EditRole).toString().toStdString(), c.shown);
    }
}

// What a typed text stores in each type of field, and what is refused with
// which message.
TEST(TableModel, TakesTypedTextByFieldTypeAndRefusesWhatDoesNotFit) {
    // Each case starts from record 1 as GridTable fills it, so a refused text must leave Corn,
    // 5.5, 1.00, 01/02/20 or T in shownAfter.
    struct Case {
        const char* field;
        const char* typed;
        bool checkCodePage;
        const char* shownAfter; // what the cell shows afterwards
        std::string message;    // the message shown ("" none); "..." at the end: its beginning only
    };
    const std::string t = "(t.dbf, field ";
    // A numeric 6,1 field has six places including the point and the sign: 9999.9 fills them, and
    // 99999 would need seven as 99999.0. A minus sign costs a digit, so the lowest value is -999.9
    // and -1000 is refused with a message giving both ends.
    const std::string speedTakes = "Speed takes a number up to 9999.9 with at most 1 decimal";
    // clang-format off
    const std::vector<Case> cases = {
        {"name", "Beans", false, "Beans", ""},
        {"name", "Sweet corn mix", false, "Sweet corn", ""}, // cut to the field's 10
        {"name", "", false, "", ""},
        {"name", "Łan", true, "Corn",
         "Name: The character \"Ł\" cannot be stored in this data set.\n" + t + "NAME, code page cp1252)"},
        {"name", "Łan", false, "Corn", "Name could not be stored.\n..."},
        {"speed", "12.5", false, "12.5", ""},
        {"speed", "-3", false, "-3.0", ""},
        {"speed", " ", false, "", ""},
        {"speed", "12.55", false, "5.5", speedTakes + ".\n" + t + "SPEED, numeric 6,1)"},
        {"speed", "99999", false, "5.5", speedTakes + ".\n" + t + "SPEED, numeric 6,1)"},
        {"speed", "-1000", false, "5.5",
         "Speed takes a number from -999.9 to 9999.9 with at most 1 decimal.\n" + t + "SPEED, numeric 6,1)"},
        {"speed", "fast", false, "5.5", speedTakes + ".\n" + t + "SPEED, numeric 6,1)"},
        {"speed", "12.", false, "12.0", ""},
        {"rate", "3.25", false, "3.25", ""},
        {"rate", "3.255", false, "1.00",
         "Rate takes a number up to 99999.99 with at most 2 decimals.\n" + t + "RATE, numeric 8,2)"},
        {"planted", "3/1/24", false, "03/01/24", ""},
        {"planted", "12/31/1999", false, "12/31/99", ""},
        {"planted", "", false, "", ""},
        {"planted", "02/30/24", false, "01/02/20", "Planted takes a date typed as mm/dd/yy.\n" + t + "PLANTED)"},
        {"done", "N", false, "F", ""},
        {"done", "y", false, "T", ""},
        {"done", "x", true, "T", "Done could not be stored.\n..."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"" +
                     (c.checkCodePage ? " (code page)" : ""));
        // A new table, message list and model for each case, so no stored value or message carries
        // over to the next.
        GridTable g;
        Messages msgs;
        TableModel m(nullptr, g.t, {1}, GridTable::columns(), {.checkCodePage = c.checkCodePage});
        const QModelIndex cell = m.index(0, column_of(c.field));
        // setData must return true exactly when the case expects no message.
        EXPECT_EQ(m.setData(cell, QString::fromUtf8(c.typed), Qt::EditRole), c.message.empty());
        EXPECT_EQ(m.data(cell, Qt::DisplayRole).toString().toStdString(), c.shownAfter);
        if (c.message.empty()) {
            EXPECT_TRUE(msgs.hook.shown.empty());
            continue;
        }
        ASSERT_EQ(msgs.hook.shown.size(), 1u);
        EXPECT_EQ(msgs.hook.shown[0].title, "ERROR");
        const std::string& shown = msgs.hook.shown[0].text;
        // With "..." at the end, only the text before those three characters is compared, and
        // whatever follows it in the message is left open.
        if (c.message.ends_with("..."))
            EXPECT_EQ(shown.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3));
        else
            EXPECT_EQ(shown, c.message);
    }
}

// A digits column takes a whole number, whatever its field, and stores it
// without the blanks around it; anything else is refused whole.
TEST(TableModel, ADigitsColumnTakesAWholeNumberOnly) {
    GridTable g;
    Messages msgs;
    // The column sits on the character field name, so the whole-number rule comes from the digits
    // flag and not from the field's type.
    TableColumn digits{"name", "New Num"};
    digits.digits = true;
    TableModel m(nullptr, g.t, {1}, {digits});
    const QModelIndex cell = m.index(0, 0);
    EXPECT_TRUE(m.setData(cell, " 12 ", Qt::EditRole));
    // raw() gives the full ten characters of the field: the typed blanks are gone and the value
    // starts at the left, filled up with blanks behind.
    EXPECT_EQ(g.t->raw(1, "name"), "12        ");
    // A decimal, a sign, a letter, and eleven digits where the field holds ten. The last must not
    // be cut to fit, as a longer text in an ordinary name column is.
    for (const char* bad : {"1.5", "-1", "x", "12345678901"}) {
        // Emptied before each try so that the count of one below belongs to this text alone.
        msgs.hook.shown.clear();
        EXPECT_FALSE(m.setData(cell, bad, Qt::EditRole)) << bad;
        EXPECT_EQ(g.t->raw(1, "name"), "12        ") << bad;
        ASSERT_EQ(msgs.hook.shown.size(), 1u) << bad;
        // Compares the first line only, up to the line break; the limit of ten nines follows from
        // the field's width of 10.
        EXPECT_EQ(msgs.hook.shown[0].text.substr(0, msgs.hook.shown[0].text.find('\n')),
                  "New Num takes a whole number up to 9999999999.")
            << bad;
    }
}

// A read-only column shows but takes nothing; with selectReadOnly off it
// cannot be selected either. The delete toggle is a column of its own.
TEST(TableModel, ReadOnlyColumnsAndTheDeleteToggle) {
    GridTable g;
    Messages msgs;
    // The third value is the column's own width, 0 for none, and the fourth makes the column
    // read-only.
    std::vector<TableColumn> cols = {{"name", "Name", 0, true}, {"speed", "Speed"}};
    for (bool selectable : {true, false}) {
        TableModel m(nullptr, g.t, {1, 2}, cols, {.selectReadOnly = selectable});
        const QModelIndex name = m.index(0, 0);
        EXPECT_EQ(m.flags(name), selectable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemIsEnabled);
        EXPECT_EQ(m.flags(m.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        EXPECT_FALSE(m.setData(name, "Rye", Qt::EditRole));
        EXPECT_EQ(g.t->str(1, "name"), "Corn");
    }
    // An edit of a read-only column is refused without a message, unlike a text that does not fit.
    EXPECT_TRUE(msgs.hook.shown.empty());

    // With the toggle the columns are 0 for the toggle, 1 for Name and 2 for Speed.
    TableModel m(nullptr, g.t, {1, 2}, cols, {.deleteToggle = true});
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_TRUE(m.isToggle(m.index(1, 0)));
    // The toggle has no TableColumn behind it, so column() gives a null pointer there and a caller
    // has to test for it before using the result.
    EXPECT_EQ(m.column(m.index(1, 0)), nullptr);
    EXPECT_EQ(m.column(m.index(1, 2))->field, "speed");
    EXPECT_EQ(m.flags(m.index(0, 0)), Qt::ItemIsEnabled);
    // The mark cannot be set through setData; the calls of toggle() below change it.
    EXPECT_FALSE(m.setData(m.index(0, 0), true, Qt::EditRole));
    // Record 2 is marked deleted: black; record 1 white.
    EXPECT_EQ(m.data(m.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(m.data(m.index(1, 0), Qt::UserRole).toBool());
    EXPECT_EQ(m.data(m.index(1, 1), Qt::DisplayRole).toString(), "Beans"); // a deleted row still shows
    EXPECT_TRUE(m.toggle(1));
    EXPECT_FALSE(g.t->deleted(2));
    EXPECT_EQ(m.data(m.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(m.toggle(0));
    EXPECT_TRUE(g.t->deleted(1));
    // The model has two rows, so row 5 does not exist and the call reports that nothing was
    // toggled.
    EXPECT_FALSE(m.toggle(5));
}

// The width of a column in characters: its own, else the field's, never
// narrower than the heading.
TEST(TableModel, ColumnWidthsInCharacters) {
    GridTable g;
    TableModel m(nullptr, g.t, {1},
                 {{"name", "Name", 30}, {"speed", "Speed"}, {"done", "Done"}, {"rate", "A long heading"}},
                 {.deleteToggle = true});
    // Name has its own width of 30. Speed has none and takes its field's 6, which is more than its
    // heading's 5. Done's field is 1 wide but its heading needs 4, and the rate field's 8 gives
    // way to a heading of 14.
    EXPECT_EQ(m.columnChars(1), 30);
    EXPECT_EQ(m.columnChars(2), 6);
    EXPECT_EQ(m.columnChars(3), 4);
    EXPECT_EQ(m.columnChars(4), 14);
}

} // namespace
} // namespace tavo
