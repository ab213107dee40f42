// The Single Durables and Durable Budgets pages of the budget editor, and
// Apply To More Budgets opened from the editor, driven offscreen by object
// name.
#include "budgets/editor_fixture.h"

#include "budgets/budutil_ui.h"
#include "inputs/browsegrid.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QComboBox>
#include <QTabBar>
#include <QButtonGroup>
#include <QListWidget>
#include <QTimer>

#include <functional>

using namespace tavo;

namespace {

// Works the Single Durables and Durable Budgets pages of the budget editor through their fields,
// pickers and buttons, and compares what a page shows with what dbud and ebud store. Tests seed
// the tables first and then open() the form. A step usually types or picks a value, moves the
// focus with leaveTo() so that the field is judged and written, and reads the record through
// btab(). Modal windows have to be prepared for before the click that opens them, as that click
// does not return until they close.
class DurablePages : public budtest::BudgetEditor {
protected:
    void SetUp() override {
        BudgetEditor::SetUp();
        // The record order matters, because a page stores a durable as its record number: Pickup
        // is "1" and Bin is "2". Pickup's transftn of 0 is the case that brings up the application
        // cost warning; Bin's 2.5 does not.
        rows("durinv", {{{"name", "Pickup"}, {"unit", "hr"}, {"transftn", "0"}},
                        {{"name", "Bin"}, {"unit", "bu"}, {"transftn", "2.5"}}});
    }
    // Runs `fn` on the modal dialog that opens next, once it is up.
    void whenModal(std::function<void(QWidget*)> fn) {
        // To be called before the click that opens the dialog. That click is held in the dialog's
        // event loop, which is where this timer fires.
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, fn] {
            // Takes any modal widget, whatever its class, so a callback has to cast it to the
            // dialog it expects.
            if (QWidget* w = QApplication::activeModalWidget()) {
                // Stopped before fn runs, so that fn is entered once even if it processes events
                // itself.
                t->stop();
                t->deleteLater();
                fn(w);
            }
        });
        t->start();
    }
};

// These three arrays share one index: 0 is the single durables page with dbud, 1 the durable
// budgets page with ebud. The loops also reach the tab as 3 + index, so the order here must follow
// the order of the tabs.
const char* const pageNames[2] = {"durables", "durbudgets"};
const char* const counters[2] = {"odur_recno", "buddur_recno"};
const char* const tables[2] = {"dbud", "ebud"};

} // namespace

TEST_F(DurablePages, AddPresetsTheShareAndPutsTheFocusInTheDate) {
    budget(1, "A");
    budget(2, "Shed", 2);
    for (int p = 0; p < 2; ++p) {
        // The seeded share is 50, so the 100 found later can come only from the preset of the new
        // row.
        child(tables[p], 1, "20240301", "50");
        BudgetForm* f = open();
        ASSERT_TRUE(f);
        tab(f, 3 + p);
        const char* pg = pageNames[p];
        EXPECT_EQ(counter(f, pg, counters[p]), "1 of 1") << pg;
        click(f, pg, "add");
        // The new row is shown as row 1 of 2 although it is record 2 in the table: rows are shown
        // by date, and its blank date comes before 1 March 2024.
        EXPECT_EQ(counter(f, pg, counters[p]), "1 of 2") << pg;
        EXPECT_EQ(in<QLineEdit>(f, pg, "bdoptimes")->text(), "100") << pg;
        EXPECT_EQ(QApplication::focusWidget(), in<QLineEdit>(f, pg, "bdopdate")) << pg;
        auto t = btab(tables[p]);
        ASSERT_EQ(t->recCount(), 2);
        EXPECT_EQ(t->raw(2, "budid"), "   1");
        EXPECT_EQ(t->str(2, "bdoptimes"), "100");
        if (p == 0) {
            // A new single durable starts with neither a durable nor any of its eight activities
            // chosen.
            EXPECT_EQ(in<Picker>(f, pg, "bdopodi")->shown(), "");
            for (int k = 1; k <= 8; ++k)
                EXPECT_EQ(in<Picker>(f, pg, ("appl" + std::to_string(k)).c_str())->shown(), "");
        } else {
            // No method yet: neither option chosen, the method controls off.
            EXPECT_EQ(t->num(2, "calcmethod"), 0);
            EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod1")->isChecked());
            EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod2")->isChecked());
            EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled());
            EXPECT_FALSE(in<Picker>(f, pg, "bdodbudid")->isEnabled());
            EXPECT_FALSE(in<QLineEdit>(f, pg, "bdodbudyr")->isEnabled());
        }
        // Delete asks with the page's own title, Yes the default.
        hook.shown.clear();
        // Queued before the click, because the question is asked and answered while the click is
        // still running.
        answers = {MsgAnswer::No};
        click(f, pg, "delete");
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(hook.shown[0].title, "DELETE DURABLE");
        EXPECT_EQ(hook.shown[0].defaultAnswer, MsgAnswer::Yes);
        click(f, pg, "exit");
        // Lets the closing of this form finish before the loop opens the next one.
        QApplication::processEvents();
    }
}

