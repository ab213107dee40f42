// The machine editors (tractors, self-propelled machines, implements) and
// the single durable inputs editor, driven through their real windows.
#include "input_fixture.h"

#include "fixture/records.h"

#include "core/appstate.h"
#include "inputs/machine_editors.h"
#include "inputs/picker.h"
#include "fixture/files.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "inputs/browsegrid.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "generator/costhour.h"

namespace tavo::test {

// Drives the machine and durable editors through their real controls and compares three things
// after each action: the stored record, the state of the controls and the figures in the cost
// grid. The usual path is to add records, open the form, act through type, click or choose, and
// read the table and the grid back. The expected costs are worked by hand from the prices SetUp
// stores, so a change to a price, or to the order of the labor records, changes the expected
// numbers in many tests.
class MachineTest : public InputSetTest {
protected:
    // The work folder has to exist before an editor opens, because the cost tables such as
    // traccost.dbf are kept in it.
    void SetUp() override {
        InputSetTest::SetUp();
        fs::create_directories(ctx.state.work_path);
        // Diesel 3.00, LP gas 1.50, intermediate rate 8 percent.
        add("param", {{"diefuel", "3.00"}, {"lpgas", "1.50"}, {"itint", "8"}});
        // The order counts: machine records refer to labour by record number, so ltcode "1" means
        // Operator at 10.00 and "2" means Helper at 8.00. A test that adds its own labour type
        // gets record 3.
        add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
        add("labor", {{"name", "Helper"}, {"unit", "hour"}, {"price", "8.00"}});
    }

    // The owned tractor of the worked example.
    int exampleTractor(const char* name = "Tractor 100") {
        // clang-format off
        return add("tractors", {{"name", name},     {"size", "100"},   {"purprice", "900"}, {"svrate", "10"},
                                {"rmrate", "60"},   {"uselife", "5"},  {"annuse", "200"},   {"lmult", "1.1"},
                                {"ftcode", "DI"},   {"fcrate", "5"},   {"ltcode", "1"},     {"oorl", "1"}});
        // clang-format on
    }

    std::shared_ptr<Table> work(const std::string& name) {
        return Table::open(ctx.state.work_path / (name + ".dbf"));
    }

    // Column `col` of the cost grid as numbers.
    static std::vector<double> gridColumn(QWidget* w, int col) {
        auto* g = w->findChild<QTableWidget*>("costgrid");
        std::vector<double> v;
        // A form without a cost grid gives an empty vector, which expectRows reports as a wrong
        // number of rows.
        if (!g)
            return v;
        // Every cell of the column must hold an item, since item() returns nullptr for an empty
        // cell and its text is read at once.
        for (int r = 0; r < g->rowCount(); ++r)
            v.push_back(numval(g->item(r, col)->text().toStdString()));
        return v;
    }

    static void expectRows(const std::vector<double>& got, const std::vector<double>& want) {
        // The sizes are compared first so that the loop cannot read past the end of got. A failed
        // ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6) << "row " << i + 1;
    }

    // Focus a field and leave it without typing.
    static void tabThrough(QWidget* w, const std::string& field) {
        auto* e = ctl(w, field);
        ASSERT_NE(e, nullptr) << field;
        // The field takes the focus with its stored text and the Tab leaves it unchanged. This
        // tells rules that run on every leave from those that run only after a change.
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_Tab);
    }
};

// Capital recovery per hour of the example tractor, by hand: the factor
// 0.08 / (1 - 1.08^-5) = 0.2504564545; salvage 90; (900 - 90) x factor
// + 90 x 0.08 = 210.069728; / 200 hours = 1.05034864.
constexpr double tractor_cr = 1.0503486;

TEST_F(MachineTest, TractorCostGridShowsTheWorkedExample) {
    exampleTractor();
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    // Labour 10.00 x 1.1, fuel 3.00 x 5, repair 900 x 60 x 0.01 / (5 x 200).
    const std::vector<double> want = {11, 15, 0.54, 0, 26.54, tractor_cr, 27.5903486};
    // The rows are labour, fuel, repair, lease, the sum of these four, capital recovery and the
    // total. Here 11 + 15 + 0.54 + 0 = 26.54, and adding 1.0503486 gives 27.5903486.
    expectRows(gridColumn(w, 1), want);
    auto cost = work("traccost");
    // Table records count from 1 and the vector from 0, hence the r - 1. The stored figures must
    // agree with the same expected values as the grid.
    for (int r = 1; r <= 7; ++r)
        EXPECT_NEAR(cost->num(r, "tracchr"), want[r - 1], 1e-6) << r;
    auto* g = w->findChild<QTableWidget*>("costgrid");
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Item");
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "   $/hr");
    EXPECT_EQ(g->item(0, 0)->text(), "Labor");
    // The grid only displays: it takes no focus, so Tab passes it by, and no key or click opens a
    // cell for editing.
    EXPECT_EQ(g->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Pricing leaves the editor's cost table in the costhour area. Another machine editor that
    // prices later puts its own table there, as the test with two editors shows.
    EXPECT_EQ(ctx.areas.at(area::costhour)->file(), Table::resolve(ctx.state.work_path / "traccost.dbf"));
}

