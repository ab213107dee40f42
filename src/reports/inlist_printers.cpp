/*
 * Prints the input lists of the farm data, one list of parameters and ten lists of records, each
 * as a report table of its own. build_input_lists() learns from the selection table which lists
 * are wanted and under which order numbers, then prntinputsout() walks the fixed build order, lets
 * each wanted printer fill a fresh DeviceFile and loads that into the list's table. The record
 * lists share record_list(), which draws the frame and hands each record to a callback that writes
 * it and returns the next row. Fields go onto a row from left to right, because DeviceFile shifts
 * a write that begins inside text already there.
 */
#include "reports/inlist_printers.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "reports/reportlines.h"
#include "reports/textcols.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace tavo {

namespace {

// An area without a table ends in a DbfError here, so the printers use the result without testing
// it. `name` serves the message alone; whether the table in the area is really that one is not
// checked.
const Table& need(const WorkAreas& wa, int n, const char* name) {
    auto t = wa.at(n);
    if (!t)
        throw DbfError(std::string(name) + ".dbf", "is not open for the input lists");
    return *t;
}

// Records of the table in area `n`, in the order in force there (rows marked
// deleted left out).
std::vector<int> rows_of(const WorkAreas& wa, int n, const Table& t) {
    if (auto o = wa.order(n))
        return o->recs();
    return t.scan();
}

// A value as stored: leading blanks kept. Trailing blanks are not written,
// so they never push the next column along; they would print as nothing.
std::string stored(const Table& t, int rec, const char* field) { return rtrim(t.raw(rec, field)); }
// Cuts both ends, so the value starts exactly at its column, where stored() would leave an indent
// visible.
std::string trimmed(const Table& t, int rec, const char* field) { return trim(t.raw(rec, field)); }

// Right-aligned in four places, under the NUM heading: record 7 gives three blanks and a 7. A
// fifth digit still leaves column 5 blank before the name at column 6.
std::string recno4(int rec) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", rec);
    return buf;
}

// `w` must not be negative: the cast would turn it into an enormous length.
std::string rule(int w) { return std::string(static_cast<std::size_t>(w), '_'); }

std::string title(int n, const char* name) { return "Table " + std::to_string(n) + ".  " + name; }

// The frame of a record list: title, rule, headings, rule, blank row.
// Returns the row of the first record line.
int frame(DeviceFile& dev, int n, const char* name, int w, std::initializer_list<const char*> heads) {
    // With two headings the title is on row 0, the rule on 1, the headings on 2 and 3 and the
    // second rule on 4, so the first record goes to row 6. Three headings make that row 7.
    int x = 0;
    dev.say(x++, 0, title(n, name));
    dev.say(x++, 0, rule(w));
    for (const char* h : heads)
        dev.say(x++, 0, h);
    dev.say(x++, 0, rule(w));
    // The blank row is skipped, not written: DeviceFile creates it as an empty line once something
    // is written below it.
    return x + 1; // one blank row
}

struct Col {
    int col;
    const char* field;
};

// One record line of plain texts at their columns.
void texts(DeviceFile& dev, int x, const Table& t, int rec, std::initializer_list<Col> cols, bool trim_them) {
    // Columns must be given in ascending order. A value too long for its place pushes the next one
    // along instead of being cut: a name of 25 characters at column 6 ends in column 30, so a unit
    // meant for column 28 starts at 32, one blank after it.
    for (const Col& c : cols)
        dev.say(x, c.col, trim_them ? trimmed(t, rec, c.field) : stored(t, rec, c.field));
}

// A numeric field printed through a picture: N fields by their value,
// numeric text by its leading number.
double value(const Table& t, int rec, const char* field) {
    // The field's declared type decides, so a printer can use the same call whether the table
    // keeps the figure as a number or as text.
    const FieldDef& f = t.field(field);
    if (f.type == 'N' || f.type == 'F')
        return t.num(rec, field);
    return numval(t.raw(rec, field));
}

