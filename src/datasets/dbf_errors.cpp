// The store's errors, and the stamp of a file that shows another program's change.
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"
#include "core/text.h"

#include <sys/stat.h>

namespace tavo {

using namespace detail;

// ---------------------------------------------------------------- DbfError

DbfError::DbfError(const fs::path& file, const std::string& what)
    : std::runtime_error(file.string() + ": " + what), file_(file), reason_(what) {}

DbfError::DbfError(const fs::path& file, const std::string& reason, const std::string& message)
    : std::runtime_error(message), file_(file), reason_(reason) {}

namespace {

// The table's name as the user knows it: the file's name without ".dbf".
std::string tableNameOf(const fs::path& file) {
    std::string name = file.filename().string();
    if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".dbf")
        name.resize(name.size() - 4);
    return lower(name);
}

const char* const kChangedReason = "the table file was changed by another program since it was read";

} // namespace

TableChangedError::TableChangedError(const fs::path& file)
    : DbfError(file, kChangedReason,
               "Another program changed the table " + tableNameOf(file) +
                   " since this program read it; nothing was written to it.\n"
                   "Try again to work with the table as it is now.\n(" +
                   file.string() + ")"),
      table_(tableNameOf(file)) {}

namespace detail {

FileStamp stampOf(const struct stat& st) {
    FileStamp f;
    f.dev = static_cast<int64_t>(st.st_dev);
    f.ino = static_cast<int64_t>(st.st_ino);
    f.size = static_cast<int64_t>(st.st_size);
    f.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return f;
}

} // namespace detail

std::optional<FileStamp> FileStamp::of(const fs::path& file) {
    struct stat st {};
    ++io().stat;
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

} // namespace tavo
