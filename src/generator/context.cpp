/*
 * Reads the tables of a run into vectors of typed rows, so that later code works on numbers,
 * strings and dates without going back to table fields. RunTables::from collects the table
 * handles, RunContext::load passes each to load_rows with the matching filler, and the fillers
 * convert fields through Reader. Element 0 of a row vector stays a blank row, so that a table's
 * record number is also its index and a bad reference has somewhere harmless to land. Once the
 * rows are in, load builds the budget-key indexes from them, which abudByKey, bbudOf and the like
 * then search. The row accessors and key lookups depend on load having run first.
 */
#include "generator/context.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavo {

// The members are shared pointers and load keeps a copy of this struct in the context, so a
// context shares ownership of its tables with the work areas. The fields are matched by area name,
// so the order of the assignments has no meaning.
RunTables RunTables::from(const WorkAreas& wa) {
    RunTables t;
    t.abud = wa.at(area::abud);
    t.bbud = wa.at(area::bbud);
    t.param = wa.at(area::param);
    t.products = wa.at(area::products);
    t.tractors = wa.at(area::tractors);
    t.selfpros = wa.at(area::selfpros);
    t.implmnts = wa.at(area::implmnts);
    t.durinv = wa.at(area::durinv);
    t.opincats = wa.at(area::opincats);
    t.opinputs = wa.at(area::opinputs);
    t.labor = wa.at(area::labor);
    t.residual = wa.at(area::residual);
    t.cbud = wa.at(area::cbud);
    t.dbud = wa.at(area::dbud);
    t.ebud = wa.at(area::ebud);
    t.opnames = wa.at(area::opnames);
    return t;
}

