// The sample sets installed for the upgrade tests, and tables written in
// the layouts older versions left.
#pragma once

#include "core/appstate.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {

// The fields of `table` without those named in `drop`.
inline std::vector<FieldDef> without(const char* table, const std::vector<std::string>& drop) {
    // The result keeps the schema's field order, since fields are copied in turn unless a name
    // matches. A name in `drop` that the schema lacks is ignored without an error, so a caller
    // that needs an exact layout has to check the field count.
    std::vector<FieldDef> f;
    for (const auto& d : schema_of(table).fields) {
        bool skip = false;
        for (const auto& n : drop)
            skip = skip || d.name == n;
        if (!skip)
            f.push_back(d);
    }
    return f;
}

struct Sets {
    // Declared first because the paths below are initialised from it, in order of declaration.
    fixture::TempDir tmp;
    fs::path tavo60 = tmp / "tavo60";
    fs::path in = tavo60 / "input_data" / "sample";
    fs::path bud = tavo60 / "bud_data" / "sample";
    AppState st;
    WorkAreas wa;
    Sets() {
        fixture::install_sample(tavo60);
        st.work_path = tavo60 / "work_data";
        st.input_set_name = in.string() + "/";
        st.budget_set_name = bud.string() + "/";
    }
};

inline void write_old_dbud(const fs::path& file) {
    auto t = Table::create(file, without("dbud", {"appl1", "appl2", "appl3", "appl4", "appl5", "appl6",
                                                  "appl7", "appl8"}));
    // Trips when the current layout gains or loses a field. A failed ASSERT leaves this function
    // alone, so the caller would go on with a table that has no row.
    ASSERT_EQ(t->fieldCount(), 22);
    const int r = t->appendBlank();
    t->setStr(r, "budid", "   1");
    t->setDate(r, "bdopdate", Date{2024, 6, 1});
    t->setStr(r, "bdopodi", "1");
    t->setStr(r, "bdopodiq1", "2.5");
}

} // namespace tavo
