// The budget utility dialogs run through their menu commands, driven
// offscreen by object name while they are modal; the message hook answers.
#include "budgets/editor_fixture.h"

#include "budgets/budutil_ui.h"
#include "fixture/records.h"
#include "fixture/sampleset.h"
#include "support/model_check.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace tavo;

namespace {

// Drives the budget utility dialogs from their menu commands to their closing, then reads back the
// tables and files they leave behind. A test seeds budgets and child rows and hands run() a
// callback, which presses buttons by object name while the command is still held in its modal
// dialog. Messages collect in hook.shown across presses, so a test clears that list before it
// counts the next ones. After the dialog has ended the tables are fetched again with btab(), since
// the dialogs close them on the way out.
class BudgetUtilities : public budtest::BudgetEditor {
protected:
    CommandRegistry reg;
    void SetUp() override {
        BudgetEditor::SetUp();
        // The registry belongs to the fixture and starts empty, so the commands have to be put in
        // before run() can call them by menu text.
        register_budget_commands(reg);
    }
    // Runs the command; `drive` acts on its modal dialog while it is up.
    // Returns false when no dialog of that name opened.
    template <class D>
    bool run(const std::string& command, std::function<void(D*)> drive) {
        bool seen = false;
        // reg.run() does not return until the modal dialog has closed, so the dialog must be
        // driven from inside its own event loop. A repeating timer started beforehand fires there.
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, drive, &seen] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            // With no modal widget up yet, or one of another class, the timer simply goes on and
            // looks again at the next 5 ms tick.
            if (!d)
                return;
            // Stopped before drive() runs, because drive() processes events through press() and
            // another tick would enter the callback a second time. deleteLater() is used since the
            // timer is still emitting the signal handled here.
            t->stop();
            t->deleteLater();
            seen = true;
            drive(d);
            // A failed ASSERT inside the callback returns from the callback only and leaves the
            // dialog up. Closing it here lets reg.run() return, so the test reports a failure
            // instead of hanging.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                d->done(0);
            }
        });
        t->start();
        EXPECT_TRUE(reg.run(command, ctx));
        return seen;
    }
    QStringList entries(QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static void press(QDialog* d, const char* name) {
        // The name must be that of a push button inside the dialog, as the result is used
        // directly. click() runs the handler at once; processing events afterwards delivers what
        // it queued, such as repaints and focus changes, before the next check.
        d->findChild<QPushButton*>(name)->click();
        QApplication::processEvents();
    }
    QStringList texts() const {
        QStringList out;
        // Each message becomes "text|title", so one list comparison covers wording, titles, number
        // and order together.
        for (auto& m : hook.shown)
            out << QString::fromStdString(m.text + "|" + m.title);
        return out;
    }
};

} // namespace

TEST_F(BudgetUtilities, TheMenuCommandsAreRegisteredUnderTheMenuTexts) {
    for (const char* c :
         {"Budgets", "Whole Farm", "Copy Budgets", "Renumber Budgets", "Increase Dates One Year"})
        EXPECT_TRUE(reg.has(c)) << c;
}