int refval(double v) {
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also ends up as 0.
    if (!(v >= 1))
        return 0;
    // Converting a double beyond the range of int is undefined behaviour, so large values are
    // capped before the cast. The capped number lies past the end of any real row vector and so
    // resolves to the blank row.
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

namespace {

// A field of a table, looked up once; a field the table lacks (an older
// layout) reads as blank.
struct F {
    int index; // the field's number in the table, looked up once; -1 when absent
    bool present() const { return index >= 0; }
};

// Typed reading of one table by record number and looked-up field. It holds only a reference to
// the table, so it must not outlive it; load_rows creates one on the stack for the length of a
// single fill. An absent field gives 0, an empty string or a default Date, so fillers need no
// checks of their own.
class Reader {
public:
    explicit Reader(const Table& t) : t_(t) {}
    F f(const char* name) const { return F{t_.fieldIndex(name)}; }
    double num(int r, const F& f) const { return f.present() ? t_.numAt(r, f.index) : 0; }
    int ref(int r, const F& f) const { return refval(num(r, f)); }
    // For small code fields that are not references. Unlike ref it keeps the sign, so -2.7 gives
    // -2, and an unusable value becomes 0 rather than the largest int.
    int whole(int r, const F& f) const {
        double v = num(r, f);
        // Must come before the cast: NaN, infinities and values outside the range of int cannot be
        // converted with a defined result. The limit of 1e9 lies within a 32-bit int.
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return 0;
        return static_cast<int>(std::trunc(v));
    }
    std::string str(int r, const F& f) const { return f.present() ? t_.strAt(r, f.index) : std::string(); }
    Date date(int r, const F& f) const { return f.present() ? Date::fromYmd(t_.rawAt(r, f.index)) : Date{}; }
    bool deleted(int r) const { return t_.deleted(r); }
    int count() const { return t_.recCount(); }

private:
    const Table& t_;
};

// Sizes the row vector and lets the filler write the real records. Fillers take their loop limit
// from the vector's size, so the resize has to come before the fill call.
template <class Row, class Fill>
void load_rows(const std::shared_ptr<Table>& tp, std::vector<Row>& rows, Fill fill) {
    // The blank row is put in place before the null check, so even a table that is not there
    // leaves a vector of size 1. guarded relies on this, because front() on an empty vector is
    // undefined.
    rows.assign(1, Row{});
    if (!tp)
        return;
    Reader rd(*tp);
    // One element more than there are records: with 3 records the size is 4 and the valid record
    // numbers are 1 to 3. Element 0 keeps its default values because fillers start at 1.
    rows.resize(rd.count() + 1);
    fill(rd, rows);
}

// Resolves a record number without ever failing. With 3 records loaded, k = 3 gives the third
// record, while k = 0, -1 or 4 gives the blank row. The result refers into the vector, so it stays
// valid only as long as the vector is neither resized nor destroyed.
template <class Row>
const Row& guarded(const std::vector<Row>& v, int k) {
    if (k >= 1 && k < static_cast<int>(v.size()))
        return v[k];
    return v.front();
}

// Strict order by year, then month, then day. Equal dates must compare false both ways, which
// stable_sort requires and which lets records of the same date keep their record-number order.
bool date_less(const Date& a, const Date& b) {
    if (a.y != b.y)
        return a.y < b.y;
    if (a.m != b.m)
        return a.m < b.m;
    return a.d < b.d;
}

// Groups record numbers by budget key, then sorts each group by date. dateOf picks the date field,
// since the child row types name it differently. The rows must have been loaded from this same tp,
// because deletion marks are looked up there by record number.
template <class Row, class DateOf>
void build_index(const std::vector<Row>& rows, const std::shared_ptr<Table>& tp, RunContext::ChildIndex& idx,
                 DateOf dateOf) {
    idx.clear();
    // Starting at 1 keeps the blank row out; otherwise it would be listed as a child of the empty
    // key.
    for (int r = 1; r < static_cast<int>(rows.size()); ++r) {
        // The child row types carry no deletion flag, so the mark is taken from the table itself.
        if (tp && tp->deleted(r))
            continue;
        idx[rows[r].budid].push_back(r);
    }
    // Groups were filled in ascending record order, and the stable sort preserves that for equal
    // dates. If records 2, 5 and 9 are dated 1 May, 3 March and 3 March of one year, the list
    // becomes 5, 9, 2.
    for (auto& [key, recs] : idx)
        std::stable_sort(recs.begin(), recs.end(),
                         [&](int a, int b) { return date_less(dateOf(rows[a]), dateOf(rows[b])); });
}

// Returns a reference in both cases, which is why the empty list is a static object and not a
// local one. Using find instead of the subscript operator keeps a lookup from adding an entry for
// an unknown key.
const std::vector<int>& find_children(const RunContext::ChildIndex& idx, std::string_view key) {
    static const std::vector<int> none;
    auto it = idx.find(std::string(key));
    return it == idx.end() ? none : it->second;
}

} // namespace

// The accessors from here to ebud share the guarded lookup. They do not filter deleted records: a
// reference to one still gives its data, and callers that care must test the row's deleted flag
// where the type has one.
const LaborRow& RunContext::labor(int k) const { return guarded(labor_rows, k); }
const TractorRow& RunContext::tractor(int k) const { return guarded(tractor_rows, k); }
const SelfproRow& RunContext::selfpro(int k) const { return guarded(selfpro_rows, k); }
const ImplmntRow& RunContext::implmnt(int k) const { return guarded(implmnt_rows, k); }
const DurinvRow& RunContext::durinv(int k) const { return guarded(durinv_rows, k); }
const NameRow& RunContext::opname(int k) const { return guarded(opname_rows, k); }
const NameRow& RunContext::opincat(int k) const { return guarded(opincat_rows, k); }
const OpinputRow& RunContext::opinput(int k) const { return guarded(opinput_rows, k); }
const ResidualRow& RunContext::residual(int k) const { return guarded(residual_rows, k); }
const ProductRow& RunContext::product(int k) const { return guarded(product_rows, k); }
const AbudRow& RunContext::abud(int k) const { return guarded(abud_rows, k); }
const BbudRow& RunContext::bbud(int k) const { return guarded(bbud_rows, k); }
const CbudRow& RunContext::cbud(int k) const { return guarded(cbud_rows, k); }
const DbudRow& RunContext::dbud(int k) const { return guarded(dbud_rows, k); }
const EbudRow& RunContext::ebud(int k) const { return guarded(ebud_rows, k); }

// The key must match the stored text exactly, leading blanks included: "   7" is found where "7"
// is not. The 0 for an unknown key can be passed straight to abud(), which answers with the blank
// row.
int RunContext::abudByKey(std::string_view key) const {
    auto it = abud_index.find(std::string(key));
    return it == abud_index.end() ? 0 : it->second;
}

// The list belongs to the index inside the context, so callers must not keep the reference beyond
// the context's life. The same holds for the three lookups that follow.
const std::vector<int>& RunContext::bbudOf(std::string_view key) const {
    return find_children(bbud_index, key);
}
const std::vector<int>& RunContext::cbudOf(std::string_view key) const {
    return find_children(cbud_index, key);
}
const std::vector<int>& RunContext::dbudOf(std::string_view key) const {
    return find_children(dbud_index, key);
}
const std::vector<int>& RunContext::ebudOf(std::string_view key) const {
    return find_children(ebud_index, key);
}

namespace {

// One filler per table: each reads its fields once by name, then every row.

// Record 1 of param; a table without a row gives the zero parameters.
ParamRow read_param(const std::shared_ptr<Table>& param) {
    ParamRow p;
    // A missing table and an empty one are treated alike, and both leave the default values.
    // Otherwise only record 1 is read, without regard to its deletion mark.
    if (!param || param->recCount() < 1)
        return p;
    Reader rd(*param);
    p.diefuel = rd.num(1, rd.f("diefuel"));
    p.elec = rd.num(1, rd.f("elec"));
    p.gas = rd.num(1, rd.f("gas"));
    p.lpgas = rd.num(1, rd.f("lpgas"));
    p.natgas = rd.num(1, rd.f("natgas"));
    p.stint = rd.num(1, rd.f("stint"));
    p.itint = rd.num(1, rd.f("itint"));
    p.location = rd.str(1, rd.f("location"));
    p.comment = rd.str(1, rd.f("comment"));
    return p;
}

// Sets the pattern for the other fillers: field numbers are looked up once before the loop, which
// avoids a search by name for every record, and the vector arrives already sized by load_rows.
// Deleted records are filled like the rest, so that record numbers keep matching indexes.
void fill_labor(const Reader& rd, std::vector<LaborRow>& v) {
    F name = rd.f("name"), unit = rd.f("unit"), price = rd.f("price"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        LaborRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.unit = rd.str(r, unit);
        x.price = rd.num(r, price);
        x.usage = rd.num(r, usage);
    }
}

// torpu and oorl are codes and go through whole, whereas ltcode is a record number and goes
// through ref. ftcode stays text.
void fill_tractors(const Reader& rd, std::vector<TractorRow>& v) {
    F name = rd.f("name"), size = rd.f("size"), torpu = rd.f("torpu"), purprice = rd.f("purprice"),
      ftcode = rd.f("ftcode"), fcrate = rd.f("fcrate"), ltcode = rd.f("ltcode"), lmult = rd.f("lmult"),
      svrate = rd.f("svrate"), rmrate = rd.f("rmrate"), uselife = rd.f("uselife"), annuse = rd.f("annuse"),
      oorl = rd.f("oorl"), leaseamt = rd.f("leaseamt"), lrmrate = rd.f("lrmrate"),
      leasetime = rd.f("leasetime"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        TractorRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.size = rd.str(r, size);
        x.torpu = rd.whole(r, torpu);
        x.purprice = rd.num(r, purprice);
        x.ftcode = rd.str(r, ftcode);
        x.fcrate = rd.num(r, fcrate);
        x.ltcode = rd.ref(r, ltcode);
        x.lmult = rd.num(r, lmult);
        x.svrate = rd.num(r, svrate);
        x.rmrate = rd.num(r, rmrate);
        x.uselife = rd.num(r, uselife);
        x.annuse = rd.num(r, annuse);
        x.oorl = rd.whole(r, oorl);
        x.leaseamt = rd.num(r, leaseamt);
        x.lrmrate = rd.num(r, lrmrate);
        x.leasetime = rd.num(r, leasetime);
        x.usage = rd.num(r, usage);
    }
}

// ltcode and addltcod are both read as record references, so a blank or a value below 1 in either
// means none.
void fill_selfpros(const Reader& rd, std::vector<SelfproRow>& v) {
    F name = rd.f("name"), size = rd.f("size"), purprice = rd.f("purprice"), perfrate = rd.f("perfrate"),
      ftcode = rd.f("ftcode"), fcrate = rd.f("fcrate"), ltcode = rd.f("ltcode"), lmult = rd.f("lmult"),
      addltcod = rd.f("addltcod"), addlab = rd.f("addlab"), svrate = rd.f("svrate"), rmrate = rd.f("rmrate"),
      uselife = rd.f("uselife"), annuse = rd.f("annuse"), oorl = rd.f("oorl"), leaseamt = rd.f("leaseamt"),
      lrmrate = rd.f("lrmrate"), leasetime = rd.f("leasetime"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        SelfproRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.size = rd.str(r, size);
        x.purprice = rd.num(r, purprice);
        x.perfrate = rd.num(r, perfrate);
        x.ftcode = rd.str(r, ftcode);
        x.fcrate = rd.num(r, fcrate);
        x.ltcode = rd.ref(r, ltcode);
        x.lmult = rd.num(r, lmult);
        x.addltcod = rd.ref(r, addltcod);
        x.addlab = rd.num(r, addlab);
        x.svrate = rd.num(r, svrate);
        x.rmrate = rd.num(r, rmrate);
        x.uselife = rd.num(r, uselife);
        x.annuse = rd.num(r, annuse);
        x.oorl = rd.whole(r, oorl);
        x.leaseamt = rd.num(r, leaseamt);
        x.lrmrate = rd.num(r, lrmrate);
        x.leasetime = rd.num(r, leasetime);
        x.usage = rd.num(r, usage);
    }
}

// tracnum and ltcode are references; the multipliers and rates beside them keep their fractions.
void fill_implmnts(const Reader& rd, std::vector<ImplmntRow>& v) {
    F name = rd.f("name"), size = rd.f("size"), purprice = rd.f("purprice"), perfrate = rd.f("perfrate"),
      tracnum = rd.f("tracnum"), tmult = rd.f("tmult"), fmult = rd.f("fmult"), ltcode = rd.f("ltcode"),
      addlab = rd.f("addlab"), svrate = rd.f("svrate"), rmrate = rd.f("rmrate"), uselife = rd.f("uselife"),
      annuse = rd.f("annuse"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        ImplmntRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.size = rd.str(r, size);
        x.purprice = rd.num(r, purprice);
        x.perfrate = rd.num(r, perfrate);
        x.tracnum = rd.ref(r, tracnum);
        x.tmult = rd.num(r, tmult);
        x.fmult = rd.num(r, fmult);
        x.ltcode = rd.ref(r, ltcode);
        x.addlab = rd.num(r, addlab);
        x.svrate = rd.num(r, svrate);
        x.rmrate = rd.num(r, rmrate);
        x.uselife = rd.num(r, uselife);
        x.annuse = rd.num(r, annuse);
        x.usage = rd.num(r, usage);
    }
}

void fill_durinv(const Reader& rd, std::vector<DurinvRow>& v) {
    F name = rd.f("name"), unit = rd.f("unit"), transftn = rd.f("transftn"), fullut = rd.f("fullut"),
      ftcode = rd.f("ftcode"), fcrate = rd.f("fcrate"), ltcode = rd.f("ltcode"), labuse = rd.f("labuse"),
      purprice = rd.f("purprice"), svrate = rd.f("svrate"), rmrate = rd.f("rmrate"),
      uselife = rd.f("uselife"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        DurinvRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.unit = rd.str(r, unit);
        x.transftn = rd.num(r, transftn);
        x.fullut = rd.num(r, fullut);
        x.ftcode = rd.str(r, ftcode);
        x.fcrate = rd.num(r, fcrate);
        x.ltcode = rd.ref(r, ltcode);
        x.labuse = rd.num(r, labuse);
        x.purprice = rd.num(r, purprice);
        x.svrate = rd.num(r, svrate);
        x.rmrate = rd.num(r, rmrate);
        x.uselife = rd.num(r, uselife);
        x.usage = rd.num(r, usage);
    }
}

void fill_opinputs(const Reader& rd, std::vector<OpinputRow>& v) {
    F name = rd.f("name"), unit = rd.f("unit"), price = rd.f("price"), catnum = rd.f("catnum"),
      costyld = rd.f("costyld"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        OpinputRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.unit = rd.str(r, unit);
        x.price = rd.num(r, price);
        x.catnum = rd.ref(r, catnum);
        x.costyld = rd.str(r, costyld);
        x.usage = rd.num(r, usage);
    }
}

// calnum is kept as a plain number with its fraction, not cut down to a reference by ref.
void fill_residual(const Reader& rd, std::vector<ResidualRow>& v) {
    F name = rd.f("name"), calnum = rd.f("calnum"), costacre = rd.f("costacre"), pincome = rd.f("pincome"),
      pdirexp = rd.f("pdirexp"), ptotexp = rd.f("ptotexp"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        ResidualRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.calnum = rd.num(r, calnum);
        x.costacre = rd.num(r, costacre);
        x.pincome = rd.num(r, pincome);
        x.pdirexp = rd.num(r, pdirexp);
        x.ptotexp = rd.num(r, ptotexp);
        x.usage = rd.num(r, usage);
    }
}

void fill_products(const Reader& rd, std::vector<ProductRow>& v) {
    F name = rd.f("name"), unit = rd.f("unit"), budprice = rd.f("budprice"), highprice = rd.f("highprice"),
      targprice = rd.f("targprice"), futrprice = rd.f("futrprice"), averprice = rd.f("averprice"),
      loanprice = rd.f("loanprice"), lowprice = rd.f("lowprice"), usage = rd.f("usage");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        ProductRow& x = v[r];
        x.deleted = rd.deleted(r);
        x.name = rd.str(r, name);
        x.unit = rd.str(r, unit);
        x.budprice = rd.num(r, budprice);
        x.highprice = rd.num(r, highprice);
        x.targprice = rd.num(r, targprice);
        x.futrprice = rd.num(r, futrprice);
        x.averprice = rd.num(r, averprice);
        x.loanprice = rd.num(r, loanprice);
        x.lowprice = rd.num(r, lowprice);
        x.usage = rd.num(r, usage);
    }
}

void fill_abud(const Reader& rd, std::vector<AbudRow>& v) {
    F budid = rd.f("budid"), title1 = rd.f("title1"), title2 = rd.f("title2"), bcfm = rd.f("bcfm"),
      eim = rd.f("eim"), ulm = rd.f("ulm"), budnum = rd.f("budnum"), acrebud = rd.f("acrebud"),
      budunit = rd.f("budunit"), entordur = rd.f("entordur");
    // Slot i holds the field number of r(i+1)num, so r1num ends up in rnum[0] and r4num in
    // rnum[3].
    F rn[4] = {rd.f("r1num"), rd.f("r2num"), rd.f("r3num"), rd.f("r4num")};
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        AbudRow& x = v[r];
        x.recno = r;
        x.deleted = rd.deleted(r);
        x.budid = rd.str(r, budid);
        x.title1 = rd.str(r, title1);
        x.title2 = rd.str(r, title2);
        x.bcfm = rd.num(r, bcfm);
        x.eim = rd.num(r, eim);
        x.ulm = rd.num(r, ulm);
        // budnum is kept twice, as the stored text and as its numeric value, because the text
        // cannot be recovered from the number.
        x.budnum_text = rd.str(r, budnum);
        x.budnum = rd.num(r, budnum);
        x.acrebud = rd.num(r, acrebud);
        x.budunit = rd.str(r, budunit);
        for (int i = 0; i < 4; ++i)
            x.rnum[i] = rd.ref(r, rn[i]);
        x.entordur = rd.whole(r, entordur);
    }
}

