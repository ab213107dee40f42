// The editor pattern's parts on their own: record cursor, field binder,
// pickers (labour and fuel included) and the Browse grid.
#include "input_fixture.h"

#include "inputs/browsegrid.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"
#include "inputs/recordcursor.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tavo::test {

// ------------------------------------------------------------------ cursor

class CursorTest : public ::testing::Test {
protected:
    // Declared before the table because members are destroyed in reverse order: the table pointer
    // is released first and its directory goes last.
    fixture::TempDir dir;
    std::shared_ptr<Table> t;
    void SetUp() override {
        create_blank_table(dir / "opnames.dbf", "opnames");
        t = Table::open(dir / "opnames.dbf");
    }
    // Returns the new record's number. Numbers count from 1 in the order of the calls, and the
    // tests below rely on that when they name records by literal number.
    int add(const char* name) {
        int r = t->appendBlank();
        t->setStr(r, "name", name);
        return r;
    }
    // Builds a new Order at each call, so cursors made from it share the table but not the
    // ordering. The key is upper-cased, which is why "A" sorts before "b" and "c" further down.
    std::shared_ptr<Order> byName() { return std::make_shared<Order>(t, keys::upper({"name"})); }
};

// Record number 0 stands for "no record". Moves from it return 0 again, and remove() answers false
// as there is nothing to delete.
TEST_F(CursorTest, EmptyTableHasNoRecordAndMovesStayThere) {
    RecordCursor c(t, byName());
    EXPECT_EQ(c.recno(), 0);
    EXPECT_EQ(c.next(), 0);
    EXPECT_EQ(c.previous(), 0);
    EXPECT_EQ(c.last(), 0);
    EXPECT_FALSE(c.remove());
}

TEST_F(CursorTest, MovesInOrderSkippingDeleted) {
    add("c"), add("A"), add("b"), add("D");
    t->setDeleted(4, true);
    RecordCursor c(t, byName());
    // Name order: A(2) b(3) c(1); D(4) hidden.
    struct Step {
        // A pointer to member function, so that one table can list calls to different moves; every
        // move used here takes no argument and returns the record number it lands on.
        int (RecordCursor::*move)();
        int expect;
    };
    // clang-format off
    const Step steps[] = {{&RecordCursor::next, 3},     {&RecordCursor::next, 1}, {&RecordCursor::next, 1},
                          {&RecordCursor::previous, 3}, {&RecordCursor::first, 2}, {&RecordCursor::previous, 2},
                          {&RecordCursor::last, 1}};
    // clang-format on
    EXPECT_EQ(c.recno(), 2);
    // The steps run on one cursor, so each expected number depends on the step before. From record
    // 2: next gives 3, then 1, then stays on 1 at the end; previous gives 3, first gives 2,
    // previous stays there, and last gives 1 rather than the deleted 4.
    for (auto& s : steps)
        EXPECT_EQ((c.*s.move)(), s.expect);
}

// remove() marks the record as deleted and leaves it in the table: the count is still 3 at the
// end. The cursor then stands on the following record in order, or on 0 when there was none.
TEST_F(CursorTest, RemoveMovesToTheNextAndAfterTheLastToNone) {
    add("a"), add("b"), add("c");
    RecordCursor c(t, byName());
    c.next(); // b
    EXPECT_TRUE(c.remove());
    EXPECT_TRUE(t->deleted(2));
    EXPECT_EQ(c.recno(), 3);
    EXPECT_TRUE(c.remove()); // c was the last
    EXPECT_EQ(c.recno(), 0);
    EXPECT_FALSE(c.remove());
    // Records 2 and 3 are deleted by now, so the last one left in the order is record 1.
    EXPECT_EQ(c.next(), 1); // from no record: the last one
    EXPECT_EQ(t->recCount(), 3);
}

TEST_F(CursorTest, WritingTheKeyResortsAndKeepsTheRecord) {
    add("a"), add("b"), add("c");
    RecordCursor c(t, byName());
    ASSERT_EQ(c.recno(), 1);
    // The order becomes b(2), bb(1), c(3). The cursor follows the record and not its old place, so
    // position(), which counts from 0, goes to 1 while recno() stays 1.
    t->setStr(1, "name", "bb"); // now between b and c
    EXPECT_EQ(c.recno(), 1);
    EXPECT_EQ(c.position(), 1);
    EXPECT_EQ(c.next(), 3);
    EXPECT_EQ(c.previous(), 1);
    EXPECT_EQ(c.previous(), 2);
}

