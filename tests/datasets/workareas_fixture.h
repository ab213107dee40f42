// An installed sample (tavo60 with the sample input and budget sets open)
// and empty work areas, for the tests of the openers.
#pragma once

#include "core/appstate.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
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
        st.base_path = tavo60;
        st.work_path = tavo60 / "work_data";
        st.input_set_name = (tavo60 / "input_data" / "sample").string() + "/";
        st.budget_set_name = (tavo60 / "bud_data" / "sample").string() + "/";
        st.input_sub_dir = "sample";
        st.budget_sub_dir = "sample";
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
