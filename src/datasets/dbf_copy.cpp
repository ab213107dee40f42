// Whole files written, copied and put in place: the writes of other parts
// of the program through the store's own write loop, a flushed copy that
// says which version of its source it holds, and a replacement that
// happens only while the file in place is the one expected.
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

using namespace detail;

// ---------------------------------------------------------------- file copy

void write_whole(int fd, std::string_view data, int64_t at, const fs::path& file) {
    writeAll(fd, {data}, static_cast<off_t>(at), file);
}

bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec) {
    std::optional<FileStamp> copied;
    return copy_file_whole(from, to, ec, copied);
}

bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec,
                     std::optional<FileStamp>& copied) {
    copied.reset();
    ec.clear();
    auto fail = [&](int err) {
        ec = std::error_code(err, std::generic_category());
        return false;
    };
    Fd in;
    ++io().open;
    in.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return fail(errno);
    struct stat st {};
    ++io().stat;
    if (::fstat(in.fd, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(EINVAL);
    bool made = false;
    {
        Fd out;
        ++io().open;
        out.fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
        if (out.fd < 0)
            return fail(errno);
        made = true;
        std::array<char, 65536> buf{};
        int err = 0;
        for (;;) {
            ++io().read;
            ssize_t n = ::read(in.fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (n == 0)
                break;
            const char* p = buf.data();
            while (n > 0 && !err) {
                if (auto& hook = Table::writeFaultHook())
                    err = hook(to);
                if (err)
                    break;
                ++io().write;
                ssize_t w = ::write(out.fd, p, static_cast<size_t>(n));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    err = errno;
                    break;
                }
                if (w == 0) {
                    // A device that takes no more: asking again would never end.
                    err = ENOSPC;
                    break;
                }
                p += w;
                n -= w;
            }
            if (err)
                break;
        }
        ++io().sync;
        if (!err && ::fsync(out.fd) != 0)
            err = errno;
        const int fd = out.fd;
        out.fd = -1;
        ++io().close;
        if (::close(fd) != 0 && !err)
            err = errno;
        if (err) {
            std::error_code ig;
            if (made)
                fs::remove(to, ig);
            return fail(err);
        }
    }
    // The source as it is after the copy: the same version as at its start
    // (another program's write or rename meanwhile shows in the stamp).
    struct stat after {};
    ++io().stat;
    if (::fstat(in.fd, &after) == 0) {
        struct stat named {};
        ++io().stat;
        if (stampOf(after) == stampOf(st) && ::stat(from.c_str(), &named) == 0 &&
            stampOf(named) == stampOf(st))
            copied = stampOf(st);
    }
    return true;
}

bool replace_if_unchanged(const fs::path& tmp, const fs::path& file, const FileStamp& expected,
                          std::error_code& ec) {
    ec.clear();
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        // `tmp` now names what was in place: it must be the expected file.
        const std::optional<FileStamp> out = FileStamp::of(tmp);
        if (out && *out == expected) {
            // A removal that fails leaves only the old file under the
            // temporary name, which the start-up sweep removes.
            ::unlink(tmp.c_str());
            return true;
        }
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0)
            ec = std::error_code(errno, std::generic_category());
        return false;
    }
    const int err = errno;
    if (err == ENOENT && FileStamp::of(tmp))
        return false; // nothing in place: it is gone
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        ec = std::error_code(err, std::generic_category());
        return false;
    }
#endif
    // No swap on this system: checked just before the rename.
    const std::optional<FileStamp> now = FileStamp::of(file);
    if (!now || !(*now == expected))
        return false;
    fs::rename(tmp, file, ec);
    return !ec;
}

} // namespace tavo
