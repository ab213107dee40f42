// Another program at work on a table file while the program has it open: a
// spreadsheet that saves a table, a script that reorders it. It works on the
// file's bytes alone (not through the program's table store) and is started
// by the tests as a process of its own.
//
//   dbf_meddle swap FILE A B  inplace|rename   swaps records A and B
//   dbf_meddle cut  FILE N    inplace|rename   keeps the first N records
//   dbf_meddle pack FILE      inplace|rename   removes the records marked
//                                              deleted
//   dbf_meddle put  FILE R FIELD TEXT inplace|rename
//                                              writes TEXT (padded with
//                                              blanks) into a field of record R
//
// "inplace" writes into the file itself; "rename" writes a new file beside it
// and renames it over the table, as most programs save. Exit status 0 when
// done, 1 with a message on anything else.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "dbf_meddle: %s\n", why.c_str());
    std::exit(1);
}

std::string readAll(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        fail("cannot open " + file);
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0)
            fail("cannot read " + file);
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void writeAll(int fd, const std::string& bytes, off_t at) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n <= 0)
            fail("cannot write");
        done += static_cast<size_t>(n);
    }
}

uint32_t le(const std::string& b, size_t at, int len) {
    uint32_t v = 0;
    for (int i = len - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

struct Layout {
    uint32_t count = 0;
    size_t headerLen = 0, recLen = 0;
};

Layout layoutOf(const std::string& b) {
    if (b.size() < 32)
        fail("not a table");
    Layout l;
    l.count = le(b, 4, 4);
    l.headerLen = le(b, 8, 2);
    l.recLen = le(b, 10, 2);
    if (l.recLen == 0 || l.headerLen + l.count * l.recLen > b.size())
        fail("not a whole table");
    return l;
}

// The new bytes: in place over the file, or a new file renamed over it.
void save(const std::string& file, const std::string& bytes, bool inPlace) {
    if (inPlace) {
        int fd = ::open(file.c_str(), O_WRONLY);
        if (fd < 0)
            fail("cannot open " + file + " for writing");
        writeAll(fd, bytes, 0);
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            fail("cannot cut " + file);
        ::close(fd);
        return;
    }
    const std::string tmp = file + ".meddle~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail("cannot create " + tmp);
    writeAll(fd, bytes, 0);
    ::close(fd);
    if (::rename(tmp.c_str(), file.c_str()) != 0)
        fail("cannot rename " + tmp);
}

int number(const char* s) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < 0)
        fail(std::string("not a number: ") + s);
    return static_cast<int>(v);
}

bool modeOf(const char* s) {
    if (std::strcmp(s, "inplace") == 0)
        return true;
    if (std::strcmp(s, "rename") == 0)
        return false;
    fail(std::string("neither inplace nor rename: ") + s);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        fail("usage: dbf_meddle swap|cut|pack|put FILE ...");
    const std::string what = argv[1];
    if (what == "swap" && argc == 6) {
        std::string b = readAll(argv[2]);
        const Layout l = layoutOf(b);
        const int x = number(argv[3]), y = number(argv[4]);
        if (x < 1 || y < 1 || static_cast<uint32_t>(x) > l.count || static_cast<uint32_t>(y) > l.count)
            fail("no such record");
        const size_t ax = l.headerLen + static_cast<size_t>(x - 1) * l.recLen;
        const size_t ay = l.headerLen + static_cast<size_t>(y - 1) * l.recLen;
        const std::string rx = b.substr(ax, l.recLen);
        b.replace(ax, l.recLen, b.substr(ay, l.recLen));
        b.replace(ay, l.recLen, rx);
        save(argv[2], b, modeOf(argv[5]));
        return 0;
    }
    if (what == "cut" && argc == 5) {
        std::string b = readAll(argv[2]);
        const Layout l = layoutOf(b);
        const uint32_t n = static_cast<uint32_t>(number(argv[3]));
        if (n > l.count)
            fail("fewer records than that");
        b.resize(l.headerLen + n * l.recLen);
        b += '\x1A';
        for (int i = 0; i < 4; ++i)
            b[4 + static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        save(argv[2], b, modeOf(argv[4]));
        return 0;
    }
    if (what == "pack" && argc == 4) {
        std::string b = readAll(argv[2]);
        const Layout l = layoutOf(b);
        std::string out = b.substr(0, l.headerLen);
        uint32_t n = 0;
        for (uint32_t r = 0; r < l.count; ++r) {
            const std::string rec = b.substr(l.headerLen + r * l.recLen, l.recLen);
            if (rec[0] == '*')
                continue;
            out += rec;
            ++n;
        }
        out += '\x1A';
        for (int i = 0; i < 4; ++i)
            out[4 + static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        save(argv[2], out, modeOf(argv[3]));
        return 0;
    }
    if (what == "put" && argc == 7) {
        std::string b = readAll(argv[2]);
        const Layout l = layoutOf(b);
        const int rec = number(argv[3]);
        if (rec < 1 || static_cast<uint32_t>(rec) > l.count)
            fail("no such record");
        std::string want = argv[4];
        for (char& c : want)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        size_t offset = 1;
        for (size_t d = 32; d + 32 <= l.headerLen && b[d] != '\x0D'; d += 32) {
            std::string name(b.data() + d, 11);
            name = name.substr(0, name.find('\0'));
            const size_t width = static_cast<unsigned char>(b[d + 16]);
            if (name == want) {
                std::string text = argv[5];
                text.resize(width, ' ');
                b.replace(l.headerLen + static_cast<size_t>(rec - 1) * l.recLen + offset, width, text);
                save(argv[2], b, modeOf(argv[6]));
                return 0;
            }
            offset += width;
        }
        fail("no field " + want);
    }
    fail("usage: dbf_meddle swap|cut|pack|put FILE ...");
}
