// The run context of the generator: the tables of both data sets read into
// memory once at the start of a run, with every numeric text parsed once.
//
// Input rows are kept by record number, rows marked deleted included,
// because record-number references reach them. Every reference goes through
// one guarded accessor (labor(k), tractor(k), ...): 1 to the record count
// gives that record, anything else the blank row of the table (texts empty,
// numbers 0), so no reference ever indexes past a table.
//
// Budget rows: each budget's child rows of bbud, cbud, dbud and ebud are
// indexed by budget key in date order (empty date first, ties by record
// number), rows marked deleted left out; abud is indexed by key. A run
// therefore costs time linear in the size of the data sets.
//
// Index convention: every vector here is indexed by record number; element
// 0 is the blank row and is never a real record.
#pragma once

#include "datasets/dbf.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavo {

class WorkAreas;

// The open tables of a run. A table left null reads as an empty table.
struct RunTables {
    std::shared_ptr<Table> param, labor, tractors, selfpros, implmnts, durinv, opnames, opincats, opinputs,
        residual, products;
    std::shared_ptr<Table> abud, bbud, cbud, dbud, ebud;

    // The tables of the work areas that open_all fills (abud 1, bbud 2,
    // param 3, products 4, tractors 5, selfpros 6, implmnts 7, durinv 8,
    // opincats 9, opinputs 10, labor 11, residual 12, cbud 13, dbud 14,
    // ebud 16, opnames 17).
    static RunTables from(const WorkAreas& wa);
};

// A record-number reference read from a field: the integer part of its
// numeric value when that is above 0, else 0 (none).
int refval(double numericValue);

// --- input rows (numbers parsed; texts without trailing blanks) ---

struct ParamRow {
    double diefuel = 0, elec = 0, gas = 0, lpgas = 0, natgas = 0, stint = 0, itint = 0;
    std::string location, comment;
};

struct LaborRow {
    bool deleted = false;
    std::string name, unit;
    double price = 0;
    double usage = 0; // as on disk when the run started
};

struct TractorRow {
    bool deleted = false;
    std::string name, size, ftcode;
    int torpu = 0;  // 1 tractor, 2 harvester
    int oorl = 0;   // 1 own, 2 lease
    int ltcode = 0; // labor reference
    double purprice = 0, fcrate = 0, lmult = 0, svrate = 0, rmrate = 0, uselife = 0, annuse = 0;
    double leaseamt = 0, lrmrate = 0, leasetime = 0;
    double usage = 0;
};

struct SelfproRow {
    bool deleted = false;
    std::string name, size, ftcode;
    int oorl = 0, ltcode = 0, addltcod = 0;
    double purprice = 0, perfrate = 0, fcrate = 0, lmult = 0, addlab = 0, svrate = 0, rmrate = 0;
    double uselife = 0, annuse = 0, leaseamt = 0, lrmrate = 0, leasetime = 0;
    double usage = 0;
};

struct ImplmntRow {
    bool deleted = false;
    std::string name, size;
    int tracnum = 0, ltcode = 0;
    double purprice = 0, perfrate = 0, tmult = 0, fmult = 0, addlab = 0, svrate = 0, rmrate = 0;
    double uselife = 0, annuse = 0;
    double usage = 0;
};

struct DurinvRow {
    bool deleted = false;
    std::string name, unit, ftcode;
    int ltcode = 0;
    double transftn = 0, fullut = 0, fcrate = 0, labuse = 0, purprice = 0, svrate = 0, rmrate = 0;
    double uselife = 0;
    double usage = 0;
};

// opnames and opincats: a name only.
struct NameRow {
    bool deleted = false;
    std::string name;
};

struct OpinputRow {
    bool deleted = false;
    std::string name, unit, costyld;
    double price = 0;
    int catnum = 0; // opincats reference (category number)
    double usage = 0;
};

struct ResidualRow {
    bool deleted = false;
    std::string name;
    double calnum = 0, costacre = 0, pincome = 0, pdirexp = 0, ptotexp = 0;
    double usage = 0;
};

struct ProductRow {
    bool deleted = false;
    std::string name, unit;
    double budprice = 0, highprice = 0, targprice = 0, futrprice = 0, averprice = 0;
    double loanprice = 0, lowprice = 0;
    double usage = 0;
};

// --- budget rows ---

struct AbudRow {
    int recno = 0;
    bool deleted = false;
    std::string budid; // key as stored, trailing blanks removed ("   7")
    std::string title1, title2, budunit;
    std::string budnum_text; // budnum as stored
    double bcfm = 0, eim = 0, ulm = 0, budnum = 0, acrebud = 0;
    std::array<int, 4> rnum{}; // r1num .. r4num (residual references)
    int entordur = 0;
};

struct BbudRow {
    int recno = 0;
    std::string budid;
    Date bdopdate;
    double bdoptimes = 0;
    int bdopname = 0, bdopimpl1 = 0, bdopimpl2 = 0, bdoptrac = 0, bdopself = 0, bdsplabor = 0;
    double bdsplabiq = 0;
    std::array<int, 6> bdopoi{};     // bdop1oi .. bdop6oi
    std::array<double, 6> bdopoiq{}; // bdop1oiq .. bdop6oiq
    // The raw numeric values of the two references the data error check
    // tests (a value below 1 counts as none).
    double bdoptrac_num = 0, bdopimpl1_num = 0;
};

