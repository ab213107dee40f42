// The main window, its menu bar, About, Help, Options and Exit.
#include "shell_fixture.h"

#include "app/about.h"
#include "app/common/help.h"
#include "app/core/setops.h"
#include "app/setupform.h"
#include "datasets/dbf.h"
#include "fixture/files.h"

#include <QSet>
#include <QMenuBar>
#include <climits>

#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// Takes its argument by value because QString::remove edits in place. Every ampersand goes, so
// "&Files" compares as "Files" wherever a test is about the caption and not the access key.
QString plain(QString s) { return s.remove(QLatin1Char('&')); }

} // namespace

TEST_F(ShellTest, MenuBarHasTenPadsInOrderWithHotKeysAndStatusTexts) {
    MainForm& mf = mainForm();
    EXPECT_EQ(mf.windowTitle(), "TAVO v6.0");
    // The title bar offers no close box, yet a close request can still reach the window as an
    // event; the exit test sends one.
    EXPECT_FALSE(mf.windowFlags() & Qt::WindowCloseButtonHint);
    const QList<QAction*> pads = mf.menuBar()->actions();
    const QStringList texts = {"&Files",     "&Inputs",  "&Budgets", "&Whole Farm", "&Reports",
                               "&Utilities", "&Options", "&About",   "&Help",       "&Exit"};
    // Fatal on purpose: the loop indexes texts by the position of the pad, so a menu bar with more
    // pads than texts would read past the end.
    ASSERT_EQ(pads.size(), texts.size());
    for (int i = 0; i < pads.size(); ++i)
        EXPECT_EQ(pads[i]->text(), texts[i]);
    // Items are fetched by object name, not by caption or position. The texts are compared
    // character for character, double spaces included.
    EXPECT_EQ(mf.item("pad_files")->statusTip(), "Creates, opens, copies, imports files or quits TAVO");
    EXPECT_EQ(mf.item("pad_budgets")->statusTip(), "Develop budget  specifications");
    EXPECT_EQ(mf.item("pad_wholefarm")->statusTip(), "Specify whole farm plan.");
    EXPECT_EQ(mf.item("pad_reports")->statusTip(), "Specify and prinnt reports");
    EXPECT_EQ(mf.item("pad_utilities")->statusTip(), "Perform some utility functions");
    EXPECT_EQ(mf.item("bar_createnew")->statusTip(), "Create new ,empty input or budget data sets");
    EXPECT_EQ(mf.item("bar_open")->statusTip(), "Open existing  input and budget data sets");
    EXPECT_EQ(mf.item("bar_saveas")->statusTip(), "Copy data from one data set to another");
    EXPECT_FALSE(mf.item("bar_exit")->statusTip().isEmpty());
}

TEST_F(ShellTest, FilesMenuBarsInOrder) {
    MainForm& mf = mainForm();
    QStringList got;
    // Separators turn into "-", so the expected list fixes the grouping of the bars as well as
    // their order.
    for (QAction* a : mf.item("pad_files")->menu()->actions())
        got << (a->isSeparator() ? QStringLiteral("-") : plain(a->text()));
    EXPECT_EQ(got, (QStringList{"Create New...", "Open", "Close", "-", "Save as...", "-", "Combine...", "-",
                                "Import v5.x Files...", "-", "Delete...", "-", "Exit"}));
    QStringList inputs;
    for (QAction* a : mf.item("pad_inputs")->menu()->actions())
        inputs << plain(a->text());
    // Separators are not filtered out here. The count agrees with the 11 bars of the access key
    // test because this menu has none; adding a separator would break this line but not that one.
    EXPECT_EQ(inputs.size(), 11);
    EXPECT_EQ(inputs.front(), "Universal Parameters");
    EXPECT_EQ(plain(mf.item("bar_newinpdata")->text()), "Input  Data Set");
    EXPECT_EQ(plain(mf.item("bar_appxselect")->text()), "Input  Reports");
}