TEST_F(BudgetUtilities, CopyBudgetsAppendsTheCopyAndStaysOpen) {
    budget(1, "Corn");
    budget(2, "Beans");
    btab("abud")->setStr(2, "title2", "no-till");
    btab("abud")->setStr(1, "budnum", "1"); // a mark left by Budget Reports
    child("bbud", 2, "20240401", "plant");
    child("cbud", 2, "20240901", "sell");
    bool ran = run<CopyBudDialog>("Copy Budgets", [&](CopyBudDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Copy Budgets");
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(d->property("helpTopic").toInt(), 170);
        EXPECT_EQ(btab("abud")->str(1, "budnum"), "N"); // every mark "N" at the opening
        // An entry is the four-character key, a blank, the first title, a comma with two blanks
        // and the second title. Corn has no second title, so its entry ends in the comma and the
        // blanks.
        EXPECT_EQ(entries(d->list()), (QStringList{"   1 Corn,  ", "   2 Beans,  no-till"}));
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"No Budget Selected|Warning"}));
        EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
        // The refused OK must not have appended anything: the table still has the two seeded
        // records.
        EXPECT_EQ(btab("abud")->recCount(), 2);
        hook.shown.clear();
        d->list()->item(1)->setSelected(true);
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"Budget Copied|DONE"}));
        // The copy takes the number after the last one, 2 + 1 = 3, and brings both titles of
        // budget 2 with it. The list is refilled while the dialog stays up.
        EXPECT_EQ(entries(d->list()).size(), 3);
        EXPECT_EQ(entries(d->list())[2], "   3 Beans,  no-till");
        // The selection does not outlive a copy, so each copy needs a choice of its own; that is
        // why the same item is selected again for budget 4.
        EXPECT_TRUE(d->list()->selectedItems().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), d->list());
        // Once more: budget 4.
        d->list()->item(1)->setSelected(true);
        press(d, "ok");
        EXPECT_EQ(entries(d->list()).size(), 4);
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr); // Exit closes all tables
    auto abud = btab("abud");
    ASSERT_EQ(abud->recCount(), 4);
    // raw() keeps the padding that str() drops, so the right-aligned four-character key is
    // compared whole.
    EXPECT_EQ(abud->raw(3, "budid"), "   3");
    EXPECT_EQ(abud->raw(4, "budid"), "   4");
    EXPECT_EQ(abud->str(4, "title1"), "Beans");
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(abud->str(r, "budnum"), "N");
    auto bbud = btab("bbud");
    // Budget 2 owned one row and was copied twice, which gives 1 + 2 = 3 rows. Each copied row
    // carries the key of its new budget, so row 2 belongs to budget 3 and row 3 to budget 4.
    ASSERT_EQ(bbud->recCount(), 3);
    EXPECT_EQ(bbud->raw(2, "budid"), "   3");
    EXPECT_EQ(bbud->str(2, "bdoptimes"), "plant");
    EXPECT_EQ(btab("cbud")->raw(3, "budid"), "   4");
}

// The keyboard alone: the first budget is the highlighted one whenever the
// list is filled, Space chooses it (not the next row, though every row
// begins with a blank), and End chooses the last.
TEST_F(BudgetUtilities, CopyBudgetsTakesTheHighlightedBudgetFromTheKeyboard) {
    budget(1, "Corn");
    budget(2, "Beans");
    budget(3, "Oats");
    bool ran = run<CopyBudDialog>("Copy Budgets", [&](CopyBudDialog* d) {
        QListWidget* l = d->list();
        l->setFocus();
        // The question has to be the accessible name of the list itself, so that a screen reader
        // speaks it when the list gets the focus.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(l)->text(QAccessible::Name).toStdString(),
                  "Which Budget ?");
        EXPECT_EQ(l->currentRow(), 0);
        QTest::keyClick(l, Qt::Key_End);
        press(d, "ok");
        EXPECT_EQ(l->count(), 4);
        // Refilling after the first copy brings the highlight back to row 0. Space therefore picks
        // Corn, although the budget copied just before was Oats.
        EXPECT_EQ(l->currentRow(), 0);
        QTest::keyClick(l, Qt::Key_Space);
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"Budget Copied|DONE", "Budget Copied|DONE"}));
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    auto abud = btab("abud");
    // Three budgets and two copies make five records, in the order of the copying: Oats by End as
    // record 4, Corn by Space as record 5.
    ASSERT_EQ(abud->recCount(), 5);
    EXPECT_EQ(abud->str(4, "title1"), "Oats");
    EXPECT_EQ(abud->str(5, "title1"), "Corn");
}

// Copy Budgets shows every budget title whole, without a sideways scroll
// bar, as Budget Reports does: the sample budgets, one of them with a
// second title line as long as the field holds.
TEST_F(BudgetUtilities, CopyBudgetsShowsWholeTitles) {
    fixture::write_sample_budget_set(bud);
    const std::string longest = "Irrigated, no-till after wheat, fall nitrogen, 30 in ro";
    // Guards the test text itself: it must fill title2 exactly, or the widest possible entry would
    // not be the one measured.
    ASSERT_EQ(static_cast<int>(longest.size()), btab("abud")->field("title2").width);
    btab("abud")->setStr(3, "title2", longest);
    bool ran = run<CopyBudDialog>("Copy Budgets", [&](CopyBudDialog* d) {
        // Lets the layout settle first; the viewport width and the scroll range mean nothing
        // before that.
        QApplication::processEvents();
        QListWidget* l = d->list();
        ASSERT_EQ(l->count(), 3);
        // A maximum of 0 means there is nothing to scroll sideways. The loop then measures each
        // text against the viewport as well, because the scroll range alone would not reveal a
        // text that is cut short.
        EXPECT_EQ(l->horizontalScrollBar()->maximum(), 0);
        for (int r = 0; r < l->count(); ++r)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->item(r)->text()), l->viewport()->width())
                << l->item(r)->text().toStdString();
        press(d, "exit");
    });
    EXPECT_TRUE(ran);
}

