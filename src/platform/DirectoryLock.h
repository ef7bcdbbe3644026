#pragma once

#include <string>

namespace platform {

// One supervisor per directory: an exclusive lock on a file there, held as long as this object lives, and
// released by the system whenever the process ends, however it ends. The file holds the holder's process id,
// so that a second instance can say who holds it.
class DirectoryLock final {
public:
    enum class Result {
        Acquired,
        HeldByOther, // another live process holds it; holderPid says which (0 when it could not be read)
        Failed,      // the file cannot be created or locked; error says why
    };

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    Result Acquire(const std::string& path, long& holderPid, std::string& error);
    void Release();
#ifdef _WIN32
    bool IsHeld() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr; // the lock file's HANDLE
#else
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
#endif
};

} // namespace platform