TEST_F(ShellTest, AtStartOnlyFilesOptionsAboutHelpExit) {
    // The state is left as the fixture sets it up, with no data set named, so this shows the
    // enables the window computes while it is being built.
    MainForm& mf = mainForm();
    for (const char* on :
         {"pad_files", "pad_options", "pad_about", "pad_help", "pad_exit", "bar_open", "bar_createnew"})
        EXPECT_TRUE(mf.item(on)->isEnabled()) << on;
    for (const char* off : {"pad_inputs", "pad_budgets", "pad_wholefarm", "pad_reports", "pad_utilities",
                            "bar_close", "bar_saveas"})
        EXPECT_FALSE(mf.item(off)->isEnabled()) << off;
}

TEST_F(ShellTest, EnablesFollowTheStateOnRefresh) {
    // The state is plain data and the menu follows it on refresh, so each change below is followed
    // by ctx.refresh() before any item is looked at.
    MainForm& mf = mainForm();
    ctx.state.input_sub_dir = "farm1";
    ctx.state.budget_sub_dir = "farm1";
    ctx.refresh();
    EXPECT_TRUE(mf.item("pad_reports")->isEnabled());
    EXPECT_TRUE(mf.item("bar_exportb_set")->isEnabled());
    // The budget editor up: only Inputs, Options, About, Help and Exit.
    ctx.state.budform = "open";
    ctx.refresh();
    for (const char* off : {"pad_files", "pad_budgets", "pad_wholefarm", "pad_reports", "pad_utilities"})
        EXPECT_FALSE(mf.item(off)->isEnabled()) << off;
    for (const char* on : {"pad_inputs", "pad_options", "pad_about", "pad_help", "pad_exit"})
        EXPECT_TRUE(mf.item(on)->isEnabled()) << on;
    ctx.state.budform = "closed";
    // A name of blanks, as a fixed-width field would hold it, has to count as no budget set at
    // all. The input set is still named, so saving inputs stays possible while saving budgets does
    // not.
    ctx.state.budget_sub_dir = std::string(15, ' ');
    ctx.refresh();
    EXPECT_FALSE(mf.item("pad_wholefarm")->isEnabled());
    EXPECT_FALSE(mf.item("bar_exportb_set")->isEnabled());
    EXPECT_TRUE(mf.item("bar_exporti_set")->isEnabled());
}

TEST_F(ShellTest, UnregisteredBarSaysNotAvailableYet) {
    MainForm& mf = mainForm();
    // Both sets are named so that the pads depending on them are enabled and the bars are reached
    // in a state where a user could pick them.
    ctx.state.input_sub_dir = ctx.state.budget_sub_dir = "farm1";
    mf.refresh();
    mf.item("bar_budselect")->trigger();
    // Fatal, so that the text checks do not go on to read a message that was not recorded.
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(last().text.find("not available yet"), std::string::npos);
    EXPECT_NE(last().text.find("Budget Reports"), std::string::npos);
    mf.item("bar_del_bud_form")->trigger();
    EXPECT_NE(last().text.find("not available yet"), std::string::npos);
}

