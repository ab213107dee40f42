// The budget editor's test fixture: a budget set and a small input set in a
// temporary folder, the editor opened through its menu command, and the
// message hook answering every box (answers in turn, then Yes for Yes/No
// and OK otherwise) while it records what was shown.
#pragma once

#include "budgets/budgetform.h"

#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "budgets/core/budpack.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/replacedtables.h"
#include "fixture/tempdir.h"
#include "inputs/browsegrid.h"
#include "inputs/picker.h"
#include "support/msg_hook_guard.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace tavo::budtest {

// Runs a budget editor against real table files in a temporary folder and lets a test drive it
// through its widgets. SetUp creates the tables and points ctx.state at them; a test then adds
// rows with budget() and child() and calls open(). The widget helpers look controls up by page and
// object name and run the event loop before returning, so the effects of an action can be checked
// at once. Boxes raised on the way are answered by the hook and stay listed in hook.shown.
class BudgetEditor : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppContext ctx;
    testsupport::MsgHookGuard msgs; // the hook is set for the fixture's whole life
    // Refers into msgs, so it must stay declared after it: members are initialised in declaration
    // order.
    MsgHook& hook = msgs.hook;
    std::deque<MsgAnswer> answers; // answered in turn; then Yes for Yes/No, Ok otherwise
    fs::path bud, inp;
    int refreshes = 0;

    void SetUp() override {
        bud = dir / "bud_data" / "test";
        inp = dir / "input_data" / "test";
        fs::create_directories(bud);
        fs::create_directories(inp);
        fs::create_directories(dir / "work_data");
        // The set names end in a slash, unlike bud and inp, and the last folder is given again as
        // the sub dir.
        ctx.state.budget_set_name = bud.string() + "/";
        ctx.state.budget_sub_dir = "test";
        ctx.state.input_set_name = inp.string() + "/";
        ctx.state.input_sub_dir = "test";
        ctx.state.work_path = dir / "work_data";
        ctx.refresh = [this] { ++refreshes; };
        for (const char* n : {"abud", "bbud", "cbud", "dbud", "ebud"})
            Table::create(bud / (std::string(n) + ".dbf"), schema_of(n).fields);
        // Every input table is created, including those left empty below; rows() only opens files
        // and needs them to exist.
        for (const auto& s : input_schemas())
            Table::create(inp / (s.name + ".dbf"), s.fields);
        rows("residual", {{{"name", "Taxes"}}, {{"name", "Insurance"}}});
        rows("products", {{{"name", "Corn"}, {"unit", "bu"}}, {{"name", "Wheat"}, {"unit", "cwt"}}});
        rows("opnames", {{{"name", "Plow"}}, {{"name", "Plant"}}});
        rows("tractors", {{{"name", "T-120"}, {"size", "120"}}, {{"name", "T-200"}, {"size", "200"}}});
        rows("selfpros", {{{"name", "Sprayer"}, {"size", "60ft"}}});
        // The tractors table has two rows: tracnum 2 and 1 fall within it, while 9 lies beyond it
        // and 0 and the blank point at no row.
        rows("implmnts", {{{"name", "Plow"}, {"size", "5b"}, {"tracnum", "2"}},
                          {{"name", "Planter"}, {"size", "8r"}, {"tracnum", "1"}},
                          {{"name", "Disk"}, {"size", "20"}, {"tracnum", ""}},
                          {{"name", "Drill"}, {"size", "15"}, {"tracnum", "9"}},
                          {{"name", "Harrow"}, {"size", "30"}, {"tracnum", "0"}}});
        rows("labor", {{{"name", "Operator"}, {"unit", "hour"}}, {{"name", "Hired"}, {"unit", "hour"}}});
        rows("opincats", {{{"name", "SEED"}}, {{"name", "SEED TREATMENT"}}, {{"name", "FERTILIZER"}}});
        // Each catnum is the place of its category in opincats, counted from 1 (UREA has 3,
        // FERTILIZER), so reordering those rows breaks the pairs.
        rows("opinputs",
             {{{"name", "CORN SEED"}, {"unit", "bag"}, {"catnum", "1"}, {"category", "SEED"}},
              {{"name", "A-TREAT"}, {"unit", "oz"}, {"catnum", "2"}, {"category", "SEED TREATMENT"}},
              {{"name", "UREA"}, {"unit", "lb"}, {"catnum", "3"}, {"category", "FERTILIZER"}},
              {{"name", "BEAN SEED"}, {"unit", "bag"}, {"catnum", "1"}, {"category", "SEED"}}});
        hook.answer = [this](const MsgRequest& r) {
            // A queued answer goes to the next box whatever its buttons, so one unexpected box
            // shifts all later answers.
            if (!answers.empty()) {
                MsgAnswer a = answers.front();
                answers.pop_front();
                return a;
            }
            return r.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
        };
    }

    void TearDown() override {
        // The editors are closed while ctx, the hook and the folder still exist, as these go only
        // with the fixture object. A derived TearDown must therefore call this one.
        ctx.editors.closeAll();
        QApplication::processEvents();
        fixture::on_table_replaced(nullptr);
    }

    using Row = std::vector<std::pair<std::string, std::string>>;
    void rows(const std::string& table, std::initializer_list<Row> list) {
        auto t = Table::open(inp / (table + ".dbf"));
        for (const Row& row : list) {
            int n = t->appendBlank();
            for (auto& [f, v] : row)
                t->setStr(n, f, v);
        }
    }
    std::shared_ptr<Table> btab(const char* n) { return Table::open(bud / (std::string(n) + ".dbf")); }
    // Returns the row in abud, not the budget number: budget(7, "A") on an empty table gives 1.
    // The number must be one budkey() has a key for.
    int budget(int number, const std::string& title, int type = 1, const std::string& unit = "acre") {
        auto t = btab("abud");
        int r = t->appendBlank();
        t->setStr(r, "budid", *budkey(number));
        t->setStr(r, "title1", title);
        t->setStr(r, "budunit", unit);
        t->setNum(r, "entordur", type, 0);
        return r;
    }
    // Adds a row without checking that the budget exists. cbud names its date and quantity fields
    // differently from the other child tables; tag lands in the quantity or times field, where a
    // test can recognise the row. An empty ymd leaves the date blank.
    int child(const char* table, int number, const std::string& ymd, const std::string& tag) {
        auto t = btab(table);
        int r = t->appendBlank();
        t->setStr(r, "budid", *budkey(number));
        const char* df = std::string(table) == "cbud" ? "bdpddate" : "bdopdate";
        if (!ymd.empty())
            t->setDate(r, df, Date::fromYmd(ymd));
        t->setStr(r, std::string(table) == "cbud" ? "bdpdquan" : "bdoptimes", tag);
        return r;
    }

    BudgetForm* open() {
        CommandRegistry reg;
        register_budget_commands(reg);
        EXPECT_TRUE(reg.run("Budgets", ctx));
        BudgetForm* f = nullptr;
        // The command reports only success, so the form is looked for among the visible top-level
        // windows; null is returned if there is none, and callers assert on it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<BudgetForm*>(w); b && b->isVisible())
                f = b;
        if (f) {
            // type() and leaveTo() work by keyboard focus, which needs an active window. Running
            // out of time here is not itself a failure.
            f->activateWindow();
            (void)QTest::qWaitForWindowActive(f);
        }
        return f;
    }

    QWidget* page(BudgetForm* f, const char* name) { return f->findChild<QWidget*>(name); }
    // The search stays inside one page because names such as "exit" occur on several. A wrong page
    // or name records a failure and yields null.
    template <class W>
    W* in(BudgetForm* f, const char* pg, const char* name) {
        QWidget* p = page(f, pg);
        W* w = p ? p->findChild<W*>(name) : nullptr;
        EXPECT_TRUE(w) << pg << "/" << name;
        return w;
    }
    void click(BudgetForm* f, const char* pg, const char* name) {
        // click() does not move the keyboard focus, so a field being edited is not left first; a
        // disabled button ignores the call without a failure.
        in<QPushButton>(f, pg, name)->click();
        QApplication::processEvents();
    }
    void tab(BudgetForm* f, int index) {
        f->pages()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    QString label(BudgetForm* f, const char* pg, const char* name) { return in<QLabel>(f, pg, name)->text(); }
    // Gives text such as "1 of 2". The record label's name is passed in, while the total is looked
    // up as rec_nos on the page.
    QString counter(BudgetForm* f, const char* pg, const char* recno) {
        return label(f, pg, recno) + " of " + label(f, pg, "rec_nos");
    }
    // Chooses the row of a picker whose first column is `name`.
    void choose(BudgetForm* f, const char* pg, const char* pickerName, const QString& name) {
        Picker* p = in<Picker>(f, pg, pickerName);
        auto built = p->buildRows();
        for (auto& r : built)
            if (!r.columns.isEmpty() && r.columns[0] == name) {
                // The picker is given the row's own index, not its position in the built list;
                // with equal names the first one wins.
                p->choose(r.index);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // Types into a line edit as the user does (the field then counts as changed).
    void type(QLineEdit* e, const QString& text) {
        // Focus comes first and its events are run, so that whatever the field does on entry is
        // over before the text is selected.
        e->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        e->selectAll();
        // Key presses are used because setText() would clear the line edit's modified flag and
        // emit no textEdited. Delete alone empties the field when text is empty.
        QTest::keyClick(e, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }
    void leaveTo(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        // Several rounds are run because handling one event may post others. Focus need not end up
        // on w: a refused date takes it back.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    bool shown(const std::string& text, const std::string& title) const {
        // Both strings must match in full, against any box since hook.shown was last cleared.
        for (auto& m : hook.shown)
            if (m.text == text && m.title == title)
                return true;
        return false;
    }
};

// Reads the Browse grid that is open when the event loop next runs, then
// closes it.
struct GridSeen {
    bool seen = false;
    QString title;
    QStringList headers;
    int rows = 0;
    // These starting values remain when the grid has no rows, so they mean something only if rows
    // is above 0.
    bool keyEditable = true, secondEditable = false;
    // Call this before the action that opens the grid: a modal grid runs its own event loop, and
    // the timer fires inside it. The object must outlive the timer, and a new one is needed for
    // each grid because headers are appended.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
            // With no grid as the active modal window, seen stays false and nothing is closed.
            if (!g)
                return;
            seen = true;
            title = g->windowTitle();
            QAbstractItemModel* m = g->model();
            for (int c = 0; c < m->columnCount(); ++c)
                headers << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            rows = m->rowCount();
            if (rows) {
                keyEditable = m->flags(m->index(0, 0)) & Qt::ItemIsEditable;
                secondEditable = m->flags(m->index(0, 1)) & Qt::ItemIsEditable;
            }
            // Closing the grid ends its modal loop and lets the action that opened it return.
            g->reject();
        });
    }
};

} // namespace tavo::budtest