TEST_F(MachineTest, LeavingACostFieldRepricesTheTractor) {
    exampleTractor();
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    // Repair and capital recovery are both proportional to the price, because the salvage value is
    // a percentage of it (10 percent of 1800 is 180). Doubling the price therefore doubles both
    // and leaves labour and fuel alone.
    type(w, "purprice", "1800");
    // Repair doubles to 1.08, capital recovery doubles to 2.1006973.
    expectRows(gridColumn(w, 1), {11, 15, 1.08, 0, 27.08, 2 * tractor_cr, 27.08 + 2 * tractor_cr});
    // Fuel LP gas at 1.50 x 5 once the fuel picker is left.
    auto* fuel = ctl<Picker>(w, "ftcode");
    fuel->setFocus();
    // Picker rows count from 0, so index 3 is the fourth fuel, stored as LP. The code is in the
    // table as soon as it is picked, before the picker is left.
    fuel->choose(3);
    EXPECT_EQ(table("tractors")->str(1, "ftcode"), "LP");
    // Moving the focus to another field is what leaves the picker and reprices. Events still
    // queued by that move are run before the grid is read.
    ctl(w, "fcrate")->setFocus();
    QApplication::processEvents();
    EXPECT_NEAR(gridColumn(w, 1)[1], 7.5, 1e-9);
}

TEST_F(MachineTest, LeasedTractorCarriesTheLeaseInRowsFourFiveAndSeven) {
    exampleTractor();
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    // The number at the end of a radio button's name is the value it stores: oorl_2 writes 2 for a
    // lease, oorl_1 writes 1 for an owned machine.
    auto* lease = w->findChild<QRadioButton*>("oorl_2");
    ASSERT_NE(lease, nullptr);
    QTest::mouseClick(lease, Qt::LeftButton);
    EXPECT_EQ(table("tractors")->num(1, "oorl"), 2);
    // Choosing the lease puts the cursor in the lease amount.
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "leaseamt"));
    type(w, "leaseamt", "300");
    type(w, "leasetime", "100");
    type(w, "lrmrate", "10");
    // Repair 300 x 10 x 0.01 / 100 = 0.30, lease 300 / 100 = 3.00, no recovery.
    expectRows(gridColumn(w, 1), {11, 15, 0.3, 3, 29.3, 0, 29.3});
    // Going back to owned must give the first figures again to the last decimal, so the switch to
    // a lease and the lease amounts typed since may not touch the purchase price, salvage or
    // yearly use.
    QTest::mouseClick(w->findChild<QRadioButton*>("oorl_1"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "purprice"));
    expectRows(gridColumn(w, 1), {11, 15, 0.54, 0, 26.54, tractor_cr, 27.5903486});
}

TEST_F(MachineTest, NewTractorGetsItsDefaultsAndNoMachineType) {
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    // With no tractor at all there is no record: the fields are disabled.
    EXPECT_FALSE(ctl(w, "name")->isEnabled());
    click(w, "add");
    auto t = table("tractors");
    ASSERT_EQ(t->recCount(), 1);
    EXPECT_EQ(t->str(1, "ftcode"), "DI");
    EXPECT_EQ(t->str(1, "ltcode"), "1");
    EXPECT_EQ(t->str(1, "lmult"), "1.0");
    EXPECT_EQ(t->str(1, "disptrac"), "Y");
    EXPECT_EQ(t->num(1, "oorl"), 1);
    // Of the choices on the form this one gets no default: 0 matches neither torpu_1 nor torpu_2,
    // so both buttons stay off until one is clicked.
    EXPECT_EQ(t->num(1, "torpu"), 0);
    EXPECT_FALSE(w->findChild<QRadioButton*>("torpu_1")->isChecked());
    EXPECT_FALSE(w->findChild<QRadioButton*>("torpu_2")->isChecked());
    EXPECT_TRUE(w->findChild<QRadioButton*>("oorl_1")->isChecked());
    // fuelarray counts from 0, so diesel, the default, is entry 0 and natural gas, picked further
    // down, is entry 4.
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), QString::fromUtf8(fuelarray[0]));
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Operator");
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "name"));
    QTest::mouseClick(w->findChild<QRadioButton*>("torpu_2"), Qt::LeftButton);
    EXPECT_EQ(t->num(1, "torpu"), 2);
    // Natural gas shows row 5 of the fuel list, right after the pick too.
    ctl<Picker>(w, "ftcode")->choose(4);
    EXPECT_EQ(t->str(1, "ftcode"), "NG");
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), QString::fromUtf8(fuelarray[4]));
}

TEST_F(MachineTest, TractorLabourPickWarnsOnANonHourlyUnitAndStoresIt) {
    exampleTractor();
    add("labor", {{"name", "Custom"}, {"unit", "acre"}, {"price", "4"}});
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    // Index 2 is the third labour record, "Custom", which is priced by the acre. The message is a
    // warning and not a refusal: the pick is still stored as "3" and shown.
    ctl<Picker>(w, "ltcode")->choose(2);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Selected labor type unit of measure NOT hourly basis!");
    EXPECT_EQ(hook.shown[0].title, "ERROR");
    EXPECT_EQ(table("tractors")->str(1, "ltcode"), "3");
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Custom");
}

TEST_F(MachineTest, DeleteShowsTheNextTractorButKeepsTheDeletedOnesCosts) {
    exampleTractor("A tractor");
    add("tractors",
        {{"name", "B tractor"}, {"ltcode", "2"}, {"lmult", "1"}, {"oorl", "1"}, {"ftcode", "GA"}});
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cursor().recno(), 1);
    EXPECT_NEAR(gridColumn(w, 1)[0], 11, 1e-9);
    click(w, "delete");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "Are you sure?");
    EXPECT_EQ(hook.shown[0].title, "DELETE TRACTOR");
    EXPECT_TRUE(table("tractors")->deleted(1));
    EXPECT_EQ(w->cursor().recno(), 2);
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Helper");
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), QString::fromUtf8(fuelarray[2]));
    // Delete makes no cost call.
    EXPECT_NEAR(gridColumn(w, 1)[0], 11, 1e-9);
    click(w, "first");
    EXPECT_NEAR(gridColumn(w, 1)[0], 8, 1e-9);
}

