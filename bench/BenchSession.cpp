#include "BenchSession.h"

#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <fcntl.h>
#include <unistd.h>

QuietChildren::QuietChildren() : m_savedOut(::dup(STDOUT_FILENO)), m_savedErr(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

QuietChildren::~QuietChildren() {
    ::dup2(m_savedOut, STDOUT_FILENO);
    ::dup2(m_savedErr, STDERR_FILENO);
    ::close(m_savedOut);
    ::close(m_savedErr);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(m_old, ignored);
}

void PrepareRecord(CSessionSettings& s, const std::string& workingDir) {
    s.SetCommandSwitches(&g_CommandSwitches);
    s.m_strAppFileName = TARNWICK_STANDIN_SERVER;
    s.m_strAppWorkingDir = workingDir;
    s.m_strAppCommandLineBasic = "/win /norender /autonet dedicated /resolution 320 240 /nosound";
    s.m_strSessionName = "BenchServer";
    s.m_nMaxPlayers = 8;
    s.m_nStartPlayers = 2;
    s.m_nAIUnits = 16;
    s.m_nTeamDamage = s.m_nShowPlayerName = s.m_nTeamSelect = 1;
    s.m_nAIDifficulty = 1;
    s.m_strMaps = "cal1l nev1k ";
    s.m_strMapArgs = "cal1l 200 200 nev1k 200 220 ";
}
