// Start-up: the application state, the options table and the data drive.
#include "app/core/startup.h"

#include "datasets/install.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/worktables.h"

#include <algorithm>

namespace tavo {

void init_state(AppState& st, const DriveMap& drives) {
    st = AppState{};
    st.drives = drives;
    st.def_drv = "c:\\";
    st.main_path = "tavo60";
    st.oldmain_path = "tavo60";
    st.base_path = drives.home / st.main_path;
    st.work_path = st.base_path / "work_data";
    st.file_path = st.base_path / "reports";
    st.help_file = st.work_path / "TAVOv60.chm";
    st.budget_run = 1;
    st.errorcheck = 0;
    st.which_bud_tab = std::string(7, ' ');
    st.rec_no = 0;
}

bool upgrade_options_u0(Table& options) {
    if (options.fieldCount() != 1 || options.hasField("drv_but")) return false;
    // Added and filled in one rewrite, so no row is left without its choice.
    options.addFields({{"alt_drive", 'C', 1, 0}, {"drv_but", 'N', 1, 0}},
                      [](int) { return std::vector<std::string>{"", "1"}; });
    return true;
}

void read_options(AppState& st, Table& options) {
    if (options.recCount() == 0) {
        const int r = options.appendBlank();
        if (options.hasField("drv_but")) options.setNum(r, "drv_but", 1);
    }
    st.pic_name = options.hasField("walpaper") ? rtrim(options.str(1, "walpaper")) : "";
    st.alt_data_drive = options.hasField("alt_drive") ? trim(options.str(1, "alt_drive")) : "";
    st.drv_button = options.hasField("drv_but") ? static_cast<int>(options.num(1, "drv_but")) : 1;
}

void choose_data_drive(AppState& st) {
    std::string drv = "c:\\";
    if (st.drv_button == 2) drv = st.driveFor(2);
    st.input_drv = drv;
    st.bud_drv = drv;
    const fs::path tree = st.inputTreeOn(st.input_drv);
    std::error_code ec;
    if (st.drv_button != 2 || tree.empty() || !fs::is_directory(tree, ec)) {
        // Drive C for this run; the stored choice is left as it is.
        st.drv_button = 1;
        st.input_drv = "c:\\";
        st.bud_drv = "c:\\";
    }
    st.input_path = st.inputTreeOn(st.input_drv);
    st.budget_path = st.budgetTreeOn(st.bud_drv);
}

void tavow_start(AppState& st, const DriveMap& drives) {
    init_state(st, drives);
    install(st.base_path);
    {
        auto options = Table::open(st.work_path / "options.dbf");
        upgrade_options_u0(*options);
        read_options(st, *options);
    }
    choose_data_drive(st);
    // What a command killed in an earlier run left in the sets is finished
    // or removed before any set is listed or opened.
    std::vector<fs::path> trees = {st.inputTreeOn("c:\\"), st.budgetTreeOn("c:\\"), st.input_path,
                                   st.budget_path};
    for (size_t i = 0; i < trees.size(); ++i)
        if (std::find(trees.begin(), trees.begin() + static_cast<std::ptrdiff_t>(i), trees[i]) ==
            trees.begin() + static_cast<std::ptrdiff_t>(i))
            sweep_set_tree(trees[i]);
    sweep_folder(st.work_path);
    {
        const fs::path pf = st.work_path / "print_files.dbf";
        auto t = Table::open(pf);
        if (t->recCount() > 0) t->zap();
    }
}

} // namespace tavo