// A machine whose figures its cost table cannot hold (repair of about
// 1.2e16 an hour, wider than the 16-character columns even without
// decimals): the table stays the previous machine's, byte for byte, the user
// is told, and the grid shows the figures of the machine on screen.
TEST_F(MachineTest, RefusedCostsAreShownForTheMachineOnScreenNotThePreviousOne) {
    exampleTractor("A tractor");
    exampleTractor("B tractor");
    table("tractors")->setStr(2, "purprice", "99999999999");
    table("tractors")->setStr(2, "annuse", "0.000001");
    EditorWindow* w = open("tractors");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cursor().recno(), 1);
    expectRows(gridColumn(w, 1), {11, 15, 0.54, 0, 26.54, tractor_cr, 27.5903486});
    const fs::path file = ctx.state.work_path / "traccost.dbf";
    auto bytes = [&] { return fixture::read_file(file); };
    const std::string before = bytes();
    hook.shown.clear();
    click(w, "next");
    ASSERT_EQ(w->cursor().recno(), 2);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(hook.shown[0].text.find("traccost.dbf"), std::string::npos) << hook.shown[0].text;
    EXPECT_EQ(bytes(), before);
    const TracCost want = tractor_cost_of(*table("param"), *table("labor"), *table("tractors"), 2);
    ASSERT_GT(want.tracchr[2], 1e16);
    const std::vector<double> shown = gridColumn(w, 1);
    ASSERT_EQ(shown.size(), 7u);
    for (int r = 0; r < 7; ++r)
        EXPECT_DOUBLE_EQ(shown[static_cast<size_t>(r)], want.tracchr[static_cast<size_t>(r)]) << r;
    // Back on the first tractor the table takes its figures again.
    click(w, "first");
    expectRows(gridColumn(w, 1), {11, 15, 0.54, 0, 26.54, tractor_cr, 27.5903486});
}

// ------------------------------------------------------------------ self-propelled

TEST_F(MachineTest, SelfPropelledRatePairRewritesOnlyAChangedField) {
    // clang-format off
    add("selfpros", {{"name", "Combine"}, {"perfrate", "0.5"}, {"rateperf", "5"}, {"ut", "1"},
                     {"ltcode", "1"}, {"lmult", "1"}, {"oorl", "1"}});
    // clang-format on
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    auto t = table("selfpros");
    // Tabbing through leaves the inconsistent pair alone.
    tabThrough(w, "perfrate");
    EXPECT_EQ(t->str(1, "rateperf"), "5");
    EXPECT_EQ(t->num(1, "ut"), 1);

    type(w, "perfrate", "0.12");
    // 1 / 0.12 is written with six decimals, filling eight characters. Typing a rate by hand also
    // clears ut, because the stored rate is no longer the calculator's.
    EXPECT_EQ(t->str(1, "rateperf"), "8.333333");
    EXPECT_EQ(t->num(1, "ut"), 0);
    EXPECT_FALSE(w->findChild<QCheckBox*>("ut")->isChecked());
    // Labour 10 an hour, 0.12 hours an acre.
    EXPECT_NEAR(gridColumn(w, 2)[0], 1.2, 1e-9);

    type(w, "rateperf", "8");
    EXPECT_EQ(t->str(1, "perfrate"), "0.125000");
    EXPECT_NEAR(gridColumn(w, 2)[0], 1.25, 1e-9);

    // 0, a negative value or no number writes nothing.
    for (const char* bad : {"0", "-4", "abc"}) {
        // A reciprocal is written only for a rate above 0, so perfrate keeps the 0.125000 that
        // came from the 8 typed before, through all three values.
        type(w, "rateperf", bad);
        EXPECT_EQ(t->str(1, "perfrate"), "0.125000") << bad;
    }
}

TEST_F(MachineTest, CalculatorShowsTheRateAndUseThisWritesBothFields) {
    add("selfpros", {{"name", "Sprayer"}, {"perfrate", "0.5"}, {"rateperf", "2"}, {"oorl", "1"}});
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    auto* box = ctl(w, "performance_rate");
    ASSERT_NE(box, nullptr);
    // Opening the form does not compute a rate, even for a machine with stored rates; the box
    // holds five spaces until a calculator field is left.
    EXPECT_EQ(box->text(), "     ");
    type(w, "width", "20");
    type(w, "speed", "5");
    type(w, "eff", "80");
    // 20 x 5 x 5280 x 80 / 100 / 43560 = 9.696969...
    EXPECT_EQ(box->text(), "   9.69697");
    auto t = table("selfpros");
    EXPECT_EQ(t->str(1, "rateperf"), "2"); // leaving a calculator field writes nothing
    QTest::mouseClick(w->findChild<QCheckBox*>("ut"), Qt::LeftButton);
    EXPECT_EQ(t->num(1, "ut"), 1);
    EXPECT_EQ(t->str(1, "rateperf"), "9.69697");
    // The reciprocal is that of the rounded rate: 1 / 9.69697 = 0.103124997, which gives 0.10312
    // in five decimals. The unrounded rate would give exactly 0.103125, a tie that could come out
    // as 0.10313.
    EXPECT_EQ(t->str(1, "perfrate"), "0.10312");
    // Clicking into a calculator field unticks "Use this ?" and writes no rate.
    QTest::mouseClick(ctl(w, "speed"), Qt::LeftButton);
    EXPECT_EQ(t->num(1, "ut"), 0);
    EXPECT_FALSE(w->findChild<QCheckBox*>("ut")->isChecked());
    EXPECT_EQ(t->str(1, "perfrate"), "0.10312");
}

