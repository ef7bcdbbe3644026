#include "platform/Process.h"
#include "platform/ProcessTree.h"

#include "platform/CurrentDirectory.h"
#include "platform/OwnFile.h"
#include "platform/WideText.h"

#include <chrono>
#include <optional>
#include <vector>
#include <windows.h>

namespace platform {

namespace {

// How long Stop waits for a terminated job to empty before it reports the termination as refused.
constexpr std::chrono::milliseconds kEndTimeout{1000};

// A job that ends every process in it when its last handle closes: when we end, however we end, the system
// closes our handles and our servers go with us.
HANDLE CreateKillOnCloseJob() {
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

// CreateProcess reports a missing working directory as an invalid directory name; say which one it was.
std::string SpawnFailureText(DWORD error, const std::string& workingDir) {
    const DWORD attributes = ::GetFileAttributesW(Widen(workingDir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "Working directory \"" + workingDir + "\": " + ErrorText(::GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return "Working directory \"" + workingDir + "\": " + ErrorText(ERROR_DIRECTORY);
    return ErrorText(error);
}

bool IsAbsolute(const std::string& path) {
    // "C:\..." or "C:/...", and "\\server\share\..." (also "\\?\..."). A path starting with a single
    // separator is relative to the current drive, which is no anchor either.
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

std::size_t ActiveProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr))
        return 0;
    return info.ActiveProcesses;
}

// The server's log, appended to and never truncated by the server; only this handle is handed down, as standard
// output and error, so the server writes to it directly.
class OutputFile final {
public:
    OutputFile(const std::string& path, std::string& error) {
        if (!path.empty())
            m_file.Open(path, OwnFile::Use::AppendForChild, error);
    }
    HANDLE Handle() const { return reinterpret_cast<HANDLE>(m_file.Native()); }

private:
    OwnFile m_file;
};

// The attribute list that limits what a child inherits to the handles named in it.
class InheritOnly final {
public:
    explicit InheritOnly(HANDLE handle) : m_handle(handle) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_buffer.resize(size);
        m_list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_buffer.data());
        m_ready = ::InitializeProcThreadAttributeList(m_list, 1, 0, &size) &&
                  ::UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &m_handle, sizeof m_handle,
                                              nullptr, nullptr);
    }
    ~InheritOnly() {
        if (m_list != nullptr)
            ::DeleteProcThreadAttributeList(m_list);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;

    bool Ready() const { return m_ready; }
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return m_list; }

private:
    HANDLE m_handle;
    std::vector<char> m_buffer;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
    bool m_ready = false;
};

unsigned long long CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

void Release(ProcessRecord& record) {
    if (record.process != nullptr)
        ::CloseHandle(record.process);
    if (record.job != nullptr)
        ::CloseHandle(record.job); // ends whatever is left in the job
    record = {};
}

} // namespace

bool FileCanBeOpened(const std::string& path) {
    if (path.empty())
        return false;
    const HANDLE handle =
        ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // A device (CON, NUL, a pipe) opens too, and is no program to start.
    const bool usable = ::GetFileType(handle) == FILE_TYPE_DISK;
    ::CloseHandle(handle);
    return usable;
}

bool SpawnProcess(const std::string& program, const std::string& arguments, const std::string& workingDir,
                  ProcessRecord& record, std::string& error, const std::string& outputPath) {
    std::string path = program;
    if (!IsAbsolute(path)) {
        const std::string cwd = CurrentDirectory();
        if (!IsAbsolute(cwd)) {
            error = "The current directory cannot be determined";
            return false;
        }
        path = JoinPath(cwd, program);
    }

    const OutputFile output(outputPath, error);
    if (!outputPath.empty() && output.Handle() == INVALID_HANDLE_VALUE)
        return false;

    const HANDLE job = CreateKillOnCloseJob();
    if (job == nullptr) {
        error = ErrorText(::GetLastError());
        return false;
    }

    // The application is named apart, so the system neither searches for it nor reads a program name out of
    // the command line, which holds the argument text exactly as it stands (the system may write to it).
    const std::wstring application = Widen(path);
    std::wstring commandLine = Widen(arguments);
    const std::wstring directory = Widen(workingDir);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    // Suspended until it is in the job, so that nothing it starts can escape the job.
    DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
    BOOL inherit = FALSE;
    std::optional<InheritOnly> inheritOnly;
    if (output.Handle() != INVALID_HANDLE_VALUE) {
        inheritOnly.emplace(output.Handle());
        if (!inheritOnly->Ready()) {
            error = ErrorText(::GetLastError());
            ::CloseHandle(job);
            return false;
        }
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nullptr;
        startup.StartupInfo.hStdOutput = output.Handle();
        startup.StartupInfo.hStdError = output.Handle();
        startup.lpAttributeList = inheritOnly->List();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        inherit = TRUE;
    }
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inherit, flags, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup.StartupInfo, &info)) {
        error = SpawnFailureText(::GetLastError(), workingDir);
        ::CloseHandle(job);
        return false;
    }
    if (!::AssignProcessToJobObject(job, info.hProcess) || ::ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
        error = ErrorText(::GetLastError());
        ::TerminateProcess(info.hProcess, 1);
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        ::CloseHandle(job);
        return false;
    }
    ::CloseHandle(info.hThread);
    record = {};
    record.pid = static_cast<long>(info.dwProcessId);
    record.startTime = CreationTime(info.hProcess);
    // As the system names it, which is what adopting the process after a restart compares against: the
    // path as given may use other separators or letter case.
    record.executable = ReadProcessExecutable(record.pid);
    if (record.executable.empty())
        record.executable = path;
    record.process = info.hProcess;
    record.job = job;
    error.clear();
    return true;
}