TEST_F(BudgetUtilities, RenumberBudgetsAcceptsOnlyOneToNAndSwaps) {
    budget(1, "Corn");
    budget(2, "Beans");
    budget(3, "Shed", 2);
    child("bbud", 1, "20240401", "corn");
    child("bbud", 2, "20240401", "beans");
    // Budget 1 owns this ebud row and its bdodbudid points at budget 2. A swap of 1 and 2 must
    // therefore rewrite two keys in the same row, the owner and the link.
    int link = child("ebud", 1, "", "link");
    btab("ebud")->setStr(link, "bdodbudid", "   2");
    bool ran = run<RenumBudsDialog>("Renumber Budgets", [&](RenumBudsDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Renumber Budgets");
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        QAbstractItemModel* m = d->grid()->model();
        QStringList heads;
        for (int c = 0; c < m->columnCount(); ++c)
            heads << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(heads, (QStringList{"Budget Title", "Old Num", "New Num"}));
        ASSERT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->data(m->index(1, 2), Qt::DisplayRole).toString(), "   2"); // starts with the old number
        EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
        EXPECT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
        // A whole number of four digits at most, refused whole with what the
        // column takes (never cut to 1234).
        for (const char* bad : {"12345", "a", "1.5", "-1"}) {
            EXPECT_FALSE(m->setData(m->index(0, 2), bad, Qt::EditRole)) << bad;
            ASSERT_EQ(hook.shown.size(), 1u) << bad;
            // Just the first line of the message is compared: find() gives the position of the
            // line break and substr() cuts there.
            EXPECT_EQ(hook.shown[0].text.substr(0, hook.shown[0].text.find('\n')),
                      "New Num takes a whole number up to 9999.");
            // The refused text never reached the table, where budnum still holds the old number in
            // its padded form.
            EXPECT_EQ(btab("abud")->raw(1, "budnum"), "   1") << bad;
            hook.shown.clear();
        }
        // 1, 2, 5 is refused with nothing changed.
        const auto before = std::make_tuple(btab("abud")->str(3, "title1"), btab("bbud")->raw(1, "budid"));
        // The cell takes 5, as it is a whole number of at most four digits. Whether the numbers
        // together run from 1 to 3 is judged when OK is pressed, not in the cell.
        EXPECT_TRUE(m->setData(m->index(2, 2), "5", Qt::EditRole));
        press(d, "ok");
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(hook.shown[0].title, "ERROR");
        EXPECT_EQ(std::make_tuple(btab("abud")->str(3, "title1"), btab("bbud")->raw(1, "budid")), before);
        // 2, 1, 3 swaps the first two budgets with their rows and links.
        hook.shown.clear();
        // After this edit the column reads 2, 2, 5 for a moment. A swap cannot be typed without
        // such a duplicate, so the cell has to accept it and leave the judgement to OK.
        EXPECT_TRUE(m->setData(m->index(0, 2), "2", Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(1, 2), "1", Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(2, 2), "3", Qt::EditRole));
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"Renumber Complete|DONE"}));
        EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "Beans"); // redrawn in key order
        EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "   1");
        // Leaving the numbers as they are still completes.
        hook.shown.clear();
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"Renumber Complete|DONE"}));
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    auto abud = btab("abud");
    EXPECT_EQ(abud->str(1, "title1"), "Beans");
    EXPECT_EQ(abud->str(2, "title1"), "Corn");
    // Record r must hold key r, because the budgets are put in key order by the renumbering. The
    // marks that carried the new numbers are "N" again.
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(abud->raw(r, "budid"), *budkey(r));
        EXPECT_EQ(abud->str(r, "budnum"), "N");
    }
    auto bbud = btab("bbud");
    // The child rows stay at their record positions and change just their key: the corn row goes
    // from budget 1 to 2, the beans row from 2 to 1.
    EXPECT_EQ(bbud->raw(1, "budid") + bbud->str(1, "bdoptimes"), "   2corn");
    EXPECT_EQ(bbud->raw(2, "budid") + bbud->str(2, "bdoptimes"), "   1beans");
    // Owner 1 has become 2 and link 2 has become 1, so the row still joins Corn to Beans.
    EXPECT_EQ(btab("ebud")->raw(1, "budid"), "   2");
    EXPECT_EQ(btab("ebud")->raw(1, "bdodbudid"), "   1");
}

