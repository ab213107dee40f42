// Whole-farm run benchmark: a synthetic plan of N enterprise budgets (40
// operations with an implement, a tractor and six inputs each, 3 products,
// 2 single durables, 2 residual items), every budget with units, one in
// four charged by a durable input budget (methods 1 and 2 in turn), over a
// realistic input set. The run context is built in memory, so the figures
// are the generator's alone. Prints the time per budget for N = 250, 1000
// and 4000; it should stay flat as N grows.
#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/generate.h"
#include "generator/null_sink.h"
#include "generator/runstate.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace tavo;

namespace {

using gentest::NullSink;

// Stands in for the report output: GENERATE calls back here, and the per-budget and end-of-run
// callbacks do nothing, so no formatting time enters the figures.
class NullPrinter : public BudgetPrinter {
public:
    void prtbudout(const RunContext&, RunState&) override {}
    void endbudrun(const RunContext&, RunState&) override {}
    // Assigns instead of adding, so after several calls the last total would remain. Printing it
    // lets two runs of the same N be compared for equal results.
    void prtwfout(const RunContext& ctx, RunState& st) override { checksum = st.wf_tottotcst; }
    double checksum = 0;
};

// Puts an empty row at index 0 so that the rows pushed afterwards sit at 1, 2, 3 and so on, and a
// row number can be used directly as the vector index.
template <class Row>
void blank_first(std::vector<Row>& v) {
    v.clear();
    v.emplace_back();
}

// Fills the lookup tables first, then the budgets, because the budget rows copy tractor numbers
// out of the implement rows. No random numbers are used, so the same n gives the same plan.
RunContext synthetic(int n) {
    RunContext ctx;
    ctx.param.diefuel = 3.00;
    ctx.param.gas = 3.50;
    ctx.param.stint = 8;
    ctx.param.itint = 8;

    blank_first(ctx.labor_rows);
    for (int k = 1; k <= 6; ++k)
        ctx.labor_rows.push_back({false, "Labor " + std::to_string(k), "hour", 10.0 + k, 0});
    blank_first(ctx.tractor_rows);
    for (int k = 1; k <= 12; ++k) {
        TractorRow t;
        t.name = "Tractor " + std::to_string(k);
        t.size = std::to_string(100 + 10 * k);
        t.ftcode = "DI";
        // Tractors 4, 8 and 12 get 2 here and tractors 3, 6, 9 and 12 get 2 on the next line, so
        // tractor 12 has both.
        t.torpu = k % 4 == 0 ? 2 : 1;
        t.oorl = k % 3 == 0 ? 2 : 1;
        // Stays within the six labor rows: tractor 5 gets 6 and tractor 6 wraps to 1.
        t.ltcode = 1 + k % 6;
        t.purprice = 50000 + 1000 * k;
        t.fcrate = 5 + k * 0.5;
        t.lmult = 1.1;
        t.svrate = 20;
        t.rmrate = 100;
        t.uselife = 10;
        t.annuse = 400;
        t.leaseamt = 3000;
        t.lrmrate = 10;
        t.leasetime = 100;
        ctx.tractor_rows.push_back(t);
    }
    // Left with just the blank row; no operation below refers to this table.
    blank_first(ctx.selfpro_rows);
    blank_first(ctx.implmnt_rows);
    for (int k = 1; k <= 40; ++k) {
        ImplmntRow i;
        i.name = "Implement " + std::to_string(k);
        i.tracnum = 1 + k % 12;
        i.ltcode = k % 3 == 0 ? 2 : 0;
        i.purprice = 900 + 100 * k;
        i.perfrate = 0.1 + 0.01 * k;
        i.tmult = 1 + (k % 3) * 0.25;
        i.fmult = 1;
        i.addlab = 1;
        i.svrate = 10;
        i.rmrate = 60;
        i.uselife = 5;
        i.annuse = 200;
        ctx.implmnt_rows.push_back(i);
    }
    blank_first(ctx.durinv_rows);
    for (int k = 1; k <= 10; ++k) {
        DurinvRow d;
        d.name = "Durable " + std::to_string(k);
        d.unit = "each";
        d.transftn = k % 2 ? 0.5 : 0;
        d.ltcode = 1;
        d.labuse = 1;
        d.ftcode = "GA";
        d.fcrate = 2;
        d.fullut = 100;
        d.purprice = 10000;
        d.svrate = 10;
        d.rmrate = 50;
        d.uselife = 10;
        ctx.durinv_rows.push_back(d);
    }
    blank_first(ctx.opname_rows);
    for (int k = 1; k <= 50; ++k)
        ctx.opname_rows.push_back({false, "Operation " + std::to_string(k)});
    blank_first(ctx.opincat_rows);
    for (int k = 1; k <= 12; ++k)
        ctx.opincat_rows.push_back({false, "Category " + std::to_string(k)});
    blank_first(ctx.opinput_rows);
    for (int k = 1; k <= 300; ++k) {
        OpinputRow o;
        o.name = "Input " + std::to_string(k);
        o.unit = "lb";
        o.costyld = k % 5 == 0 ? "Y" : "N";
        o.price = 0.25 + 0.01 * k;
        o.catnum = 1 + k % 12;
        ctx.opinput_rows.push_back(o);
    }
    blank_first(ctx.residual_rows);
    for (int k = 1; k <= 4; ++k) {
        ResidualRow r;
        r.name = "Residual " + std::to_string(k);
        r.calnum = k;
        r.costacre = 12.5;
        r.pincome = r.pdirexp = r.ptotexp = 2;
        ctx.residual_rows.push_back(r);
    }
    blank_first(ctx.product_rows);
    for (int k = 1; k <= 30; ++k) {
        ProductRow p;
        p.name = "Product " + std::to_string(k);
        p.unit = "bu";
        p.budprice = 3 + k;
        ctx.product_rows.push_back(p);
    }

    // The blank rows must be in place before the first budget is added, since each recno below is
    // taken from the current vector size.
    blank_first(ctx.abud_rows);
    blank_first(ctx.bbud_rows);
    blank_first(ctx.cbud_rows);
    blank_first(ctx.dbud_rows);
    blank_first(ctx.ebud_rows);
    const int durables = 8; // durable input budgets, keys n + 1 .. n + 8
    // Appends one budget and its child rows, keeping the row vectors and the key indexes in step:
    // each index entry holds positions in the matching vector.
    auto budget = [&](int num, bool durable) {
        AbudRow a;
        a.recno = static_cast<int>(ctx.abud_rows.size());
        // The key is dereferenced unchecked, so num must be one that budkey can turn into a key;
        // the largest used is 4008.
        a.budid = *budkey(num);
        a.title1 = (durable ? "Durable budget " : "Budget ") + std::to_string(num);
        a.budunit = durable ? "farm" : "acre";
        a.bcfm = 1 + num % 12;
        a.ulm = 0.1;
        a.acrebud = durable ? 0 : 10 + num % 7;
        a.entordur = durable ? 2 : 1;
        // Two different residual rows out of four: budget 3 gets 4 and 1. The zeros leave the
        // other two slots empty.
        if (!durable)
            a.rnum = {1 + num % 4, 1 + (num + 1) % 4, 0, 0};
        ctx.abud_rows.push_back(a);
        ctx.abud_index[a.budid] = a.recno;
        ctx.abud_order.push_back(a.recno);

        const int ops = durable ? 10 : 40;
        auto& bb = ctx.bbud_index[a.budid];
        for (int o = 0; o < ops; ++o) {
            BbudRow b;
            b.recno = static_cast<int>(ctx.bbud_rows.size());
            b.budid = a.budid;
            // Integer division spreads the operations over the year: with 40 operations, number 4
            // gives 48 / 40 = 1, so February, and number 39 gives December. Days stop at 28 to be
            // valid in any month. Dates are not strictly ascending: operation 27 falls on
            // September 28 and operation 28 on September 1.
            b.bdopdate = Date{2024, 1 + o * 12 / ops, 1 + o % 28};
            b.bdoptimes = 1;
            b.bdopname = 1 + (num + o) % 50;
            // Over 40 operations this uses each of the 40 implements once, starting at a different
            // one for the next budget.
            b.bdopimpl1 = 1 + (num + o) % 40;
            b.bdoptrac = ctx.implmnt_rows[static_cast<size_t>(b.bdopimpl1)].tracnum;
            // The context is not loaded from tables here, so the _num copies are set by hand and
            // must agree with the plain fields.
            b.bdoptrac_num = b.bdoptrac;
            b.bdopimpl1_num = b.bdopimpl1;
            for (int s = 0; s < 6; ++s) {
                // o * 6 + s runs from 0 to 239, below 300, so the 240 slots of an enterprise
                // budget name 240 different inputs. Budget 1 starts at input 8, budget 2 at 15.
                b.bdopoi[static_cast<size_t>(s)] = 1 + (num * 7 + o * 6 + s) % 300;
                b.bdopoiq[static_cast<size_t>(s)] = 1 + s;
            }
            bb.push_back(b.recno);
            ctx.bbud_rows.push_back(b);
        }
        // Durable budgets end here, with operations only; they have no products and are not
        // themselves charged by another durable budget.
        if (durable)
            return;
        auto& cb = ctx.cbud_index[a.budid];
        for (int p = 0; p < 3; ++p) {
            CbudRow c;
            c.recno = static_cast<int>(ctx.cbud_rows.size());
            c.budid = a.budid;
            c.bdpddate = Date{2024, 7 + p, 1};
            c.bdpdnum = 1 + (num + p) % 30;
            c.bdpdquan = 40 + p;
            cb.push_back(c.recno);
            ctx.cbud_rows.push_back(c);
        }
        auto& db = ctx.dbud_index[a.budid];
        for (int d = 0; d < 2; ++d) {
            DbudRow r;
            r.recno = static_cast<int>(ctx.dbud_rows.size());
            r.budid = a.budid;
            r.bdopdate = Date{2024, 3 + d, 1};
            r.bdopodi = 1 + (num + d) % 10;
            r.bdoptimes = 50;
            r.bdopbudus = 4;
            r.bdopodiq[0] = 2;
            r.bdopdates[0] = Date{2024, 5, 1};
            db.push_back(r.recno);
            ctx.dbud_rows.push_back(r);
        }
        if (num % 4 == 0) {
            EbudRow e;
            e.recno = static_cast<int>(ctx.ebud_rows.size());
            e.budid = a.budid;
            e.bdopdate = Date{2024, 6, 1};
            e.bdoptimes = 100;
            e.bdopname = 1;
            // With n = 1000, budget 4 is charged by 1002, budget 28 by 1008, and budget 32 wraps
            // to 1001.
            const int to = n + 1 + (num / 4) % durables;
            e.bdodbudid = *budkey(to);
            e.bdodbudid_num = to;
            // As the number of durable budgets is even, each one is used with a single method: n +
            // 1, n + 3 and so on with 1, the others with 2. An odd count would mix them.
            e.calcmethod = (num / 4) % 2 ? 2 : 1;
            e.bdodbudyr = 10;
            e.bdopbudus = 20;
            ctx.ebud_index[a.budid].push_back(e.recno);
            ctx.ebud_rows.push_back(e);
        }
    };
    for (int num = 1; num <= n; ++num)
        budget(num, false);
    // Numbered after the enterprise budgets, matching the keys already stored in the charge rows,
    // and so last in abud_order.
    for (int num = n + 1; num <= n + durables; ++num)
        budget(num, true);
    return ctx;
}

} // namespace

int main() {
    NullSink dev;
    for (int n : {250, 1000, 4000}) {
        const RunContext ctx = synthetic(n);
        // A new run state and printer for each size keep totals from carrying over.
        RunState st;
        NullPrinter printer;
        const auto t0 = std::chrono::steady_clock::now();
        // The 2 asks for the whole-farm run; bench_generator passes 1 for its budget run.
        const GenerateResult r = GENERATE(ctx, st, 2, printer, dev);
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        // The time is divided by n, although it includes the eight durable budgets; at n = 250
        // that is 258 budgets' work over 250, a small upward bias that fades as n grows.
        std::printf("whole-farm run: %5d budgets (%d calculated)  %9.1f ms  %7.1f us/budget  "
                    "farm total %.2f%s\n",
                    n, r.bn, ms, 1000.0 * ms / n, printer.checksum, r.errorcheck ? "  (data errors)" : "");
    }
    return 0;
}
