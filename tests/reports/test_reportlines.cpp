// Report-line tables: the load rule, table group numbering, page marks,
// pagination, layouts and the text of the output file.
#include "reports/reportlines.h"

#include "core/appstate.h"
#include "datasets/workareas.h"
#include "fixture/tempdir.h"
#include "reports/devicefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

using namespace tavo;
using Strings = std::vector<std::string>;

// The table's name also selects its fields: a numbered report table gets a "tn" field, while one
// such as wftable1 does not.
std::shared_ptr<Table> make_rpt(const fixture::TempDir& dir, const std::string& name) {
    return Table::create(dir / (name + ".dbf"), report_line_fields(name));
}

// Gathers one field over the records that scan yields, in that order. Records count from 1 but the
// result from 0, so record 8 is element 7.
Strings column(const Table& t, const char* field) {
    Strings out;
    for (int r : t.scan())
        out.push_back(t.str(r, field));
    return out;
}

// A budget table as its printer writes it: title at row 0, body, rule.
void budget_table(DeviceFile& d, int budget, const std::string& letter) {
    // Seven lines per budget, rows 0 to 6, since the empty rows 2 and 4 are stored too. "Table 5.B
    // " fills columns 0 to 9 and the next text starts at 11, which gives the two blanks in the
    // expected title. A further call goes back from row 6 to row 0, and that begins a new page.
    d.say(0, 0, "Table " + std::to_string(budget) + "." + letter + " ");
    d.say(0, 11, "Resource Use for Field Operations acre");
    d.say(1, 11, "Corn");
    d.say(3, 0, std::string(20, '_'));
    d.say(5, 2, "Plow");
    d.say(6, 0, std::string(20, '_'));
}

// Groups are numbered by their order in the report and not by the budget number in the title:
// budgets 2, 5 and 9 become 1, 2 and 3.
TEST(ReportLines, ThreeBudgetsNumberedOneTwoThree) {
    fixture::TempDir dir;
    auto t = make_rpt(dir, "table2");
    DeviceFile d;
    for (int b : {2, 5, 9})
        budget_table(d, b, "B");
    load_report_lines(d, *t, LoadRule::TableGroups);
    ASSERT_EQ(t->recCount(), 21);
    Strings tn = column(*t, "tn");
    // With seven lines to a budget, index 6 gives 6 / 7 + 1 = 1, index 7 gives 2 and the last
    // index, 20, gives 3.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(tn[i], std::to_string(i / 7 + 1)) << "line " << i;
    EXPECT_EQ(t->str(8, "rptline"), "Table 5.B  Resource Use for Field Operations acre");
    // page marks on the first line of each budget
    for (int r = 1; r <= 21; ++r)
        EXPECT_EQ(t->logical(r, "pgstart"), r == 1 || r == 8 || r == 15) << "record " << r;
}