TEST_F(BudgetUtilities, AddAYearMovesTheMarkedBudgetsAgainOnEachOk) {
    budget(1, "Corn");
    budget(2, "Beans");
    btab("abud")->setStr(2, "title2", "late");
    child("cbud", 1, "20080415", "c");
    child("bbud", 2, "20080415", "b");
    int d1 = child("dbud", 1, "20080415", "d");
    // A leap day in the last of the dated applications, to see what one year more makes of a date
    // that the next year does not have.
    btab("dbud")->setDate(d1, "bdopdate8", Date{2008, 2, 29});
    bool ran = run<AddYearDialog>("Increase Dates One Year", [&](AddYearDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Add a Year");
        EXPECT_EQ(d->property("helpTopic").toInt(), 320);
        // This list joins the titles with a bare comma, without the two blanks that the Copy
        // Budgets list puts after it.
        EXPECT_EQ(entries(d->list()), (QStringList{"   1 Corn,", "   2 Beans,late"}));
        EXPECT_EQ(d->list()->selectionMode(), QAbstractItemView::ExtendedSelection);
        d->list()->item(0)->setSelected(true);
        press(d, "ok");
        EXPECT_EQ(texts(), (QStringList{"Year Added|DONE"}));
        // The date field of cbud is named bdpddate, while in bbud and dbud it is bdopdate; the
        // command has to move both kinds.
        EXPECT_EQ(btab("cbud")->date(1, "bdpddate"), (Date{2009, 4, 15}));
        // The marks stay: a second OK moves the same budget again.
        EXPECT_TRUE(d->list()->item(0)->isSelected());
        press(d, "ok");
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(btab("cbud")->date(1, "bdpddate"), (Date{2010, 4, 15}));
    EXPECT_EQ(btab("dbud")->date(1, "bdopdate"), (Date{2010, 4, 15}));
    // 29 February 2008 becomes 28 February 2009 on the first OK and 28 February 2010 on the
    // second, as neither year has the 29th.
    EXPECT_EQ(btab("dbud")->date(1, "bdopdate8"), (Date{2010, 2, 28}));
    // Budget 2 was not marked, so its row keeps the year 2008.
    EXPECT_EQ(btab("bbud")->date(1, "bdopdate"), (Date{2008, 4, 15}));
    EXPECT_EQ(btab("abud")->str(1, "budnum"), "N");
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    // Nothing chosen still says "Year Added" and changes nothing.
    hook.shown.clear();
    ran = run<AddYearDialog>("Increase Dates One Year", [&](AddYearDialog* d) {
        press(d, "ok");
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(texts(), (QStringList{"Year Added|DONE"}));
    EXPECT_EQ(btab("cbud")->date(1, "bdpddate"), (Date{2010, 4, 15}));
}

// "Number Units" is read as a number by the whole-farm run: a number is
// stored exactly as typed, anything else is refused with what it takes
// ("x12" would have put the budget in the plan with 0 units).
TEST_F(BudgetUtilities, WholeFarmPlanStoresTheUnitsAsTypedAndRefusesWhatIsNoNumber) {
    budget(1, "Corn", 1, "acre");
    budget(2, "Shed", 2, "shed");
    btab("abud")->setStr(2, "acrebud", "3");
    bool ran = run<WfPlanDialog>("Whole Farm", [&](WfPlanDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Whole Farm Plan");
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(d->property("helpTopic").toInt(), 700);
        QAbstractItemModel* m = d->grid()->model();
        QStringList heads;
        for (int c = 0; c < m->columnCount(); ++c)
            heads << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(heads, (QStringList{"Budget I.D.", "Budget Title", "Budget Unit", "Number Units"}));
        ASSERT_EQ(m->rowCount(), 2); // durable input budgets too
        EXPECT_EQ(m->data(m->index(1, 2), Qt::DisplayRole).toString(), "shed");
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(m->flags(m->index(0, c)) & Qt::ItemIsEditable) << c;
        EXPECT_TRUE(m->setData(m->index(0, 3), "120.5", Qt::EditRole));
        // The cases are a leading letter, letters alone, digits with letters behind them, a
        // thousands comma, and eleven digits for a field of ten characters.
        for (const char* bad : {"x12", "some", "12abc", "1,200", "12345678901"}) {
            hook.shown.clear();
            EXPECT_FALSE(m->setData(m->index(1, 3), bad, Qt::EditRole)) << bad;
            ASSERT_EQ(hook.shown.size(), 1u) << bad;
            EXPECT_EQ(hook.shown[0].text.substr(0, hook.shown[0].text.find('\n')),
                      "Number Units takes a number of at most 10 characters.");
        }
        hook.shown.clear();
        // The title column is refused without a message: nothing is added to hook.shown from here
        // on, as the check at the end of the test confirms.
        EXPECT_FALSE(m->setData(m->index(0, 1), "renamed", Qt::EditRole));
        // The cell editor keeps what is typed; leaving it judges the whole.
        d->grid()->setCurrentIndex(m->index(1, 3));
        d->grid()->edit(m->index(1, 3));
        // A table view creates the editor as a child of its viewport when an edit starts, so it
        // can be found only after edit() has been called.
        auto* cell = d->grid()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(cell, nullptr);
        cell->selectAll();
        // A trip through a double and back could turn this text into 1.2e-05. The test needs it
        // stored character for character.
        QTest::keyClicks(cell, "0.000012");
        EXPECT_EQ(cell->text(), "0.000012");
        QTest::keyClick(cell, Qt::Key_Return); // the cell is left
        QApplication::processEvents();
        press(d, "ok");
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    const fs::path file = fs::path(ctx.state.budget_set_name) / "abud.dbf";
    // Read from the file itself. The field is ten characters wide and filled from the left, so
    // "120.5" is followed by five blanks and "0.000012" by two.
    EXPECT_EQ(fixture::field_on_disk(file, "acrebud", 1), "120.5     ");
    EXPECT_EQ(fixture::field_on_disk(file, "acrebud", 2), "0.000012  ");
    EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
    EXPECT_TRUE(hook.shown.empty());
}

TEST_F(BudgetUtilities, EnterPressesTheFocusedButtonAndOkWhereNoneHasTheFocus) {
    budget(1, "Corn");
    bool ran = run<CopyBudDialog>("Copy Budgets", [&](CopyBudDialog* d) {
        // In the list no button has the focus: Enter is OK.
        d->list()->setFocus();
        QTest::keyClick(d->list(), Qt::Key_Return);
        // The warning is the sign that OK was pressed, since nothing had been chosen in the list.
        EXPECT_EQ(texts(), (QStringList{"No Budget Selected|Warning"}));
        EXPECT_TRUE(d->isVisible());
        // On Exit, Enter is Exit.
        auto* exit = d->findChild<QPushButton*>("exit");
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
}

namespace {
// What Qt prints on the terminal while the keys are pressed.
std::vector<std::string>& printed() {
    // Kept in a function-local static because qInstallMessageHandler takes a plain function
    // pointer, which cannot capture a variable of the test.
    static std::vector<std::string> lines;
    return lines;
}
void keep_printed(QtMsgType, const QMessageLogContext&, const QString& m) {
    printed().push_back(m.toStdString());
}
} // namespace

TEST_F(BudgetUtilities, ReturnOnAGridEditsTheCellAndPressesNothing) {
    budget(1, "Corn");
    budget(2, "Beans");
    // The list lives as long as the program does, so it is emptied before this test collects
    // anything.
    printed().clear();
    bool renumbered = run<RenumBudsDialog>("Renumber Budgets", [&](RenumBudsDialog* d) {
        QTableView* g = d->grid();
        QApplication::setActiveWindow(d);
        // The application reports a focus widget only while one of its windows is active, so the
        // focus checks below depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Qt prints "edit: editing failed" when a view is told to edit a cell that cannot be
        // edited. Capturing its output shows whether Return on a title cell ran into that.
        const QtMessageHandler before = qInstallMessageHandler(keep_printed);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(1, 0)); // a title: not editable
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), g);
        g->setCurrentIndex(g->model()->index(1, 2));
        QTest::keyClick(g, Qt::Key_Return);
        // Not OK: no renumbering was run and the dialog stays; the cell is
        // being edited instead.
        EXPECT_TRUE(hook.shown.empty());
        EXPECT_TRUE(d->isVisible());
        // A cell editor takes the focus when it opens, so a focused line edit inside the grid
        // proves that Return started an edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(g->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, "1");
        QTest::keyClick(editor, Qt::Key_Return); // ends the edit only
        QApplication::processEvents();           // the cell is written once the key is done
        EXPECT_TRUE(d->isVisible());
        // OK in this dialog answers with a message both when it renumbers and when it refuses, so
        // an empty list means that Return did not press it.
        EXPECT_TRUE(hook.shown.empty());
        EXPECT_EQ(btab("abud")->str(2, "budnum"), "1");
        EXPECT_EQ(QApplication::focusWidget(), g);
        QTest::keyClick(g, Qt::Key_Return); // and edits it again
        EXPECT_TRUE(g->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        qInstallMessageHandler(before);
        press(d, "exit");
    });
    ASSERT_TRUE(renumbered);
    // Compared with an empty vector rather than by empty(), so that a failure lists the captured
    // lines.
    EXPECT_EQ(printed(), std::vector<std::string>{});
    // Exit renumbers nothing.
    EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
    bool planned = run<WfPlanDialog>("Whole Farm", [&](WfPlanDialog* d) {
        QTableView* g = d->grid();
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        g->setFocus();
        const QtMessageHandler before = qInstallMessageHandler(keep_printed);
        g->setCurrentIndex(g->model()->index(0, 1)); // a title: not editable
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), g);   // no cell editor
        g->setCurrentIndex(g->model()->index(0, 3)); // the units: edited and ended
        QTest::keyClick(g, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        qInstallMessageHandler(before);
        press(d, "ok");
    });
    ASSERT_TRUE(planned);
    EXPECT_EQ(printed(), std::vector<std::string>{});
}

TEST_F(BudgetUtilities, RenumberGridShowsNewNumWhole) {
    budget(1, "A budget title that is rather long for its column");
    budget(2, "Beans");
    bool ran = run<RenumBudsDialog>("Renumber Budgets", [&](RenumBudsDialog* d) {
        QApplication::processEvents();
        QTableView* g = d->grid();
        QAbstractItemModel* m = g->model();
        const QFontMetrics fm(g->horizontalHeader()->font());
        // Columns 1 and 2 are Old Num and New Num. The long title in column 0 competes with them
        // for the width and must not squeeze them.
        for (int c = 1; c <= 2; ++c) {
            const QString head = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            SCOPED_TRACE(head.toStdString());
            EXPECT_GE(g->columnWidth(c), fm.horizontalAdvance(head));
            // The size hint of the section counts the margins of the header as well, which the
            // bare text width does not.
            EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c));
        }
        // The left edge of New Num plus its width must lie within the viewport, so the column is
        // seen whole without scrolling.
        EXPECT_LE(g->columnViewportPosition(2) + g->columnWidth(2), g->viewport()->width());
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
}

namespace {

// The grids' model stays consistent through edits and the redraw after a
// renumbering, as QAbstractItemModelTester checks it.
TEST_F(BudgetUtilities, GridModelsPassTheModelTester) {
    budget(1, "Corn");
    budget(2, "Beans");
    bool ran = run<RenumBudsDialog>("Renumber Budgets", [&](RenumBudsDialog* d) {
        QAbstractItemModel* m = d->grid()->model();
        // Watches the model from here through the accepted edits, the refused one and the redraw
        // after OK. Its faults are read before Exit closes the dialog.
        testsupport::ModelCheck check(m);
        EXPECT_TRUE(m->setData(m->index(0, 2), "2", Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(1, 2), " 1 ", Qt::EditRole));
        EXPECT_EQ(btab("abud")->str(2, "budnum"), "1"); // stored without the blanks
        // The refused "x" must leave the stored 1 in place; OK needs the numbers 2 and 1 to swap
        // the budgets.
        EXPECT_FALSE(m->setData(m->index(1, 2), "x", Qt::EditRole));
        press(d, "ok"); // renumbers and redraws
        EXPECT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "Beans");
        EXPECT_EQ(check.faults(), std::vector<std::string>{});
        press(d, "exit");
    });
    ASSERT_TRUE(ran);
    ran = run<WfPlanDialog>("Whole Farm", [&](WfPlanDialog* d) {
        QAbstractItemModel* m = d->grid()->model();
        testsupport::ModelCheck check(m);
        EXPECT_TRUE(m->setData(m->index(1, 3), "12", Qt::EditRole));
        EXPECT_FALSE(m->setData(m->index(1, 0), "   9", Qt::EditRole));
        EXPECT_EQ(check.faults(), std::vector<std::string>{});
        press(d, "ok");
    });
    ASSERT_TRUE(ran);
}

} // namespace
