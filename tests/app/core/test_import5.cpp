// Version 5.x import: older layouts built here with the store, each read by
// field name into the current layout with its fill-ins; a damaged file in
// the middle is reported and the rest imported.
#include "app/core/import5.h"

#include "app/core/startup.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/schema.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// Short builders for the layout tables below: character fields, numbers with optional decimals,
// and dates, which take eight columns for YYYYMMDD.
FieldDef C(const char* n, int w) { return {n, 'C', w, 0}; }
FieldDef N(const char* n, int w, int d = 0) { return {n, 'N', w, d}; }
FieldDef D(const char* n) { return {n, 'D', 8, 0}; }

using Row = std::map<std::string, std::string>;

// Writes one record per row, setting only the fields the row names and leaving the others blank.
// Values go in as text whatever the field type, so a date is given as "20240415". The open table
// is returned so that a caller can still mark rows deleted.
std::shared_ptr<Table> make(const fs::path& file, const std::vector<FieldDef>& fields,
                            const std::vector<Row>& rows) {
    auto t = Table::create(file, fields);
    for (const auto& row : rows) {
        int r = t->appendBlank();
        for (const auto& [f, v] : row)
            t->setStr(r, f, v);
    }
    return t;
}

// Takes its list by value, so the caller's fields stay as they are, and puts usage last, after the
// table's own fields.
std::vector<FieldDef> withUsage(std::vector<FieldDef> f) {
    f.push_back(N("usage", 10, 2));
    return f;
}

// The older layouts, as the version 5.x program wrote them.
const std::vector<FieldDef> oldTractors = withUsage(
    {C("name", 20), C("size", 8), C("purprice", 11), C("ftcode", 2), C("fcrate", 8), C("ltcode", 4),
     C("lmult", 8), C("svrate", 8), C("rmrate", 8), C("uselife", 8), C("annuse", 8), C("disptrac", 1)});
// Holds perfrate but no rateperf. The import has to work out the second from the first.
const std::vector<FieldDef> oldSelfpros = withUsage(
    {C("name", 20), C("size", 8), C("purprice", 11), C("perfrate", 8), C("ftcode", 2), C("fcrate", 8),
     C("ltcode", 4), C("lmult", 8), C("svrate", 8), C("rmrate", 8), C("uselife", 8), C("annuse", 8),
     C("dispself", 1)});
// Has perfrate like the self-propelled machines, and tracnum, which points at a tractor by record
// number.
const std::vector<FieldDef> oldImplmnts = withUsage(
    {C("name", 20), C("size", 8), C("purprice", 11), C("perfrate", 8), C("tracnum", 4), C("tmult", 8),
     C("fmult", 8), C("ltcode", 4), C("addlab", 8), C("svrate", 8), C("rmrate", 8), C("uselife", 8),
     C("annuse", 8), C("dispimp", 1)});
// Has neither a usage nor a comment field, so it is not passed through withUsage.
const std::vector<FieldDef> oldResidual = {C("name", 20),   C("calnum", 1),  C("costacre", 6),
                                           C("pincome", 6), C("pdirexp", 6), C("ptotexp", 6)};
// Knows its category by catnum alone. The category name is a later field that the import has to
// fill.
const std::vector<FieldDef> oldOpinputs = withUsage({C("name", 20), C("unit", 6), C("price", 8),
                                                     C("catnum", 4), C("costyld", 1), C("comment", 40),
                                                     C("dispopin", 1)});
// Has no entordur field, so the import must supply its value.
const std::vector<FieldDef> oldAbud = {C("budid", 4),    C("title1", 55), C("title2", 55), C("bcfm", 4),
                                       C("eim", 4),      C("ulm", 8),     C("budnum", 4),  C("acrebud", 10),
                                       C("budunit", 20), C("r1num", 4),   C("r2num", 4),   C("r3num", 4),
                                       C("r4num", 4)};