const InputList& list_at_row(int row) { return input_list_of_row(row); }

// Shared walk of the ten record lists.
template <typename LineFn>
void record_list(DeviceFile& dev, const WorkAreas& wa, int order, int row, int n_area, const char* tname,
                 std::initializer_list<const char*> heads, LineFn line) {
    // An order number of 0 or less means the list is not wanted. This is tested before need(), so
    // an unwanted list does not require its table to be open.
    if (order <= 0)
        return;
    // `row` must be the list's own row in input_list_build_order(): the title and the width of the
    // rules come from that entry, while the table and headings come from the caller.
    const InputList& l = list_at_row(row);
    const Table& t = need(wa, n_area, tname);
    int x = frame(dev, order, l.name, l.width, heads);
    // `line` returns the next free row instead of the loop adding one, so a record may take more
    // than one row, as under a group line in popin().
    for (int rec : rows_of(wa, n_area, t)) {
        x = line(t, rec, x);
    }
    // The closing rule comes right below the last record. A table without records still gets its
    // frame, with this rule in the place of the first record.
    dev.say(x, 0, rule(l.width));
}

} // namespace

// The sequence here is the order of building, which differs from the row numbers: the first member
// is the row that selects the list and that its printer passes to record_list(). A change to
// either number must be made in both places. The array is made once and lives as long as the
// program, so references to its entries stay valid.
const std::array<InputList, 11>& input_list_build_order() {
    static const std::array<InputList, 11> v = {{
        {1, "paramtab", "Parameters", 78, &ppara},
        {4, "selftab", "Self-Propelled Machines", 146, &pself},
        {3, "tractab", "Tractors/Harvesters", 103, &ptrac},
        {5, "impltab", "Implements", 121, &pimpl},
        {9, "opintab", "Operating Inputs", 100, &popin},
        {6, "durtab", "Single Durable Inputs", 120, &podur},
        {8, "cattab", "Operating Input Categories", 37, &pocat},
        {11, "prodtab", "Products", 130, &pprod},
        {2, "labortab", "Labor Inputs", 70, &plabor},
        {7, "opnamestab", "Operation Names", 37, &popnames},
        {10, "residtab", "Residual Items", 78, &presid},
    }};
    return v;
}

// Looks the entry up by its row number, not by its place in the array: row 2 is the ninth entry. A
// number that no entry has, such as 12, throws.
const InputList& input_list_of_row(int row) {
    for (const auto& l : input_list_build_order())
        if (l.row == row)
            return l;
    throw std::out_of_range("no input list of row " + std::to_string(row));
}

// --- Parameters ---------------------------------------------------------------

