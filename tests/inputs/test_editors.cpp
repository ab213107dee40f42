// The seven simple input editors driven through their real windows.
#include "input_fixture.h"

#include "fixture/files.h"

#include "inputs/browsegrid.h"
#include "inputs/picker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QScreen>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace tavo::test {

using EditorTest = InputSetTest;

// ------------------------------------------------------------------ param

TEST_F(EditorTest, ParamOnEmptyTableGetsExactlyOneRecord) {
    // This handle is taken before the window opens, so the count of 1 below also requires that a
    // record appended by the editor shows through a Table opened earlier.
    auto t = table("param");
    ASSERT_EQ(t->recCount(), 0);
    EditorWindow* w = open("param");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t->recCount(), 1);
    // Record numbers start at 1; recno() gives 0 when no record is current, as the delete tests
    // below check.
    EXPECT_EQ(w->cursor().recno(), 1);
    EXPECT_TRUE(ctl(w, "diefuel")->isEnabled());
    // open() returns only a window that did not exist before the command ran, so the second
    // opening must build a new editor and not bring back the closed one.
    w->close();
    QApplication::processEvents();
    // A second opening finds the record and adds none.
    w = open("param");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t->recCount(), 1);
}

// The record is added before the window opens, so the editor has to find it and leave the count at
// 1.
TEST_F(EditorTest, ParamShowsRecordOneAndWritesOnLeaving) {
    add("param", {{"diefuel", "1.25"}, {"location", "Test County"}});
    EditorWindow* w = open("param");
    ASSERT_NE(w, nullptr);
    auto t = table("param");
    EXPECT_EQ(t->recCount(), 1);
    EXPECT_EQ(ctl(w, "diefuel")->text(), "1.25");
    EXPECT_EQ(ctl(w, "location")->text(), "Test County");
    // No record bar, no Browse.
    EXPECT_EQ(w->findChild<QPushButton*>("next"), nullptr);
    EXPECT_EQ(w->findChild<QPushButton*>("browse"), nullptr);

    type(w, "gas", "2.10");
    // No save step comes between typing and reading: type() ends with Tab, and leaving the field
    // is what writes it to the table.
    EXPECT_EQ(t->str(1, "gas"), "2.10");
    // A mask of 8 "X": at most 8 characters of anything.
    type(w, "stint", "7.5 pct!!x");
    // Ten characters are typed. The first eight make "7.5 pct!"; the second "!" and the "x" are
    // dropped, and the text that did fit is still written.
    EXPECT_EQ(t->str(1, "stint"), "7.5 pct!");
    // The field holds 30 characters, so of the 35 typed the last 5 are cut.
    type(w, "location", QString(35, 'L'));
    EXPECT_EQ(t->str(1, "location"), std::string(30, 'L'));
}

// The table starts empty, so opening the editor appends record 1 and the footnote goes there. The
// focus never leaves the box before the close, so the write has to come from closing the window
// and not from a lost focus on Tab.
TEST_F(EditorTest, ParamFootnoteIsMultiLineAndWrittenOnClose) {
    EditorWindow* w = open("param");
    ASSERT_NE(w, nullptr);
    auto* box = ctl<QPlainTextEdit>(w, "comment");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, "Prices of 2026");
    // Closing the window writes the field being typed in.
    w->close();
    EXPECT_EQ(table("param")->str(1, "comment"), "Prices of 2026");
}