void fill_bbud(const Reader& rd, std::vector<BbudRow>& v) {
    F budid = rd.f("budid"), date = rd.f("bdopdate"), times = rd.f("bdoptimes"), name = rd.f("bdopname"),
      impl1 = rd.f("bdopimpl1"), impl2 = rd.f("bdopimpl2"), trac = rd.f("bdoptrac"), self = rd.f("bdopself"),
      splabor = rd.f("bdsplabor"), splabiq = rd.f("bdsplabiq");
    // The two arrays run in parallel: bdop3oi and bdop3oiq both land in slot 2, which keeps each
    // reference next to its own quantity. A change to the order of one needs the same change in
    // the other.
    F oi[6] = {rd.f("bdop1oi"), rd.f("bdop2oi"), rd.f("bdop3oi"),
               rd.f("bdop4oi"), rd.f("bdop5oi"), rd.f("bdop6oi")};
    F oiq[6] = {rd.f("bdop1oiq"), rd.f("bdop2oiq"), rd.f("bdop3oiq"),
                rd.f("bdop4oiq"), rd.f("bdop5oiq"), rd.f("bdop6oiq")};
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        BbudRow& x = v[r];
        x.recno = r;
        x.budid = rd.str(r, budid);
        x.bdopdate = rd.date(r, date);
        x.bdoptimes = rd.num(r, times);
        x.bdopname = rd.ref(r, name);
        // The unrounded value is kept beside the reference derived from it. A stored 0.4 gives
        // bdopimpl1_num = 0.4 but bdopimpl1 = 0, a difference the reference alone would hide.
        // bdoptrac is handled the same way.
        x.bdopimpl1_num = rd.num(r, impl1);
        x.bdopimpl1 = refval(x.bdopimpl1_num);
        x.bdopimpl2 = rd.ref(r, impl2);
        x.bdoptrac_num = rd.num(r, trac);
        x.bdoptrac = refval(x.bdoptrac_num);
        x.bdopself = rd.ref(r, self);
        x.bdsplabor = rd.ref(r, splabor);
        x.bdsplabiq = rd.num(r, splabiq);
        for (int i = 0; i < 6; ++i) {
            x.bdopoi[i] = rd.ref(r, oi[i]);
            x.bdopoiq[i] = rd.num(r, oiq[i]);
        }
    }
}

