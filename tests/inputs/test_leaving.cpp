// However a field of an editor is left, what was typed is written once and
// the field's rules run once: a table of the ways to leave a field times the
// fields that carry rules, through the real editor windows.
#include "input_fixture.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>

namespace tavo::test {

namespace {

// A field with rules: what is typed, and what the table holds afterwards.
struct RuleCase {
    const char* form;
    const char* table;
    const char* field;
    const char* typed;
    std::vector<std::pair<const char*, const char*>> after; // field, stored text
};

struct Way {
    const char* name;
    bool closes; // the window is gone afterwards
};

// clang-format off
const Way ways[] = {
    {"Tab", false},         {"Enter", false},        {"click elsewhere", false}, {"record bar button", false},
    {"window switch", false}, {"menu of the main window", false}, {"close box", true},   {"Exit", true},
};
// clang-format on

} // namespace

class LeavingTest : public InputSetTest {
protected:
    std::map<std::string, int> writes; // table file name -> writes

    void SetUp() override {
        InputSetTest::SetUp();
        fs::create_directories(ctx.state.work_path);
        add("param", {{"diefuel", "3.00"}, {"itint", "8"}});
        add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
        Table::writeFaultHook() = [this](const fs::path& f) {
            ++writes[f.filename().string()];
            return 0;
        };
    }
    void TearDown() override {
        Table::writeFaultHook() = nullptr;
        InputSetTest::TearDown();
    }

    // Fresh records for every case: two machines or durables, the first
    // with the values its rules rewrite.
    void records() {
        for (const char* t : {"selfpros", "implmnts", "durinv"}) {
            auto tab = table(t);
            for (int r : tab->scan(true))
                tab->setDeleted(r, true);
        }
        // "Use this ?" ticked, the calculator set: a move back onto the
        // machine would compute its rates anew while the tick stays.
        for (const char* t : {"selfpros", "implmnts"}) {
            // clang-format off
            add(t, {{"name", "A"}, {"perfrate", "0.5"}, {"rateperf", "2"}, {"ut", "1"}, {"width", "20"},
                    {"speed", "5"}, {"eff", "80"}, {"ltcode", "1"}});
            // clang-format on
            add(t, {{"name", "B"}, {"perfrate", "1"}, {"rateperf", "1"}});
        }
        // clang-format off
        add("durinv", {{"name", "A"}, {"unit", "acin"}, {"transftn", "2"}, {"ftntrans", "0.5"}, {"ftcode", "EL"},
                       {"fcrate", "30"}, {"ltcode", "1"}, {"labuse", "0.1"}, {"fullut", "500"}});
        // clang-format on
        add("durinv", {{"name", "B"}, {"transftn", "1"}});
    }

    // The first record not marked deleted (the one the editor shows first).
    int shownRecord(const char* t) {
        auto tab = table(t);
        for (int r : tab->scan(false))
            if (tab->str(r, "name") == "A")
                return r;
        return 0;
    }