TEST_F(MachineTest, MovingOntoACalculatedMachineRewritesItsRates) {
    add("selfpros", {{"name", "A"}, {"perfrate", "0.5"}, {"rateperf", "2"}});
    // clang-format off
    add("selfpros", {{"name", "B"}, {"perfrate", "1"}, {"rateperf", "1"}, {"ut", "1"}, {"width", "20"},
                     {"speed", "5"}, {"eff", "80"}});
    // clang-format on
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    click(w, "next");
    auto t = table("selfpros");
    // Machine B has ut set, so the move computes its rate from the stored width, speed and
    // efficiency and replaces the 1 and 1 it was added with. Machine A, with ut off, would keep
    // its pair.
    EXPECT_EQ(t->str(2, "rateperf"), "9.69697");
    EXPECT_EQ(t->str(2, "perfrate"), "0.10312");
    // The move writes the computed rate to the record but leaves the calculator box blank, so the
    // box cannot be used to tell what was stored.
    EXPECT_EQ(ctl(w, "performance_rate")->text(), "     ");
    // Ticking right after a move computes from the stored width, speed, efficiency.
    click(w, "previous");
    t->setStr(1, "width", "10");
    t->setStr(1, "speed", "4");
    t->setStr(1, "eff", "100");
    // The three values were set in the table behind the editor's back, so the form has to be shown
    // again before the tick; otherwise its boxes would still hold the old ones.
    w->redisplay();
    QTest::mouseClick(w->findChild<QCheckBox*>("ut"), Qt::LeftButton);
    // 10 x 4 x 5280 / 43560 = 4.848484...; 1 / 4.84848 = 0.206250...
    EXPECT_EQ(t->str(1, "rateperf"), "4.84848");
    EXPECT_EQ(t->str(1, "perfrate"), "0.20625");
}

TEST_F(MachineTest, LeasedSelfPropelledLeavesTheLeaseOutOfRowFive) {
    // A second, owned machine first in name order, with a rate of 0.
    add("selfpros", {{"name", "A idle"}, {"perfrate", "0"}, {"ltcode", "1"}, {"lmult", "1"}, {"oorl", "1"}});
    // clang-format off
    add("selfpros", {{"name", "B leased"}, {"perfrate", "0.5"}, {"ltcode", "1"}, {"lmult", "1"},
                     {"addltcod", "2"}, {"addlab", "2"}, {"oorl", "2"}, {"leaseamt", "300"},
                     {"leasetime", "100"}, {"lrmrate", "10"}});
    // clang-format on
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cursor().recno(), 1);
    click(w, "next");
    EXPECT_EQ(ctl<Picker>(w, "addltcod")->shown(), "Helper");
    // Labour 10 x 1 + 8 x 2 = 26, repair 0.30, lease 3.00 (not in row 5).
    const std::vector<double> hr = {26, 0, 0.3, 3, 26.3, 0, 29.3};
    // Unlike a tractor, a self-propelled machine has its lease added only in the total: row 5 is
    // 26 + 0 + 0.3 = 26.3, and row 7 is 26.3 + 3 + 0 = 29.3.
    expectRows(gridColumn(w, 1), hr);
    std::vector<double> ac;
    for (double v : hr)
        ac.push_back(v * 0.5);
    // Costs per acre are those per hour times perfrate, the hours an acre takes: labour of 26 an
    // hour at 0.5 gives 13 an acre.
    expectRows(gridColumn(w, 2), ac);
    // Back onto the machine with rate 0: the grid keeps the previous costs.
    click(w, "previous");
    EXPECT_EQ(w->cursor().recno(), 1);
    expectRows(gridColumn(w, 1), hr);
}

TEST_F(MachineTest, NewSelfPropelledGetsItsDefaultsAndNoCostCall) {
    add("selfpros", {{"name", "Old"}, {"perfrate", "0.5"}, {"ltcode", "1"}, {"lmult", "1"}, {"oorl", "1"}});
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(gridColumn(w, 1)[0], 10, 1e-9);
    click(w, "add");
    auto t = table("selfpros");
    EXPECT_EQ(t->str(2, "ftcode"), "DI");
    EXPECT_EQ(t->str(2, "ltcode"), "1");
    EXPECT_EQ(t->str(2, "lmult"), "1.0");
    EXPECT_EQ(t->str(2, "dispself"), "Y");
    EXPECT_EQ(t->num(2, "oorl"), 1);
    EXPECT_EQ(t->num(2, "ut"), 0);
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Operator");
    // The driver gets the first labour type, but additional labour gets no default, so its picker
    // shows blank.
    EXPECT_EQ(ctl<Picker>(w, "addltcod")->shown(), "");
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "name"));
}

// ------------------------------------------------------------------ implements

