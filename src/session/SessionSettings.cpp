#include "session/SessionSettings.h"

#include "maps/AddOnDiscovery.h"
#include "platform/AtomicFile.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <system_error>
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
// Set for a session whose entry was lost when the file was replaced; it is refused until given anew.
constexpr const char* kPasswordUnknownKey = "PASSWORD_UNKNOWN";
constexpr std::size_t kNumberTextLimit = 32;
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
    // One read of the file serves every key, so a file edited meanwhile cannot give a mix of two versions.
    ApplySettings(platform::ProfileFile::Load(path, m_iniReadStatus), dir);
    // Written back at once, so the file exists after the first start and holds the value as it was taken.
    if (!m_bReadOnly)
        platform::WriteProfileValue(path, kSystemSection, kCheckTimeKey, std::to_string(m_nAppCheckTime));
}

bool CSessionSettings::ReloadSettings() {
    const std::string dir = platform::CurrentDirectory();
    const platform::ProfileFile ini = platform::ProfileFile::Load(IniPathIn(dir, m_strAppName), m_iniReadStatus);
    // Defaults in place of settings that are merely unreadable for now would switch automatic restart off.
    if (m_iniReadStatus != platform::ReadStatus::Ok)
        return false;
    ApplySettings(ini, dir);
    return true;
}

void CSessionSettings::ApplySettings(const platform::ProfileFile& ini, const std::string& dir) {
    const char* section = GetSectionName();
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
}

namespace {

// A number reads whole, as an optional sign and digits within the range of int; anything else reads as its
// leading digits, or 0.
std::string NumberProblem(const std::string& value) {
    const std::size_t start = !value.empty() && (value[0] == '+' || value[0] == '-') ? 1 : 0;
    const bool digitsOnly = value.size() > start && value.find_first_not_of("0123456789", start) == std::string::npos;
    const int reads = platform::ParseLeadingInt(value);
    if (!digitsOnly)
        return "is not a number; it reads as " + std::to_string(reads);
    if (reads == INT_MAX || reads == INT_MIN) {
        std::string digits = value.substr(start);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        const std::string limit = std::to_string(reads);
        if (digits != limit.substr(reads < 0 ? 1 : 0))
            return "is out of range; it reads as " + limit;
    }
    return {};
}

} // namespace

std::vector<std::string> CSessionSettings::DescribeIniProblems(const platform::ProfileFile& ini) {
    auto isSession = [](const std::string& name) {
        return platform::ProfileFile::IsSameName(name, "SESSION1") ||
               platform::ProfileFile::IsSameName(name, "SESSION2");
    };
    std::vector<std::string> problems;
    for (const platform::ProfileFile::Entry& entry : ini.Entries()) {
        const std::string where = "line " + std::to_string(entry.line) + ": ";
        const bool system = platform::ProfileFile::IsSameName(entry.section, kSystemSection);
        if (entry.key.empty()) {
            if (!entry.counts)
                problems.push_back(where + "[" + entry.section + "] is repeated; only its first one is read");
            else if (!system && !isSession(entry.section))
                problems.push_back(where + "[" + entry.section + "] is no section Tarnwick knows; it is not read");
            continue;
        }
        if (!system && !isSession(entry.section))
            continue; // said once, at its header
        const std::string name = entry.key + " in [" + entry.section + "]";
        bool known = false;
        bool number = false;
        if (system) {
            known = platform::ProfileFile::IsSameName(entry.key, kCheckTimeKey) ||
                    platform::ProfileFile::IsSameName(entry.key, kStopTimeKey);
            number = known;
        } else {
            for (const IniKey& key : kSessionKeys) {
                if (platform::ProfileFile::IsSameName(entry.key, key.name)) {
                    known = true;
                    number = std::holds_alternative<int CSessionSettings::*>(key.member);
                }
            }
        }
        if (!known) {
            problems.push_back(where + name + " is no setting Tarnwick knows; it is not read");
        } else if (!entry.counts) {
            problems.push_back(where + name + " is repeated; only its first one is read");
        } else if (number) {
            if (const std::string problem = NumberProblem(entry.value); !problem.empty())
                problems.push_back(where + entry.key + "=" + entry.value + " in [" + entry.section + "] " + problem);
        }
    }
    return problems;
}