TEST_F(DurablePages, UnitsFieldsKeepEachOtherReciprocal) {
    budget(1, "A");
    child("dbud", 1, "20240301", "100");
    child("ebud", 1, "20240301", "100");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    for (int p = 0; p < 2; ++p) {
        const char* pg = pageNames[p];
        tab(f, 3 + p);
        auto t = btab(tables[p]);
        auto* us = in<QLineEdit>(f, pg, "bdopbudus");
        auto* vs = in<QLineEdit>(f, pg, "bdopbudvs");
        auto* share = in<QLineEdit>(f, pg, "bdoptimes");
        type(us, "4");
        leaveTo(vs);
        // The partner is the reciprocal written with five decimals: 1 / 4 gives 0.25000, on the
        // screen and in the table alike.
        EXPECT_EQ(vs->text(), "0.25000") << pg;
        EXPECT_EQ(t->str(1, "bdopbudvs"), "0.25000") << pg;
        type(vs, "0.3");
        leaveTo(share);
        // It works in the other direction too: 1 / 0.3 gives 3.33333. The typed 0.3 itself is
        // stored as typed and not padded to five decimals.
        EXPECT_EQ(us->text(), "3.33333") << pg;
        EXPECT_EQ(t->str(1, "bdopbudus"), "3.33333") << pg;
        // Tabbing through the pair without a change rewrites nothing.
        leaveTo(us);
        leaveTo(vs);
        leaveTo(share);
        EXPECT_EQ(t->str(1, "bdopbudus"), "3.33333") << pg;
        // A recalculation from the unchanged field would have given 1 / 3.33333 = 0.30000. The
        // short "0.3" shows that none was made.
        EXPECT_EQ(t->str(1, "bdopbudvs"), "0.3") << pg;
        // 0 or less leaves the other field alone.
        for (const char* v : {"0", "-2"}) {
            type(us, v);
            leaveTo(vs);
            EXPECT_EQ(t->str(1, "bdopbudvs"), "0.3") << pg << " " << v;
            // The typed 0 or -2 is itself stored; just the update of the partner is skipped.
            EXPECT_EQ(t->str(1, "bdopbudus"), v);
        }
        EXPECT_TRUE(hook.shown.empty());
        // A text that is no number is refused whole; nothing is rewritten.
        type(us, "abc");
        leaveTo(vs);
        QApplication::processEvents();
        ASSERT_EQ(hook.shown.size(), 1u) << pg;
        // The match starts after the name of the field, so the same check serves both pages.
        EXPECT_NE(hook.shown[0].text.find(" takes a number of at most 10 characters.\n"), std::string::npos)
            << hook.shown[0].text;
        // The last value accepted was -2, and it stays when "abc" is refused. The focus goes back
        // to the refused field, so that the entry can be put right there.
        EXPECT_EQ(t->str(1, "bdopbudus"), "-2") << pg;
        EXPECT_EQ(t->str(1, "bdopbudvs"), "0.3") << pg;
        EXPECT_EQ(QApplication::focusWidget(), us);
        hook.shown.clear();
        type(us, "5");
        leaveTo(vs);
        // After a valid entry the pair works again: 1 / 5 gives 0.20000.
        EXPECT_EQ(t->str(1, "bdopbudvs"), "0.20000") << pg;
        EXPECT_TRUE(hook.shown.empty());
    }
}

