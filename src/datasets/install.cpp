// First-start layout of the installation folder.
#include "datasets/install.h"

#include "datasets/schema.h"
#include "datasets/worktables.h"

#include <system_error>

namespace tavo {

namespace {

// Adds `dir` to `created` only when this call made it, so an existing folder is passed over and a
// repeated start reports nothing. Parents that create_directories makes on the way are not listed.
void make_dir(const fs::path& dir, std::vector<fs::path>& created) {
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        return;
    // Whatever else holds this name, such as a plain file, stops the layout here instead of being
    // replaced.
    if (fs::exists(dir, ec))
        throw DbfError(dir, "exists but is not a folder");
    fs::create_directories(dir, ec);
    if (ec)
        throw DbfError(dir, "cannot create folder: " + ec.message());
    created.push_back(dir);
}

} // namespace

fs::path blank_template(const fs::path& base_files, std::string_view table) {
    return base_files / ("blank_" + std::string(table) + ".dbf");
}

// The layout is looked up first, so an unknown table name throws before a file already at `file`
// is touched.
void create_blank_table(const fs::path& file, std::string_view table) {
    const TableSchema& s = schema_of(table);
    Table::create(file, s.fields);
}

std::vector<fs::path> write_blank_templates(const fs::path& base_files, bool overwrite) {
    std::vector<fs::path> written;
    make_dir(base_files, written);
    // make_dir may just have put base_files in the list, but the result is to hold files only.
    written.clear();
    for (const auto* set : {&input_schemas(), &budget_schemas()})
        for (const auto& s : *set) {
            const fs::path file = blank_template(base_files, s.name);
            if (!overwrite && Table::exists(file))
                continue;
            Table::create(file, s.fields);
            written.push_back(file);
        }
    return written;
}

std::vector<fs::path> install_data_trees(const fs::path& tavo60) {
    std::vector<fs::path> created;
    make_dir(tavo60 / "input_data", created);
    make_dir(tavo60 / "bud_data", created);
    return created;
}

InstallResult install(const fs::path& tavo60) {
    InstallResult r;
    // The root goes first so that it is recorded; made as a parent of work_data, it would be
    // missing from `created`.
    make_dir(tavo60, r.created);
    const fs::path work = tavo60 / "work_data";
    for (const char* d : {"work_data", "reports", "base_files", "input_data", "bud_data"})
        make_dir(tavo60 / d, r.created);
    make_dir(work / "help", r.created);

    for (const auto& s : work_schemas()) {
        const fs::path file = work / (s.name + ".dbf");
        // An existing table keeps its rows and stays out of `created`.
        if (Table::exists(file))
            continue;
        create_work_table(work, s.name);
        r.created.push_back(file);
    }
    for (const auto& f : write_blank_templates(tavo60 / "base_files"))
        r.created.push_back(f);
    return r;
}

} // namespace tavo