TEST_F(CursorTest, AppendNumbersAfterDeletedRecords) {
    add("a"), add("b");
    // A deleted record keeps its number. The append below must therefore give 3 and not use 2
    // again.
    t->setDeleted(2, true);
    RecordCursor c(t, byName());
    EXPECT_EQ(c.append(), 3);
    EXPECT_EQ(c.recno(), 3);
}

TEST_F(CursorTest, RecordDeletedElsewhereIsLeftByNextAndPrevious) {
    add("a"), add("b"), add("c");
    RecordCursor mine(t, byName());
    mine.next();            // b
    // The cursor still stands on record 2, which has now dropped out of the order. Its next move
    // has to start from where that record's key would have been: 3 going forward, 1 going back.
    t->setDeleted(2, true); // another window deleted it
    EXPECT_EQ(mine.next(), 3);
    mine.go(2);
    EXPECT_EQ(mine.previous(), 1);
}

TEST_F(CursorTest, OwnOrderIsACopyOfTheAreas) {
    add("b"), add("a");
    WorkAreas wa;
    wa.open(area::opnames, dir / "opnames.dbf");
    wa.setOrder(area::opnames, byName());
    auto o = own_order(wa, area::opnames);
    ASSERT_NE(o, nullptr);
    // A separate object with the same contents: what a window does with its own order must not act
    // on the one held by the work area.
    EXPECT_NE(o.get(), wa.order(area::opnames).get());
    EXPECT_EQ(o->recs(), (std::vector<int>{2, 1}));
    // No order in the area: the fallback key, else record order.
    wa.setOrder(area::opnames, nullptr);
    EXPECT_EQ(own_order(wa, area::opnames)->recs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(own_order(wa, area::opnames, keys::upper({"name"}))->recs(), (std::vector<int>{2, 1}));
    // The labor area was never opened here, so there is no table to order and the result is null.
    EXPECT_EQ(own_order(wa, area::labor), nullptr);
}

TEST(OpinputsOrder, TrimmedCategoryThenName) {
    fixture::TempDir dir;
    create_blank_table(dir / "opinputs.dbf", "opinputs");
    auto t = Table::open(dir / "opinputs.dbf");
    auto put = [&](const char* cat, const char* name) {
        int r = t->appendBlank();
        t->setStr(r, "category", cat);
        t->setStr(r, "name", name);
    };
    put("SEE", "dot");   // key SEEDOT
    put("Seed", "corn"); // key SEEDCORN
    put("Alpha", "z");   // key ALPHAZ
    Order o(t, opinputs_key());
    // Trimming decides this result. SEEDCORN sorts before SEEDOT, so record 2 precedes record 1;
    // with the category padded by blanks, "SEE " would sort before "SEED" and the two would change
    // places.
    EXPECT_EQ(o.recs(), (std::vector<int>{3, 2, 1}));
}

// ------------------------------------------------------------------ binder

// A bare form over record 1 of `tractors`: name, lmult (text) and torpu
// (numeric 1 digit), with a labour and a fuel picker.
class BinderTest : public ::testing::Test {
protected:
    fixture::TempDir dir;
    std::shared_ptr<Table> trac, labor;
    std::unique_ptr<QWidget> form;
    FieldBinder* b = nullptr;
    QLineEdit *name = nullptr, *lmult = nullptr, *torpu = nullptr;
    Picker *ltcode = nullptr, *ftcode = nullptr;
    testsupport::MsgHookGuard msgs; // the hook is set for the fixture's whole life
    MsgHook& hook = msgs.hook;
    // Counts the calls of the callback given to both pickers, so a test can check that a pick asks
    // for exactly one redisplay.
    int redisplays = 0;

    void SetUp() override {
        create_blank_table(dir / "tractors.dbf", "tractors");
        create_blank_table(dir / "labor.dbf", "labor");
        trac = Table::open(dir / "tractors.dbf");
        labor = Table::open(dir / "labor.dbf");
        trac->appendBlank();
        trac->setStr(1, "name", "JD 4440");
        form = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(form.get());
        name = new QLineEdit(form.get());
        lmult = new QLineEdit(form.get());
        torpu = new QLineEdit(form.get());
        ltcode = new Picker(form.get());
        ftcode = new Picker(form.get());
        for (QWidget* w : std::initializer_list<QWidget*>{name, lmult, torpu, ltcode, ftcode})
            lay->addWidget(w);
        // The binder asks this function for the record number instead of keeping a fixed one. Here
        // it is constantly 1; a later test changes the answer between two loads.
        b = new FieldBinder(
            trac, [] { return 1; }, form.get());
        b->bindLine(name, "name", "XXXXXXXXXXXXXXXXXXXX");
        b->bindLine(lmult, "lmult", "XXXXXXXX");
        b->bindLine(torpu, "torpu");
        bind_labor_picker(*b, ltcode, "ltcode", labor, [this] { ++redisplays; });
        bind_fuel_picker(*b, ftcode, "ftcode", [this] { ++redisplays; });
        // Comes after the bindings, since load() fills the widgets bound so far from the current
        // record.
        b->load();
        form->show();
        // Widgets get real focus only in an active window, and the tests below depend on focus
        // leaving a field to have it stored.
        QApplication::setActiveWindow(form.get());
        (void)QTest::qWaitForWindowActive(form.get(), 1000);
    }

    // Types as a user would and then leaves the field. Delete is pressed after selecting all so
    // that an empty text really clears the field, as keyClicks with "" sends no key. The closing
    // Tab moves the focus away, and that is what makes the binder check and store the text.
    void typeInto(QLineEdit* e, const QString& text) {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    int addLabor(const char* n, const char* unit) {
        int r = labor->appendBlank();
        labor->setStr(r, "name", n);
        labor->setStr(r, "unit", unit);
        return r;
    }
};

TEST_F(BinderTest, TabbingThroughWritesNothingAndReportsNoChange) {
    std::vector<bool> leaves;
    b->onLeave("lmult", [&](bool changed) { leaves.push_back(changed); });
    trac->setStr(1, "lmult", "1.2");
    b->load();
    // Taken after setStr and load, so that a write caused by merely tabbing through is the only
    // thing that could raise it.
    uint64_t before = trac->changeCount();
    lmult->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lmult, Qt::Key_Tab);
    EXPECT_EQ(trac->changeCount(), before);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_FALSE(leaves[0]);
    typeInto(lmult, "1.5");
    EXPECT_EQ(trac->str(1, "lmult"), "1.5");
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_TRUE(leaves[1]);
    // Retyping the same value is no change.
    typeInto(lmult, "1.5");
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_FALSE(leaves[2]);
}

TEST_F(BinderTest, RefusedCheckStoresNothingAndKeepsTheFocus) {
    int asked = 0;
    // The check receives the typed text and answers whether it may be stored. Counting its calls
    // shows below whether commit() asks a second time.
    b->setCheck("lmult", [&](const std::string& t) {
        ++asked;
        return numval(t) > 0;
    });
    trac->setStr(1, "lmult", "1.0");
    b->load();
    typeInto(lmult, "-3");
    QApplication::processEvents();
    EXPECT_EQ(trac->str(1, "lmult"), "1.0");
    EXPECT_EQ(lmult->text(), "-3");
    EXPECT_EQ(QApplication::focusWidget(), lmult);
    // The refusal is remembered: commit() answers false for the same text without running the
    // check again, so a user is not asked twice. Typing an acceptable value afterwards lifts it.
    int n = asked;
    EXPECT_FALSE(b->commit()); // a button would stop here, without asking again
    EXPECT_EQ(asked, n);
    typeInto(lmult, "2");
    EXPECT_EQ(trac->str(1, "lmult"), "2");
    EXPECT_TRUE(b->commit());
}

TEST_F(BinderTest, TextTheTableCannotHoldIsRefusedWithAMessage) {
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClicks(name, "Kubota ");
    // A character that is not in the table's code page.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString::fromUtf8("\u65e5"), Qt::NoModifier);
    // Leaving the field triggers the attempt to store. The whole text is refused, not just the
    // character that does not fit, so the table keeps "JD 4440" and the box keeps what was typed.
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].title, "ERROR");
    EXPECT_EQ(name->text(), QString::fromUtf8("Kubota \u65e5"));
    EXPECT_EQ(trac->str(1, "name"), "JD 4440");
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_FALSE(b->commit());
    typeInto(name, "Kubota");
    EXPECT_EQ(trac->str(1, "name"), "Kubota");
}

