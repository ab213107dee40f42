#include "app/core/setops.h"
#include "core/text.h"

#include "core/folderlock.h"
#include "datasets/dbf.h"
#include "datasets/replaceset.h"
#include "datasets/setlock.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace tavo {

namespace {

const std::vector<std::string> kInputCreate = {"tractors", "selfpros", "durinv",  "implmnts",
                                               "opincats", "opinputs", "opnames", "products",
                                               "labor",    "param",    "residual"};
const std::vector<std::string> kInputSaveAs = {"tractors", "selfpros", "durinv",   "implmnts",
                                               "opincats", "opnames",  "opinputs", "products",
                                               "labor",    "param",    "residual"};
const std::vector<std::string> kBudget = {"abud", "bbud", "cbud", "dbud", "ebud"};

// Strips the space character only, so a tab at either end survives and check_set_name can still
// refuse it. For "  corn " b is 2 and e is 5, which gives the four characters "corn".
std::string trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// The table file of `table` in `folder`: an existing file of that name in
// any case (older sets come from systems that ignore case), else the name in
// lower case.
fs::path table_file(const fs::path& folder, const std::string& table) {
    return Table::resolve(folder / (table + ".dbf"));
}

// The file name of `to` is what counts when copying; its folder part may be swapped for a hidden
// one and otherwise serves the error text.
struct Copy {
    fs::path from, to;
};

// Copies each source to a temporary name beside its target, then puts the
// temporaries in place of the targets all together. A folder that does not
// exist yet is built hidden and appears whole under its name at the end. On
// any failure the temporaries are removed, nothing of a folder made here
// remains, and DbfError names the file in hand.
void copy_through_temporaries(const fs::path& folder, const std::vector<Copy>& copies) {
    // A target that another program holds is refused before anything is
    // written into it.
    const std::shared_ptr<FolderLock> hold = hold_folder_if_there(folder);
    // A replacement that a crash broke off is finished first.
    recover_replaced(folder);
    if (!copies.empty())
        recover_replaced(copies.front().from.parent_path());
    std::error_code ec;
    std::optional<StagedFolder> fresh;
    if (!fs::exists(folder, ec)) {
        fresh.emplace(folder);
    } else if (!fs::is_directory(folder, ec)) {
        throw DbfError(folder, "is not a folder");
    }
    const fs::path into = fresh ? fresh->path() : folder;

    std::vector<fs::path> temps;
    auto undo = [&] {
        std::error_code ig;
        for (const auto& t : temps)
            fs::remove(t, ig);
    };

    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const Copy& c : copies) {
        const fs::path to = into / c.to.filename();
        const fs::path tmp = staging_name(to);
        std::error_code cec;
        if (!fs::is_regular_file(c.from, cec)) {
            undo();
            throw DbfError(c.from, "cannot be copied: the file is missing");
        }
        temps.push_back(tmp);
        std::optional<FileStamp> copied;
        copy_file_whole(c.from, tmp, cec, copied);
        if (cec) {
            undo();
            throw DbfError(c.from, "cannot be copied to " + c.to.string() + ": " + cec.message());
        }
        // A table that another program changed while it was copied may be
        // copied half old, half new.
        if (!copied) {
            undo();
            throw TableChangedError(c.from);
        }
        pairs.emplace_back(tmp, to);
    }
    // All-or-nothing: a failure puts every original back, removes every
    // table that was new, and leaves no temporary behind.
    replace_together(pairs);
    if (fresh)
        fresh->commit();
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string upper_letter(std::string_view s) { return upper(trimmed(s)); }

} // namespace

const std::vector<std::string>& create_order(SetKind kind) {
    return kind == SetKind::Input ? kInputCreate : kBudget;
}

const std::vector<std::string>& saveas_order(SetKind kind) {
    return kind == SetKind::Input ? kInputSaveAs : kBudget;
}

const char* msg_name_not_given(SetKind kind) {
    return kind == SetKind::Input ? "Input Set Name Not Given!" : "Budget Set Name Not Given!";
}

NameCheck check_set_name(std::string_view typed) {
    if (typed.empty())
        return NameCheck::Empty;
    std::string name = trimmed(typed);
    if (name.empty())
        return NameCheck::Blank; // the box still holds its blanks
    for (unsigned char c : name) {
        if (c == ' ' || c == '\t')
            return NameCheck::Blank;
    }
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f)
            return NameCheck::Unsafe;
    }
    // A name beginning with a dot is a hidden folder, which Open never lists,
    // and the form of the names the program gives its own scratch folders
    // (".<name>.<process>.new"), which start-up removes; "." and ".." are
    // no folders of their own at all.
    if (name[0] == '.')
        return NameCheck::Unsafe;
    return NameCheck::Ok;
}