// The group number rises only at a title. A page that has a message but no title keeps the number
// reached so far, which is 0 before the first title.
TEST(ReportLines, TitleLessMessageBelongsToTheGroupBefore) {
    fixture::TempDir dir;
    auto t = make_rpt(dir, "table10");
    DeviceFile d;
    d.say(1, 0, "No Product Quantity Entered For Budget 1"); // row 0 left empty
    budget_table(d, 2, "I");
    d.say(1, 0, "No Product Quantity Entered For Budget 3"); // after budget 2's table
    load_report_lines(d, *t, LoadRule::TableGroups);
    // Two lines for the first message (its empty row 0 counts), seven for budget 2's table and two
    // for the last message, 11 in all. The page break before the last message does not raise the
    // number.
    EXPECT_EQ(column(*t, "tn"), (Strings{"0", "0", "1", "1", "1", "1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(t->str(2, "rptline"), "No Product Quantity Entered For Budget 1");
}

// A group opens only where the line begins, at column 0, with "Table ", at least one digit and a
// point. Product names such as "Table grapes" may also stand at column 0, so the word alone must
// not count.
TEST(ReportLines, OnlyTableNumberPointOpensAGroup) {
    EXPECT_TRUE(opens_group("Table 7.C  Costs", LoadRule::TableGroups));
    EXPECT_TRUE(opens_group("Table 12.", LoadRule::TableGroups));
    EXPECT_FALSE(opens_group("Table grapes          lb", LoadRule::TableGroups));
    EXPECT_FALSE(opens_group("Table 7 grapes", LoadRule::TableGroups));
    EXPECT_FALSE(opens_group("Table .", LoadRule::TableGroups));
    EXPECT_FALSE(opens_group(" Table 1.A", LoadRule::TableGroups));
    EXPECT_FALSE(opens_group("Table 1.A", LoadRule::Plain));
    EXPECT_TRUE(opens_group("Budget #:   3", LoadRule::BudgetGroups));
    EXPECT_FALSE(opens_group("Budget #", LoadRule::BudgetGroups));
    EXPECT_FALSE(opens_group("Table 1.A", LoadRule::BudgetGroups));

    fixture::TempDir dir;
    auto t = make_rpt(dir, "table1");
    DeviceFile d;
    budget_table(d, 1, "J");
    // Row 7 follows the table's last rule on the same page, so all eight lines must stay in group
    // 1.
    d.say(7, 0, "Table grapes"); // a product at column 0
    load_report_lines(d, *t, load_rule_for("table1"));
    for (const auto& tn : column(*t, "tn"))
        EXPECT_EQ(tn, "1");
}

TEST(ReportLines, OpsTableCountsBudgetLines) {
    fixture::TempDir dir;
    auto t = make_rpt(dir, "Ops_table");
    DeviceFile d;
    for (int b = 1; b <= 2; ++b) {
        d.say(0, 0, "Budget #:   " + std::to_string(b));
        d.say(1, 0, "Table grapes");
        // A true table title, but under the budget rule only "Budget #:" counts. If it opened a
        // group, the numbers would run past 2.
        d.say(2, 0, "Table 1.A"); // not a group opener here
    }
    // The name is given in capitals although the table was made as "Ops_table": the rule is found
    // whatever the case.
    load_report_lines(d, *t, load_rule_for("OPS_TABLE"));
    EXPECT_EQ(column(*t, "tn"), (Strings{"1", "1", "1", "2", "2", "2"}));
}

TEST(ReportLines, CharacterOutsideTheCodePageDoesNotStopTheLoad) {
    // A name from a cp437 table may hold a box-drawing character that the
    // cp1252 report-line table cannot store: it prints as "?", the accented
    // letter beside it stays, and every line after it is still loaded.
    fixture::TempDir dir;
    auto t = make_rpt(dir, "table3");
    DeviceFile d;
    // The text is UTF-8 here. The accented letter has a place in the table's code page and comes
    // back unchanged, while the three bytes of the box-drawing character must become a single "?".
    d.say(0, 0, "Table 1.C  Caf\xC3\xA9 \xE2\x94\x80 seed");
    d.say(1, 0, "after");
    load_report_lines(d, *t, LoadRule::TableGroups);
    EXPECT_EQ(column(*t, "rptline"), (Strings{"Table 1.C  Caf\xC3\xA9 ? seed", "after"}));
    EXPECT_EQ(column(*t, "tn"), (Strings{"1", "1"}));
}

TEST(ReportLines, ReadBackDecodesTrimsAndSkipsDeletedRows) {
    // Lines as another program may leave them: padding of blanks and NULs,
    // a group number with blanks both sides, a code-page letter, a row
    // marked deleted. Every line reads as the text it was written as.
    fixture::TempDir dir;
    auto t = make_rpt(dir, "table3");
    const struct {
        const char* line;
        const char* tn;
    } rows[] = {{"Table 1.C  Caf\xC3\xA9", " 1 "}, {"  indented  ", "1"}, {"gone", "1"}, {"", "2"}};
    for (const auto& r : rows) {
        const int rec = t->appendBlank();
        t->setStr(rec, "rptline", r.line);
        t->setStr(rec, "tn", r.tn);
    }
    // Record 3 is the line "gone". It stays in the file but must not be among the lines read back.
    t->setDeleted(3, true);
    // A NUL after the text, as a C program's writer may pad a field.
    {
        // The NUL is put into the file itself, behind the table's back. The stream lives in its
        // own block so that it is closed, and its byte written out, before the reload.
        std::fstream f(t->file(), std::ios::in | std::ios::out | std::ios::binary);
        unsigned char head[12];
        f.read(reinterpret_cast<char*>(head), sizeof head);
        // A dbf header keeps its own length in bytes 8 and 9 and the record length in bytes 10 and
        // 11, low byte first. Bytes 0x61 0x01 would give 0x61 + 0x100 = 353.
        const int headerLen = head[8] | head[9] << 8, recLen = head[10] | head[11] << 8;
        // Skips the header, the whole of record 1, the deletion mark that opens record 2 and the
        // 12 characters of "  indented  ". The NUL thus lands among the padding, right after the
        // text.
        f.seekp(headerLen + recLen + 1 + 12); // record 2, just after its text
        f.put('\0');
    }
    // The table was filled before the file was changed from outside, so it has to read the file
    // again to see the NUL.
    t->reload();
    const auto lines = read_report_lines(*t);
    // Four rows less the deleted one. The empty line counts, because a blank line is part of the
    // report's layout.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Table 1.C  Caf\xC3\xA9");
    EXPECT_EQ(lines[0].tn, "1");
    // Only the end is trimmed: the leading blanks hold the text at its column.
    EXPECT_EQ(lines[1].text, "  indented");
    EXPECT_EQ(lines[1].tn, "1");
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[2].tn, "2");
}

// A plain table has no group field at all, and a second load replaces the first one's lines: five
// old lines followed by two new ones leave two records, not seven.
TEST(ReportLines, PlainTablesCarryNoNumberAndReloadEmptiesFirst) {
    fixture::TempDir dir;
    auto t = make_rpt(dir, "wftable1");
    EXPECT_FALSE(t->hasField("tn"));
    DeviceFile d;
    for (int i = 0; i < 5; ++i)
        d.say(i, 0, "old " + std::to_string(i));
    load_report_lines(d, *t, load_rule_for("wftable1"));
    EXPECT_EQ(t->recCount(), 5);
    DeviceFile e;
    // Looks like a group title, yet under the plain rule it is stored as an ordinary line.
    e.say(0, 0, "Table 1. Budgets");
    e.say(1, 0, "new");
    load_report_lines(e, *t, LoadRule::Plain);
    EXPECT_EQ(column(*t, "rptline"), (Strings{"Table 1. Budgets", "new"}));
}

// Case does not matter, and the whole name does: table10 is numbered but table11 is plain, and
// "wftable2" is not taken for "table2".
TEST(ReportLines, LoadRuleByName) {
    EXPECT_EQ(load_rule_for("table1"), LoadRule::TableGroups);
    EXPECT_EQ(load_rule_for("TABLE10"), LoadRule::TableGroups);
    EXPECT_EQ(load_rule_for("table11"), LoadRule::Plain);
    EXPECT_EQ(load_rule_for("wftable2"), LoadRule::Plain);
    EXPECT_EQ(load_rule_for("apxprod"), LoadRule::Plain);
    EXPECT_EQ(load_rule_for("Ops_table"), LoadRule::BudgetGroups);
}

// One call does the whole hand-over: it creates the missing table, puts it in area 25, loads the
// lines, and clears both the device file and its copy in the work folder.
TEST(ReportLines, LoadDeviceFileOpensArea25AndEmptiesTheDeviceFile) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    WorkAreas wa;
    DeviceFile d;
    d.say(0, 0, "Table 1.A  x");
    d.say(1, 0, "y");
    // Leaves a copy of the lines on disk, so that the check below can show the load removing it.
    d.writeTempfile(dir.path());
    auto t = load_device_file(d, st, wa, "table2"); // file missing: created
    ASSERT_TRUE(t);
    EXPECT_EQ(wa.at(25), t);
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "tempfile.txt"));
    EXPECT_EQ(column(*t, "tn"), (Strings{"1", "1"}));
    auto lines = read_report_lines(*t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Table 1.A  x");
    EXPECT_TRUE(lines[0].pageStart);
    EXPECT_FALSE(lines[1].pageStart);
    EXPECT_EQ(lines[1].tn, "1");
}

