/*
 * Walks the budgets that take part in a run, collects the references that name no tractor or no
 * input category, and lays them out as report rows in the text sink. find_data_errors only reads
 * the context; errcheck turns its list into the report and a 0 or 1 result, and GENERATE ends the
 * run on a 1.
 */
#include "generator/errcheck.h"

#include "datasets/numtext.h"
#include "generator/generate.h"

namespace tavo {

std::vector<DataError> find_data_errors(const RunContext& ctx, int budget_run) {
    std::vector<DataError> out;
    for (int rec : ctx.abud_order) {
        const AbudRow& bud = ctx.abud(rec);
        const double units = budget_run == 2 ? bud.acrebud : bud.budnum;
        // Written as a negation so that a NaN unit count is skipped too.
        if (!(units > 0))
            continue;
        const std::string title = trim(bud.title1);
        int opnum = 0;
        for (int b : ctx.bbudOf(bud.budid)) {
            const BbudRow& op = ctx.bbud(b);
            ++opnum;
            // A reference below 1 names no record, like 0.
            if (op.bdopimpl1_num > 0 && (op.bdoptrac_num < 1 || op.bdoptrac_num >= ctx.ntractors() + 1))
                out.push_back({title, opnum, errcheck_tractor});
            for (int n : op.bdopoi) {
                if (n <= 0)
                    continue;
                const OpinputRow& in = ctx.opinput(n);
                if (in.catnum < 1 || in.catnum > ctx.nopincats())
                    out.push_back({title, opnum, trim(in.name) + errcheck_category});
            }
        }
    }
    return out;
}

int errcheck(const RunContext& ctx, int budget_run, TextSink& dev) {
    const std::vector<DataError> errors = find_data_errors(ctx, budget_run);
    dev.clear();
    dev.say(4, 0, errcheck_title);
    dev.say(5, 0, errcheck_heads);
    dev.say(6, 0, std::string(86, '-'));
    int row = 6;
    for (const DataError& e : errors) {
        ++row;
        dev.say(row, 0, e.title);
        dev.say(row, 40, std::to_string(e.opnum));
        dev.say(row, 55, e.problem);
    }
    // With no errors the closing text lands on row 8; three errors fill rows 7 to 9 and move it to
    // row 11.
    dev.say(row + 2, 0, errcheck_close);
    dev.load("table2");
    return errors.empty() ? 0 : 1;
}

} // namespace tavo
