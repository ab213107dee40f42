// Budget-set benchmark: a budget set of N budgets (10 operations, 2 products,
// 1 single durable and 1 durable link each; child rows of all budgets
// interleaved and abud stored in reverse key order, so nothing is found by
// position) timed over three commands that visit every budget:
//   - the budget list printout with every budget marked,
//   - Renumber with the numbers reversed,
//   - closing the set with packing (a tenth of the budgets deleted).
// Prints the time per budget for N = 1000 and 4000; it should stay flat as
// N grows.
//
//   bench_budsets [N ...]
#include "synthetic_set.h"

#include "core/appstate.h"
#include "budgets/core/budpack.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "fixture/tempdir.h"
#include "reports/budlist_printer.h"
#include "reports/devicefile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace tavo;

namespace {

// The one-write table writer of the synthetic sets.
using bench::i;
using bench::layout;
using bench::Row;
using bench::write_dbf;

const char* const input_tables[] = {"residual", "products", "opnames",  "implmnts", "tractors",
                                    "selfpros", "labor",    "opinputs", "durinv"};

void write_set(const fs::path& dir, int nbud) {
    for (const char* t : input_tables) {
        std::vector<Row> rows;
        for (int k = 1; k <= 20; ++k)
            rows.push_back({{"name", std::string(t) + " " + i(k)}, {"unit", "u"}});
        write_dbf(dir / (std::string(t) + ".dbf"), layout(t), rows);
    }
    std::vector<Row> abud, bbud, cbud, dbud, ebud;
    // clang-format off
    for (int b = nbud; b >= 1; --b)
        abud.push_back({{"budid", *budkey(b)}, {"title1", "Budget " + i(b)}, {"title2", "bench"},
                        {"budunit", "acre"}, {"bcfm", "1"}, {"budnum", "Y"}, {"entordur", "1"}});
    // clang-format on
    for (int o = 0; o < 10; ++o)
        for (int b = 1; b <= nbud; ++b) {
            const std::string key = *budkey(b);
            // clang-format off
            bbud.push_back({{"budid", key}, {"bdopdate", "2024" + std::string(o < 9 ? "0" : "") + i(10 - o) + "15"},
                            {"bdoptimes", "1"}, {"bdopname", i(1 + o)}, {"bdopimpl1", i(1 + b % 20)},
                            {"bdop1oi", i(1 + o)}, {"bdop1oiq", "2"}});
            if (o < 2) cbud.push_back({{"budid", key}, {"bdpddate", "2024080" + i(1 + o)}, {"bdpdnum", "3"},
                                       {"bdpdquan", "50"}});
            if (o == 0) {
                dbud.push_back({{"budid", key}, {"bdopdate", "20240301"}, {"bdopodi", "2"}, {"bdoptimes", "100"},
                                {"bdopbudus", "160"}});
                ebud.push_back({{"budid", key}, {"bdopdate", "20240301"}, {"bdopname", "1"},
                                {"bdodbudid", *budkey(1 + b % nbud)}, {"bdopbudus", "1"}, {"bdoptimes", "100"}});
            }
            // clang-format on
        }
    write_dbf(dir / "abud.dbf", layout("abud"), abud);
    write_dbf(dir / "bbud.dbf", layout("bbud"), bbud);
    write_dbf(dir / "cbud.dbf", layout("cbud"), cbud);
    write_dbf(dir / "dbud.dbf", layout("dbud"), dbud);
    write_dbf(dir / "ebud.dbf", layout("ebud"), ebud);
}

void open_set(const fs::path& dir, WorkAreas& wa) {
    // clang-format off
    const std::pair<int, const char*> tabs[] = {
        {area::abud, "abud"},         {area::bbud, "bbud"},         {area::cbud, "cbud"},
        {area::dbud, "dbud"},         {area::ebud, "ebud"},         {area::residual, "residual"},
        {area::products, "products"}, {area::opnames, "opnames"},   {area::implmnts, "implmnts"},
        {area::tractors, "tractors"}, {area::selfpros, "selfpros"}, {area::labor, "labor"},
        {area::opinputs, "opinputs"}, {area::durinv, "durinv"}};
    // clang-format on
    for (auto [n, name] : tabs)
        wa.open(n, dir / (std::string(name) + ".dbf"));
    wa.setOrder(area::abud, std::make_shared<Order>(wa.at(area::abud), keys::budid()));
}

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> ns;
    for (int a = 1; a < argc; ++a)
        ns.push_back(std::atoi(argv[a]));
    if (ns.empty())
        ns = {1000, 4000};
    std::printf("%8s %22s %22s %22s\n", "budgets", "list ms (us/budget)", "renum ms (us/budget)",
                "pack ms (us/budget)");
    for (int n : ns) {
        fixture::TempDir dir;
        write_set(dir.path(), n);
        AppState st;
        st.budget_set_name = dir.path().string();
        WorkAreas wa;
        open_set(dir.path(), wa);

        auto t0 = Clock::now();
        DeviceFile dev;
        const int listed = print_budget_lists(dev, wa);
        const double list = ms_since(t0);

        // Renumber: the budget in key position k gets number n - k + 1.
        Table& abud = *wa.at(area::abud);
        const std::vector<int> keyed = wa.order(area::abud)->recs();
        for (size_t k = 0; k < keyed.size(); ++k)
            abud.setStr(keyed[k], "budnum", i(n - static_cast<int>(k)));
        t0 = Clock::now();
        const RenumStatus rs = renum(st, wa);
        const double ren = ms_since(t0);

        // Close with packing: every tenth budget deleted with its rows.
        Table& a2 = *wa.at(area::abud);
        for (int r = 1; r <= a2.recCount(); r += 10)
            a2.setDeleted(r, true);
        t0 = Clock::now();
        const CloseOutcome co = close_budget_set(st, wa, true);
        const double pack = ms_since(t0);

        std::printf(
            "%8d %12.1f (%7.1f) %12.1f (%7.1f) %12.1f (%7.1f)   listed %d, renum %s, pack %s, %d left\n", n,
            list, list * 1000.0 / n, ren, ren * 1000.0 / n, pack, pack * 1000.0 / n, listed,
            rs == RenumStatus::Renumbered ? "done" : "NOT DONE",
            co.status == CloseStatus::Renumbered ? "done" : ("FAILED " + co.error).c_str(),
            Table::open(dir.path() / "abud.dbf")->recCount());
    }
    return 0;
}
