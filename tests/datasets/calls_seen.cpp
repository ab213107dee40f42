// Takes over fsync, rename, renameat2 and link for this test program: each
// call is noted while a CallsSeen lives and then made by the C library's own
// function, found with dlsym(RTLD_NEXT). The store's library is linked into
// the program, and the standard library's std::filesystem calls the C
// library through the program's symbols, so every such call passes here.
#include "calls_seen.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace tavo::dbftest {

namespace {

std::vector<FileCall>* g_seen = nullptr;

// The name an open descriptor refers to, as the system gives it.
std::filesystem::path name_of(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n < 0 ? std::filesystem::path() : std::filesystem::path(std::string(buf, static_cast<size_t>(n)));
}

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

void note(const char* what, const std::filesystem::path& file, const std::filesystem::path& to, int result) {
    if (g_seen)
        g_seen->push_back({what, file, to, result});
}

// A name as the system resolves it (links and dots taken out), for a file
// that may not exist (yet, or any more).
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path r = std::filesystem::weakly_canonical(p, ec);
    return ec ? p : r;
}

std::filesystem::path full(int dirfd, const char* path) {
    std::filesystem::path p(path);
    if (!p.is_absolute() && dirfd != AT_FDCWD)
        p = name_of(dirfd) / p;
    return resolved(p);
}

// Makes `call`, which moves or links `from` to `to`, and notes it as
// `what`; the names are taken before the call, while `from` still names
// the file.
template <class Call>
int two_names(const char* what, int fromdir, const char* from, int todir, const char* to, Call call) {
    const bool seeing = g_seen != nullptr;
    const std::filesystem::path f = seeing ? full(fromdir, from) : std::filesystem::path();
    const std::filesystem::path t = seeing ? full(todir, to) : std::filesystem::path();
    const int r = call();
    const int err = errno;
    note(what, f, t, r);
    errno = err;
    return r;
}

} // namespace

CallsSeen::CallsSeen() { g_seen = new std::vector<FileCall>; }

CallsSeen::~CallsSeen() {
    delete g_seen;
    g_seen = nullptr;
}

const std::vector<FileCall>& CallsSeen::calls() const { return *g_seen; }

std::size_t CallsSeen::index(const std::string& what, const std::filesystem::path& file) const {
    const std::filesystem::path want = resolved(file);
    for (std::size_t i = 0; i < g_seen->size(); ++i)
        if ((*g_seen)[i].what == what && (*g_seen)[i].file == want)
            return i;
    return npos;
}

std::size_t CallsSeen::indexTo(const std::string& what, const std::filesystem::path& to) const {
    const std::filesystem::path want = resolved(to);
    for (std::size_t i = 0; i < g_seen->size(); ++i)
        if ((*g_seen)[i].what == what && (*g_seen)[i].to == want)
            return i;
    return npos;
}

int CallsSeen::count(const std::string& what, const std::filesystem::path& file) const {
    const std::filesystem::path want = file.empty() ? file : resolved(file);
    int n = 0;
    for (const FileCall& c : *g_seen)
        if (c.what == what && (want.empty() || c.file == want))
            ++n;
    return n;
}

} // namespace tavo::dbftest

using tavo::dbftest::name_of;
using tavo::dbftest::note;
using tavo::dbftest::real;
using tavo::dbftest::two_names;

extern "C" {

int fsync(int fd) {
    static const auto call = real<int (*)(int)>("fsync");
    // Named before the call: a flushed file keeps its name meanwhile.
    const std::filesystem::path file = tavo::dbftest::g_seen ? name_of(fd) : std::filesystem::path();
    const int r = call(fd);
    const int err = errno;
    note("fsync", file, {}, r);
    errno = err;
    return r;
}

int rename(const char* from, const char* to) {
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    return two_names("rename", AT_FDCWD, from, AT_FDCWD, to, [&] { return call(from, to); });
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned int flags) {
    static const auto call = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
#ifdef RENAME_EXCHANGE
    const char* what = (flags & RENAME_EXCHANGE) ? "swap" : "rename";
#else
    const char* what = "rename";
#endif
    return two_names(what, fromdir, from, todir, to, [&] { return call(fromdir, from, todir, to, flags); });
}

int link(const char* from, const char* to) {
    static const auto call = real<int (*)(const char*, const char*)>("link");
    return two_names("link", AT_FDCWD, from, AT_FDCWD, to, [&] { return call(from, to); });
}

} // extern "C"
