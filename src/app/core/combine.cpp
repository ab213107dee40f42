#include "app/core/combine.h"

#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/setlock.h"
#include "datasets/workareas.h"

#include <optional>
#include <system_error>

namespace tavo {

namespace {

const std::vector<std::string> kBudgetTables = {"abud", "bbud", "cbud", "dbud", "ebud"};

bool isDir(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// Copies a table whole, as one version of it: a table that another program
// changed while it was copied is refused. Returns the version copied.
FileStamp copyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        throw DbfError(from, "cannot be copied: the file is missing");
    std::optional<FileStamp> copied;
    copy_file_whole(from, to, ec, copied);
    if (ec)
        throw DbfError(from, "cannot be copied to " + to.string() + ": " + ec.message());
    if (!copied)
        throw TableChangedError(from);
    return *copied;
}

// Opens `copy`, a whole copy of the set's table `source`. A copy that
// cannot be read holds the source's bytes, so the error names the source:
// that is the table the user can look at, and the copy is gone by the time
// the message shows.
std::shared_ptr<Table> openCopy(const fs::path& copy, const fs::path& source) {
    try {
        return Table::open(copy);
    } catch (const TableChangedError&) {
        throw;
    } catch (const DbfError& e) {
        if (e.file() != copy)
            throw;
        throw DbfError(source, e.reason());
    }
}

} // namespace

fs::path set_table_file(const fs::path& folder, const std::string& table) {
    return Table::resolve(folder / (table + ".dbf"));
}

// All-or-nothing: the targets are either all replaced or all as they were,
// and a target that did not exist is removed again on a failure. Every
// temporary is gone afterwards either way.
void commit_staged(const std::vector<Staged>& files) {
    std::vector<std::pair<fs::path, fs::path>> pairs;
    std::vector<std::optional<FileStamp>> expected;
    pairs.reserve(files.size());
    for (const auto& f : files) {
        pairs.emplace_back(f.temp, f.target);
        expected.push_back(f.from);
    }
    replace_together(pairs, expected);
}

fs::path combine_tree(const AppState& st) { return st.budgetTreeOn("c:\\"); }

fs::path combine_target(const fs::path& tree, const std::string& new_set) {
    const fs::path exact = tree / new_set;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    // Set names ignore case: a set "Corn" is found under the name "CORN".
    // Of several folders that differ only in case the first in name order
    // is taken, so the choice does not depend on the file system's order.
    const std::string want = upper(new_set);
    for (const std::string& name : list_set_folders(tree))
        if (upper(name) == want)
            return tree / name;
    return exact;
}

CombinePlan combine_plan(const fs::path& tree, const std::string& set1, const std::string& set2,
                         const std::string& new_set) {
    CombinePlan p;
    p.target = combine_target(tree, new_set);
    const fs::path f1 = tree / set1, f2 = tree / set2;
    std::error_code ec;
    if (!fs::exists(p.target, ec)) {
        p.kind = CombineCase::NewFolder;
        p.base = f1;
        p.added = f2;
        p.copyBase = true;
    } else if (same_folder(p.target, f1)) {
        p.kind = CombineCase::IntoSet1;
        p.base = f1;
        p.added = f2;
        p.copyBase = false;
    } else if (same_folder(p.target, f2)) {
        p.kind = CombineCase::IntoSet2;
        p.base = f2;
        p.added = f1;
        p.copyBase = false;
    } else {
        p.kind = CombineCase::OtherSet;
        p.base = f1;
        p.added = f2;
        p.copyBase = true;
    }
    return p;
}

std::string offset_key(std::string_view key, int offset, const fs::path& file) {
    const int n = budnumber(key);
    if (n <= 0)
        return std::string(key); // names no budget: stays as it is
    auto k = budkey(n + offset);
    if (!k)
        throw DbfError(file, "budget " + std::to_string(n) + " would become budget " +
                                 std::to_string(n + offset) + ", past the last budget number 9999");
    return *k;
}

int combine_sets(const CombinePlan& plan) {
    // Every source table must be there before anything is made.
    for (const fs::path* set : {&plan.base, &plan.added}) {
        if (set->filename().empty() || !isDir(*set))
            throw DbfError(*set, "is not a budget data set folder");
        for (const auto& t : kBudgetTables) {
            fs::path f = set_table_file(*set, t);
            std::error_code ec;
            if (!fs::is_regular_file(f, ec))
                throw DbfError(f, "table file not found");
        }
    }

    // The sets read and the target are held for the whole combining: one
    // that another program holds is refused before anything is made, and
    // no other program changes them meanwhile.
    std::vector<std::shared_ptr<FolderLock>> held;
    for (const fs::path* set : {&plan.base, &plan.added, &plan.target})
        held.push_back(hold_folder_if_there(*set));
    // A replacement of the target or the sets read that a crash broke off
    // is finished first, so nothing half replaced is read or combined.
    recover_replaced(plan.target);
    recover_replaced(plan.base);
    recover_replaced(plan.added);
    // A new folder is built hidden and appears whole under its name at the
    // end; nothing of it remains when the combining fails or is killed.
    std::error_code ec;
    std::optional<StagedFolder> fresh;
    if (!fs::exists(plan.target, ec))
        fresh.emplace(plan.target);
    else if (!isDir(plan.target))
        throw DbfError(plan.target, "is not a folder");
    const fs::path into = fresh ? fresh->path() : plan.target;

    std::vector<Staged> staged;
    std::vector<fs::path> work; // new_abud.dbf ... new_ebud.dbf
    for (const auto& t : kBudgetTables) {
        const fs::path target = set_table_file(into, t);
        staged.push_back({staging_name(target), target});
        work.push_back(into / ("new_" + t + ".dbf"));
    }
    auto cleanup = [&](bool all) {
        std::error_code ig;
        for (const auto& w : work)
            fs::remove(w, ig);
        if (all)
            for (const auto& s : staged)
                fs::remove(s.temp, ig);
    };

    int offset = 0;
    std::vector<fs::path> bases, addeds; // the tables each copy was made from
    try {
        // The base's tables (copied, or the target's own when it grows in
        // place) and the added set's tables, all read before anything of
        // the target is replaced: combining a set with itself doubles it.
        for (size_t i = 0; i < kBudgetTables.size(); ++i) {
            const fs::path from = plan.copyBase ? set_table_file(plan.base, kBudgetTables[i])
                                                : set_table_file(plan.target, kBudgetTables[i]);
            bases.push_back(from);
            addeds.push_back(set_table_file(plan.added, kBudgetTables[i]));
            const FileStamp copied = copyFile(from, staged[i].temp);
            // The target grows from its own tables: what replaces them must
            // be built from them as they still are.
            if (!plan.copyBase)
                staged[i].from = copied;
            copyFile(addeds[i], work[i]);
        }
        offset = openCopy(staged[0].temp, bases[0])->recCount();

        for (size_t i = 0; i < kBudgetTables.size(); ++i) {
            auto src = openCopy(work[i], addeds[i]);
            const bool links = kBudgetTables[i] == "ebud";
            for (int r = 1; r <= src->recCount(); ++r) {
                src->setStr(r, "budid", offset_key(src->raw(r, "budid"), offset, addeds[i]));
                if (links)
                    src->setStr(r, "bdodbudid", offset_key(src->raw(r, "bdodbudid"), offset, addeds[i]));
            }
            // Rows marked deleted come along with their mark, so that every
            // appended budget lands at the position its new number names.
            auto dst = openCopy(staged[i].temp, bases[i]);
            // A base dbud of the layout before the application names would
            // drop the added set's names; it gets the upgrade that the next
            // Budgets command would give it anyway.
            if (kBudgetTables[i] == "dbud" && src->hasField("appl1"))
                upgrade_dbud_u1(*dst);
            dst->appendFrom(*src, true);
        }
    } catch (...) {
        cleanup(true);
        throw;
    }
    cleanup(false);
    commit_staged(staged);
    if (fresh)
        fresh->commit();
    return offset;
}

void combine_begin(AppState& st) {
    st.bud_drv = "c:\\";
    st.budget_path = combine_tree(st);
}

void combine_open_result(AppState& st, const CombinePlan& plan, const std::string& new_set) {
    st.budget_lock = hold_folder(plan.target);
    st.budget_path = combine_tree(st);
    st.budget_sub_dir = new_set;
    st.budget_set_name = folder_text(plan.target);
}

} // namespace tavo
