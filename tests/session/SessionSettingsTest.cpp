/*
 * Tests the session record's INI handling: construction reads and writes nothing, LoadSettings
 * fills defaults and writes back only the check time, and SaveSettings writes each session key in
 * a fixed order while keeping hand edits it does not own. Each test runs with a fresh scratch
 * directory as the current directory, and the INI path is recomputed from that directory and the
 * app name on every call. The password and map arguments stay out of the INI text, and overlong
 * values are cut to fixed limits. A final test checks the problem list DescribeIniProblems builds
 * from a parsed ProfileFile.
 */
#include "session/SessionSettings.h"

#include "maps/MapCatalog.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProfileFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The APP_COMMAND_LINE_BASIC value LoadSettings supplies when the key is absent.
const std::string kBasicSwitches = "/win /norender /autonet dedicated /resolution 320 240 /nosound";

// Every test runs in a fresh temporary current directory and goes back where it was afterwards.
class SessionSettingsTest : public ::testing::Test {
protected:
    // Reads the current directory on every call, so it follows the directory changes some tests
    // make.
    std::string IniPath() const { return (fs::current_path() / "tarnwick.ini").string(); }
    void PutIni(const std::string& text) const { WriteFile(IniPath(), text); }
    std::string GetIni() const { return ReadFile(IniPath()); }

    // Declared first so that it becomes the current directory before the catalogs and records are
    // built, and goes back only after they are gone.
    ScratchDir m_dir{ScratchDir::AsCurrentDir};
    MapCatalog m_era1{MapEra::Era1};
    MapCatalog m_era2{MapEra::Era2};
};

// The record's persistent fields in file order, as "KEY=value" lines.
std::string Describe(const CSessionSettings& s) {
    // Keys are printed in the order SaveSettings writes them, so the result can be compared
    // directly with a section's text (as the load test below does).
    std::ostringstream out;
    out << "APP_FILENAME=" << s.m_strAppFileName << "\nAPP_WORKING_DIR=" << s.m_strAppWorkingDir
        << "\nAPP_COMMAND_LINE_BASIC=" << s.m_strAppCommandLineBasic << "\nSESSION_NAME=" << s.m_strSessionName
        << "\nMAX_PLAYERS=" << s.m_nMaxPlayers << "\nSTART_PLAYERS=" << s.m_nStartPlayers
        << "\nAI_UNITS=" << s.m_nAIUnits << "\nHEROES=" << s.m_nHeroes << "\nTEAM_DAMAGE=" << s.m_nTeamDamage
        << "\nSHOW_PLAYER_NAME=" << s.m_nShowPlayerName << "\nTEAM_SELECT=" << s.m_nTeamSelect
        << "\nAI_DIFFICULTY=" << s.m_nAIDifficulty << "\nRANDOM_ORDER=" << s.m_nRandomOrder
        << "\nBAND_WIDTH=" << s.m_nBandWidth << "\nLAN=" << s.m_nLan << "\nAUTO_RESTART=" << s.m_nAutoRestart
        << "\nSPAWN_INVIC=" << s.m_nSpawnInvincibility << "\nMAPS=" << s.m_strMaps << "\n";
    return out.str();
}

std::string DefaultsIn(const std::string& dir) {
    // The working directory defaults to the current directory, and MAPS defaults to the literal
    // text "MAPS".
    return "APP_FILENAME=skirmora.exe\nAPP_WORKING_DIR=" + dir + "\nAPP_COMMAND_LINE_BASIC=" + kBasicSwitches +
           "\nSESSION_NAME=\nMAX_PLAYERS=8\nSTART_PLAYERS=2\nAI_UNITS=16\nHEROES=0\nTEAM_DAMAGE=1\n"
           "SHOW_PLAYER_NAME=1\nTEAM_SELECT=1\nAI_DIFFICULTY=1\nRANDOM_ORDER=0\nBAND_WIDTH=0\nLAN=0\n"
           "AUTO_RESTART=0\nSPAWN_INVIC=0\nMAPS=MAPS\n";
}

