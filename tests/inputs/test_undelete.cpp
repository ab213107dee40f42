// The browse/undelete utilities over the input tables.
#include "input_fixture.h"

#include "inputs/browsegrid.h"
#include "inputs/input_opens.h"
#include "inputs/undelete.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace tavo::test {

// Adds two helpers to the input-set fixture: one drives a modal window from inside its own event
// loop, the other opens the tables of a bar and builds its form. Records are numbered from 1 in
// these tests, in the order in which they were added, while the rows of a grid model count from 0.
class UndeleteTest : public InputSetTest {
protected:
    void SetUp() override {
        InputSetTest::SetUp();
        // Follows the base SetUp so that the directory is made for the path as it stands after
        // that call. A directory that exists already is no error here.
        fs::create_directories(ctx.state.work_path);
    }

    // Runs `inModal` on the modal window that `start` opens, then closes it.
    static void whileModal(const std::function<void()>& start, const std::function<void(QWidget*)>& inModal) {
        // Set only after inModal has returned, so it stays false when no modal window came up or
        // the timer never fired.
        bool ran = false;
        // The timer must be queued before start() runs, because start() blocks in the nested event
        // loop of the modal window and it is that loop which fires the timer. The lambda holds
        // references to locals, so start has to stay in that loop until the timer has run.
        QTimer::singleShot(0, [&] {
            QWidget* m = QApplication::activeModalWidget();
            // A failed ASSERT leaves only the lambda it stands in. One inside inModal therefore
            // still comes back here, and the window is closed below instead of blocking the test.
            ASSERT_NE(m, nullptr);
            inModal(m);
            ran = true;
            // inModal may have ended the window itself, by Quit or done(0). The pointer is only
            // compared until it proves to be the active modal window still.
            if (QApplication::activeModalWidget() == m)
                m->close();
        });
        start();
        EXPECT_TRUE(ran);
    }

    // The areas must be open before the form is made, and the same bar name picks both the tables
    // and the form. The bar is given without the "Browse:" prefix that the command registry uses.
    std::unique_ptr<UndeleteForm> form(const std::string& bar) {
        open_for_command(ctx.state, ctx.areas, browse_opens(bar));
        return std::unique_ptr<UndeleteForm>(make_undelete_form(bar, ctx.areas, nullptr));
    }
};

// The registry is searched by exact name, so the prefixed browse bars and the plain ones are
// separate entries. The machine bar is "Self Propelled" in the first group and "Self-Propelled
// Machines" in the second.
TEST_F(UndeleteTest, EveryBrowseBarOfTheMenuIsRegistered) {
    for (const char* bar :
         {"Labor", "Tractors/Harvesters", "Self Propelled", "Implements", "Single Durable Inputs",
          "Operation/Activity Names", "Input Categories", "Operating Inputs", "Residuals", "Products"})
        EXPECT_TRUE(reg.has(std::string("Browse:") + bar)) << bar;
    // These names carry no prefix.
    for (const char* bar :
         {"Tractors/Harvesters", "Self-Propelled Machines", "Implements", "Single Durable Inputs"})
        EXPECT_TRUE(reg.has(bar)) << bar;
}

TEST_F(UndeleteTest, FormsHaveTheirCaptionsTextsAndButtons) {
    struct Case {
        const char* bar;
        const char* form;
        const char* caption;
    };
    // Bar, object name and caption are three separate texts: the bar "Tractors/Harvesters" gives
    // the form "btractors" with the caption "Tractors". None can be derived safely from another.
    const Case cases[] = {{"Labor", "blabor", "Labor"},
                          {"Tractors/Harvesters", "btractors", "Tractors"},
                          {"Self Propelled", "bselfpros", "Self-Propelled Machines"},
                          {"Implements", "bimplmnts", "Implements"},
                          {"Single Durable Inputs", "bdurables", "Durable Inputs"},
                          {"Operation/Activity Names", "bopnames", "Operations"},
                          {"Input Categories", "bopincats", "Operating Input Caterogies"},
                          {"Operating Inputs", "bopinputs", "Operating Inputs"},
                          {"Residuals", "bresidual", "Allocated Cost Items"},
                          {"Products", "bproducts", "Products"}};
    for (const auto& c : cases) {
        // Every pass opens its tables in the same ctx.areas, and the form of one pass is destroyed
        // before the next is built.
        auto f = form(c.bar);
        ASSERT_NE(f, nullptr) << c.bar;
        EXPECT_EQ(f->objectName(), c.form);
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->property("helpTopic").toInt(), 20);
        // Labels and buttons are found by object name, so renaming one in the form breaks this
        // lookup and the click helper calls in the other tests.
        EXPECT_EQ(f->findChild<QLabel*>("line1")->text(),
                  "Toggle black/white button to the left of each record to delete or undelete.");
        EXPECT_EQ(f->findChild<QLabel*>("line2")->text(), "Black are currently deleted.");
        EXPECT_EQ(f->findChild<QPushButton*>("undeleteall")->text(),
                  "Undelete All Records in File Automatically");
        EXPECT_EQ(f->findChild<QPushButton*>("browserecords")->text(), "Browse/Undelete/Delete Records");
        EXPECT_EQ(f->findChild<QPushButton*>("quit")->text(), "Quit");
    }
}

