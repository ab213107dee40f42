// What the parts of the table store (dbf_*.cpp) share and no one else uses:
// the store's counted system calls, the bytes of a header, the command in
// progress and the readings of field text. Each group is defined in the file
// its comment names, with the explanation beside the code.
#pragma once

#include "datasets/dbf.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tavo::detail {

// dbf_files.cpp: system calls, counted in io().
std::string sysError();
IoCounts& io();
void writeAll(int fd, std::initializer_list<std::string_view> parts, off_t at, const fs::path& file);
void writeAll(int fd, const char* data, size_t n, off_t at, const fs::path& file);

// An open file descriptor that closes itself.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ++io().close;
            ::close(fd);
        }
    }
};

// dbf_files.cpp: the header's bytes, the command in progress, a new field's checks.
void put32(std::string& s, size_t at, uint32_t v);
void put16(std::string& s, size_t at, uint16_t v);
std::array<char, 3> todayBytes();
uint64_t currentCommand();
void checkNewField(const fs::path& file, const FieldDef& f);
// A field as given for a new table or new columns: its name in lower case,
// a date 8 and a logical 1 wide, and refused as checkNewField refuses it.
FieldDef newField(const fs::path& file, FieldDef f);

// dbf_errors.cpp: a file's stamp from its status.
FileStamp stampOf(const struct stat& st);

// dbf_values.cpp: readings of field bytes, and the bytes of a number.
std::string rtrimmed(std::string_view s);
std::string trimmed(std::string_view s);
bool allBlank(std::string_view s);
double leadingNumber(std::string_view s, bool exponent = false);
std::string numberBytes(const fs::path& file, const FieldDef& f, double value);

} // namespace tavo::detail