// The focus is set by hand once, on the first field. From then on the keys go to whatever widget
// Tab reached, so the test fails if the tab order differs from the order of the array.
TEST_F(EditorTest, ParametersFilledWithTheKeyboardAlone) {
    EditorWindow* w = open("param");
    ASSERT_NE(w, nullptr);
    ctl(w, "diefuel")->setFocus(Qt::TabFocusReason);
    const char* fields[] = {"diefuel", "elec", "gas", "lpgas", "natgas", "stint", "itint", "location"};
    const char* values[] = {"3.10", "0.12", "2.95", "1.60", "8.00", "7.5", "6.25", "Corvale County"};
    for (int i = 0; i < 8; ++i) {
        QWidget* f = QApplication::focusWidget();
        // An ASSERT, because after a wrong step the keys that follow would land in another field
        // and each later check would fail for the same reason.
        ASSERT_EQ(f, ctl(w, fields[i])) << fields[i];
        QTest::keyClicks(f, values[i]);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    QWidget* box = QApplication::focusWidget();
    ASSERT_EQ(box, ctl<QPlainTextEdit>(w, "comment"));
    QTest::keyClicks(box, "Costs per acre");
    // By default a QPlainTextEdit takes Tab as text. Here Tab must leave the box, since leaving is
    // what writes the footnote checked below.
    QTest::keyClick(box, Qt::Key_Tab);
    auto t = table("param");
    // The values are read only after all the fields are filled, so a later field that overwrote an
    // earlier one would show up here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t->str(1, fields[i]), values[i]) << fields[i];
    EXPECT_EQ(t->str(1, "comment"), "Costs per acre");
}

TEST_F(EditorTest, CategoryPickedWithTheKeyboard) {
    // An input's catnum holds the record number of its category: Seed is 1 and Chemicals is 2. The
    // list is sorted by name, so Chemicals is row 0, and picking row 0 must store 2.
    add("opincats", {{"name", "Seed"}});
    add("opincats", {{"name", "Chemicals"}});
    add("opinputs", {{"name", "Corn seed"}, {"catnum", "1"}, {"category", "Seed"}});
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    auto* p = ctl<Picker>(w, "catnum");
    p->setFocus(Qt::TabFocusReason);
    // A plain combo box can step its selection on Down while closed. The picker must not, or
    // moving through the form with the arrow keys would refile the input.
    QTest::keyClick(p, Qt::Key_Down); // closed: nothing
    EXPECT_EQ(table("opinputs")->str(1, "catnum"), "1");
    QTest::keyClick(p, Qt::Key_F4); // opens the list
    ASSERT_TRUE(p->isOpen());
    QAbstractItemView* v = p->view();
    v->setCurrentIndex(v->model()->index(0, 0)); // Chemicals comes first by name
    // The key goes to the list's view and not to the picker, as the open list has the keyboard.
    // The events are then processed so that the pick is complete before the table is read.
    QTest::keyClick(v, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(table("opinputs")->str(1, "catnum"), "2");
    // A pick writes two fields: the number in catnum and a copy of the name in category.
    EXPECT_EQ(table("opinputs")->str(1, "category"), "Chemicals");
    EXPECT_EQ(p->currentText(), "Chemicals");
}

// ------------------------------------------------------------------ captions

struct FormTexts {
    // The name given to open(), which is also the object name of the window that open() looks for.
    const char* form;
    const char* caption;
    const char* heading;
    // Compared with the window's "helpTopic" property.
    int help;
    // The first string is the object name of the control; its label is found under that name plus
    // "_label". The second is compared exactly, so trailing and doubled spaces count.
    std::vector<std::pair<const char*, const char*>> labels; // field, label
};

// Apart from param, which appends its own record, the editors open here on empty tables, so
// captions and labels must be there even with no current record.
TEST_F(EditorTest, CaptionsHeadingsHelpAndLabelsAreTheSystemsOwn) {
    // clang-format off
    const std::vector<FormTexts> cases = {
        {"param", "PARAMETERS", "Universal Parameters", 680,
         {{"diefuel", "Diesel Fuel Price "}, {"elec", "Electricity Price "}, {"gas", "Gasoline Price"},
          {"lpgas", "LP Gas Price "}, {"natgas", "Natural Gas Price "}, {"stint", "Short Term Interest Rate "},
          {"itint", "Intermediate Int Rate "}, {"location", "Budget Title Extension"},
          {"comment", "Footnote for Budget Reports"}}},
        {"labor", "Special Labor", "Labor", 400,
         {{"name", "Name/Type"}, {"unit", "Unit of Measure"}, {"price", "Wage Rate"}, {"comment", "Comment"},
          {"displab", "Appears in Input Report?"}}},
        {"opnames", "Operation/Activity Names", "Operation/Activity Names", 460, {{"name", "Name"}}},
        {"opincats", "Categories", "Operating Input Categories", 330, {{"name", "Name"}}},
        {"opinputs", "OPERATING  INPUTS", "Operating Inputs", 450,
         {{"name", "Name"}, {"unit", "Unit of Measure"}, {"price", "Price per Unit"}, {"catnum", "Category "},
          {"costyld", "Cost Proportional  to Yield ?"}, {"comment", "Comment"},
          {"dispopin", "Appears in Input Report?"}}},
        {"residual", "RESIDUALS", "Residual Cost Items", 550,
         {{"name", "Name"}, {"calnum", "Calculation Number Below"}, {"costacre", "   1. Cost/Budget Unit "},
          {"pincome", "   2. Percent of Income"}, {"pdirexp", "   3. Percent of Direct Expenses"},
          {"ptotexp", "   4. Percent of Total Expenses"}, {"comment", "Comment"}}},
        {"products", "PRODUCTS", "Products", 490,
         {{"name", "Name"}, {"unit", "Unit of Measure"}, {"budprice", "Budget Price "},
          {"highprice", "High Price "}, {"targprice", "Contract Price "}, {"futrprice", "Futures Price"},
          {"averprice", "Average Price "}, {"loanprice", "Loan Rate "}, {"lowprice", "Low Price ."},
          {"comment", "Comment"}, {"dispprod", "Appears in Input Report?"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Adds the form's name to the message of any failure in this round; without it the seven
        // rounds could not be told apart.
        SCOPED_TRACE(c.form);
        EditorWindow* w = open(c.form);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), c.caption);
        auto* h = w->findChild<QLabel*>("heading");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->text(), c.heading);
        EXPECT_EQ(w->property("helpTopic").toInt(), c.help);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        for (auto& [field, label] : c.labels) {
            auto* l = w->findChild<QLabel*>(QString(field) + "_label");
            ASSERT_NE(l, nullptr) << field;
            EXPECT_EQ(l->text(), label) << field;
            // The buddy ties a label to its control for shortcuts and for screen readers. It is
            // looked up as a plain QWidget because the fields are of several classes: line edits,
            // a picker and multi-line boxes.
            EXPECT_EQ(l->buddy(), w->findChild<QWidget*>(field)) << field;
        }
        w->close();
    }
}

TEST_F(EditorTest, UnitTextsAndHints) {
    EditorWindow* w = open("param");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>("elec_unit")->text(), "$/killowattt hour");
    EXPECT_EQ(w->findChild<QLabel*>("natgas_unit")->text(), "$/thousand cubic feet");
    w->close();
    add("products", {{"name", "Corn"}});
    w = open("products");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>("lowprice_unit")->text(), "$/unit of measure");
    EXPECT_EQ(ctl(w, "dispprod")->toolTip(), "Y or N");
}

