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
        m_status.NoteStartFailed("Can not open file: " + platform::AbsolutePath(m_strAppFileName) + ".");
        return kStartCannotOpen;
    }

    // The log names the start with the displayed command line, so the password never reaches it.
    const ServerLog log(GetLogPath());
    if (!log.MarkStart(std::chrono::system_clock::now(), BuildCommandLine(true), m_strLastStartError)) {
        m_status.NoteStartFailed(m_strLastStartError);
        return kStartFailed;
    }

    platform::ProcessRecord process;
    if (!platform::SpawnProcess(m_strAppFileName, BuildCommandLine(false), m_strAppWorkingDir, process,
                                m_strLastStartError, log.Path())) {
        m_status.NoteStartFailed(m_strLastStartError);
        return kStartFailed;
    }
    m_pi = process;
    m_strRunningProgram = m_strAppFileName;
    m_status.NoteStarted(m_pi.pid);
    RecordRunningServer();
    return kStartLaunched;
}

std::string CSessionSettings::GetRunPath() const {
    return platform::JoinPath(platform::CurrentDirectory(), m_strAppName + ".run");
}

void CSessionSettings::RecordRunningServer() {
    const RunEntry entry{m_pi.pid,           m_pi.group,   m_pi.startTime, m_pi.executable,
                         m_status.startedAt, m_pi.session, m_pi.boot,      platform::CurrentDirectoryIdentity(),
                         m_strRunningProgram};
    if (WriteRunEntry(GetRunPath(), GetSectionName(), entry))
        m_status.recordFailure.clear();
    else
        m_status.recordFailure = "not recorded in " + GetRunPath() +
                                 " (it cannot be written): a supervisor started after this one would start a "
                                 "second copy beside it";
}

void CSessionSettings::ForgetRunningServer() {
    m_status.recordFailure.clear();
    WriteRunEntry(GetRunPath(), GetSectionName(), std::nullopt);
}

namespace {

// Why a recorded server is not this session's, whatever runs under its id: empty when it is.
std::string NotThisSessionsServer(const RunEntry& entry, const std::string& program) {
    if (entry.directory.empty() || entry.program.empty())
        return "its record, from an older Tarnwick, does not say which directory and program it was started for";
    if (entry.directory != platform::CurrentDirectoryIdentity())
        return "it was recorded for another directory (a copy of this one?)";
    if (entry.program != program)
        return "it was recorded for another program, " + entry.program + ", not APP_FILENAME " + program;
    return {};
}

} // namespace

bool CSessionSettings::AdoptRecordedServer() {
    if (HasProcess())
        return false;
    const std::optional<RunEntry> entry = ReadRunEntry(GetRunPath(), GetSectionName());
    if (!entry)
        return false;
    platform::ProcessRecord process;
    process.pid = entry->pid;
    process.group = entry->group;
    process.session = entry->session;
    process.startTime = entry->startTime;
    process.boot = entry->boot;
    process.executable = entry->executable;
    // A record that is not this session's names a server we must not stop, nor take for ours: it is left
    // running, and the operator told, when it still runs.
    std::string refusal = NotThisSessionsServer(*entry, m_strAppFileName);
    platform::Adoption adoption = platform::Adoption::Gone;
    if (refusal.empty()) {
        adoption = platform::AdoptProcess(process);
        if (adoption == platform::Adoption::Mismatch)
            refusal = "it does not lead the process group recorded for it";
    }
    if (adoption != platform::Adoption::Adopted) {
        ForgetRunningServer();
        if (!refusal.empty() &&
            (adoption == platform::Adoption::Mismatch || platform::IsRunning({entry->pid, entry->startTime}))) {
            m_status.leftRunning = "process " + std::to_string(entry->pid) + " named in " + GetRunPath() +
                                   " was left running, not taken over: " + refusal;
        }
        return false;
    }
    m_pi = process;
    m_strRunningProgram = entry->program;
    m_status.NoteAdopted(m_pi.pid, entry->startedAt);
    return true;
}

int CSessionSettings::CheckApp() {
    if (!HasProcess())
        return kCheckNothingRecorded;
    platform::ExitStatus ended;
    const bool bByStop = IsStopping();
    if (platform::PollProcess(m_pi, &ended, OrphanRule()) == platform::PollResult::Running) {
        // Once the file can be written again (space freed), the server is recorded after all.
        if (!m_status.recordFailure.empty() && !IsStopping())
            RecordRunningServer();
        // The server writes its log as long as it runs; each look keeps it near its limit.
        ServerLog(GetLogPath()).Bound();
        return kCheckRunning;
    }
    // The poll has reaped the process already, so forgetting it leaves no zombie behind.
    ResetProcessInfo();
    ForgetRunningServer();
    const ServerLog log(GetLogPath());
    m_status.NoteEnded(ended, bByStop, bByStop ? std::string() : log.LastLine());
    log.MarkEnd(*m_status.lastEnd);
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
    ServerLog(GetLogPath()).MarkEnd(*m_status.lastEnd);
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
    ServerLog(GetLogPath()).MarkEnd(*m_status.lastEnd);
    return kStopDone;
}

void CSessionSettings::ResetProcessInfo() {
    m_pi = {};
}
