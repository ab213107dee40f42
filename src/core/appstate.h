// The application state: the values that the shell owns and every command
// reads (open sets, folders, drive choice, budget-editor flag), plus the
// shared start values that other parts of the program own.
//
// Paths: the program speaks of drive letters. Linux has none, so one drive map
// turns them into folders: "c:\" is the user's home folder and any other
// letter X is /mnt/<x>. Every path value here is a real path; drive values
// keep the drive wording ("c:\", "e:\") for what the user sees.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tavo {

namespace fs = std::filesystem;

class FolderLock;

// Where drive letters live. Tests point `home` (drive C) and `mnt` (other
// letters) at temporary folders.
struct DriveMap {
    fs::path home; // drive C
    fs::path mnt = "/mnt";
    // Root folder of a drive text ("c:\", "E:\", "e"); empty path when the
    // text names no letter.
    fs::path root(const std::string& drive) const;
    static DriveMap fromEnvironment(); // $HOME, /mnt
};

struct AppState {
    DriveMap drives;

    // Open sets: full folder paths (ending in the separator) and set names.
    std::string input_set_name; // "" when none
    std::string budget_set_name;
    std::string input_sub_dir = std::string(10, ' ');
    std::string budget_sub_dir = std::string(10, ' ');
    std::string budform = std::string(10, ' '); // "open" while the budget editor is up

    // The locks this run holds (core/folderlock.h): the installation, taken
    // at start-up, and the folder of each open set while it is open. Empty
    // where none is held.
    std::shared_ptr<FolderLock> install_lock, input_lock, budget_lock;

    // Folders.
    std::string def_drv = "c:\\";
    std::string main_path = "tavo60";
    std::string oldmain_path = "tavo60";
    fs::path base_path; // installation folder (~/tavo60)
    fs::path work_path; // base_path/work_data
    fs::path file_path; // base_path/reports
    fs::path templates_path() const { return base_path / "base_files"; }

    // Drive choice.
    int drv_button = 1;
    std::string alt_data_drive; // one letter or ""
    std::string input_drv = "c:\\";
    std::string bud_drv = "c:\\";
    fs::path input_path, budget_path; // data trees of the chosen drive
    std::string import_path = std::string(10, ' ');

    std::string pic_name; // wallpaper file name in the work folder
    fs::path help_file;

    // Shared values owned elsewhere, with their start values.
    int budget_run = 1;
    int errorcheck = 0;
    std::string which_bud_tab = std::string(7, ' ');
    int rec_no = 0;

    bool inputOpen() const;  // input_sub_dir not blank
    bool budgetOpen() const; // budget_sub_dir not blank
    bool budgetEditorOpen() const { return budform.rfind("open", 0) == 0; }

    // The installation folder on a drive ("c:\" or "e:\").
    fs::path installOn(const std::string& drive) const;
    // Data trees: <drive>/tavo60/input_data and .../bud_data.
    fs::path inputTreeOn(const std::string& drive) const;
    fs::path budgetTreeOn(const std::string& drive) const;
    // "c:\" for choice 1, the alternate letter + ":\" for choice 2.
    std::string driveFor(int choice) const;
};

// The output choice and file name of the last report, kept for the whole
// run of the program. print_loc: 1 print, 2 preview, 3 file, 0 cancel.
// printfilename: the last output file's name (with ".txt") in the reports
// folder.
struct OutputState {
    int print_loc = 0;
    std::string printfilename;
};

// fuelarray: the texts of the fuel pick lists, in fuel-code order.
extern const char* const fuelarray[5];

} // namespace tavo
