#include "platform/Terminal.h"
#include "platform/WideText.h"

#include <cstdio>
#include <windows.h>

namespace platform {

namespace {

HANDLE g_console = nullptr;
DWORD g_savedMode = 0;

// Ctrl+C and Ctrl+Break end the program as they would have, with echo back on for the console's next user.
BOOL WINAPI RestoreEcho(DWORD) {
    ::SetConsoleMode(g_console, g_savedMode);
    return FALSE;
}

// A pipe or a file: bytes up to the line break, as they are (UTF-8 by the manifest's code page).
bool ReadBytes(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF)
            break;
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

} // namespace

bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool ReadLineWithoutEcho(const std::string& prompt, std::string& line) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode))
        return ReadBytes(line);
    g_console = input;
    g_savedMode = mode;
    ::SetConsoleCtrlHandler(RestoreEcho, TRUE);
    ::SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    // Only once echo is off: what is typed on seeing the prompt must not show.
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    // The console gives UTF-16 whatever its code page; the line ends at the carriage return.
    std::wstring wide;
    bool any = false;
    for (;;) {
        wchar_t c = 0;
        DWORD read = 0;
        if (!::ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0)
            break;
        any = true;
        if (c == L'\n')
            break;
        if (c != L'\r')
            wide.push_back(c);
    }
    ::SetConsoleMode(input, mode);
    ::SetConsoleCtrlHandler(RestoreEcho, FALSE);
    std::fputs("\n", stderr);
    line = Narrow(wide);
    return any;
}

} // namespace platform