TEST(ReportLines, OlderNumberedTableGetsItsNumberField) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    // A table4 with no "tn" field, although its lines are to be numbered. The load must add the
    // field before it stores a number.
    Table::create(dir / "table4.dbf", {{"rptline", 'C', 254, 0}});
    WorkAreas wa;
    DeviceFile d;
    d.say(0, 0, "Table 3.C  x");
    auto t = load_device_file(d, st, wa, "table4");
    ASSERT_TRUE(t->hasField("tn"));
    EXPECT_EQ(t->str(1, "tn"), "1");
}

TEST(ReportLines, NarrowOlderTableIsWidenedSoNoLineIsCut) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    Table::create(dir / "table1.dbf", {{"rptline", 'C', 80, 0}, {"tn", 'C', 5, 0}});
    WorkAreas wa;
    DeviceFile d;
    d.say(0, 0, "Table 1.J");
    d.say(1, 140, "9.99"); // ends at column 144
    auto t = load_device_file(d, st, wa, "table1");
    // The longest line sets the width: 140 blanks and the four characters of "9.99" make 144. At
    // the old width of 80 the figure would have been lost.
    EXPECT_EQ(t->field("rptline").width, 144);
    EXPECT_EQ(t->str(2, "rptline"), std::string(140, ' ') + "9.99");
}