// ------------------------------------------------------------------ navigation

TEST_F(EditorTest, NavigationFollowsTheNameOrderAndStopsAtTheEnds) {
    // By name the visible records run Disk (2), harvest (3), plow (1); by record number they would
    // run plow, Disk, harvest. The two orders differ, so the steps below show which one is used.
    add("opnames", {{"name", "plow"}});    // 1
    add("opnames", {{"name", "Disk"}});    // 2
    add("opnames", {{"name", "harvest"}}); // 3
    add("opnames", {{"name", "Apply"}});   // 4
    // Apply would sort first, so an editor that did not skip deleted records would open on it and
    // not on Disk.
    table("opnames")->setDeleted(4, true);
    EditorWindow* w = open("opnames");
    ASSERT_NE(w, nullptr);
    auto* name = ctl(w, "name");
    // Name order ignores case; the deleted record is skipped.
    EXPECT_EQ(name->text(), "Disk");
    struct Step {
        const char* button;
        const char* shows;
    };
    // clang-format off
    const Step steps[] = {{"next", "harvest"}, {"next", "plow"},     {"next", "plow"}, // Next on the last stays
                          {"previous", "harvest"}, {"first", "Disk"}, {"previous", "Disk"},
                          {"last", "plow"}};
    // clang-format on
    for (auto& s : steps) {
        // Each step starts from the record the step before left, so the rows of the array depend
        // on their order.
        click(w, s.button);
        EXPECT_EQ(name->text(), s.shows) << s.button;
    }
}

// Taxes is last both by name and by record number, so nothing follows it. The editor then stands
// on no record rather than falling back to Insurance.
TEST_F(EditorTest, DeletingTheLastRecordLeavesNoRecordAndDisablesTheFields) {
    add("residual", {{"name", "Insurance"}}); // 1
    add("residual", {{"name", "Taxes"}});     // 2
    EditorWindow* w = open("residual");
    ASSERT_NE(w, nullptr);
    click(w, "last");
    ASSERT_EQ(w->cursor().recno(), 2);
    click(w, "delete");
    // Stops the test here if no question came up, since back() on an empty vector is undefined.
    ASSERT_FALSE(hook.shown.empty());
    EXPECT_EQ(hook.shown.back().text, "Are you sure?");
    EXPECT_EQ(hook.shown.back().title, "DELETE RESIDUAL");
    EXPECT_EQ(hook.shown.back().icon, MsgIcon::Stop);
    EXPECT_EQ(hook.shown.back().buttons, MsgButtons::YesNo);
    auto t = table("residual");
    EXPECT_TRUE(t->deleted(2));
    EXPECT_EQ(t->recCount(), 2); // marked, never removed
    // 0 stands for no current record; the fields are then emptied and disabled, so nothing can be
    // typed that has no record to go to.
    EXPECT_EQ(w->cursor().recno(), 0);
    auto* name = ctl(w, "name");
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(ctl(w, "costacre")->isEnabled());
    // Delete with no current record does nothing and asks nothing.
    size_t asked = hook.shown.size();
    click(w, "delete");
    // The count is compared and not the last text, because the earlier question has the same text
    // as a second one would.
    EXPECT_EQ(hook.shown.size(), asked);
    // Next from there shows the last record.
    click(w, "next");
    EXPECT_EQ(name->text(), "Insurance");
    EXPECT_TRUE(name->isEnabled());
}

// With no current record, Previous has no place to step back from. It goes to the last record that
// is left, Barley, just as Next does in the test above.
TEST_F(EditorTest, PreviousAfterDeletingTheLastShowsTheLastRecord) {
    add("products", {{"name", "Barley"}});
    add("products", {{"name", "Wheat"}});
    EditorWindow* w = open("products");
    ASSERT_NE(w, nullptr);
    click(w, "last");
    click(w, "delete");
    ASSERT_EQ(w->cursor().recno(), 0);
    click(w, "previous");
    EXPECT_EQ(ctl(w, "name")->text(), "Barley");
}

TEST_F(EditorTest, DeleteShowsTheNextRecordAndNoKeepsEverything) {
    add("residual", {{"name", "A"}});
    add("residual", {{"name", "B"}});
    add("residual", {{"name", "C"}});
    EditorWindow* w = open("residual");
    ASSERT_NE(w, nullptr);
    click(w, "next"); // B
    // The hook reads this member each time a question is asked, so a change here takes effect from
    // the next click on.
    answer = MsgAnswer::No;
    click(w, "delete");
    EXPECT_FALSE(table("residual")->deleted(2));
    EXPECT_EQ(ctl(w, "name")->text(), "B");
    answer = MsgAnswer::Yes;
    click(w, "delete");
    EXPECT_TRUE(table("residual")->deleted(2));
    // C follows B in name order. When a record follows the deleted one, it becomes current; only
    // deleting the last one leaves none.
    EXPECT_EQ(ctl(w, "name")->text(), "C");
}

