// An installed sample (tavo60 with the sample input and budget sets open)
// and empty work areas, for the tests of the openers.
#pragma once

#include "core/appstate.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"

#include <string>
#include <vector>

namespace tavo {

struct SampleState {
    fixture::TempDir tmp;
    fs::path tavo60 = tmp / "tavo60";
    AppState st;
    WorkAreas wa;
    SampleState() {
        fixture::install_sample(tavo60);
        fixture::use_sample(st, tavo60);
    }
    std::string name_in(int area) const {
        auto t = wa.at(area);
        return t ? t->file().stem().string() : std::string();
    }
    std::vector<int> order_of(int area) const {
        auto o = wa.order(area);
        return o ? o->recs() : std::vector<int>{};
    }
};

} // namespace tavo