// An operation here has one implement field, bdopimpl, where the current layout numbers them. It
// also carries a single durable input in bdopodi and bdopodiq.
std::vector<FieldDef> oldBbud() {
    std::vector<FieldDef> f = {C("budid", 4),    D("bdopdate"),    C("bdoptimes", 8),
                               C("bdopimpl", 4), C("bdoptrac", 4), C("bdopself", 4)};
    // The names are put together at run time as strings, so the fields are written out in braces:
    // C takes only a plain character pointer. The loop gives bdop1oi to bdop6oi.
    for (int k = 1; k <= 6; ++k)
        f.push_back({"bdop" + std::to_string(k) + "oi", 'C', 4, 0});
    for (int k = 1; k <= 6; ++k)
        f.push_back({"bdop" + std::to_string(k) + "oiq", 'C', 8, 0});
    f.push_back(C("bdopodi", 4));
    f.push_back(C("bdopodiq", 8));
    return f;
}
// Six leading fields, eight dates and eight quantities make 22. The current layout has eight appl
// fields more.
std::vector<FieldDef> oldDbud() {
    std::vector<FieldDef> f = {C("budid", 4),     D("bdopdate"),      C("bdopodi", 4),
                               C("bdoptimes", 8), C("bdopbudus", 10), C("bdopbudvs", 10)};
    for (int k = 1; k <= 8; ++k)
        f.push_back({"bdopdate" + std::to_string(k), 'D', 8, 0});
    for (int k = 1; k <= 8; ++k)
        f.push_back({"bdopodiq" + std::to_string(k), 'C', 10, 0});
    return f;
}

// Replaces the whole file with 29 bytes of text, fewer than the 32 bytes a dBASE header starts
// with, so it cannot be read as a table.
void damage(const fs::path& file) {
    std::ofstream(file, std::ios::binary) << "this is a letter, not a table";
}

// Turns each field into text such as "size:C10", so that two layouts compare in one step and a
// mismatch prints readably. Decimals are not part of it.
std::vector<std::string> names(const std::vector<FieldDef>& f) {
    std::vector<std::string> v;
    for (const auto& d : f)
        v.push_back(d.name + ":" + d.type + std::to_string(d.width));
    return v;
}

class Import5 : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::start_under(st, tmp.path());
        // Collects what the import reports instead of stopping it. Both lists grow together, so
        // reasons[i] belongs to errors[i].
        errtrap1 = [this](const std::string& f, const std::string& why) {
            errors.push_back(f);
            reasons.push_back(why);
        };
    }
    fs::path inTree() const { return tmp / "home/tavo60/input_data"; }
    fs::path budTree() const { return tmp / "home/tavo60/bud_data"; }

    // An older input set: machine tables, residual and opinputs in their old
    // layouts, a damaged OPINCATS.DBF between them, a file that is no input
    // table, and no labor, durinv or opnames.
    fs::path oldInputSet(const std::string& name) {
        const fs::path f = inTree() / name;
        fs::create_directories(f);
        // Record 1 has an ltcode of 5 that the import must overrule, record 2 a size filling all
        // eight columns, and record 3 an ftcode that must be kept.
        auto tr = make(f / "TRACTORS.DBF", oldTractors,
                       {{{"name", "Tractor 130"}, {"size", "130 HP"}, {"ltcode", "5"}, {"purprice", "90000"}},
                        {{"name", "Old tractor"}, {"size", "12345678"}},
                        {{"name", "Small tractor"}, {"ftcode", "GA"}}});
        tr->setDeleted(2, true);
        // The three rows cover a perfrate of 0.5, a blank one and 0.25, which should give a
        // rateperf of 2.00, blank and 4.00.
        make(f / "SELFPROS.DBF", oldSelfpros,
             {{{"name", "Sprayer"}, {"perfrate", "0.5"}, {"ltcode", "3"}},
              {{"name", "Swather"}},
              {{"name", "Combine"}, {"perfrate", "0.25"}}});
        make(f / "IMPLMNTS.DBF", oldImplmnts,
             {{{"name", "Plow"}, {"perfrate", "0.3"}, {"tracnum", "1"}, {"ltcode", "2"}, {"addlab", "1"}}});
        // In name order this file comes after IMPLMNTS and before OPINPUTS, so good tables lie on
        // both sides of the failure.
        damage(f / "OPINCATS.DBF");
        // Its catnum points into the damaged category table, so the category name cannot be looked
        // up.
        make(f / "OPINPUTS.DBF", oldOpinputs, {{{"name", "Nitrogen"}, {"catnum", "1"}, {"price", "0.3"}}});
        make(f / "RESIDUAL.DBF", oldResidual, {{{"name", "Land"}, {"calnum", "1"}, {"costacre", "150"}}});
        make(f / "NOTES.DBF", {C("name", 20)}, {{{"name", "not an input table"}}});
        return f;
    }

    fixture::TempDir tmp;
    AppState st;
    // Filled through errtrap1 as the import goes along. A test that expects no trouble checks that
    // errors is empty.
    std::vector<std::string> errors, reasons;
    ImportErrorFn errtrap1;
};

} // namespace