// Record 3 is marked as deleted but still takes up its place in the file, so with records 1 to 3
// there the new one is number 4 and record 3 is not reused.
TEST_F(EditorTest, AddNumbersTheRecordAfterAllRecordsDeletedIncluded) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    add("labor", {{"name", "Helper"}, {"unit", "hour"}});
    add("labor", {{"name", "Gone"}, {"unit", "hour"}});
    table("labor")->setDeleted(3, true);
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    auto t = table("labor");
    EXPECT_EQ(t->recCount(), 4);
    EXPECT_EQ(w->cursor().recno(), 4);
    // The unit "hour" is a default that Add writes, not a copy of a neighbour: the same value
    // appears later in this file for a labor table that was empty.
    EXPECT_EQ(t->str(4, "unit"), "hour");
    EXPECT_EQ(t->str(4, "displab"), "Y");
    EXPECT_EQ(ctl(w, "unit")->text(), "hour");
    // Add puts the focus on the name, so the user can type at once.
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "name"));
    type(w, "name", "Custom hire");
    EXPECT_EQ(t->str(4, "name"), "Custom hire");
}

TEST_F(EditorTest, AddDefaultsOfProductsAndNone) {
    EditorWindow* w = open("products");
    ASSERT_NE(w, nullptr);
    // An empty products table stays empty when its editor opens, unlike param. The fields are
    // disabled until Add makes a record.
    EXPECT_EQ(w->cursor().recno(), 0);
    EXPECT_FALSE(ctl(w, "name")->isEnabled());
    click(w, "add");
    EXPECT_EQ(table("products")->str(1, "dispprod"), "Y");
    EXPECT_TRUE(ctl(w, "name")->isEnabled());
    w->close();
    w = open("opnames");
    click(w, "add");
    EXPECT_EQ(table("opnames")->recCount(), 1);
    // This form has no default values, so the added record stays blank.
    EXPECT_EQ(table("opnames")->str(1, "name"), "");
}

// ------------------------------------------------------------------ labor

// A labour table another program saved in cp1251 (language-driver byte
// 0xC9): the editor shows its Cyrillic names, and what is typed is stored
// in cp1251.
TEST_F(EditorTest, LaborTableInCp1251ShowsAndStoresCyrillic) {
    const fs::path file = fs::path(ctx.state.input_set_name) / "labor.dbf";
    {
        // Marks the blank table as cp1251 by changing byte 29 of its header on disk. This comes
        // before add() and open(), so both meet a table that already carries the mark.
        std::string b = fixture::read_file(file);
        b[29] = '\xC9';
        fixture::write_file(file, b);
    }
    add("labor", {{"name", "Тракторист"}, {"unit", "hour"}});
    // The name is the first field: its bytes follow the first record's flag.
    ASSERT_EQ(table("labor")->fieldIndex("name"), 0);
    auto nameBytes = [&] {
        const std::string b = fixture::read_file(file);
        // Bytes 8 and 9 hold the header's length, low byte first: 0x41 and 0x01 would give 65 +
        // 256 = 321. The casts matter where char is signed, as a byte of 0x80 or more would
        // otherwise turn negative and spoil the sum.
        const size_t header = (unsigned char)b[8] | (unsigned char)b[9] << 8;
        // Skips the header and the one-byte deletion flag of record 1, then takes the first 10
        // bytes of the name.
        return b.substr(header + 1, 10);
    };
    // Ten letters in ten bytes: one byte for each letter, where UTF-8 would take twenty. The file
    // is read directly and not through Table, which would convert the text back and hide how it is
    // stored.
    EXPECT_EQ(nameBytes(), "\xD2\xF0\xE0\xEA\xF2\xEE\xF0\xE8\xF1\xF2");
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ctl(w, "name")->text(), QString::fromUtf8("Тракторист"));
    // Typed key by key; the test library's key clicks take ASCII only.
    auto* box = ctl(w, "name");
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar c : QString::fromUtf8("Механик")) {
        // The key code can be 0 because a line edit inserts the text that the event carries.
        // sendEvent() delivers at once and takes no ownership, so the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), QString::fromUtf8("Механик"));
    QTest::keyClick(box, Qt::Key_Tab);
    // The letters typed all exist in cp1251, so storing them must not bring up a message.
    EXPECT_TRUE(hook.shown.empty());
    // Seven letters and three spaces. The new name is shorter than the old one, so the padding has
    // to cover the old name's last three letters.
    EXPECT_EQ(nameBytes(), std::string("\xCC\xE5\xF5\xE0\xED\xE8\xEA   "));
    // Writing a record must leave the header's mark as it was; otherwise the stored bytes would be
    // read in another encoding next time.
    EXPECT_EQ(static_cast<unsigned char>(fixture::read_file(file)[29]), 0xC9);
}

TEST_F(EditorTest, LaborRecordOneCannotBeDeletedEvenWhenAlone) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    click(w, "delete");
    // Exactly one message: the refusal comes in place of the question, so "Are you sure?" must not
    // be asked before or after it.
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Cannot delete this record!");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(table("labor")->deleted(1));
    EXPECT_EQ(w->cursor().recno(), 1);
}

TEST_F(EditorTest, LaborOtherRecordsAreDeletedAfterTheQuestion) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    add("labor", {{"name", "Helper"}, {"unit", "hour"}});
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    click(w, "next"); // record order: Helper is record 2
    // Labor is walked by record number, unlike the forms sorted by name. By name, Helper would
    // have come first and Next would show Operator.
    ASSERT_EQ(ctl(w, "name")->text(), "Helper");
    click(w, "delete");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Are you sure?");
    EXPECT_TRUE(table("labor")->deleted(2));
}

// The copy is a second, read-only box that follows the unit once that field is left. It only
// displays: the table has the value in the unit field.
TEST_F(EditorTest, LaborUnitIsCopiedBesideTheWageRateWhenLeft) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    auto* copy = ctl(w, "unit_copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "hour");
    EXPECT_TRUE(copy->isReadOnly());
    EXPECT_EQ(w->findChild<QLabel*>("price_unit")->text(), "$ /");
    type(w, "unit", "day");
    EXPECT_EQ(copy->text(), "day");
    EXPECT_EQ(table("labor")->str(1, "unit"), "day");
}

