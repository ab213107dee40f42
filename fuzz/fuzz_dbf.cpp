// Fuzzes the DBF reader: any bytes must either open as a table whose every
// value can be read, ordered and rewritten, or be refused with DbfError.
#include "datasets/dbf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tavo;

namespace {
// The folder is made on the first call and reused; the process id in its name keeps parallel
// fuzzing processes apart.
fs::path workFile() {
    static fs::path p = [] {
        fs::path dir = fs::temp_directory_path() / ("fuzz_dbf_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Static because the exit handler must be a plain function and so cannot capture dir. It
        // is constructed before the handler is registered, so it still exists when the handler
        // runs.
        static fs::path keep = dir;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(keep, ec);
        });
        return dir / "t.dbf";
    }();
    return p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::path file = workFile();
    {
        // The inner block closes the stream, so the bytes are on file before the table is opened.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Only DbfError counts as a refusal. Any other exception leaves the function and ends the run
    // as a finding.
    try {
        auto t = Table::open(file);
        size_t sum = 0;
        for (int r = 1; r <= t->recCount(); ++r) {
            sum += t->deleted(r);
            for (const auto& f : t->fields()) {
                sum += t->raw(r, f.name).size() + t->str(r, f.name).size();
                double v = t->num(r, f.name);
                sum += v > 0;
                sum += t->date(r, f.name).empty();
                sum += t->logical(r, f.name);
            }
        }
        Order o(t, keys::upper({t->fields().front().name}));
        sum += o.recs().size();
        if (!o.recs().empty())
            sum += o.seek(o.key(o.recs().front())) != 0;
        // Writes through and rewrites of what was read.
        int r = t->appendBlank();
        t->setDeleted(r, true);
        t->pack();
        t->reload();
        // Packing can leave no records: an empty table gains one above, which is then marked
        // deleted.
        if (t->recCount() > 0 && t->fields().front().type == 'C') {
            try {
                t->setStr(1, t->fields().front().name, "x\xC3\xA9");
            } catch (const DbfError&) {
            }
        }
        if (sum == 0xFFFFFFFF)
            std::puts("");
    } catch (const DbfError&) {
        // refused: fine
    }
    return 0;
}
