// Saves that Windows refuses: the settings file made read-only, or held open by another program. The record
// keeps its values, the file stays exactly as it was, and nothing is left beside it.

#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <windows.h>

namespace fs = std::filesystem;

// Runs both cases in one directory in turn, restoring the file between them.
TEST(IniFault, ReadOnlyOrHeldFileKeepsFileAndRecord) {
    ScratchDir dir(ScratchDir::AsCurrentDir);
    const std::string ini = dir.Path("tarnwick.ini");
    const std::string text = "[SYSTEM]\r\nAPP_CHECK_TIME=7\r\n[SESSION1]\r\nSESSION_NAME=Keep\r\nMAX_PLAYERS=12\r\n";
    enum class Hold { ReadOnly, OpenElsewhere };
    for (const Hold hold : {Hold::ReadOnly, Hold::OpenElsewhere}) {
        // The attributes were reset at the end of the previous round, so this write can replace
        // the file.
        WriteFile(ini, text);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (hold == Hold::ReadOnly)
            ASSERT_TRUE(::SetFileAttributesW(fs::path(ini).c_str(), FILE_ATTRIBUTE_READONLY));
        else
            held = ::CreateFileW(fs::path(ini).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);

        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        CSessionSettings s(1, era1, era2);
        s.LoadSettings();
        EXPECT_EQ(s.m_strSessionName, "Keep");
        EXPECT_EQ(s.m_nMaxPlayers, 12);
        s.m_strSessionName = "Changed";
        // Its result is not checked here. What matters is that the record and the file come
        // through unchanged.
        s.SaveSettings();
        EXPECT_EQ(s.m_strSessionName, "Changed");

        // The handle is released and the read-only flag cleared before the file is read back and
        // before the next round rewrites it.
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        ::SetFileAttributesW(fs::path(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadFile(ini), text) << (hold == Hold::ReadOnly ? "read-only" : "held open");
        // A single entry means no temporary or backup file was left beside the settings file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}