// The cases run on one record, and their order matters: "2" is stored first, and the refused texts
// after it must each leave that 2 in place until "7" replaces it. The empty text is accepted and
// blanks the field.
TEST_F(BinderTest, NumericFieldTakesOnlyTheNumbersItsFieldHolds) {
    // torpu is numeric, one digit: a number it holds is stored; a letter, a
    // second digit, a sign or a point makes the whole text refused, with
    // what the field takes, and the stored value stays (never 2 for 25 nor
    // 45 for 4.5).
    struct Case {
        const char* typed;
        const char* raw;   // the field's bytes afterwards
        const char* takes; // what the refusal says the field takes ("" stored)
    };
    // Expected for a refused text without a minus sign; a negative number is answered with the
    // lower limit as well, "from 0 to 9".
    const char* upTo9 = "a whole number up to 9";
    for (auto c : {Case{"2", "2", ""}, Case{"x", "2", upTo9}, Case{"25", "2", upTo9},
                   Case{"-3", "2", "a whole number from 0 to 9"}, Case{"4.5", "2", upTo9}, Case{"7", "7", ""},
                   Case{"", " ", ""}}) {
        hook.shown.clear();
        typeInto(torpu, c.typed);
        QApplication::processEvents();
        // Compares the raw bytes and not the number, because a blank field must be told apart from
        // one holding 0.
        EXPECT_EQ(trac->raw(1, "torpu"), c.raw) << c.typed;
        EXPECT_EQ(torpu->text(), c.typed) << c.typed; // the box keeps what was typed
        if (*c.takes) {
            ASSERT_EQ(hook.shown.size(), 1u) << c.typed;
            // Only the first line of the message is compared; anything after a line break is left
            // out.
            EXPECT_EQ(hook.shown[0].text.substr(0, hook.shown[0].text.find('\n')),
                      field_caption(torpu).toStdString() + " takes " + c.takes + ".");
            EXPECT_EQ(QApplication::focusWidget(), torpu);
        } else {
            EXPECT_TRUE(hook.shown.empty()) << c.typed;
        }
    }
}