void ppara(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    if (t.tabparam <= 0)
        return;
    const Table& p = need(wa, area::param, "param");
    // An empty table gives 0, and `text` then yields empty text without reading a record, so the
    // list is still printed with all its labels.
    const int rec = p.recCount() >= 1 ? 1 : 0; // readers use record 1
    auto text = [&](const char* f) { return rec ? p.raw(rec, f) : std::string(); };
    // Must agree with the width given for this list in input_list_build_order(), since this
    // printer draws its own frame and does not look the entry up.
    constexpr int w = 78;
    dev.say(0, 0, title(t.tabparam, "Parameters"));
    dev.say(1, 0, rule(w));
    struct Line {
        const char* label;
        const char* field;
    };
    // Each label is 42 characters long, filling columns 0 to 41, so column 42 stays blank before
    // the value at 43. A new label should keep that length.
    static const Line nums[] = {
        {"Diesel Fuel (DI) Price . . . . . .($/gal):", "diefuel"},
        {"Electricity (EL) Price . . . . . .($/kWh):", "elec"},
        {"Gasoline (GA) Price. . . . . . . .($/gal):", "gas"},
        {"LP Gas (LP) Price. . . . . . . . .($/gal):", "lpgas"},
        {"Natural Gas (NG) Price . . . . . .($/Mcf):", "natgas"},
        {"Short-term Interest Rate . . . . . . .(%):", "stint"},
        {"Intermediate-term Interest Rate. . . .(%):", "itint"},
    };
    // Row 2 stays blank. The seven figures take rows 3 to 9, the title comment row 10, the caption
    // of the footnote row 11, and the footnote starts on row 12.
    int x = 3;
    for (const Line& l : nums) {
        dev.say(x, 0, l.label);
        dev.sayNum(x, 43, numval(text(l.field)), "########.##");
        ++x;
    }
    dev.say(x, 0, "Comment at End of Table Titles . . . . . :");
    dev.say(x, 43, rtrim(text("location")));
    ++x;
    dev.say(x++, 0, "Comment at End of Tables:");
    // The footnote is edited in a multi-line box and may be far wider than
    // the list: each of its lines is printed on a row of its own, wrapped at
    // blanks to stay within the rule, so nothing of it is lost or run
    // together.
    const auto rows = wrap_text(rtrim(text("comment")), w - 2);
    // Without a footnote one row is left blank under its caption, so the closing rule lands on row
    // 13 rather than directly below the caption.
    if (rows.empty())
        ++x;
    // The rows begin at column 2 and were wrapped to 76 characters, so they end at column 77 at
    // the latest, the last column of the rule.
    for (const auto& r : rows)
        dev.say(x++, 2, r);
    dev.say(x, 0, rule(w));
}

// Splits the text at its line ends, then cuts each line into rows of at most `width` characters.
// It works on code points rather than bytes, so an accented letter counts as one, as in the
// columns of DeviceFile, and no character is cut in two.
std::vector<std::string> wrap_text(std::string_view text, int width) {
    // With a width of 0 the loop below would remove nothing from a long line and never end.
    if (width < 1)
        width = 1;
    std::vector<std::u32string> paras;
    std::u32string cur;
    const std::u32string all = to_u32(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const char32_t c = all[i];
        if (c == U'\r' || c == U'\n') {
            // A CR LF pair is one line end; a CR or an LF alone is one too.
            if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n')
                ++i;
            paras.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last line has no line end to close it. When the text does end with one, this adds an
    // empty line, which is dropped at the end.
    paras.push_back(cur);
    std::vector<std::string> out;
    const std::size_t w = static_cast<std::size_t>(width);
    for (auto& p : paras) {
        // Blanks at the end of a line must not count towards its length, or they could force a
        // break with nothing to print after it.
        while (!p.empty() && p.back() == U' ')
            p.pop_back();
        while (p.size() > w) {
            // Break at the last blank that keeps the row within the width.
            std::size_t cut = p.rfind(U' ', w);
            std::size_t next;
            // No blank to break at, or just one at the very start: the word is cut at the width
            // and no character is skipped. At width 5, "abcdefgh" becomes "abcde" and "fgh".
            if (cut == std::u32string::npos || cut == 0) {
                cut = w;
                next = w;
            } else {
                // The blank itself is dropped. The search includes position w, so a word that
                // fills the row exactly stays whole: at width 5, "hello world" breaks at position
                // 5 into "hello" and "world".
                next = cut + 1;
            }
            std::u32string head = p.substr(0, cut);
            while (!head.empty() && head.back() == U' ')
                head.pop_back();
            out.push_back(to_utf8(head));
            p.erase(0, next);
            // A continued row starts at the left edge even when several blanks stood at the break;
            // the indent of the line's first row is not touched here.
            while (!p.empty() && p.front() == U' ')
                p.erase(0, 1);
        }
        // An empty line gives an empty row, which keeps the spacing between paragraphs.
        out.push_back(to_utf8(p));
    }
    // Text without content thus returns no rows at all, which is what ppara() tests for.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// --- record lists ---------------------------------------------------------------

void plabor(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    record_list(dev, wa, t.tablabor, 2, area::labor, "labor",
                {"RECORD ", " NUM  ITEM NAME             UNIT        PRICE     COMMENT"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}, {28, "unit"}}, false);
                    // The price is written between the two calls of texts() to keep the row
                    // filling from left to right.
                    dev.sayNum(x, 35, value(tb, rec, "price"), "#######.##");
                    texts(dev, x, tb, rec, {{50, "comment"}}, false);
                    return x + 1;
                });
}

