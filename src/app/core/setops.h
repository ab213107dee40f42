// Headless operations behind the data-set dialogs: set-name checks, Create
// New from the blank templates, Save As, Open and Close, the drive choice and
// the options row. The dialogs read their widgets, ask their questions and
// call these; nothing here shows anything.
//
// Copies go to temporary names in the target folder and are renamed over the
// table files only when every file has been copied, so a failed copy leaves
// the target as it was and the application state unchanged.
#pragma once

#include "core/appstate.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

enum class SetKind { Input, Budget };

// Table names of a kind in the order Create New copies the templates, and
// in the order Save As copies the tables.
const std::vector<std::string>& create_order(SetKind kind);
const std::vector<std::string>& saveas_order(SetKind kind);

// --- set names ---------------------------------------------------------

inline constexpr const char* msg_name_blank = "Name Cannot Include Blank Spaces";
inline constexpr const char* msg_name_unsafe = "Name Cannot Include \\ / : or ..";
inline constexpr const char* msg_set_exists = "Data Set Already Exists: Replace it ?";
inline constexpr const char* msg_drive_not_ready = "Drive Not Ready!";
// "Input Set Name Not Given!" or "Budget Set Name Not Given!"
const char* msg_name_not_given(SetKind kind);

enum class NameCheck {
    Ok,
    Blank,  // a blank inside the name, or a box of blanks only
    Empty,  // nothing typed
    Unsafe, // not one plain folder name: / \ : a control character, or a first "."
};

// Checks the text of a name box as it stands. Leading and trailing blanks
// are dropped first; a box holding only blanks (as it opens) counts as a
// blank inside the name.
NameCheck check_set_name(std::string_view typed);
// The set name a box gives: its text without leading and trailing blanks.
std::string set_name_of(std::string_view typed);

// --- folders -----------------------------------------------------------

// The data tree of a kind on a drive ("c:\", "e:\"): .../tavo60/input_data
// or .../tavo60/bud_data.
fs::path tree_of(const AppState& st, SetKind kind, const std::string& drive);
// A folder path as the state holds it: with a trailing separator.
std::string folder_text(const fs::path& folder);
// The open set's folder of a kind (from input_set_name / budget_set_name).
fs::path open_folder(const AppState& st, SetKind kind);
// True when both folders exist and are the same folder on disk.
bool same_folder(const fs::path& a, const fs::path& b);
// Names of the folders directly inside a tree, sorted; empty when the tree
// is missing. Hidden folders (a name beginning with a dot) are left out:
// they are sets still being made (see StagedFolder) or not sets at all.
std::vector<std::string> list_set_folders(const fs::path& tree);

// --- Create New and Save As ---------------------------------------------

// Copies every template of the kind over the table files of `folder`
// (making the folder when missing), in the create order. Other files in the
// folder stay. Throws DbfError naming the template or table that could not
// be copied; nothing is replaced then, and a folder made by this call is
// removed again.
void copy_templates(const fs::path& templates, const fs::path& folder, SetKind kind);

// Copies the table files of the set in `from` into `to` (made when missing),
// in the save-as order, replacing files of the same names. When `to` is
// `from` itself nothing is copied and false is returned. Errors as above.
bool copy_set_tables(const fs::path& from, const fs::path& to, SetKind kind);

// OK of Create New, after the name has passed its checks and the replace
// question: the set is made on drive C from the templates and opened
// (folder path and set name), its folder held for as long as it is open.
// Throws DbfError (SetInUse when another program holds the folder),
// leaving the state unchanged.
void create_set(AppState& st, SetKind kind, const std::string& name);

// OK of Save As, after the checks and the question: copies the open set to
// the set `name` on `drive` and makes the copy the open set's folder; the
// set name stays. Returns false when the target was the open set's own
// folder (nothing copied). The copy's folder is held for as long as it is
// open. Throws DbfError (SetInUse when another program holds the target),
// leaving the state unchanged.
bool save_set_as(AppState& st, SetKind kind, const std::string& drive, const std::string& name);

// --- Open and Close -----------------------------------------------------

// Both kinds count as closed: set names blank, folder paths empty.
void close_sets(AppState& st);
// Both set names blank; the folder paths keep their values (opening the
// Open dialog, or leaving it by its close box before an OK). The sets'
// folders are no longer held.
void blank_set_names(AppState& st);
// One kind closed as Close closes it: set name blank, folder path empty,
// its folder no longer held (a Delete bar).
void close_set(AppState& st, SetKind kind);
// OK of the Open dialog for one kind: `pick` (a folder of `tree`) becomes the
// open set, its folder held by this program for as long as it is open; an
// empty pick leaves the kind closed. Throws SetInUse, leaving the kind
// closed, when another program holds the folder (DbfError when it cannot
// be locked).
void open_picked(AppState& st, SetKind kind, const fs::path& tree, const std::string& pick);
// Sets the drives in force for a drive option (1 drive C, 2 the alternate
// letter): drv_button, input_drv, bud_drv, input_path, budget_path.
void use_drive_choice(AppState& st, int choice);

// --- the options row ----------------------------------------------------

struct OptionsRow {
    std::string walpaper;
    std::string alt_drive;
    int drv_but = 1;
};
// Record 1 of options in the work folder, opened by its own path.
OptionsRow read_options_row(const AppState& st);
// Stores the drive choice in drv_but of the options row.
void store_drive_choice(const AppState& st, int choice);
// One letter A to Z in either case, or blank.
bool valid_drive_letter(std::string_view text);
// The bitmap files (.bmp, any case) of the work folder, sorted.
std::vector<std::string> wallpaper_files(const fs::path& work);
// Apply of the Options dialog: a new wallpaper pick is stored and becomes
// pic_name (an empty pick keeps the stored one); a new letter is stored in
// upper case with drv_but 1 and becomes alt_data_drive, while the drives of
// this run stay. `letter` must have passed valid_drive_letter.
void apply_setup(AppState& st, const std::string& pick, const std::string& letter);

} // namespace tavo