// No Tab is sent, so the focus is still in the field and nothing has been written yet. commit()
// must store the pending text itself, which is what a button relies on before it acts.
TEST_F(BinderTest, CommitWritesWhatIsBeingTyped) {
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Case 220");
    EXPECT_EQ(trac->str(1, "name"), "JD 4440");
    EXPECT_TRUE(b->commit());
    EXPECT_EQ(trac->str(1, "name"), "Case 220");
}

TEST_F(BinderTest, NoRecordBlanksAndDisablesEverything) {
    int rec = 1;
    // Captures rec by reference, so setting it to 0 below changes what the next load() sees
    // without a new binder.
    FieldBinder b2(
        trac, [&] { return rec; }, form.get());
    QLineEdit e(form.get());
    b2.bindLine(&e, "name");
    b2.load();
    EXPECT_EQ(e.text(), "JD 4440");
    EXPECT_TRUE(e.isEnabled());
    rec = 0;
    b2.load();
    EXPECT_EQ(e.text(), "");
    EXPECT_FALSE(e.isEnabled());
}

// The test on the unit is a case-sensitive comparison of its beginning: "hours" passes, while
// "Hour" and " hour" warn. The warning does not stop the pick from being stored.
TEST_F(BinderTest, LabourWarningUnlessTheUnitBeginsWithHour) {
    struct Case {
        const char* unit;
        bool warns;
    };
    const Case cases[] = {{"hours", false}, {"hour", false}, {"Hour", true},
                          {"hr", true},     {"", true},      {" hour", true}};
    for (auto& c : cases)
        addLabor((std::string("L ") + c.unit).c_str(), c.unit);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].unit);
        hook.shown.clear();
        int before = redisplays;
        // choose() takes a row counted from 0, while records count from 1. With nothing deleted
        // and the rows in record order, row i is record i + 1, the number stored in ltcode.
        ltcode->choose(i);
        if (cases[i].warns) {
            ASSERT_EQ(hook.shown.size(), 1u);
            EXPECT_EQ(hook.shown[0].text, "Selected labor type unit of measure NOT hourly basis!");
            EXPECT_EQ(hook.shown[0].title, "ERROR");
            EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
            EXPECT_EQ(hook.shown[0].buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(hook.shown.empty());
        }
        // The pick is stored in every case.
        EXPECT_EQ(trac->str(1, "ltcode"), std::to_string(i + 1));
        EXPECT_EQ(ltcode->shown().toStdString(), labor->str(i + 1, "name"));
        EXPECT_EQ(redisplays, before + 1);
    }
}