TEST_F(ShellTest, RegisteredBarsRunTheirCommands) {
    // The commands and the editor closer registered below hold references to these locals, so they
    // may run only while this test body is active.
    int labor = 0, deleted = 0, closed = 0;
    std::string browsed;
    reg.add("Labor", [&](AppContext&) { ++labor; });
    // Commands are found by name. Those of the Browse and Delete menus carry a prefix, which keeps
    // them apart from a plain command such as "Labor".
    reg.add("Browse:Self Propelled", [&](AppContext&) { browsed = "selfpros"; });
    // A set-changing command closes the open editors first; a Delete bar
    // also closes the set of its kind, and the window shows it closed
    // before the dialog runs.
    std::string boxWhenRun = "unset";
    reg.add("Delete:Input Data Sets", [&](AppContext& c) {
        // Copies the close count at the moment the command runs. The final 1 therefore proves the
        // order: had the command run before the editors closed, deleted would have stayed 0.
        deleted = closed;
        EXPECT_FALSE(c.state.inputOpen());
        EXPECT_TRUE(c.state.budgetOpen());
        // The box is reached through form when the command runs, because the window does not exist
        // yet when this lambda is written. An empty result differs both from "unset" (command not
        // run) and from the path set below (window not refreshed in time).
        boxWhenRun = form->findChild<QLineEdit*>("input_set_name")->text().toStdString();
    });
    ctx.editors.add([&] { ++closed; });
    MainForm& mf = mainForm();
    ctx.state.input_sub_dir = ctx.state.budget_sub_dir = "farm1";
    // Gives the text box something to lose. Without a path here the box would be empty from the
    // start and the check on boxWhenRun would prove nothing.
    ctx.state.input_set_name = "/x/input_data/farm1/";
    mf.refresh();
    mf.item("bar_labor")->trigger();
    mf.item("bar_browse_selfpros")->trigger();
    mf.item("bar_del_input_form")->trigger();
    EXPECT_EQ(labor, 1);
    EXPECT_EQ(browsed, "selfpros");
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(boxWhenRun, "");
    EXPECT_TRUE(hook.shown.empty());
    // The window refreshed after the command.
    EXPECT_FALSE(mf.item("pad_inputs")->isEnabled());
}

TEST_F(ShellTest, StoreErrorsOfACommandAreShown) {
    // Stands for any command that meets a bad table. The exception must be caught on the menu's
    // side of the call, since one that escaped trigger() would end the test.
    reg.add("Labor", [](AppContext&) { throw DbfError("/x/labor.dbf", "is damaged"); });
    MainForm& mf = mainForm();
    ctx.state.input_sub_dir = "farm1";
    mf.refresh();
    mf.item("bar_labor")->trigger();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(last().text.find("labor.dbf"), std::string::npos);
    // The message is put together from the two arguments of the exception: the file name without
    // folder and extension gives "labor", the reason follows it, and the full path stands on a
    // second line.
    EXPECT_EQ(last().text, "The table labor is damaged.\n(/x/labor.dbf)");
    EXPECT_EQ(last().title, "ERROR");
}

TEST_F(ShellTest, ExitClosesEditorsFirstByPadBarAndCloseRequest) {
    for (const char* how : {"pad_exit", "bar_exit", "close"}) {
        SCOPED_TRACE(how);
        // Drops the window of the previous pass so that mainForm() builds a new one. The counters
        // start again too, as each way out is judged by itself.
        form.reset();
        exits = 0;
        int closed = 0;
        // Starts at -1 so that a closer that did not run cannot be taken for one that ran while
        // exits was still 0.
        int exitsWhenClosed = -1;
        ctx.editors.add([&] {
            ++closed;
            exitsWhenClosed = exits;
        });
        MainForm& mf = mainForm();
        if (std::string(how) == "close") {
            QCloseEvent ev;
            // sendEvent delivers the event before it returns, so the event can live on the stack
            // and its accepted flag can be read on the next line.
            QApplication::sendEvent(&mf, &ev);
            EXPECT_TRUE(ev.isAccepted());
        } else {
            mf.item(how)->trigger();
        }
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(exitsWhenClosed, 0); // editors closed before the program ends
        EXPECT_EQ(exits, 1);
        // The list must be emptied by the exit itself; a closer left in it would run again in the
        // next pass, with references to locals that are gone.
        EXPECT_TRUE(ctx.editors.empty());
    }
}

