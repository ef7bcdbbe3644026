#pragma once

#include "platform/AtomicFile.h"
#include "platform/Process.h"
#include "session/ServerStatus.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class ProfileFile;
}

class MapCatalog;
struct CommandSwitches;

// One server session: the settings stored in the INI file, the in-memory password and
// map arguments, and the record of the server process once it runs.
class CSessionSettings {
public:
    // Construction touches no file; the program runs DiscoverAddOnMaps itself at start-up.
    CSessionSettings(int nSessionIndex, MapCatalog& era1, MapCatalog& era2);
    virtual ~CSessionSettings();

    CSessionSettings(const CSessionSettings&) = delete;
    CSessionSettings& operator=(const CSessionSettings&) = delete;

    // INI file: <current directory>/<application name>.ini
    void SetAppName(const std::string& name) { m_strAppName = name; }
    std::string GetIniPath() const;
    void LoadSettings();
    // False when the file could not be written; Start goes on silently all the same.
    bool SaveSettings();
    // A supervisor without a display only reads the settings: loading writes nothing back, saving nothing.
    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    // True when the last LoadSettings found the INI file too large to read: the record holds the defaults, and the
    // file is never written, so nothing in it is lost. The operator must be told where that file is.
    bool IsIniTooLarge() const { return m_iniReadStatus == platform::ReadStatus::TooLarge; }
    // For a supervisor told to read its settings again: as LoadSettings, except that a file that cannot be read
    // (gone, too large, refused) leaves every setting as it is. False then; GetIniReadStatus says why.
    bool ReloadSettings();
    platform::ReadStatus GetIniReadStatus() const { return m_iniReadStatus; }
    // What a reader of the file should be told about it, one text per line concerned ("line 7: ..."): each key
    // or section Tarnwick does not know, each repeated one, each value that does not read as the number it
    // should be. The settings are read as they always are; this only names what the file gets wrong.
    static std::vector<std::string> DescribeIniProblems(const platform::ProfileFile& ini);

    // Command line: the argument text (false) or the display form (true).
    void SetCommandSwitches(const CommandSwitches* pSwitches) { m_pSwitches = pSwitches; }
    std::string BuildCommandLine(bool bForDisplay) const;

    // What StartApp, CheckApp and StopApp answer; the numbers are the ones these calls have always had.
    static constexpr int kStartLaunched = 1;   // launched, or a server is already recorded
    static constexpr int kStartCannotOpen = 0; // the program file cannot be opened
    static constexpr int kStartFailed = -1;    // the system would not run it: GetLastStartError says why
    static constexpr int kCheckRunning = 1;
    static constexpr int kCheckEnded = 0; // and now forgotten
    static constexpr int kCheckNothingRecorded = 2;
    static constexpr int kStopDone = 1; // ended, or nothing was recorded
    static constexpr int kStopRefused = 0;
    static constexpr int kStopPending = 2; // asked to end; ContinueStopApp carries the stop on

    // The most bytes of a session name that the INI file keeps.
    static constexpr std::size_t kNameTextLimit = 259;