TEST_F(DurablePages, SingleDurableWithoutOperationTimeWarnsOnEachClickIntoTheFirstApplication) {
    budget(1, "A");
    child("dbud", 1, "20240301", "100");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    auto dbud = btab("dbud");
    auto* first = in<QLineEdit>(f, "durables", "bdopdate1");
    auto* second = in<QLineEdit>(f, "durables", "bdopdate2");
    auto clickInto = [&](QLineEdit* e) {
        // A mouse click is sent, because clicking is what brings up the warning. Typing into the
        // same field and leaving it further down adds no message.
        QTest::mouseClick(e, Qt::LeftButton);
        QApplication::processEvents();
    };
    clickInto(first); // no durable chosen: no warning
    EXPECT_TRUE(hook.shown.empty());
    choose(f, "durables", "bdopodi", "Pickup");
    // The table holds the record number of the durable, while the picker shows its name and the
    // unit labels its unit.
    EXPECT_EQ(dbud->str(1, "bdopodi"), "1");
    EXPECT_EQ(in<Picker>(f, "durables", "bdopodi")->shown(), "Pickup");
    EXPECT_EQ(label(f, "durables", "dur_um"), "hr");
    EXPECT_EQ(label(f, "durables", "dur_um_3"), "hr");
    clickInto(first);
    clickInto(first);
    // Two clicks give two messages: the warning is repeated even though the second click goes into
    // the same field.
    ASSERT_EQ(hook.shown.size(), 2u);
    EXPECT_EQ(hook.shown[0].text, "Selected single durable item has NO appliction costs!");
    EXPECT_EQ(hook.shown[0].title, "ERROR");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
    // Only a warning: the date can still be entered. Other dates say nothing.
    type(first, "05/01/24");
    leaveTo(second);
    EXPECT_EQ(dbud->date(1, "bdopdate1"), (Date{2024, 5, 1}));
    clickInto(second);
    EXPECT_EQ(hook.shown.size(), 2u);
    hook.shown.clear();
    choose(f, "durables", "bdopodi", "Bin");
    // Bin has an operation time, so the same click that warned for Pickup now says nothing.
    clickInto(first);
    EXPECT_TRUE(hook.shown.empty());
    // Clearing the durable empties the stored number, the name and the unit label together, and
    // with no durable chosen the click is silent again.
    click(f, "durables", "bdopodi_clear");
    EXPECT_EQ(dbud->str(1, "bdopodi"), "");
    EXPECT_EQ(label(f, "durables", "dur_um"), "");
    EXPECT_EQ(in<Picker>(f, "durables", "bdopodi")->shown(), "");
    clickInto(first);
    EXPECT_TRUE(hook.shown.empty());
}

TEST_F(DurablePages, ActivityClearBlanksOnlyItsOwnApplication) {
    budget(1, "A");
    child("dbud", 1, "20240301", "100");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    auto dbud = btab("dbud");
    choose(f, "durables", "appl5", "Plow");
    choose(f, "durables", "appl6", "Plant");
    // The amount of application 6 is filled in so that the Clear of its activity has something
    // beside it that it must leave alone.
    type(in<QLineEdit>(f, "durables", "bdopodiq6"), "3");
    leaveTo(in<QLineEdit>(f, "durables", "bdoptimes"));
    EXPECT_EQ(dbud->str(1, "appl5"), "1");
    EXPECT_EQ(dbud->str(1, "appl6"), "2");
    click(f, "durables", "appl6_clear");
    // raw() shows the whole four-character field blank, not just a value that trims to nothing.
    EXPECT_EQ(dbud->raw(1, "appl6"), "    ");
    EXPECT_EQ(in<Picker>(f, "durables", "appl6")->shown(), "");
    EXPECT_EQ(dbud->str(1, "appl5"), "1");
    EXPECT_EQ(in<Picker>(f, "durables", "appl5")->shown(), "Plow");
    EXPECT_EQ(dbud->str(1, "bdopodiq6"), "3");
}

TEST_F(DurablePages, SpinnerShowsTheNextBudgetsFirstRowWithItsNames) {
    budget(1, "A", 1, "acre");
    budget(2, "B", 1, "head");
    // The later date is entered first on purpose. Record r is June with Bin and record r + 1 is
    // January with Pickup, so a page that shows rows by date must begin with r + 1.
    int r = child("dbud", 2, "20240601", "80");
    child("dbud", 2, "20240101", "60");
    auto dbud = btab("dbud");
    dbud->setStr(r, "bdopodi", "2");
    dbud->setStr(r + 1, "bdopodi", "1");
    dbud->setStr(r + 1, "appl3", "1");
    dbud->setStr(r + 1, "appl8", "9"); // past opnames: blank
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    // The form opens on budget 1, which has no single durables, so the counter reads zero of zero.
    EXPECT_EQ(counter(f, "durables", "odur_recno"), "0 of 0");
    // Stepping the spinner down moves forward to the next budget, here from 1 to 2.
    in<QAbstractSpinBox>(f, "durables", "spinner")->stepDown();
    QApplication::processEvents();
    EXPECT_EQ(label(f, "durables", "dur_budid"), "   2");
    EXPECT_EQ(label(f, "durables", "bud_unit"), "head");
    EXPECT_EQ(counter(f, "durables", "odur_recno"), "1 of 2");
    EXPECT_EQ(in<QLineEdit>(f, "durables", "bdopdate")->text(), "01/01/24");
    EXPECT_EQ(in<Picker>(f, "durables", "bdopodi")->shown(), "Pickup");
    EXPECT_EQ(label(f, "durables", "dur_um"), "hr");
    EXPECT_EQ(in<Picker>(f, "durables", "appl3")->shown(), "Plow");
    EXPECT_EQ(in<Picker>(f, "durables", "appl8")->shown(), "");
    click(f, "durables", "next");
    EXPECT_EQ(in<Picker>(f, "durables", "bdopodi")->shown(), "Bin");
    // The June row has no third activity. The "Plow" of the row shown before must not be left
    // standing in the picker.
    EXPECT_EQ(in<Picker>(f, "durables", "appl3")->shown(), "");
    EXPECT_EQ(counter(f, "durables", "odur_recno"), "2 of 2");
}