// An empty table name means that the file is passed over. Case does not matter, but the whole name
// must match: TRACTOR.DBF lacks its last letter and new_abud.dbf has a prefix, so neither counts.
// ARCHIVE and C2 are second sources for abud and cbud.
TEST(Import5Rules, FilesAndTheirTables) {
    // clang-format off
    struct Case {
        SetKind kind;
        const char* file;
        const char* table;
    } cases[] = {
        {SetKind::Input, "TRACTORS.DBF", "tractors"}, {SetKind::Input, "tractors.dbf", "tractors"},
        {SetKind::Input, "Labor.Dbf", "labor"},       {SetKind::Input, "TRACTOR.DBF", ""},
        {SetKind::Input, "NOTES.DBF", ""},            {SetKind::Budget, "ARCHIVE.DBF", "abud"},
        {SetKind::Budget, "bbud.dbf", "bbud"},        {SetKind::Budget, "C2.DBF", "cbud"},
        {SetKind::Budget, "DBUD.DBF", "dbud"},        {SetKind::Budget, "ebud.dbf", "ebud"},
        {SetKind::Budget, "FBUD.DBF", ""},            {SetKind::Budget, "new_abud.dbf", ""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(import_table_for(c.kind, c.file), c.table) << c.file;
}

TEST(Import5Rules, RateperfIsTheReciprocalWithTwoDecimals) {
    EXPECT_EQ(import_rateperf(0.25), "4.00");
    EXPECT_EQ(import_rateperf(0.5), "2.00");
    // 1 / 0.3 is 3.333..., written with two decimals as 3.33.
    EXPECT_EQ(import_rateperf(0.3), "3.33");
    // 1 / 0.00001 is 100000.00, nine characters, so the last zero is dropped to fit the field.
    EXPECT_EQ(import_rateperf(0.00001), "100000.0"); // cut to eight characters
    // Zero and negative rates have no usable reciprocal. They give a blank, and nothing is divided
    // by zero.
    EXPECT_EQ(import_rateperf(0), "");
    EXPECT_EQ(import_rateperf(-1), "");
}

TEST_F(Import5, ListsDbfFilesOfTheOldFolderInNameOrder) {
    const fs::path f = inTree() / "old";
    // A folder with a table's extension must not be listed as a file.
    fs::create_directories(f / "SUB.DBF");
    for (auto n : {"b.dbf", "A.DBF", "c.txt", "C.Dbf"})
        std::ofstream(f / n) << "x";
    // The order ignores case. By plain byte values C.Dbf would come before b.dbf.
    EXPECT_EQ(import_files(f), (std::vector<std::string>{"A.DBF", "b.dbf", "C.Dbf"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(import_files(inTree() / "nosuch").empty());
    import_begin(st, SetKind::Budget);
    EXPECT_EQ(st.import_path, budTree().string());
}

TEST_F(Import5, OlderInputSetWithADamagedFileInTheMiddle) {
    oldInputSet("old5");
    // A copy of the state from before the import, compared at the end to show that importing does
    // not switch the open set.
    const AppState before = st;
    ImportResult r = import_set(st, SetKind::Input, "old5", "new6", errtrap1);

    // The damaged file is reported by its name in capitals, and only it.
    ASSERT_EQ(errors, (std::vector<std::string>{"OPINCATS.DBF"}));
    EXPECT_FALSE(reasons[0].empty());
    // Of the seven files in the old set, NOTES.DBF is passed over and OPINCATS.DBF is damaged,
    // which leaves five.
    EXPECT_EQ(r.added.size(), 5u);

    const fs::path n = inTree() / "new6";
    EXPECT_EQ(r.folder, n);
    // Every table of the new set in the current layout.
    for (const auto& s : input_schemas()) {
        auto t = Table::open(n / (s.name + ".dbf"));
        EXPECT_EQ(names(t->fields()), names(s.fields)) << s.name;
    }

    auto tr = Table::open(n / "tractors.dbf");
    ASSERT_EQ(tr->recCount(), 3);
    EXPECT_TRUE(tr->deleted(2)); // carried with its mark: record numbers hold
    for (int r = 1; r <= 3; ++r) {
        // These values are set in every row, whatever the old table held: record 1 came with
        // ltcode 5 and must now read 1.
        EXPECT_EQ(tr->num(r, "torpu"), 1);
        EXPECT_EQ(tr->num(r, "oorl"), 1);
        EXPECT_EQ(tr->str(r, "ltcode"), "1");
        EXPECT_EQ(tr->str(r, "leaseamt"), "");
        EXPECT_EQ(tr->str(r, "comment"), "");
    }
    EXPECT_EQ(tr->str(1, "size"), "130 HP");
    EXPECT_EQ(tr->str(2, "size"), "12345678");
    EXPECT_EQ(tr->str(1, "purprice"), "90000");
    EXPECT_EQ(tr->str(3, "ftcode"), "GA");

    auto sp = Table::open(n / "selfpros.dbf");
    ASSERT_EQ(sp->recCount(), 3);
    EXPECT_EQ(sp->str(1, "rateperf"), "2.00");
    EXPECT_EQ(sp->str(2, "rateperf"), "");
    EXPECT_EQ(sp->str(3, "rateperf"), "4.00");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(sp->str(r, "ltcode"), "1");
        EXPECT_EQ(sp->num(r, "oorl"), 1);
        // Reads the field's stored text, so a zero has to have been written and not merely left
        // blank.
        EXPECT_EQ(sp->raw(r, "ut"), "0");
    }

    auto im = Table::open(n / "implmnts.dbf");
    ASSERT_EQ(im->recCount(), 1);
    // Implements get ltcode 0, unlike the 1 given to tractors and self-propelled machines. The old
    // value here was 2.
    EXPECT_EQ(im->str(1, "ltcode"), "0");
    EXPECT_EQ(im->str(1, "rateperf"), "3.33");
    // The tractor number is copied as it stands. It still fits because tractors keep their record
    // numbers, deleted rows included.
    EXPECT_EQ(im->str(1, "tracnum"), "1");
    EXPECT_EQ(im->str(1, "addlab"), "1");
    EXPECT_EQ(im->raw(1, "ut"), "0");

    auto oi = Table::open(n / "opinputs.dbf");
    ASSERT_EQ(oi->recCount(), 1);
    EXPECT_EQ(oi->str(1, "category"), ""); // its category file was damaged: no name to copy
    EXPECT_EQ(oi->str(1, "catnum"), "1");

    auto rs = Table::open(n / "residual.dbf");
    ASSERT_EQ(rs->recCount(), 1);
    EXPECT_EQ(rs->str(1, "costacre"), "150");
    EXPECT_EQ(rs->str(1, "comment"), "");

    // The damaged file's table and the tables the old set lacks are their
    // templates alone.
    for (auto t : {"opincats", "labor", "durinv", "opnames", "param", "products"})
        EXPECT_EQ(Table::open(n / (std::string(t) + ".dbf"))->recCount(), 0) << t;

    // Nothing else was written: no work file, the old set as it was, the
    // application state unchanged.
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(n))
        files.push_back(e.path().filename().string());
    // Eleven is the five imported tables plus the six checked just above as bare templates, so any
    // leftover work file would raise the count.
    EXPECT_EQ(files.size(), 11u);
    EXPECT_TRUE(fs::exists(inTree() / "old5/TRACTORS.DBF"));
    EXPECT_EQ(st.input_sub_dir, before.input_sub_dir);
    EXPECT_EQ(st.input_set_name, before.input_set_name);
}

TEST_F(Import5, OlderBudgetSetSortedAndFilledWithADamagedFileInTheMiddle) {
    const fs::path o = budTree() / "old5";
    fs::create_directories(o);
    // Written in the order 3, 1, 2 so that the result can only be right if the import sorts by
    // budid. The keys are set right-aligned in four columns.
    make(o / "ABUD.DBF", oldAbud,
         {{{"budid", "   3"}, {"title1", "Three"}},
          {{"budid", "   1"}, {"title1", "One"}},
          {{"budid", "   2"}, {"title1", "Two"}}});
    // A second source for abud. Its row must end up in the same table as those of ABUD.DBF, giving
    // four records.
    make(o / "ARCHIVE.DBF", oldAbud, {{{"budid", "   4"}, {"title1", "Archived"}}});
    // clang-format off
    auto bb = make(o / "BBUD.DBF", oldBbud(),
                   {{{"budid", "   1"}, {"bdopdate", "20240415"}, {"bdopimpl", "2"}, {"bdoptrac", "1"},
                     {"bdop1oi", "3"}, {"bdop1oiq", "1.5"}, {"bdopodi", "1"}, {"bdopodiq", "4"}},
                    {{"budid", "   2"}, {"bdopimpl", "1"}}});
    // clang-format on
    bb->setDeleted(2, true);
    damage(o / "CBUD.DBF");
    // The one durable row that should arrive. The operation above has a durable of its own, which
    // must not turn into a second row.
    make(o / "DBUD.DBF", oldDbud(), {{{"budid", "   1"}, {"bdopodi", "2"}, {"bdopodiq1", "10"}}});
    make(o / "EBUD.DBF", schema_of("ebud").fields, {{{"budid", "   1"}, {"bdodbudid", "   2"}}});

    import_set(st, SetKind::Budget, "old5", "new6", errtrap1);
    EXPECT_EQ(errors, (std::vector<std::string>{"CBUD.DBF"}));

    const fs::path n = budTree() / "new6";
    for (const auto& s : budget_schemas())
        EXPECT_EQ(names(Table::open(n / (s.name + ".dbf"))->fields()), names(s.fields)) << s.name;

    auto ab = Table::open(n / "abud.dbf");
    ASSERT_EQ(ab->recCount(), 4);
    const char* titles[] = {"One", "Two", "Three", "Archived"};
    for (int r = 1; r <= 4; ++r) {
        // Compares the stored bytes, leading blanks included, because budgets are linked by this
        // exact key.
        EXPECT_EQ(ab->raw(r, "budid"), *budkey(r));
        EXPECT_EQ(ab->str(r, "title1"), titles[r - 1]);
        EXPECT_EQ(ab->num(r, "entordur"), 1);
    }

    auto b = Table::open(n / "bbud.dbf");
    ASSERT_EQ(b->recCount(), 1); // the row marked deleted stays behind
    // The single old implement goes into the first numbered field, and bdopimpl2 stays blank.
    EXPECT_EQ(b->str(1, "bdopimpl1"), "2");
    EXPECT_EQ(b->str(1, "bdoptrac"), "1");
    EXPECT_EQ(b->str(1, "bdop1oi"), "3");
    EXPECT_EQ(b->str(1, "bdop1oiq"), "1.5");
    EXPECT_EQ(b->date(1, "bdopdate"), (Date{2024, 4, 15}));
    for (auto f : {"bdopimpl2", "bdopname", "bdsplabor", "bdsplabiq"})
        EXPECT_EQ(b->str(1, f), "") << f;

    auto d = Table::open(n / "dbud.dbf");
    ASSERT_EQ(d->recCount(), 1); // the operation's single durable is not carried here
    EXPECT_EQ(d->str(1, "bdopodi"), "2");
    EXPECT_EQ(d->str(1, "bdopodiq1"), "10");
    EXPECT_EQ(d->str(1, "appl1"), "");

    EXPECT_EQ(Table::open(n / "cbud.dbf")->recCount(), 0);
    // The linked budget's key must keep its leading blanks to match a budid.
    EXPECT_EQ(Table::open(n / "ebud.dbf")->raw(1, "bdodbudid"), "   2"); // links kept
}

TEST_F(Import5, NoOldSetGivesTheTemplatesAlone) {
    import_set(st, SetKind::Budget, "", "empty", errtrap1);
    EXPECT_TRUE(errors.empty());
    for (auto t : {"abud", "bbud", "cbud", "dbud", "ebud"})
        EXPECT_EQ(Table::open(budTree() / "empty" / (std::string(t) + ".dbf"))->recCount(), 0);
}

TEST_F(Import5, ASetConvertedInPlaceReadsItsOldTablesFirst) {
    const fs::path o = oldInputSet("farm");
    std::ofstream(o / "readme.txt") << "keep";
    // Source and target are the same folder, so the old tables have to be read before any of them
    // is replaced.
    import_set(st, SetKind::Input, "farm", "farm", errtrap1);
    EXPECT_EQ(errors, (std::vector<std::string>{"OPINCATS.DBF"}));
    // The old file of that name in capitals is the one replaced.
    auto tr = Table::open(o / "tractors.dbf");
    // Asked for in small letters, the table is found under its old name in capitals. A second file
    // beside it would leave two tables of one name.
    EXPECT_EQ(tr->file().filename(), "TRACTORS.DBF");
    EXPECT_EQ(tr->recCount(), 3);
    // The width shows that the file now holds the converted table and not the old one, whose size
    // was eight wide.
    EXPECT_EQ(tr->field("size").width, 10);
    EXPECT_EQ(Table::open(o / "selfpros.dbf")->str(1, "rateperf"), "2.00");
    // Files that are no part of the set stay in the folder, and tables the old set lacked, such as
    // labor, are added.
    EXPECT_TRUE(fs::exists(o / "readme.txt"));
    EXPECT_TRUE(fs::exists(o / "labor.dbf"));
}

TEST_F(Import5, AMissingTemplateWritesNothing) {
    oldInputSet("old5");
    // The old set has no param table of its own, so this template is needed for the new set to be
    // complete.
    fs::remove(tmp / "home/tavo60/base_files/blank_param.dbf");
    EXPECT_THROW(import_set(st, SetKind::Input, "old5", "new6", errtrap1), DbfError);
    EXPECT_FALSE(fs::exists(inTree() / "new6"));

    // Over an existing set: its tables stay as they were.
    const fs::path ex = inTree() / "ex";
    fs::create_directories(ex);
    make(ex / "tractors.dbf", schema_of("tractors").fields, {{{"name", "Mine"}}});
    EXPECT_THROW(import_set(st, SetKind::Input, "old5", "ex", errtrap1), DbfError);
    EXPECT_EQ(Table::open(ex / "tractors.dbf")->str(1, "name"), "Mine");
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(ex))
        files.push_back(e.path().filename().string());
    // Neither a new table nor a work file may be left beside the one that was there.
    EXPECT_EQ(files, (std::vector<std::string>{"tractors.dbf"}));
}

TEST_F(Import5, AMemoFootnoteIsLeftBlankAndSaidSo) {
    const fs::path o = inTree() / "memo";
    fs::create_directories(o);
    {
        // The inner block closes the table before its bytes are changed below. The comment is ten
        // characters wide and holds a right-aligned number, the form in which a dBASE memo field
        // keeps its block number.
        auto p = make(o / "PARAM.DBF", {C("diefuel", 8), C("gas", 8), C("stint", 8), C("comment", 10)},
                      {{{"diefuel", "3.25"}, {"stint", "8"}, {"comment", "        12"}}});
    }
    // Make the last field a memo field, as the older program wrote it: its
    // type byte in the fourth field descriptor.
    {
        std::fstream f(o / "PARAM.DBF", std::ios::in | std::ios::out | std::ios::binary);
        // The file header takes 32 bytes and each field descriptor 32 more, with the type at byte
        // 11 of a descriptor. Skipping three gives 32 + 96 + 11 = 139.
        f.seekp(32 + 3 * 32 + 11);
        f.put('M');
    }
    import_set(st, SetKind::Input, "memo", "new6", errtrap1);
    ASSERT_EQ(errors, (std::vector<std::string>{"PARAM.DBF"}));
    // The report names the field that was lost, since the rest of the table is imported.
    EXPECT_NE(reasons[0].find("comment"), std::string::npos) << reasons[0];
    auto p = Table::open(inTree() / "new6/param.dbf");
    // The row itself still arrives with its other values. Only the memo text is missing.
    ASSERT_EQ(p->recCount(), 1);
    EXPECT_EQ(p->str(1, "diefuel"), "3.25");
    EXPECT_EQ(p->str(1, "stint"), "8");
    EXPECT_EQ(p->str(1, "comment"), "");
}

TEST_F(Import5, ACurrentSetIsConvertedAsIfItWereOlder) {
    fixture::write_sample_input_set(inTree() / "cur");
    fixture::write_sample_budget_set(budTree() / "cur");
    import_set(st, SetKind::Input, "cur", "conv", errtrap1);
    import_set(st, SetKind::Budget, "cur", "conv", errtrap1);
    EXPECT_TRUE(errors.empty());

    const fs::path in = inTree() / "conv";
    auto tr = Table::open(in / "tractors.dbf");
    // The tractor fill-ins are applied without looking at the layout, so a table already in the
    // current one loses its own torpu and oorl values.
    ASSERT_EQ(tr->recCount(), 3);
    EXPECT_EQ(tr->str(3, "name"), "Combine");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(tr->num(r, "torpu"), 1) << r; // the harvester becomes a tractor
        EXPECT_EQ(tr->num(r, "oorl"), 1) << r;  // the leased tractor an owned one
    }
    auto sp = Table::open(in / "selfpros.dbf");
    EXPECT_EQ(sp->str(1, "ltcode"), "1");
    EXPECT_EQ(sp->num(2, "oorl"), 1);
    EXPECT_EQ(sp->str(2, "rateperf"), "4.00"); // perfrate 0.25
    EXPECT_EQ(Table::open(in / "implmnts.dbf")->str(2, "ltcode"), "0");
    // Every input row keeps its record number, deleted ones included.
    auto labor = Table::open(in / "labor.dbf");
    ASSERT_EQ(labor->recCount(), 3);
    EXPECT_TRUE(labor->deleted(2));
    EXPECT_EQ(labor->str(3, "name"), "Family labor");
    EXPECT_EQ(Table::open(in / "opinputs.dbf")->recCount(), 6);

    auto ab = Table::open(budTree() / "conv/abud.dbf");
    ASSERT_EQ(ab->recCount(), 3);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(ab->num(r, "entordur"), 1) << r; // durable budgets become enterprise budgets
    auto eb = Table::open(budTree() / "conv/ebud.dbf");
    auto ebOld = Table::open(budTree() / "cur/ebud.dbf");
    ASSERT_EQ(eb->recCount(), ebOld->recCount());
    // The expected links are read from the source set, so the check holds whatever keys the sample
    // contains.
    for (int r = 1; r <= eb->recCount(); ++r)
        EXPECT_EQ(eb->raw(r, "bdodbudid"), ebOld->raw(r, "bdodbudid"));
}

TEST_F(Import5, OperatingInputsGetTheNameCopyOfTheirCategory) {
    const fs::path f = inTree() / "cats5";
    fs::create_directories(f);
    // The position of a name is its category number: Fertilizer is 1 and Seed is 2.
    make(f / "OPINCATS.DBF", {C("name", 20)}, {{{"name", "Fertilizer"}}, {{"name", "Seed"}}});
    auto oi = make(f / "OPINPUTS.DBF", oldOpinputs,
                   {{{"name", "Corn seed"}, {"catnum", "2"}},
                    {{"name", "Nitrogen"}, {"catnum", "1"}},
                    {{"name", "Lost"}, {"catnum", "9"}},
                    {{"name", "None"}},
                    {{"name", "Old potash"}, {"catnum", "1"}}});
    // A row marked deleted still gets its category name and keeps its mark, as the checks on
    // record 5 show.
    oi->setDeleted(5, true);
    import_set(st, SetKind::Input, "cats5", "cats6", errtrap1);
    EXPECT_TRUE(errors.empty());
    auto in = Table::open(inTree() / "cats6/opinputs.dbf");
    ASSERT_EQ(in->recCount(), 5);
    EXPECT_EQ(in->str(1, "category"), "Seed");
    EXPECT_EQ(in->str(2, "category"), "Fertilizer");
    EXPECT_EQ(in->str(3, "category"), ""); // past the last category
    EXPECT_EQ(in->str(4, "category"), ""); // no category
    EXPECT_EQ(in->str(5, "category"), "Fertilizer");
    EXPECT_TRUE(in->deleted(5));
    EXPECT_EQ(in->str(1, "catnum"), "2");
}

TEST_F(Import5, AFailedSecondRenameLeavesTheSetAsItWas) {
    oldInputSet("old5");
    const fs::path ex = inTree() / "ex";
    fs::create_directories(ex);
    make(ex / "tractors.dbf", schema_of("tractors").fields, {{{"name", "Mine"}}});
    make(ex / "selfpros.dbf", schema_of("selfpros").fields, {{{"name", "Mine too"}}});
    // The bytes are taken before the import, so the later comparison covers header and records
    // alike.
    const std::string tractors = fixture::read_file(ex / "tractors.dbf"),
                      selfpros = fixture::read_file(ex / "selfpros.dbf");
    int calls = 0;
    // The hook is asked before each rename: 0 lets it go ahead and an error number makes it fail.
    // Failing the second means that one table has already been replaced and has to be put back.
    replace_rename_hook() = [&calls](const fs::path&, const fs::path&) { return ++calls == 2 ? ENOSPC : 0; };
    EXPECT_THROW(import_set(st, SetKind::Input, "old5", "ex", errtrap1), DbfError);
    // No further rename is asked for after the failure, and putting the first table back does not
    // go through the hook.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fixture::read_file(ex / "tractors.dbf"), tractors);
    EXPECT_EQ(fixture::read_file(ex / "selfpros.dbf"), selfpros);
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(ex))
        files.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"selfpros.dbf", "tractors.dbf"}));
    // Counting from zero again makes the second rename fail once more, this time for a set that
    // did not exist. Its folder must then be gone altogether.
    calls = 0;
    EXPECT_THROW(import_set(st, SetKind::Input, "old5", "new6", errtrap1), DbfError);
    EXPECT_FALSE(fs::exists(inTree() / "new6"));
    // The hook outlives this test and refers to the local counter, so it is cleared before calls
    // goes out of scope.
    replace_rename_hook() = nullptr;
}