// Zed stays ahead of Abe because the rows follow record numbers and not names. Each buildRows()
// reads the table afresh, so the added and the deleted record show up at the next call.
TEST_F(BinderTest, LabourPickerListsRecordOrderRebuiltAtEveryOpening) {
    addLabor("Zed", "hour");
    addLabor("Abe", "hour");
    auto rows = ltcode->buildRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns[0], "Zed");
    addLabor("Gone", "hour");
    labor->setDeleted(1, true);
    rows = ltcode->buildRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns[0], "Abe");
    EXPECT_EQ(rows[0].value, "2");
    // The open list shows the same rows.
    ltcode->showPopup();
    EXPECT_EQ(ltcode->count(), 2);
    EXPECT_EQ(ltcode->itemText(1), "Gone");
    ltcode->hidePopup();
    QApplication::processEvents();
    // Once closed, the combo no longer holds the two listed rows but a single item.
    EXPECT_EQ(ltcode->count(), 1);
}

TEST_F(BinderTest, ChoosingInTheOpenListWithTheKeyboardStores) {
    addLabor("Operator", "hour");
    addLabor("Helper", "hour");
    ltcode->setFocus();
    ltcode->showPopup();
    ASSERT_TRUE(ltcode->isOpen());
    QAbstractItemView* v = ltcode->view();
    // Only highlights the second row in the list; the Return key below is what chooses it.
    v->setCurrentIndex(v->model()->index(1, 0));
    QTest::keyClick(v, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(trac->str(1, "ltcode"), "2");
    EXPECT_EQ(ltcode->currentText(), "Helper");
}

TEST_F(BinderTest, WheelAndArrowsOverTheClosedListStoreNothing) {
    addLabor("Operator", "hour");
    addLabor("Helper", "hour");
    trac->setStr(1, "ltcode", "1");
    b->load();
    ltcode->setFocus();
    uint64_t before = trac->changeCount();
    // In a plain combo box these keys would change the selection, H by jumping to "Helper". Here a
    // change would silently rewrite the record, so the closed picker must ignore them.
    for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown, Qt::Key_H})
        QTest::keyClick(ltcode, static_cast<Qt::Key>(k));
    QPoint c = ltcode->rect().center();
    // The delta of -120 is one notch of the wheel downwards, which would otherwise move from
    // "Operator" to "Helper".
    QWheelEvent wheel(c, ltcode->mapToGlobal(c), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ltcode, &wheel);
    EXPECT_EQ(trac->changeCount(), before);
    EXPECT_EQ(trac->str(1, "ltcode"), "1");
    EXPECT_EQ(ltcode->currentText(), "Operator");
}

TEST_F(BinderTest, LabourReferenceDisplayFollowsTheRecord) {
    addLabor("Operator", "hour");
    addLabor("Retired", "hour");
    // A record that refers to a deleted labour type must still show its name, although the list no
    // longer offers it. Blank, 0 and a number past the last record show nothing.
    labor->setDeleted(2, true);
    struct Case {
        const char* ref;
        const char* shows;
    };
    for (auto c : {Case{"2", "Retired"}, Case{"1", "Operator"}, Case{"", ""}, Case{"0", ""}, Case{"3", ""}}) {
        trac->setStr(1, "ltcode", c.ref);
        b->load();
        EXPECT_EQ(ltcode->shown(), c.shows) << c.ref;
    }
}

