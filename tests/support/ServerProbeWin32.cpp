#include "support/ServerProbe.h"

#include "platform/WideText.h"
#include "support/WindowsProcessProbe.h"

#include <string>

namespace probe {

namespace {

// The exit code Windows' own tools give a process they end.
constexpr UINT kKilledExitCode = 1;

} // namespace

bool KillFromOutside(long pid) {
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return false;
    const bool ended = ::TerminateProcess(process, kKilledExitCode) &&
                       ::WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

platform::ExitStatus KilledFromOutside() {
    return platform::ExitStatus::Exited(static_cast<int>(kKilledExitCode));
}

platform::ExitStatus KilledFromOutsideAsAdopterSees() {
    return KilledFromOutside();
}

bool Runs(long pid) {
    return IsAlive(pid);
}

// Windows keeps no zombies: an ended process is gone for everyone but those who hold a handle to it.
bool LeftNothing(long pid) {
    return !IsAlive(pid);
}

void Reap(long) {}

long IdOfEndedProcess() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = L"cmd.exe /c exit 0";
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &info))
        return 0;
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return static_cast<long>(info.dwProcessId);
}

// A file that holds no program: CreateProcess cannot load it.
const char* NotAProgramReason() {
    static const std::string reason = platform::ErrorText(ERROR_BAD_EXE_FORMAT);
    return reason.c_str();
}

} // namespace probe