// type() clears the field before each text, so the three rounds do not build on each other: "n" is
// stored as "N", "x" leaves a blank, and "y" is stored as "Y".
TEST_F(EditorTest, YesNoMaskTakesOnlyYOrNAndCapitalises) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"displab", "Y"}});
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    type(w, "displab", "n");
    EXPECT_EQ(table("labor")->str(1, "displab"), "N");
    type(w, "displab", "x");
    EXPECT_EQ(table("labor")->str(1, "displab"), ""); // the x was refused, the field emptied
    type(w, "displab", "y");
    EXPECT_EQ(table("labor")->str(1, "displab"), "Y");
}

// ------------------------------------------------------------------ opinputs

TEST_F(EditorTest, OpinputsAddWithNoCategoryAppendsNone) {
    // An added input must belong to a category. With none in the table, Add first creates one
    // called None as record 1 and then files the input under it, so both tables grow by a single
    // click.
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    auto cats = table("opincats");
    auto in = table("opinputs");
    ASSERT_EQ(cats->recCount(), 1);
    EXPECT_EQ(cats->str(1, "name"), "None");
    EXPECT_EQ(in->str(1, "catnum"), "1");
    EXPECT_EQ(in->str(1, "category"), "None");
    EXPECT_EQ(in->str(1, "dispopin"), "Y");
    EXPECT_EQ(ctl<Picker>(w, "catnum")->shown(), "None");
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "name"));
}

// Shows that the order ignores case: "fertilizer" comes before "Seed", while a comparison by bytes
// would put the capital S first and give catnum 1.
TEST_F(EditorTest, OpinputsAddTakesTheFirstCategoryByName) {
    add("opincats", {{"name", "Seed"}});       // 1
    add("opincats", {{"name", "fertilizer"}}); // 2
    add("opincats", {{"name", "Chemicals"}});  // 3
    table("opincats")->setDeleted(3, true);    // hidden, so Fertilizer comes first
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    auto in = table("opinputs");
    // A visible category exists, so no None is appended and the count stays at 3.
    EXPECT_EQ(table("opincats")->recCount(), 3);
    EXPECT_EQ(in->str(1, "catnum"), "2");
    // The copy keeps the category's own spelling, small first letter included.
    EXPECT_EQ(in->str(1, "category"), "fertilizer");
}

// A deleted category counts as absent when the first one is looked for, yet it keeps its record
// number. So None becomes record 2, and the input must point to 2 and not to 1.
TEST_F(EditorTest, OpinputsAddWhenEveryCategoryIsDeletedFilesUnderNewNone) {
    add("opincats", {{"name", "Seed"}});
    table("opincats")->setDeleted(1, true);
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    auto cats = table("opincats");
    ASSERT_EQ(cats->recCount(), 2);
    EXPECT_EQ(cats->str(2, "name"), "None");
    EXPECT_EQ(table("opinputs")->str(1, "catnum"), "2");
}

TEST_F(EditorTest, PickedCategoryResortsTheInputAndNextGoesOnFromThere) {
    add("opincats", {{"name", "Alpha"}});                                     // 1
    add("opincats", {{"name", "Beta"}});                                      // 2
    add("opincats", {{"name", "Gamma"}});                                     // 3
    add("opinputs", {{"name", "A"}, {"catnum", "1"}, {"category", "Alpha"}}); // 1
    add("opinputs", {{"name", "B"}, {"catnum", "2"}, {"category", "Beta"}});  // 2
    add("opinputs", {{"name", "C"}, {"catnum", "3"}, {"category", "Gamma"}}); // 3
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ctl(w, "name")->text(), "A"); // the first input in its order
    auto* p = ctl<Picker>(w, "catnum");
    EXPECT_EQ(p->shown(), "Alpha");
    // The picker lists the categories by name; choose Gamma.
    auto rows = p->buildRows();
    // The rows are indexed below, so a short list has to stop the test here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].columns[0], "Gamma");
    // choose() takes the row, counted from 0, while catnum gets the record number: row 2 stores 3.
    // The inputs are sorted by their category first, so their order changes from A, B, C to B, A,
    // C.
    p->choose(2);
    auto in = table("opinputs");
    EXPECT_EQ(in->str(1, "catnum"), "3");
    EXPECT_EQ(in->str(1, "category"), "Gamma");
    EXPECT_EQ(p->shown(), "Gamma");
    // The cursor holds on to the record, not to its place in the order, so resorting does not move
    // the editor to another input.
    EXPECT_EQ(w->cursor().recno(), 1); // still on A, now between B and C
    click(w, "next");
    EXPECT_EQ(ctl(w, "name")->text(), "C");
    // The first click goes from C back to A, the second from A to B, which now comes before it.
    click(w, "previous");
    click(w, "previous");
    EXPECT_EQ(ctl(w, "name")->text(), "B");
}

