// The budget editor driven through its real window, offscreen, by object
// name; the message hook answers every box and records what was shown.
#include "budgets/budgetform.h"

#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "budgets/core/budpack.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/replacedtables.h"
#include "fixture/tempdir.h"
#include "generator/generate.h"
#include "inputs/browsegrid.h"
#include "inputs/picker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QAbstractItemModel>

#include <gtest/gtest.h>

#include <deque>

using namespace tavo;

#include "budgets/editor_fixture.h"

#include <QAccessible>

using tavo::budtest::BudgetEditor;
using tavo::budtest::GridSeen;


// With no budget row in the set, every refusal here has to come as a message and not as a change
// to a table. Closing afterwards must stay silent too, as there is nothing to pack or renumber.
TEST_F(BudgetEditor, EmptySetShowsZeroOfZeroAndTheThreeMessages) {
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Budget Data");
    EXPECT_EQ(ctx.state.budform, "open");
    EXPECT_FALSE(ctx.editors.empty());
    QStringList caps;
    for (int i = 0; i < 5; ++i)
        caps << f->pages()->tabText(i);
    EXPECT_EQ(caps, (QStringList{"Title", "Products", "Operations", "Single Durables", "Durable Budgets"}));
    EXPECT_EQ(in<QLineEdit>(f, "title", "title1")->text(), "");
    // Without a current budget there is no row for a typed title to go into, so the field has to
    // be disabled and not just empty.
    EXPECT_FALSE(in<QLineEdit>(f, "title", "title1")->isEnabled());
    click(f, "title", "delete");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "No Budgets!");
    EXPECT_EQ(hook.shown[0].title, "WARNING");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
    // Both child pages refuse in the same way: Add for want of a budget, Delete for want of a row.
    // The messages are checked by position in click order, so the record is cleared at the start
    // of each round.
    for (auto [t, pg, rec] :
         {std::tuple{1, "products", "prod_recno"}, std::tuple{2, "operations", "op_recno"}}) {
        hook.shown.clear();
        tab(f, t);
        EXPECT_EQ(counter(f, pg, rec), "0 of 0");
        click(f, pg, "add");
        click(f, pg, "delete");
        ASSERT_EQ(hook.shown.size(), 2u) << pg;
        EXPECT_EQ(hook.shown[0].text, "No Budget Specified");
        EXPECT_EQ(hook.shown[0].title, "WARNING");
        EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
        EXPECT_EQ(hook.shown[1].text, "No Data!");
        EXPECT_EQ(hook.shown[1].title, "WARNING");
        // A refused Add must not have appended anything. Counts cannot be negative, so a sum of 0
        // means that both tables are still empty.
        EXPECT_EQ(btab("cbud")->recCount() + btab("bbud")->recCount(), 0);
    }
    EXPECT_FALSE(in<QPushButton>(f, "operations", "ok")->isEnabled());
    hook.shown.clear();
    // QPointer turns null when its object is destroyed, which lets the test ask whether the form
    // is gone without touching freed memory.
    QPointer<BudgetForm> alive = f;
    click(f, "operations", "exit");
    EXPECT_EQ(ctx.state.budform, "closed");
    // A deferred delete waits for the event loop, and none is running between the lines of a test.
    // Sending these events by hand makes the deletion happen now, before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(hook.shown.empty()) << (hook.shown.empty()
                                            ? ""
                                            : hook.shown[0].text); // no renum, no packing error
    EXPECT_TRUE(ctx.editors.empty());
}

