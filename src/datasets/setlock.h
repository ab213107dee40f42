// The lock of a data set's folder (core/folderlock.h) as the store's
// commands take it: a command that changes a set's files, and the shell
// while a set is open, hold its folder, and another program holding it
// refuses them with SetInUse.
#pragma once

#include "core/folderlock.h"
#include "datasets/dbf.h"

#include <memory>
#include <string>

namespace tavo {

// A data set's folder that another program holds. Its message names the set
// by its folder's name and says who holds it; no path is in it.
class SetInUse : public DbfError {
public:
    SetInUse(const fs::path& folder, ProcessStamp holder);
    const char* what() const noexcept override { return text_.c_str(); }
    const ProcessStamp& holder() const { return holder_; }
    // The set's name: its folder's name.
    std::string setName() const;

private:
    ProcessStamp holder_;
    std::string text_;
};

// The message of a set another program holds, the set named with the words
// of its kind ("budget data set"): the first line says that it is in use,
// the second who holds it and what to do.
std::string set_in_use_text(const std::string& kindWords, const std::string& setName,
                            const ProcessStamp& holder);

// Holds `folder` for this process while the handle lives (shared with any
// other holder in the process). nullptr on a read-only medium, where nothing
// can change and so nothing needs guarding. Throws SetInUse when another
// program holds it, DbfError when it cannot be locked.
std::shared_ptr<FolderLock> hold_folder(const fs::path& folder);

// hold_folder() when `folder` is a folder already; nullptr (nothing held)
// when it is not there yet, for a command that is about to make it.
std::shared_ptr<FolderLock> hold_folder_if_there(const fs::path& folder);

} // namespace tavo
