/*
 * Routes a finished report to the printer, the preview or a text file, and supplies the name check
 * and the writer for output files. output_step gets every user decision through OutputSinks and
 * records the choice and file name in the caller's OutputState. print_file_name judges a typed
 * name by its text alone, without touching the disk. save_output_file builds the new content under
 * a temporary name and renames it into place, asking unusable_output_name before it starts and
 * again just before the rename.
 */
#include "reports/output.h"

#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "reports/reportlines.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

const char* output_form_name(OutputForm f) {
    switch (f) {
    case OutputForm::repo_print: return "repo_print";
    case OutputForm::wfrepo_print: return "wfrepo_print";
    case OutputForm::inprepo_print: return "inprepo_print";
    case OutputForm::opsrepo_print: return "opsrepo_print";
    case OutputForm::appxrepo_print: return "appxrepo_print";
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new form lacks its name.
    return "repo_print";
}

OutputResult output_step(OutputSinks& sinks, OutputForm form, const std::vector<ReportLine>& lines,
                         const ReportLayout& layout, OutputState& st,
                         const std::filesystem::path& reportsFolder) {
    int loc = sinks.choose(form);
    // Folded before it is stored, so a sink returning 7 leaves print_loc at 0 and the step ends as
    // Cancelled.
    if (loc < 0 || loc > 3)
        loc = 0;
    st.print_loc = loc;
    switch (loc) {
    case 1: return sinks.print(lines, layout) ? OutputResult::Printed : OutputResult::PrintCancelled;
    case 2: sinks.preview(lines, layout); return OutputResult::Previewed;
    case 3: {
        auto name = sinks.fileName();
        if (!name)
            return OutputResult::FileCancelled;
        // Set only once a name was given, so a cancelled dialog keeps the previous one; a failed
        // write still leaves the new name here.
        st.printfilename = *name;
        return sinks.writeFile(reportsFolder / *name, report_text(lines)) ? OutputResult::Written
                                                                          : OutputResult::WriteFailed;
    }
    default: return OutputResult::Cancelled;
    }
}

std::optional<std::string> print_file_name(std::string_view typed, const std::filesystem::path& reportsFolder,
                                           std::string_view ext) {
    const std::string name = trim(typed);
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos)
        return std::nullopt;
    // Unsigned, because bytes of non-ASCII letters could be negative as plain char and would then
    // be refused as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|': return std::nullopt;
        default: break;
        }
    }
    const std::string file = name + std::string(ext);
    // The result must be a file directly in the reports folder.
    std::filesystem::path folder = reportsFolder.lexically_normal();
    // A folder given as "out/" normalizes with an empty last part, while the parent of "out/a.txt"
    // is "out"; dropping the slash lets the comparison below match.
    if (folder.filename().empty() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();
    const std::filesystem::path p = (folder / file).lexically_normal();
    if (p.parent_path() != folder || p.filename() != file)
        return std::nullopt;
    return file;
}

bool unusable_output_name(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return false; // not there (or not reachable: the write will say why)
    return !S_ISREG(st.st_mode);
}

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Fails with the errno of a failed call on `file`.
[[noreturn]] void fail(const std::filesystem::path& file, int err) { throw DbfError(file, errno_text(err)); }

} // namespace

void save_output_file(const std::filesystem::path& file, std::string_view bytes) {
    if (unusable_output_name(file))
        throw DbfError(file, "it is a link or a folder, not a plain file");
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    // In the same folder, so the rename stays within one file system. "a.txt" goes through
    // ".a.txt.part", which no name accepted by print_file_name can equal, since a leading dot is
    // refused there.
    const std::filesystem::path tmp = folder / ("." + file.filename().string() + ".part");
    ::unlink(tmp.c_str()); // one left by a killed write; never followed
    // A replaced report keeps the permissions of the old one.
    mode_t mode = 0644;
    struct stat old {};
    if (::lstat(file.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        fail(file, errno);
    int err = 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !err) {
        // A nonzero result stands in for errno; leaving the loop still reaches the close and the
        // removal of the temporary file.
        if (auto& hook = Table::writeFaultHook()) {
            if ((err = hook(file)) != 0)
                break;
        }
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno != EINTR)
                err = errno;
            continue;
        }
        // Without this, a write that makes no progress would repeat forever.
        if (w == 0) {
            err = ENOSPC;
            break;
        }
        // A write may take only part: of 10000 bytes, 4096 taken leaves 5904 for the next round.
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    // Synced before the rename, or a crash could leave the final name on incomplete content.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    // The name may have become a link while the text was written.
    if (!err && unusable_output_name(file)) {
        ::unlink(tmp.c_str());
        throw DbfError(file, "it is a link or a folder, not a plain file");
    }
    if (!err && ::rename(tmp.c_str(), file.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        // Uses the saved err, because the unlink may have changed errno.
        fail(file, err);
    }
    // The new name itself must last a power cut too.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace tavo