struct CbudRow {
    int recno = 0;
    std::string budid;
    Date bdpddate;
    int bdpdnum = 0;
    double bdpdquan = 0;
};

struct DbudRow {
    int recno = 0;
    std::string budid;
    Date bdopdate;
    int bdopodi = 0;
    double bdoptimes = 0, bdopbudus = 0, bdopbudvs = 0;
    std::array<Date, 8> bdopdates{};  // bdopdate1 .. bdopdate8
    std::array<double, 8> bdopodiq{}; // bdopodiq1 .. bdopodiq8
    std::array<int, 8> appl{};        // appl1 .. appl8 (opnames references)
};

struct EbudRow {
    int recno = 0;
    std::string budid;
    Date bdopdate;
    double bdoptimes = 0;
    int bdopname = 0;
    double bdodbudid_num = 0; // numeric value of bdodbudid; the link counts when > 0
    std::string bdodbudid;    // key of the durable input budget ("   7"); "" when none
    int calcmethod = 0;       // 1, 2, or any other value (0) when not a whole number
    double bdodbudyr = 0, bdopbudus = 0, bdopbudvs = 0;
    bool linked() const { return bdodbudid_num > 0; }
};

struct RunContext {
    RunTables tables;

    ParamRow param; // record 1 of param; all blank when param is empty

    // Input rows by record number; element 0 is the blank row.
    std::vector<LaborRow> labor_rows;
    std::vector<TractorRow> tractor_rows;
    std::vector<SelfproRow> selfpro_rows;
    std::vector<ImplmntRow> implmnt_rows;
    std::vector<DurinvRow> durinv_rows;
    std::vector<NameRow> opname_rows, opincat_rows;
    std::vector<OpinputRow> opinput_rows;
    std::vector<ResidualRow> residual_rows;
    std::vector<ProductRow> product_rows;

    // Budget rows by record number (element 0 blank), deleted rows included.
    std::vector<AbudRow> abud_rows;
    std::vector<BbudRow> bbud_rows;
    std::vector<CbudRow> cbud_rows;
    std::vector<DbudRow> dbud_rows;
    std::vector<EbudRow> ebud_rows;

    // abud records not marked deleted, in budget-key order.
    std::vector<int> abud_order;

    // --- guarded accessors: a reference outside 1..count gives the blank row
    const LaborRow& labor(int k) const;
    const TractorRow& tractor(int k) const;
    const SelfproRow& selfpro(int k) const;
    const ImplmntRow& implmnt(int k) const;
    const DurinvRow& durinv(int k) const;
    const NameRow& opname(int k) const;
    const NameRow& opincat(int k) const;
    const OpinputRow& opinput(int k) const;
    const ResidualRow& residual(int k) const;
    const ProductRow& product(int k) const;
    const AbudRow& abud(int recno) const;
    const BbudRow& bbud(int recno) const;
    const CbudRow& cbud(int recno) const;
    const DbudRow& dbud(int recno) const;
    const EbudRow& ebud(int recno) const;

    // Record counts, deleted rows included (0 for an empty or missing table).
    int nlabor() const { return static_cast<int>(labor_rows.size()) - 1; }
    int ntractors() const { return static_cast<int>(tractor_rows.size()) - 1; }
    int nselfpros() const { return static_cast<int>(selfpro_rows.size()) - 1; }
    int nimplmnts() const { return static_cast<int>(implmnt_rows.size()) - 1; }
    int ndurinv() const { return static_cast<int>(durinv_rows.size()) - 1; }
    int nopnames() const { return static_cast<int>(opname_rows.size()) - 1; }
    int nopincats() const { return static_cast<int>(opincat_rows.size()) - 1; }
    int nopinputs() const { return static_cast<int>(opinput_rows.size()) - 1; }
    int nresidual() const { return static_cast<int>(residual_rows.size()) - 1; }
    int nproducts() const { return static_cast<int>(product_rows.size()) - 1; }
    int nabud() const { return static_cast<int>(abud_rows.size()) - 1; }

    // The abud record of a budget key ("   7"), 0 when no row (not marked
    // deleted) has it.
    int abudByKey(std::string_view key) const;

    // A budget's child record numbers in date order (empty date first, ties
    // by record number); rows marked deleted are left out. Empty when the
    // budget has none.
    const std::vector<int>& bbudOf(std::string_view key) const;
    const std::vector<int>& cbudOf(std::string_view key) const;
    const std::vector<int>& dbudOf(std::string_view key) const;
    const std::vector<int>& ebudOf(std::string_view key) const;

    // How often each table had been read from its file when its rows above
    // were taken from it (Table::readCount). The usage flush writes only into
    // a table that still holds those rows, not one read again since, and
    // moves the count on past its own write, after which the table is read
    // again with the rows unchanged.
    mutable std::unordered_map<const Table*, uint64_t> read_at;

    // Reads every table once. Throws DbfError from the store.
    static RunContext load(const RunTables& tables);
    static RunContext load(const WorkAreas& wa) { return load(RunTables::from(wa)); }

    using ChildIndex = std::unordered_map<std::string, std::vector<int>>;
    ChildIndex bbud_index, cbud_index, dbud_index, ebud_index;
    std::unordered_map<std::string, int> abud_index;
};

} // namespace tavo