TEST_F(MachineTest, ImplementCostsItsTractorAndItself) {
    exampleTractor();
    // clang-format off
    add("implmnts", {{"name", "Disk"},    {"tracnum", "1"},   {"tmult", "1"},    {"fmult", "1"},
                     {"purprice", "1000"}, {"svrate", "10"},  {"rmrate", "50"},  {"uselife", "10"},
                     {"annuse", "100"},   {"perfrate", "0.25"}, {"ltcode", "2"}, {"addlab", "1"}});
    // clang-format on
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ctl<Picker>(w, "tracnum")->shown(), "Tractor 100");
    EXPECT_EQ(ctl(w, "trac_size")->text(), "100");
    // Implement: labour 8 x 1, repair 1000 x 50 x 0.01 / (10 x 100) = 0.5;
    // recovery: factor 0.08 / (1 - 1.08^-10) = 0.1490294887, (1000 - 100) x
    // factor + 100 x 0.08 = 142.1265398, / 100 hours.
    const double icr = 1.4212654;
    const std::vector<double> trac = {11, 15, 0.54, 0, 26.54, tractor_cr, 27.5903486};
    const std::vector<double> impl = {8, 0, 0.5, 0, 8.5, icr, 8.5 + icr};
    expectRows(gridColumn(w, 1), trac);
    expectRows(gridColumn(w, 3), impl);
    std::vector<double> tot, totac;
    for (size_t i = 0; i < 7; ++i) {
        tot.push_back(trac[i] + impl[i]);
        totac.push_back((trac[i] + impl[i]) * 0.25);
    }
    expectRows(gridColumn(w, 5), tot);
    expectRows(gridColumn(w, 6), totac);
    auto* g = w->findChild<QTableWidget*>("costgrid");
    QStringList heads;
    for (int c = 0; c < g->columnCount(); ++c)
        heads << g->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads,
              QStringList({"Item", "Trac$/hr", "Trac$/ac", "Imp$/hr", "Imp$/ac", "Total$/hr", "Total$/ac"}));
}

TEST_F(MachineTest, ImplementAddedWithoutTractorsShowsBlankTractorAndPricesAtOnce) {
    add("implmnts", {{"name", "Old"}, {"perfrate", "0.5"}, {"ltcode", "1"}, {"addlab", "1"}});
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(gridColumn(w, 3)[0], 10, 1e-9);
    click(w, "add");
    auto t = table("implmnts");
    // The reference defaults to record 1 even though no tractor exists, so name and size are
    // expected to be blank rather than an error. Labour gets no default here, unlike on the
    // tractor and self-propelled forms.
    EXPECT_EQ(t->str(2, "tracnum"), "1");
    EXPECT_EQ(t->str(2, "tmult"), "1");
    EXPECT_EQ(t->str(2, "fmult"), "1");
    EXPECT_EQ(t->str(2, "dispimp"), "Y");
    EXPECT_EQ(t->str(2, "ltcode"), "");
    EXPECT_EQ(ctl<Picker>(w, "tracnum")->shown(), "");
    EXPECT_EQ(ctl(w, "trac_size")->text(), "");
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "");
    // Add calls eqcost: the new implement has no labour.
    EXPECT_NEAR(gridColumn(w, 3)[0], 0, 1e-9);
}

TEST_F(MachineTest, PickingATractorShowsNameAndSizeAndReprices) {
    exampleTractor("Big");
    add("tractors", {{"name", "Small"}, {"size", "40"}, {"ltcode", "2"}, {"lmult", "1"}, {"oorl", "1"}});
    // clang-format off
    add("implmnts", {{"name", "Plow"}, {"tracnum", "1"}, {"tmult", "1"}, {"fmult", "1"},
                     {"perfrate", "0.5"}, {"rateperf", "2"}});
    // clang-format on
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(gridColumn(w, 1)[0], 11, 1e-9);
    auto* p = ctl<Picker>(w, "tracnum");
    auto rows = p->buildRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].columns, QStringList({"Small", "40"}));
    // Row 1 of the list is tractor record 2. The pick alone stores the reference, refreshes name
    // and size and reprices; the test does not leave the picker first.
    p->choose(1);
    EXPECT_EQ(table("implmnts")->str(1, "tracnum"), "2");
    EXPECT_EQ(p->shown(), "Small");
    EXPECT_EQ(ctl(w, "trac_size")->text(), "40");
    EXPECT_NEAR(gridColumn(w, 1)[0], 8, 1e-9);
    // The tractor rate pair of implements: 8 characters each.
    type(w, "perfrate", "0.12");
    EXPECT_EQ(table("implmnts")->str(1, "rateperf"), "8.333333");
}

// ------------------------------------------------------------------ captions