// Deleting budget 2 and adding budget 6 leaves keys 1, 3, 4, 5 and 6. Closing must turn them into
// 1 to 5, so 3 becomes 2, 4 becomes 3, 5 becomes 4 and 6 becomes 5, and the child rows and the
// links between budgets must follow.
TEST_F(BudgetEditor, DeleteTwoOfFiveAddSixCloseRenumbers) {
    for (int i = 1; i <= 5; ++i) {
        budget(i, "Budget " + std::to_string(i));
        child("bbud", i, "20240401", "b" + std::to_string(i));
        child("cbud", i, "20240901", "b" + std::to_string(i));
    }
    // This row belongs to budget 4 and points at budget 2, the one about to be deleted. Its own
    // key must become 3 and its link must end as 0, as its target no longer exists. Keys are
    // right-aligned in four characters, hence the leading blanks.
    int link = child("ebud", 4, "", "link");
    btab("ebud")->setStr(link, "bdodbudid", "   2");
    // This row belongs to budget 1 and points at budget 5, which survives as 4. It is record 2 of
    // ebud although its budget comes first, so the checks at the end go by record number and not
    // by budget order.
    int link5 = child("ebud", 1, "", "link");
    btab("ebud")->setStr(link5, "bdodbudid", "   5");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(label(f, "title", "budid"), "   1");
    click(f, "title", "next");
    EXPECT_EQ(label(f, "title", "budid"), "   2");
    // The answer has to be in place before the click, because the box is answered while the click
    // is still being handled.
    answers = {MsgAnswer::Yes};
    click(f, "title", "delete");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Are you sure?");
    EXPECT_EQ(hook.shown[0].title, "DELETE BUDGET");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
    EXPECT_EQ(label(f, "title", "budid"), "   1"); // the preceding budget
    // The delete only marks rows and notes that packing is due. The marked records stay in bbud
    // and cbud at their old positions, which is why record 2 can still be asked for below.
    EXPECT_EQ(f->editorState().packbuds, "Y");
    EXPECT_TRUE(btab("bbud")->deleted(2));
    EXPECT_TRUE(btab("cbud")->deleted(2));
    click(f, "title", "add");
    // The new budget gets 6 although 2 has just become free. Gaps are closed by the renumbering at
    // close, never by reusing a key in the meantime.
    EXPECT_EQ(label(f, "title", "budid"), "   6");
    EXPECT_EQ(QApplication::focusWidget(), in<QLineEdit>(f, "title", "title1"));
    type(in<QLineEdit>(f, "title", "title1"), "Budget 6");
    // Pages 2 and 3 now belong to budget 6.
    tab(f, 2);
    EXPECT_EQ(label(f, "operations", "op_budid"), "   6");
    EXPECT_EQ(label(f, "operations", "budgettitle1"), "Budget 6");
    click(f, "operations", "add");
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 1");
    EXPECT_EQ(QApplication::focusWidget(), in<QLineEdit>(f, "operations", "bdopdate"));
    click(f, "operations", "exit");
    EXPECT_EQ(ctx.state.budform, "closed");

    auto abud = btab("abud");
    // Five budgets less one deleted plus one added, with the marked row really gone from the
    // table.
    ASSERT_EQ(abud->recCount(), 5);
    const char* titles[5] = {"Budget 1", "Budget 3", "Budget 4", "Budget 5", "Budget 6"};
    for (int r = 1; r <= 5; ++r) {
        // After the renumbering a budget's key equals its record number, so the loop can derive
        // the expected key from the position.
        EXPECT_EQ(abud->raw(r, "budid"), *budkey(r));
        EXPECT_EQ(abud->str(r, "title1"), titles[r - 1]);
    }
    auto bbud = btab("bbud");
    std::vector<std::string> keys;
    for (int r = 1; r <= bbud->recCount(); ++r)
        keys.push_back(bbud->raw(r, "budid") + ":" + bbud->str(r, "bdoptimes"));
    // Each entry is the new key and the old bdoptimes text, so a row that was moved to the wrong
    // budget shows up: b3 must now sit under 2. The row of budget 2 is missing, and the last entry
    // has no text because that row was added on the page and left blank.
    EXPECT_EQ(keys, (std::vector<std::string>{"   1:b1", "   2:b3", "   3:b4", "   4:b5", "   5:"}));
    auto ebud = btab("ebud");
    ASSERT_EQ(ebud->recCount(), 2);
    EXPECT_EQ(ebud->raw(1, "budid"), "   3");
    EXPECT_EQ(ebud->raw(1, "bdodbudid"), "   0"); // budget 2 is gone
    EXPECT_EQ(ebud->raw(2, "bdodbudid"), "   4");
}

