#include "app/core/delsets.h"

#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/setlock.h"
#include "datasets/usermessage.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tavo {

namespace {

// Percent-encodes a path for the Path= line of a .trashinfo file (RFC 2396
// escaping of everything but unreserved characters and "/").
std::string encodePath(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because std::isalnum must not get a negative value and the
    // shift below has to give an index from 0 to 15. A space, 0x20, gives digits 2 and 0 and so
    // becomes "%20".
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Local time without a zone, as DeletionDate is written. The text has 19 characters, so it fits
// the buffer.
std::string nowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// Reserves info/<name>.trashinfo by creating it exclusively, so two
// deletes never pick the same name. Returns false when the name is taken.
bool reserveInfo(const fs::path& info, const std::string& body) {
    // O_EXCL makes the test for the name and its creation one step.
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // Only a taken name returns false and sends move_to_trash on to the next one; any other
        // error throws, since another name would not cure it.
        if (errno == EEXIST)
            return false;
        throw DbfError(info, std::string("cannot be written: ") + std::strerror(errno));
    }
    size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than offered, so each round goes on from `done`.
    while (done < body.size()) {
        ssize_t w = ::write(fd, body.data() + done, body.size() - done);
        if (w <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    // close can be the first call to report a failed write, so its result counts too.
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(info.c_str());
        throw DbfError(info, "cannot be written");
    }
    return true;
}

} // namespace

fs::path trash_dir(const AppState& st) { return st.drives.home / ".local/share/Trash"; }

// Sets the path without testing that the tree exists; delete_choose_drive does test.
fs::path delete_begin(AppState& st, SetKind kind) {
    if (kind == SetKind::Input) {
        st.input_path = tree_of(st, kind, st.input_drv);
        return st.input_path;
    }
    st.budget_path = tree_of(st, kind, st.bud_drv);
    return st.budget_path;
}

int delete_drive_option(const std::string& drive) {
    const std::string d = upper(trim(drive));
    for (int i = 0; i < 4; ++i)
        if (upper(delete_drives[i]) == d)
            return i;
    return -1;
}

bool delete_choose_drive(AppState& st, SetKind kind, const std::string& drive) {
    // The tree is worked out and tested before any field is written, so a refused drive leaves the
    // state as it was.
    const fs::path tree = tree_of(st, kind, drive);
    std::error_code ec;
    if (tree.empty() || !fs::is_directory(tree, ec))
        return false;
    if (kind == SetKind::Input) {
        st.input_drv = drive;
        st.input_path = tree;
    } else {
        st.bud_drv = drive;
        st.budget_path = tree;
    }
    return true;
}

fs::path move_to_trash(const fs::path& folder, const fs::path& trash) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)) && !fs::is_symlink(fs::symlink_status(folder, ec)))
        throw DbfError(folder, "is not a data set folder");
    const fs::path files = trash / "files", info = trash / "info";
    fs::create_directories(files, ec);
    if (!ec)
        fs::create_directories(info, ec);
    if (ec)
        throw DbfError(trash, "the trash folder cannot be made: " + ec.message());

    const fs::path abs = fs::absolute(folder, ec).lexically_normal();
    std::string absText = abs.string();
    while (absText.size() > 1 && absText.back() == '/')
        absText.pop_back();
    const std::string body = "[Trash Info]\nPath=" + encodePath(absText) + "\nDeletionDate=" + nowText() +
                             "\n";
    const std::string base = fs::path(absText).filename().string();

    // A free name in files/ whose .trashinfo this call could reserve.
    std::string name;
    fs::path infoFile;
    for (int k = 1;; ++k) {
        name = k == 1 ? base : base + "." + std::to_string(k);
        infoFile = info / (name + ".trashinfo");
        std::error_code xec;
        if (fs::exists(fs::symlink_status(files / name, xec)))
            continue;
        if (reserveInfo(infoFile, body))
            break;
        if (k > 100000)
            throw DbfError(folder, "no free name in the trash");
    }
    const fs::path dest = files / name;

    std::error_code rec;
    fs::rename(folder, dest, rec);
    if (!rec)
        return dest;
    if (rec != std::errc::cross_device_link) {
        std::error_code ig;
        fs::remove(infoFile, ig);
        throw DbfError(folder, "cannot be moved to the trash: " + rec.message());
    }
    // Another file system: copy into the trash, then remove the original.
    // A copy that fails is taken back and the folder stays as it was.
    std::error_code cec;
    fs::copy(folder, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks, cec);
    if (cec) {
        std::error_code ig;
        fs::remove_all(dest, ig);
        fs::remove(infoFile, ig);
        throw DbfError(folder, "cannot be copied to the trash: " + cec.message());
    }
    std::error_code dec;
    fs::remove_all(folder, dec);
    if (dec)
        throw DbfError(folder, "was copied to the trash but cannot be removed: " + dec.message());
    return dest;
}

DeleteResult delete_sets(const fs::path& tree, const std::vector<std::string>& names, const fs::path& trash) {
    DeleteResult res;
    for (const auto& n : names) {
        if (check_set_name(n) != NameCheck::Ok || n != trim(n)) {
            res.failed.push_back("\"" + n + "\" names no data set folder");
            continue;
        }
        try {
            // A set that another program has open is not taken from it.
            std::error_code ec;
            std::shared_ptr<FolderLock> hold;
            if (fs::is_directory(fs::symlink_status(tree / n, ec)))
                hold = hold_folder(tree / n);
            move_to_trash(tree / n, trash);
            res.deleted.push_back(n);
        } catch (const DbfError& e) {
            res.failed.push_back(error_text(e));
        }
    }
    return res;
}

} // namespace tavo
