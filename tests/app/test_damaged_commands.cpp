// Every menu command over a set with one damaged table, through the real
// command registry and windows offscreen: each command that needs the table
// shows one message naming it in its first line, without a path, and writes
// nothing to either set; none crashes.
#include "shell_fixture.h"

#include "app/core/command_opens.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"

#include <QTimer>

#include <map>
#include <set>

namespace {

using namespace tavo;
using namespace tavo::shelltest;

// Reads two bytes, low byte first: 0x41 0x01 gives 0x41 + 0x100 = 321. The casts to unsigned char
// keep a byte above 127 from turning negative. The caller must make sure that `at + 1` lies inside
// the string.
unsigned get16(const std::string& b, size_t at) {
    return unsigned((unsigned char)b[at]) | (unsigned((unsigned char)b[at + 1]) << 8);
}

// One way to spoil a table: `what` labels the trace, `spoil` changes the file in place, and `says`
// must appear in the first line of the message.
struct Damage {
    const char* what;
    void (*spoil)(const fs::path& file);
    const char* says;
};

const Damage damages[] = {
    {"header length one too large",
     [](const fs::path& f) {
         std::string b = fixture::read_file(f);
         // Counts up the 16-bit value as a whole so that a carry reaches the high byte: 0x01FF
         // becomes 0x0200.
         const unsigned v = get16(b, 8) + 1;
         b[8] = char(v & 0xFF);
         b[9] = char(v >> 8);
         fixture::write_file(f, b);
     },
     "the table is damaged"},
    {"cut in the records",
     [](const fs::path& f) {
         std::string b = fixture::read_file(f);
         // Bytes 10 and 11 hold the record length. With records of 100 bytes this cuts 100 / 2 + 1
         // = 51, so the file ends inside its last record, with or without a one-byte end mark
         // behind it.
         b.resize(b.size() - get16(b, 10) / 2 - 1);
         fixture::write_file(f, b);
     },
     "the table is damaged"},
    {"a folder",
     [](const fs::path& f) {
         // A folder cannot be created while a file has its name, so the file goes first.
         fs::remove(f);
         fs::create_directory(f);
     },
     "is a folder, not a table file"},
};

// Menu commands as the registry names them, each with the id of what it opens.
struct MenuCommand {
    const char* bar;
    CommandId id;
};
// `bar` is handed to the registry as it stands, so the two blanks in "Input  Reports" matter;
// `runCommand` asserts that the registry ran the name.
const MenuCommand commands[] = {{"Budgets", CommandId::Budgets},
                                {"Whole Farm", CommandId::WholeFarm},
                                {"Universal Parameters", CommandId::UniversalParameters},
                                {"Labor", CommandId::Labor},
                                {"Tractors/Harvesters", CommandId::TractorsHarvesters},
                                {"Self-Propelled Machines", CommandId::SelfPropelledMachines},
                                {"Implements", CommandId::Implements},
                                {"Operating Inputs", CommandId::OperatingInputs},
                                {"Products", CommandId::Products},
                                {"Budget Reports", CommandId::BudgetReports},
                                {"Whole Farm Reports", CommandId::WholeFarmReports},
                                {"Budget Lists", CommandId::BudgetLists},
                                {"Input  Reports", CommandId::InputReports},
                                {"Input Lists", CommandId::InputLists},
                                {"Copy Budgets", CommandId::CopyBudgets}};

class DamagedCommands : public ShellTest {
protected:
    fs::path in, bud;
    void SetUp() override {
        ShellTest::SetUp();
        register_input_commands(reg);
        register_budget_commands(reg);
        register_report_commands(reg);
        register_dataset_commands(reg);
        const fs::path base = home() / "tavo60";
        fixture::install_sample(base);
        in = base / "input_data" / "sample";
        bud = base / "bud_data" / "sample";
        fixture::use_sample(ctx.state, base);
    }
    std::map<fs::path, std::string> sets() const { return fixture::folder_bytes({in, bud}); }
    // Runs a command; any window it leaves open is closed, as a user would.
    void runCommand(const std::string& name) {
        // A command may open a modal window and not return until it closes. The timer fires inside
        // that window's event loop and repeats, so windows that come up one after another are
        // closed too.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        closer.start();
        ASSERT_TRUE(reg.run(name, ctx)) << name;
        closer.stop();
        ctx.editors.closeAll();
        // What is left are windows that did not block the command. The main window stays, as the
        // fixture owns it and later commands use it. The work areas are closed last, so that no
        // table carries over into the next command.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form.get())
                w->close();
        QApplication::processEvents();
        ctx.areas.closeAll();
    }
};

TEST_F(DamagedCommands, eachCommandNeedingTheTableSaysSoNamingIt) {
    mainForm();
    // Which tables each command opens, from the sound set.
    std::map<std::string, std::set<std::string>> uses;
    // This has to happen before any damage, since the tables are found by really opening them.
    // Work areas made anew for each command keep one command's tables from being counted for the
    // next.
    for (const MenuCommand& m : commands) {
        WorkAreas wa;
        open_for_command(ctx.state, wa, m.id);
        for (int n = 0; n < area::count; ++n)
            if (auto t = wa.at(n))
                uses[m.bar].insert(t->file().filename().string());
    }
    int tried = 0;
    for (const fs::path& file : {in / "tractors.dbf", bud / "bbud.dbf", in / "param.dbf"}) {
        const std::string name = file.filename().string();
        const std::string sound = fixture::read_file(file);
        for (const Damage& d : damages) {
            SCOPED_TRACE(name + ", " + d.what);
            d.spoil(file);
            // Taken after the damage, so the spoiled file itself is part of what must stay
            // unchanged.
            const auto before = sets();
            for (const MenuCommand& m : commands) {
                const char* c = m.bar;
                if (!uses[c].count(name))
                    continue;
                hook.shown.clear();
                runCommand(c);
                // The first line names the table as the user knows it ("bbud",
                // not "bbud.dbf" inside a path) and says what is wrong.
                const std::string table = fs::path(name).stem().string();
                // One message must meet every condition by itself. For bbud.dbf its first line
                // needs "table bbud " with the blank behind it, so "table bbud.dbf" would not do,
                // while the full file name may stand anywhere in the text.
                bool named = false;
                for (const auto& m : hook.shown) {
                    const std::string first = m.text.substr(0, m.text.find('\n'));
                    named = named ||
                            (m.text.find(name) != std::string::npos &&
                             first.find("table " + table + " ") != std::string::npos &&
                             first.find(d.says) != std::string::npos && first.find('/') == std::string::npos);
                }
                EXPECT_TRUE(named) << c << ": " << (hook.shown.empty() ? "no message" : hook.shown[0].text);
                EXPECT_EQ(sets(), before) << c << " wrote to a set";
                ++tried;
            }
            std::error_code ec;
            // The table may be a folder by now, which has to go before the sound bytes can be
            // written back for the next damage.
            fs::remove_all(file, ec);
            fixture::write_file(file, sound);
        }
    }
    // Guards against a loop that skips nearly everything and still passes. Each pair of table and
    // command counts three times, once per damage, so 14 pairs (42 runs) are the least that will
    // do.
    EXPECT_GT(tried, 40);
}

} // namespace
