// Replacing several table files of a set together.
//
// A command that rewrites a set builds every new table under a temporary
// name in the set's folder first; replace_together() then puts them in place
// so that the set is either wholly as it was or wholly new. Before anything
// is renamed, a journal ".replace.journal" naming every file goes to the
// folder and each existing target is kept as ".<name>.old" (a hard link, or
// a copy where links are not possible). Each staged file is then renamed
// over its target. Any failure puts every kept original back and removes
// every file that was placed where none was before; when the renames are
// done, the journal becomes ".replace.done" and the kept copies are removed.
//
// A crash part way leaves the journal behind; recover_replaced() finishes the
// decision at the next use of the folder: a journal means the replacement did
// not complete and the originals go back, ".replace.done" means it did and
// only the kept copies are left to remove.
#pragma once

#include "datasets/dbf.h"

#include <functional>
#include <utility>
#include <vector>

namespace tavo {

// Puts each staged file (first) in place of its final file (second). All
// files must lie in one folder. A final file that did not exist simply
// appears. Throws DbfError naming the file in hand when anything fails; the
// finals are then as they were and the staged files are removed. Calls
// recover_replaced() on the folder first.
void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal);

// Completes or undoes a replacement that a crash interrupted in `folder`.
// Returns true when it changed anything. Safe to call on any folder.
bool recover_replaced(const fs::path& folder);

// Test hook: called before each rename of a staged file over its final. A
// non-zero return is taken as the errno of a failed rename.
std::function<int(const fs::path& staged, const fs::path& final)>& replace_rename_hook();

} // namespace tavo
