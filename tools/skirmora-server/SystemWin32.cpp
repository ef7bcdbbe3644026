#include "System.h"

#include <windows.h>

namespace {

// Set for the child only; it inherits our environment otherwise.
constexpr wchar_t kChildMark[] = L"SKIRMORA_STUBBORN_CHILD";

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return {};
    // The first call, with no buffer, returns the needed count of wide characters; the second
    // fills a string of that size. Empty text returns early because these conversions reject a
    // zero-length input.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

std::wstring ModuleFileName() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        // A truncated path makes GetModuleFileNameW return the full buffer size, so only a shorter
        // length proves the whole name fit; otherwise the buffer doubles, 260 to 520 and so on.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

} // namespace

std::vector<std::string> ReceivedWords(int, char**) {
    std::vector<std::string> words{Narrow(ModuleFileName())};
    // Every run of spaces separates words; tabs and quotes get no special treatment, so a quoted
    // path with a blank in it becomes two words.
    const std::string line = Narrow(::GetCommandLineW());
    std::string::size_type pos = 0;
    for (;;) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return words;
        const std::string::size_type end = line.find(' ', pos);
        words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
}

std::string ReceivedCommandLine(int, char**) {
    return Narrow(::GetCommandLineW());
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const std::wstring wideName = Widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // Success returns the length without the terminator, while a buffer that is too small
        // returns the size needed with the terminator, so the loop resizes to that and tries
        // again. Zero covers both unset and empty.
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return std::nullopt;
        if (length < value.size()) {
            value.resize(length);
            return Narrow(value);
        }
        value.resize(length);
    }
}

std::string WorkingDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // Same size rule as above: a length not below the buffer size is the size needed,
        // terminator included.
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return "?";
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(length);
    }
}

bool WriteFileWhole(const std::string& path, const std::string& text) {
    const std::wstring target = Widen(path);
    const std::wstring temp = target + L".part";
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure, and the handle is closed before the move so the renamed
    // file is complete; on failure the .part file stays behind.
    const bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    ::CloseHandle(file);
    return ok && ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void SleepMilliseconds(long long ms) {
    ::Sleep(static_cast<DWORD>(ms));
}

bool StartStubbornChild() {
    // Windows has no polite request a console program could ignore here; the child is simply a second
    // process that only a forced end removes. It runs our own program with the mark set.
    const std::wstring self = ModuleFileName();
    std::wstring commandLine = L"\"" + self + L"\"";
    ::SetEnvironmentVariableW(kChildMark, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const bool started = ::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &info);
    ::SetEnvironmentVariableW(kChildMark, nullptr);
    // Both handles are closed at once because nothing waits on the child, and closing them does
    // not end it.
    if (!started)
        return false;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return true;
}

void RunUntilKilled() {
    for (;;)
        ::Sleep(INFINITE);
}

bool IsStubbornChild() {
    // A length query with no buffer returns nonzero whenever the mark is set.
    return ::GetEnvironmentVariableW(kChildMark, nullptr, 0) != 0;
}
