#include "budgets/core/budpack.h"
#include "core/text.h"

#include "core/appstate.h"
#include "budgets/core/budcore.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <unistd.h>
#include <unordered_map>

namespace tavo {

namespace {

const char* const budget_table_names[5] = {"abud", "bbud", "cbud", "dbud", "ebud"};

// Flushes a file or a folder to the disk; best effort (a folder that cannot
// be opened for syncing is left to the system).
void sync_path(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Flushes a file that is about to replace an original: a failure (the disk
// filled while the system wrote it back) must stop the replacement.
void sync_file(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0)
        throw DbfError(p, std::string("cannot be opened to flush it: ") + std::strerror(errno));
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        throw DbfError(p, std::string("cannot be written to the disk: ") + std::strerror(err));
}

// "abud.dbf" -> "abud.new.dbf" (keeping the case of the stem and extension).
fs::path sibling(const fs::path& orig, const char* tag) {
    return orig.parent_path() / (orig.stem().string() + "." + tag + orig.extension().string());
}

fs::path budget_folder(const AppState& st) {
    return fs::path(st.budget_set_name);
}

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
    abud.pack(); // rows marked deleted are no budgets
    for (int r = 1; r <= abud.recCount(); ++r) {
        const std::string nk = *budkey(static_cast<int>(numval(abud.str(r, "budnum"))));
        abud.setStr(r, "budid", nk);
        abud.setStr(r, "budnum", nk);
    }
    abud.sort([](const Table& t, int r) { return t.raw(r, "budid"); });
}

void reopen_after(const AppState& st, WorkAreas& wa) {
    auto abud = Table::open(budget_table(st, "abud"));
    if (wa.at(area::abud) != abud)
        wa.open(area::abud, budget_table(st, "abud"));
    wa.setOrder(area::abud, std::make_shared<Order>(wa.at(area::abud), keys::budid()));
    for (int n : {area::bbud, area::cbud, area::dbud, area::ebud})
        wa.setOrder(n, nullptr);
}

} // namespace

// ---- SetRewrite -------------------------------------------------------------

SetRewrite::SetRewrite(fs::path folder) : folder_(std::move(folder)) {
    recover_budget_set(folder_);
}

SetRewrite::~SetRewrite() {
    if (!done_)
        discard();
}

Table& SetRewrite::stage(const std::string& name) {
    for (auto& it : items_)
        if (it.name == name)
            return *it.copy;
    Item it;
    it.name = name;
    it.orig = Table::resolve(folder_ / (name + ".dbf"));
    if (!fs::exists(it.orig))
        throw DbfError(it.orig, "the table file is missing");
    it.tmp = sibling(it.orig, "new");
    it.old = sibling(it.orig, "old");
    std::error_code ec;
    copy_file_whole(it.orig, it.tmp, ec);
    if (ec)
        throw DbfError(it.tmp, "cannot write the temporary copy: " + ec.message());
    items_.push_back(it);
    items_.back().copy = Table::open(items_.back().tmp);
    return *items_.back().copy;
}

bool SetRewrite::staged(const std::string& name) const {
    for (auto& it : items_)
        if (it.name == name)
            return true;
    return false;
}

void SetRewrite::commit() {
    for (auto& it : items_)
        it.copy.reset();
    for (auto& it : items_)
        sync_file(it.tmp);
    // Keep a copy of each original until all are replaced.
    for (auto& it : items_) {
        std::error_code ec;
        copy_file_whole(it.orig, it.old, ec);
        if (ec)
            throw DbfError(it.old, "cannot keep a copy of the table: " + ec.message());
        sync_file(it.old);
    }
    sync_path(folder_);
    size_t replaced = 0;
    try {
        for (auto& it : items_) {
            std::error_code ec;
            fs::rename(it.tmp, it.orig, ec);
            if (ec)
                throw DbfError(it.orig, "cannot replace the table: " + ec.message());
            ++replaced;
            if (budset_replace_hook())
                budset_replace_hook()(it.name);
        }
    } catch (...) {
        // Put back the originals already replaced, then drop the rest.
        for (size_t i = 0; i < replaced; ++i) {
            std::error_code ec;
            fs::rename(items_[i].old, items_[i].orig, ec);
        }
        discard();
        sync_path(folder_);
        done_ = true;
        reloadLive();
        throw;
    }
    sync_path(folder_);
    for (auto& it : items_) {
        std::error_code ec;
        fs::remove(it.old, ec);
    }
    done_ = true;
    reloadLive();
}

void SetRewrite::discard() {
    for (auto& it : items_) {
        it.copy.reset();
        std::error_code ec;
        fs::remove(it.tmp, ec);
        fs::remove(it.old, ec);
    }
}

void SetRewrite::reloadLive() {
    for (auto& it : items_)
        Table::open(it.orig)->reload();
}

std::function<void(const std::string&)>& budset_replace_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool recover_budget_set(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    std::vector<fs::path> news, olds;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        const std::string low = lower(name);
        for (const char* t : budget_table_names) {
            const std::string base = t;
            if (low == base + ".new.dbf")
                news.push_back(e.path());
            else if (low == base + ".old.dbf")
                olds.push_back(e.path());
        }
    }
    if (news.empty() && olds.empty())
        return false;
    if (!news.empty()) {
        // The rewrite did not complete: every kept original goes back.
        for (auto& o : olds) {
            const std::string name = o.filename().string();
            const fs::path orig = folder / (name.substr(0, 4) + name.substr(8));
            fs::rename(o, orig, ec);
        }
        for (auto& n : news)
            fs::remove(n, ec);
    } else {
        for (auto& o : olds)
            fs::remove(o, ec);
    }
    sync_path(folder);
    return true;
}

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
        apply_renum(plan, rw);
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
        BudgetTables live = BudgetTables::from(wa);
        SetRewrite rw(budget_folder(st));
        const std::pair<const char*, Table*> children[4] = {
            {"bbud", live.bbud.get()}, {"cbud", live.cbud.get()},
            {"dbud", live.dbud.get()}, {"ebud", live.ebud.get()}};
        bool any = false;
        for (auto& [name, t] : children)
            if (t->scan(false).size() != static_cast<size_t>(t->recCount())) {
                rw.stage(name).pack();
                any = true;
            }
        if (packbuds) {
            Table& abud = rw.stage("abud");
            any = true;
            abud.pack();
            for (int r = 1; r <= abud.recCount(); ++r)
                abud.setStr(r, "budnum", *budkey(r));
            if (abud.recCount() > 0) {
                // Plan against the packed copies, so the numbers are positions.
                RenumPlan plan = plan_renum(abud, rw.stage("ebud"));
                if (plan.status == RenumStatus::Renumbered)
                    apply_renum(plan, rw);
            }
        }
        if (any)
            rw.commit();
        if (packbuds) {
            reopen_after(st, wa);
            out.status = CloseStatus::Renumbered;
        }
    } catch (const std::exception& e) {
        out.status = CloseStatus::Failed;
        out.error = e.what();
    }
    return out;
}

} // namespace tavo