void ptrac(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // clang-format off
    record_list(dev, wa, t.tabtrac, 3, area::tractors, "tractors",
                {"RECORD                                FUEL FUEL    LAB  LAB  PUR    R&M  ANN  SALV USE  LEASE  R&M  ANN",
                 " NUM  ITEM NAME            SIZE       TYPE USE     TYPE MULT PRICE  RATE USE  RATE LIFE AMOUNT RATE USE"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    // The figures are printed as the text stored in the table, left-aligned at
                    // their columns, without a picture: their decimals appear as they were
                    // entered.
                    texts(dev, x, tb, rec,
                          {{6, "name"}, {27, "size"}, {38, "ftcode"}, {43, "fcrate"},
                           {51, "ltcode"}, {56, "lmult"}, {61, "purprice"}, {68, "rmrate"},
                           {73, "annuse"}, {78, "svrate"}, {83, "uselife"}, {88, "leaseamt"},
                           {95, "lrmrate"}, {100, "leasetime"}},
                          true);
                    return x + 1;
                });
    // clang-format on
}

void pself(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // clang-format off
    record_list(dev, wa, t.tabself, 4, area::selfpros, "selfpros",
                {"RECORD                                HR/     AC/                      FUEL FUEL    LAB  LAB  ALAB ALAB PUR    R&M  ANN  SALV USE  LEASE  R&M  ANN",
                 " NUM  ITEM NAME            SIZE       AC      HR       WIDTH SPEED EFF TYPE USE     TYPE MULT TYPE QUAN PRICE  RATE USE  RATE LIFE AMOUNT RATE USE"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}, {27, "size"}, {38, "perfrate"}, {46, "rateperf"}},
                          true);
                    // These three go through pictures and are right-aligned, unlike the stored
                    // text around them. Each ends one column before the next begins: 55 to 59, 61
                    // to 65, 67 to 69, then the text at 71.
                    dev.sayNum(x, 55, value(tb, rec, "width"), "###.#");
                    dev.sayNum(x, 61, value(tb, rec, "speed"), "###.#");
                    dev.sayNum(x, 67, value(tb, rec, "eff"), "###");
                    texts(dev, x, tb, rec,
                          {{71, "ftcode"}, {76, "fcrate"}, {84, "ltcode"}, {89, "lmult"},
                           {94, "addltcod"}, {99, "addlab"}, {104, "purprice"}, {111, "rmrate"},
                           {116, "annuse"}, {121, "svrate"}, {126, "uselife"}, {131, "leaseamt"},
                           {138, "lrmrate"}, {143, "leasetime"}},
                          true);
                    return x + 1;
                });
    // clang-format on
}

