#include "session/SessionSettings.h"

#include "maps/AddOnDiscovery.h"
#include "platform/AtomicFile.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <cstddef>
#include <variant>
#include <vector>

namespace {

// Texts longer than their limit are cut when read. The limits are those of the read buffers the INI format was
// first used with, 260 and 1040 bytes, less the terminator: 259 (kNameTextLimit) and 1039.
constexpr std::size_t kLongTextLimit = 1039;
// Paths may be as long as the system allows: a working directory cut short would start the server elsewhere.
constexpr std::size_t kPathTextLimit = platform::kMaxPathLength;

constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kCheckTimeKey = "APP_CHECK_TIME";
constexpr int kDefaultCheckTime = 10;
constexpr const char* kStopTimeKey = "APP_STOP_TIME";
constexpr const char* kPasswordKey = "PASSWORD";
// Two passwords and their section lines; anything far larger is not a file we wrote.
constexpr std::size_t kSecretFileLimit = 64 * 1024;
constexpr int kDefaultStopTime = 3;
// A longer grace would keep a Quit waiting for an hour.
constexpr int kLongestStopTime = 3600;

// One key of a session's section. A text key whose default is null defaults to the current directory.
struct IniKey {
    const char* name;
    std::variant<std::string CSessionSettings::*, int CSessionSettings::*> member;
    const char* textDefault;
    int numberDefault;
    std::size_t limit;
};

// Every key of a session's section, in the order the keys are read and written. The defaults are those of a
// fresh file; they differ from the values a record is constructed with (8 players, everything else empty or
// 0), which hold only until the record is first loaded.
const IniKey kSessionKeys[] = {
    {"APP_FILENAME", &CSessionSettings::m_strAppFileName, "skirmora.exe", 0, kPathTextLimit},
    {"APP_WORKING_DIR", &CSessionSettings::m_strAppWorkingDir, nullptr, 0, kPathTextLimit},
    {"APP_COMMAND_LINE_BASIC", &CSessionSettings::m_strAppCommandLineBasic,
     "/win /norender /autonet dedicated /resolution 320 240 /nosound", 0, kLongTextLimit},
    {"SESSION_NAME", &CSessionSettings::m_strSessionName, "", 0, CSessionSettings::kNameTextLimit},
    {"MAX_PLAYERS", &CSessionSettings::m_nMaxPlayers, nullptr, 8, 0},
    {"START_PLAYERS", &CSessionSettings::m_nStartPlayers, nullptr, 2, 0},
    {"AI_UNITS", &CSessionSettings::m_nAIUnits, nullptr, 16, 0},
    {"HEROES", &CSessionSettings::m_nHeroes, nullptr, 0, 0},
    {"TEAM_DAMAGE", &CSessionSettings::m_nTeamDamage, nullptr, 1, 0},
    {"SHOW_PLAYER_NAME", &CSessionSettings::m_nShowPlayerName, nullptr, 1, 0},
    {"TEAM_SELECT", &CSessionSettings::m_nTeamSelect, nullptr, 1, 0},
    {"AI_DIFFICULTY", &CSessionSettings::m_nAIDifficulty, nullptr, 1, 0},
    {"RANDOM_ORDER", &CSessionSettings::m_nRandomOrder, nullptr, 0, 0},
    {"BAND_WIDTH", &CSessionSettings::m_nBandWidth, nullptr, 0, 0},
    {"LAN", &CSessionSettings::m_nLan, nullptr, 0, 0},
    {"AUTO_RESTART", &CSessionSettings::m_nAutoRestart, nullptr, 0, 0},
    {"SPAWN_INVIC", &CSessionSettings::m_nSpawnInvincibility, nullptr, 0, 0},
    // The default names no map, so a missing key gives an empty rotation.
    {"MAPS", &CSessionSettings::m_strMaps, "MAPS", 0, kLongTextLimit},
};

std::string IniPathIn(const std::string& dir, const std::string& appName) {
    return platform::JoinPath(dir, appName + ".ini");
}

} // namespace