TEST_F(BinderTest, FuelPickerStoresTheCodeOfTheRowAndShowsTheCodesRow) {
    const char* codes[] = {"DI", "EL", "GA", "LP", "NG"};
    for (int i = 0; i < 5; ++i) {
        // The row, the stored code and the text in fuelarray go together by index, so choosing row
        // i must store codes[i] and show fuelarray[i].
        ftcode->choose(i);
        EXPECT_EQ(trac->str(1, "ftcode"), codes[i]);
        EXPECT_EQ(ftcode->shown(), QString::fromUtf8(fuelarray[i]));
    }
    EXPECT_EQ(ftcode->buildRows().size(), 5u);
    EXPECT_EQ(ftcode->buildRows()[4].columns[0], "Natural Gas(thou cu ft)");
    // A stored code has to match in full: "D" begins like "DI" but shows nothing, the same as an
    // unknown or blank code.
    for (const char* other : {"", "XX", "D"}) {
        trac->setStr(1, "ftcode", other);
        b->load();
        EXPECT_EQ(ftcode->shown(), "") << other;
    }
}

TEST_F(BinderTest, EnterMovesOnAndWrites) {
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClicks(name, "Case 220");
    // Return acts as Tab does: it leaves the field, which stores the text, and puts the focus in
    // the next one.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(trac->str(1, "name"), "Case 220");
    EXPECT_EQ(QApplication::focusWidget(), lmult);
}

TEST_F(BinderTest, TwoColumnPickerListsNameAndSizeAndStoresTheRecord) {
    trac->appendBlank();
    trac->setStr(2, "name", "Case");
    trac->setStr(2, "size", "150");
    Picker p(form.get());
    // Ordered by upper-cased name and size, CASE comes before JD 4440, so row 0 is record 2. The
    // pick reports that record both as a number and as the text to store.
    p.setRows(table_rows(std::make_shared<Order>(trac, keys::upper({"name", "size"})), {"name", "size"}));
    std::vector<PickRow> picked;
    QObject::connect(&p, &Picker::picked, [&](const PickRow& r) { picked.push_back(r); });
    p.showPopup();
    ASSERT_EQ(p.model()->rowCount(), 2);
    ASSERT_EQ(p.model()->columnCount(), 2);
    EXPECT_EQ(p.model()->index(0, 0).data().toString(), "Case");
    EXPECT_EQ(p.model()->index(0, 1).data().toString(), "150");
    p.hidePopup();
    p.choose(0);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].recno, 2);
    EXPECT_EQ(picked[0].value, "2");
}

// ------------------------------------------------------------------ browse

TEST(BrowseGridTest, EditsWriteThroughAndReadOnlyColumnsRefuse) {
    fixture::TempDir dir;
    create_blank_table(dir / "tractors.dbf", "tractors");
    auto t = Table::open(dir / "tractors.dbf");
    t->appendBlank();
    t->setStr(1, "name", "JD");
    t->appendBlank();
    t->setStr(2, "name", "Case");
    // The rows follow the given list {2, 1}, so row 0 is record 2. The true after "Name" makes
    // that column read-only, and the last argument is the record to start on, found in row 1.
    BrowseGrid g(nullptr, t, {2, 1}, {{"name", "Name", 0, true}, {"torpu", "Type"}, {"fcrate", "Rate"}},
                 "Tractors", 1);
    auto* m = g.model();
    EXPECT_EQ(g.selectedRecno(), 1); // opened on the current record
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "Case");
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 0), "X", Qt::EditRole));
    EXPECT_EQ(t->str(2, "name"), "Case");
    // The value reaches the table at once, with no separate save or commit.
    EXPECT_TRUE(m->setData(m->index(0, 1), "2", Qt::EditRole));
    EXPECT_EQ(t->num(2, "torpu"), 2);
    // This test has no fixture to supply a hook, so it sets its own to catch the refusal message.
    // The hook is a local object and must be taken out again before it goes out of scope.
    MsgHook hook;
    setMsgHook(&hook);
    EXPECT_FALSE(m->setData(m->index(1, 1), "77", Qt::EditRole)); // too wide for one digit
    setMsgHook(nullptr);
    EXPECT_EQ(hook.shown.size(), 1u);
    // The refused 77 is not cut down to 7: the field stays blank, which reads as 0.
    EXPECT_EQ(t->num(1, "torpu"), 0);
    // The selected record follows the view's current cell, whichever column it is in.
    g.view()->setCurrentIndex(m->index(0, 2));
    EXPECT_EQ(g.selectedRecno(), 2);
}

} // namespace tavo::test
