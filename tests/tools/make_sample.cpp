// make_sample <tavo60 folder>: lays out an installation there and writes the
// tests' sample sets as input_data/sample and bud_data/sample.
#include "datasets/dbf.h"
#include "fixture/sampleset.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <tavo60 folder>\n");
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
