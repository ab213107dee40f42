// Input that does not fit: every box takes no more than its field holds, a
// refused value is told by the field's caption, and a refused value never
// keeps a window from closing. Through the real editor windows and grid.
#include "input_fixture.h"

#include "inputs/browsegrid.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QTableView>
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

// Numeric boxes over N fields take only the numbers the field holds; the
// keystroke that would not fit is refused with a tip that says why.
TEST_F(LimitsTest, NumericBoxesRefuseWhatTheFieldCannotHold) {
    add("selfpros", {{"name", "Sprayer"}, {"speed", "5"}, {"width", "20"}, {"eff", "80"}});
    add("implmnts", {{"name", "Disk"}, {"eff", "80"}});
    struct Case {
        const char* form;
        const char* field;
        const char* typed;
        const char* shows;    // the box after typing
        const char* raw;      // the stored field after Tab
        const char* tip;      // the tip of the last refused keystroke ("" none)
    };
    const Case cases[] = {
        {"selfpros", "speed", "999999", "9999", "9999.0", "Speed takes at most 9999.9"},
        {"selfpros", "speed", "12.34", "12.3", "  12.3", "Speed takes at most 1 decimal"},
        {"selfpros", "speed", "7x", "7", "   7.0", "Speed takes numbers only"},
        {"selfpros", "speed", "-9999", "-999", "-999.0", "Speed takes at least -999.9"},
        {"selfpros", "width", "35.5", "35.5", "  35.5", ""},
        {"implmnts", "eff", "1000", "100", "100", "Efficiency takes at most 999"},
        {"implmnts", "eff", "2.5", "25", " 25", "Efficiency takes whole numbers only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "/" + c.field + " \"" + c.typed + "\"");
        EditorWindow* w = open(c.form);
        ASSERT_NE(w, nullptr);
        auto* e = ctl(w, c.field);
        ASSERT_NE(e, nullptr);
        // A tip of its own first: a refused keystroke replaces it.
        QToolTip::showText(QPoint(0, 0), "-", w);
        typeOnly(e, c.typed);
        EXPECT_EQ(e->text(), c.shows);
        EXPECT_EQ(QToolTip::text(), QString(*c.tip ? c.tip : "-"));
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(table(c.form)->raw(1, c.field), c.raw);
        EXPECT_TRUE(hook.shown.empty());
        delete w;
    }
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
        {"selfpros", "eff", "12a", "12", "Efficiency takes at most 3 digits"},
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
        // The Close button takes the focus first, which tells the refusal
        // once more before the offer.
        ASSERT_EQ(hook.shown.size(), way == "Close button" ? 2u : 1u);
        const MsgRequest& m = hook.shown.back();
        EXPECT_EQ(firstLine(m.text), "Name/Type: The character \"\u0424\" cannot be stored in this data set.");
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

// A numeric Browse cell refuses a letter and a number too large, and names
// the column; a text cell stops at the field's width.
TEST_F(LimitsTest, BrowseCellsTakeWhatTheirFieldHolds) {
    add("tractors", {{"name", "JD"}, {"oorl", "1"}});
    auto t = table("tractors");
    BrowseGrid g(nullptr, t, {1}, {{"name", "Name"}, {"oorl", "Ownshp"}}, "Tractors", 1);
    auto* m = g.model();
    for (const char* bad : {"x", "12", "-1"}) {
        hook.shown.clear();
        EXPECT_FALSE(m->setData(m->index(0, 1), bad, Qt::EditRole)) << bad;
        EXPECT_EQ(table("tractors")->raw(1, "oorl"), "1") << bad;
        ASSERT_EQ(hook.shown.size(), 1u) << bad;
        EXPECT_EQ(firstLine(hook.shown[0].text).rfind("Ownshp takes ", 0), 0u) << hook.shown[0].text;
        EXPECT_EQ(firstLine(hook.shown[0].text).find(".dbf"), std::string::npos);
    }
    EXPECT_EQ(firstLine(hook.shown[0].text), "Ownshp takes at least 0.");
    EXPECT_TRUE(m->setData(m->index(0, 1), "2", Qt::EditRole));
    EXPECT_EQ(table("tractors")->num(1, "oorl"), 2);
    hook.shown.clear();
    EXPECT_FALSE(m->setData(m->index(0, 0), QString::fromUtf8("JD \u0424"), Qt::EditRole));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), "Name: The character \"\u0424\" cannot be stored in this data set.");
    EXPECT_EQ(table("tractors")->str(1, "name"), "JD");
    // The cell editors: a letter cannot be typed into the numeric cell, the
    // name cell stops at 20 characters.
    g.show();
    g.view()->setCurrentIndex(m->index(0, 1));
    auto cellEditor = [&g] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return g.view()->viewport()->findChild<QLineEdit*>();
    };
    g.view()->edit(m->index(0, 1));
    auto* cell = cellEditor();
    ASSERT_NE(cell, nullptr);
    cell->selectAll();
    QTest::keyClicks(cell, "x3");
    EXPECT_EQ(cell->text(), "3");
    g.view()->setCurrentIndex(m->index(0, 0));
    g.view()->edit(m->index(0, 0));
    cell = cellEditor();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->maxLength(), 20);
    g.done(0);
    EXPECT_EQ(table("tractors")->num(1, "oorl"), 3);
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