TEST_F(MachineTest, CaptionsHeadingsAndLabels) {
    exampleTractor();
    add("selfpros", {{"name", "S"}});
    add("implmnts", {{"name", "I"}});
    add("durinv", {{"name", "D"}});
    struct Case {
        const char* form;
        const char* caption;
        const char* heading;
        int help;
        std::vector<std::pair<const char*, const char*>> labels;
    };
    // clang-format off
    const Case cases[] = {
        {"tractors", "Tractors/Harvesters", "Tractors/Harvesters", 670,
         {{"size", "Size "}, {"fcrate", "Fuel Consumption Rate"}, {"lmult", "Driver Labor Multiplier "},
          {"purprice", "Purchase Price or Lease Amt   $"}, {"oorl", "Own or Lease"}}},
        {"selfpros", "Self Propelled", "Self-Propelled Machines", 610,
         {{"perfrate", "Performance Rate "}, {"addltcod", "Additional Labor Type "},
          {"purprice", "Purchase Price or Lease Amt $"}, {"eff", "Efficiency (%)"}, {"ut", "        Use this ?"}}},
        {"implmnts", "IMPLEMENTS", "Towed Implements", 290,
         {{"tracnum", "Tractor/Harvester"}, {"tmult", "Towing Unit Multiplier "},
          {"rmrate", " Lifetime Repair & Maintenance"}, {"width", "Width (ft)"}}},
        {"durableinv", "DURABLES", "Single Durable Inputs", 620,
         {{"transftn", "Operation Time per Unit (optional) "}, {"ftntrans", "OR"},
          {"ftcode", "Fuel Type                        "}, {"fullut", "Full Utilization Amount or Usage"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        EditorWindow* w = open(c.form);
        ASSERT_NE(w, nullptr) << c.form;
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->findChild<QLabel*>("heading")->text(), c.heading);
        EXPECT_EQ(w->property("helpTopic").toInt(), c.help);
        for (auto& [field, label] : c.labels) {
            auto* l = w->findChild<QLabel*>(QString(field) + "_label");
            ASSERT_NE(l, nullptr) << c.form << " " << field;
            QString text = l->text();
            // In a label with a buddy Qt reads a single & as the mark of a shortcut key, so a
            // caption that shows an ampersand holds it doubled. The pair is folded back to compare
            // with the plain text.
            text.replace("&&", "&");
            EXPECT_EQ(text, label) << c.form << " " << field;
            // The buddy is the control that takes the focus when the label's shortcut is pressed.
            EXPECT_NE(l->buddy(), nullptr) << field;
        }
        w->close();
    }
}

// ------------------------------------------------------------------ durables

TEST_F(MachineTest, DurableTimePairAndOperationFields) {
    // clang-format off
    add("durinv", {{"name", "Irrigation"}, {"unit", "acin"}, {"transftn", "2"}, {"ftntrans", "0.5"},
                   {"ftcode", "EL"}, {"fcrate", "30"}, {"ltcode", "1"}, {"labuse", "0.1"}, {"fullut", "500"}});
    // clang-format on
    EditorWindow* w = open("durableinv");
    ASSERT_NE(w, nullptr);
    auto t = table("durinv");
    EXPECT_TRUE(ctl<Picker>(w, "ftcode")->isEnabled());
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), QString::fromUtf8(fuelarray[1]));
    EXPECT_EQ(ctl(w, "ftntrans_unitcopy")->text(), "acin");

    type(w, "transftn", "0.25");
    EXPECT_EQ(t->str(1, "ftntrans"), "4.00000");
    type(w, "ftntrans", "4");
    EXPECT_EQ(t->str(1, "transftn"), "0.25000");

    type(w, "transftn", "0");
    for (const char* f : {"ftcode", "fcrate", "ltcode", "labuse", "fullut"})
        EXPECT_FALSE(w->findChild<QWidget*>(f)->isEnabled()) << f;
    for (const char* f : {"ftcode", "ltcode", "fcrate", "labuse"})
        EXPECT_EQ(t->str(1, f), "") << f;
    EXPECT_EQ(t->str(1, "fullut"), "500");
    EXPECT_EQ(t->str(1, "ftntrans"), "4");
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "");

    // Tabbing through the units-per-hour box with its old text rewrites
    // nothing: the time stays 0 and the operation stays off.
    tabThrough(w, "ftntrans");
    EXPECT_EQ(t->str(1, "transftn"), "0");
    for (const char* f : {"ftcode", "fcrate", "ltcode", "labuse", "fullut"})
        EXPECT_FALSE(w->findChild<QWidget*>(f)->isEnabled()) << f;
    // A value typed there brings the operation back.
    type(w, "ftntrans", "5");
    EXPECT_EQ(t->str(1, "transftn"), "0.20000");
    EXPECT_TRUE(ctl(w, "fcrate")->isEnabled());
    // A negative time enables the fields and writes no reciprocal.
    type(w, "transftn", "-1");
    EXPECT_EQ(t->str(1, "ftntrans"), "5");
    EXPECT_TRUE(ctl(w, "fcrate")->isEnabled());
    // 0 units per hour clears the operation but keeps the time; the next
    // move onto the durable enables the fields again.
    t->setStr(1, "fcrate", "30");
    type(w, "ftntrans", "0");
    EXPECT_FALSE(ctl(w, "fcrate")->isEnabled());
    EXPECT_EQ(t->str(1, "fcrate"), "");
    EXPECT_EQ(t->str(1, "transftn"), "-1");
    click(w, "first");
    EXPECT_TRUE(ctl(w, "fcrate")->isEnabled());
}

