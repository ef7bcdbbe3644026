/*
 * Checks the text that CSessionSettings::BuildCommandLine produces from a settings record, in both
 * forms. With false it gives only the switches. With true it puts the program name and working
 * directory in front and masks the password. The fixture fills the record by hand. Each test
 * changes fields, then either compares whole strings or splits the text into words with
 * platform::SplitArguments to pick out single switches and their values. Switches are spelt with a
 * slash unless SetCommandSwitches supplies a table of other spellings.
 */
#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Copied unchanged to the front of the argument text, after one leading blank.
const std::string kBasic = "/win /norender /autonet dedicated /resolution 320 240 /nosound";

// A record as it stands after a load without an INI file in C:\Games\Server, named MyServer.
class CommandLineTest : public ::testing::Test {
protected:
    // Every field the command line reads is set here, so each test starts from the same known
    // record.
    CommandLineTest() {
        s.m_strAppFileName = "skirmora.exe";
        s.m_strAppWorkingDir = "C:\\Games\\Server";
        s.m_strAppCommandLineBasic = kBasic;
        s.m_strSessionName = "MyServer";
        s.m_strPassword.clear();
        s.m_nMaxPlayers = 8;
        s.m_nStartPlayers = 2;
        s.m_nAIUnits = 16;
        s.m_nHeroes = 0;
        s.m_nTeamDamage = 1;
        s.m_nShowPlayerName = 1;
        s.m_nTeamSelect = 1;
        s.m_nAIDifficulty = 1;
        s.m_nRandomOrder = 0;
        s.m_nBandWidth = 0;
        s.m_nLan = 0;
        s.m_nSpawnInvincibility = 0;
        s.m_strMapArgs.clear();
    }

    // The word that follows `name` in the argument text.
    std::string ValueOf(const std::string& name) const {
        const auto words = platform::SplitArguments(s.BuildCommandLine(false));
        const auto it = std::find(words.begin(), words.end(), name);
        // A switch that is absent and a switch that is the last word both give "<missing>", so a
        // value that is not there fails the comparison instead of reading past the end.
        return it == words.end() || it + 1 == words.end() ? "<missing>" : *(it + 1);
    }

    // Both catalogs are declared before s because members are built in declaration order, and s is
    // constructed from them.
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{2, era1, era2};
};

} // namespace

TEST_F(CommandLineTest, FullSettingsGiveTheExactArgumentAndDisplayTexts) {
    // At the defaults no optional switch appears. An m_nAIDifficulty of 1 is written as 2, a
    // bandwidth index of 0 as 128, and the text ends in three blanks.
    EXPECT_EQ(s.BuildCommandLine(false),
              " /win /norender /autonet dedicated /resolution 320 240 /nosound /gamename MyServer /playerlimit 8 "
              "/playercount 2 /bots 16 /difficulty 2 /throttle 128 /spawn 0   ");
    // The display form is the program name and working directory followed directly by the argument
    // text, whose own leading blank separates them.
    EXPECT_EQ(s.BuildCommandLine(true),
              "skirmora.exe C:\\Games\\Server /win /norender /autonet dedicated /resolution 320 240 /nosound "
              "/gamename MyServer /playerlimit 8 /playercount 2 /bots 16 /difficulty 2 /throttle 128 /spawn 0   ");

    s.m_nHeroes = 1;
    s.m_nTeamDamage = 0;
    s.m_nShowPlayerName = 0;
    s.m_nTeamSelect = 0;
    s.m_nAIDifficulty = 2;
    s.m_nRandomOrder = 1;
    s.m_nBandWidth = 4;
    s.m_nLan = 1;
    s.m_nSpawnInvincibility = 5;
    s.m_strMapArgs = "cal1l 200 200 nev1k 200 220 ";
    // Switches keep a fixed order: the four flags go between /bots and /difficulty, /lan goes
    // after /throttle, and /randomize comes after /spawn with two blanks before it, followed by
    // the map arguments as given.
    EXPECT_EQ(s.BuildCommandLine(false),
              " " + kBasic + " /gamename MyServer" +
                  " /playerlimit 8 /playercount 2 /bots 16 /heroes /noteamdamage /nonames /sideselect /difficulty 3 "
                  "/throttle 1024 /lan /spawn 5  /randomize " +
                  "cal1l 200 200 nev1k 200 220 " + " ");
}