TEST_F(DurablePages, DurableBudgetListHoldsTheOtherNonEnterpriseBudgets) {
    budget(1, "Corn", 1);
    budget(2, "Machine shed", 2, "shed");
    budget(3, "Beans", 1);
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 4);
    // Calls buildRows() afresh each time, so the result follows the current budget and the tables
    // of that moment. Each entry joins the visible text and the value to be stored, which is the
    // padded key.
    auto rowsOf = [&] {
        QStringList out;
        for (auto& r : in<Picker>(f, "durbudgets", "bdodbudid")->buildRows())
            out << r.columns[0] + "=" + QString::fromStdString(r.value);
        return out;
    };
    // Budget 2 is the only one created with the type 2. Corn and Beans have type 1 and are not
    // offered as durable inputs.
    EXPECT_EQ(rowsOf(), (QStringList{"2 Machine shed=   2"}));
    auto* spin = in<QAbstractSpinBox>(f, "durbudgets", "spinner");
    spin->stepDown();
    QApplication::processEvents();
    EXPECT_EQ(label(f, "durbudgets", "bud_budid"), "   2");
    EXPECT_TRUE(rowsOf().isEmpty()); // the current budget is left out
    spin->stepDown();
    QApplication::processEvents();
    EXPECT_EQ(label(f, "durbudgets", "bud_budid"), "   3");
    EXPECT_EQ(rowsOf(), (QStringList{"2 Machine shed=   2"}));
    // After the durable input budget is deleted, the list no longer holds it.
    tab(f, 0);
    // The editor still stands on budget 3, so one step back reaches budget 2, the one to be
    // deleted.
    click(f, "title", "previous");
    EXPECT_EQ(label(f, "title", "budid"), "   2");
    click(f, "title", "delete");
    click(f, "title", "top");
    tab(f, 4);
    EXPECT_EQ(label(f, "durbudgets", "bud_budid"), "   1");
    EXPECT_TRUE(rowsOf().isEmpty());
}

TEST_F(DurablePages, DurableBudgetPickClearAndTheMethodRules) {
    budget(1, "Corn", 1);
    budget(2, "Machine shed", 2, "shed");
    int r = child("ebud", 1, "20240301", "100");
    auto ebud = btab("ebud");
    // The period starts at 10, so that the 0 written by Annual Expenditure can be told from a
    // value that was merely left over.
    ebud->setStr(r, "bdodbudyr", "10");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 4);
    const char* pg = "durbudgets";
    Picker* durbud = in<Picker>(f, pg, "bdodbudid");
    auto* years = in<QLineEdit>(f, pg, "bdodbudyr");
    auto* m1 = in<QRadioButton>(f, pg, "calcmethod1");
    auto* m2 = in<QRadioButton>(f, pg, "calcmethod2");
    // A dated row: the options and the picker are on, the period is off
    // while no method 1 is chosen.
    EXPECT_TRUE(durbud->isEnabled());
    EXPECT_TRUE(m1->isEnabled());
    EXPECT_FALSE(years->isEnabled());
    choose(f, pg, "bdodbudid", "2 Machine shed");
    // The link is stored as the four-character key with its blanks, while the picker shows the
    // bare number and the title.
    EXPECT_EQ(ebud->raw(1, "bdodbudid"), "   2");
    EXPECT_EQ(durbud->shown(), "2 Machine shed");
    EXPECT_EQ(label(f, pg, "durbud_unit"), "shed");
    // Annual Expenditure stores 2 and a period of 0, and turns the period off.
    m2->click();
    QApplication::processEvents();
    EXPECT_EQ(ebud->num(1, "calcmethod"), 2);
    EXPECT_EQ(ebud->str(1, "bdodbudyr"), "0");
    EXPECT_EQ(years->text(), "0");
    EXPECT_FALSE(years->isEnabled());
    // The period is off under this method, so the focus goes on to the units field instead.
    EXPECT_EQ(QApplication::focusWidget(), in<QLineEdit>(f, pg, "bdopbudus"));
    // Capital Recovery turns it on again, still showing 0, with the focus in it.
    m1->click();
    QApplication::processEvents();
    EXPECT_EQ(ebud->num(1, "calcmethod"), 1);
    EXPECT_TRUE(years->isEnabled());
    EXPECT_EQ(years->text(), "0");
    EXPECT_EQ(QApplication::focusWidget(), years);
    type(years, "7");
    leaveTo(in<QLineEdit>(f, pg, "bdoptimes"));
    EXPECT_EQ(ebud->str(1, "bdodbudyr"), "7");
    // Clear blanks the link and the period.
    click(f, pg, "bdodbudid_clear");
    EXPECT_EQ(ebud->raw(1, "bdodbudid"), "    ");
    // Clear leaves the period blank. Annual Expenditure differs: it writes a real "0" into the
    // same field.
    EXPECT_EQ(ebud->raw(1, "bdodbudyr"), "    ");
    EXPECT_EQ(durbud->shown(), "");
    EXPECT_EQ(label(f, pg, "durbud_unit"), "");
    // The operation name picker and its Clear.
    choose(f, pg, "bdopname", "Plant");
    // The operation name is stored as the record number of the name, 2 for Plant, unlike the
    // budget link, which is stored as a key.
    EXPECT_EQ(ebud->str(1, "bdopname"), "2");
    click(f, pg, "bdopname_clear");
    EXPECT_EQ(ebud->raw(1, "bdopname"), "    ");
    EXPECT_EQ(in<Picker>(f, pg, "bdopname")->shown(), "");
    EXPECT_TRUE(hook.shown.empty());
}