// The units-per-hour box writes its reciprocal back only when the user
// changed it: Tab, Tab from a typed time never rewrites the time. What is
// stored is read back from the file's bytes.
TEST_F(MachineTest, DurableBoxUntouchedNeverRewritesATypedTime) {
    // clang-format off
    add("durinv", {{"name", "Pump"}, {"unit", "gal"}, {"transftn", "2"}, {"ftntrans", "0.5"}, {"ftcode", "EL"},
                   {"fcrate", "30"}, {"ltcode", "1"}, {"labuse", "0.1"}, {"fullut", "500"}});
    // clang-format on
    const fs::path file = fs::path(ctx.state.input_set_name) / "durinv.dbf";
    struct Case {
        const char* typed;
        const char* transftn; // the bytes stored afterwards
        const char* ftntrans;
        bool operation; // fuel and labour enabled (and kept)
    };
    const Case cases[] = {
        {"0", "0         ", "0.5       ", false},
        {"0.000012", "0.000012  ", "83333.3333", true},
        {"0.25", "0.25      ", "4.00000   ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto t = table("durinv");
        // clang-format off
        for (auto [f, v] : {std::pair{"transftn", "2"}, {"ftntrans", "0.5"}, {"ftcode", "EL"}, {"fcrate", "30"},
                            {"ltcode", "1"}, {"labuse", "0.1"}})
            t->setStr(1, f, v);
        // clang-format on
        EditorWindow* w = open("durableinv");
        ASSERT_NE(w, nullptr);
        auto* time = ctl(w, "transftn");
        time->setFocus(Qt::MouseFocusReason);
        time->selectAll();
        QTest::keyClick(time, Qt::Key_Delete);
        QTest::keyClicks(time, c.typed);
        QTest::keyClick(time, Qt::Key_Tab);
        // The focus is on the units-per-hour box, untouched: Tab again.
        ASSERT_EQ(QApplication::focusWidget(), ctl(w, "ftntrans"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(fixture::field_on_disk(file, "transftn", 1), c.transftn);
        EXPECT_EQ(fixture::field_on_disk(file, "ftntrans", 1), c.ftntrans);
        for (const char* f : {"ftcode", "fcrate", "ltcode", "labuse", "fullut"})
            EXPECT_EQ(w->findChild<QWidget*>(f)->isEnabled(), c.operation) << f;
        EXPECT_EQ(fixture::field_on_disk(file, "fcrate", 1), c.operation ? "30      " : "        ");
        EXPECT_EQ(fixture::field_on_disk(file, "ltcode", 1), c.operation ? "1   " : "    ");
        EXPECT_EQ(fixture::field_on_disk(file, "fullut", 1), "500       ");
        EXPECT_TRUE(hook.shown.empty());
        delete w;
    }
}

TEST_F(MachineTest, DurableFieldsFollowTheRecordShown) {
    add("durinv", {{"name", "A no time"}, {"fullut", "10"}});
    add("durinv", {{"name", "B timed"}, {"transftn", "1"}, {"ftcode", "DI"}, {"ltcode", "2"}});
    EditorWindow* w = open("durableinv");
    ASSERT_NE(w, nullptr);
    // A blank time counts like 0 when the form opens: the operation fields are disabled. Nothing
    // is cleared, though, and fullut keeps its 10.
    EXPECT_FALSE(ctl(w, "fcrate")->isEnabled());
    // Tabbing through a blank time clears nothing.
    tabThrough(w, "transftn");
    EXPECT_EQ(table("durinv")->str(1, "fullut"), "10");
    click(w, "next");
    EXPECT_TRUE(ctl(w, "fcrate")->isEnabled());
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Helper");
    // Add keeps the operation fields as they were for the timed durable
    // shown before, though the new one has no time yet.
    click(w, "add");
    EXPECT_EQ(table("durinv")->str(3, "dispdurb"), "Y");
    for (const char* f : {"ftcode", "fcrate", "ltcode", "labuse", "fullut"})
        EXPECT_TRUE(w->findChild<QWidget*>(f)->isEnabled()) << f;
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), "");
    EXPECT_EQ(QApplication::focusWidget(), ctl(w, "name"));
    // The name places the new durable after the other two in name order, so that the first button
    // below lands on "A no time".
    type(w, "name", "C new");
    // After a delete the labour and fuel shown are those of the record now current.
    click(w, "first");
    click(w, "delete");
    EXPECT_EQ(hook.shown.back().title, "DELETE DURABLE");
    EXPECT_EQ(w->cursor().recno(), 2);
    EXPECT_EQ(ctl<Picker>(w, "ftcode")->shown(), QString::fromUtf8(fuelarray[0]));
    // Delete too leaves the fields as they were (disabled, from "A no time")
    // until a move applies the timed durable's rule.
    EXPECT_FALSE(ctl(w, "fcrate")->isEnabled());
    // With record 1 deleted nothing comes before record 2, so the editor stays where it is. The
    // button still runs the rule of a move, and the time of 1 enables the fields.
    click(w, "previous");
    EXPECT_EQ(w->cursor().recno(), 2);
    EXPECT_TRUE(ctl(w, "fcrate")->isEnabled());
}

TEST_F(MachineTest, BrowseEditsSkipTheRatePairAndThePricing) {
    // clang-format off
    add("selfpros", {{"name", "Combine"}, {"perfrate", "0.5"}, {"rateperf", "2"}, {"ltcode", "1"},
                     {"lmult", "1"}, {"oorl", "1"}});
    // clang-format on
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->windowTitle(), "Self Propelled Machines");
        auto* m = g->model();
        int perf = -1, lmult = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->headerData(c, Qt::Horizontal).toString() == "Perf Rate")
                perf = c;
            if (m->headerData(c, Qt::Horizontal).toString() == "Lab Mult")
                lmult = c;
        }
        ASSERT_GE(perf, 0);
        ASSERT_GE(lmult, 0);
        m->setData(m->index(0, perf), "0.25", Qt::EditRole);
        m->setData(m->index(0, lmult), "2", Qt::EditRole);
        // No rule runs while the grid is open: the costs are the old ones.
        EXPECT_NEAR(gridColumn(w, 1)[0], 10, 1e-9);
        ran = true;
        g->close();
    });
    click(w, "browse");
    EXPECT_TRUE(ran);
    auto t = table("selfpros");
    EXPECT_EQ(t->str(1, "perfrate"), "0.25");
    EXPECT_EQ(t->str(1, "rateperf"), "2");
    // Back in the editor, the machine shown is priced again: 10 x 2 an hour.
    EXPECT_NEAR(gridColumn(w, 1)[0], 20, 1e-9);
    EXPECT_NEAR(gridColumn(w, 2)[0], 5, 1e-9);
}