TEST_F(ShellTest, AltEEndsTheProgram) {
    MainForm& mf = mainForm();
    mf.show();
    // The access key of a menu bar answers only in the active window, so activation is asked for
    // and then waited for before the key is sent.
    QApplication::setActiveWindow(&mf);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    QTest::keyClick(&mf, Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(exits, 1);
}

TEST_F(ShellTest, AboutDialog) {
    AboutDialog dlg(ctx.state.work_path, &mainForm());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "TAVO v6.0");
    EXPECT_TRUE(dlg.isModal());
    QStringList texts;
    // The labels are gathered without regard to their order or object names; only the presence of
    // the texts matters.
    for (QLabel* l : dlg.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Corvale Budget Generator v6.0"));
    EXPECT_TRUE(texts.contains("Developed by"));
    EXPECT_TRUE(texts.contains("Last Update: 04/30/08"));
    auto* cont = child<QAbstractButton>(&dlg, "continue");
    ASSERT_TRUE(cont);
    EXPECT_EQ(cont->text(), "Continue");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    // Shown a second time on the same object, so Escape must merely have hidden the dialog, and
    // the button can be tried as the other way out.
    dlg.show();
    click(&dlg, "continue");
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ShellTest, HelpPadShowsTopic990AndMissingTopicsSaySo) {
    // The browser shows pages from the help folder under the work path, so they have to be
    // installed before the pad is used.
    ASSERT_TRUE(install_help_pages(ctx.state.work_path));
    EXPECT_TRUE(fs::exists(ctx.state.work_path / "help/990.html"));
    MainForm& mf = mainForm();
    mf.item("pad_help")->trigger();
    // The browser is found as a descendant of the main window, by name. Other tests here rely on
    // the same name and parentage.
    auto* browser = mf.findChild<QTextBrowser*>("helpbrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->property("helptopic").toInt(), 990);
    EXPECT_TRUE(browser->toPlainText().contains("input data set"));

    // The topic is built explicitly because a bare int does not convert to HelpTopic. No page
    // exists for 123, so the browser shows a sentence in place of a page.
    QTextBrowser* again = show_help(&mf, ctx.state.work_path, HelpTopic{123});
    EXPECT_EQ(again, browser); // one window, reused
    EXPECT_EQ(again->toPlainText(), "There is no help for topic 123.");
}

TEST_F(ShellTest, MenuBarsEachHaveAnAccessKeyOfTheirOwn) {
    MainForm& mf = mainForm();
    // The Inputs, Reports and Utilities menus and the Browse/Undelete
    // sub-menu: every bar one letter, none twice within its menu.
    const std::pair<const char*, int> menus[] = {{"pad_inputs", 11},
                                                 {"pad_reports", 5},
                                                 {"pad_utilities", 7},
                                                 {"bar_browse", 10}};
    // Each count leaves separators out. A bar added to one of these menus needs its count raised
    // here and a letter that is still free in that menu.
    for (const auto& [menuName, count] : menus) {
        SCOPED_TRACE(menuName);
        QList<QAction*> bars;
        for (QAction* a : mf.item(menuName)->menu()->actions())
            if (!a->isSeparator())
                bars << a;
        ASSERT_EQ(bars.size(), count);
        QSet<QChar> keys;
        for (QAction* a : bars) {
            SCOPED_TRACE(a->text().toStdString());
            const QString t = a->text();
            const int amp = t.indexOf(QLatin1Char('&'));
            // These three checks are fatal because the lines after them read the character behind
            // the marker. For "&Inputs" amp is 0 and the key is "i"; a caption without a marker,
            // or with one at its very end, has no such character.
            ASSERT_GE(amp, 0);
            ASSERT_LT(amp + 1, t.size());
            ASSERT_TRUE(t.at(amp + 1).isLetter());
            EXPECT_EQ(t.indexOf(QLatin1Char('&'), amp + 1), -1); // one marker only
            // Folded to lower case because access keys ignore case: "&Open" and "Cl&ose" would
            // claim the same key.
            const QChar k = t.at(amp + 1).toLower();
            EXPECT_FALSE(keys.contains(k)) << "letter used twice: " << QString(k).toStdString();
            keys.insert(k);
        }
    }
    // The access key runs its bar: N in the open menu is "Operating Inputs"
    // (not registered in this shell, so it says so by name).
    ctx.state.input_sub_dir = "farm1";
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mf));
    QMenu* menu = mf.item("pad_inputs")->menu();
    menu->popup(QPoint(0, 0));
    // A popup takes keys once it is on the screen, so the test waits for it before sending the
    // letter.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, Qt::Key_N);
    QApplication::processEvents();
    EXPECT_EQ(last().text, "\"Operating Inputs\" is not available yet.");
    // D in the Reports menu is "Budget Lists", D in the Utilities menu
    // "Increase Dates One Year"; the command is named without the marker.
    ctx.state.budget_sub_dir = "farm1";
    const std::pair<const char*, const char*> keyed[] = {{"pad_reports", "Budget Lists"},
                                                         {"pad_utilities", "Increase Dates One Year"}};
    // The same letter is used in two menus on purpose: a letter has to be unique within one menu,
    // not across the menu bar.
    for (const auto& [pad, bar] : keyed) {
        SCOPED_TRACE(pad);
        QMenu* m = mf.item(pad)->menu();
        m->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
        QTest::keyClick(m, Qt::Key_D);
        QApplication::processEvents();
        EXPECT_EQ(last().text, "\"" + std::string(bar) + "\" is not available yet.");
    }
}