// The rule for a month field is that a bad value keeps the focus and stays visible for correction,
// while the table keeps the last valid value, here 3. Only Cancel or a valid month lets the user
// move on.
TEST_F(BudgetEditor, MonthCheckKeepsTheFocusAndStoresOnlyAValidMonth) {
    budget(1, "A");
    btab("abud")->setStr(1, "bcfm", "3");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    auto* bcfm = in<QLineEdit>(f, "title", "bcfm");
    auto* ulm = in<QLineEdit>(f, "title", "ulm");
    // The values cover both sides of the range 1 to 12, a negative number and a blank. The blank
    // counts as bad here, where a month is already stored.
    for (const char* bad : {"13", "0", "-1", ""}) {
        hook.shown.clear();
        type(bcfm, bad);
        leaveTo(ulm);
        ASSERT_EQ(hook.shown.size(), 1u) << bad;
        EXPECT_EQ(hook.shown[0].text, "Not a valid month!");
        EXPECT_EQ(hook.shown[0].title, "TAVO Error Message");
        EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
        EXPECT_EQ(hook.shown[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(QApplication::focusWidget(), bcfm) << bad;
        // The refused text must stay in the field. Putting the stored 3 back at this point would
        // take away what the user is meant to correct; that happens on Cancel only.
        EXPECT_EQ(bcfm->text(), bad);
        EXPECT_EQ(btab("abud")->str(1, "bcfm"), "3") << bad;
    }
    // Cancel puts the stored value back and lets the user go on.
    hook.shown.clear();
    answers = {MsgAnswer::Cancel};
    type(bcfm, "14");
    leaveTo(ulm);
    EXPECT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(bcfm->text(), "3");
    EXPECT_EQ(QApplication::focusWidget(), ulm);
    EXPECT_EQ(btab("abud")->str(1, "bcfm"), "3");
    // A valid month is stored without a word.
    hook.shown.clear();
    type(bcfm, "7");
    leaveTo(ulm);
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(btab("abud")->str(1, "bcfm"), "7");
    EXPECT_EQ(QApplication::focusWidget(), ulm);
}

// The danger here is a loop. Sending the focus back to bcfm makes eim lose it in turn, and if the
// blank eim were then checked and refused as well, the two fields would throw the focus and the
// messages back and forth.
TEST_F(BudgetEditor, RefusedMonthKeepsTheTitlePageAndNeverPingPongs) {
    budget(1, "A");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    auto* bcfm = in<QLineEdit>(f, "title", "bcfm");
    auto* eim = in<QLineEdit>(f, "title", "eim");
    // Both months are blank: leaving a bad bcfm for the blank eim asks once.
    type(bcfm, "13");
    leaveTo(eim);
    // Several rounds of events give queued focus changes time to play out, so that a second
    // message would have appeared before the count is taken.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), bcfm);
    // A change of page is a leave too: refused, the Title page stays.
    hook.shown.clear();
    f->pages()->setCurrentIndex(1);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(f->pages()->currentIndex(), 0);
    // The page must stay and nothing may be stored. Whether the refusal asks again is left open,
    // as long as it does not ask twice.
    EXPECT_LE(hook.shown.size(), 1u);
    EXPECT_EQ(btab("abud")->str(1, "bcfm"), "");
}

// Budget 1 has type 2 and budget 2 has type 1. The rule runs three times: on opening, Products and
// Durable Budgets are both off; on moving to budget 2 both come on; on moving back only Durable
// Budgets goes off again. The first run therefore differs from later ones for the same budget, and
// the test holds that difference in place.
TEST_F(BudgetEditor, DurableFirstBudgetOpensWithProductsDisabledUntilTheRuleRunsAgain) {
    budget(1, "Orchard", 2);
    budget(2, "Corn", 1);
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QTabWidget* t = f->pages();
    EXPECT_FALSE(t->isTabEnabled(1));
    EXPECT_TRUE(t->isTabEnabled(2));
    EXPECT_TRUE(t->isTabEnabled(3));
    EXPECT_FALSE(t->isTabEnabled(4));
    EXPECT_FALSE(in<Picker>(f, "title", "r1num")->isEnabled());
    // The clear button stays usable while its picker is disabled; the two do not share one enabled
    // state.
    EXPECT_TRUE(in<QPushButton>(f, "title", "r1num_clear")->isEnabled());
    click(f, "title", "next");
    EXPECT_TRUE(t->isTabEnabled(1));
    EXPECT_TRUE(t->isTabEnabled(4));
    EXPECT_TRUE(in<Picker>(f, "title", "r1num")->isEnabled());
    click(f, "title", "previous");
    EXPECT_TRUE(t->isTabEnabled(1)); // later applications leave Products enabled
    EXPECT_FALSE(t->isTabEnabled(4));
    // Choosing a type stores it, applies the rule and moves into the month.
    in<QRadioButton>(f, "title", "entordur1")->click();
    // The move into the month field may still be queued when click returns, so events are run
    // before the focus is checked.
    QApplication::processEvents();
    EXPECT_EQ(btab("abud")->num(1, "entordur"), 1);
    EXPECT_TRUE(t->isTabEnabled(4));
    EXPECT_EQ(QApplication::focusWidget(), in<QLineEdit>(f, "title", "bcfm"));
}

TEST_F(BudgetEditor, ResidualPickAndClear) {
    budget(1, "A");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    choose(f, "title", "r2num", "Taxes");
    // The table holds the record number of the picked row and the picker shows its name, so the
    // two are checked separately.
    EXPECT_EQ(btab("abud")->str(1, "r2num"), "1");
    EXPECT_EQ(in<Picker>(f, "title", "r2num")->shown(), "Taxes");
    click(f, "title", "r2num_clear");
    // The raw value shows that clearing writes four blanks, the full width of the field. A stored
    // 0 would be a number, not an empty reference.
    EXPECT_EQ(btab("abud")->raw(1, "r2num"), "    ");
    EXPECT_EQ(in<Picker>(f, "title", "r2num")->shown(), "");
}

// Rows are shown in date order with a blank date first. The added row starts as 1 of 3; once dated
// 04/01/24 it belongs between 02/01/24 and 06/01/24 and becomes 2 of 3.
TEST_F(BudgetEditor, UndatedRowComesFirstAndMovesWhenItGetsADate) {
    budget(1, "A");
    child("cbud", 1, "20240201", "feb");
    child("cbud", 1, "20240601", "jun");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 1);
    EXPECT_EQ(counter(f, "products", "prod_recno"), "1 of 2");
    EXPECT_EQ(in<QLineEdit>(f, "products", "bdpddate")->text(), "02/01/24");
    EXPECT_EQ(label(f, "products", "bud_unit"), "acre");
    click(f, "products", "add");
    EXPECT_EQ(counter(f, "products", "prod_recno"), "1 of 3");
    auto* date = in<QLineEdit>(f, "products", "bdpddate");
    EXPECT_EQ(QApplication::focusWidget(), date);
    choose(f, "products", "bdpdnum", "Wheat");
    EXPECT_EQ(label(f, "products", "prod_unit"), "cwt");
    type(date, "04/01/24");
    // The date is taken over when the field is left, not while it is typed. The row then moves in
    // the list but stays the current one, so the counter follows it to its new place.
    leaveTo(in<QLineEdit>(f, "products", "bdpdquan"));
    EXPECT_EQ(counter(f, "products", "prod_recno"), "2 of 3");
    auto cbud = btab("cbud");
    // The position on the page is 2 but the record is still number 3, because sorting does not
    // move rows in the table. Mixing up the two numbers would read another row here.
    EXPECT_EQ(cbud->date(3, "bdpddate"), (Date{2024, 4, 1}));
    EXPECT_EQ(cbud->str(3, "bdpdnum"), "2");
    EXPECT_EQ(cbud->raw(3, "budid"), "   1");
    // Deleting it shows the preceding row; the question defaults to Yes.
    click(f, "products", "delete");
    ASSERT_FALSE(hook.shown.empty());
    EXPECT_EQ(hook.shown.back().title, "DELETE PRODUCT");
    EXPECT_EQ(hook.shown.back().defaultAnswer, MsgAnswer::Yes);
    EXPECT_EQ(counter(f, "products", "prod_recno"), "1 of 2");
    EXPECT_TRUE(cbud->deleted(3));
}

// Picking an implement stores its record number and also copies the tractor number from the
// implement's own record. Plow is implement 1 and brings tractor 2, which is shown as T-200 with
// size 200.
TEST_F(BudgetEditor, ImplementPickCopiesTheTractorAndRefusesBadOnes) {
    budget(1, "A");
    child("bbud", 1, "20240401", "1");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    auto bbud = btab("bbud");
    Picker* trac = in<Picker>(f, "operations", "bdoptrac");
    Picker* impl2 = in<Picker>(f, "operations", "bdopimpl2");
    // With no implement on the row, the tractor and the second implement have nothing to depend
    // on, so both pickers start disabled.
    EXPECT_FALSE(trac->isEnabled());
    EXPECT_FALSE(impl2->isEnabled());
    choose(f, "operations", "bdopimpl1", "Plow");
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(bbud->str(1, "bdopimpl1"), "1");
    EXPECT_EQ(bbud->str(1, "bdoptrac"), "2");
    EXPECT_EQ(trac->shown(), "T-200");
    EXPECT_EQ(label(f, "operations", "trac_size"), "200");
    EXPECT_EQ(label(f, "operations", "impl1_size"), "5b");
    EXPECT_TRUE(trac->isEnabled());
    EXPECT_TRUE(impl2->isEnabled());
    // Each case gives the implement to pick, the number stored for it and the tractor number left
    // on the row. The message does not undo the pick: the implement is kept and its tractor number
    // is copied as it stands, blank, 0 or 9, while the tractor picker shows nothing.
    struct Case {
        const char* name;
        const char* recno;
        const char* trac;
    };
    for (const Case& c : {Case{"Disk", "3", ""}, Case{"Harrow", "5", "0"}, Case{"Drill", "4", "9"}}) {
        hook.shown.clear();
        choose(f, "operations", "bdopimpl1", c.name);
        ASSERT_EQ(hook.shown.size(), 1u) << c.name;
        EXPECT_EQ(hook.shown[0].text, "Bad Tractor Number in Tractor File");
        EXPECT_EQ(hook.shown[0].title, "ERROR");
        EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
        EXPECT_EQ(bbud->str(1, "bdopimpl1"), c.recno);
        EXPECT_EQ(bbud->str(1, "bdoptrac"), c.trac);
        EXPECT_EQ(trac->shown(), "");
    }
    // Implement 2 replaces the tractor; clearing implement 1 keeps implement 2
    // and the enabling follows the row.
    hook.shown.clear();
    choose(f, "operations", "bdopimpl1", "Plow");
    choose(f, "operations", "bdopimpl2", "Planter");
    EXPECT_EQ(bbud->str(1, "bdoptrac"), "1");
    // Clearing implement 1 also blanks the tractor, even though that tractor came from implement
    // 2. Both pickers stay enabled because implement 2 is still on the row; they go off only when
    // it is cleared too.
    click(f, "operations", "bdopimpl1_clear");
    EXPECT_EQ(bbud->str(1, "bdopimpl1"), "");
    EXPECT_EQ(bbud->str(1, "bdoptrac"), "");
    EXPECT_EQ(bbud->str(1, "bdopimpl2"), "2");
    EXPECT_TRUE(impl2->isEnabled());
    EXPECT_TRUE(trac->isEnabled());
    click(f, "operations", "bdopimpl2_clear");
    EXPECT_FALSE(impl2->isEnabled());
    EXPECT_FALSE(trac->isEnabled());
}

TEST_F(BudgetEditor, CategoryJumpLandsInThePickedCategory) {
    budget(1, "A");
    int r = child("bbud", 1, "20240401", "1");
    // The rate is stored before any input is picked, so the test can tell the two actions apart:
    // jumping to a category changes the input and keeps the rate of 150, while clearing the input
    // wipes the rate as well.
    btab("bbud")->setStr(r, "bdop2oiq", "150");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    auto bbud = btab("bbud");
    // SEED's first input in the inputs' order is BEAN SEED (4), although
    // SEED TREATMENT's A-TREAT sorts before it.
    choose(f, "operations", "opcat2", "SEED");
    EXPECT_EQ(bbud->str(1, "bdop2oi"), "4");
    EXPECT_EQ(bbud->str(1, "bdop2oiq"), "150");
    EXPECT_EQ(in<Picker>(f, "operations", "bdop2oi")->shown(), "BEAN SEED");
    EXPECT_EQ(label(f, "operations", "opi2_um"), "bag");
    // Each line shows its own category; the other lines hold no input.
    EXPECT_EQ(in<Picker>(f, "operations", "opcat2")->shown(), "SEED");
    for (const char* c : {"opcat1", "opcat3", "opcat4", "opcat5", "opcat6"})
        EXPECT_EQ(in<Picker>(f, "operations", c)->shown(), "") << c;
    choose(f, "operations", "opcat1", "SEED TREATMENT");
    EXPECT_EQ(bbud->str(1, "bdop1oi"), "2");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat1")->shown(), "SEED TREATMENT");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat2")->shown(), "SEED");
    click(f, "operations", "bdop2oi_clear");
    EXPECT_EQ(bbud->str(1, "bdop2oi"), "");
    EXPECT_EQ(bbud->str(1, "bdop2oiq"), "");
    EXPECT_EQ(bbud->str(1, "bdop1oi"), "2");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat2")->shown(), "");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat1")->shown(), "SEED TREATMENT");
}

