/*
 * Silences standard output and error for a scope, and fills a session record for the benchmarks.
 */
#include "BenchSession.h"

#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"
#include "support/StandInRecord.h"

#include <fcntl.h>
#include <unistd.h>

// The originals are duplicated before being overwritten so the destructor can put them back.
QuietChildren::QuietChildren() : m_savedOut(::dup(STDOUT_FILENO)), m_savedErr(::dup(STDERR_FILENO)) {
    // dup2 clears close-on-exec on its copies, so started children still inherit /dev/null as
    // their output.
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

void PrepareRecord(CSessionSettings& s, const std::string& workingDir) {
    PrepareStandInRecord(s, workingDir, "BenchServer");
    s.SetCommandSwitches(&g_CommandSwitches);
    s.m_strMaps = "cal1l nev1k ";
    s.m_strMapArgs = "cal1l 200 200 nev1k 200 220 ";
}