TEST_F(SessionSettingsTest, ConstructionSetsInitialValuesAndOnlySessionOneDiscoversAddOns) {
    // An add-on map description that only DiscoverAddOnMaps should pick up.
    m_dir.Write("AddOn/extra/mapinfo.txt", "ODW,Extra,ex1,a:,b:,100,100\r\n");

    CSessionSettings s2(2, m_era1, m_era2);
    CSessionSettings s1(1, m_era1, m_era2);
    // Building two records added no row to the catalog.
    EXPECT_EQ(m_era1.GetCount(), MapCatalog::kBuiltInRows) << "construction reads no directory";
    s2.DiscoverAddOnMaps();
    EXPECT_EQ(m_era1.GetCount(), MapCatalog::kBuiltInRows);
    // Only session 1's discovery adds the add-on row, and only to the first era's catalog.
    s1.DiscoverAddOnMaps();
    EXPECT_EQ(m_era1.GetCount(), MapCatalog::kBuiltInRows + 1);
    EXPECT_EQ(m_era2.GetCount(), MapCatalog::kBuiltInRows);

    // Construction values differ from loaded defaults: MAX_PLAYERS is already 8, while every other
    // number is 0 and every text is empty.
    EXPECT_EQ(Describe(s1), "APP_FILENAME=\nAPP_WORKING_DIR=\nAPP_COMMAND_LINE_BASIC=\nSESSION_NAME=\n"
                            "MAX_PLAYERS=8\nSTART_PLAYERS=0\nAI_UNITS=0\nHEROES=0\nTEAM_DAMAGE=0\n"
                            "SHOW_PLAYER_NAME=0\nTEAM_SELECT=0\nAI_DIFFICULTY=0\nRANDOM_ORDER=0\nBAND_WIDTH=0\n"
                            "LAN=0\nAUTO_RESTART=0\nSPAWN_INVIC=0\nMAPS=\n");
    EXPECT_EQ(s1.m_nAppCheckTime, 0);
    EXPECT_TRUE(s1.m_strPassword.empty());
    EXPECT_FALSE(s1.HasProcess());
    EXPECT_EQ(s1.m_nSessionIndex, 1);
    EXPECT_EQ(s2.m_nSessionIndex, 2);
    EXPECT_FALSE(fs::exists(IniPath())); // construction does not touch the file
}

TEST_F(SessionSettingsTest, IniPathFollowsCurrentDirectoryAndAppName) {
    CSessionSettings s(2, m_era1, m_era2);
    const std::string separator(1, platform::kPathSeparator);
    // The default app name yields "tarnwick.ini", joined to the current directory with the
    // platform separator.
    EXPECT_EQ(s.GetIniPath(), m_dir.Path().string() + separator + "tarnwick.ini");
    fs::create_directory("elsewhere");
    fs::current_path("elsewhere");
    s.SetAppName("server-host");
    // Both the changed directory and the new app name show up without the record being rebuilt.
    EXPECT_EQ(s.GetIniPath(), m_dir.Path().string() + separator + "elsewhere" + separator + "server-host.ini");
}

TEST_F(SessionSettingsTest, FirstStartWithoutFileGivesDefaultsAndWritesOnlyCheckTime) {
    CSessionSettings s1(1, m_era1, m_era2);
    CSessionSettings s2(2, m_era1, m_era2);
    s1.LoadSettings();
    s2.LoadSettings();
    EXPECT_EQ(Describe(s1), DefaultsIn(m_dir.Path().string()));
    EXPECT_EQ(Describe(s2), DefaultsIn(m_dir.Path().string()));
    EXPECT_EQ(s1.m_nAppCheckTime, 10);
    // No [SESSION1] or [SESSION2] section is written until SaveSettings runs.
    EXPECT_EQ(GetIni(), "[SYSTEM]\nAPP_CHECK_TIME=10\n");
}

