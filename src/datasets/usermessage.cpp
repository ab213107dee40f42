#include "datasets/usermessage.h"

#include "core/text.h"
#include "datasets/schema.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavo {

namespace {

// The last name of a path; a path that ends in a separator gives the name
// before it.
fs::path last_part(const fs::path& p) {
    if (p.filename().empty() && p.has_parent_path() && p.parent_path() != p)
        return p.parent_path();
    return p;
}

bool budget_table(std::string_view t) {
    for (const auto& s : budget_schemas())
        if (s.name == t)
            return true;
    return false;
}

// "input data set" or "budget data set" for a folder of a data tree
// (`input_data`, `bud_data`, the older trees spelt "Input_data" and
// "Bud_data" included); empty for any other folder.
std::string tree_words(const fs::path& tree) {
    const std::string t = lower(last_part(tree).filename().string());
    if (t == "input_data")
        return "input data set";
    if (t == "bud_data")
        return "budget data set";
    return {};
}

// The set a folder of a data tree is, by name: the folder's own name, or,
// for the hidden folder a set is built in before it takes the set's name
// (".<set>.<process>.new"), the set's name.
std::string set_name_of(const std::string& folder) {
    if (folder.size() > 1 && folder[0] == '.' && lower(folder).ends_with(".new")) {
        const size_t dot = folder.find('.', 1);
        if (dot != std::string::npos && dot > 1)
            return folder.substr(1, dot - 1);
    }
    return folder;
}

// "the budget data set "sample"" when `folder` is a set's folder; empty
// otherwise.
std::string set_words(const fs::path& folder) {
    const fs::path f = last_part(folder);
    const std::string kind = tree_words(f.parent_path());
    if (kind.empty() || f.filename().empty())
        return {};
    return "the " + kind + " \"" + set_name_of(f.filename().string()) + "\"";
}

// The table a file of the store belongs to: "bbud" for bbud.dbf and for the
// scratch files and kept copies its rewrites make beside it (bbud.dbf.tmp~,
// .bbud.dbf.<process>.part, .bbud.dbf.<process>.old), and for the work copy
// new_bbud.dbf that Combine fills; empty for a file that is not a table's.
std::string table_of(const std::string& name) {
    const std::string low = lower(name);
    const size_t at = low.find(".dbf");
    if (at == std::string::npos)
        return {};
    std::string t = low.substr(0, at);
    if (!t.empty() && t[0] == '.')
        t.erase(0, 1);
    if (t.starts_with("new_") && budget_table(t.substr(4)))
        t.erase(0, 4);
    return t;
}

// A drive as the options name it: "d:" or "d:\".
bool drive_text(const std::string& s) {
    return (s.size() == 2 || (s.size() == 3 && s[2] == '\\')) &&
           std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// A reason that goes on from the name as a sentence ("is not a folder",
// "cannot be copied ..."), rather than one that stands after a colon ("the
// table is damaged: ...", "cannot open the table file: ...").
bool predicate(std::string_view reason) {
    for (std::string_view head : {"is ", "was ", "has ", "holds ", "exists ", "names ", "cannot be ",
                                  "could not be ", "does not ", "would ", "are "})
        if (reason.starts_with(head))
            return true;
    return false;
}

bool ends_path(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == ':' || c == ',' || c == ';' || c == ')' ||
           c == '"' || c == '\'';
}

// Every full path inside `line` shortened to its last name. A path runs
// from a "/" that starts a word to the next blank or punctuation mark, and
// on over a blank when the word after it goes on with a "/" (a folder name
// with a blank in it).
std::string shorten_paths(std::string line) {
    auto word_end = [&line](size_t from) {
        while (from < line.size() && !ends_path(line[from]))
            ++from;
        return from;
    };
    for (size_t at = line.find('/'); at != std::string::npos; at = line.find('/', at + 1)) {
        const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1])) ||
                                line[at - 1] == '(' || line[at - 1] == '"' || line[at - 1] == '\'';
        if (!startsWord)
            continue;
        size_t end = word_end(at);
        while (end < line.size() && line[end] == ' ') {
            const size_t next = word_end(end + 1);
            if (line.substr(end + 1, next - end - 1).find('/') == std::string::npos)
                break;
            end = next;
        }
        const std::string name = last_part(fs::path(line.substr(at, end - at))).filename().string();
        line.replace(at, end - at, name);
        at += name.size();
    }
    return line;
}

std::string sentence(std::string s) {
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (!s.empty() && !s.ends_with(".") && !s.ends_with("!") && !s.ends_with("?"))
        s += '.';
    return s;
}

// The user's text of what is wrong with `file`, then the paths for support.
std::string compose(const fs::path& file, const std::string& reason, const std::vector<fs::path>& paths) {
    const size_t nl = reason.find('\n');
    const std::string first = shorten_paths(reason.substr(0, nl));
    const std::string rest = nl == std::string::npos ? std::string() : reason.substr(nl + 1);
    std::string text;
    if (file.empty())
        text = sentence(first.empty() ? std::string("the file cannot be used") : first);
    else if (first.empty())
        text = sentence(file_words(file) + " cannot be used");
    else
        text = sentence(file_words(file) + (predicate(first) ? " " : ": ") + first);
    if (!rest.empty())
        text += "\n" + rest;
    for (const fs::path& p : paths)
        if (!p.empty())
            text += "\n(" + p.string() + ")";
    return text;
}

} // namespace

std::string file_words(const fs::path& file) {
    const fs::path p = last_part(file);
    const std::string name = p.filename().string();
    if (drive_text(file.string()))
        return "the drive " + file.string();
    const fs::path folder = p.parent_path();
    const std::string within = set_words(folder);
    const std::string table = table_of(name);
    if (!table.empty()) {
        if (lower(folder.filename().string()) == "base_files" && table.starts_with("blank_") &&
            table.size() > 6)
            return "the blank template of the table " + table.substr(6);
        return "the table " + table + (within.empty() ? "" : " of " + within);
    }
    if (const std::string set = set_words(p); !set.empty())
        return set;
    if (!within.empty())
        return "the file " + name + " of " + within;
    if (lower(folder.filename().string()) == "reports" && p.has_extension())
        return "the report file " + name;
    if (!p.has_extension())
        return "the folder " + name;
    return "the file " + name;
}

std::string error_text(const DbfError& e) {
    // An error that composed its own message says "file: reason" no more.
    if (std::string_view(e.what()) != e.file().string() + ": " + e.reason())
        return e.what();
    return compose(e.file(), e.reason(), {e.file()});
}

std::string error_text(const std::exception& e) {
    if (const auto* d = dynamic_cast<const DbfError*>(&e))
        return error_text(*d);
    if (const auto* f = dynamic_cast<const fs::filesystem_error*>(&e)) {
        std::string why = f->code().message();
        if (!why.empty())
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return compose(f->path1(), why, {f->path1(), f->path2()});
    }
    return e.what();
}

} // namespace tavo
