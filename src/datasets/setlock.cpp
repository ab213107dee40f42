/*
 * Turns a folder lock attempt into a handle, a null pointer or an exception. hold_folder_if_there
 * passes an existing folder to hold_folder, which returns the lock or throws SetInUse with the
 * holder's stamp. Any other failure becomes a DbfError carrying the system's reason, except on a
 * read-only medium.
 */
#include "datasets/setlock.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace tavo {

std::string set_in_use_text(const std::string& kindWords, const std::string& setName,
                            const ProcessStamp& holder) {
    return "The " + kindWords + " \"" + setName + "\" is in use by another program.\n\nIt is open in " +
           holder_words(holder) + ". Close it there first, then try again.";
}

SetInUse::SetInUse(const fs::path& folder, ProcessStamp holder)
    : DbfError(folder, "is in use by " + holder_words(holder)), holder_(std::move(holder)) {
    // Set in the body because setName() reads the finished base; holder_ is used since holder has
    // been moved from.
    text_ = set_in_use_text("data set", setName(), holder_);
}

std::string SetInUse::setName() const {
    fs::path f = file();
    // A trailing separator leaves the filename empty: "bud_data/sample/" still gives "sample".
    if (f.filename().empty())
        f = f.parent_path();
    return f.filename().string();
}

std::shared_ptr<FolderLock> hold_folder(const fs::path& folder) {
    FolderLock::Attempt a = FolderLock::take(folder);
    switch (a.outcome) {
    case FolderLock::Outcome::Held: return a.lock;
    case FolderLock::Outcome::InUse: throw SetInUse(folder, a.holder);
    case FolderLock::Outcome::Failed: break;
    }
    if (a.error == EROFS)
        return nullptr;
    throw DbfError(folder, std::string("cannot be locked against other programs: ") + std::strerror(a.error));
}

std::shared_ptr<FolderLock> hold_folder_if_there(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec) ? hold_folder(folder) : nullptr;
}

} // namespace tavo