TEST_F(EditorTest, CategoryPickerShowsDeletedNameAndBlankForNone) {
    add("opincats", {{"name", "Seed"}});
    add("opincats", {{"name", "Fuel"}});
    table("opincats")->setDeleted(1, true);
    struct Case {
        const char* catnum;
        const char* shows;
    };
    // Category 1 is deleted but still gives its name, so old inputs stay readable. Blank, 0, a
    // number past the two records and text that is no number all show nothing.
    const Case cases[] = {{"1", "Seed"}, {"2", "Fuel"}, {"", ""}, {"0", ""}, {"3", ""}, {"x", ""}};
    // The category copy is left blank on purpose for the check: the name shown can then only come
    // from opincats by way of catnum.
    for (auto& c : cases)
        add("opinputs", {{"name", "Input"}, {"catnum", c.catnum}});
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    auto* p = ctl<Picker>(w, "catnum");
    for (int r = 1; r <= 6; ++r) {
        // Goes straight to the record by its number, whatever the sort order; the six inputs share
        // one name. Moving the cursor this way needs redisplay() after it to bring the controls up
        // to date.
        w->cursor().go(r);
        w->redisplay();
        EXPECT_EQ(p->shown(), cases[r - 1].shows) << "catnum " << cases[r - 1].catnum;
        EXPECT_EQ(p->currentText(), cases[r - 1].shows);
    }
    // The deleted category is not listed.
    auto rows = p->buildRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columns[0], "Fuel");
    // A row carries the category's record number as text, not its place in the list: Fuel is the
    // only row but its value is 2.
    EXPECT_EQ(rows[0].value, "2");
}

// An input's category is a copy made when the category was picked. Renaming the category does not
// touch it, so the copy can differ from the name in opincats until a category is picked again.
TEST_F(EditorTest, RenamingACategoryLeavesTheNameCopies) {
    add("opincats", {{"name", "Seed"}});
    add("opinputs", {{"name", "Corn seed"}, {"catnum", "1"}, {"category", "Seed"}});
    EditorWindow* w = open("opincats");
    ASSERT_NE(w, nullptr);
    type(w, "name", "Seeds");
    EXPECT_EQ(table("opincats")->str(1, "name"), "Seeds");
    EXPECT_EQ(table("opinputs")->str(1, "category"), "Seed");
}

// ------------------------------------------------------------------ browse

TEST_F(EditorTest, BrowseEditWritesThroughAndTheSelectedRowBecomesCurrent) {
    add("residual", {{"name", "Taxes"}, {"calnum", "1"}});     // 1
    add("residual", {{"name", "Insurance"}, {"calnum", "2"}}); // 2
    add("residual", {{"name", "Deleted"}});                    // 3
    table("residual")->setDeleted(3, true);
    EditorWindow* w = open("residual");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ctl(w, "name")->text(), "Insurance");
    QString title;
    std::vector<int> rows;
    QStringList headings;
    // The click on Browse returns only when the modal grid is closed, so the work inside the grid
    // must be queued before it. The timer fires in the grid's own event loop. The locals captured
    // by reference are still alive then, and are checked after the click.
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        title = g->windowTitle();
        rows = g->rows();
        auto* m = g->model();
        for (int c = 0; c < m->columnCount(); ++c)
            headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Row 2 is Taxes: change its cost per unit, then leave it selected.
        m->setData(m->index(1, 2), "12.50", Qt::EditRole);
        // The selected row decides where the editor goes: row 1 is Taxes, record 1. The editor was
        // on Insurance, so the move shows.
        g->view()->setCurrentIndex(m->index(1, 0));
        g->accept();
    });
    click(w, "browse");
    EXPECT_EQ(title, "Allocated Items");
    // rows() gives record numbers in the order shown: Insurance is 2 and Taxes is 1. The deleted
    // record 3 is not listed.
    EXPECT_EQ(rows, (std::vector<int>{2, 1}));
    EXPECT_EQ(headings,
              (QStringList{"Name", "Calculation", "Cost/Acre", "% Income", "% Dir Cost", "% Tot Cost"}));
    EXPECT_EQ(table("residual")->str(1, "costacre"), "12.50");
    EXPECT_EQ(w->cursor().recno(), 1);
    EXPECT_EQ(ctl(w, "name")->text(), "Taxes");
    // The form has to reread the record after the grid closes, or it would go on showing the cost
    // from before the edit.
    EXPECT_EQ(ctl(w, "costacre")->text(), "12.50");
}

TEST_F(EditorTest, BrowseOfOpinputsShowsItsColumnsAndRereadsTheCategory) {
    add("opincats", {{"name", "Seed"}});
    add("opincats", {{"name", "Fuel"}});
    add("opinputs", {{"name", "Corn"}, {"catnum", "1"}, {"category", "Seed"}});
    EditorWindow* w = open("opinputs");
    ASSERT_NE(w, nullptr);
    QStringList headings;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        auto* m = g->model();
        for (int c = 0; c < m->columnCount(); ++c)
            headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Column 3, counted from 0, is Catnum. The grid writes just this one field, where a pick
        // in the form would also write the category name.
        m->setData(m->index(0, 3), "2", Qt::EditRole); // catnum typed in the grid
        g->accept();
    });
    click(w, "browse");
    EXPECT_EQ(headings, (QStringList{"Name", "Unit", "Price", "Catnum", "Category", "Cost/Yield", "Comment",
                                     "Display"}));
    // No picker rule ran: the name copy stays, the shown category is re-read.
    EXPECT_EQ(table("opinputs")->str(1, "category"), "Seed");
    EXPECT_EQ(ctl<Picker>(w, "catnum")->shown(), "Fuel");
}