TEST_F(ShellTest, F1OnTheMainWindowOpensItsTopic) {
    ASSERT_TRUE(install_help_pages(ctx.state.work_path));
    MainForm& mf = mainForm();
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mf));
    QApplication::setActiveWindow(&mf);
    QTest::keyClick(&mf, Qt::Key_F1);
    auto* browser = mf.findChild<QTextBrowser*>("helpbrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->property("helptopic").toInt(), 990);
    // Text a screen reader can read: a text browser with a name.
    EXPECT_FALSE(browser->accessibleName().isEmpty());
    EXPECT_TRUE(browser->isReadOnly());
    // Below the menu bar, never over it.
    const int barBottom = mf.menuBar()->mapToGlobal(QPoint(0, mf.menuBar()->height())).y();
    // window() goes up to the top-level window, and frameGeometry counts its title bar too, so the
    // frame itself may not cover the menu bar.
    EXPECT_GT(browser->window()->frameGeometry().top(), barBottom);
}

TEST(HelpPlace, BesideTheParentWhereThereIsRoomElseCentredAndBelowTheMenuBar) {
    const QRect screen(0, 0, 1400, 900);
    const QSize size(640, 520);
    struct Case {
        QRect parent;
        // Screen row of the bottom of the menu bar; the help window may start one row below it at
        // the earliest. INT_MIN stands for no menu bar, which leaves the top of the screen as the
        // limit.
        int menuBottom;
        QPoint topLeft;
        QSize size;
        const char* what;
    };
    // Right: 100 + 500 = 600, and 600 + 640 = 1240 fits in 1400. Left: 1300 + 640 does not fit, so
    // 800 - 640 = 160. Centred: (1400 - 640) / 2 = 380 and (900 - 520) / 2 = 190. Centring on the
    // low parent gives 150 - 260 = -110, which is moved down to 40 + 1 = 41, or to 0 without a
    // menu bar. In the last case the top is 501, which leaves 900 - 501 = 399 rows, so the height
    // shrinks.
    const Case cases[] = {
        {QRect(100, 200, 500, 400), 30, QPoint(600, 200), size, "room on the right"},
        {QRect(800, 200, 500, 400), 30, QPoint(160, 200), size, "room on the left only"},
        {QRect(0, 0, 1400, 900), 30, QPoint(380, 190), size, "maximised parent: centred"},
        {QRect(300, 0, 800, 300), 40, QPoint(380, 41), size, "centred would cover the menu bar"},
        {QRect(300, 0, 800, 300), INT_MIN, QPoint(380, 0), size, "no main window"},
        {QRect(0, 0, 1400, 900), 500, QPoint(380, 501), QSize(640, 399), "too tall below the bar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = help_window_place(c.parent, size, screen, c.menuBottom);
        EXPECT_EQ(r.topLeft(), c.topLeft);
        EXPECT_EQ(r.size(), c.size);
        EXPECT_TRUE(screen.contains(r));
    }
}

TEST_F(ShellTest, HelpPageAlreadyThereIsKept) {
    fs::create_directories(ctx.state.work_path / "help");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the pages are installed.
    std::ofstream(ctx.state.work_path / "help/990.html") << "<p>local page</p>";
    ASSERT_TRUE(install_help_pages(ctx.state.work_path));
    EXPECT_EQ(fixture::read_file(ctx.state.work_path / "help/990.html"), "<p>local page</p>");
}

TEST_F(ShellTest, F1OnAFormOpensItsTopic) {
    fs::create_directories(ctx.state.work_path / "help");
    // The page is written by hand with a text of its own, so the last check proves that this very
    // file was loaded.
    std::ofstream(ctx.state.work_path / "help/470.html") << "<p>About the options</p>";
    MainForm& mf = mainForm();
    mf.item("pad_options")->trigger();
    SetupForm* sf = mf.setupForm();
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->property("helptopic").toInt(), 470);
    // The form's F1 key, for the form and everything on it.
    QShortcut* f1 = nullptr;
    // The form may own other shortcuts, so the one for F1 is picked by its key sequence.
    for (QShortcut* sc : sf->findChildren<QShortcut*>())
        if (sc->key() == QKeySequence(Qt::Key_F1))
            f1 = sc;
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->context(), Qt::WidgetWithChildrenShortcut);
    // Raised directly instead of by a key press, so the test does not depend on focus or on the
    // form being the active window.
    emit f1->activated();
    auto* browser = mf.findChild<QTextBrowser*>("helpbrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->property("helptopic").toInt(), 470);
    EXPECT_TRUE(browser->toPlainText().contains("About the options"));
}

