#include "session/SessionSettings.h"

#include "platform/CurrentDirectory.h"
#include "session/RunFile.h"
#include "session/ServerLog.h"

#include <algorithm>
#include <chrono>
#include <vector>

std::string CSessionSettings::GetLogPath() const {
    const std::string dir = m_strLogDir.empty() ? platform::CurrentDirectory() : m_strLogDir;
    return platform::JoinPath(dir, ServerLog::FileName(m_nSessionIndex));
}

int CSessionSettings::StartApp() {
    // A recorded process is not looked at again here; the next CheckApp notices if it has ended.
    if (HasProcess())
        return kStartLaunched;
    m_strLastStartError.clear();
    if (!platform::FileCanBeOpened(m_strAppFileName)) {
        m_status.NoteStartFailed("Can not open file: " + m_strAppFileName + ".");
        return kStartCannotOpen;
    }

    // The log names the start with the displayed command line, so the password never reaches it.
    const ServerLog log(GetLogPath());
    log.MarkStart(std::chrono::system_clock::now(), BuildCommandLine(true));

    platform::ProcessRecord process;
    if (!platform::SpawnProcess(m_strAppFileName, BuildCommandLine(false), m_strAppWorkingDir, process,
                                m_strLastStartError, log.Path())) {
        m_status.NoteStartFailed(m_strLastStartError);
        return kStartFailed;
    }
    m_pi = process;
    m_status.NoteStarted(m_pi.pid);
    RecordRunningServer();
    return kStartLaunched;
}

std::string CSessionSettings::GetRunPath() const {
    return platform::JoinPath(platform::CurrentDirectory(), m_strAppName + ".run");
}

void CSessionSettings::RecordRunningServer() {
    WriteRunEntry(GetRunPath(), GetSectionName(),
                  RunEntry{m_pi.pid, m_pi.group, m_pi.startTime, m_pi.executable, m_status.startedAt});
}

void CSessionSettings::ForgetRunningServer() {
    WriteRunEntry(GetRunPath(), GetSectionName(), std::nullopt);
}

bool CSessionSettings::AdoptRecordedServer() {
    if (HasProcess())
        return false;
    const std::optional<RunEntry> entry = ReadRunEntry(GetRunPath(), GetSectionName());
    if (!entry)
        return false;
    platform::ProcessRecord process;
    process.pid = entry->pid;
    process.group = entry->group;
    process.startTime = entry->startTime;
    process.executable = entry->executable;
    if (!platform::AdoptProcess(process)) {
        ForgetRunningServer();
        return false;
    }
    m_pi = process;
    m_status.NoteAdopted(m_pi.pid, entry->startedAt);
    return true;
}

int CSessionSettings::CheckApp() {
    if (!HasProcess())
        return kCheckNothingRecorded;
    platform::ExitStatus ended;
    const bool bByStop = IsStopping();
    if (platform::PollProcess(m_pi, &ended, OrphanRule()) == platform::PollResult::Running)
        return kCheckRunning;
    // The poll has reaped the process already, so forgetting it leaves no zombie behind.
    ResetProcessInfo();
    ForgetRunningServer();
    m_status.NoteEnded(ended, bByStop, bByStop ? std::string() : ServerLog(GetLogPath()).LastLine());
    return kCheckEnded;
}

namespace {

// Both records, while they live: a helper whose parent has gone can be told to belong to one only while the
// other has no server.
std::vector<const CSessionSettings*>& LiveRecords() {
    static std::vector<const CSessionSettings*> records;
    return records;
}

} // namespace

void CSessionSettings::Register(bool bLive) {
    auto& records = LiveRecords();
    records.erase(std::remove(records.begin(), records.end(), this), records.end());
    if (bLive)
        records.push_back(this);
}

platform::Orphans CSessionSettings::OrphanRule() const {
    for (const CSessionSettings* other : LiveRecords()) {
        if (other != this && other->HasProcess())
            return platform::Orphans::Leave;
    }
    return platform::Orphans::Claim;
}

int CSessionSettings::BeginStopApp() {
    if (!HasProcess())
        return kStopDone;
    if (!IsStopping())
        platform::BeginStop(m_pi, std::chrono::seconds(m_nAppStopTime), OrphanRule());
    return ContinueStopApp();
}

int CSessionSettings::ContinueStopApp() {
    if (!HasProcess())
        return kStopDone;
    switch (platform::ContinueStop(m_pi, OrphanRule())) {
    case platform::StopProgress::Stopping:
        return kStopPending;
    case platform::StopProgress::Refused:
        return kStopRefused;
    case platform::StopProgress::Stopped:
        break;
    }
    ResetProcessInfo();
    ForgetRunningServer();
    m_status.NoteEnded({}, true, {});
    return kStopDone;
}

int CSessionSettings::StopApp() {
    if (!HasProcess())
        return kStopDone;
    // A server that could not be ended stays recorded: it is still watched, and ended again at exit.
    if (!platform::TerminateProcessTree(m_pi, OrphanRule()))
        return kStopRefused;
    ResetProcessInfo();
    ForgetRunningServer();
    m_status.NoteEnded({}, true, {});
    return kStopDone;
}

void CSessionSettings::ResetProcessInfo() {
    m_pi = {};
}