TEST(ReportLines, TableWithoutPageMarkGetsOne) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    Table::create(dir / "apxprod.dbf", {{"rptline", 'C', 254, 0}});
    WorkAreas wa;
    DeviceFile d;
    d.say(0, 0, "a");
    d.say(0, 0, "b"); // same row, overlap: "a b"
    // Writing twice on row 0 does not begin a page, it only joins the texts. The break has to be
    // asked for, and the line after it must carry the page mark.
    d.newPage();
    d.say(0, 0, "c");
    auto t = load_device_file(d, st, wa, "apxprod");
    ASSERT_TRUE(t->hasField("pgstart"));
    auto lines = read_report_lines(*t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "a b");
    EXPECT_TRUE(lines[1].pageStart);
}

// Three loads into the same table: a first one, a larger one whose file calls are counted, and one
// that fails. After the failure the second load's lines must still be there, both in the open
// table and on disk.
TEST(ReportLines, LoadIsOneRewriteAndAFailedOneLeavesTheReportBefore) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    WorkAreas wa;
    DeviceFile d;
    budget_table(d, 1, "C");
    load_device_file(d, st, wa, "table4");
    const Strings before = column(*wa.at(area::reportlines), "rptline");
    ASSERT_EQ(before.size(), 7u);

    DeviceFile e;
    for (int b = 2; b <= 40; ++b)
        budget_table(e, b, "C");
    // The counters run on through the whole program, so only the difference from this snapshot
    // tells what one load did.
    const IoCounts calls = Table::ioCounts();
    load_device_file(e, st, wa, "table4");
    // Budgets 2 to 40 are 39 tables of seven lines, 273 records; the first load's seven are gone.
    EXPECT_EQ(wa.at(area::reportlines)->recCount(), 39 * 7);
    // The lines reach the file in one write, through a temporary file.
    EXPECT_EQ(Table::ioCounts().write - calls.write, 1u);
    EXPECT_EQ(Table::ioCounts().rename - calls.rename, 1u);
    const Strings loaded = column(*wa.at(area::reportlines), "rptline");

    DeviceFile f;
    budget_table(f, 41, "C");
    // The hook is shared by all tables, so it must be taken out again below or later writes in
    // this program would fail too.
    Table::writeFaultHook() = [](const fs::path&) { return ENOSPC; };
    try {
        load_device_file(f, st, wa, "table4");
        // Unlike FAIL, this does not leave the test, so the line that clears the hook still runs
        // when no exception came.
        ADD_FAILURE() << "the full disk went unreported";
    } catch (const DbfError& err) {
        // The error must name the table the user knows and not the temporary file behind it.
        EXPECT_EQ(err.file().filename(), "table4.dbf") << err.what();
    }
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(column(*wa.at(area::reportlines), "rptline"), loaded);
    // Closing first makes the next check open the file afresh, so it sees what is on disk and not
    // lines the open table still holds.
    wa.closeAll();
    EXPECT_EQ(column(*Table::open(dir / "table4.dbf"), "rptline"), loaded); // as the file holds it
    // Every entry must be a .dbf file, so a temporary left by the failed rewrite would show by its
    // other ending.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".dbf") << entry.path();
}