TEST_F(BudgetEditor, OperationFieldsCarryTheirCaptionsAsNames) {
    budget(1, "A");
    child("bbud", 1, "20240401", "1");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdsplabiq")->accessibleName(), "Special Labor hours");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat3")->accessibleName(), "3rd Operating Input category");
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdop6oiq")->accessibleName(), "6th Operating Input rate");
}

// Assistive technology reads a picker by its caption before and after a
// value is chosen (the value is its value, not its name): every picker of
// the Operations and Single Durables pages, the category and activity
// pickers among them.
TEST_F(BudgetEditor, PickersKeepTheirCaptionsAsNamesAfterAChoice) {
    rows("durinv", {{{"name", "Pump"}, {"unit", "gal"}}});
    budget(1, "A");
    child("bbud", 1, "20240401", "1");
    child("dbud", 1, "20240401", "100");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    const std::pair<int, const char*> pages[] = {{2, "operations"}, {3, "durables"}};
    for (const auto& [index, pg] : pages) {
        SCOPED_TRACE(pg);
        tab(f, index);
        int chosen = 0;
        for (Picker* p : page(f, pg)->findChildren<Picker*>()) {
            SCOPED_TRACE(p->objectName().toStdString());
            // The interface can come back null for an object without one, so this check has to
            // stop the test before the pointer is used.
            QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(p);
            ASSERT_NE(ai, nullptr);
            // The name is copied before the choice is made, to be compared with what is read
            // afterwards. Trimming it first means that a caption made only of blanks fails as
            // well.
            const std::string name = ai->text(QAccessible::Name).toStdString();
            EXPECT_FALSE(QString::fromStdString(name).trimmed().isEmpty());
            // A picker with nothing in its list cannot be given a value, so only its name is
            // checked and it does not add to the count.
            if (p->buildRows().empty())
                continue;
            p->choose(0);
            QApplication::processEvents();
            ASSERT_FALSE(p->shown().isEmpty());
            EXPECT_EQ(ai->text(QAccessible::Name).toStdString(), name);
            // This catches the chosen text being reported as the name; it belongs in the
            // accessible value, checked next.
            EXPECT_NE(ai->text(QAccessible::Name), p->shown());
            EXPECT_EQ(ai->text(QAccessible::Value).toStdString(), p->shown().toStdString());
            EXPECT_EQ(ai->role(), QAccessible::ComboBox);
            ++chosen;
        }
        // Without a lower bound the loop would pass even if no picker were found or all lists were
        // empty.
        EXPECT_GE(chosen, 7); // six categories or eight activities, and more
    }
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    EXPECT_EQ(name(in<Picker>(f, "operations", "opcat3")), "3rd Operating Input category");
    EXPECT_EQ(name(in<Picker>(f, "durables", "appl1")), "1st Application Activity Name");
    EXPECT_EQ(in<Picker>(f, "durables", "appl1")->shown(), "Plant"); // name order: Plant, Plow
}