// CbudRow has no deletion flag, so deleted records look like any other here; they are dropped only
// when build_index makes the date-ordered lists.
void fill_cbud(const Reader& rd, std::vector<CbudRow>& v) {
    F budid = rd.f("budid"), date = rd.f("bdpddate"), num = rd.f("bdpdnum"), quan = rd.f("bdpdquan");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        CbudRow& x = v[r];
        x.recno = r;
        x.budid = rd.str(r, budid);
        x.bdpddate = rd.date(r, date);
        x.bdpdnum = rd.ref(r, num);
        x.bdpdquan = rd.num(r, quan);
    }
}

void fill_dbud(const Reader& rd, std::vector<DbudRow>& v) {
    F budid = rd.f("budid"), date = rd.f("bdopdate"), odi = rd.f("bdopodi"), times = rd.f("bdoptimes"),
      budus = rd.f("bdopbudus"), budvs = rd.f("bdopbudvs");
    std::vector<F> dates, qs, appls;
    static const char* dn[8] = {"bdopdate1", "bdopdate2", "bdopdate3", "bdopdate4",
                                "bdopdate5", "bdopdate6", "bdopdate7", "bdopdate8"};
    static const char* qn[8] = {"bdopodiq1", "bdopodiq2", "bdopodiq3", "bdopodiq4",
                                "bdopodiq5", "bdopodiq6", "bdopodiq7", "bdopodiq8"};
    static const char* an[8] = {"appl1", "appl2", "appl3", "appl4", "appl5", "appl6", "appl7", "appl8"};
    // Collects the three field groups in step, so that index i means the same numbered slot in
    // dates, qs and appls. The row loop below depends on all three having eight entries.
    for (int i = 0; i < 8; ++i) {
        dates.push_back(rd.f(dn[i]));
        qs.push_back(rd.f(qn[i]));
        appls.push_back(rd.f(an[i]));
    }
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        DbudRow& x = v[r];
        x.recno = r;
        x.budid = rd.str(r, budid);
        x.bdopdate = rd.date(r, date);
        x.bdopodi = rd.ref(r, odi);
        x.bdoptimes = rd.num(r, times);
        x.bdopbudus = rd.num(r, budus);
        x.bdopbudvs = rd.num(r, budvs);
        // Slot i of the date, quantity and appl arrays belongs together. Unused slots are not
        // compacted, so a gap stays where it is and shows as a default date, 0 and no reference.
        for (int i = 0; i < 8; ++i) {
            x.bdopdates[i] = rd.date(r, dates[i]);
            x.bdopodiq[i] = rd.num(r, qs[i]);
            x.appl[i] = rd.ref(r, appls[i]);
        }
    }
}