// ---------------------------------------------------------------------------
// Options

namespace {

void writeBmp(const fs::path& p, QColor c) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    // ASSERT needs a function returning void, and on failure it leaves this helper only; the
    // calling test goes on.
    ASSERT_TRUE(img.save(QString::fromStdString(p.string()), "BMP"));
}

} // namespace

TEST_F(ShellTest, OptionsApplyWritesTheOptionsTableEvenWhenArea20WasReused) {
    MainForm& mf = mainForm();
    writeBmp(ctx.state.work_path / "fields.bmp", Qt::darkGreen);
    writeBmp(ctx.state.work_path / "barn.bmp", Qt::darkRed);
    mf.item("pad_options")->trigger();
    SetupForm* sf = mf.setupForm();
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->windowTitle(), "Options ");
    EXPECT_FALSE(sf->isModal());
    // Another command reuses area 20 while the dialog is up.
    auto whichtab = ctx.areas.open(area::whichtab_order, ctx.state.work_path / "whichtab.dbf");
    // The bytes are kept to compare after Apply; a stray write to this table would show up as a
    // difference.
    const std::string whichtabBefore = fixture::read_file(ctx.state.work_path / "whichtab.dbf");
    auto* pic = child<QComboBox>(sf, "walpaper");
    ASSERT_TRUE(pic);
    // Two pictures were written and the list has two entries: there is no blank one, and the
    // tables in the same folder are not offered.
    EXPECT_EQ(pic->count(), 2);
    pic->setCurrentIndex(pic->findText("fields.bmp"));
    type(sf, "alt_drive", "e");
    click(sf, "apply");
    EXPECT_TRUE(hook.shown.empty());
    // Read back from the stored table, not from the form, so this covers what a later start would
    // find. The "e" typed comes back as "E".
    const OptionsRow row = read_options_row(ctx.state);
    EXPECT_EQ(row.walpaper, "fields.bmp");
    EXPECT_EQ(row.alt_drive, "E");
    EXPECT_EQ(row.drv_but, 1);
    EXPECT_EQ(ctx.state.alt_data_drive, "E");
    EXPECT_EQ(fixture::read_file(ctx.state.work_path / "whichtab.dbf"), whichtabBefore);
    EXPECT_EQ(ctx.state.pic_name, "fields.bmp");
    EXPECT_TRUE(mf.wallpaper()->hasPicture());
    // The form goes away through the event loop, so pending events are handled before the pointer
    // is checked.
    QApplication::processEvents();
    EXPECT_EQ(mf.setupForm(), nullptr); // closed
}