// The two budgets have different units and only the second has an operation, so a label or counter
// that was not refreshed after the move would give itself away.
TEST_F(BudgetEditor, SpinnerMovesBetweenBudgetsOnEveryPage) {
    budget(1, "A", 1, "acre");
    budget(2, "B", 1, "head");
    child("bbud", 2, "20240101", "x");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    EXPECT_EQ(counter(f, "operations", "op_recno"), "0 of 0");
    auto* spin = in<QAbstractSpinBox>(f, "operations", "spinner");
    // Stepping down goes forward to the next budget and stepping up goes back, as in a list read
    // from top to bottom. This is the reverse of a spin box that counts.
    spin->stepDown();
    QApplication::processEvents();
    EXPECT_EQ(label(f, "operations", "op_budid"), "   2");
    EXPECT_EQ(label(f, "operations", "bud_unit"), "head");
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 1");
    EXPECT_TRUE(in<QPushButton>(f, "operations", "ok")->isEnabled());
    spin->stepDown(); // stays on the last
    QApplication::processEvents();
    EXPECT_EQ(label(f, "operations", "op_budid"), "   2");
    EXPECT_EQ(f->editorState().curbud, "   2");
    // The pages share one current budget, so the move made on the Operations page must already
    // show on the Title page.
    tab(f, 0);
    EXPECT_EQ(label(f, "title", "budid"), "   2");
    in<QAbstractSpinBox>(f, "title", "spinner")->stepUp();
    QApplication::processEvents();
    EXPECT_EQ(label(f, "title", "budid"), "   1");
    EXPECT_EQ(f->editorState().curbud, "   1");
}

// Closing all editors must do the same work as the Exit button. Budget 1 is deleted, so B and its
// product row move from key 2 to key 1.
TEST_F(BudgetEditor, ExitOfTheProgramRunsTheCloseSteps) {
    budget(1, "A");
    budget(2, "B");
    child("cbud", 2, "", "c2");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    click(f, "title", "delete"); // budget 1, answered Yes
    // A bad month being typed is not stored and asks nothing on the way out.
    hook.shown.clear();
    // The field is not left after typing, so its check has not run yet. Closing takes the focus
    // away too, but must neither store 13 nor stop the exit with a question.
    type(in<QLineEdit>(f, "title", "eim"), "13");
    ctx.editors.closeAll();
    EXPECT_TRUE(hook.shown.empty());
    QApplication::processEvents();
    EXPECT_EQ(ctx.state.budform, "closed");
    auto abud = btab("abud");
    ASSERT_EQ(abud->recCount(), 1);
    EXPECT_EQ(abud->str(1, "title1"), "B");
    EXPECT_EQ(abud->raw(1, "budid"), "   1");
    EXPECT_EQ(btab("cbud")->raw(1, "budid"), "   1");
    EXPECT_EQ(abud->str(1, "eim"), "");
}

// The pack is all or nothing. Only cbud fails, yet abud and bbud must still hold their marked rows
// and old keys, since a set packed in part would have children under the wrong budget.
TEST_F(BudgetEditor, PackingFailureSaysSoAndLeavesTheSet) {
    budget(1, "A");
    budget(2, "B");
    child("bbud", 1, "", "b1");
    child("cbud", 1, "", "c1");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    click(f, "title", "delete");
    // The callback is told the name of a table as it is replaced and throws for cbud, which makes
    // the packing fail partway, as a full disk would.
    fixture::on_table_replaced([](const std::string& t) {
        if (t == "cbud")
            throw DbfError("cbud.dbf", "disk full");
    });
    hook.shown.clear();
    click(f, "title", "exit");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Error encountered while packing files");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
    // The failure is reported but does not keep the window open; the work stays pending in the
    // tables.
    EXPECT_EQ(ctx.state.budform, "closed");
    auto abud = btab("abud");
    EXPECT_EQ(abud->recCount(), 2);
    EXPECT_TRUE(abud->deleted(1));
    EXPECT_TRUE(btab("bbud")->deleted(1));
    EXPECT_EQ(btab("bbud")->raw(1, "budid"), "   1");
    // The next editor finishes the pending pack and renumbering at its close.
    fixture::on_table_replaced(nullptr);
    QApplication::processEvents();
    f = open();
    ASSERT_TRUE(f);
    // Nothing has been deleted in this session, so the flag must come from the marked rows found
    // on opening. The marked budget 1 is skipped, and the first one shown still has its old key 2.
    EXPECT_EQ(f->editorState().packbuds, "Y");
    EXPECT_EQ(label(f, "title", "budid"), "   2");
    click(f, "title", "exit");
    abud = btab("abud");
    ASSERT_EQ(abud->recCount(), 1);
    EXPECT_EQ(abud->raw(1, "budid"), "   1");
    EXPECT_EQ(abud->str(1, "title1"), "B");
    EXPECT_EQ(btab("bbud")->recCount(), 0);
}