// Closes one window by its button and the other by close(), to cover both ways. The tables are
// then released and opened again, so the values must come from the files and not from memory
// shared with an editor.
TEST_F(EditorTest, TypedValuesAreOnDiskAfterEverythingIsClosed) {
    EditorWindow* w = open("products");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    type(w, "name", "Soybeans");
    type(w, "unit", "bushel"); // a mask of 4 keeps "bush"
    type(w, "budprice", "9.85");
    type(w, "dispprod", "n");
    click(w, "close");
    // No event loop runs in the test body, so a window waiting for its deferred deletion is
    // destroyed only when these events are sent by hand. The tracker check after it relies on
    // that.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ctx.editors.empty()); // a closed window leaves the tracker
    w = open("labor");
    ASSERT_NE(w, nullptr);
    click(w, "add");
    type(w, "name", "Operator");
    type(w, "price", "18.50");
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the windows alone is not enough, as the context can still hold the tables open in
    // its work areas.
    ctx.areas.closeAll();
    // Nothing holds the tables now: a new open reads the files.
    auto p = table("products");
    ASSERT_EQ(p->recCount(), 1);
    EXPECT_EQ(p->str(1, "name"), "Soybeans");
    EXPECT_EQ(p->str(1, "unit"), "bush");
    EXPECT_EQ(p->str(1, "budprice"), "9.85");
    EXPECT_EQ(p->str(1, "dispprod"), "N");
    auto l = table("labor");
    ASSERT_EQ(l->recCount(), 1);
    EXPECT_EQ(l->str(1, "name"), "Operator");
    // Neither the unit nor displab was typed; both are defaults that Add wrote, and they must
    // reach the disk as well.
    EXPECT_EQ(l->str(1, "unit"), "hour");
    EXPECT_EQ(l->str(1, "price"), "18.50");
    EXPECT_EQ(l->str(1, "displab"), "Y");
}

TEST_F(EditorTest, BrowseWithoutATitleIsCalledAfterTheWindow) {
    add("products", {{"name", "Corn"}});
    EditorWindow* w = open("products");
    ASSERT_NE(w, nullptr);
    QString title;
    QStringList headings;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        title = g->windowTitle();
        for (int c = 0; c < g->model()->columnCount(); ++c)
            headings << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        g->accept();
    });
    click(w, "browse");
    // The residual form gives its grid a title of its own, Allocated Items. This one gives none,
    // so the caption of the window is used.
    EXPECT_EQ(title, "PRODUCTS");
    EXPECT_EQ(headings,
              (QStringList{"Name", "Unit", "Budget Price", "Contract Price", "Loan Price", "Futures Price",
                           "High Price", "Avg Price", "Low Price", "Comment", "Display"}));
}

// ------------------------------------------------------------------ windows

TEST_F(EditorTest, BarOfAnOpenEditorBringsThatOneToTheFront) {
    add("products", {{"name", "Barley"}});
    add("products", {{"name", "Corn"}});
    add("opnames", {{"name", "Plow"}});
    EditorWindow* a = open("products");
    ASSERT_NE(a, nullptr);
    // Moves to record 2, away from the record a new editor starts on, so that a fresh window could
    // be told from the old one.
    click(a, "last");
    EditorWindow* other = open("opnames");
    ASSERT_NE(other, nullptr);
    a->showMinimized();
    QApplication::processEvents();
    // Counts visible windows only, since a closed one may stay in the list of top-level widgets
    // until it is destroyed.
    auto editorsNamed = [](const QString& name) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EditorWindow*>(w) && w->objectName() == name && w->isVisible())
                ++n;
        return n;
    };
    // The command is run directly because open() returns only new windows and would give null when
    // an open one is brought to the front.
    ASSERT_TRUE(reg.run(input_command_of("products"), ctx));
    QApplication::processEvents();
    // No second copy: the open one is shown again where it was, on its record.
    EXPECT_EQ(editorsNamed("products"), 1);
    EXPECT_FALSE(a->isMinimized());
    EXPECT_EQ(a->cursor().recno(), 2);
    EXPECT_EQ(ctl(a, "name")->text(), "Corn");
    // Once it is closed, the bar opens a fresh editor.
    a->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EditorWindow* b = open("products");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(editorsNamed("products"), 1);
    // A new editor starts on the first record by name, Barley, and does not remember the place of
    // the closed one.
    EXPECT_EQ(b->cursor().recno(), 1);
}

TEST_F(EditorTest, EnterPressesTheFocusedButtonOfTheRecordBar) {
    add("products", {{"name", "Barley"}});
    add("products", {{"name", "Corn"}});
    EditorWindow* w = open("products");
    ASSERT_NE(w, nullptr);
    auto* next = w->findChild<QPushButton*>("next");
    next->setFocus();
    // A QPushButton by default answers to Space, and to Return only as a default button in a
    // dialog, so the editor has to see to this key itself.
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(ctl(w, "name")->text(), "Corn");
    auto* first = w->findChild<QPushButton*>("first");
    first->setFocus();
    // The Enter key of the number pad is a different key code from Return, so it is tried
    // separately.
    QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ctl(w, "name")->text(), "Barley");
    auto* close = w->findChild<QPushButton*>("close");
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(EditorTest, ShellClosesEditorsAndWritesTheFieldBeingTyped) {
    add("opnames", {{"name", "Plow"}});
    EditorWindow* w = open("opnames");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(ctx.editors.empty());
    auto* e = ctl(w, "name");
    e->setFocus();
    e->selectAll();
    // The field is not left after typing, so the text is not yet written when closeAll() is
    // called; closing has to write it first.
    QTest::keyClicks(e, "Chisel");
    // A QPointer turns null when its object is destroyed. This tells a window that was deleted
    // from one that was merely hidden.
    QPointer<EditorWindow> p = w;
    ctx.editors.closeAll();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(table("opnames")->str(1, "name"), "Chisel");
    EXPECT_TRUE(ctx.editors.empty());
}