TEST_F(SessionSettingsTest, FirstLoadThenSaveWritesEveryKeyInOrder) {
    CSessionSettings s1(1, m_era1, m_era2);
    CSessionSettings s2(2, m_era1, m_era2);
    s1.LoadSettings();
    s2.LoadSettings();
    s1.m_strSessionName = "MyServer";
    s1.m_strMaps.clear(); // what the page stores for an empty selection
    s1.SaveSettings();
    // [SYSTEM] stays first because LoadSettings already wrote it, and the session's section
    // follows with every key, empty MAPS included.
    EXPECT_EQ(GetIni(), "[SYSTEM]\n"
                        "APP_CHECK_TIME=10\n"
                        "[SESSION1]\n"
                        "APP_FILENAME=skirmora.exe\n"
                        "APP_WORKING_DIR=" +
                            m_dir.Path().string() +
                            "\n"
                            "APP_COMMAND_LINE_BASIC=/win /norender /autonet dedicated /resolution 320 240 /nosound\n"
                            "SESSION_NAME=MyServer\n"
                            "MAX_PLAYERS=8\n"
                            "START_PLAYERS=2\n"
                            "AI_UNITS=16\n"
                            "HEROES=0\n"
                            "TEAM_DAMAGE=1\n"
                            "SHOW_PLAYER_NAME=1\n"
                            "TEAM_SELECT=1\n"
                            "AI_DIFFICULTY=1\n"
                            "RANDOM_ORDER=0\n"
                            "BAND_WIDTH=0\n"
                            "LAN=0\n"
                            "AUTO_RESTART=0\n"
                            "SPAWN_INVIC=0\n"
                            "MAPS=\n");
}

// Values outside any sensible range (31 players, TEAM_SELECT=-8, SPAWN_INVIC=99) are loaded as
// written, with no clamping.
TEST_F(SessionSettingsTest, EveryKeyLoadsIntoItsFieldAndSession2KeepsDefaults) {
    // Distinct values everywhere, so a key read into the wrong field shows.
    const std::string section1 = "APP_FILENAME=bin/game\nAPP_WORKING_DIR=/srv/game\nAPP_COMMAND_LINE_BASIC=/x /y\n"
                                 "SESSION_NAME=Alpha\nMAX_PLAYERS=31\nSTART_PLAYERS=3\nAI_UNITS=4\nHEROES=5\n"
                                 "TEAM_DAMAGE=6\nSHOW_PLAYER_NAME=7\nTEAM_SELECT=-8\nAI_DIFFICULTY=9\n"
                                 "RANDOM_ORDER=10\nBAND_WIDTH=11\nLAN=12\nAUTO_RESTART=13\nSPAWN_INVIC=99\n"
                                 "MAPS=cal1l:200:200\n";
    const std::string file = "[SYSTEM]\nAPP_CHECK_TIME=7\n[SESSION1]\n" + section1;
    PutIni(file);
    CSessionSettings s1(1, m_era1, m_era2);
    CSessionSettings s2(2, m_era1, m_era2);
    s1.LoadSettings();
    s2.LoadSettings();
    EXPECT_EQ(Describe(s1), section1);
    EXPECT_EQ(s1.m_nAppCheckTime, 7);
    EXPECT_EQ(Describe(s2), DefaultsIn(m_dir.Path().string()));
    // Session 2 has no section of its own but shares the [SYSTEM] check time.
    EXPECT_EQ(s2.m_nAppCheckTime, 7);

    s1.SaveSettings();
    // SaveSettings writes only where a value differs, so saving unchanged values keeps the file
    // byte for byte.
    EXPECT_EQ(GetIni(), file); // values already in place: the save changes no byte
}