void fill_ebud(const Reader& rd, std::vector<EbudRow>& v) {
    F budid = rd.f("budid"), date = rd.f("bdopdate"), times = rd.f("bdoptimes"), name = rd.f("bdopname"),
      dbudid = rd.f("bdodbudid"), method = rd.f("calcmethod"), yr = rd.f("bdodbudyr"),
      budus = rd.f("bdopbudus"), budvs = rd.f("bdopbudvs");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        EbudRow& x = v[r];
        x.recno = r;
        x.budid = rd.str(r, budid);
        x.bdopdate = rd.date(r, date);
        x.bdoptimes = rd.num(r, times);
        x.bdopname = rd.ref(r, name);
        x.bdodbudid_num = rd.num(r, dbudid);
        x.bdodbudid.clear();
        // The link is stored as a number, while budgets are found by text key, so it is converted
        // here: 7 becomes "   7". The upper limit confines it to four digits and also keeps the
        // cast in range. With 10000 or more the key stays empty although linked() is true, so
        // linked() alone does not promise a usable key.
        if (x.bdodbudid_num > 0 && x.bdodbudid_num < 10000)
            if (auto k = budkey(static_cast<int>(x.bdodbudid_num)))
                x.bdodbudid = *k;
        double m = rd.num(r, method);
        // Accepts exact whole numbers only: 2 gives 2, but 2.5 gives 0, where whole would have cut
        // it to 2. NaN fails the equality test, and infinity, which passes it, is stopped by the
        // size limit.
        x.calcmethod = (m == std::trunc(m) && std::fabs(m) < 1e6) ? static_cast<int>(m) : 0;
        x.bdodbudyr = rd.num(r, yr);
        x.bdopbudus = rd.num(r, budus);
        x.bdopbudvs = rd.num(r, budvs);
    }
}