TEST_F(DurablePages, ANewLinkGetsItsMethodControlsWhenTheDateIsLeft) {
    budget(1, "Corn", 1);
    budget(2, "Shed", 2);
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 4);
    const char* pg = "durbudgets";
    EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled()); // empty view
    // Add leaves the focus in the date of the new row. The method controls stay off until that
    // date is left.
    click(f, pg, "add");
    EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled());
    EXPECT_FALSE(in<Picker>(f, pg, "bdodbudid")->isEnabled());
    // Leaving the date, even blank, turns on the options and the picker.
    leaveTo(in<QLineEdit>(f, pg, "bdoptimes"));
    EXPECT_TRUE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled());
    EXPECT_TRUE(in<QRadioButton>(f, pg, "calcmethod2")->isEnabled());
    EXPECT_TRUE(in<Picker>(f, pg, "bdodbudid")->isEnabled());
    // The period stays off even now: it needs method 1, and the new row has no method yet.
    EXPECT_FALSE(in<QLineEdit>(f, pg, "bdodbudyr")->isEnabled());
}

TEST_F(DurablePages, LeavingTheDateByAClickThatShowsAnotherRowLeavesThatRowDisabled) {
    // Budget 1: an undated link first, then a dated one; budget 2: an
    // undated link only. The date of the dated link is left by a mouse
    // click that shows an undated row: that row's controls stay off.
    budget(1, "Corn", 1);
    budget(2, "Beans", 1);
    budget(3, "Shed", 2);
    // The share field carries the tags u, d and v here, so that the row on the screen can be
    // recognised by its text.
    child("ebud", 1, "", "u");
    child("ebud", 1, "20240301", "d");
    child("ebud", 2, "", "v");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 4);
    const char* pg = "durbudgets";
    // Several rounds of events give anything queued by leaving the date the time to arrive.
    // Controls switched on late, after the other row is already shown, are caught this way.
    auto offNow = [&](const char* where) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled()) << where;
        EXPECT_FALSE(in<QRadioButton>(f, pg, "calcmethod2")->isEnabled()) << where;
        EXPECT_FALSE(in<Picker>(f, pg, "bdodbudid")->isEnabled()) << where;
    };
    auto* date = in<QLineEdit>(f, pg, "bdopdate");
    // The last row is the dated link, whose method controls are on. The check on calcmethod1
    // confirms this, so that finding the controls off later means a real change.
    click(f, pg, "bottom");
    ASSERT_EQ(date->text(), "03/01/24");
    EXPECT_TRUE(in<QRadioButton>(f, pg, "calcmethod1")->isEnabled());
    date->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // The press takes the focus from the date and the release shows the first row. The date is
    // thus left on one row while another is about to appear.
    QTest::mouseClick(in<QPushButton>(f, pg, "top"), Qt::LeftButton);
    EXPECT_EQ(in<QLineEdit>(f, pg, "bdoptimes")->text(), "u");
    offNow("top");
    // The spinner steps on the press of its arrow, with the date just left.
    click(f, pg, "bottom");
    date->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    auto* spin = in<QAbstractSpinBox>(f, pg, "spinner");
    // The focus change and the step follow each other with no events processed between them, which
    // is what a press on the arrow does.
    spin->setFocus(Qt::MouseFocusReason);
    spin->stepDown();
    EXPECT_EQ(label(f, pg, "bud_budid"), "   2");
    EXPECT_EQ(in<QLineEdit>(f, pg, "bdoptimes")->text(), "v");
    offNow("spinner");
}

