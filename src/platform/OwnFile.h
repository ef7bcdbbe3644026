#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A file Tarnwick writes in a directory others may share (a server log, a rotated log), opened so that what
// stands at its name cannot take the write elsewhere or hold us up: a symbolic link (on Windows any reparse
// point) is refused rather than followed, and anything but a regular file on disk (a FIFO, whose open would
// wait for a reader, a device, a directory) is refused before a byte is written. A missing file is created.
class OwnFile final {
public:
    enum class Use {
        Append,         // ours: read and appended to, so a server writing at the same time loses nothing
        AppendForChild, // written only by appending; handed to a server as its standard output and error
        Rewrite,        // read and written from the start; emptied once found to be a regular file
    };

    OwnFile() = default;
    ~OwnFile() { Close(); }
    OwnFile(OwnFile&& other) noexcept : m_handle(std::exchange(other.m_handle, kNoHandle)), m_use(other.m_use) {}
    OwnFile& operator=(OwnFile&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = std::exchange(other.m_handle, kNoHandle);
            m_use = other.m_use;
        }
        return *this;
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // False, with a sentence naming the file and why in `error`, when it cannot be used.
    bool Open(const std::string& path, Use use, std::string& error);
    bool IsOpen() const;
    void Close();

    // The length now; 0 when it cannot be told.
    std::uintmax_t Size() const;
    // Up to `count` bytes from `offset` (fewer at the end of the file); false on a read error.
    bool ReadAt(std::uintmax_t offset, std::size_t count, std::string& bytes) const;
    // All of `data`, at the end for an appending use; false when the system refused any of it (a full disk,
    // the file-size limit), which is never fatal to us.
    bool Write(std::string_view data);
    // Cuts the file to nothing. A server appending to it goes on at the new end, not at its old offset.
    bool Truncate();

    // The descriptor (a HANDLE on Windows), for handing to a child process.
    std::intptr_t Native() const { return m_handle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t m_handle = kNoHandle;
    Use m_use = Use::Append;
};

} // namespace platform