// opnames and opincats: a name per row.
void fill_names(const Reader& rd, std::vector<NameRow>& v) {
    F name = rd.f("name");
    for (int r = 1; r < static_cast<int>(v.size()); ++r) {
        v[r].deleted = rd.deleted(r);
        v[r].name = rd.str(r, name);
    }
}

} // namespace

// Builds the context in three steps: note the read counts, convert the rows, then derive the
// indexes. The tables do not depend on each other while rows are converted, since references are
// stored as numbers and resolved only on access. The indexes do need the finished rows.
RunContext RunContext::load(const RunTables& tables) {
    RunContext c;
    // This copy also keeps the tables alive, and with them the raw pointers that serve as keys in
    // read_at.
    c.tables = tables;
    // The counts are taken before any row is converted. Should a table be read again in between,
    // its count would differ from the one noted here, and the rows would not pass for current.
    // Null tables get no entry.
    for (const std::shared_ptr<Table>* t :
         {&tables.param, &tables.labor, &tables.tractors, &tables.selfpros, &tables.implmnts, &tables.durinv,
          &tables.opnames, &tables.opincats, &tables.opinputs, &tables.residual, &tables.products,
          &tables.abud, &tables.bbud, &tables.cbud, &tables.dbud, &tables.ebud})
        if (*t)
            c.read_at[t->get()] = (*t)->readCount();

    c.param = read_param(tables.param);
    load_rows(tables.labor, c.labor_rows, fill_labor);
    load_rows(tables.tractors, c.tractor_rows, fill_tractors);
    load_rows(tables.selfpros, c.selfpro_rows, fill_selfpros);
    load_rows(tables.implmnts, c.implmnt_rows, fill_implmnts);
    load_rows(tables.durinv, c.durinv_rows, fill_durinv);
    load_rows(tables.opnames, c.opname_rows, fill_names);
    load_rows(tables.opincats, c.opincat_rows, fill_names);
    load_rows(tables.opinputs, c.opinput_rows, fill_opinputs);
    load_rows(tables.residual, c.residual_rows, fill_residual);
    load_rows(tables.products, c.product_rows, fill_products);
    load_rows(tables.abud, c.abud_rows, fill_abud);
    load_rows(tables.bbud, c.bbud_rows, fill_bbud);
    load_rows(tables.cbud, c.cbud_rows, fill_cbud);
    load_rows(tables.dbud, c.dbud_rows, fill_dbud);
    load_rows(tables.ebud, c.ebud_rows, fill_ebud);

    // Indexes of the budget rows.
    c.abud_order.clear();
    c.abud_index.clear();
    for (int r = 1; r < static_cast<int>(c.abud_rows.size()); ++r) {
        // Leaving deleted records out here means one can neither appear in the ordered list nor
        // take a key away from a live record that has the same budid.
        if (c.abud_rows[r].deleted)
            continue;
        c.abud_order.push_back(r);
        // emplace leaves an existing entry alone, whereas assignment would let the last record
        // win. Later duplicates still stand in abud_order, so that list can be longer than the
        // index.
        c.abud_index.emplace(c.abud_rows[r].budid, r); // the first row of a key wins
    }
    // Keys are compared as text. Because they are padded on the left, this matches numeric order:
    // "   7" comes before "  12", as a blank sorts before a digit. Records with equal keys stay in
    // record-number order.
    std::stable_sort(c.abud_order.begin(), c.abud_order.end(),
                     [&](int a, int b) { return c.abud_rows[a].budid < c.abud_rows[b].budid; });
    // Each call must pair the rows with the table they came from. Child rows are grouped by their
    // own budid without checking that abud has such a budget, so a list may exist for a key that
    // abudByKey does not find.
    build_index(c.bbud_rows, tables.bbud, c.bbud_index, [](const BbudRow& x) { return x.bdopdate; });
    build_index(c.cbud_rows, tables.cbud, c.cbud_index, [](const CbudRow& x) { return x.bdpddate; });
    build_index(c.dbud_rows, tables.dbud, c.dbud_index, [](const DbudRow& x) { return x.bdopdate; });
    build_index(c.ebud_rows, tables.ebud, c.ebud_index, [](const EbudRow& x) { return x.bdopdate; });
    return c;
}

} // namespace tavo