TEST_F(UndeleteTest, UndeleteAllClearsEveryMarkAndSaysSo) {
    for (const char* n : {"A", "B", "C"})
        add("residual", {{"name", n}});
    auto t = table("residual");
    // Records 1 and 3 are marked and 2 is not, so the button has to pass over an unmarked row and
    // go on to the last one.
    t->setDeleted(1, true);
    t->setDeleted(3, true);
    auto f = form("Residuals");
    f->show();
    click(f.get(), "undeleteall");
    EXPECT_FALSE(t->deleted(1));
    EXPECT_FALSE(t->deleted(3));
    // The hook records each message, which lets the test read text, title and icon without a box
    // to dismiss.
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "All record undeleted");
    EXPECT_EQ(hook.shown[0].title, "DONE");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
    // Without marked rows nothing changes and the message still shows.
    click(f.get(), "undeleteall");
    EXPECT_EQ(hook.shown.size(), 2u);
    // Three rows show that undeleting neither dropped nor added a record.
    EXPECT_EQ(t->scan(true).size(), 3u);
}

TEST_F(UndeleteTest, GridShowsDeletedRowsAndTheToggleSetsAndClearsMarks) {
    add("labor", {{"name", "Default"}, {"unit", "hour"}});
    add("labor", {{"name", "Gone"}, {"unit", "hour"}});
    auto t = table("labor");
    t->setDeleted(2, true);
    auto f = form("Labor");
    f->show();
    // The click does not return until the grid has closed, so the checks on the grid have to run
    // inside the callback.
    whileModal([&] { click(f.get(), "browserecords"); },
               [&](QWidget* m) {
                   auto* g = qobject_cast<BrowseGrid*>(m);
                   ASSERT_NE(g, nullptr);
                   EXPECT_EQ(g->windowTitle(), "Labor");
                   // Model row 1 is record 2: the marked record keeps its place in the grid and is
                   // told apart only by its black toggle in column 0.
                   EXPECT_EQ(g->rows(), std::vector<int>({1, 2}));
                   auto* model = g->model();
                   EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Name");
                   EXPECT_EQ(model->index(1, 1).data().toString(), "Gone");
                   EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
                   EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
                   // Clicking the toggle of record 2 clears its mark; record 1
                   // can be marked here although the labour editor refuses it.
                   auto* view = g->view();
                   // visualRect gives viewport coordinates, so the click has to go to the viewport
                   // and not to the view.
                   QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                     view->visualRect(model->index(1, 0)).center());
                   EXPECT_FALSE(t->deleted(2));
                   QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                     view->visualRect(model->index(0, 0)).center());
                   EXPECT_TRUE(t->deleted(1));
                   // Cells edit the row directly.
                   model->setData(model->index(1, 3), "5.50", Qt::EditRole);
               });
    // Read after the grid has closed: both the cell edit and the mark set by the toggle have
    // reached the table.
    EXPECT_EQ(t->str(2, "price"), "5.50");
    EXPECT_TRUE(t->deleted(1));
}

TEST_F(UndeleteTest, MarkedRowIsHiddenFromEditorsAfterTheFormCloses) {
    for (const char* n : {"Plow", "Disk", "Spray"})
        add("opnames", {{"name", n}});
    auto t = table("opnames");
    t->setDeleted(2, true);
    // The command runs the form modally; Quit closes it.
    whileModal([&] { reg.run("Browse:Operation/Activity Names", ctx); },
               [&](QWidget* m) {
                   auto* f = qobject_cast<UndeleteForm*>(m);
                   // The registered command opens the tables and makes the form itself, so this
                   // test does not use form().
                   ASSERT_NE(f, nullptr);
                   // Operation names come in name order, deleted ones included.
                   EXPECT_EQ(f->rows(), std::vector<int>({2, 1, 3}));
                   auto o = ctx.areas.order(area::opnames_browse);
                   ASSERT_NE(o, nullptr);
                   EXPECT_EQ(o->recs().size(), 3u);
                   // Marked while the form is open, so that closing has to hide this row as well
                   // as record 2, which was marked beforehand. Only Plow, record 1, is left.
                   t->setDeleted(3, true);
                   click(f, "quit");
               });
    // Deleted rows are hidden again, in the area's order and in the editor.
    EXPECT_EQ(ctx.areas.order(area::opnames_browse)->recs(), std::vector<int>({1}));
    EditorWindow* w = open("opnames");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cursor().recs(), std::vector<int>({1}));
}