TEST_F(DurablePages, TheLinkedBudgetShowsByPositionAndBlankWhenGone) {
    budget(1, "Corn", 1);
    budget(2, "Shed", 2, "shed");
    budget(3, "Bin", 2, "bin");
    int a = child("ebud", 1, "20240101", "a");
    int b = child("ebud", 1, "20240201", "b");
    auto ebud = btab("ebud");
    ebud->setStr(a, "bdodbudid", "   3");
    // There are only three budgets, so key 9 leads nowhere. Such a link must show as blank, unit
    // included, and without a message.
    ebud->setStr(b, "bdodbudid", "   9");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 4);
    EXPECT_EQ(in<Picker>(f, "durbudgets", "bdodbudid")->shown(), "3 Bin");
    EXPECT_EQ(label(f, "durbudgets", "durbud_unit"), "bin");
    click(f, "durbudgets", "next");
    EXPECT_EQ(in<Picker>(f, "durbudgets", "bdodbudid")->shown(), "");
    EXPECT_EQ(label(f, "durbudgets", "durbud_unit"), "");
    EXPECT_TRUE(hook.shown.empty());
}

TEST_F(DurablePages, BrowseListsOfBothPages) {
    budget(1, "A");
    child("dbud", 1, "20240101", "1");
    child("ebud", 1, "20240101", "1");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    budtest::GridSeen d;
    // Armed before the click, since the list can be looked at only while it is open; seen, title
    // and headers are checked after the click has returned.
    d.arm();
    click(f, "durables", "browse");
    ASSERT_TRUE(d.seen);
    EXPECT_EQ(d.title, "S. Durables");
    // Five leading columns and a date and a quantity for each of eight applications: 5 + 2 * 8 =
    // 21.
    ASSERT_EQ(d.headers.size(), 21);
    EXPECT_EQ(d.headers.mid(0, 7),
              (QStringList{"Bud ID", "Date", "S Dur #", "% Alloc", "# Units", "App Date1", "App Quan1"}));
    EXPECT_EQ(d.headers.back(), "App Quan8");
    tab(f, 4);
    budtest::GridSeen e;
    e.arm();
    click(f, "durbudgets", "browse");
    ASSERT_TRUE(e.seen);
    EXPECT_EQ(e.title, "Bud Durables");
    EXPECT_EQ(e.headers, (QStringList{"Bud ID", "Date", "% Alloc", "Op Name", "Dur BudID", "Calc Meth",
                                      "Rec Yrs", "# Units"}));
}

// Apply To More Budgets through its real dialog, from each of the three pages.
TEST_F(DurablePages, ApplyToMoreBudgetsCopiesTheRowToTheChosenBudgets) {
    struct Case {
        int tab;
        const char* page;
        const char* table;
        const char* which;
    };
    // One case for each page with an Apply button. The last member is the value that the page must
    // leave in ctx.state.which_bud_tab when its dialog is opened.
    const Case cases[] = {{2, "operations", "bbud", "operations"},
                          {3, "durables", "dbud", "singledur"},
                          {4, "durbudgets", "ebud", "budgetdur"}};
    for (const Case& c : cases) {
        for (int i = 1; i <= 3; ++i)
            budget(i, "B" + std::to_string(i));
        child(c.table, 2, "20240301", "first");
        // Two rows, of which the second is brought up with Bottom. The copies must be of the row
        // on the screen and not simply of the first.
        child(c.table, 2, "20240501", "second");
        BudgetForm* f = open();
        ASSERT_TRUE(f);
        tab(f, 0);
        click(f, "title", "next"); // budget 2
        tab(f, c.tab);
        click(f, c.page, "bottom");
        EXPECT_EQ(counter(f, c.page,
                          c.tab == 2   ? "op_recno"
                          : c.tab == 3 ? "odur_recno"
                                       : "buddur_recno"),
                  "2 of 2");
        bool seen = false;
        QStringList entries;
        // The callback writes to seen and entries by reference. It runs during the click on the
        // page's OK below, while both are still in scope.
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<SelAcrossDialog*>(w);
            if (!d)
                return;
            // Set only after the cast has succeeded, so that another kind of modal window makes
            // the ASSERT on seen fail.
            seen = true;
            EXPECT_EQ(d->windowTitle(), "Apply To More Budgets");
            for (int i = 0; i < d->list()->count(); ++i)
                entries << d->list()->item(i)->text().trimmed();
            // All three chosen: budget 2, the one edited, gets no copy.
            for (int i = 0; i < d->list()->count(); ++i)
                d->list()->item(i)->setSelected(true);
            d->findChild<QPushButton*>("ok")->click();
        });
        hook.shown.clear();
        click(f, c.page, "ok");
        ASSERT_TRUE(seen) << c.page;
        EXPECT_EQ(entries, (QStringList{"1 B1", "2 B2", "3 B3"}));
        EXPECT_EQ(ctx.state.which_bud_tab, c.which);
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(hook.shown[0].text, "Operation Applied");
        EXPECT_EQ(hook.shown[0].title, "DONE");
        EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
        auto t = btab(c.table);
        // Budget 2 had two rows, and budgets 1 and 3 get one copy each: 2 + 2 = 4. The copies are
        // appended in the order of the budgets.
        ASSERT_EQ(t->recCount(), 4) << c.page;
        EXPECT_EQ(t->raw(3, "budid"), "   1");
        EXPECT_EQ(t->raw(4, "budid"), "   3");
        EXPECT_EQ(t->str(3, "bdoptimes"), "second");
        EXPECT_EQ(t->date(4, "bdopdate"), (Date{2024, 5, 1}));
        // The dialog uses budnum to mark the chosen budgets, so each mark must be back at "N" once
        // the copying is done.
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(btab("abud")->str(r, "budnum"), "N");
        // Back on the first row of the current budget, which got no copy.
        EXPECT_EQ(counter(f, c.page,
                          c.tab == 2   ? "op_recno"
                          : c.tab == 3 ? "odur_recno"
                                       : "buddur_recno"),
                  "1 of 2");
        // Cancel copies nothing and clears the marks.
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<SelAcrossDialog*>(w);
            if (!d)
                return;
            // A budget is chosen before Cancel, so that there is a mark to clear and a copy that
            // must not be made.
            d->list()->item(0)->setSelected(true);
            d->list()->setFocus();
            d->findChild<QPushButton*>("cancel")->click();
        });
        click(f, c.page, "ok");
        EXPECT_EQ(t->recCount(), 4);
        EXPECT_EQ(btab("abud")->str(1, "budnum"), "N");
        // The editor is closed before the five table files are created anew. The next case then
        // starts from empty tables, with its budgets at records 1 to 3.
        click(f, c.page, "exit");
        QApplication::processEvents();
        // A fresh set for the next page.
        for (const char* n : {"abud", "bbud", "cbud", "dbud", "ebud"})
            Table::create(bud / (std::string(n) + ".dbf"), schema_of(n).fields);
    }
}

