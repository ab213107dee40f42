// The headless part of start-up `tavow`: the application state's start
// values and folders, the options table (with its upgrade U0), the data
// drive choice and the emptied print_files. The Qt entry calls
// tavow_start() and then opens the main window.
#pragma once

#include "core/appstate.h"
#include "core/folderlock.h"
#include "datasets/dbf.h"

#include <stdexcept>
#include <string>

namespace tavo {

// The first line of the message of a second start.
inline constexpr const char* msg_already_running = "TAVO is already running.";

// A second start on an installation that a running copy holds. Its message
// (what()) says so in plain words and what to do; no path is in it.
class AlreadyRunning : public std::runtime_error {
public:
    explicit AlreadyRunning(ProcessStamp holder);
    const ProcessStamp& holder() const { return holder_; }

private:
    ProcessStamp holder_;
};

// Holds the installation folder `tavo60` (made when missing, and nothing
// else made or changed) for this run. Throws AlreadyRunning when another
// running copy holds it, DbfError when it cannot be locked.
std::shared_ptr<FolderLock> lock_installation(const fs::path& tavo60);

// Steps 2 and 3: start values and folders from a drive map (~/tavo60,
// work_data, reports). Nothing on disk is touched.
void init_state(AppState& st, const DriveMap& drives);

// U0: an options table that has only `walpaper` gains `alt_drive` (C 1) and
// `drv_but` (N 1,0), and every row gets drv_but 1. Detected by the table
// having exactly one field, so it runs once. Returns true when it ran.
bool upgrade_options_u0(Table& options);

// Reads record 1 of options into pic_name, alt_data_drive and
// drv_button. A table without a row gets one (drv_but 1) first.
void read_options(AppState& st, Table& options);

// Sets input_drv and bud_drv from drv_button; falls back to drive C (and
// drv_button 1 for this run) when the choice is not 2 or when the input
// tree is missing on the alternate drive. Sets input_path and budget_path.
void choose_data_drive(AppState& st);

// The whole headless start: init_state, the installation held for this run
// (install_lock), laid out where anything is missing, options opened with
// U0 and read, the data drive chosen, what killed commands left in the sets
// put right, help_file set, print_files emptied, every table closed. Throws
// AlreadyRunning, before anything is written, when another copy of the
// program holds the installation; DbfError naming a file that cannot be
// made or read.
void tavow_start(AppState& st, const DriveMap& drives);

} // namespace tavo
