// Combine of two budget data sets (`combform`): the budgets of one set, the
// base, keep their numbers; the budgets of the other, the added set, are
// renumbered past the base's record count and appended, so budget numbers
// stay contiguous and equal to row positions in the result.
//
// The combined tables are built under temporary names in the target folder
// and renamed over the table files only when all five are complete, so a
// failure leaves every set as it was.
#pragma once

#include "core/appstate.h"
#include "datasets/dbf.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

inline constexpr const char* msg_new_name_blank = "New Name Cannot Include Blank Spaces";
inline constexpr const char* msg_new_name_not_given = "New Data Set Name Not Given";
inline constexpr const char* msg_replace_set = "Data Set Already Exists: Replace it?";
inline constexpr const char* msg_sure_names = "Are You Sure About the Names: Replace it?";
inline constexpr const char* msg_sets_not_chosen = "Choose Budget Set 1 and Budget Set 2";

// Which folder grows, and from which set (see combine_plan).
enum class CombineCase {
    NewFolder, // the target does not exist: set 1 copied, set 2 added
    IntoSet1,  // the target is set 1: it grows in place by set 2
    IntoSet2,  // the target is set 2: it grows in place by set 1
    OtherSet,  // another existing set: its tables replaced by set 1, set 2 added
};

struct CombinePlan {
    CombineCase kind = CombineCase::NewFolder;
    fs::path target, base, added;
    bool copyBase = true; // the base's tables are copied over the target's
};

// The tree Combine works in: bud_data of drive C.
fs::path combine_tree(const AppState& st);

// The folder of `tree` that a new name names: the folder of exactly that
// name, else one whose name differs from it only in case (set names ignore
// case, as on the drives the sets came from), else the folder to be made.
fs::path combine_target(const fs::path& tree, const std::string& new_set);

// The plan for two chosen sets and a new name (already checked as a set
// name) in `tree`. The target is combine_target's; "the same set" is then
// decided by file identity, so a new name that differs from set 1's only in
// capitals is set 1's name.
CombinePlan combine_plan(const fs::path& tree, const std::string& set1, const std::string& set2,
                         const std::string& new_set);

// The budget key of a budget number moved up by `offset`: a key that reads
// 0 or blank names no budget and is returned unchanged. Throws DbfError
// (naming `file`) when the number would pass 9999.
std::string offset_key(std::string_view key, int offset, const fs::path& file);

// Carries out a plan: copies the base (when the plan says so), appends the
// added set's five tables with every budid and every bdodbudid above 0
// moved up by the base's abud record count (rows marked deleted count),
// and removes the work files new_abud.dbf ... new_ebud.dbf. Returns the
// offset used. Throws DbfError naming the file in hand; nothing of any set
// is changed then (a target folder made by this call is removed again).
int combine_sets(const CombinePlan& plan);

// A table built under a temporary name and the table file it replaces.
struct Staged {
    fs::path temp, target;
    // The version of the target the temporary was built from, when it was
    // built from the target itself: a target that another program changed
    // since is not replaced.
    std::optional<FileStamp> from = std::nullopt;
};
// Puts every temporary in place of its target together: the targets are
// either all replaced or all left as they were. Throws DbfError naming the
// file that could not be replaced (TableChangedError for a target changed
// since its `from`); the temporaries are removed then.
void commit_staged(const std::vector<Staged>& files);
// The table file of `table` in `folder`: an existing file of that name in
// any case (older sets come from systems that ignore case), else the name
// in lower case.
fs::path set_table_file(const fs::path& folder, const std::string& table);

// Opening the dialog: the budget drive becomes drive C.
void combine_begin(AppState& st);
// OK after the plan has been carried out: the combined set is the open
// budget set.
void combine_open_result(AppState& st, const CombinePlan& plan, const std::string& new_set);

} // namespace tavo