// The report-line table is rebuilt by every report, so its rewrite is not
// forced to the disk; a table of the data set still is.
TEST(ReportLines, ReportLineTableIsNotSyncedButDataTablesAre) {
    fixture::TempDir dir;
    AppState st;
    st.work_path = dir.path();
    WorkAreas wa;
    DeviceFile d;
    budget_table(d, 1, "C");
    load_device_file(d, st, wa, "table4");
    // The load before has emptied the device file, so it can be filled again for the load that is
    // measured.
    budget_table(d, 2, "C");
    const IoCounts before = Table::ioCounts();
    load_device_file(d, st, wa, "table4");
    EXPECT_EQ(Table::ioCounts().sync - before.sync, 0u);
    EXPECT_EQ(Table::ioCounts().rename - before.rename, 1u); // still through a temporary file

    auto data = Table::create(dir / "opinputs.dbf", {{"name", 'C', 10, 0}});
    const IoCounts mid = Table::ioCounts();
    // Record numbers start at 1, so the two records become "seed1" and "seed2". `texts` has one
    // entry for each field named in the first argument.
    data->replaceRecords({"name"}, 2,
                         [](int rec, Strings& texts) { texts[0] = "seed" + std::to_string(rec); });
    EXPECT_EQ(Table::ioCounts().sync - mid.sync, 1u);
    EXPECT_EQ(column(*data, "name"), (Strings{"seed1", "seed2"}));
}

// A report-line table that a power loss left short or unreadable holds
// nothing of the user's: the next report makes it again.
TEST(ReportLines, UnreadableReportLineTableIsMadeAgain) {
    // An empty file, one cut off after three bytes and 300 bytes that are no table at all. The
    // length is given for the second so that the string does not depend on a terminator.
    for (const std::string& junk : {std::string(), std::string("\x03\x7d\x01", 3), std::string(300, 'x')}) {
        fixture::TempDir dir;
        AppState st;
        st.work_path = dir.path();
        { std::ofstream(dir / "table4.dbf", std::ios::binary) << junk; }
        WorkAreas wa;
        DeviceFile d;
        budget_table(d, 3, "C");
        auto t = load_device_file(d, st, wa, "table4");
        ASSERT_TRUE(t);
        // Seven lines, all in group 1: the numbering starts afresh in the new table even though
        // the title says budget 3.
        EXPECT_EQ(column(*t, "tn"), Strings(7, "1"));
        wa.closeAll();
        // Read once more from the closed file, to show that the bad file was really replaced on
        // disk.
        const auto lines = read_report_lines(*Table::open(dir / "table4.dbf"));
        ASSERT_EQ(lines.size(), 7u) << junk.size();
        EXPECT_EQ(lines[0].text, "Table 3.C  Resource Use for Field Operations acre");
    }
}