TEST_F(BudgetEditor, BrowseListsWithTheirTitlesColumnsAndAReadOnlyKey) {
    budget(1, "A");
    budget(2, "B");
    child("cbud", 1, "20240101", "1");
    // This row of budget 2 is there to be left out: cbud holds three rows, but the Products list
    // opened from budget 1 must show two.
    child("cbud", 2, "20240101", "1");
    child("cbud", 1, "", "2");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    GridSeen t;
    // Arming has to come before the click that opens the list. The checks on seen then make sure
    // that a grid was really caught before its contents are compared.
    t.arm();
    click(f, "title", "browse");
    ASSERT_TRUE(t.seen);
    EXPECT_EQ(t.title, "Titles");
    EXPECT_EQ(t.headers, (QStringList{"BudID", "Title1", "Title2", "BegCash", "EndInt", "Ulm", "Budnum",
                                      "Acres", "BudUnit"}));
    EXPECT_EQ(t.rows, 2);
    EXPECT_FALSE(t.keyEditable);
    EXPECT_TRUE(t.secondEditable);
    tab(f, 1);
    GridSeen p;
    p.arm();
    click(f, "products", "browse");
    ASSERT_TRUE(p.seen);
    EXPECT_EQ(p.title, "Products");
    EXPECT_EQ(p.headers, (QStringList{"BudID", "Date", "Prod Num", "Quant"}));
    EXPECT_EQ(p.rows, 2); // the page view of budget 1
    EXPECT_FALSE(p.keyEditable);
    tab(f, 2);
    GridSeen o;
    o.arm();
    click(f, "operations", "browse");
    ASSERT_TRUE(o.seen);
    EXPECT_EQ(o.title, "Operations");
    // Ten columns come first, then an input and a rate for each of six lines, so 10 + 6 x 2 = 22.
    // That puts the first input at index 10 and the last rate at index 21.
    ASSERT_EQ(o.headers.size(), 22);
    EXPECT_EQ(o.headers.mid(0, 10), (QStringList{"Bud ID", "Date", "T. O.", "Op Name", "Implmnt1", "Implmnt2",
                                                 "Tractor", "SelfProp", "Sp Labor", "Sp Lab Quant"}));
    EXPECT_EQ(o.headers[10], "OpIn1");
    EXPECT_EQ(o.headers[21], "OpIn6Q");
}

// Product 99, implement 42 and input 77 have no row to refer to. Such a reference must show as
// blank, with no message, and must not disturb the other fields of its row, such as the quantity
// of 5.
TEST_F(BudgetEditor, ReferencesPastTheirTablesShowBlank) {
    budget(1, "A");
    int r = child("cbud", 1, "20240101", "5");
    btab("cbud")->setStr(r, "bdpdnum", "99");
    int o = child("bbud", 1, "20240101", "1");
    btab("bbud")->setStr(o, "bdopimpl1", "42");
    btab("bbud")->setStr(o, "bdop3oi", "77");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 1);
    EXPECT_EQ(in<Picker>(f, "products", "bdpdnum")->shown(), "");
    EXPECT_EQ(label(f, "products", "prod_unit"), "");
    EXPECT_EQ(in<QLineEdit>(f, "products", "bdpdquan")->text(), "5");
    tab(f, 2);
    EXPECT_EQ(in<Picker>(f, "operations", "bdopimpl1")->shown(), "");
    EXPECT_EQ(label(f, "operations", "impl1_size"), "");
    EXPECT_EQ(in<Picker>(f, "operations", "bdop3oi")->shown(), "");
    // A stored implement 1, even past the table, enables its dependants.
    EXPECT_TRUE(in<Picker>(f, "operations", "bdopimpl2")->isEnabled());
    EXPECT_TRUE(hook.shown.empty());
}

TEST_F(BudgetEditor, ApplyOkReturnsToTheFirstRowOfTheCurrentBudget) {
    budget(1, "A");
    child("bbud", 1, "20240101", "1");
    child("bbud", 1, "20240301", "2");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    int calls = 0;
    // The callback takes the place of the dialog and runs inside the click on OK. It checks what
    // the form has prepared by then, and changes tables behind the form's back so that the form
    // has to read them again afterwards.
    f->applyToMore = [&](BudgetForm& form) {
        ++calls;
        EXPECT_EQ(ctx.state.which_bud_tab, "operations");
        EXPECT_EQ(form.editorState().wantedbud, "   1");
        // The dialog writes the operation into another budget's rows.
        child("bbud", 2, "20240101", "copy");
        btab("abud")->setStr(1, "title1", "A renamed");
    };
    tab(f, 2);
    // Going to the last row first makes the return visible; from row 1 the test could not tell a
    // reset from no move at all.
    click(f, "operations", "bottom");
    EXPECT_EQ(counter(f, "operations", "op_recno"), "2 of 2");
    click(f, "operations", "ok");
    EXPECT_EQ(calls, 1);
    // The table now holds three operations, but the copy belongs to budget 2, so the count for
    // budget 1 stays at 2.
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 2");
    EXPECT_EQ(label(f, "operations", "budgettitle1"), "A renamed");
}

