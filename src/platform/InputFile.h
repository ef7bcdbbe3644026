#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A regular file opened to read its bytes as they stand. Anything else (a directory, a pipe,
// a device) is refused, so that a stray entry can neither block start-up nor be read as text.
class InputFile final {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& path);
    void Close();

    // Bytes read into buffer: 0 at the end of the file, -1 on a read error.
    long Read(char* buffer, std::size_t size);

private:
#ifdef _WIN32
    void* m_handle = nullptr; // the file's HANDLE
#else
    int m_fd = -1;
#endif
};

} // namespace platform
