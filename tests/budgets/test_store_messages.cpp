// A store failure under a budget command, told through the real windows:
// the first line of the message names the table of the set and says what
// is wrong, with no path; the path is the last line.
#include "budgets/editor_fixture.h"

#include "budgets/budutil_ui.h"
#include "fixture/files.h"
#include "fixture/writefaults.h"

#include <QListWidget>

#include <cerrno>
#include <cstring>

using namespace tavo;

namespace {

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

std::string last_line(const std::string& s) {
    const size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

class StoreMessages : public budtest::BudgetEditor {
protected:
    // The one message shown, checked for its frame: title, a first line that
    // starts with `head`, no path in it, and `file`'s path last.
    std::string oneError(const std::string& head, const fs::path& file) {
        EXPECT_EQ(hook.shown.size(), 1u);
        if (hook.shown.empty())
            return {};
        const MsgRequest& m = hook.shown.front();
        EXPECT_EQ(m.title, "ERROR");
        const std::string first = first_line(m.text);
        EXPECT_EQ(first.rfind(head, 0), 0u) << m.text;
        EXPECT_EQ(first.find('/'), std::string::npos) << m.text;
        EXPECT_EQ(last_line(m.text), "(" + file.string() + ")") << m.text;
        return first;
    }
};

} // namespace

TEST_F(StoreMessages, copyBudgetsOnAFullDiskNamesTheTableItCouldNotWrite) {
    budget(1, "Corn");
    budget(2, "Beans");
    CommandRegistry reg;
    register_budget_commands(reg);
    bool seen = false;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<CopyBudDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        t.stop();
        seen = true;
        d->list()->item(1)->setSelected(true);
        const auto before = fixture::folder_bytes({bud});
        {
            fixture::FailingWrites full;
            d->findChild<QPushButton*>("ok")->click();
            QApplication::processEvents();
        }
        const std::string first = oneError("The table abud of the budget data set \"test\"",
                                           bud / "abud.dbf");
        EXPECT_NE(first.find(std::strerror(ENOSPC)), std::string::npos) << first;
        EXPECT_EQ(fixture::folder_bytes({bud}), before) << "the failed copy wrote to the set";
        EXPECT_TRUE(d->isVisible());
        d->findChild<QPushButton*>("exit")->click();
    });
    t.start();
    EXPECT_TRUE(reg.run("Copy Budgets", ctx));
    ASSERT_TRUE(seen);
    EXPECT_EQ(btab("abud")->recCount(), 2);
    EXPECT_EQ(btab("bbud")->recCount(), 0);
}

TEST_F(StoreMessages, budgetsOverADamagedTableNamesItAndOpensNothing) {
    budget(1, "Corn");
    std::string bytes = fixture::read_file(bud / "cbud.dbf");
    bytes.resize(bytes.size() - 40); // the field list cut short
    fixture::write_file(bud / "cbud.dbf", bytes);
    EXPECT_EQ(open(), nullptr);
    oneError("The table cbud of the budget data set \"test\": the table is damaged", bud / "cbud.dbf");
    EXPECT_EQ(fixture::read_file(bud / "cbud.dbf"), bytes);
}
