/*
 * Gives each profile-file test its own scratch directory in m_dir, and lists the names that
 * directory holds, sorted, to show what a write left behind.
 */
#pragma once

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// A scratch directory for profile files, and what it holds.
class ProfileFileOnDisk : public ::testing::Test {
protected:
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        // Directory iteration order is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir m_dir;
};