TEST_F(SessionSettingsTest, CheckTimeIsTakenAsReadAndWrittenBackAtOnce) {
    const struct {
        const char* value;
        int loaded;
        const char* written;
    } cases[] = {{"abc", 0, "0"}, {"25", 25, "25"}, {"-3x", -3, "-3"}, {"0x10", 0, "0"}, {"", 0, "0"}};
    for (const auto& c : cases) {
        PutIni("[SESSION1]\r\nLAN=1\r\n[SYSTEM]\r\nAPP_CHECK_TIME=" + std::string(c.value) + "\r\n");
        CSessionSettings s(1, m_era1, m_era2);
        s.LoadSettings();
        EXPECT_EQ(s.m_nAppCheckTime, c.loaded) << c.value;
        // CRLF line endings and the section order survive the write-back.
        EXPECT_EQ(GetIni(), "[SESSION1]\r\nLAN=1\r\n[SYSTEM]\r\nAPP_CHECK_TIME=" + std::string(c.written) + "\r\n");
    }
}

TEST_F(SessionSettingsTest, OverlongTextsAreCutToTheirLimits) {
    const struct {
        const char* key;
        std::string CSessionSettings::*field;
        std::size_t limit;
    } cases[] = {
        {"SESSION_NAME", &CSessionSettings::m_strSessionName, 259},
        {"APP_FILENAME", &CSessionSettings::m_strAppFileName, platform::kMaxPathLength},
        {"APP_WORKING_DIR", &CSessionSettings::m_strAppWorkingDir, platform::kMaxPathLength},
        {"APP_COMMAND_LINE_BASIC", &CSessionSettings::m_strAppCommandLineBasic, 1039},
        {"MAPS", &CSessionSettings::m_strMaps, 1039},
    };
    for (const auto& c : cases) {
        std::string value;
        // Builds a value 41 characters over the limit from a repeating alphabet, so a cut one
        // place off shows as a different string.
        for (std::size_t i = 0; value.size() < c.limit + 41; ++i)
            value += static_cast<char>('a' + i % 26);
        PutIni("[SESSION2]\n" + std::string(c.key) + "=" + value + "\n");
        CSessionSettings s(2, m_era1, m_era2);
        s.LoadSettings();
        EXPECT_EQ(s.*c.field, value.substr(0, c.limit)) << c.key;

        // A value exactly at the limit must come back whole, which catches a cut one short.
        PutIni("[SESSION2]\n" + std::string(c.key) + "=" + value.substr(0, c.limit) + "\n");
        s.LoadSettings();
        EXPECT_EQ(s.*c.field, value.substr(0, c.limit)) << c.key << " at its limit";
    }
}

TEST_F(SessionSettingsTest, PasswordAndMapArgumentsNeverReachTheFile) {
    {
        CSessionSettings s(1, m_era1, m_era2);
        s.LoadSettings();
        s.m_strPassword = "pw-Secret-77";
        s.m_strMapArgs = "cal1l 200 200";
        s.SaveSettings();
    }
    // Neither the password nor the map arguments appear anywhere in the INI text.
    EXPECT_EQ(GetIni().find("pw-Secret-77"), std::string::npos);
    EXPECT_EQ(GetIni().find("cal1l"), std::string::npos);
    CSessionSettings restarted(1, m_era1, m_era2);
    restarted.LoadSettings();
    // The restarted record gets the password back from the private file kept beside the INI.
    EXPECT_EQ(restarted.m_strPassword, "pw-Secret-77") << "kept in the private file, so a restart stays private";
    EXPECT_TRUE(restarted.m_strMapArgs.empty());
}

TEST_F(SessionSettingsTest, SaveOverridesFileEditsButNotTheCheckTime) {
    CSessionSettings s(2, m_era1, m_era2);
    s.LoadSettings();
    s.m_strSessionName = "Beta";
    s.SaveSettings();

    // Edits made by hand while the program runs.
    std::string edited = GetIni();
    // 17 is the length of "APP_CHECK_TIME=10"; the same counts are used for the replacements
    // below.
    edited.replace(edited.find("APP_CHECK_TIME=10"), 17, "APP_CHECK_TIME=30");
    edited.replace(edited.find("MAX_PLAYERS=8"), 13, "MAX_PLAYERS=3");
    // A lower-case key with blanks around "=" and after the value still names SESSION_NAME.
    edited.replace(edited.find("SESSION_NAME=Beta"), 17, "session_name = Gamma ");
    edited += "; hand-written note\n[CUSTOM]\nX=1\n";
    PutIni(edited);

    s.SaveSettings();
    std::string expected = edited;
    expected.replace(expected.find("MAX_PLAYERS=3"), 13, "MAX_PLAYERS=8");
    // The hand-written key spelling is kept while its value is replaced, and the trailing blank is
    // dropped.
    expected.replace(expected.find("session_name = Gamma "), 21, "session_name = Beta");
    EXPECT_EQ(GetIni(), expected);

    CSessionSettings next(2, m_era1, m_era2);
    next.LoadSettings();
    // The save did not touch the check time, so the edited 30 is read back.
    EXPECT_EQ(next.m_nAppCheckTime, 30);
    EXPECT_EQ(next.m_strSessionName, "Beta");
}

