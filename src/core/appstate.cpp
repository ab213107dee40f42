// The application state's drive map and derived folders.
#include "core/appstate.h"

#include "core/text.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tavo {

// The first four texts are 16 characters wide with their padding, but the last has 23, so no
// common width can be assumed.
const char* const fuelarray[5] = {"Diesel (gal)    ", "Electricity(kwh)", "Gasoline (gal)  ",
                                  "LP Gas (gal)    ", "Natural Gas(thou cu ft)"};

// An empty path means "no such drive". "D:\" gives mnt/d, "C:" gives home, and "data" is refused
// because more than a separator follows its first letter.
fs::path DriveMap::root(const std::string& drive) const {
    const std::string d = trim(drive);
    if (d.empty())
        return {};
    char c = d[0];
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z')
        return {};
    // Only a letter, optionally followed by ":" and a separator, names a drive.
    const std::string rest = d.substr(1);
    if (!(rest.empty() || rest == ":" || rest == ":\\" || rest == ":/"))
        return {};
    if (c == 'c')
        return home;
    return mnt / std::string(1, c);
}

DriveMap DriveMap::fromEnvironment() {
    DriveMap m;
    const char* h = std::getenv("HOME");
    // A HOME that is set but empty counts as missing.
    if (h && *h) {
        m.home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        m.home = pw->pw_dir;
    } else {
        m.home = "/tmp";
    }
    m.mnt = "/mnt";
    return m;
}

bool AppState::inputOpen() const { return !blankname(input_sub_dir); }
bool AppState::budgetOpen() const { return !blankname(budget_sub_dir); }

fs::path AppState::installOn(const std::string& drive) const {
    const fs::path r = drives.root(drive);
    if (r.empty())
        return {};
    // main_path must be relative, since joining an absolute path would discard the drive root.
    return r / rtrim(main_path);
}

fs::path AppState::inputTreeOn(const std::string& drive) const {
    const fs::path p = installOn(drive);
    // Without this test an unknown drive would yield the relative path "input_data", which
    // resolves against the current directory.
    return p.empty() ? p : p / "input_data";
}

fs::path AppState::budgetTreeOn(const std::string& drive) const {
    const fs::path p = installOn(drive);
    return p.empty() ? p : p / "bud_data";
}

std::string AppState::driveFor(int choice) const {
    // The alternate drive is expected as a bare letter: "d" becomes "d:\", whereas "d:" would
    // become "d::\", which root() refuses.
    if (choice == 2)
        return trim(alt_data_drive) + ":\\";
    return "c:\\";
}

} // namespace tavo