    // Server process.
    int StartApp();
    int CheckApp();
    // Ends the server at once and waits (briefly) for it: for the last moment of the program.
    int StopApp();
    // A stop that asks the server (its group and descendants) to end, gives it APP_STOP_TIME seconds, then
    // kills it; neither call ever waits.
    int BeginStopApp();
    int ContinueStopApp();
    bool IsStopping() const { return m_pi.stopPhase != platform::StopPhase::None; }
    // The password lives in <app name>.secret beside the INI file, readable by its owner alone; a file others
    // may read is neither read nor written, and GetSecretError says why.
    std::string GetSecretPath() const;
    const std::string& GetSecretError() const { return m_strSecretError; }
    // Sets the password and writes it to the secret file as Start does (an empty one removes the session's
    // entry), touching nothing else; a refused file is replaced, as by a password typed anew. False when it
    // could not be written, with GetSecretError saying why.
    bool StorePassword(const std::string& password);
    // False while the password file could not be read (refused, or unreadable): the session's password is not
    // known, and the session must not be started without it.
    bool IsPasswordKnown() const { return !m_bPasswordUnknown; }
    // Reads the password file again while the password is not known; true once it is (the file was mended).
    bool RereadPassword();
    // The operator typed the password anew: it is known, and the next save writes the file privately, replacing
    // one that was refused. The other session's entry is carried over where the old file can be read at all.
    void SetPasswordByOperator(const std::string& password);
    // A Start refused before the launch (an empty name, for instance), for the status line.
    void NoteStartRefused(std::string reason) { m_status.NoteStartFailed(std::move(reason)); }
    // <app name>.run beside the INI file records the running server (see RunFile.h), written at every launch
    // and cleared once the server is found ended or stopped, also where the settings are only read.
    std::string GetRunPath() const;
    // For start-up, with the directory's lock held: takes over the server that an earlier supervisor of this
    // directory recorded for this session's program and left running, when its id still names that very process
    // (same start time, still leading the group made for it). It is watched and stopped like one we started, but
    // its exit status cannot be known. Any other record is dropped; a process it names that still runs is left
    // running and the status says so (a copy of the directory names the original's server). True when a
    // server was adopted.
    bool AdoptRecordedServer();
    // Writes only AUTO_RESTART, at once, as the record holds it.
    bool SaveAutoRestart();
    bool HasProcess() const { return m_pi.pid != 0; }
    const platform::ProcessRecord& GetProcess() const { return m_pi; }
    const std::string& GetLastStartError() const { return m_strLastStartError; }

    // What happened to the server: state, process, start time, restarts, how the last run ended.
    const ServerStatus& GetStatus() const { return m_status; }
    // Counts a start by the supervision tick of a server that had ended.
    void NoteRestart() { ++m_status.restartCount; }
    void NoteRestartWait(const RestartWait& wait) { m_status.restartWait = wait; }
    // The server's output goes to tarnwick-session<N>.log in this directory (the current one when empty).
    void SetLogDirectory(const std::string& dir) { m_strLogDir = dir; }
    std::string GetLogPath() const;

    // For session index 1, appends the add-on maps found under the current directory to the two catalogues;
    // nothing for any other index.
    void DiscoverAddOnMaps();

    std::string m_strSessionName;
    std::string m_strPassword;
    int m_nMaxPlayers = 8;
    int m_nStartPlayers = 0;
    int m_nAIUnits = 0;
    int m_nHeroes = 0;
    int m_nTeamDamage = 0;
    int m_nShowPlayerName = 0;
    int m_nTeamSelect = 0;
    int m_nAIDifficulty = 0;
    std::string m_strMaps;
    std::string m_strMapArgs;
    int m_nRandomOrder = 0;
    int m_nBandWidth = 0;
    int m_nLan = 0;
    int m_nAutoRestart = 0;
    std::string m_strAppFileName;
    int m_nAppCheckTime = 0;
    // SYSTEM / APP_STOP_TIME: seconds a server is given to end by itself before it is killed. Read, never written.
    int m_nAppStopTime = 3;
    int m_nSpawnInvincibility = 0;
    std::string m_strAppWorkingDir;
    std::string m_strAppCommandLineBasic;
    int m_nSessionIndex;

private:
    void ResetProcessInfo();
    void RecordRunningServer();
    void ForgetRunningServer();
    void Register(bool bLive);
    platform::Orphans OrphanRule() const;
    // "SESSION1" for session index 1, "SESSION2" for any other.
    const char* GetSectionName() const;

    void ApplySettings(const platform::ProfileFile& ini, const std::string& dir);
    void LoadPassword();
    void SavePassword();

    platform::ReadStatus m_iniReadStatus = platform::ReadStatus::Missing;
    platform::ProcessRecord m_pi;
    std::string m_strRunningProgram; // APP_FILENAME as it was when the recorded server started
    std::string m_strSecretError;
    bool m_bPasswordUnknown = false;
    bool m_bPasswordSetByOperator = false;
    std::string m_strLastStartError;
    ServerStatus m_status;
    std::string m_strLogDir;
    bool m_bReadOnly = false;
    std::string m_strAppName = "tarnwick";
    const CommandSwitches* m_pSwitches = nullptr;
    MapCatalog& m_era1;
    MapCatalog& m_era2;
};