TEST_F(MachineTest, AdditionalLabourOffersOnlyWhatItsTwoDigitsHold) {
    auto labor = table("labor");
    // SetUp has stored two labour types, so this adds records 3 to 100, the last being the first
    // number too long for two digits.
    while (labor->recCount() < 100) {
        int r = labor->appendBlank();
        labor->setStr(r, "name", "L" + std::to_string(r));
        labor->setStr(r, "unit", "hour");
    }
    add("selfpros", {{"name", "S"}});
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    auto rows = ctl<Picker>(w, "addltcod")->buildRows();
    ASSERT_EQ(rows.size(), 99u);
    EXPECT_EQ(rows.back().value, "99");
    // The driver's reference is four wide: all hundred are offered.
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->buildRows().size(), 100u);
    // Index 98 is the last row offered, record 99.
    ctl<Picker>(w, "addltcod")->choose(98);
    EXPECT_EQ(table("selfpros")->str(1, "addltcod"), "99");
}

TEST_F(MachineTest, FuelMultiplierHasItsOwnHelpTopic) {
    add("implmnts", {{"name", "I"}});
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    int topic = 0;
    QObject::connect(w, &EditorWindow::helpRequested, [&](int t) { topic = t; });
    auto* f = ctl(w, "fmult");
    EXPECT_EQ(f->property("helpTopic").toInt(), 42);
    f->setFocus();
    // F1 goes to the field that has the focus, whose own topic 42 must win over the topic 290 set
    // on the whole form.
    QTest::keyClick(f, Qt::Key_F1);
    EXPECT_EQ(topic, 42);
}

TEST_F(MachineTest, BackgroundClickRedisplaysWithoutLosingTheTyping) {
    add("implmnts", {{"name", "Disk"}});
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    auto* size = ctl(w, "size");
    size->setFocus();
    QTest::keyClicks(size, "14 ft");
    auto* heading = w->findChild<QLabel*>("heading");
    // The heading takes no focus, so the click does not leave the size field by itself. The typed
    // text has to be stored before the form is redisplayed, or the blank stored value would
    // overwrite it.
    QTest::mouseClick(heading, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(table("implmnts")->str(1, "size"), "14 ft");
    EXPECT_EQ(size->text(), "14 ft");
}

TEST_F(MachineTest, DeletedTargetsStillShowTheirNames) {
    exampleTractor("Gone tractor");
    add("implmnts", {{"name", "Disk"}, {"tracnum", "1"}, {"ltcode", "2"}});
    table("tractors")->setDeleted(1, true);
    table("labor")->setDeleted(2, true);
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    // The name is found by record number, and a record marked deleted keeps its number and
    // contents, so the implement still shows what it refers to.
    EXPECT_EQ(ctl<Picker>(w, "tracnum")->shown(), "Gone tractor");
    EXPECT_EQ(ctl(w, "trac_size")->text(), "100");
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->shown(), "Helper");
    // The lists offer only rows not deleted.
    EXPECT_TRUE(ctl<Picker>(w, "tracnum")->buildRows().empty());
    EXPECT_EQ(ctl<Picker>(w, "ltcode")->buildRows().size(), 1u);
    // A reference past the end shows blank.
    table("implmnts")->setStr(1, "tracnum", "7");
    // There is only one tractor record, so 7 points past the end. The value was set directly in
    // the table, and the move makes the editor read it.
    click(w, "first");
    EXPECT_EQ(ctl<Picker>(w, "tracnum")->shown(), "");
    EXPECT_EQ(ctl(w, "trac_size")->text(), "");
}

TEST_F(MachineTest, TwoMachineEditorsKeepTheirOwnRecordAndGrid) {
    exampleTractor("A tractor");
    exampleTractor("B tractor");
    table("tractors")->setStr(2, "lmult", "2");
    add("implmnts", {{"name", "Disk"}, {"tracnum", "2"}, {"tmult", "1"}, {"perfrate", "1"}});
    EditorWindow* tr = open("tractors");
    ASSERT_NE(tr, nullptr);
    EditorWindow* im = open("implmnts");
    ASSERT_NE(im, nullptr);
    click(tr, "next");
    EXPECT_EQ(tr->cursor().recno(), 2);
    // Tractor 2 has a labour multiplier of 2: 10.00 x 2 = 20 an hour.
    EXPECT_NEAR(gridColumn(tr, 1)[0], 20, 1e-9);
    click(im, "first");
    EXPECT_EQ(tr->cursor().recno(), 2);
    // The implement refers to tractor 2 itself and prices it with tmult 1, so its tractor column
    // shows 20 whatever record the tractor window is on.
    EXPECT_NEAR(gridColumn(im, 1)[0], 20, 1e-9);
    // The tractor grid still shows its own table after the implement priced.
    EXPECT_EQ(tr->findChild<QTableWidget*>("costgrid")->columnCount(), 2);
    EXPECT_NEAR(gridColumn(tr, 1)[0], 20, 1e-9);
    // Both editors share the costhour area, and it now holds the implement's table. The tractor
    // grid must therefore not depend on what the area holds at the moment.
    EXPECT_EQ(ctx.areas.at(area::costhour)->file(), Table::resolve(ctx.state.work_path / "implcost.dbf"));
}

TEST(CalcRate, WidthSpeedEfficiency) {
    EXPECT_NEAR(calc_rate(20, 5, 80), 9.6969697, 1e-7);
    // This width cancels the two constants in the formula, so speed 1 at 100 percent must give 1.
    // The case below shows that a width of 0 gives a rate of exactly 0.
    EXPECT_NEAR(calc_rate(43560.0 / 5280.0, 1, 100), 1.0, 1e-12);
    EXPECT_EQ(calc_rate(0, 5, 80), 0);
}

} // namespace tavo::test
