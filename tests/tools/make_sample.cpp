// make_sample <tavo60 folder>: lays out an installation there and writes the
// tests' sample sets as input_data/sample and bud_data/sample.
#include "datasets/dbf.h"
#include "fixture/sampleset.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const char* const kUsage = "usage: make_sample <tavo60 folder>\n"
                           "Lays out an installation in the folder and writes the sample input and\n"
                           "budget sets into it as input_data/sample and bud_data/sample.\n"
                           "(A folder whose name begins with \"-\" is given as ./-name.)\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option is never taken for a folder name.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        if (argc == 2 && argv[1][0] == '-')
            std::fprintf(stderr, "make_sample: unknown option %s\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        tavo::fixture::install_sample(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample: %s\n", e.what());
        return 1;
    }
    std::printf("sample installation written to %s\n", argv[1]);
    return 0;
}