std::string set_name_of(std::string_view typed) { return trimmed(typed); }

fs::path tree_of(const AppState& st, SetKind kind, const std::string& drive) {
    if (st.drives.root(drive).empty())
        return {};
    return kind == SetKind::Input ? st.inputTreeOn(drive) : st.budgetTreeOn(drive);
}

std::string folder_text(const fs::path& folder) {
    std::string s = folder.string();
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// Reverses folder_text: "/d/corn/ " becomes "/d/corn", while a lone "/" is kept. A closed set,
// whose path is empty, gives an empty path.
fs::path open_folder(const AppState& st, SetKind kind) {
    std::string s = kind == SetKind::Input ? st.input_set_name : st.budget_set_name;
    s = trimmed(s);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return fs::path(s);
}

// Asks the file system instead of comparing text, so two spellings or a link to one folder count
// as the same. A target that does not exist yet gives false, which lets a copy go ahead.
bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (a.empty() || b.empty() || !fs::exists(a, ec) || !fs::exists(b, ec))
        return false;
    bool eq = fs::equivalent(a, b, ec);
    return !ec && eq;
}

std::vector<std::string> list_set_folders(const fs::path& tree) {
    std::vector<std::string> names;
    std::error_code ec;
    if (tree.empty() || !fs::is_directory(tree, ec))
        return names;
    for (fs::directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from `ec`, so an entry that cannot be examined is skipped without ending the
        // loop.
        std::error_code dec;
        const std::string name = it->path().filename().string();
        if (it->is_directory(dec) && !name.empty() && name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void copy_templates(const fs::path& templates, const fs::path& folder, SetKind kind) {
    const auto& tables = create_order(kind);
    std::vector<Copy> copies;
    for (const auto& t : tables)
        copies.push_back({Table::resolve(templates / ("blank_" + t + ".dbf")), table_file(folder, t)});
    copy_through_temporaries(folder, copies);
}

bool copy_set_tables(const fs::path& from, const fs::path& to, SetKind kind) {
    // Tested before any file is touched, since the set would otherwise be copied over itself.
    if (same_folder(from, to))
        return false;
    const auto& tables = saveas_order(kind);
    std::vector<Copy> copies;
    for (const auto& t : tables)
        copies.push_back({table_file(from, t), table_file(to, t)});
    copy_through_temporaries(to, copies);
    return true;
}

namespace {

// The lock an open set of the kind holds.
std::shared_ptr<FolderLock>& set_lock(AppState& st, SetKind kind) {
    return kind == SetKind::Input ? st.input_lock : st.budget_lock;
}

} // namespace

void create_set(AppState& st, SetKind kind, const std::string& name) {
    fs::path folder = tree_of(st, kind, "c:\\") / name;
    // Held from before its tables are written when the folder exists, else
    // from the moment it is made.
    std::shared_ptr<FolderLock> hold = hold_folder_if_there(folder);
    copy_templates(st.templates_path(), folder, kind);
    if (!hold)
        hold = hold_folder(folder);
    set_lock(st, kind) = hold;
    if (kind == SetKind::Input) {
        st.input_set_name = folder_text(folder);
        st.input_sub_dir = name;
    } else {
        st.budget_set_name = folder_text(folder);
        st.budget_sub_dir = name;
    }
}

bool save_set_as(AppState& st, SetKind kind, const std::string& drive, const std::string& name) {
    fs::path tree = tree_of(st, kind, drive);
    if (tree.empty())
        throw DbfError(fs::path(drive), "names no drive");
    fs::path target = tree / name;
    std::shared_ptr<FolderLock> hold = hold_folder_if_there(target);
    bool copied = copy_set_tables(open_folder(st, kind), target, kind);
    if (!hold)
        hold = hold_folder(target);
    set_lock(st, kind) = hold;
    if (kind == SetKind::Input)
        st.input_set_name = folder_text(target);
    else
        st.budget_set_name = folder_text(target);
    return copied;
}

void close_sets(AppState& st) {
    blank_set_names(st);
    st.input_set_name.clear();
    st.budget_set_name.clear();
}

void blank_set_names(AppState& st) {
    st.input_sub_dir = std::string(10, ' ');
    st.budget_sub_dir = std::string(10, ' ');
    // No set counts as open, so none is held.
    st.input_lock.reset();
    st.budget_lock.reset();
}

void close_set(AppState& st, SetKind kind) {
    if (kind == SetKind::Input) {
        st.input_sub_dir = std::string(10, ' ');
        st.input_set_name.clear();
    } else {
        st.budget_sub_dir = std::string(10, ' ');
        st.budget_set_name.clear();
    }
    set_lock(st, kind).reset();
}

void open_picked(AppState& st, SetKind kind, const fs::path& tree, const std::string& pick) {
    std::string name = trimmed(pick);
    if (name.empty() || tree.empty())
        return;
    // The set is this program's while it is open: one that another program
    // holds is refused, and it is held before anything in it is put right.
    std::shared_ptr<FolderLock> hold = hold_folder_if_there(tree / name);
    // What a killed command left in the set is put right as it is opened;
    // a failure here is reported by the first command that reads the set.
    try {
        recover_replaced(tree / name);
    } catch (const DbfError&) {
    }
    set_lock(st, kind) = hold;
    std::string path = folder_text(tree / name);
    if (kind == SetKind::Input) {
        st.input_sub_dir = name;
        st.input_set_name = path;
    } else {
        st.budget_sub_dir = name;
        st.budget_set_name = path;
    }
}

// Any choice other than 2 becomes 1. The drives are set before the paths because the paths are
// derived from them; a drive without a root gives an empty path, for which list_set_folders
// returns no names and open_picked does nothing.
void use_drive_choice(AppState& st, int choice) {
    st.drv_button = choice == 2 ? 2 : 1;
    st.input_drv = st.bud_drv = st.driveFor(st.drv_button);
    st.input_path = tree_of(st, SetKind::Input, st.input_drv);
    st.budget_path = tree_of(st, SetKind::Budget, st.bud_drv);
}

namespace {
// An empty table gets a blank record, because the callers address record 1 directly. Even a plain
// read can therefore add a row to the file.
std::shared_ptr<Table> options_table(const AppState& st) {
    auto t = Table::open(st.work_path / "options.dbf");
    if (t->recCount() < 1)
        t->appendBlank();
    return t;
}
} // namespace

OptionsRow read_options_row(const AppState& st) {
    auto t = options_table(st);
    OptionsRow r;
    r.walpaper = t->str(1, "walpaper");
    if (t->hasField("alt_drive"))
        r.alt_drive = trimmed(t->str(1, "alt_drive"));
    // Passed on as stored, without a range check; use_drive_choice does the narrowing to 1 or 2. A
    // table lacking the field leaves the default of 1.
    if (t->hasField("drv_but"))
        r.drv_but = static_cast<int>(t->num(1, "drv_but"));
    return r;
}

void store_drive_choice(const AppState& st, int choice) {
    auto t = options_table(st);
    t->setNum(1, "drv_but", choice == 2 ? 2 : 1);
}

// Accepts "", "  " and " e ", but not "e:" or "ab".
bool valid_drive_letter(std::string_view text) {
    std::string t = trimmed(text);
    return t.empty() || (t.size() == 1 && is_letter(t[0]));
}

std::vector<std::string> wallpaper_files(const fs::path& work) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(work, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec))
            continue;
        if (lower(it->path().extension().string()) == ".bmp")
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The width check comes before the first write, so a refused wallpaper name leaves the row,
// pic_name and the drive letter as they were.
void apply_setup(AppState& st, const std::string& pick, const std::string& letter) {
    auto t = options_table(st);
    std::string pic = trimmed(pick);
    if (!pic.empty() && pic != t->str(1, "walpaper")) {
        // A cut file name would name another file: refuse it whole.
        if (static_cast<int>(pic.size()) > t->field("walpaper").width)
            throw DbfError(t->file(), "the wallpaper name " + pic + " is longer than the walpaper field");
        t->setStr(1, "walpaper", pic);
    }
    if (!pic.empty())
        st.pic_name = pic;
    // Letters name the same drive in either case.
    std::string newLetter = upper_letter(letter);
    std::string oldLetter = t->hasField("alt_drive") ? upper_letter(t->str(1, "alt_drive")) : "";
    // With "e" stored, typing "E" changes nothing, while "f" stores "F" and puts drv_but back to
    // 1. Clearing the box counts as a change too and stores a blank letter.
    if (newLetter != oldLetter) {
        t->setStr(1, "alt_drive", newLetter);
        t->setNum(1, "drv_but", 1);
        st.alt_data_drive = newLetter;
    }
}

} // namespace tavo