// A server an earlier Tarnwick started is no child of ours and in no job of ours: it is watched through its
// handle, and a stop ends it alone.
Adoption AdoptProcess(ProcessRecord& record) {
    if (record.pid == 0)
        return Adoption::Gone;
    const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                         static_cast<DWORD>(record.pid));
    if (process == nullptr)
        return Adoption::Gone;
    if (::WaitForSingleObject(process, 0) != WAIT_TIMEOUT || CreationTime(process) != record.startTime ||
        ReadProcessExecutable(record.pid) != record.executable) {
        ::CloseHandle(process);
        return Adoption::Gone;
    }
    record.process = process;
    record.job = nullptr;
    record.adopted = true;
    return Adoption::Adopted;
}

PollResult PollProcess(ProcessRecord& record, ExitStatus* ended, Orphans) {
    if (record.stopPhase != StopPhase::None) {
        if (ended != nullptr)
            *ended = {};
        const StopProgress progress = ContinueStop(record);
        return progress == StopProgress::Stopping ? PollResult::Running : PollResult::Ended;
    }
    if (ended != nullptr)
        *ended = {};
    if (record.pid == 0 || record.process == nullptr) {
        Release(record);
        return PollResult::Ended;
    }
    // The process object is signalled once the process has ended, whatever its exit code; an exit code
    // that happens to equal STILL_ACTIVE (259) is no sign of life.
    if (::WaitForSingleObject(record.process, 0) == WAIT_TIMEOUT)
        return PollResult::Running;
    DWORD code = 0;
    if (ended != nullptr && ::GetExitCodeProcess(record.process, &code))
        *ended = DecodeWaitStatus(static_cast<int>(code));
    // What it started and left behind goes with it.
    if (record.job != nullptr)
        ::TerminateJobObject(record.job, 0);
    Release(record);
    return PollResult::Ended;
}

// A windowless server has no request to end by itself that we could send; the stop ends the job at once
// (exit code 0) and waits, without blocking, for it to empty.
void BeginStop(ProcessRecord& record, std::chrono::milliseconds, Orphans) {
    if (record.pid == 0 || record.process == nullptr)
        return;
    if (record.job != nullptr)
        ::TerminateJobObject(record.job, 0);
    else
        ::TerminateProcess(record.process, 0);
    record.stopPhase = StopPhase::Forced;
    record.stopDeadline = std::chrono::steady_clock::now() + kEndTimeout;
}

StopProgress ContinueStop(ProcessRecord& record, Orphans) {
    if (record.pid == 0 || record.process == nullptr) {
        Release(record);
        return StopProgress::Stopped;
    }
    if (::WaitForSingleObject(record.process, 0) == WAIT_OBJECT_0 &&
        (record.job == nullptr || ActiveProcesses(record.job) == 0)) {
        Release(record);
        return StopProgress::Stopped;
    }
    if (std::chrono::steady_clock::now() >= record.stopDeadline) {
        record.stopPhase = StopPhase::None;
        return StopProgress::Refused;
    }
    return StopProgress::Stopping;
}

bool TerminateProcessTree(ProcessRecord& record, Orphans) {
    if (record.pid == 0 || record.process == nullptr) {
        Release(record);
        return true;
    }
    const bool asked =
        record.job != nullptr ? ::TerminateJobObject(record.job, 0) != 0 : ::TerminateProcess(record.process, 0) != 0;
    if (!asked && ::WaitForSingleObject(record.process, 0) != WAIT_OBJECT_0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + kEndTimeout;
    if (::WaitForSingleObject(record.process, static_cast<DWORD>(kEndTimeout.count())) != WAIT_OBJECT_0)
        return false;
    // Termination is asynchronous for the rest of the job too; wait until it is empty.
    while (record.job != nullptr && ActiveProcesses(record.job) > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::Sleep(1);
    }
    Release(record);
    return true;
}

} // namespace platform