CSessionSettings::CSessionSettings(int nSessionIndex, MapCatalog& era1, MapCatalog& era2)
    : m_nSessionIndex(nSessionIndex), m_era1(era1), m_era2(era2) {
    ResetProcessInfo();
    Register(true);
}

CSessionSettings::~CSessionSettings() {
    StopApp();
    Register(false);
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
    const platform::ProfileFile ini = platform::ProfileFile::Load(path, m_iniReadStatus);

    for (const IniKey& key : kSessionKeys) {
        if (const auto* text = std::get_if<std::string CSessionSettings::*>(&key.member)) {
            const std::string fallback = key.textDefault != nullptr ? std::string(key.textDefault) : dir;
            this->*(*text) = ini.GetText(section, key.name, fallback, key.limit);
        } else {
            this->*std::get<int CSessionSettings::*>(key.member) = ini.GetInt(section, key.name, key.numberDefault);
        }
    }

    m_nAppCheckTime = ini.GetInt(kSystemSection, kCheckTimeKey, kDefaultCheckTime);
    LoadPassword();
    m_nAppStopTime = std::clamp(ini.GetInt(kSystemSection, kStopTimeKey, kDefaultStopTime), 0, kLongestStopTime);
    // Written back at once, so the file exists after the first start and holds the value as it was taken.
    if (!m_bReadOnly)
        platform::WriteProfileValue(path, kSystemSection, kCheckTimeKey, std::to_string(m_nAppCheckTime));
}

std::string CSessionSettings::GetSecretPath() const {
    return platform::JoinPath(platform::CurrentDirectory(), m_strAppName + ".secret");
}

void CSessionSettings::LoadPassword() {
    std::string text;
    m_strPassword.clear();
    if (platform::ReadPrivateFileContents(GetSecretPath(), text, kSecretFileLimit, m_strSecretError) ==
        platform::ReadStatus::Ok)
        m_strPassword = platform::ProfileFile(text).GetText(GetSectionName(), kPasswordKey, "", kLongTextLimit);
}

// Each session's password as its own entry: an emptied box removes only that session's entry.
void CSessionSettings::SavePassword() {
    const std::string path = GetSecretPath();
    std::string text;
    const platform::ReadStatus status =
        platform::ReadPrivateFileContents(path, text, kSecretFileLimit, m_strSecretError);
    if (status == platform::ReadStatus::Failed || status == platform::ReadStatus::TooLarge)
        return;
    const platform::ProfileFile old(text);
    platform::ProfileFile fresh;
    for (const char* section : {"SESSION1", "SESSION2"}) {
        const std::string value = section == std::string(GetSectionName())
                                      ? m_strPassword
                                      : old.GetText(section, kPasswordKey, "", kLongTextLimit);
        if (!value.empty())
            fresh.Set(section, kPasswordKey, value);
    }
    if (status == platform::ReadStatus::Missing && fresh.Text().empty())
        return;
    platform::ReplacePrivateFileContents(path, fresh.Text(), m_strSecretError);
}

bool CSessionSettings::StorePassword(const std::string& password) {
    m_strPassword = password;
    m_strSecretError.clear();
    SavePassword();
    return m_strSecretError.empty();
}

bool CSessionSettings::SaveAutoRestart() {
    return platform::WriteProfileValue(GetIniPath(), GetSectionName(), "AUTO_RESTART", std::to_string(m_nAutoRestart));
}

bool CSessionSettings::SaveSettings() {
    if (m_bReadOnly)
        return true; // nothing to write, by design
    const std::string section = GetSectionName();
    // The password and the map arguments stay in memory only; APP_CHECK_TIME is left as the file has it.
    std::vector<platform::ProfileEdit> edits;
    edits.reserve(std::size(kSessionKeys));
    for (const IniKey& key : kSessionKeys) {
        if (const auto* text = std::get_if<std::string CSessionSettings::*>(&key.member))
            edits.push_back({section, key.name, this->*(*text)});
        else
            edits.push_back({section, key.name, std::to_string(this->*std::get<int CSessionSettings::*>(key.member))});
    }
    const bool bSaved = platform::WriteProfileValues(GetIniPath(), edits);
    SavePassword();
    return bSaved;
}