void pimpl(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // record_list() makes the same test, but the tractors table is fetched before that call and
    // must not be demanded for a list that is not wanted.
    if (t.tabimpl <= 0)
        return;
    const Table& trac = need(wa, area::tractors, "tractors");
    // clang-format off
    record_list(dev, wa, t.tabimpl, 5, area::implmnts, "implmnts",
                {"RECORD                                           HR/       AC/                       ALAB ALAB PUR    R&M  ANN  SALV USE",
                 " NUM  ITEM NAME            SIZE       Trac/Harv  AC        HR        WIDTH SPEED EFF TYPE QUAN PRICE  RATE USE  RATE LIFE"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}, {27, "size"}}, true);
                    // The power unit: a reference of 0 or past the last
                    // tractor record shows blank.
                    if (int pu = refnum(tb.raw(rec, "tracnum"), trac.recCount()); pu > 0)
                        dev.say(x, 38, trimmed(trac, pu, "size"));
                    // Kept apart from the name and size so that the power unit's size can be
                    // written between them. When there is none, the gap is filled with blanks and
                    // these fields keep their columns.
                    texts(dev, x, tb, rec, {{49, "perfrate"}, {59, "rateperf"}}, true);
                    dev.sayNum(x, 69, value(tb, rec, "width"), "###.#");
                    // This picture fills columns 75 to 80, right up to the next figure at 81,
                    // whose right alignment leaves a blank when it has one or two digits.
                    dev.sayNum(x, 75, value(tb, rec, "speed"), "###.##");
                    dev.sayNum(x, 81, value(tb, rec, "eff"), "###");
                    texts(dev, x, tb, rec,
                          {{85, "ltcode"}, {90, "addlab"}, {95, "purprice"}, {102, "rmrate"},
                           {108, "annuse"}, {112, "svrate"}, {117, "uselife"}},
                          true);
                    return x + 1;
                });
    // clang-format on
}

void podur(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // clang-format off
    record_list(dev, wa, t.tabdur, 6, area::durinv, "durinv",
                {"RECORD                            FULL    TRAN         FUEL  FUEL  LABOR LABOR  PUR      SALV R&M  USE ",
                 " NUM  ITEM NAME            UNIT   UTIL    FTN          TYPE  USE   TYPE  RATE   PRICE    RATE RATE LIFE COMMENT"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    // The name keeps its leading blanks and the other fields, the comment
                    // included, lose theirs, hence two calls.
                    texts(dev, x, tb, rec, {{6, "name"}}, false);
                    texts(dev, x, tb, rec,
                          {{27, "unit"}, {34, "fullut"}, {42, "transftn"}, {56, "ftcode"},
                           {62, "fcrate"}, {68, "ltcode"}, {74, "labuse"}, {80, "purprice"},
                           {89, "svrate"}, {94, "rmrate"}, {99, "uselife"}, {104, "comment"}},
                          true);
                    return x + 1;
                });
    // clang-format on
}

namespace {

// A list of record numbers and names only (operation names, operating input
// categories).
void name_list(DeviceFile& dev, const WorkAreas& wa, int order, int row, int n_area, const char* tname) {
    record_list(dev, wa, order, row, n_area, tname, {"RECORD", " NUM  ITEM NAME"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}}, false);
                    return x + 1;
                });
}

} // namespace

void popnames(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    name_list(dev, wa, t.tabopnames, 7, area::opnames, "opnames");
}

void pocat(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    name_list(dev, wa, t.tabopcat, 8, area::opincats, "opincats");
}

void popin(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // Tested here as well because the categories table is needed before record_list() runs.
    if (t.tabopin <= 0)
        return;
    const Table& cats = need(wa, area::opincats, "opincats");
    // Lives outside the callback because it must last from one record to the next. Starting at 0
    // means that records without a category at the top of the list get no group line.
    double remembered = 0; // category reference of the last group line
    record_list(dev, wa, t.tabopin, 9, area::opinputs, "opinputs",
                {"RECORD                                               COST",
                 " NUM  ITEM NAME             UNIT        PRICE       YIELD?  COMMENT"},
                [&](const Table& tb, int rec, int x) {
                    const double cat = numval(tb.raw(rec, "catnum"));
                    // A group line is printed when the reference differs from that of the record
                    // before, so the grouping depends on the order in force. References 0, 2, 2,
                    // 5, 0 give a group line before the second, fourth and fifth records; the last
                    // one reads NON-SPECIFIED.
                    if (cat != remembered) {
                        const int c = refnum(tb.raw(rec, "catnum"), cats.recCount());
                        // The group line takes a row of its own; the record follows on the next,
                        // and the returned row counts both.
                        dev.say(x++, 0, c > 0 ? stored(cats, c, "name") : std::string("NON-SPECIFIED"));
                        // Remembers the reference as stored, not the record it led to, so two
                        // different references that match no category each get their own line.
                        remembered = cat;
                    }
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}, {28, "unit"}}, false);
                    dev.sayNum(x, 35, value(tb, rec, "price"), "#######.##");
                    texts(dev, x, tb, rec, {{54, "costyld"}, {60, "comment"}}, false);
                    return x + 1;
                });
}

