// Start-up: the application state, the options table and the data drive.
#include "app/core/startup.h"

#include "datasets/install.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/worktables.h"

#include <algorithm>
#include <cstring>

namespace tavo {

namespace {

std::string already_running_text(const ProcessStamp& holder) {
    std::string s = std::string(msg_already_running) + "\n\nOnly one copy of the program can work with "
                                                       "these data sets at a time. ";
    if (!holder.empty() && holder.host != ProcessStamp::self().host)
        s += "It is open on computer " + holder.host +
             (holder.user.empty() ? std::string() : " (user " + holder.user + ")") +
             ": close it there, then start TAVO again.";
    else
        s += "Use the TAVO window that is already open, or close it and start TAVO again.";
    return s;
}

} // namespace

AlreadyRunning::AlreadyRunning(ProcessStamp holder)
    : std::runtime_error(already_running_text(holder)), holder_(std::move(holder)) {}

std::shared_ptr<FolderLock> lock_installation(const fs::path& tavo60) {
    std::error_code ec;
    if (!fs::is_directory(tavo60, ec)) {
        fs::create_directories(tavo60, ec);
        if (ec)
            throw DbfError(tavo60, "cannot create folder: " + ec.message());
    }
    FolderLock::Attempt a = FolderLock::take(tavo60);
    switch (a.outcome) {
    case FolderLock::Outcome::Held: return a.lock;
    case FolderLock::Outcome::InUse: throw AlreadyRunning(a.holder);
    case FolderLock::Outcome::Failed: break;
    }
    throw DbfError(tavo60, std::string("cannot be locked against a second copy of the program: ") +
                               std::strerror(a.error));
}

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
    if (options.fieldCount() != 1 || options.hasField("drv_but"))
        return false;
    // Added and filled in one rewrite, so no row is left without its choice.
    options.addFields({{"alt_drive", 'C', 1, 0}, {"drv_but", 'N', 1, 0}}, [](int) {
        return std::vector<std::string>{"", "1"};
    });
    return true;
}

void read_options(AppState& st, Table& options) {
    if (options.recCount() == 0) {
        const int r = options.appendBlank();
        if (options.hasField("drv_but"))
            options.setNum(r, "drv_but", 1);
    }
    st.pic_name = options.hasField("walpaper") ? rtrim(options.str(1, "walpaper")) : "";
    st.alt_data_drive = options.hasField("alt_drive") ? trim(options.str(1, "alt_drive")) : "";
    st.drv_button = options.hasField("drv_but") ? static_cast<int>(options.num(1, "drv_but")) : 1;
}

void choose_data_drive(AppState& st) {
    std::string drv = "c:\\";
    if (st.drv_button == 2)
        drv = st.driveFor(2);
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
    // One copy of the program on an installation: its work folder (options,
    // report lines, marks) and its sets' recovery are this copy's alone. A
    // second copy stops here, before it writes anything.
    st.install_lock = lock_installation(st.base_path);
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
        if (t->recCount() > 0)
            t->zap();
    }
}

} // namespace tavo
