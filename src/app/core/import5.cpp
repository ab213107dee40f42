#include "app/core/import5.h"

#include "app/core/combine.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/setlock.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace tavo {

namespace {

const std::vector<std::string> kInputOrder = {"tractors", "selfpros", "durinv",  "implmnts",
                                              "opincats", "opinputs", "opnames", "labor",
                                              "products", "residual", "param"};
const std::vector<std::string> kBudgetOrder = {"abud", "bbud", "cbud", "dbud", "ebud"};

fs::path treeUnder(const AppState& st, const std::string& installName, SetKind kind) {
    const fs::path root = st.drives.root("c:\\");
    return root / rtrim(installName) / (kind == SetKind::Input ? "input_data" : "bud_data");
}

} // namespace

const char* msg_import_no_name(SetKind kind) {
    return kind == SetKind::Input ? "Input Set Name Not Given!" : "No Budget Set Name Given!";
}

fs::path import_tree(const AppState& st, SetKind kind) { return treeUnder(st, st.oldmain_path, kind); }

fs::path import_target_tree(const AppState& st, SetKind kind) { return treeUnder(st, st.main_path, kind); }

void import_begin(AppState& st, SetKind kind) { st.import_path = import_tree(st, kind).string(); }

const std::vector<std::string>& import_template_order(SetKind kind) {
    return kind == SetKind::Input ? kInputOrder : kBudgetOrder;
}

std::vector<std::string> import_files(const fs::path& old_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (old_folder.empty() || !fs::is_directory(old_folder, ec))
        return names;
    for (fs::directory_iterator it(old_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec))
            continue;
        const std::string name = it->path().filename().string();
        if (upper(it->path().extension().string()) == ".DBF")
            names.push_back(name);
    }
    // The folder's own order is arbitrary on Linux; name order makes the
    // import repeatable (several budget files of one letter are added in
    // this order).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = upper(a), ub = upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::string import_table_for(SetKind kind, const std::string& file) {
    const std::string u = upper(file);
    if (kind == SetKind::Input) {
        for (const auto& t : kInputOrder)
            if (u == upper(t) + ".DBF")
                return t;
        return {};
    }
    if (u.empty())
        return {};
    switch (u[0]) {
    case 'A': return "abud";
    case 'B': return "bbud";
    case 'C': return "cbud";
    case 'D': return "dbud";
    case 'E': return "ebud";
    default: return {};
    }
}

std::string import_rateperf(double perfrate) {
    if (!(perfrate > 0))
        return {};
    auto t = numtext(1.0 / perfrate, 2, 8);
    return t ? *t : std::string();
}

void import_fillins(Table& t, const std::string& table) {
    const int n = t.recCount();
    if (table == "tractors") {
        for (int r = 1; r <= n; ++r) {
            t.setNum(r, "torpu", 1);
            t.setNum(r, "oorl", 1);
            t.setStr(r, "ltcode", "1");
        }
    } else if (table == "selfpros" || table == "implmnts") {
        const bool self = table == "selfpros";
        for (int r = 1; r <= n; ++r) {
            if (self)
                t.setNum(r, "oorl", 1);
            t.setStr(r, "ltcode", self ? "1" : "0");
            t.setStr(r, "rateperf", import_rateperf(t.num(r, "perfrate")));
            t.setNum(r, "ut", 0);
        }
    } else if (table == "abud") {
        for (int r = 1; r <= n; ++r)
            t.setNum(r, "entordur", 1);
    } else if (table == "bbud" && t.hasField("bdopimpl")) {
        for (int r = 1; r <= n; ++r)
            t.setStr(r, "bdopimpl1", t.str(r, "bdopimpl"));
    }
}

void import_fill_categories(Table& opinputs, const Table& opincats) {
    const int cats = opincats.recCount();
    for (int r = 1; r <= opinputs.recCount(); ++r) {
        if (!trim(opinputs.raw(r, "category")).empty())
            continue;
        const int c = refnum(opinputs.raw(r, "catnum"), cats);
        if (c > 0)
            opinputs.setStr(r, "category", opincats.str(c, "name"));
    }
}

namespace {

// The new set's tables under their staging names in the order of the
// templates, and the scratch table each old file goes through.
struct ImportBuild {
    std::vector<Staged> staged;
    fs::path scratchFile;

    ImportBuild(const fs::path& into, const std::vector<std::string>& order) {
        for (const auto& t : order) {
            const fs::path target = set_table_file(into, t);
            staged.push_back({staging_name(target), target});
        }
        scratchFile = staging_name(into / "import.add.dbf");
    }
    void removeTemps() const {
        std::error_code ig;
        for (const auto& s : staged)
            fs::remove(s.temp, ig);
        fs::remove(scratchFile, ig);
    }
};

size_t table_index(const std::vector<std::string>& order, const std::string& table) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), table) - order.begin());
}

// Every table of the new set starts as its blank template; nothing of the
// build is left when one cannot be copied.
void lay_templates(const AppState& st, const std::vector<std::string>& order, const ImportBuild& build) {
    try {
        for (size_t i = 0; i < order.size(); ++i) {
            const fs::path tpl = Table::resolve(st.templates_path() / ("blank_" + order[i] + ".dbf"));
            std::error_code cec;
            if (!fs::is_regular_file(tpl, cec))
                throw DbfError(tpl, "cannot be copied: the template is missing");
            copy_file_whole(tpl, build.staged[i].temp, cec);
            if (cec)
                throw DbfError(tpl,
                               "cannot be copied to " + build.staged[i].temp.string() + ": " + cec.message());
        }
    } catch (...) {
        build.removeTemps();
        throw;
    }
}