std::string CSessionSettings::GetSecretPath() const {
    return platform::JoinPath(platform::CurrentDirectory(), m_strAppName + ".secret");
}

void CSessionSettings::LoadPassword() {
    std::string text;
    m_strPassword.clear();
    const platform::ReadStatus status =
        platform::ReadPrivateFileContents(GetSecretPath(), text, kSecretFileLimit, m_strSecretError);
    // A session whose password cannot be read stays unstarted rather than coming back public.
    m_bPasswordUnknown = status == platform::ReadStatus::Failed || status == platform::ReadStatus::TooLarge;
    if (status != platform::ReadStatus::Ok)
        return;
    const platform::ProfileFile secrets(text);
    m_strPassword = secrets.GetText(GetSectionName(), kPasswordKey, "", kLongTextLimit);
    if (secrets.GetText(GetSectionName(), kPasswordUnknownKey, "", kNumberTextLimit) == "1") {
        m_bPasswordUnknown = true;
        m_strSecretError = "The password of session " + std::to_string(m_nSessionIndex) + " in \"" + GetSecretPath() +
                           "\" was lost when the file was replaced. The session is not started without its "
                           "password: type it again and press Start.";
    }
}

bool CSessionSettings::RereadPassword() {
    if (m_bPasswordUnknown)
        LoadPassword();
    return !m_bPasswordUnknown;
}

void CSessionSettings::SetPasswordByOperator(const std::string& password) {
    m_strPassword = password;
    m_bPasswordSetByOperator = m_bPasswordUnknown || m_bPasswordSetByOperator;
    m_bPasswordUnknown = false;
}

// Each session's password as its own entry: an emptied box removes only that session's entry.
void CSessionSettings::SavePassword() {
    // Until the password is known again, this session's entry (or the mark of its loss) stays as it is.
    if (m_bPasswordUnknown)
        return;
    const std::string path = GetSecretPath();
    std::string text;
    platform::ReadStatus status = platform::ReadPrivateFileContents(path, text, kSecretFileLimit, m_strSecretError);
    bool bOthersKnown = true;
    platform::Exposed exposed = platform::Exposed::Refuse;
    if (status == platform::ReadStatus::Failed || status == platform::ReadStatus::TooLarge) {
        // A refused file is replaced only once the operator has typed the password anew; the other session's
        // entry comes along if the file can be read at all.
        if (!m_bPasswordSetByOperator)
            return;
        bOthersKnown = platform::ReadFileContents(path, text, kSecretFileLimit) == platform::ReadStatus::Ok;
        if (!bOthersKnown)
            text.clear();
        status = platform::ReadStatus::Ok;
        exposed = platform::Exposed::Replace;
    }
    const platform::ProfileFile old(text);
    platform::ProfileFile fresh;
    for (const char* section : {"SESSION1", "SESSION2"}) {
        if (section == std::string(GetSectionName())) {
            if (!m_strPassword.empty())
                fresh.Set(section, kPasswordKey, m_strPassword);
            continue;
        }
        // An entry that could not be read is marked as lost rather than dropped: without it that session
        // would start without its password.
        const bool bLost = !bOthersKnown || old.GetText(section, kPasswordUnknownKey, "", kNumberTextLimit) == "1";
        if (bLost) {
            fresh.Set(section, kPasswordUnknownKey, "1");
            continue;
        }
        if (const std::string value = old.GetText(section, kPasswordKey, "", kLongTextLimit); !value.empty())
            fresh.Set(section, kPasswordKey, value);
    }
    if (status == platform::ReadStatus::Missing && fresh.Text().empty())
        return;
    if (platform::ReplacePrivateFileContents(path, fresh.Text(), m_strSecretError, exposed)) {
        m_strSecretError.clear();
        m_bPasswordSetByOperator = false;
    }
}

bool CSessionSettings::StorePassword(const std::string& password) {
    m_strPassword = password;
    m_bPasswordUnknown = false;
    m_bPasswordSetByOperator = true;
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