    // Types into a field without leaving it.
    static void typeOnly(QLineEdit* e, const QString& text) {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    void leaveBy(const Way& way, EditorWindow* w, QLineEdit* e) {
        const std::string n = way.name;
        if (n == "Tab") {
            QTest::keyClick(e, Qt::Key_Tab);
        } else if (n == "Enter") {
            QTest::keyClick(e, Qt::Key_Return);
        } else if (n == "click elsewhere") {
            auto* name = ctl(w, "name");
            QTest::mouseClick(name, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), name);
        } else if (n == "record bar button") {
            click(w, "first");
        } else if (n == "window switch") {
            QWidget other;
            other.setObjectName("other");
            other.show();
            QApplication::setActiveWindow(&other);
            QApplication::processEvents();
            ASSERT_NE(QApplication::activeWindow(), w);
            QApplication::setActiveWindow(w);
            QApplication::processEvents();
        } else if (n == "menu of the main window") {
            // A pad's hot key opens the main window's menu over the editor
            // without making the main window active.
            QMainWindow main;
            QMenu* pad = main.menuBar()->addMenu("&Inputs");
            pad->addAction("Labor");
            main.show();
            QApplication::setActiveWindow(w);
            e->setFocus(Qt::OtherFocusReason);
            pad->popup(QPoint(0, 0));
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activePopupWidget(), pad);
            pad->close();
            QApplication::processEvents();
        } else if (n == "close box") {
            w->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else if (n == "Exit") {
            ctx.editors.closeAll();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_F(LeavingTest, EveryWayOfLeavingWritesOnceAndRunsTheRulesOnce) {
    // clang-format off
    const RuleCase cases[] = {
        // A typed rate writes its reciprocal and unticks "Use this ?".
        {"selfpros", "selfpros", "perfrate", "0.12", {{"perfrate", "0.12"}, {"rateperf", "8.333333"}, {"ut", "0"}}},
        {"selfpros", "selfpros", "rateperf", "8", {{"rateperf", "8"}, {"perfrate", "0.125000"}, {"ut", "0"}}},
        {"implmnts", "implmnts", "perfrate", "0.25", {{"perfrate", "0.25"}, {"rateperf", "4.000000"}, {"ut", "0"}}},
        // A time of 0 leaves the durable without fuel and labour.
        {"durableinv", "durinv", "transftn", "0",
         {{"transftn", "0"}, {"ftcode", ""}, {"fcrate", ""}, {"ltcode", ""}, {"labuse", ""}, {"fullut", "500"}}},
        {"durableinv", "durinv", "ftntrans", "4", {{"ftntrans", "4"}, {"transftn", "0.25000"}, {"fcrate", "30"}}},
    };
    // clang-format on
    for (const RuleCase& c : cases) {
        int tabWrites = -1;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.form) + "/" + c.field + " left by " + way.name);
            records();
            EditorWindow* w = open(c.form);
            ASSERT_NE(w, nullptr);
            QPointer<EditorWindow> alive = w;
            const int r = shownRecord(c.table);
            ASSERT_EQ(w->cursor().recno(), r);
            auto* e = ctl(w, c.field);
            ASSERT_NE(e, nullptr);
            typeOnly(e, c.typed);
            writes.clear();
            leaveBy(way, w, e);
            EXPECT_EQ(alive.isNull(), way.closes);
            auto t = table(c.table);
            for (auto& [f, v] : c.after)
                EXPECT_EQ(t->str(r, f), v) << f;
            // Written once, the rules once: as many writes as a Tab makes.
            const int n = writes[std::string(c.table) + ".dbf"];
            if (tabWrites < 0)
                tabWrites = n;
            EXPECT_GT(n, 0);
            EXPECT_EQ(n, tabWrites);
            if (alive) {
                if (std::string(c.form) == "durableinv" && std::string(c.typed) == "0") {
                    EXPECT_FALSE(ctl(w, "fcrate")->isEnabled());
                }
                if (auto* ut = w->findChild<QCheckBox*>("ut")) {
                    EXPECT_FALSE(ut->isChecked());
                }
                // Moving away and back keeps what was typed. (A durable's
                // focus may rest in the other time box, whose leave brings
                // the operation back by the durable's own rule.)
                if (std::string(c.form) != "durableinv") {
                    click(w, "next");
                    click(w, "previous");
                    EXPECT_EQ(w->cursor().recno(), r);
                    t = table(c.table);
                    for (auto& [f, v] : c.after)
                        EXPECT_EQ(t->str(r, f), v) << f << " after a move back";
                }
                delete w;
            }
            EXPECT_TRUE(hook.shown.empty()) << (hook.shown.empty() ? "" : hook.shown[0].text);
            hook.shown.clear();
        }
    }
}

// A value typed and left by a window switch is written even when the
// window never comes back: another window reads it at once.
TEST_F(LeavingTest, AWindowSwitchWritesBeforeTheOtherWindowReads) {
    records();
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    typeOnly(ctl(w, "perfrate"), "0.12");
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    auto t = table("selfpros");
    int r = shownRecord("selfpros");
    EXPECT_EQ(t->str(r, "perfrate"), "0.12");
    EXPECT_EQ(t->str(r, "rateperf"), "8.333333");
    EXPECT_EQ(t->num(r, "ut"), 0);
}

} // namespace tavo::test

namespace tavo::test {

// A text the table would refuse is not asked about when the window loses
// the activation; coming back (which redisplays the machine) keeps it as
// typed, and the real leave tells why, once.
TEST_F(LeavingTest, ARefusedTextSurvivesAWindowSwitchAndIsToldOnTheRealLeave) {
    records();
    EditorWindow* w = open("selfpros");
    ASSERT_NE(w, nullptr);
    auto* name = ctl(w, "name");
    typeOnly(name, "A ");
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString::fromUtf8("\u0424"), Qt::NoModifier);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_TRUE(hook.shown.empty());
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    EXPECT_EQ(name->text(), QString::fromUtf8("A \u0424"));
    name->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].text.substr(0, hook.shown[0].text.find('\n')),
              "Name: The character \"\u0424\" cannot be stored in this data set.");
    EXPECT_EQ(table("selfpros")->str(shownRecord("selfpros"), "name"), "A");
}

} // namespace tavo::test
