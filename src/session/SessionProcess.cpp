#include "session/SessionSettings.h"

int CSessionSettings::StartApp() {
    // A recorded process is not looked at again here; the next CheckApp notices if it has ended.
    if (HasProcess())
        return 1;
    m_strLastStartError.clear();
    if (!platform::FileCanBeOpened(m_strAppFileName))
        return 0;

    platform::ProcessRecord process;
    const std::vector<std::string> words = platform::SplitArguments(BuildCommandLine(false));
    if (!platform::SpawnProcess(m_strAppFileName, words, m_strAppWorkingDir, process, m_strLastStartError))
        return -1;
    m_pi = process;
    return 1;
}

int CSessionSettings::CheckApp() {
    if (!HasProcess())
        return 2;
    if (platform::PollProcess(m_pi) == platform::PollResult::Running)
        return 1;
    // The poll has reaped the process already, so forgetting it leaves no zombie behind.
    ResetProcessInfo();
    return 0;
}

int CSessionSettings::StopApp() {
    if (!HasProcess())
        return 1;
    // A server that could not be ended stays recorded: it is still watched, and ended again at exit.
    if (!platform::TerminateProcessTree(m_pi))
        return 0;
    ResetProcessInfo();
    return 1;
}

void CSessionSettings::ResetProcessInfo() {
    m_pi = {};
}
