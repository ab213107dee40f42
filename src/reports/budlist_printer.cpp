/*
 * Turns each marked budget record into one block of positioned text lines in a device file.
 * print_budget_lists binds fourteen tables and four orders into one Tables value, walks the budget
 * order and starts a new page for each marked record before block fills it. Inside a block the row
 * number x is the shared thread: a section function takes the next free row, writes its lines and
 * returns the row after them, or returns x unchanged when the budget has nothing for it. The order
 * of those calls is therefore the order on paper. The marks must be set before printing, and
 * ptbudop loads the finished lines only after the printing has succeeded.
 */
#include "reports/budlist_printer.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "reports/reportlines.h"

#include <memory>

namespace tavo {

namespace {

// Width of the underscore rules only; the dashed section headings are literals with lengths of
// their own and do not follow a change here.
constexpr int rule_width = 76;

// Returns a reference that owns nothing: the local handle t ends with this function, so the work
// area has to keep the table open for as long as the reference is in use.
const Table& need(const WorkAreas& wa, int n, const char* name) {
    auto t = wa.at(n);
    if (!t)
        throw DbfError(std::string(name) + ".dbf", "is not open for the budget lists");
    return *t;
}

// A value as stored: leading blanks kept; trailing blanks are not written,
// so they never push a later column of the row along.
std::string stored(const Table& t, int rec, const std::string& field) { return rtrim(t.raw(rec, field)); }

// The first four characters of a reference, as the lines show it.
std::string ref4(const Table& t, int rec, const std::string& field) { return t.raw(rec, field).substr(0, 4); }

// Decides whether a reference or a quantity counts as filled in. Zero and negative values count as
// not set, and the callers then leave out the line or the part of it that depends on the field.
bool above0(const Table& t, int rec, const std::string& field) { return numval(t.raw(rec, field)) > 0; }

// The ordinal of a row within its section, left-justified in four.
std::string ordinal(int n) {
    std::string s = std::to_string(n);
    // 7 becomes "7" and three blanks, while 12345 keeps its five digits. Without the test, 4 - 5
    // would wrap around to a huge unsigned count.
    if (s.size() < 4)
        s.append(4 - s.size(), ' ');
    return s;
}

std::string mdy(const Table& t, int rec, const std::string& field) { return t.date(rec, field).mdy(); }

// A field of the record a reference names; "" when the reference lies past
// the end of its table (a deleted record is still reached by its number).
std::string named(const Table& target, const Table& t, int rec, const std::string& ref, const char* field) {
    // The number read from t is itself the record number in target, so the name is fetched
    // directly and target needs no order.
    const int r = refnum(t.raw(rec, ref), target.recCount());
    return r > 0 ? stored(target, r, field) : std::string();
}

// The rows of one budget in an order: those whose key begins with the
// budget's key, in the order's sequence. One seek per budget, no scan.
std::vector<int> rows_of_budget(const Order& o, const std::string& key) {
    std::vector<int> out;
    // seek gives a record number, with 0 for no match; position then turns that record into its
    // index in the order's sequence, where the walk starts.
    const int first = o.seek(key);
    if (first == 0)
        return out;
    const auto& recs = o.recs();
    for (std::size_t i = static_cast<std::size_t>(o.position(first)); i < recs.size(); ++i) {
        // Keys that begin with the same text stand next to each other in the order, so the first
        // one that differs ends the budget's rows. In a dated order the rest of the key is the
        // date, which is why the rows come out by date.
        if (o.key(recs[i]).compare(0, key.size(), key) != 0)
            break;
        out.push_back(recs[i]);
    }
    return out;
}

// The tables are held by reference and belong to the work areas. The four orders are shared
// handles that start out null; the section functions dereference them without a test, so they have
// to be filled before the first block is written. bOrder and cOrder are keyed by budget and date,
// dOrder and eOrder by budget alone.
struct Tables {
    const Table& abud;
    const Table& bbud;
    const Table& cbud;
    const Table& dbud;
    const Table& ebud;
    const Table& residual;
    const Table& products;
    const Table& opnames;
    const Table& implmnts;
    const Table& tractors;
    const Table& selfpros;
    const Table& labor;
    const Table& opinputs;
    const Table& durinv;
    std::shared_ptr<Order> bOrder, cOrder, dOrder, eOrder;
};

// dateField is read only when a dated order has to be built here, so callers asking for an undated
// one pass nullptr. The shared handle keeps a newly built order alive for the whole run.
std::shared_ptr<Order> order_or_make(const WorkAreas& wa, int n, bool dated, const char* dateField) {
    if (auto o = dated ? wa.dateOrder(n) : wa.order(n))
        return o;
    // The opener built none: make it here (once per build).
    return std::make_shared<Order>(wa.at(n), dated ? keys::budidDate(dateField) : keys::budid());
}

// The residual items charged to budget b, when it has any.
int residual_section(DeviceFile& dev, const Tables& tb, int b, int x) {
    const Table& a = tb.abud;
    static const char* rnum[4] = {"r1num", "r2num", "r3num", "r4num"};
    bool anyResidual = false;
    for (const char* f : rnum)
        anyResidual = anyResidual || above0(a, b, f);
    // The heading depends on at least one filled slot, so a budget without residual items returns
    // x as it came, with neither a heading nor an empty row.
    if (anyResidual) {
        ++x;
        dev.say(x++, 0, "--------------------------------Residual Items------------------------------");
        for (int i = 0; i < 4; ++i) {
            if (!above0(a, b, rnum[i]))
                continue;
            // Shows the slot number, not a running count: with only r1num and r3num filled, the
            // lines are numbered 1 and 3.
            dev.say(x, 0, std::to_string(i + 1));
            dev.say(x, 4, ref4(a, b, rnum[i]));
            dev.say(x, 11, named(tb.residual, a, b, rnum[i], "name"));
            ++x;
        }
    }
    return x;
}

// The products of the budget with key k, in date order.
int product_section(DeviceFile& dev, const Tables& tb, const std::string& k, int x) {
    if (auto rows = rows_of_budget(*tb.cOrder, k); !rows.empty()) {
        ++x;
        dev.say(x++, 0, "----------------------------------Products----------------------------------");
        int n = 0;
        for (int r : rows) {
            const Table& c = tb.cbud;
            // The ordinal advances for each stored row, even one without a product, which then
            // prints only its ordinal and date.
            dev.say(x, 0, ordinal(++n));
            if (above0(c, r, "bdpdnum")) {
                dev.say(x, 4, ref4(c, r, "bdpdnum"));
                const int p = refnum(c.raw(r, "bdpdnum"), tb.products.recCount());
                if (p > 0) {
                    dev.say(x, 11, stored(tb.products, p, "name"));
                    dev.say(x, 32, stored(tb.products, p, "unit"));
                }
                // The quantity belongs to the budget row rather than to the product, so it is
                // printed even when the reference lies past the end of the product table.
                dev.say(x, 44, stored(c, r, "bdpdquan"));
            }
            dev.say(x, 68, mdy(c, r, "bdpddate"));
            ++x;
        }
    }
    return x;
}

// The operations of the budget with key k, in date order: one line per item.
int operation_section(DeviceFile& dev, const Tables& tb, const std::string& k, int x) {
    if (auto rows = rows_of_budget(*tb.bOrder, k); !rows.empty()) {
        ++x;
        dev.say(x++, 0, "-----------------------------------Operations--------------------------------");
        // These two lists are read in step by index: the third input takes its reference from
        // bdop3oi and its quantity from bdop3oiq. A change to one needs the same change in the
        // other.
        static const char* oi[6] = {"bdop1oi", "bdop2oi", "bdop3oi", "bdop4oi", "bdop5oi", "bdop6oi"};
        static const char* oiq[6] = {"bdop1oiq", "bdop2oiq", "bdop3oiq", "bdop4oiq", "bdop5oiq", "bdop6oiq"};
        int n = 0;
        for (int r : rows) {
            const Table& o = tb.bbud;
            const std::string ord = ordinal(++n);
            auto timesAndDate = [&](int row) {
                dev.say(row, 57, stored(o, r, "bdoptimes"));
                dev.say(row, 68, mdy(o, r, "bdopdate"));
            };
            bool anyItem = above0(o, r, "bdopimpl1") || above0(o, r, "bdopself") || above0(o, r, "bdsplabor");
            for (const char* f : oi)
                anyItem = anyItem || above0(o, r, f);
            if (!anyItem) {
                dev.say(x, 0, ord);
                timesAndDate(x);
                ++x;
            }
            bool first = true;
            // One item line: ordinal, reference, name, then the size or the
            // unit and quantity; the first also carries times over and date.
            auto item = [&](const std::string& ref, const Table& target, const char* second,
                            const char* qty) {
                // Leaves before x and first are touched, so an unset reference costs no row and
                // does not use up the place for times over and date. If bdopname is 0 and
                // bdopimpl1 is 12, the implement line carries them.
                if (!above0(o, r, ref))
                    return;
                dev.say(x, 0, ord);
                dev.say(x, 4, ref4(o, r, ref));
                const int t = refnum(o.raw(r, ref), target.recCount());
                if (t > 0) {
                    dev.say(x, 11, stored(target, t, "name"));
                    if (second)
                        dev.say(x, 32, stored(target, t, second));
                }
                // Read from the operation row, not from the target, so it does not depend on
                // whether the reference could be resolved.
                if (qty)
                    dev.say(x, 44, stored(o, r, qty));
                if (first)
                    timesAndDate(x);
                first = false;
                ++x;
            };
            // The sequence of these calls is the sequence of the printed lines. A null third
            // argument leaves the size or unit column empty, a null fourth the quantity column.
            item("bdopname", tb.opnames, nullptr, nullptr);
            item("bdopimpl1", tb.implmnts, "size", nullptr);
            item("bdopimpl2", tb.implmnts, "size", nullptr);
            item("bdoptrac", tb.tractors, "size", nullptr);
            item("bdopself", tb.selfpros, "size", nullptr);
            item("bdsplabor", tb.labor, "unit", "bdsplabiq");
            for (int i = 0; i < 6; ++i)
                item(oi[i], tb.opinputs, "unit", oiq[i]);
            // Leaves an empty row and then a short dashed line, so that one operation's items can
            // be told from the next one's.
            ++x;
            dev.say(x++, 0, "-------");
        }
    }
    return x;
}

// The single durable inputs of the budget with key k, in stored order, each
// with its applications.
int durable_section(DeviceFile& dev, const Tables& tb, const std::string& k, const std::string& rule, int x) {
    if (auto rows = rows_of_budget(*tb.dOrder, k); !rows.empty()) {
        dev.say(x++, 0, rule);
        dev.say(x++, 0, "REC# APP# ITEM NAME            SIZE/UNIT    RATE    TIMES OVER      DATE  ");
        dev.say(x++, 0, "                                             or          or");
        dev.say(x++, 0, "                                            UNITS   % APPLIED");
        dev.say(x++, 0, rule);
        dev.say(x++, 0, "------------------------------Single Durables ------------------------------");
        const Table& d = tb.dbud;
        // Asked once for the whole table, with appl1 standing for the eight appl fields. When it
        // is absent those fields are not read and the application lines fall back to a numbered
        // label.
        const bool hasAppl = d.hasField("appl1");
        int n = 0;
        for (int r : rows) {
            const std::string ord = ordinal(++n);
            // The input's own line and its application lines are tested separately: applications
            // still print, under the same ordinal, when the input itself is not set.
            if (above0(d, r, "bdopodi")) {
                dev.say(x, 0, ord);
                const int di = refnum(d.raw(r, "bdopodi"), tb.durinv.recCount());
                if (di > 0) {
                    dev.say(x, 7, stored(tb.durinv, di, "name"));
                    dev.say(x, 32, stored(tb.durinv, di, "unit"));
                }
                dev.say(x, 44, stored(d, r, "bdopbudus"));
                dev.say(x, 56, stored(d, r, "bdoptimes"));
                dev.say(x, 76, mdy(d, r, "bdopdate"));
                ++x;
            }
            for (int kk = 1; kk <= 8; ++kk) {
                const std::string q = "bdopodiq" + std::to_string(kk);
                // An application counts when its quantity is above zero. Skipped slots keep their
                // numbers, so quantities in slots 1 and 4 give lines numbered 1 and 4.
                if (!above0(d, r, q))
                    continue;
                dev.say(x, 0, ord);
                dev.say(x, 4, std::to_string(kk));
                const int on = hasAppl ? refnum(d.raw(r, "appl" + std::to_string(kk)), tb.opnames.recCount())
                                       : 0;
                // With no usable operation reference, slot 3 prints as "Application 3".
                dev.say(x, 10, on > 0 ? stored(tb.opnames, on, "name") : "Application " + std::to_string(kk));
                dev.say(x, 44, stored(d, r, q));
                dev.say(x, 68, mdy(d, r, "bdopdate" + std::to_string(kk)));
                ++x;
            }
        }
    }
    return x;
}

// The durable budget links of the budget with key k, in stored order.
int link_section(DeviceFile& dev, const Tables& tb, const std::string& k, const std::string& rule, int x) {
    if (auto rows = rows_of_budget(*tb.eOrder, k); !rows.empty()) {
        dev.say(x++, 0, rule);
        dev.say(x++, 0, "REC#      ITEM NAME             BUD ID  CALC   REC  UNITS      PCT    DATE  ");
        dev.say(x++, 0, "                                        METHOD YRS  COVERED    APPD");
        dev.say(x++, 0, rule);
        dev.say(x++, 0, "------------------------------ Complex Durables ------------------------------");
        const Table& e = tb.ebud;
        int n = 0;
        for (int r : rows) {
            const std::string ord = ordinal(++n);
            // A link without an operation name takes its ordinal but prints
            // no line.
            if (!above0(e, r, "bdopname"))
                continue;
            dev.say(x, 0, ord);
            dev.say(x, 7, named(tb.opnames, e, r, "bdopname", "name"));
            dev.say(x, 32, stored(e, r, "bdodbudid"));
            // The method is written as a number through a two-digit picture, whereas the
            // neighbouring columns show the stored text.
            dev.sayNum(x, 40, e.num(r, "calcmethod"), "##");
            dev.say(x, 47, stored(e, r, "bdodbudyr"));
            dev.say(x, 52, stored(e, r, "bdopbudus"));
            dev.say(x, 63, stored(e, r, "bdoptimes"));
            dev.say(x, 68, mdy(e, r, "bdopdate"));
            ++x;
        }
    }
    return x;
}

// One budget of the list: its title block, then each section it has.
void block(DeviceFile& dev, const Tables& tb, int b) {
    const Table& a = tb.abud;
    // The title block uses fixed rows 0 to 9, which is why the caller has to start a new page
    // first.
    dev.say(0, 0, "Budget #:" + a.raw(b, "budid").substr(0, 4));
    dev.say(1, 0, "Title Line 1: " + stored(a, b, "title1"));
    dev.say(2, 0, "Title Line 2: " + stored(a, b, "title2"));
    dev.say(3, 0, "Budget unit :" + stored(a, b, "budunit"));
    dev.say(4, 0, "Beginning Cash Flow Month: " + stored(a, b, "bcfm"));
    dev.say(5, 0, "Ending Interest Month: " + stored(a, b, "eim"));
    dev.say(6, 0, "Unallocated Labor Multiplier: " + stored(a, b, "ulm"));
    const std::string rule(rule_width, '_');
    dev.say(7, 0, rule);
    dev.say(8, 0, "OP# REC#  ITEM NAME            SIZE/UNIT    RATE    TIMES OVER      DATE  ");
    dev.say(9, 0, rule);
    int x = 10; // the row the next line goes to

    // The child tables are searched by this normalized key, not by the raw budid. A budget whose
    // budid yields no key gives an empty optional.
    const auto key = budkey(a.raw(b, "budid"));
    const std::string k = key ? *key : std::string();

    x = residual_section(dev, tb, b, x);
    // An empty key is a prefix of any key, so searching with it would take in other budgets' rows.
    // Such a budget gets its titles and residual items, which sit in its own record, and then the
    // closing rule.
    if (!key) {
        dev.say(x, 0, rule);
        return;
    }
    x = product_section(dev, tb, k, x);
    x = operation_section(dev, tb, k, x);
    x = durable_section(dev, tb, k, rule, x);
    x = link_section(dev, tb, k, rule, x);
    dev.say(x, 0, rule);
}

} // namespace

std::string budget_list_line(const Table& abud, int recno) {
    // The key keeps its stored blanks while the titles are trimmed. With both titles blank the
    // line still ends in ", ".
    return abud.raw(recno, "budid") + " " + trim(abud.raw(recno, "title1")) + ", " +
           trim(abud.raw(recno, "title2"));
}

void set_budget_marks(Table& abud, const std::vector<int>& chosen) {
    // Indexed directly by record number, which starts at 1, hence the extra element; slot 0 stays
    // unused. Repeated numbers in chosen just set the same slot again.
    std::vector<char> on(static_cast<std::size_t>(abud.recCount()) + 1, 0);
    for (int r : chosen)
        if (abud.valid(r))
            on[static_cast<std::size_t>(r)] = 1;
    for (int r = 1; r <= abud.recCount(); ++r) {
        const char* want = on[static_cast<std::size_t>(r)] ? "Y" : "N";
        // Writes only where the mark changes, so a record that already holds the wanted letter is
        // not written again.
        if (trim(abud.raw(r, "budnum")) != want)
            abud.setStr(r, "budnum", want);
    }
}

void clear_budget_marks(Table& abud) { set_budget_marks(abud, {}); }

bool budget_marked(const Table& abud, int recno) {
    const std::string v = abud.raw(recno, "budnum");
    // Only an upper-case Y in the first position marks the record.
    return !v.empty() && v[0] == 'Y';
}

int print_budget_lists(DeviceFile& dev, const WorkAreas& wa) {
    // The initializers follow the declaration order of Tables, so a new member has to be added at
    // the same place in both. A table that is not open throws here, before any page is begun.
    Tables tb{need(wa, area::abud, "abud"),
              need(wa, area::bbud, "bbud"),
              need(wa, area::cbud, "cbud"),
              need(wa, area::dbud, "dbud"),
              need(wa, area::ebud, "ebud"),
              need(wa, area::residual, "residual"),
              need(wa, area::products, "products"),
              need(wa, area::opnames, "opnames"),
              need(wa, area::implmnts, "implmnts"),
              need(wa, area::tractors, "tractors"),
              need(wa, area::selfpros, "selfpros"),
              need(wa, area::labor, "labor"),
              need(wa, area::opinputs, "opinputs"),
              need(wa, area::durinv, "durinv"),
              nullptr,
              nullptr,
              nullptr,
              nullptr};
    tb.bOrder = order_or_make(wa, area::bbud, true, "bdopdate");
    tb.cOrder = order_or_make(wa, area::cbud, true, "bdpddate");
    tb.dOrder = order_or_make(wa, area::dbud, false, nullptr);
    tb.eOrder = order_or_make(wa, area::ebud, false, nullptr);
    std::vector<int> budgets;
    // The assignment copies the record numbers, so the list outlives the temporary order built in
    // the other branch.
    if (auto o = wa.order(area::abud))
        budgets = o->recs();
    else
        budgets = Order(wa.at(area::abud), keys::budid()).recs();
    int listed = 0;
    for (int b : budgets) {
        if (!budget_marked(tb.abud, b))
            continue;
        // Comes after the mark test, so unmarked budgets leave no empty page.
        dev.newPage();
        block(dev, tb, b);
        ++listed;
    }
    return listed;
}

int ptbudop(const AppState& st, WorkAreas& wa) {
    DeviceFile dev;
    const int n = print_budget_lists(dev, wa);
    if (n == 0)
        return 0;
    // Reached only after printing has finished: an exception for a table that is not open leaves
    // the loaded lines as they were.
    load_device_file(dev, st, wa, budget_list_table);
    return n;
}

} // namespace tavo