TEST_F(ShellTest, OptionsRefusesALetterThatNamesNoDrive) {
    MainForm& mf = mainForm();
    mf.item("pad_options")->trigger();
    SetupForm* sf = mf.setupForm();
    ASSERT_TRUE(sf);
    type(sf, "alt_drive", "7");
    click(sf, "apply");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().title, "ERROR");
    // A refused letter leaves the stored row as it was, and the dialog stays up so that the entry
    // can be corrected.
    EXPECT_EQ(read_options_row(ctx.state).alt_drive, "");
    EXPECT_TRUE(sf->isVisible());
}

TEST_F(ShellTest, OptionsEnterInAFieldOrOnApplyPressesApply) {
    MainForm& mf = mainForm();
    mf.item("pad_options")->trigger();
    SetupForm* sf = mf.setupForm();
    ASSERT_TRUE(sf);
    // Focus, and with it the Enter key, works only in the active window, hence the wait.
    QApplication::setActiveWindow(sf);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sf));
    // Enter in the letter field: Apply runs, and refuses the digit.
    auto* letter = child<QLineEdit>(sf, "alt_drive");
    letter->setFocus();
    letter->setText("7");
    QTest::keyClick(letter, Qt::Key_Return);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Drive Letter Must Be One Letter, A to Z");
    // Enter on the focused Apply button, with a letter it takes.
    letter->setText("e");
    auto* apply = child<QPushButton>(sf, "apply");
    apply->setFocus();
    QTest::keyClick(apply, Qt::Key_Return);
    // Still the one message from the refused "7": the second Apply went through without another.
    EXPECT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(read_options_row(ctx.state).alt_drive, "E");
    QApplication::processEvents();
    EXPECT_EQ(mf.setupForm(), nullptr);
}

// Escape closes Options as its close box does: nothing typed is stored,
// from the letter field, the wallpaper list or the Apply button alike.
TEST_F(ShellTest, OptionsEscapeClosesAndStoresNothing) {
    MainForm& mf = mainForm();
    writeBmp(ctx.state.work_path / "fields.bmp", Qt::darkGreen);
    for (const char* from : {"alt_drive", "walpaper", "apply"}) {
        SCOPED_TRACE(from);
        mf.item("pad_options")->trigger();
        SetupForm* sf = mf.setupForm();
        ASSERT_TRUE(sf);
        QApplication::setActiveWindow(sf);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sf));
        // Both fields get values that Apply would accept, so if Escape stored anything the row
        // read below would not be empty.
        child<QLineEdit>(sf, "alt_drive")->setText("e");
        child<QComboBox>(sf, "walpaper")->setCurrentIndex(0);
        QWidget* w = sf->findChild<QWidget*>(from);
        ASSERT_TRUE(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        // Lets the closed form go before the next pass; otherwise setupForm() could still return
        // the old one.
        QApplication::processEvents();
        EXPECT_EQ(mf.setupForm(), nullptr);
        EXPECT_TRUE(hook.shown.empty());
        const OptionsRow row = read_options_row(ctx.state);
        EXPECT_EQ(row.alt_drive, "");
        EXPECT_EQ(row.walpaper, "");
    }
}

