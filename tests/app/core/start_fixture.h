// The program started in a test's own folder: home and mount drives made
// as folders `home` and `mnt` under `root`, and start-up run over them
// (the installation goes to root/home/tavo60).
#pragma once

#include "app/core/startup.h"
#include "core/appstate.h"

#include <filesystem>

namespace tavo::apptest {

inline DriveMap start_under(AppState& st, const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "mnt");
    DriveMap drives;
    drives.home = root / "home";
    drives.mnt = root / "mnt";
    tavow_start(st, drives);
    return drives;
}

} // namespace tavo::apptest