namespace {

// The label of `page` that shows `text` exactly, the nearest one above `w`.
QLabel* labelAbove(QWidget* page, const QString& text, QWidget* w) {
    QLabel* best = nullptr;
    // Larger than any distance on a page, so the first label that fits is taken.
    int bestGap = 1 << 30;
    // Both positions are mapped to the page, because a label and a field may sit in different
    // parent widgets.
    const int top = w->mapTo(page, QPoint(0, 0)).y();
    for (QLabel* l : page->findChildren<QLabel*>()) {
        // The distance from the bottom of the label to the top of the field; a negative one means
        // the label is not wholly above. With the field at 100 and labels ending at 60 and 90, the
        // gaps are 40 and 10 and the second label wins. Sideways distance is not considered here,
        // and null comes back when no label fits.
        const int gap = top - (l->mapTo(page, QPoint(0, 0)).y() + l->height());
        if (l->text() == text && gap >= 0 && gap < bestGap) {
            best = l;
            bestGap = gap;
        }
    }
    return best;
}

// What assistive technology reads as a control's name.
QString accName(QWidget* w) {
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(w);
    // A widget without an accessible interface gives an empty name, which the checks on names then
    // report.
    return ai ? ai->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(DurablePages, ColumnHeadsSitOverTheUnitFieldsTheyName) {
    budget(1, "Corn");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    struct Case {
        int tab;
        const char* page;
        const char* usHead;
        const char* vsHead;
    };
    // The blank at the end of "Units " is part of the label's text, as labelAbove() compares the
    // whole text.
    for (const Case& c :
         {Case{3, "durables", "Budget Unit", "Units "}, Case{4, "durbudgets", "Enterprise", "Durable"}}) {
        SCOPED_TRACE(c.page);
        tab(f, c.tab);
        QWidget* pg = page(f, c.page);
        std::vector<std::pair<const char*, const char*>> heads = {{c.usHead, "bdopbudus"},
                                                                  {c.vsHead, "bdopbudvs"}};
        // The first and the last of the eight applications stand for the ones between them.
        if (c.tab == 3) // the application columns too
            for (const char* field : {"bdopdate1", "bdopdate8"})
                heads.emplace_back("Date", field);
        if (c.tab == 3)
            for (const char* field : {"bdopodiq1", "bdopodiq8"})
                heads.emplace_back("Amount", field);
        for (auto [head, field] : heads) {
            SCOPED_TRACE(head);
            auto* e = in<QLineEdit>(f, c.page, field);
            QLabel* h = labelAbove(pg, head, e);
            ASSERT_TRUE(h && e);
            const QRect hr(h->mapTo(pg, QPoint(0, 0)), h->size());
            const QRect er(e->mapTo(pg, QPoint(0, 0)), e->size());
            // Above the field, and starting within it.
            EXPECT_LT(hr.bottom(), er.top());
            // Two pixels of play on the left allow for frames and margins; on the right the head
            // must begin before the field ends.
            EXPECT_GE(hr.left(), er.left() - 2);
            EXPECT_LE(hr.left(), er.right());
        }
    }
}

TEST_F(DurablePages, UnitAndAmountFieldsCarryTheirCaptionsAsNames) {
    budget(1, "Corn");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    EXPECT_EQ(accName(in<QLineEdit>(f, "durables", "bdopbudus")), "budget units serviced by this durable");
    EXPECT_EQ(accName(in<QLineEdit>(f, "durables", "bdopbudvs")),
              "single durable unit(s) used on/with one budget unit");
    for (int k = 1; k <= 8; ++k) {
        static const char* const ord[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
        const std::string n = std::to_string(k);
        // The ordinal is part of the name. Without it, eight amount fields would sound the same to
        // someone who cannot see the rows.
        EXPECT_EQ(accName(in<QLineEdit>(f, "durables", ("bdopodiq" + n).c_str())),
                  QString("%1 Application Amount").arg(ord[k - 1]));
        EXPECT_EQ(accName(in<Picker>(f, "durables", ("appl" + n).c_str())),
                  QString("%1 Application Activity Name").arg(ord[k - 1]));
    }
    tab(f, 4);
    EXPECT_EQ(accName(in<QLineEdit>(f, "durbudgets", "bdopbudus")),
              "units of this budget serviced by this durable");
    // Every control a user can reach on the five pages has a name.
    for (int i = 0; i < f->pages()->count(); ++i) {
        QWidget* pg = f->pages()->widget(i);
        for (QWidget* w : pg->findChildren<QWidget*>()) {
            // Just line edits, combo boxes and buttons are looked at; labels and containers need
            // no name of their own here.
            if (!(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                  qobject_cast<QAbstractButton*>(w)))
                continue;
            // Widgets that take no focus cannot be reached by keyboard, and the line edit inside a
            // spin box or a combo box is an inner part of a control, so both are passed over.
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            EXPECT_FALSE(accName(w).trimmed().isEmpty())
                << pg->objectName().toStdString() << "/" << w->objectName().toStdString();
        }
    }
}

TEST_F(DurablePages, FillingTheUnitLabelsDoesNotWidenTheWindow) {
    budget(1, "Corn", 1, "ac");
    // This unit is twenty characters long against the two of budget 1, so the label has to grow
    // when the spinner moves on.
    budget(2, "Orchard", 1, "twenty letters here!");
    rows("durinv", {{{"name", "Wide"}, {"unit", "WWWWWW"}}});
    child("dbud", 2, "20240601", "100");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 3);
    QApplication::processEvents();
    // Measured while the short unit is shown. The same width is expected again after both long
    // units have been filled in.
    const int width = f->width();
    auto* unit = in<QLabel>(f, "durables", "bud_unit");
    EXPECT_EQ(unit->text(), "ac");
    page(f, "durables")->findChild<QAbstractSpinBox*>("spinner")->stepDown(); // the next budget
    QApplication::processEvents();
    EXPECT_EQ(unit->text(), "twenty letters here!");
    // Every unit on the page at its longest still fits the window as it is.
    choose(f, "durables", "bdopodi", "Wide");
    QApplication::processEvents();
    EXPECT_EQ(in<QLabel>(f, "durables", "dur_um")->text(), "WWWWWW");
    EXPECT_EQ(f->width(), width);
    // The minimum width must also cover what the layout asks for with the long texts in place, or
    // the window could be narrowed until they no longer fit.
    EXPECT_GE(f->minimumWidth(), f->minimumSizeHint().width());
}

TEST_F(DurablePages, TabsDrawnGreyedReportThemselvesDisabled) {
    budget(1, "Orchard", 2); // a durable input budget: Products and Durable Budgets are off
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QTabWidget* t = f->pages();
    // Two tabs are confirmed to be off first. If all were on, the comparison at the end would say
    // nothing about disabled ones.
    ASSERT_FALSE(t->isTabEnabled(1));
    ASSERT_FALSE(t->isTabEnabled(4));
    auto* bar = t->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(ai, nullptr);
    std::vector<QAccessibleInterface*> tabs; // the scroll buttons are children too
    for (int c = 0; c < ai->childCount(); ++c)
        if (ai->child(c) && ai->child(c)->role() == QAccessible::PageTab)
            tabs.push_back(ai->child(c));
    // One accessible child for each of the five pages, in the same order, which lets the loop use
    // i for both the child and the tab.
    ASSERT_EQ(tabs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs[i]->text(QAccessible::Name), t->tabText(i));
        // Compared in both directions: a disabled tab must report it, and an enabled one must not.
        EXPECT_EQ(tabs[i]->state().disabled, !t->isTabEnabled(i));
    }
}
