/*
 * Renumbers and packs the tables of a budget set. plan_renum only reads: it decides whether the
 * numbers in `budnum` are usable and which old key becomes which new one. apply_renum then carries
 * that plan out on the staged copies of a SetRewrite. The plan must be complete before any key is
 * rewritten, because it maps keys as they were. renum and close_budget_set run the two in that
 * order, commit the copies together, and have reopen_after put `abud` back in key order.
 */
#include "budgets/core/budpack.h"
#include "core/text.h"

#include "core/appstate.h"
#include "budgets/core/budcore.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/workareas.h"

#include <cmath>
#include <set>
#include <unordered_map>

namespace tavo {

namespace {

fs::path budget_folder(const AppState& st) { return fs::path(st.budget_set_name); }

// New keys of a renumbering: old key (as stored in abud) -> new key.
struct RenumPlan {
    std::unordered_map<std::string, std::string> newkey;
    RenumStatus status = RenumStatus::Unchanged;
};

RenumPlan plan_renum(const Table& abud, const Table& ebud) {
    RenumPlan plan;
    const std::vector<int> rows = budgets_in_key_order(abud);
    if (rows.empty()) {
        plan.status = RenumStatus::NoBudgets;
        return plan;
    }
    const int n = static_cast<int>(rows.size());
    // Repeats are looked for before the range, so the numbers 1, 1, 5 give UsedTwice and not
    // NotOneToN. Once both checks pass, n distinct whole numbers from 1 to n must be a
    // permutation.
    std::set<double> seen;
    for (int r : rows)
        if (!seen.insert(numval(abud.str(r, "budnum"))).second) {
            plan.status = RenumStatus::UsedTwice;
            return plan;
        }
    // Every budget's position must equal its number afterwards: the numbers
    // are exactly 1 to n, each once.
    for (double v : seen)
        if (v != std::floor(v) || v < 1 || v > n) {
            plan.status = RenumStatus::NotOneToN;
            return plan;
        }
    bool same = true;
    for (int r : rows) {
        const std::string old = abud.raw(r, "budid");
        const int num = static_cast<int>(numval(abud.str(r, "budnum")));
        plan.newkey.emplace(old, *budkey(num)); // the first budget of a repeated key wins
        if (numval(abud.str(r, "budnum")) != numval(old))
            same = false;
    }
    if (same) {
        // Matching numbers are not enough for Unchanged: a link to a budget that no longer exists
        // still needs the rewrite that turns it into deadkey. Links reading 0 name no budget and
        // are passed over.
        for (int r : ebud.scan(false)) {
            const std::string link = ebud.str(r, "bdodbudid");
            if (numval(link) == 0)
                continue;
            auto k = budkey(link);
            if (!k || !plan.newkey.count(*k)) {
                same = false;
                break;
            }
        }
    }
    plan.status = same ? RenumStatus::Unchanged : RenumStatus::Renumbered;
    return plan;
}

// When budget 3 becomes 1, "   3" gives "   1". A text that budkey refuses, or a key that is not
// in the plan, gives deadkey.
std::string rekey(const RenumPlan& plan, const std::string& text) {
    auto k = budkey(text);
    if (!k)
        return deadkey;
    auto it = plan.newkey.find(*k);
    return it == plan.newkey.end() ? deadkey : it->second;
}

// Re-keys the staged copies: child rows and links by the plan, then each
// budget's key and number, and abud in key order.
void apply_renum(const RenumPlan& plan, SetRewrite& rw) {
    for (const char* name : {"bbud", "cbud", "dbud", "ebud"}) {
        Table& t = rw.stage(name);
        const bool links = std::string(name) == "ebud";
        // Rows marked deleted are re-keyed too. Each row is mapped once from its old key, so a
        // swap of budgets 1 and 2 cannot merge their rows.
        for (int r = 1; r <= t.recCount(); ++r) {
            const std::string old = t.str(r, "budid");
            const std::string nk = rekey(plan, old);
            if (t.raw(r, "budid") != nk)
                t.setStr(r, "budid", nk);
            if (links) {
                const std::string ol = t.str(r, "bdodbudid");
                const std::string nl = rekey(plan, ol);
                if (t.raw(r, "bdodbudid") != nl)
                    t.setStr(r, "bdodbudid", nl);
            }
        }
    }
    Table& abud = rw.stage("abud");
    // Must come before the loop: plan_renum checked the numbers of undeleted rows only, and the
    // dereference of budkey below needs a number it accepts.
    abud.pack(); // rows marked deleted are no budgets
    for (int r = 1; r <= abud.recCount(); ++r) {
        const std::string nk = *budkey(static_cast<int>(numval(abud.str(r, "budnum"))));
        abud.setStr(r, "budid", nk);
        abud.setStr(r, "budnum", nk);
    }
    // With keys 1 to n used once each, sorting puts key r in record r, the position linked_budget
    // reads.
    abud.sort([](const Table& t, int r) { return t.raw(r, "budid"); });
}

void reopen_after(const AppState& st, WorkAreas& wa) {
    auto abud = Table::open(budget_table(st, "abud"));
    // The area is opened again only when Table::open gives another object than the one it holds.
    // The order is built afterwards, on the table the area then has.
    if (wa.at(area::abud) != abud)
        wa.open(area::abud, budget_table(st, "abud"));
    wa.setOrder(area::abud, std::make_shared<Order>(wa.at(area::abud), keys::budid()));
    for (int n : {area::bbud, area::cbud, area::dbud, area::ebud})
        wa.setOrder(n, nullptr);
}

} // namespace

RenumStatus renum(const AppState& st, WorkAreas& wa) {
    auto abud = wa.at(area::abud);
    if (!abud)
        throw DbfError(budget_table(st, "abud"), "the budget table is not open");
    for (auto [n, name] : {std::pair{area::bbud, "bbud"}, std::pair{area::cbud, "cbud"},
                           std::pair{area::dbud, "dbud"}, std::pair{area::ebud, "ebud"}}) {
        wa.open(n, budget_table(st, name));
        wa.setOrder(n, nullptr);
    }
    RenumPlan plan = plan_renum(*abud, *wa.at(area::ebud));
    if (plan.status != RenumStatus::Renumbered)
        return plan.status;
    {
        SetRewrite rw(budget_folder(st));
        try {
            apply_renum(plan, rw);
        } catch (const DbfError& e) {
            rw.rethrowNamed(e);
        }
        rw.commit();
    }
    reopen_after(st, wa);
    return RenumStatus::Renumbered;
}

RenumStatus renum(const AppState& st, WorkAreas& wa, int& err) {
    RenumStatus s = renum(st, wa);
    if (s == RenumStatus::NoBudgets || s == RenumStatus::UsedTwice || s == RenumStatus::NotOneToN)
        err = 1;
    return s;
}

CloseOutcome close_budget_set(const AppState& st, WorkAreas& wa, bool packbuds) {
    CloseOutcome out;
    try {
        // Shares ownership of the five tables for the whole call, which keeps the raw pointers in
        // `children` valid. A table that is not open throws here and is reported as Failed.
        BudgetTables live = BudgetTables::from(wa);
        SetRewrite rw(budget_folder(st));
        const std::pair<const char*, Table*> children[4] = {{"bbud", live.bbud.get()},
                                                            {"cbud", live.cbud.get()},
                                                            {"dbud", live.dbud.get()},
                                                            {"ebud", live.ebud.get()}};
        bool any = false;
        try {
            for (auto& [name, t] : children)
                if (t->scan(false).size() != static_cast<size_t>(t->recCount())) {
                    rw.stage(name).pack();
                    any = true;
                }
            if (packbuds) {
                Table& abud = rw.stage("abud");
                any = true;
                abud.pack();
                // Numbers are the row positions left after packing. With keys 1, 2, 4 remaining in
                // that order, key 4 gets number 3; the plan then moves its child rows and links to
                // 3, while links to the deleted budget 3 become deadkey.
                for (int r = 1; r <= abud.recCount(); ++r)
                    abud.setStr(r, "budnum", *budkey(r));
                if (abud.recCount() > 0) {
                    // Plan against the packed copies, so the numbers are positions.
                    RenumPlan plan = plan_renum(abud, rw.stage("ebud"));
                    // Row positions are distinct and run from 1 to n, so the plan is either
                    // Renumbered or Unchanged. apply_renum stages the tables by name again and
                    // relies on getting these packed copies back.
                    if (plan.status == RenumStatus::Renumbered)
                        apply_renum(plan, rw);
                }
            }
        } catch (const DbfError& e) {
            rw.rethrowNamed(e);
        }
        if (any)
            rw.commit();
        if (packbuds) {
            reopen_after(st, wa);
            out.status = CloseStatus::Renumbered;
        }
    } catch (const TableChangedError& e) {
        out.status = CloseStatus::Failed;
        out.error = e.what();
        out.outside = true;
    } catch (const std::exception& e) {
        out.status = CloseStatus::Failed;
        out.error = e.what();
    }
    return out;
}

} // namespace tavo
