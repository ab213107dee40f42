// Delete of data sets (`del_input_form`, `del_bud_form`). A deleted set is
// not destroyed: its folder is moved into the user's trash (the freedesktop
// trash, ~/.local/share/Trash, with its .trashinfo), so it can be got back.
// When the move fails, nothing of that set is removed.
#pragma once

#include "core/appstate.h"
#include "app/core/setops.h"

#include <string>
#include <vector>

namespace tavo {

inline constexpr const char* msg_no_data_on_drive = "No Data on Specified Drive!";
inline constexpr const char* msg_are_you_sure = "   Are you sure?";

// The four drive options of the dialog, in order.
inline constexpr const char* delete_drives[4] = {"a:\\", "b:\\", "c:\\", "d:\\"};

// The trash of the user whose home is drive C: <home>/.local/share/Trash.
fs::path trash_dir(const AppState& st);

// Opening a Delete dialog: the tree of the kind's drive (input_drv or
// bud_drv) becomes input_path (budget_path). Returns it.
fs::path delete_begin(AppState& st, SetKind kind);

// The index 0..3 of the drive option whose caption is `drive` (any case),
// -1 when the drive is another letter.
int delete_drive_option(const std::string& drive);

// A click on a drive option: when that drive has the tree of the kind, the
// drive and its tree become input_drv / input_path (bud_drv / budget_path)
// and true is returned; otherwise nothing changes and false is returned.
bool delete_choose_drive(AppState& st, SetKind kind, const std::string& drive);

// Moves `folder` into the trash: files/<name> and info/<name>.trashinfo,
// the name made unique with ".2", ".3", ... Across file systems the folder
// is copied into the trash and then removed. Throws DbfError naming the
// folder when it cannot be moved; the folder is left whole then. Returns
// the folder's path in the trash.
fs::path move_to_trash(const fs::path& folder, const fs::path& trash);

struct DeleteResult {
    std::vector<std::string> deleted;
    std::vector<std::string> failed; // the message of each set not deleted
};

// OK of a Delete dialog after the confirmation: each named set of `tree`,
// in the order given, is moved to the trash. A name that is not one plain
// folder name of the tree is refused. One failure does not stop the rest.
DeleteResult delete_sets(const fs::path& tree, const std::vector<std::string>& names, const fs::path& trash);

} // namespace tavo
