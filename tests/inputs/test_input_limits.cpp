// Input that does not fit: every box takes no more than its field holds, a
// refused value is told by the field's caption, and a refused value never
// keeps a window from closing. Through the real editor windows and grid.
#include "input_fixture.h"

#include "fixture/records.h"
#include "inputs/browsegrid.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

namespace tavo::test {

class LimitsTest : public InputSetTest {
protected:
    void SetUp() override {
        InputSetTest::SetUp();
        fs::create_directories(ctx.state.work_path);
        add("param", {{"diefuel", "3.00"}, {"itint", "8"}});
        add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
    }

    static void typeOnly(QLineEdit* e, const QString& text) {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Types a character no key of the test keyboard has.
    static void typeChar(QWidget* e, const char* utf8) {
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUtf8(utf8), Qt::NoModifier);
    }
    static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
};

// A number is stored as typed or refused as a whole: the box keeps every
// keystroke (a tip says what the field takes as soon as the text cannot
// fit), and leaving it with a text the field cannot hold tells the caption
// and what the field takes, keeps the focus and stores nothing. N fields
// whole and with decimals, a digits-only mask, and the input editors'
// character fields, which take any text (their readers take its leading
// number). What is stored is read back from the file's bytes.
TEST_F(LimitsTest, NumbersAreStoredAsTypedOrRefusedWhole) {
    add("selfpros", {{"name", "Sprayer"}, {"speed", "5"}, {"width", "20"}, {"eff", "80"}});
    add("implmnts", {{"name", "Disk"}, {"eff", "80"}});
    add("products", {{"name", "Corn"}, {"budprice", "2.50"}});
    add("durinv", {{"name", "Pump"}, {"unit", "gal"}, {"transftn", "0.5"}});
    struct Case {
        const char* form;
        const char* table;
        const char* field;
        const char* typed;
        const char* disk;  // the field's bytes in the file afterwards
        const char* takes; // the refusal's first line; "" when stored
    };
    const char* effTakes = "Efficiency takes a whole number up to 999.";
    const char* speedTakes = "Speed takes a number up to 9999.9 with at most 1 decimal.";
    const Case cases[] = {
        // N 3,0 without a mask (implements) and with the digits mask "999".
        {"implmnts", "implmnts", "eff", "85.5", " 80", effTakes},
        {"implmnts", "implmnts", "eff", "1000", " 80", effTakes},
        {"implmnts", "implmnts", "eff", "x12", " 80", effTakes},
        {"implmnts", "implmnts", "eff", "8 5", " 80", effTakes},
        {"implmnts", "implmnts", "eff", "-100", " 80", "Efficiency takes a whole number from -99 to 999."},
        {"implmnts", "implmnts", "eff", "85", " 85", ""},
        {"implmnts", "implmnts", "eff", "2.0", "  2", ""},
        {"selfpros", "selfpros", "eff", "85.5", " 80", effTakes},
        {"selfpros", "selfpros", "eff", "-5", " 80", effTakes},
        {"selfpros", "selfpros", "eff", "999", "999", ""},
        // N 6,1.
        {"selfpros", "selfpros", "speed", "12.34", "   5.0", speedTakes},
        {"selfpros", "selfpros", "speed", "999999", "   5.0", speedTakes},
        {"selfpros", "selfpros", "speed", "7x", "   5.0", speedTakes},
        {"selfpros", "selfpros", "speed", "-9999", "   5.0",
         "Speed takes a number from -999.9 to 9999.9 with at most 1 decimal."},
        {"selfpros", "selfpros", "speed", "-999.9", "-999.9", ""},
        {"selfpros", "selfpros", "speed", "12.30", "  12.3", ""},
        {"selfpros", "selfpros", "width", "35.5", "  35.5", ""},
        // Character fields of the input editors: stored as typed.
        {"labor", "labor", "price", "12abc", "12abc     ", ""},
        {"products", "products", "budprice", "1,200", "1,200   ", ""},
        {"durableinv", "durinv", "transftn", "0.000012", "0.000012  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "/" + c.field + " \"" + c.typed + "\"");
        hook.shown.clear();
        EditorWindow* w = open(c.form);
        ASSERT_NE(w, nullptr);
        auto* e = ctl(w, c.field);
        ASSERT_NE(e, nullptr);
        // A tip of its own first: only a text that cannot fit replaces it.
        QToolTip::showText(QPoint(0, 0), "-", w);
        typeOnly(e, c.typed);
        EXPECT_EQ(e->text(), c.typed); // every keystroke is kept
        const std::string takes = c.takes;
        EXPECT_EQ(QToolTip::text().toStdString(), takes.empty() ? "-" : takes.substr(0, takes.size() - 1));
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(fixture::field_on_disk(fs::path(ctx.state.input_set_name) / (std::string(c.table) + ".dbf"),
                                         c.field, 1),
                  c.disk);
        if (takes.empty()) {
            EXPECT_TRUE(hook.shown.empty());
        } else {
            ASSERT_EQ(hook.shown.size(), 1u);
            EXPECT_EQ(firstLine(hook.shown[0].text), takes);
            EXPECT_EQ(hook.shown[0].title, "ERROR");
            EXPECT_EQ(e->text(), c.typed);
            EXPECT_EQ(QApplication::focusWidget(), e);
        }
        delete w;
    }
}

// The implements editor's calculator after a refused efficiency: the rate
// is never worked out from a number the user did not type.
TEST_F(LimitsTest, ARefusedEfficiencyNeverReachesTheCalculator) {
    add("implmnts", {{"name", "Disk"}, {"width", "20"}, {"speed", "5"}, {"eff", "80"}});
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    auto* eff = ctl(w, "eff");
    auto* rate = ctl(w, "performance_rate");
    ASSERT_NE(rate, nullptr);
    typeOnly(eff, "85.5");
    QTest::keyClick(eff, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(table("implmnts")->raw(1, "eff"), " 80");
    // 20 ft x 5 mph x 855 % would show 103.64; nothing is worked out.
    EXPECT_EQ(rate->text().trimmed(), "");
    typeOnly(eff, "85");
    QTest::keyClick(eff, Qt::Key_Tab);
    // 20 x 5 x 5280 x 85 / 100 / 43560 = 10.30303...
    EXPECT_EQ(rate->text().trimmed(), "10.30303");
    delete w;
}

// Text boxes stop at their field's width, multi-line boxes too.
TEST_F(LimitsTest, TextBoxesStopAtTheFieldsWidth) {
    add("residual", {{"name", "Taxes"}});
    EditorWindow* w = open("residual");
    ASSERT_NE(w, nullptr);
    auto* name = ctl(w, "name");
    typeOnly(name, QString(25, 'n'));
    EXPECT_EQ(name->text(), QString(20, 'n'));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(table("residual")->str(1, "name"), std::string(20, 'n'));
    delete w;
    // The footnote is a multi-line box over 254 characters: typing on past
    // them, or a paste that goes past them, keeps the first 254.
    w = open("param");
    ASSERT_NE(w, nullptr);
    auto* comment = w->findChild<QPlainTextEdit*>("comment");
    ASSERT_NE(comment, nullptr);
    comment->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(comment, QString(250, 'a'));
    comment->insertPlainText(QString(7, 'b'));
    EXPECT_EQ(comment->toPlainText(), QString(250, 'a') + "bbbb");
    QTest::keyClicks(comment, "cc");
    EXPECT_EQ(comment->toPlainText(), QString(250, 'a') + "bbbb");
    QTest::keyClick(comment, Qt::Key_Tab);
    EXPECT_EQ(table("param")->str(1, "comment"), std::string(250, 'a') + "bbbb");
    delete w;
}

// A refused keystroke in a text box says what the box takes.
TEST_F(LimitsTest, RefusedKeystrokesInTextBoxesShowWhatTheBoxTakes) {
    add("selfpros", {{"name", "Sprayer"}});
    struct Case {
        const char* form;
        const char* field;
        QString typed;
        QString shows;
        const char* tip;
    };
    const Case cases[] = {
        {"labor", "displab", "x", "", "Appears in Input Report? takes Y or N"},
        {"labor", "name", QString(25, 'n'), QString(20, 'n'), "Name/Type takes at most 20 characters"},
        {"labor", "price", QString(12, '9'), QString(10, '9'), "Wage Rate takes at most 10 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "/" + c.field);
        EditorWindow* w = open(c.form);
        ASSERT_NE(w, nullptr);
        auto* e = ctl(w, c.field);
        ASSERT_NE(e, nullptr);
        QToolTip::showText(QPoint(0, 0), "-", w);
        typeOnly(e, c.typed);
        EXPECT_EQ(e->text(), c.shows);
        EXPECT_EQ(QToolTip::text(), QString(c.tip));
        delete w;
    }
}

// A character the code page lacks is named, with the field's caption, and
// no file or field name on the first line.
TEST_F(LimitsTest, ACharacterTheDataSetCannotHoldIsToldByTheFieldsCaption) {
    EditorWindow* w = open("labor");
    ASSERT_NE(w, nullptr);
    auto* name = ctl(w, "name");
    typeOnly(name, "Op ");
    typeChar(name, "\u0424");
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    const std::string first = firstLine(hook.shown[0].text);
    EXPECT_EQ(first, "Name/Type: The character \"\u0424\" cannot be stored in this data set.");
    EXPECT_NE(hook.shown[0].text.find("labor.dbf"), std::string::npos); // the detail, on the next line
    EXPECT_EQ(table("labor")->str(1, "name"), "Operator");
    EXPECT_EQ(QApplication::focusWidget(), name);
    // The text stays as typed though the unit field's leave redisplays the form.
    EXPECT_EQ(name->text(), QString::fromUtf8("Op \u0424"));
    delete w;
}

// After a refused value the close box and Exit put back the stored value;
// the close box asks first and No keeps the window open with the text.
TEST_F(LimitsTest, ARefusedValueNeverKeepsTheWindowOpen) {
    struct Case {
        const char* way;
        MsgAnswer answer;
        bool closes;
    };
    const Case cases[] = {{"close box", MsgAnswer::No, false},
                          {"close box", MsgAnswer::Yes, true},
                          {"Close button", MsgAnswer::Yes, true},
                          {"Exit", MsgAnswer::No, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.answer == MsgAnswer::Yes ? " Yes" : " No"));
        EditorWindow* w = open("labor");
        ASSERT_NE(w, nullptr);
        QPointer<EditorWindow> alive = w;
        auto* name = ctl(w, "name");
        typeOnly(name, "Op ");
        typeChar(name, "\u0424");
        QTest::keyClick(name, Qt::Key_Tab); // refused: one message
        QApplication::processEvents();
        ASSERT_EQ(hook.shown.size(), 1u);
        hook.shown.clear();
        answer = c.answer;
        const std::string way = c.way;
        if (way == "close box")
            w->close();
        else if (way == "Close button")
            click(w, "close");
        else
            ctx.editors.closeAll();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(alive.isNull(), c.closes);
        // One message: what was refused, then the offer (Exit: the notice).
        // The Close button takes the focus first, which tells nothing: its
        // click asks.
        ASSERT_EQ(hook.shown.size(), 1u);
        const MsgRequest& m = hook.shown.back();
        EXPECT_EQ(firstLine(m.text),
                  "Name/Type: The character \"\u0424\" cannot be stored in this data set.");
        if (way == "Exit") {
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_NE(m.text.find("The stored value is put back."), std::string::npos);
        } else {
            EXPECT_EQ(m.buttons, MsgButtons::YesNo);
            EXPECT_NE(m.text.find("Put back the stored value and close the window?"), std::string::npos);
        }
        EXPECT_EQ(table("labor")->str(1, "name"), "Operator");
        if (alive) {
            QApplication::processEvents();
            EXPECT_EQ(name->text(), QString::fromUtf8("Op \u0424"));
            EXPECT_EQ(QApplication::focusWidget(), name);
            // Mended, the window closes with the new text written.
            typeOnly(name, "Op 2");
            hook.shown.clear();
            w->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            EXPECT_TRUE(hook.shown.empty());
            EXPECT_EQ(table("labor")->str(1, "name"), "Op 2");
            table("labor")->setStr(1, "name", "Operator");
        }
        hook.shown.clear();
    }
}

// After a refused value the keyboard reaches every button: Tab again lets
// the focus go on without a word, the text still refused. A button that
// writes tells the refusal again and puts the focus back; Close, reached by
// Tab or clicked, and Escape ask as the close box does.
TEST_F(LimitsTest, CloseAndEscapeAfterARefusalAskAsTheCloseBoxDoes) {
    add("implmnts", {{"name", "Disk"}, {"eff", "80"}});
    add("implmnts", {{"name", "Plow"}, {"eff", "75"}});
    const fs::path file = fs::path(ctx.state.input_set_name) / "implmnts.dbf";
    const std::string refusal = "Efficiency takes a whole number up to 999.";
    const std::string offer = "Put back the stored value and close the window?";
    auto refuseEff = [&](EditorWindow* w) {
        auto* eff = ctl(w, "eff");
        typeOnly(eff, "85.5");
        QTest::keyClick(eff, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), eff);
        EXPECT_EQ(hook.shown.size(), 1u);
        if (!hook.shown.empty()) {
            EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
        }
        hook.shown.clear();
        return eff;
    };
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    QPointer<EditorWindow> alive = w;
    // The window closed on the offer to put back the stored value, which the
    // file still holds; `refusalFirst`: the message tells the refusal first.
    auto closedOnTheOffer = [&](bool refusalFirst) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(alive.isNull());
        ASSERT_EQ(hook.shown.size(), 1u);
        if (refusalFirst) {
            EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
        }
        EXPECT_NE(hook.shown[0].text.find(offer), std::string::npos);
        EXPECT_EQ(fixture::field_on_disk(file, "eff", 1), " 80");
        hook.shown.clear();
    };
    const int shown = w->cursor().recno();
    QLineEdit* eff = refuseEff(w);
    // Tab again: the focus goes on, nothing is told or stored.
    QTest::keyClick(eff, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), eff);
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(eff->text(), "85.5");
    // Next writes first: the refusal is told again, the record stays.
    click(w, "next");
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
    EXPECT_EQ(w->cursor().recno(), shown);
    EXPECT_EQ(QApplication::focusWidget(), eff);
    hook.shown.clear();
    // Tab on to Close and press it: it asks; No keeps the window and the text.
    QTest::keyClick(eff, Qt::Key_Tab);
    for (int i = 0;
         i < 80 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "close"; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* close = QApplication::focusWidget();
    ASSERT_NE(close, nullptr);
    ASSERT_EQ(close->objectName(), "close");
    EXPECT_TRUE(hook.shown.empty()); // nothing told on the way
    answer = MsgAnswer::No;
    QTest::keyClick(close, Qt::Key_Space);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
    EXPECT_NE(hook.shown[0].text.find(offer), std::string::npos);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(eff->text(), "85.5");
    EXPECT_EQ(QApplication::focusWidget(), eff);
    hook.shown.clear();
    // Escape asks the same; Yes closes with the stored value kept.
    answer = MsgAnswer::Yes;
    QTest::keyClick(eff, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(closedOnTheOffer(false));

    // The Close button clicked right after the refusal: the offer alone.
    w = open("implmnts");
    ASSERT_NE(w, nullptr);
    alive = w;
    refuseEff(w);
    click(w, "close");
    ASSERT_NO_FATAL_FAILURE(closedOnTheOffer(true));

    // A value that fits is written on the way to Close, without a question.
    w = open("implmnts");
    ASSERT_NE(w, nullptr);
    alive = w;
    typeOnly(ctl(w, "eff"), "85");
    click(w, "close");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(fixture::field_on_disk(file, "eff", 1), " 85");
}

// Escape closes every input editor, Universal Parameters included, as its
// close box does: with nothing refused it asks nothing.
TEST_F(LimitsTest, EscapeClosesEveryInputEditor) {
    for (const char* form : {"param", "labor", "tractors", "selfpros", "implmnts", "durableinv", "opnames",
                             "opincats", "opinputs", "residual", "products"}) {
        SCOPED_TRACE(form);
        EditorWindow* w = open(form);
        ASSERT_NE(w, nullptr);
        QPointer<EditorWindow> alive = w;
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && f->window() == w ? f : static_cast<QWidget*>(w), Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_TRUE(hook.shown.empty());
        if (alive)
            delete w;
    }
}

// A Browse cell takes a number as a whole or refuses it, naming the column
// and what it takes: 12 into the one-digit UT cell is never 1, 85.5 into Eff
// never 855. A text cell stops at the field's width.
TEST_F(LimitsTest, BrowseCellsTakeWhatTheirFieldHolds) {
    add("tractors", {{"name", "JD"}, {"oorl", "1"}});
    auto t = table("tractors");
    const fs::path file = fs::path(ctx.state.input_set_name) / "tractors.dbf";
    BrowseGrid g(nullptr, t, {1}, {{"name", "Name"}, {"oorl", "Ownshp"}}, "Tractors", 1);
    auto* m = g.model();
    for (const char* bad : {"x", "12", "1.5", "-1"}) {
        hook.shown.clear();
        EXPECT_FALSE(m->setData(m->index(0, 1), bad, Qt::EditRole)) << bad;
        EXPECT_EQ(fixture::field_on_disk(file, "oorl", 1), "1") << bad;
        ASSERT_EQ(hook.shown.size(), 1u) << bad;
        EXPECT_EQ(firstLine(hook.shown[0].text), std::string(bad) == "-1"
                                                     ? "Ownshp takes a whole number from 0 to 9."
                                                     : "Ownshp takes a whole number up to 9.")
            << bad;
        EXPECT_NE(hook.shown[0].text.find("tractors.dbf"), std::string::npos); // the detail, on the next line
    }
    EXPECT_TRUE(m->setData(m->index(0, 1), "2", Qt::EditRole));
    EXPECT_EQ(fixture::field_on_disk(file, "oorl", 1), "2");
    hook.shown.clear();
    EXPECT_FALSE(m->setData(m->index(0, 0), QString::fromUtf8("JD \u0424"), Qt::EditRole));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text),
              "Name: The character \"\u0424\" cannot be stored in this data set.");
    EXPECT_EQ(table("tractors")->str(1, "name"), "JD");
    // The cell editors: the numeric cell keeps what is typed and refuses it
    // whole when the grid closes; the name cell stops at 20 characters.
    g.show();
    auto cellEditor = [&g] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return g.view()->viewport()->findChild<QLineEdit*>();
    };
    g.view()->setCurrentIndex(m->index(0, 1));
    g.view()->edit(m->index(0, 1));
    auto* cell = cellEditor();
    ASSERT_NE(cell, nullptr);
    cell->selectAll();
    QTest::keyClicks(cell, "x3");
    EXPECT_EQ(cell->text(), "x3");
    hook.shown.clear();
    // Moving on to the name cell leaves the number cell.
    g.view()->setCurrentIndex(m->index(0, 0));
    g.view()->edit(m->index(0, 0));
    cell = cellEditor();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->maxLength(), 20);
    g.done(0);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), "Ownshp takes a whole number up to 9.");
    EXPECT_EQ(fixture::field_on_disk(file, "oorl", 1), "2");
}