TEST_F(EditorTest, CommandWithoutAnOpenSetShowsTheErrorAndOpensNothing) {
    ctx.state.input_set_name = "";
    // A folder name made up of spaces must count as no folder, the same as an empty one.
    ctx.state.input_sub_dir = std::string(10, ' ');
    // run() returns true though no editor opens, so its result does not tell whether a window came
    // up. That is why the tracker is checked as well.
    EXPECT_TRUE(reg.run("Labor", ctx));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(hook.shown[0].text.find("labor"), std::string::npos);
    EXPECT_TRUE(ctx.editors.empty());
}

TEST_F(EditorTest, CommandWithAMissingTableShowsTheFile) {
    // SetUp() creates all the tables, so the file is removed here to make just this one missing.
    // The bar is called Residuals, but the message must name the table, residual.
    fs::remove(fs::path(ctx.state.input_set_name) / "residual.dbf");
    EXPECT_TRUE(reg.run("Residuals", ctx));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(hook.shown[0].text.find("residual"), std::string::npos);
    EXPECT_TRUE(ctx.editors.empty());
}

TEST_F(EditorTest, EveryBarIsRegistered) {
    // These texts are the keys of the registry, not the form names used by open(), which gets its
    // key from input_command_of().
    for (const char* bar : {"Universal Parameters", "Labor", "Operation/Activity Names",
                            "Operating Input Categories", "Operating Inputs", "Residuals", "Products"})
        EXPECT_TRUE(reg.has(bar)) << bar;
}

} // namespace tavo::test

namespace tavo::test {

TEST_F(EditorTest, LaborBrowseShowsItsColumnsWholeWhereTheScreenAllows) {
    add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"displab", "Y"}});
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    // Filled in while the grid is open and checked after it closes, since the sizes can be
    // measured only on a window that is shown.
    int lastRight = 0, viewportWidth = 0, windowWidth = 0, screenWidth = 0;
    QString lastHead;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        // Lets the pending layout and resize events run first; otherwise the widths could be those
        // from before the grid settled.
        QApplication::processEvents();
        QTableView* v = g->view();
        const int last = g->model()->columnCount() - 1;
        lastHead = g->model()->headerData(last, Qt::Horizontal, Qt::DisplayRole).toString();
        // The right edge of the last column, measured in the viewport. A column at 620 that is 60
        // wide ends at 680 and shows whole in a viewport of 700, but not in one of 650.
        lastRight = v->columnViewportPosition(last) + v->columnWidth(last);
        viewportWidth = v->viewport()->width();
        windowWidth = g->frameGeometry().width();
        screenWidth = g->screen()->availableGeometry().width();
        g->accept();
    });
    click(w, "browse");
    EXPECT_EQ(lastHead, "Display");
    // The last column shows whole, or the grid already takes the screen's width.
    EXPECT_TRUE(lastRight <= viewportWidth || windowWidth >= screenWidth - 16)
        << lastRight << " " << viewportWidth << " " << windowWidth << " " << screenWidth;
    EXPECT_GT(windowWidth, 700); // wider than the grid used to open
}

} // namespace tavo::test

namespace tavo::test {

TEST_F(EditorTest, EveryFieldOfEveryEditorHasAName) {
    fs::create_directories(ctx.state.work_path); // the machines' cost tables
    add("labor", {{"name", "Operator"}, {"unit", "hour"}});
    add("tractors", {{"name", "T-120"}});
    add("selfpros", {{"name", "Combine"}});
    add("implmnts", {{"name", "Plow"}});
    // The table is called durinv, while the form opened below is durableinv.
    add("durinv", {{"name", "Bin"}});
    add("opincats", {{"name", "Seed"}});
    add("opinputs", {{"name", "Corn seed"}, {"catnum", "1"}});
    for (const char* form : {"param", "labor", "tractors", "selfpros", "implmnts", "durableinv", "opnames",
                             "opincats", "opinputs", "residual", "products"}) {
        SCOPED_TRACE(form);
        EditorWindow* w = open(form);
        ASSERT_NE(w, nullptr);
        int checked = 0;
        // The search goes down through all levels, so it also finds the inner parts of compound
        // controls. The two conditions below drop those that a user does not reach as fields.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!(qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                  qobject_cast<QAbstractButton*>(c) || qobject_cast<QPlainTextEdit*>(c)))
                continue;
            // Skips what cannot take the focus, what is hidden within the window, and the parts of
            // a combo box, for which the combo box itself is checked. isVisibleTo() asks about the
            // window's own layout, so it does not depend on whether the window is on screen.
            if (c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(w) ||
                qobject_cast<QComboBox*>(c->parentWidget()))
                continue;
            QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(c);
            ASSERT_NE(ai, nullptr);
            // Qt can take this name from an accessible name set on the control, from a button's
            // text or from a label whose buddy it is, so any of these will do. A name of spaces
            // alone counts as missing.
            EXPECT_FALSE(ai->text(QAccessible::Name).trimmed().isEmpty()) << c->objectName().toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 2); // a field and a button at least, or the walk saw nothing
        w->close();
        // Destroys the window before the next form opens, so the rounds do not pile up editors.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace tavo::test