TEST_F(CommandLineTest, OptionalSwitchesFollowTheirFields) {
    const std::vector<std::string> optional = {"/heroes", "/noteamdamage", "/nonames", "/sideselect",
                                               "/lan",    "/randomize",    "/password"};
    const struct {
        const char* name;
        std::function<void(CSessionSettings&)> change;
        std::vector<std::string> expected;
    } cases[] = {
        {"defaults", [](CSessionSettings&) {}, {}},
        {"heroes on", [](CSessionSettings& r) { r.m_nHeroes = 1; }, {"/heroes"}},
        {"heroes any non-zero", [](CSessionSettings& r) { r.m_nHeroes = -3; }, {"/heroes"}},
        {"team damage off", [](CSessionSettings& r) { r.m_nTeamDamage = 0; }, {"/noteamdamage"}},
        {"team damage 2", [](CSessionSettings& r) { r.m_nTeamDamage = 2; }, {}},
        {"names hidden", [](CSessionSettings& r) { r.m_nShowPlayerName = 0; }, {"/nonames"}},
        {"player select", [](CSessionSettings& r) { r.m_nTeamSelect = 0; }, {"/sideselect"}},
        {"lan", [](CSessionSettings& r) { r.m_nLan = 1; }, {"/lan"}},
        {"random order", [](CSessionSettings& r) { r.m_nRandomOrder = 7; }, {"/randomize"}},
        {"password", [](CSessionSettings& r) { r.m_strPassword = "pw"; }, {"/password"}},
        {"all at once",
         [](CSessionSettings& r) {
             r.m_nHeroes = r.m_nLan = r.m_nRandomOrder = 1;
             r.m_nTeamDamage = r.m_nShowPlayerName = r.m_nTeamSelect = 0;
             r.m_strPassword = "pw";
         },
         {"/password", "/heroes", "/noteamdamage", "/nonames", "/sideselect", "/lan", "/randomize"}},
    };
    for (const auto& c : cases) {
        // The same record serves every case, so each flag is put back to its default before the
        // case changes it.
        s.m_nTeamDamage = s.m_nShowPlayerName = s.m_nTeamSelect = 1;
        s.m_nHeroes = s.m_nLan = s.m_nRandomOrder = 0;
        s.m_strPassword.clear();
        c.change(s);
        std::vector<std::string> found;
        // Only the words in `optional` are kept, so the order of the expected list is also
        // checked. For example, /password comes before /heroes.
        for (const std::string& word : platform::SplitArguments(s.BuildCommandLine(false))) {
            if (std::find(optional.begin(), optional.end(), word) != optional.end())
                found.push_back(word);
        }
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST_F(CommandLineTest, NumbersAsFieldsHoldThem) {
    const struct {
        int difficulty;
        const char* expected;
    } difficulties[] = {{0, "1"}, {1, "2"}, {2, "3"}, {-5, "-4"}, {INT_MAX, "2147483648"}};
    for (const auto& c : difficulties) {
        s.m_nAIDifficulty = c.difficulty;
        EXPECT_EQ(ValueOf("/difficulty"), c.expected) << c.difficulty;
    }

    // No range test on the bandwidth index: what the file holds is turned into a number as it is.
    const struct {
        int index;
        const char* expected;
    } bandwidths[] = {{-1, "0"},
                      {0, "128"},
                      {1, "256"},
                      {2, "384"},
                      {3, "512"},
                      {4, "1024"},
                      {5, "2048"},
                      {6, "3072"},
                      {7, "4096"},
                      {-2, "-128"},
                      {INT_MIN, "-274877906816"},
                      {INT_MAX, "2199023251456"}};
    // The expected values follow (index + 1) * 128 up to index 3 and (index - 3) * 1024 from index
    // 4, both without overflow. For example, INT_MAX gives 2147483644 * 1024 = 2199023251456.
    for (const auto& c : bandwidths) {
        s.m_nBandWidth = c.index;
        EXPECT_EQ(ValueOf("/throttle"), c.expected) << c.index;
    }

    s.m_nMaxPlayers = -8;
    s.m_nSpawnInvincibility = 10;
    // A negative player limit is written as it stands.
    EXPECT_EQ(ValueOf("/playerlimit"), "-8");
    EXPECT_EQ(ValueOf("/spawn"), "10");
}

TEST_F(CommandLineTest, DisplayFormMasksThePasswordTheServerGetsItWhole) {
    // A password containing a blank goes into the argument text raw, with no quoting.
    for (const std::string password : {"x", "two words", "a much longer pass phrase than eight"}) {
        s.m_strPassword = password;
        const std::string arguments = s.BuildCommandLine(false);
        EXPECT_NE(arguments.find(" /gamename MyServer /password " + password + " /playerlimit "), std::string::npos)
            << arguments;

        const std::string display = s.BuildCommandLine(true);
        std::string masked = arguments;
        // The 10 is the length of "/password ". The display form replaces the whole password,
        // whatever its length, with exactly eight asterisks.
        masked.replace(masked.find("/password ") + 10, password.size(), "********");
        EXPECT_EQ(display, "skirmora.exe C:\\Games\\Server" + masked);
    }
}

TEST_F(CommandLineTest, EmptyBasicSwitchesLeaveTwoLeadingBlanks) {
    s.m_strAppCommandLineBasic.clear();
    // One blank comes before the empty basic switches and one after them.
    EXPECT_EQ(s.BuildCommandLine(false).substr(0, 12), "  /gamename ");
}

TEST_F(CommandLineTest, EverySwitchComesFromTheTable) {
    CommandSwitches table;
    table.strGameName = "-gamename";
    table.strLan = "-lan";
    table.strBots = "-bots";
    table.strPlayerCount = "-playercount";
    table.strPlayerLimit = "-playerlimit";
    table.strThrottle = "-throttle";
    table.strSideSelect = "-sideselect";
    table.strHeroes = "-heroes";
    table.strRandomize = "-randomize";
    table.strPassword = "-password";
    table.strNoTeamDamage = "-noteamdamage";
    table.strNoNames = "-nonames";
    table.strDifficulty = "-difficulty";
    table.strSpawn = "-spawn";
    s.SetCommandSwitches(&table);
    s.m_strAppCommandLineBasic.clear();
    s.m_nHeroes = s.m_nLan = s.m_nRandomOrder = 1;
    s.m_nTeamDamage = s.m_nShowPlayerName = s.m_nTeamSelect = 0;
    s.m_strPassword = "pw";

    const std::string text = s.BuildCommandLine(false);
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    // All 14 switches are set, none of their values contains '-', and no slash remains, so every
    // switch is spelt from the table exactly once.
    EXPECT_EQ(std::count(text.begin(), text.end(), '-'), 14) << text;
}