// The implements grid: UT and Eff take their numbers whole.
TEST_F(LimitsTest, ImplementsGridRefusesWhatItsCellsCannotHold) {
    add("implmnts", {{"name", "Disk"}, {"eff", "80"}, {"ut", "0"}});
    EditorWindow* w = open("implmnts");
    ASSERT_NE(w, nullptr);
    const fs::path file = fs::path(ctx.state.input_set_name) / "implmnts.dbf";
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        auto* m = g->model();
        auto col = [m](const char* heading) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading)
                    return c;
            return -1;
        };
        struct Case {
            const char* heading;
            const char* field;
            const char* typed;
            const char* disk;
            const char* takes;
        };
        const Case cases[] = {
            {"UT", "ut", "12", "0", "UT takes a whole number up to 9."},
            {"UT", "ut", "1", "1", ""},
            {"Eff", "eff", "85.5", " 80", "Eff takes a whole number up to 999."},
            {"Eff", "eff", "85", " 85", ""},
            // A character field of an input table takes any text.
            {"Rate Perf", "rateperf", "8x", "8x      ", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.heading) + " \"" + c.typed + "\"");
            hook.shown.clear();
            const int k = col(c.heading);
            ASSERT_GE(k, 0);
            EXPECT_EQ(m->setData(m->index(0, k), c.typed, Qt::EditRole), !*c.takes);
            EXPECT_EQ(fixture::field_on_disk(file, c.field, 1), c.disk);
            if (*c.takes) {
                ASSERT_EQ(hook.shown.size(), 1u);
                EXPECT_EQ(firstLine(hook.shown[0].text), c.takes);
            } else {
                EXPECT_TRUE(hook.shown.empty());
            }
        }
        ran = true;
        g->done(0);
    });
    click(w, "browse");
    EXPECT_TRUE(ran);
    delete w;
}

