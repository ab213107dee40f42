// What the parts of the replacement protocol (replaceset*.cpp) share: the
// journal's names and entries, the names of the temporaries that carry a
// process, the flushes, and the recovery that replace_together() runs first.
// Each is defined, with its explanation, in the file its comment names.
#pragma once

#include "datasets/replaceset.h"
#include "core/folderlock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::detail {

const char* const kJournal = ".replace.journal";
const char* const kJournalPart = ".replace.journal.part";
const char* const kDone = ".replace.done";

struct Entry {
    bool existed = false;
    fs::path staged, final, old;
    int64_t size = -1;               // length of the kept original; -1 when the journal does not say
    std::optional<FileStamp> expect; // the version the final must still be; none: any
};

struct Journal {
    std::optional<ProcessStamp> owner; // none in a journal of an earlier version
    std::vector<Entry> entries;
};

// replaceset.cpp
bool ends_with(const std::string& s, const std::string& tail);
std::string owner_tag(const ProcessStamp& s);
std::optional<ProcessStamp> parse_owner_tag(const std::string& tag);
fs::path kept_name_of_this_process(const fs::path& final);
std::string pid_text();
std::optional<long> tagged_pid(const std::string& name, const std::string& tail);
int64_t size_of(const fs::path& p);
void sync_folder(const fs::path& p);
void sync_file(const fs::path& p);
Journal read_journal(const fs::path& folder, const fs::path& file);
void remove_leftovers(const fs::path& folder, const std::vector<Entry>& es,
                      const std::vector<fs::path>& keep = {});

// replaceset_recover.cpp
bool recover(const fs::path& folder, const std::vector<fs::path>& keep);

} // namespace tavo::detail