TEST_F(SessionSettingsTest, LongCurrentDirectoryWorksLikeAnyOther) {
    // Two 150-character components make the current directory path longer than 300 characters.
    const fs::path deep = m_dir.Path() / std::string(150, 'd') / std::string(150, 'e');
    fs::create_directories(deep);
    fs::current_path(deep);
    CSessionSettings s(1, m_era1, m_era2);
    s.LoadSettings();
    EXPECT_EQ(s.m_strAppWorkingDir, deep.string());
    EXPECT_TRUE(s.SaveSettings());
    EXPECT_TRUE(fs::exists(deep / "tarnwick.ini"));

    CSessionSettings restarted(1, m_era1, m_era2);
    restarted.LoadSettings();
    // Neither the default taken from the current directory nor the value read back from the file
    // is cut.
    EXPECT_EQ(restarted.m_strAppWorkingDir, deep.string()); // not cut when read back either
}

} // namespace

// What a supervisor says about a file: each name it does not know, each repeat, each number that does not read
// whole; what reads as written is not mentioned.
TEST(IniProblems, NameUnknownKeysRepeatsAndNumbersThatDoNotReadWhole) {
    const platform::ProfileFile ini(";comment\n"
                                    "[session1]\n"
                                    "auto_restart = 1\n"
                                    "AUTORESTART=1\n"
                                    "MAX_PLAYERS=-12\n"
                                    "AI_UNITS=+7\n"
                                    "HEROES=\n"
                                    "LAN=1 ; on\n"
                                    "TEAM_DAMAGE=99999999999\n"
                                    "AUTO_RESTART=0\n"
                                    "SESSION_NAME=not a number\n"
                                    "no equals sign\n"
                                    "[SYSTEM]\n"
                                    "APP_CHECK_TIME=\"5\"\n"
                                    "APP_STOP_TIME=-2147483648\n"
                                    "PASSWORD=x\n"
                                    "[SESSION1]\n"
                                    "LAN=1\n"
                                    "[Extra]\n"
                                    "KEY=1\n");
    // Not listed: "-12" and "+7" read whole, "-2147483648" fits an int, the line without "=" is
    // passed over, and [Extra]'s key is covered by its section's entry.
    const std::vector<std::string> expected = {
        "line 4: AUTORESTART in [session1] is no setting Tarnwick knows; it is not read",
        "line 7: HEROES= in [session1] is not a number; it reads as 0",
        "line 8: LAN=1 ; on in [session1] is not a number; it reads as 1",
        "line 9: TEAM_DAMAGE=99999999999 in [session1] is out of range; it reads as 2147483647",
        "line 10: AUTO_RESTART in [session1] is repeated; only its first one is read",
        "line 14: APP_CHECK_TIME=\"5\" in [SYSTEM] is not a number; it reads as 0",
        "line 16: PASSWORD in [SYSTEM] is no setting Tarnwick knows; it is not read",
        "line 17: [SESSION1] is repeated; only its first one is read",
        "line 18: LAN in [SESSION1] is repeated; only its first one is read",
        "line 19: [Extra] is no section Tarnwick knows; it is not read",
    };
    // A static check on an already parsed file; the record's own fields play no part.
    EXPECT_EQ(CSessionSettings::DescribeIniProblems(ini), expected);
}
