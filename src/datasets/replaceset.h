// Replacing several table files of a set together, and making new sets out
// of sight.
//
// A command that rewrites a set builds every new table under a temporary
// name in the set's folder first (staging_name() gives one: hidden, and
// tagged with the process, so that what a killed process left can be told
// from what a running one is building). replace_together() then puts them in
// place so that the set is either wholly as it was or wholly new:
//
//  1. every staged file is flushed to the disk;
//  2. each existing target is kept as ".<name>.old": a hard link where the
//     file system allows it, else a copy written under ".<name>.old.part",
//     flushed and only then renamed to ".<name>.old"; each kept copy must be
//     as long as its original;
//  3. the journal ".replace.journal" is written (under a temporary name,
//     flushed, renamed), naming every file with the length of each kept
//     original; nothing has been renamed before it is on the disk;
//  4. each staged file is renamed over its target;
//  5. the journal becomes ".replace.done": the decision is made; the kept
//     copies, then the done journal are removed.
// Any failure puts every kept original back and removes every file that was
// placed where none was before.
//
// recover_replaced() finishes the decision after a crash. No journal: nothing
// was renamed, and the kept copies and staged files of dead processes are
// removed. A journal: the replacement did not complete and every kept
// original goes back, but only a kept copy whose length is the one the
// journal recorded (a copy that is not whole is never put back). A done
// journal: the new files stay and only the kept copies are removed.
//
// recover_replaced() also puts right what the earlier way of rewriting the
// five budget tables left behind: "<table>.new.dbf" (a rewritten copy) and
// "<table>.old.dbf" (a copy of the original). A ".new.dbf" means the rewrite
// did not complete; it is removed. An ".old.dbf" is only put back when it is
// a whole table, and only where its table was already replaced (its
// ".new.dbf" is gone while another table's is still there) or where the
// table itself is damaged or missing; in every other case the table in
// place is the one that was there before the rewrite began and the
// ".old.dbf" is removed. See recover_old_budget_rewrite() in the source for
// the cases.
#pragma once

#include "datasets/dbf.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo {

// Puts each staged file (first) in place of its final file (second). All
// files must lie in one folder. A final file that did not exist simply
// appears. Throws DbfError naming the file in hand when anything fails; the
// finals are then as they were and the staged files are removed. Calls
// recover_replaced() on the folder first.
void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal);

// Completes or undoes a replacement that a crash interrupted in `folder`,
// and removes the temporaries that killed processes left there (staged files
// of ended processes, kept copies without a journal, Combine's work copies
// "new_abud.dbf" to "new_ebud.dbf"). Returns true
// when it changed anything. Safe to call on any folder; cheap when there is
// nothing to do (one look at the folder's names). Throws DbfError when a kept
// original cannot be put back.
bool recover_replaced(const fs::path& folder);

// The temporary name under which a new version of `final` is built in its
// folder: ".<name>.<process id>.part". Files of this form whose process is
// no longer running are removed by recover_replaced().
fs::path staging_name(const fs::path& final);

// A new set folder built out of sight: a hidden folder
// ".<name>.<process id>.new" beside `target`. The tables are written into
// path(); commit() flushes the folder and renames it to `target` in one
// step, so no one ever sees the set half made. Dropped without commit(),
// the hidden folder and all in it are removed. sweep_set_tree() removes
// such folders of processes that are no longer running.
class StagedFolder {
public:
    explicit StagedFolder(fs::path target); // throws DbfError when the folder cannot be made
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    const fs::path& path() const { return path_; }
    const fs::path& target() const { return target_; }
    // Throws DbfError (and keeps the hidden folder for the destructor) when
    // the target exists by now or the rename fails.
    void commit();

private:
    fs::path target_, path_;
    bool committed_ = false;
};

// One rewrite of some tables of a set's folder (the budget tables of a
// budget set, the usage of an input set's tables), committed together:
// stage() copies a table to its staging_name() and returns the copy to
// change; commit() replaces every original by its copy or, on a failure,
// none of them (the originals are put back and DbfError is thrown). A rewrite
// that is dropped without commit() leaves the set as it was. After commit()
// the open instances of the tables are read anew, so the work areas see the
// result. Making one first finishes a replacement of the folder that a
// crash interrupted.
class SetRewrite {
public:
    explicit SetRewrite(fs::path folder);
    ~SetRewrite();
    SetRewrite(const SetRewrite&) = delete;
    SetRewrite& operator=(const SetRewrite&) = delete;

    Table& stage(const std::string& name); // "abud", "products", ...
    bool staged(const std::string& name) const;
    void commit();
    const fs::path& folder() const { return folder_; }

private:
    struct Item {
        std::string name;
        fs::path orig, tmp;
        std::shared_ptr<Table> copy;
    };
    void discard();
    void reloadLive();

    fs::path folder_;
    std::vector<Item> items_;
    bool done_ = false;
};

// Test hook: told the name of each table of a SetRewrite as it replaces its
// original.
std::function<void(const std::string& table)>& set_rewrite_hook();

// Puts right what killed commands left in one folder: recover_replaced(),
// and the temporaries of the program's earlier versions (".<table>.dbf.part",
// ".import.add.part") and of an unfinished table rewrite ("<table>.dbf.tmp~")
// are removed. Meant for start-up, when no command runs; a failure is left
// for the next open of the folder's tables to report.
void sweep_folder(const fs::path& folder);

// sweep_folder() for every set of a tree of sets (input_data or bud_data),
// and the hidden folders of unfinished new sets of ended processes removed.
void sweep_set_tree(const fs::path& tree);

// Test hooks below are process-wide for the reason given beside the store's
// own (Table::writeFaultHook in dbf.h).
//
// Test hook: called before each rename of a staged file over its final. A
// non-zero return is taken as the errno of a failed rename.
std::function<int(const fs::path& staged, const fs::path& final)>& replace_rename_hook();

// The steps of replace_together() that the step hook reports.
enum class ReplaceStep {
    Kept,      // the original `file` is kept (its kept copy is whole and flushed)
    Journaled, // the journal (`file`) is on the disk; nothing renamed yet
    Renamed,   // the staged file has replaced `file`
    Committed, // the done journal (`file`) is in place; the clean-up follows
};

// Test hook: called at each step above. Throwing from it at any step but
// Committed aborts the replacement like a failure there.
std::function<void(ReplaceStep step, const fs::path& file)>& replace_step_hook();

// Test switch: keep the originals by copying even where hard links are
// possible, as on a file system without them.
bool& replace_keep_by_copy();

} // namespace tavo
