// SetRewrite: the tables of a set's folder rewritten as copies and committed together.
#include "datasets/replaceset.h"
#include "datasets/replaceset_internal.h"
#include "datasets/setlock.h"

#include <string>
#include <system_error>

namespace tavo {

using namespace detail;

// ---- SetRewrite -------------------------------------------------------------

SetRewrite::SetRewrite(fs::path folder) : folder_(std::move(folder)) {
    lock_ = hold_folder(folder_);
    recover_replaced(folder_);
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
    it.tmp = staging_name(it.orig);
    // What the program holds of the table, as it read it: the copy must be of
    // that, since it is changed by record number.
    const std::shared_ptr<Table> live = Table::findOpen(it.orig);
    std::error_code ec;
    copy_file_whole(it.orig, it.tmp, ec, it.from);
    if (ec)
        throw DbfError(it.orig, "cannot write its working copy: " + ec.message());
    items_.push_back(it);
    Item& added = items_.back();
    added.copy = Table::open(added.tmp);
    if (!added.from || (live && (!live->stamp().sameFile(*added.from) || !live->holdsSameAs(*added.copy))))
        throw TableChangedError(added.orig);
    return *added.copy;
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
    std::vector<std::pair<fs::path, fs::path>> pairs;
    std::vector<std::optional<FileStamp>> expected;
    for (auto& it : items_) {
        pairs.emplace_back(it.tmp, it.orig);
        expected.push_back(it.from);
    }
    try {
        try {
            replace_together(pairs, expected);
        } catch (const DbfError& e) {
            rethrowNamed(e);
        }
    } catch (...) {
        done_ = true;
        reloadLive();
        throw;
    }
    done_ = true;
    reloadLive();
}

DbfError SetRewrite::named(const DbfError& e) const {
    const fs::path& f = e.file();
    if (f != folder_ / f.filename())
        return e; // not a file of the set's folder
    const std::string name = f.filename().string();
    for (const auto& it : items_) {
        // The staged copy, the store's own rewrite of it ("<copy>.tmp~") and
        // the kept original (".<table>.<process>.old", and its ".part").
        const std::string copy = it.tmp.filename().string();
        const std::string kept = kept_name_of_this_process(it.orig).filename().string();
        if (name.rfind(copy, 0) == 0 || name == kept || name == kept + ".part")
            return DbfError(it.orig, e.reason());
    }
    // The journal, which speaks for every table of the rewrite.
    if (!items_.empty() && !name.empty() && name[0] == '.')
        return DbfError(items_.front().orig, e.reason());
    return e;
}

void SetRewrite::rethrowNamed(const DbfError& e) const {
    if (const auto* changed = dynamic_cast<const TableChangedError*>(&e))
        throw *changed;
    throw named(e);
}

void SetRewrite::discard() {
    for (auto& it : items_) {
        it.copy.reset();
        std::error_code ec;
        fs::remove(it.tmp, ec);
    }
}

void SetRewrite::reloadLive() {
    // Read once, and only where a window or work area holds the table; the
    // next open of a table no one holds reads the file anyway.
    for (auto& it : items_)
        if (auto t = Table::findOpen(it.orig))
            t->reload();
}

} // namespace tavo