void presid(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    record_list(dev, wa, t.tabresid, 10, area::residual, "residual",
                {"                                                              % OF      % OF",
                 "RECORD                          CALC     DOLLARS    % OF     DIRECT     TOTAL",
                 " NUM  ITEM NAME                  NUM    PER ACRE   INCOME   EXPENSES  EXPENSES"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}}, false);
                    // One place only: a figure of two digits prints as an asterisk.
                    dev.sayNum(x, 34, value(tb, rec, "calnum"), "#");
                    // The four amounts are nine places wide and start ten columns apart, which
                    // leaves one blank between them. They use sayNum(), not sayNumNz(), so a zero
                    // is printed too.
                    dev.sayNum(x, 38, value(tb, rec, "costacre"), "######.##");
                    dev.sayNum(x, 48, value(tb, rec, "pincome"), "######.##");
                    dev.sayNum(x, 58, value(tb, rec, "pdirexp"), "######.##");
                    dev.sayNum(x, 68, value(tb, rec, "ptotexp"), "######.##");
                    return x + 1;
                });
}

void pprod(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t) {
    // clang-format off
    record_list(dev, wa, t.tabprod, 11, area::products, "products",
                {"RECORD                             -------------------------PRICES---------------------------",
                 " NUM  ITEM NAME             UNIT   BUDGET  HIGH    CONTRACT  FUTURES  AVERAGE  LOAN    LOW     COMMENT"},
                [&](const Table& tb, int rec, int x) {
                    dev.say(x, 0, recno4(rec));
                    texts(dev, x, tb, rec, {{6, "name"}}, false);
                    texts(dev, x, tb, rec,
                          {{28, "unit"}, {35, "budprice"}, {43, "highprice"}, {51, "targprice"},
                           {61, "futrprice"}, {70, "averprice"}, {79, "loanprice"}, {87, "lowprice"}},
                          true);
                    // Written apart from the prices because the comment keeps its leading blanks.
                    texts(dev, x, tb, rec, {{95, "comment"}}, false);
                    return x + 1;
                });
    // clang-format on
}

// --- building ---------------------------------------------------------------------

std::string prntinputsout(const AppState& st, WorkAreas& wa, const InputListTabs& t) {
    // Ends up as the table name of the last list built, in build order, and stays empty when none
    // was wanted.
    std::string layout;
    for (const InputList& l : input_list_build_order()) {
        if (t.row(l.row) <= 0)
            continue;
        // A new device file for each list, so its printer starts at row 0 with no lines of the
        // list before it.
        DeviceFile dev;
        // A printer that finds its table not open throws, which ends the walk; lists loaded before
        // it are not undone here.
        l.printer(dev, wa, t);
        load_device_file(dev, st, wa, l.table);
        layout = l.table;
    }
    return layout;
}

// Returns the table name of the last list built, or an empty string when no list is selected, in
// which case nothing is printed or loaded. The selection table itself must be open, or need()
// throws.
std::string build_input_lists(const AppState& st, WorkAreas& wa) {
    const Table& sel = need(wa, area::whichinptab, "whichinptab");
    InputListTabs t;
    prntinputs(sel, t);
    if (t.sum() == 0)
        return {};
    return prntinputsout(st, wa, t);
}

} // namespace tavo
