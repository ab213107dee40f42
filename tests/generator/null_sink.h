// A device file that keeps nothing of what a run prints, only how many
// bytes of text it was given: for runs whose printed lines do not matter.
#pragma once

#include "generator/generate.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::gentest {

class NullSink : public TextSink {
public:
    void clear() override {}
    void say(int, int, std::string_view t) override { bytes += t.size(); }
    void newPage() override {}
    void load(const std::string&) override {}
    std::size_t bytes = 0;
};

} // namespace tavo::gentest
