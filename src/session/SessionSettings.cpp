#include "session/SessionSettings.h"

#include "maps/AddOnDiscovery.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProfileFile.h"

#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kLongTextLimit = 1039;
// Paths may be as long as the system allows: a working directory cut short would start the server elsewhere.
constexpr std::size_t kPathTextLimit = platform::kMaxPathLength;

constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kCheckTimeKey = "APP_CHECK_TIME";
constexpr int kDefaultCheckTime = 10;

std::string IniPathIn(const std::string& dir, const std::string& appName) {
    return platform::JoinPath(dir, appName + ".ini");
}

} // namespace

CSessionSettings::CSessionSettings(int nSessionIndex, MapCatalog& era1, MapCatalog& era2)
    : m_nSessionIndex(nSessionIndex), m_era1(era1), m_era2(era2) {
    ResetProcessInfo();
    DiscoverAddOnMaps();
}

CSessionSettings::~CSessionSettings() {
    StopApp();
}

void CSessionSettings::DiscoverAddOnMaps() {
    if (m_nSessionIndex == 1)
        ::DiscoverAddOnMaps(platform::CurrentDirectory(), m_era1, m_era2);
}

std::string CSessionSettings::GetIniPath() const {
    return IniPathIn(platform::CurrentDirectory(), m_strAppName);
}

const char* CSessionSettings::GetSectionName() const {
    return m_nSessionIndex == 1 ? "SESSION1" : "SESSION2";
}

void CSessionSettings::LoadSettings() {
    const std::string dir = platform::CurrentDirectory();
    const std::string path = IniPathIn(dir, m_strAppName);
    const char* section = GetSectionName();
    // One read of the file serves every key, so a file edited meanwhile cannot give a mix of two versions.
    const platform::ProfileFile ini = platform::ProfileFile::Load(path);

    m_strAppFileName = ini.GetText(section, "APP_FILENAME", "skirmora.exe", kPathTextLimit);
    m_strAppWorkingDir = ini.GetText(section, "APP_WORKING_DIR", dir, kPathTextLimit);
    m_strAppCommandLineBasic =
        ini.GetText(section, "APP_COMMAND_LINE_BASIC", "/win /norender /autonet dedicated /resolution 320 240 /nosound",
                    kLongTextLimit);
    m_strSessionName = ini.GetText(section, "SESSION_NAME", "", kNameTextLimit);

    m_nMaxPlayers = ini.GetInt(section, "MAX_PLAYERS", 8);
    m_nStartPlayers = ini.GetInt(section, "START_PLAYERS", 2);
    m_nAIUnits = ini.GetInt(section, "AI_UNITS", 16);
    m_nHeroes = ini.GetInt(section, "HEROES", 0);
    m_nTeamDamage = ini.GetInt(section, "TEAM_DAMAGE", 1);
    m_nShowPlayerName = ini.GetInt(section, "SHOW_PLAYER_NAME", 1);
    m_nTeamSelect = ini.GetInt(section, "TEAM_SELECT", 1);
    m_nAIDifficulty = ini.GetInt(section, "AI_DIFFICULTY", 1);
    m_nRandomOrder = ini.GetInt(section, "RANDOM_ORDER", 0);
    m_nBandWidth = ini.GetInt(section, "BAND_WIDTH", 0);
    m_nLan = ini.GetInt(section, "LAN", 0);
    m_nAutoRestart = ini.GetInt(section, "AUTO_RESTART", 0);
    m_nSpawnInvincibility = ini.GetInt(section, "SPAWN_INVIC", 0);

    // The default names no map, so a missing key gives an empty rotation.
    m_strMaps = ini.GetText(section, "MAPS", "MAPS", kLongTextLimit);

    m_nAppCheckTime = ini.GetInt(kSystemSection, kCheckTimeKey, kDefaultCheckTime);
    // Written back at once, so the file exists after the first start and holds the value as it was taken.
    platform::WriteProfileValue(path, kSystemSection, kCheckTimeKey, std::to_string(m_nAppCheckTime));
}

void CSessionSettings::SaveSettings() {
    const std::string path = GetIniPath();
    const std::string section = GetSectionName();
    auto text = [&section](const char* key, const std::string& value) {
        return platform::ProfileEdit{section, key, value};
    };
    auto number = [&section](const char* key, int value) {
        return platform::ProfileEdit{section, key, std::to_string(value)};
    };
    // The password and the map arguments stay in memory only; APP_CHECK_TIME is left as the file has it.
    const std::vector<platform::ProfileEdit> edits{
        text("APP_FILENAME", m_strAppFileName),
        text("APP_WORKING_DIR", m_strAppWorkingDir),
        text("APP_COMMAND_LINE_BASIC", m_strAppCommandLineBasic),
        text("SESSION_NAME", m_strSessionName),
        number("MAX_PLAYERS", m_nMaxPlayers),
        number("START_PLAYERS", m_nStartPlayers),
        number("AI_UNITS", m_nAIUnits),
        number("HEROES", m_nHeroes),
        number("TEAM_DAMAGE", m_nTeamDamage),
        number("SHOW_PLAYER_NAME", m_nShowPlayerName),
        number("TEAM_SELECT", m_nTeamSelect),
        number("AI_DIFFICULTY", m_nAIDifficulty),
        number("RANDOM_ORDER", m_nRandomOrder),
        number("BAND_WIDTH", m_nBandWidth),
        number("LAN", m_nLan),
        number("AUTO_RESTART", m_nAutoRestart),
        number("SPAWN_INVIC", m_nSpawnInvincibility),
        text("MAPS", m_strMaps),
    };
    platform::WriteProfileValues(path, edits);
}