// Dates in a Browse grid read and are typed as mm/dd/yy, as on the pages.
TEST_F(LimitsTest, BrowseDatesAreShownAndTypedAsMonthDayYear) {
    fs::path file = dir / "cbud.dbf";
    auto t = Table::create(file, schema_of("cbud").fields);
    int r = t->appendBlank();
    t->setStr(r, "budid", "   1");
    t->setDate(r, "bdpddate", Date::fromYmd("20250401"));
    r = t->appendBlank();
    t->setStr(r, "budid", "   1");
    BrowseGrid g(nullptr, t, {1, 2}, {{"budid", "BudID", 0, true}, {"bdpddate", "Date"}}, "Products", 1);
    auto* m = g.model();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "04/01/25");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::EditRole).toString(), "04/01/25");
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "");
    EXPECT_TRUE(m->setData(m->index(0, 1), "08/01/26", Qt::EditRole));
    EXPECT_EQ(Table::open(file)->raw(1, "bdpddate"), "20260801");
    EXPECT_TRUE(hook.shown.empty());
    for (const char* bad : {"13/01/26", "20250401", "x"}) {
        hook.shown.clear();
        EXPECT_FALSE(m->setData(m->index(0, 1), bad, Qt::EditRole)) << bad;
        ASSERT_EQ(hook.shown.size(), 1u) << bad;
        EXPECT_EQ(firstLine(hook.shown[0].text), "Date takes a date typed as mm/dd/yy.") << bad;
    }
    EXPECT_EQ(Table::open(file)->raw(1, "bdpddate"), "20260801");
    // A blank date blanks the field.
    EXPECT_TRUE(m->setData(m->index(0, 1), "", Qt::EditRole));
    EXPECT_EQ(Table::open(file)->raw(1, "bdpddate"), "        ");
}

} // namespace tavo::test