// A key has four characters, so 9999 is the largest that fits. The table is filled to that many
// rows, with only the first given a key by the test, and Add must refuse before it appends
// another.
TEST_F(BudgetEditor, AddRefusedPastBudget9999) {
    auto abud = btab("abud");
    for (int i = 1; i <= 9999; ++i)
        abud->appendBlank();
    abud->setStr(1, "budid", "   1");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    // Anything shown while opening this set does not count; only the reply to Add is checked.
    hook.shown.clear();
    click(f, "title", "add");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].title, "WARNING");
    EXPECT_NE(hook.shown[0].text.find("9999"), std::string::npos);
    EXPECT_EQ(abud->recCount(), 9999);
}

TEST_F(BudgetEditor, PagesCarryTheirHelpTopics) {
    budget(1, "A");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    const std::pair<const char*, int> topics[] = {
        {"title", 120}, {"products", 90}, {"operations", 80}, {"durables", 630}, {"durbudgets", 30}};
    for (auto [name, topic] : topics)
        EXPECT_EQ(page(f, name)->property("helpTopic").toInt(), topic) << name;
    // Pictures of the pages are saved only when the variable is set, and nothing is checked on
    // them. The loop changes the current page, which does no harm because the checks below choose
    // their own.
    if (qEnvironmentVariableIsSet("TAVO_SHOTS"))
        for (int i = 0; i < 5; ++i) {
            tab(f, i);
            f->grab().save(QString("/tmp/budshot%1.png").arg(i));
        }
    tab(f, 3);
    // The form carries a topic of its own that has to follow the current page, besides the fixed
    // one on each page.
    EXPECT_EQ(f->property("helpTopic").toInt(), 630);
    tab(f, 4);
    EXPECT_EQ(f->property("helpTopic").toInt(), 30);
}

// The first row is given everything that could be left behind: a second implement, enabled pickers
// and a chosen category. The new row is blank, so each of these must be gone after Add.
TEST_F(BudgetEditor, OperationsAddStartsBlankWithTheDependentPickersOff) {
    budget(1, "A");
    int r = child("bbud", 1, "20240501", "1");
    btab("bbud")->setStr(r, "bdopimpl2", "2");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    // A stored row with implement 2 only enables both dependants.
    EXPECT_TRUE(in<Picker>(f, "operations", "bdoptrac")->isEnabled());
    EXPECT_TRUE(in<Picker>(f, "operations", "bdopimpl2")->isEnabled());
    EXPECT_EQ(in<Picker>(f, "operations", "bdopimpl2")->shown(), "Planter");
    choose(f, "operations", "opcat3", "FERTILIZER");
    click(f, "operations", "add");
    // The new row has no date and so comes before the dated one, although it is record 2 in the
    // table.
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 2");
    EXPECT_FALSE(in<Picker>(f, "operations", "bdoptrac")->isEnabled());
    EXPECT_FALSE(in<Picker>(f, "operations", "bdopimpl2")->isEnabled());
    EXPECT_EQ(in<Picker>(f, "operations", "bdopimpl2")->shown(), "");
    EXPECT_EQ(in<Picker>(f, "operations", "opcat3")->shown(), "");
    EXPECT_EQ(btab("bbud")->raw(2, "budid"), "   1");
    choose(f, "operations", "bdsplabor", "Hired");
    // The hours are typed but the field is not left before the clear button is pressed. Clearing
    // the labor must still win, leaving both fields blank and not storing 2.5 late.
    type(in<QLineEdit>(f, "operations", "bdsplabiq"), "2.5");
    click(f, "operations", "bdsplabor_clear");
    EXPECT_EQ(btab("bbud")->str(2, "bdsplabor"), "");
    EXPECT_EQ(btab("bbud")->str(2, "bdsplabiq"), "");
    hook.shown.clear();
    // With No the row must stay unmarked and remain the current one.
    answers = {MsgAnswer::No};
    click(f, "operations", "delete");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].title, "DELETE OPERATION");
    EXPECT_FALSE(btab("bbud")->deleted(2));
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 2");
}

namespace {
// What the generator hands to the table printers, per budget.
struct SeenBudget {
    std::string key;
    double income = 0;
    std::vector<std::string> products; // name:quantity:amount
    std::vector<std::string> lines;    // name:input cost
};
// The values are copied out during the call, because the state belongs to the generator and is
// only lent by reference. The copies can then be checked after the run has ended.
struct RecordingPrinter : BudgetPrinter {
    std::vector<SeenBudget> seen;
    void prtbudout(const RunContext&, RunState& st) override {
        SeenBudget b;
        b.key = st.rbud;
        b.income = st.totincome;
        // The generator's arrays are read from index 1 up to and including the last one.
        // QString::number writes 150.0 as 150, which keeps the expected strings short;
        // std::to_string would add six decimals.
        for (int i = 1; i <= st.c; ++i)
            b.products.push_back(st.prod[i].cprodname + ":" +
                                 QString::number(st.prod[i].cprodquan).toStdString() + ":" +
                                 QString::number(st.prod[i].cprodamnt).toStdString());
        for (int i = 1; i <= st.a; ++i)
            b.lines.push_back(st.line[i].aitemname + ":" + QString::number(st.line[i].bcinp).toStdString());
        seen.push_back(b);
    }
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext&, RunState&) override {}
};
// Text sent here is dropped, so only what the printer records is compared.
struct NullSink : TextSink {
    void clear() override {}
    void say(int, int, std::string_view) override {}
    void newPage() override {}
    void load(const std::string&) override {}
};
} // namespace