TEST_F(UndeleteTest, CloseBoxHidesDeletedRowsToo) {
    add("opnames", {{"name", "A"}});
    table("opnames")->setDeleted(1, true);
    auto f = form("Operation/Activity Names");
    EXPECT_EQ(ctx.areas.order(area::opnames_browse)->recs().size(), 1u);
    f->show();
    f->close();
    // Checked while the form object still exists, so it is the closing that hides the rows and not
    // the destructor.
    EXPECT_TRUE(ctx.areas.order(area::opnames_browse)->recs().empty());
}

TEST_F(UndeleteTest, UndeletedImplementReturnsToTheEditor) {
    add("implmnts", {{"name", "Plow"}});
    add("implmnts", {{"name", "Disk"}});
    table("implmnts")->setDeleted(2, true);
    {
        // The inner scope destroys the form before the editor opens. The form is never shown, and
        // Qt delivers the close event to a hidden widget too.
        auto f = form("Implements");
        f->undeleteAll();
        f->close();
    }
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    // Name order: Disk (2) then Plow (1).
    EXPECT_EQ(w->cursor().recs(), std::vector<int>({2, 1}));
}

TEST_F(UndeleteTest, ImplementsUtilityWidensSizeOfBothMachineTables) {
    // Older sets have an eight-character size.
    for (const char* name : {"tractors", "implmnts"}) {
        auto fields = schema_of(name).fields;
        // Both tables are built from the current schema with only this width cut back, so the size
        // column is the sole difference.
        fields[1].width = 8;
        auto t = Table::create(fs::path(ctx.state.input_set_name) / (std::string(name) + ".dbf"), fields);
        int r = t->appendBlank();
        t->setStr(r, "name", "Old");
        // Eight characters fill the old width exactly, so a character lost in the widening would
        // show.
        t->setStr(r, "size", "12345678");
    }
    // Opening the form for Implements alone has to widen the tractors table too.
    auto f = form("Implements");
    ASSERT_NE(f, nullptr);
    for (const char* name : {"tractors", "implmnts"}) {
        auto t = table(name);
        EXPECT_EQ(t->field("size").width, 10) << name;
        EXPECT_EQ(t->str(1, "size"), "12345678") << name;
    }
}

} // namespace tavo::test

namespace tavo::test {

TEST_F(UndeleteTest, EnterPressesTheFocusedButtonAndTheFormOpensOnTheGridButton) {
    add("residual", {{"name", "A"}});
    table("residual")->setDeleted(1, true);
    auto f = form("Residuals");
    f->show();
    QApplication::setActiveWindow(f.get());
    // Keyboard focus is only settled once the window is active, so the focus checks have to wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    // It opens on the button that changes nothing by itself.
    auto* grid = f->findChild<QPushButton*>("browserecords");
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_TRUE(grid->isDefault());
    // Enter on "Undelete All" presses it, not the default.
    auto* all = f->findChild<QPushButton*>("undeleteall");
    all->setFocus();
    // If Return went to the default button instead, the modal grid would open and this call would
    // block.
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_FALSE(table("residual")->deleted(1));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text, "All record undeleted");
    // Enter on Quit closes the form.
    auto* quit = f->findChild<QPushButton*>("quit");
    quit->setFocus();
    QTest::keyClick(quit, Qt::Key_Return);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(UndeleteTest, ReturnOnTheGridEditsACellAndLeavesTheGridOpen) {
    add("residual", {{"name", "Taxes"}});
    auto f = form("Residuals");
    f->show();
    // Kept outside the callback because done(0) hides the grid before the test can look at it. It
    // also stays false if an ASSERT leaves the callback early.
    bool stillOpen = false;
    QString typed;
    whileModal([&] { click(f.get(), "browserecords"); },
               [&](QWidget* m) {
                   auto* g = qobject_cast<BrowseGrid*>(m);
                   ASSERT_NE(g, nullptr);
                   QTableView* v = g->view();
                   QApplication::setActiveWindow(g);
                   ASSERT_TRUE(QTest::qWaitForWindowActive(g));
                   v->setFocus();
                   v->setCurrentIndex(g->model()->index(0, 1)); // the name, after the toggle
                   QTest::keyClick(v, Qt::Key_Return);
                   auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                   ASSERT_NE(editor, nullptr);
                   EXPECT_TRUE(v->isAncestorOf(editor));
                   // Selecting everything makes the typed text replace "Taxes" whatever the cursor
                   // position.
                   editor->selectAll();
                   QTest::keyClicks(editor, "Rates");
                   QTest::keyClick(editor, Qt::Key_Return);
                   // Lets events queued by the closing editor run before the next key is sent to
                   // the view.
                   QApplication::processEvents();
                   // A second Return, no cell being edited: still open.
                   QTest::keyClick(v, Qt::Key_Return);
                   QApplication::processEvents();
                   stillOpen = g->isVisible();
                   g->done(0);
               });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(table("residual")->str(1, "name"), "Rates");
}

} // namespace tavo::test