// Adds the rows of one old file to the new table `dst` of `table`. They go
// into a scratch table of the new layout first and are given their fill-ins
// there; only when that went through whole are they added to `dst`, so a
// failing file adds nothing anywhere. Returns the fields whose text could
// not be brought along (left blank).
std::vector<std::string> add_old_rows(const Table& old, Table& dst, const fs::path& scratchFile,
                                      const std::string& table, bool input) {
    std::vector<std::string> unread;
    std::vector<FieldDef> fields = dst.fields();
    if (table == "bbud" && old.hasField("bdopimpl"))
        fields.push_back({"bdopimpl", 'C', old.field("bdopimpl").width, 0});
    auto scratch = Table::create(scratchFile, fields);
    // Input rows marked deleted keep their mark, so every row
    // keeps its record number; a budget table's deleted rows
    // were waiting to be removed and are left behind.
    scratch->appendFrom(old, input);
    // A memo or other foreign field keeps its text in a file of
    // its own, which the old set's tables do not bring along:
    // what the table holds is a block number, not the text.
    for (const auto& f : scratch->fields()) {
        const int j = old.fieldIndex(f.name);
        if (j < 0 || std::string_view("CNFDL").find(old.fields()[j].type) != std::string_view::npos)
            continue;
        for (int r = 1; r <= scratch->recCount(); ++r)
            scratch->setBlank(r, f.name);
        unread.push_back(f.name);
    }
    import_fillins(*scratch, table);
    dst.appendFrom(*scratch, true);
    return unread;
}

// One old file in turn: its rows added to the new table it belongs to, or,
// when it fails, nothing of it, and the file is reported; the import goes
// on either way.
void import_old_file(const fs::path& oldFolder, const std::string& file, const std::string& table,
                     const fs::path& dstFile, const fs::path& scratchFile, bool input, ImportResult& res,
                     const ImportErrorFn& errtrap1) {
    const std::string shown = upper(file);
    try {
        auto old = Table::open(oldFolder / file);
        auto dst = Table::open(dstFile);
        const std::vector<std::string> unread = add_old_rows(*old, *dst, scratchFile, table, input);
        if (table == "abud")
            dst->sort([](const Table& t, int r) { return t.raw(r, "budid"); });
        res.added.push_back(file);
        if (!unread.empty() && errtrap1) {
            std::string list;
            for (const auto& u : unread)
                list += (list.empty() ? "" : ", ") + u;
            errtrap1(shown,
                     "the memo field " + list + " cannot be read and is left blank; the rows were imported");
        }
    } catch (const DbfError& e) {
        res.failed.push_back(file);
        if (errtrap1)
            errtrap1(shown, e.reason());
    } catch (const std::exception& e) {
        res.failed.push_back(file);
        if (errtrap1)
            errtrap1(shown, e.what());
    }
    std::error_code ig;
    fs::remove(scratchFile, ig);
}

// The name copy `category` of the operating inputs: the old layout has
// none, and the upgrade that fills it runs only on the eight-field
// layout, so without this the imported inputs could never be found by
// their category. Filled from the new set's categories by `catnum`
// where the old rows bring no copy of their own.
void fill_imported_categories(const std::vector<std::string>& order, const ImportBuild& build,
                              const ImportResult& res, const ImportErrorFn& errtrap1) {
    const auto oi = std::find_if(res.added.begin(), res.added.end(), [&](const std::string& f) {
        return import_table_for(SetKind::Input, f) == "opinputs";
    });
    if (oi == res.added.end())
        return;
    try {
        auto cats = Table::open(build.staged[table_index(order, "opincats")].temp);
        auto inputs = Table::open(build.staged[table_index(order, "opinputs")].temp);
        import_fill_categories(*inputs, *cats);
    } catch (const std::exception& e) {
        if (errtrap1)
            errtrap1(upper(*oi), e.what());
    }
}

} // namespace

ImportResult import_set(const AppState& st, SetKind kind, const std::string& old_set,
                        const std::string& new_name, const ImportErrorFn& errtrap1) {
    const bool input = kind == SetKind::Input;
    ImportResult res;
    res.folder = import_target_tree(st, kind) / new_name;
    const fs::path& folder = res.folder;

    // The old files are listed before anything of the new folder changes.
    const fs::path oldFolder = trim(old_set).empty() ? fs::path() : import_tree(st, kind) / trim(old_set);
    const std::vector<std::string> files = import_files(oldFolder);

    // A target that another program holds is refused before anything is
    // written; it is held to the end.
    const std::shared_ptr<FolderLock> hold = hold_folder_if_there(folder);
    // A replacement of the target that a crash broke off is finished first.
    recover_replaced(folder);
    // A new folder is built hidden and appears whole under its name at the
    // end; nothing of it remains when the import fails or is killed.
    std::error_code ec;
    std::optional<StagedFolder> fresh;
    if (!fs::exists(folder, ec))
        fresh.emplace(folder);
    else if (!fs::is_directory(folder, ec))
        throw DbfError(folder, "is not a folder");
    const fs::path into = fresh ? fresh->path() : folder;

    const auto& order = import_template_order(kind);
    const ImportBuild build(into, order);
    lay_templates(st, order, build);

    for (const auto& file : files) {
        const std::string table = import_table_for(kind, file);
        if (table.empty())
            continue;
        import_old_file(oldFolder, file, table, build.staged[table_index(order, table)].temp,
                        build.scratchFile, input, res, errtrap1);
    }
    if (input)
        fill_imported_categories(order, build, res, errtrap1);

    try {
        commit_staged(build.staged);
    } catch (...) {
        // Nothing of the set was replaced.
        build.removeTemps();
        throw;
    }
    if (fresh)
        fresh->commit();
    return res;
}

} // namespace tavo