// This follows figures from the keyboard through the tables to the generator. Corn must earn 150 x
// 4.50 = 675 and spend 2 x 40 = 80 on seed, and Wheat must earn 60 x 6.00 = 360.
TEST_F(BudgetEditor, TwoBudgetsEnteredThroughTheEditorReachTheGenerator) {
    auto products = Table::open(inp / "products.dbf");
    products->setStr(1, "budprice", "4.50");
    products->setStr(2, "budprice", "6.00");
    Table::open(inp / "opinputs.dbf")->setStr(4, "price", "40");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    // The helper ends by leaving the last month field, since a value still being typed is not yet
    // in the table.
    auto titlePage = [&](const char* title, const char* unit) {
        click(f, "title", "add");
        type(in<QLineEdit>(f, "title", "title1"), title);
        type(in<QLineEdit>(f, "title", "budunit"), unit);
        type(in<QLineEdit>(f, "title", "bcfm"), "1");
        type(in<QLineEdit>(f, "title", "eim"), "12");
        leaveTo(in<QLineEdit>(f, "title", "ulm"));
    };
    // The product goes to whichever budget is current, so this must be called right after
    // titlePage for the same budget. Leaving the quantity at the end stores it.
    auto product = [&](const char* date, const char* name, const char* quan) {
        tab(f, 1);
        click(f, "products", "add");
        type(in<QLineEdit>(f, "products", "bdpddate"), date);
        choose(f, "products", "bdpdnum", name);
        type(in<QLineEdit>(f, "products", "bdpdquan"), quan);
        leaveTo(in<QLineEdit>(f, "products", "bdpddate"));
    };
    titlePage("Corn", "acre");
    product("09/15/24", "Corn", "150");
    tab(f, 2);
    click(f, "operations", "add");
    type(in<QLineEdit>(f, "operations", "bdopdate"), "04/15/24");
    type(in<QLineEdit>(f, "operations", "bdoptimes"), "1");
    choose(f, "operations", "bdopname", "Plant");
    choose(f, "operations", "bdopimpl1", "Planter");
    choose(f, "operations", "opcat1", "SEED");
    type(in<QLineEdit>(f, "operations", "bdop1oiq"), "2");
    leaveTo(in<QLineEdit>(f, "operations", "bdoptimes"));
    // The second budget has to be added from the Title page. That makes Wheat current, so the
    // product entered next lands under key 2 and not under Corn.
    tab(f, 0);
    titlePage("Wheat", "acre");
    product("07/01/24", "Wheat", "60");
    click(f, "products", "exit");
    EXPECT_TRUE(hook.shown.empty()) << (hook.shown.empty() ? "" : hook.shown[0].text);

    auto bb = btab("bbud");
    ASSERT_EQ(bb->recCount(), 1);
    EXPECT_EQ(bb->str(1, "bdop1oi"), "4");
    EXPECT_EQ(bb->str(1, "bdop1oiq"), "2");
    EXPECT_EQ(bb->str(1, "bdoptrac"), "1");
    EXPECT_EQ(bb->str(1, "bdoptimes"), "1");
    EXPECT_EQ(Table::open(inp / "opinputs.dbf")->str(4, "price"), "40");
    EXPECT_EQ(bb->date(1, "bdopdate"), (Date{2024, 4, 15}));
    auto abud = btab("abud");
    ASSERT_EQ(abud->recCount(), 2);
    for (int r = 1; r <= 2; ++r)
        abud->setStr(r, "budnum", "1");
    // The generator reads from the open work areas, so they are opened after the editor has closed
    // and the last direct change to abud is made.
    open_all(ctx.state, ctx.areas);
    RecordingPrinter pr;
    NullSink sink;
    GenerateResult res = GENERATE(ctx.areas, 1, pr, sink);
    ASSERT_EQ(res.errorcheck, 0);
    // This must stop the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(pr.seen.size(), 2u);
    EXPECT_EQ(pr.seen[0].key, "   1");
    EXPECT_DOUBLE_EQ(pr.seen[0].income, 675.0); // 150 bu x 4.50
    EXPECT_EQ(pr.seen[0].products, (std::vector<std::string>{"Corn:150:675"}));
    // The lines are searched, not compared by position, so their order is left free. For Planter
    // only the start of the entry is matched, as its cost is not fixed by this test, while the
    // seed line must match with its cost.
    bool planter = false, seed = false;
    for (auto& l : pr.seen[0].lines) {
        planter = planter || l.rfind("Planter", 0) == 0;
        seed = seed || l == "BEAN SEED:80"; // 2 bags x 40
    }
    EXPECT_TRUE(planter);
    EXPECT_TRUE(seed) << ::testing::PrintToString(pr.seen[0].lines);
    EXPECT_EQ(pr.seen[1].key, "   2");
    EXPECT_DOUBLE_EQ(pr.seen[1].income, 360.0); // 60 cwt x 6.00
}

// Qt lets Enter press a push button only if it is a default or auto-default one, so the buttons of
// these pages cannot be taken to react by themselves.
TEST_F(BudgetEditor, EnterPressesTheFocusedButtonOfAPage) {
    budget(1, "Corn");
    budget(2, "Beans");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(label(f, "title", "budid"), "   1");
    auto* next = in<QPushButton>(f, "title", "next");
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(label(f, "title", "budid"), "   2");
    auto* top = in<QPushButton>(f, "title", "top");
    top->setFocus();
    // Return and the Enter key of the number pad are two different key codes in Qt, so each one is
    // tried on a button of its own.
    QTest::keyClick(top, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_EQ(label(f, "title", "budid"), "   1");
}
