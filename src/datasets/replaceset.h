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
//  2. each existing target is kept as ".<name>.<process>.old", the process
//     being "<pid>-<start time>@<computer>": a hard link where the file
//     system allows it, else a copy written under that name + ".part",
//     flushed and only then renamed; each kept copy must be as long as its
//     original;
//  3. the journal ".replace.journal" is written (under a temporary name,
//     flushed, renamed), saying which process writes it and naming every
//     file with each kept copy and its original's length; nothing has been
//     renamed before it is on the disk;
//  4. each staged file is renamed over its target;
//  5. the journal becomes ".replace.done": the decision is made; the kept
//     copies, then the done journal are removed.
// Any failure, that of the last rename included, puts every kept original
// back, removes every file that was placed where none was before and fails
// with DbfError. The folder's lock (core/folderlock.h) is held throughout,
// so another program neither replaces nor recovers anything there
// meanwhile.
//
// recover_replaced() finishes the decision after a crash, and only while it
// holds the folder's lock: a folder that another program holds is left to
// it. No journal: nothing was renamed, and the kept copies and staged files
// of ended processes are removed. A journal: the replacement did not
// complete and every kept original goes back, but only a kept copy whose
// length is the one the journal recorded (a copy that is not whole is never
// put back). A done journal: the new files stay and only the kept copies
// are removed. A journal or kept copy of a process of this computer that is
// still running is left alone even then (a process that did not honour the
// lock, such as an earlier version).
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavo {

class FolderLock;

// Puts each staged file (first) in place of its final file (second). All
// files must lie in one folder. A final file that did not exist simply
// appears. Throws DbfError naming the file in hand when anything fails; the
// finals are then as they were and the staged files are removed. Throws
// SetInUse (datasets/setlock.h) when another program holds the folder.
// Calls recover_replaced() on the folder first.
//
// `expected` (by position; shorter or empty: none) gives the version each
// final must still be when it is replaced, the one its staged file was made
// from: a final that another program changed or replaced since is not
// replaced, and TableChangedError names it (the finals are then as they
// were). It is checked in the step that replaces it (replace_if_unchanged in
// dbf.h), so a change up to that moment is never lost.
void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal,
                      const std::vector<std::optional<FileStamp>>& expected = {});

// Completes or undoes a replacement that a crash interrupted in `folder`,
// and removes the temporaries that killed processes left there (staged files
// of ended processes, kept copies without a journal, Combine's work copies
// "new_abud.dbf" to "new_ebud.dbf"). Returns true
// when it changed anything. Safe to call on any folder; cheap when there is
// nothing to do (one look at the folder's names, no lock taken). Leaves a
// folder that another program holds alone. Throws DbfError when a kept
// original cannot be put back, or when a replacement left half done cannot
// be put right because the folder cannot be locked.
bool recover_replaced(const fs::path& folder);

// The temporary name under which a new version of `final` is built in its
// folder: ".<name>.<process id>.part". Files of this form whose process is
// no longer running are removed by recover_replaced().
fs::path staging_name(const fs::path& final);

// A new set folder built out of sight: a hidden folder
// ".<name>.<process id>.new" beside `target` (".<name>.<n>.<process id>.new"
// when a folder the program did not make has that name). The tables are
// written into path(); commit() flushes the folder and renames it to
// `target` in one step, so no one ever sees the set half made. Dropped
// without commit(), the hidden folder and all in it are removed. Until the
// commit it holds an empty marker file, ".tavo-new-set.<pid>-<start>@<host>",
// which the set loses once in place; sweep_set_tree() removes a hidden
// folder only when it holds the marker of the process its name names and
// that process, one of this computer, is no longer running.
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
// result. Making one holds the folder's lock for the rewrite's life (SetInUse
// when another program holds it) and first finishes a replacement of the
// folder that a crash interrupted.
//
// A copy is changed by record number, so it must be of the table the
// program read: stage() refuses (TableChangedError) a table whose open
// instance is no longer what its file holds (another program wrote into it
// or put another file in its place), and commit() refuses to replace an
// original that another program changed after it was copied.
class SetRewrite {
public:
    explicit SetRewrite(fs::path folder);
    ~SetRewrite();
    SetRewrite(const SetRewrite&) = delete;
    SetRewrite& operator=(const SetRewrite&) = delete;

    Table& stage(const std::string& name); // "abud", "products", ...
    bool staged(const std::string& name) const;
    void commit();
    // The error as the user should read it: one about a file the rewrite
    // made for itself (a staged copy, a kept original, the journal) names
    // the table it stands for, with the same reason. A write into a staged
    // copy fails naming the copy; the command catches it and throws this.
    // stage() and commit() throw their errors so named already.
    DbfError named(const DbfError& e) const;
    // Throws named(e), or `e` itself when another program changed the
    // table: that error names the table already and its catchers tell it
    // apart by its type, which a copy as a DbfError would lose.
    [[noreturn]] void rethrowNamed(const DbfError& e) const;
    const fs::path& folder() const { return folder_; }

private:
    struct Item {
        std::string name;
        fs::path orig, tmp;
        std::shared_ptr<Table> copy;
        std::optional<FileStamp> from; // the version of orig that was copied
    };
    void discard();
    void reloadLive();

    fs::path folder_;
    std::shared_ptr<FolderLock> lock_; // the folder, held for the rewrite's life
    std::vector<Item> items_;
    bool done_ = false;
};

// Puts right what killed commands left in one folder: recover_replaced(),
// and the temporaries of the program's earlier versions (".<table>.dbf.part",
// ".import.add.part"), of an unfinished table rewrite ("<table>.dbf.tmp~")
// and the marker of a new set (see StagedFolder) are removed, unless
// another program holds the folder. Meant for start-up, when no command
// runs; a failure is left for the next open of the folder's tables to
// report.
void sweep_folder(const fs::path& folder);

// sweep_folder() for every set of a tree of sets (input_data or bud_data),
// and the hidden folders of unfinished new sets of ended processes removed
// (a StagedFolder's, by its marker; no other hidden folder is touched). A
// marker left in a set that was put in place just before its process ended
// is removed by sweep_folder().
void sweep_set_tree(const fs::path& tree);

// Test hooks below are process-wide for the reason given beside the store's
// own (Table::writeFaultHook in dbf.h).
//
// Test hook: called before each rename of a staged file over its final, and
// before the rename of the journal to its done name (with those two). A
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
