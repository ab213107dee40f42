// The records of a table: one block in memory, a record after another.
#include "datasets/dbf.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace tavo {

// ---------------------------------------------------------------- Records

void Table::Records::Release::operator()(char* p) const {
    if (bytes > 0)
        ::munmap(p, bytes);
    else
        delete[] p;
}

namespace {
// A block this large is mapped with its pages made present in one call, not
// page-faulted in one at a time as the records are first written (some
// 25,000 faults for a 100 MB report-line table). The address sanitizer
// checks heap blocks only, so its builds keep every block on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_BLOCKS_ON_HEAP 1
#endif
#endif
#ifdef TAVO_BLOCKS_ON_HEAP
constexpr size_t kMappedBlock = SIZE_MAX;
#else
constexpr size_t kMappedBlock = size_t{8} << 20;
#endif
} // namespace

void Table::Records::reserve(size_t n) {
    if (n <= cap_)
        return;
    const size_t bytes = n * len_;
    std::unique_ptr<char, Release> bigger;
    void* p = bytes >= kMappedBlock ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                                    : MAP_FAILED;
    if (p != MAP_FAILED)
        bigger = std::unique_ptr<char, Release>(static_cast<char*>(p), Release(bytes));
    else
        bigger = std::unique_ptr<char, Release>(
            new char[bytes]); // not cleared: every byte is written before use
    if (count_ > 0)
        std::memcpy(bigger.get(), data_.get(), count_ * len_);
    data_ = std::move(bigger);
    cap_ = n;
}

char* Table::Records::grow(size_t n) {
    if (count_ + n > cap_)
        reserve(std::max(count_ + n, cap_ * 2));
    char* first = at(count_);
    count_ += n;
    return first;
}

char* Table::Records::appendBlank() {
    char* r = grow(1);
    std::memset(r, ' ', len_);
    return r;
}

void Table::Records::append(const char* rec) { std::memcpy(grow(1), rec, len_); }

} // namespace tavo
