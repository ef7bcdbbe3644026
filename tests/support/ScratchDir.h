#pragma once

// Scratch space for tests: a fresh directory that goes away with everything in it, optionally the current
// directory while it lives, and whole files read and written byte for byte. No Qt, so the core tests use it too.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

// Replaces the file with exactly these bytes.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes, std::filesystem::perms perms) {
    WriteFile(path, bytes);
    std::filesystem::permissions(path, perms);
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the entries of a directory, without "." and "..".
inline std::set<std::string> EntryNames(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Makes `dir` the current directory for the scope.
class ScopedCurrentDir final {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDir() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};

// A fresh directory under the system's temporary directory, named canonically so that it compares equal to
// what the current directory reports. Made AsCurrentDir, it is the current directory while it lives.
class ScratchDir final {
public:
    enum Use { Aside, AsCurrentDir };

    explicit ScratchDir(Use use = Aside) : m_path(MakeFresh()) {
        if (use == AsCurrentDir)
            m_cwd.emplace(m_path);
    }
    ~ScratchDir() {
        m_cwd.reset();
        std::error_code ignored;
        // A test may have taken the owner's rights away to provoke a failure.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The full name of an entry, as the string the code under test takes.
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

    // Writes a file below the directory, creating the directories on the way.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& bytes) const {
        const std::filesystem::path path = m_path / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFile(path, bytes);
        return path;
    }

private:
    static std::filesystem::path MakeFresh() {
        // create_directory tells a fresh directory from one that was there, so no other test can share it.
        static std::mt19937_64 random{std::random_device{}()};
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path path = base / ("tarnwick-test-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (std::filesystem::create_directory(path, error))
                return std::filesystem::canonical(path);
            if (error)
                break;
        }
        throw std::runtime_error("cannot create a scratch directory in " + base.string());
    }

    std::filesystem::path m_path;
    std::optional<ScopedCurrentDir> m_cwd;
};