// A line whose text does not matter, for tests that look only at page marks and group numbers.
// Note the order: the page mark comes first here but last in ReportLine.
ReportLine L(bool start = false, std::string tn = "") { return {"x", std::move(tn), start}; }

TEST(Pagination, FullPagesBreakByCount) {
    std::vector<ReportLine> v(10, L());
    v[0].pageStart = true;
    // The result holds the index of each page's first line. Ten lines at four to a page begin at
    // 0, 4 and 8, and the last page has just two.
    EXPECT_EQ(paginate(v, 4, false), (std::vector<int>{0, 4, 8}));
}

TEST(Pagination, PageStartsBeginPagesAndRestartTheCount) {
    std::vector<ReportLine> v(7, L());
    v[0].pageStart = v[2].pageStart = true;
    EXPECT_EQ(paginate(v, 3, false), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(paginate(v, 60, false), (std::vector<int>{0, 2}));
}

TEST(Pagination, ChangeOfTnBreaksOnlyWhenAsked) {
    std::vector<ReportLine> v{L(false, "0"), L(false, "1"), L(false, "1"), L(false, "2")};
    // The group number changes at index 1 and again at index 3. The equal numbers at 1 and 2 stay
    // together, and the first line opens one page only.
    EXPECT_EQ(paginate(v, 60, true), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(paginate(v, 60, false), (std::vector<int>{0}));
}

TEST(Pagination, EmptyAndDegenerate) {
    EXPECT_TRUE(paginate({}, 60, true).empty());
    std::vector<ReportLine> v(3, L());
    // A page length of zero must still move forward: every line gets a page of its own, as with a
    // length of one. No lines at all give no pages, not one empty page.
    EXPECT_EQ(paginate(v, 0, false), (std::vector<int>{0, 1, 2}));
}

// Several layouts print the same table: table10, table11 and table12 all read table10. list_ops
// does not break on the group number although its table holds one. Numbers outside the known range
// throw and do not fall back to some layout.
TEST(Layouts, NamesTheTablesTheyPrint) {
    struct C {
        const char* name;
        const char* table;
        bool tn;
    };
    for (C c : {C{"table1", "table1", true}, C{"table10", "table10", true}, C{"table11", "table10", true},
                C{"table12", "table10", true}, C{"table13", "table4", true}, C{"table14", "table6", true},
                C{"wftable3", "wftable3", false}, C{"apxodur", "apxodur", false},
                C{"durtab", "durtab", false}, C{"list_ops", "Ops_table", false}}) {
        auto l = layout_named(c.name);
        EXPECT_EQ(l.table, c.table) << c.name;
        EXPECT_EQ(l.breakOnTn, c.tn) << c.name;
    }
    EXPECT_THROW(layout_named("table15"), std::invalid_argument);
    EXPECT_THROW(layout_named("wftable5"), std::invalid_argument);
    EXPECT_THROW(layout_named("table0"), std::invalid_argument);
}

TEST(ReportText, TrailingBlanksGoEveryLineEndsWithLf) {
    std::vector<ReportLine> v{{"a  ", "", false}, {"", "", false}, {" b", "", false}};
    // Trailing blanks go but leading ones stay, and an empty line still gives its line end. No
    // lines at all give an empty text without even a line end.
    EXPECT_EQ(report_text(v), "a\n\n b\n");
    EXPECT_EQ(report_text({}), "");
    // Width is counted in characters after trimming: the accented letter takes two bytes in UTF-8
    // but one column, so the first line is 4 wide and not 5 or 8.
    EXPECT_EQ(widest_line({{"Caf\xC3\xA9   ", "", false}, {"abc", "", false}}), 4);
}

} // namespace
