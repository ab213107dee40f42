// A whole-farm run while another program changes an input table: the run's
// usage is added by record number, so a table changed after open_all read
// it refuses the whole usage write with a message naming the table, writes
// nothing, and the next run (which reads the table again) puts the usage on
// the rows it belongs to. The other program is a process of its own
// (tests/tools/dbf_meddle).
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/meddle.h"
#include "reports/wf_run.h"
#include "test_report_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

class RunOutsideChange : public reptest::SampleTest {
protected:
    void SetUp() override {
        useSample(true);
        // Whole-farm table 2: a generator run over the plan (budget 1 on
        // 100 acres).
        auto t = Table::open(base / "work_data" / "whichwftab.dbf");
        for (int rec = 1; rec <= t->recCount(); ++rec)
            t->setStr(rec, "yorn", rec == 2 ? "Y" : "N");
        t->setNum(2, "taborder", 1);
    }
    fs::path inputFile(const char* table) const {
        return base / "input_data" / "sample" / (std::string(table) + ".dbf");
    }
    // The usage of every row of an input table as a fresh reader finds it
    // on disk, by the row's name.
    std::map<std::string, double> usageOnDisk(const char* table) {
        wa.closeAll();
        std::map<std::string, double> m;
        auto t = Table::open(inputFile(table));
        for (int r = 1; r <= t->recCount(); ++r)
            m[t->str(r, "name")] = t->num(r, "usage");
        return m;
    }
    // The run of the dialog's OK, with another program at work on `table`
    // between open_all and the run. Returns the message of the refusal.
    std::string refusedRun(const char* table, const std::vector<std::string>& meddling) {
        open_all(st, wa);
        std::vector<std::string> args = meddling;
        args.insert(args.begin() + 1, inputFile(table).string());
        EXPECT_EQ(fixture::meddle(args), 0);
        const std::string theirs = fixture::read_file(inputFile(table));
        std::string message;
        try {
            wf_build(st, wa);
            ADD_FAILURE() << "the run wrote its usage";
        } catch (const TableChangedError& e) {
            EXPECT_EQ(e.table(), table);
            message = e.what();
        }
        EXPECT_EQ(fixture::read_file(inputFile(table)), theirs);
        return message;
    }
};

} // namespace

// opinputs holds Nitrogen in row 1 and Seed corn in row 2; budget 1 puts
// 150 lb of nitrogen and 0.4 bag of seed corn on each of its 100 acres.
TEST_F(RunOutsideChange, rowsReorderedAfterOpenAllRefuseTheUsageAndTheNextRunPutsItRight) {
    for (const char* how : {"rename", "inplace"}) {
        SCOPED_TRACE(how);
        const std::string before = fixture::read_file(inputFile("opinputs"));
        const std::string msg = refusedRun("opinputs", {"swap", "1", "2", how});
        const std::string first = msg.substr(0, msg.find('\n'));
        EXPECT_EQ(first.rfind("Another program changed the table opinputs", 0), 0u) << msg;
        EXPECT_EQ(first.find('/'), std::string::npos) << msg;
        // Nothing of the run reached any table: the usage is as the
        // sample set was written (all 0).
        for (const auto& [name, usage] : usageOnDisk("opinputs"))
            EXPECT_EQ(usage, 0) << name;

        // Run again: the table is read as it is now, Seed corn first. The
        // budget names its inputs by record number, so record 1 takes what
        // the budget puts on record 1, whatever the other program put there.
        open_all(st, wa);
        ASSERT_TRUE(wf_build(st, wa).built());
        wa.closeAll();
        auto t = Table::open(inputFile("opinputs"));
        ASSERT_EQ(t->str(1, "name"), "Seed corn");
        EXPECT_DOUBLE_EQ(t->num(1, "usage"), 150.0 * 100);
        EXPECT_DOUBLE_EQ(t->num(2, "usage"), 0.4 * 100);
        t.reset();
        fixture::write_file(inputFile("opinputs"), before);
    }
}

// labor: 1 Operator, 2 Hired (marked deleted), 3 Family labor. Packed by
// another program it holds two rows, and the run's usage of record 3 has
// no row to go to.
TEST_F(RunOutsideChange, aTablePackedAfterOpenAllIsNamedNotAMissingRecord) {
    // What the plan gives each labour type, from a run over the set as it is.
    open_all(st, wa);
    ASSERT_TRUE(wf_build(st, wa).built());
    const std::map<std::string, double> clean = usageOnDisk("labor");
    ASSERT_GT(clean.at("Family labor"), 0);

    const std::string msg = refusedRun("labor", {"pack", "inplace"});
    EXPECT_EQ(msg.rfind("Another program changed the table labor", 0), 0u) << msg;
    EXPECT_EQ(msg.find("does not exist"), std::string::npos) << msg;

    // The next run reads the two rows and runs (what the budgets' record
    // numbers now name is the user's to mend).
    open_all(st, wa);
    ASSERT_TRUE(wf_build(st, wa).built());
    const std::map<std::string, double> now = usageOnDisk("labor");
    ASSERT_EQ(now.size(), 2u);
    EXPECT_DOUBLE_EQ(now.at("Operator labor"), clean.at("Operator labor"));
}