TEST_F(ShellTest, MissingWallpaperGivesAPlainBackground) {
    // Named before the window is built, so the missing file is met while the window is being set
    // up, which must succeed all the same.
    ctx.state.pic_name = "gone.bmp";
    MainForm& mf = mainForm();
    EXPECT_FALSE(mf.wallpaper()->hasPicture());
    writeBmp(ctx.state.work_path / "here.bmp", Qt::blue);
    ctx.state.pic_name = "here.bmp";
    // The picture name is taken up on refresh; a window that began without a picture can gain one
    // later.
    mf.refresh();
    EXPECT_TRUE(mf.wallpaper()->hasPicture());
}

// ---------------------------------------------------------------------------
// A new user's first session through the menu: create, open, save as,
// close, exit.

TEST_F(ShellTest, FirstSessionThroughTheMenu) {
    MainForm& mf = mainForm();
    mf.show();
    // Each bar opens a modal dialog; the answer is given once it is up.
    auto withModal = [&](const char* bar, std::function<void(QWidget*)> act) {
        bool ran = false;
        // trigger() does not return while the modal dialog is up. The timer is therefore queued
        // first and fires inside the dialog's own event loop, while the locals it refers to are
        // still alive.
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            // A failure here leaves only the lambda. ran then stays false, and the check after
            // trigger() reports the bar as well.
            ASSERT_TRUE(dlg) << bar;
            act(dlg);
            ran = true;
            // A dialog that refused its input would stay open and trigger() would not return, so
            // it is closed here to keep the test from hanging.
            if (dlg->isVisible())
                dlg->close();
        });
        mf.item(bar)->trigger();
        EXPECT_TRUE(ran) << bar;
    };
    withModal("bar_newinpdata", [&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "newinpdata");
        type(d, "new_input_set", "farm1");
        click(d, "ok");
    });
    withModal("bar_newbuddata", [&](QWidget* d) {
        type(d, "new_budget_set", "farm1");
        click(d, "ok");
    });
    // Creating the sets is already enough for the Budgets pad; Open has not been used yet.
    EXPECT_TRUE(mf.item("pad_budgets")->isEnabled());
    withModal("bar_open", [&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "open_sets");
        auto* in = d->findChild<QComboBox*>("input_sub_dir");
        auto* bud = d->findChild<QComboBox*>("budget_sub_dir");
        in->setCurrentIndex(in->findText("farm1"));
        bud->setCurrentIndex(bud->findText("farm1"));
        click(d, "ok");
    });
    // The box shows the whole folder path with a slash at the end, so the expected text needs one
    // added.
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text().toStdString(),
              (inputTree() / "farm1").string() + "/");
    EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text().toStdString(),
              (budTree() / "farm1").string() + "/");
    for (const char* pad : {"pad_inputs", "pad_budgets", "pad_wholefarm", "pad_reports", "pad_utilities"})
        EXPECT_TRUE(mf.item(pad)->isEnabled()) << pad;
    withModal("bar_exporti_set", [&](QWidget* d) {
        type(d, "new_in_sub_dir", "farm2");
        click(d, "ok");
    });
    // After Save as the window has moved on to the copy: farm2 is now the open input set.
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text().toStdString(),
              (inputTree() / "farm2").string() + "/");
    // Compared byte for byte, so the copy must keep the header of the table as well as its rows.
    EXPECT_EQ(fixture::read_file(inputTree() / "farm2/param.dbf"),
              fixture::read_file(inputTree() / "farm1/param.dbf"));
    mf.item("bar_close")->trigger();
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text(), "");
    EXPECT_FALSE(mf.item("pad_inputs")->isEnabled());
    mf.item("pad_exit")->trigger();
    EXPECT_EQ(exits, 1);
    // Covers the session as a whole: no step from the first dialog to the exit may have raised a
    // message.
    EXPECT_TRUE(hook.shown.empty());
}
