// The program started in a test's own folder: home and mount drives made
// as folders `home` and `mnt` under `root`, and start-up run over them
// (the installation goes to root/home/tavo60).
#pragma once

#include "app/core/startup.h"
#include "core/appstate.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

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

// The program started in a test's own folder, with the sample input set
// farm1 and the sample budget sets farm1 and farm2 in its trees.
class SampleTrees : public ::testing::Test {
protected:
    void SetUp() override {
        drives = start_under(st, tmp.path());
        fixture::write_sample_input_set(inTree() / "farm1");
        fixture::write_sample_budget_set(budTree() / "farm1");
        fixture::write_sample_budget_set(budTree() / "farm2");
    }
    std::filesystem::path inTree() const { return tmp / "home/tavo60/input_data"; }
    std::filesystem::path budTree() const { return tmp / "home/tavo60/bud_data"; }

    fixture::TempDir tmp;
    DriveMap drives;
    AppState st;
};

} // namespace tavo::apptest
