#pragma once

// Permission bits do not bind root, and CI runs the tests as root. A permission case runs its checks through
// RunUnprivileged, so it sees the same refusal whoever runs the tests. POSIX only; no Qt.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace probe {

// The unprivileged user and group the checks become when the tests run as root ("nobody" and "nogroup").
inline constexpr uid_t kUnprivilegedId = 65534;

namespace unprivileged_detail {

inline void Put(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// Reads one field written by Put; false at the end or on a malformed report.
inline bool Take(const std::string& in, std::size_t& at, std::string& field) {
    const std::size_t colon = in.find(':', at);
    if (colon == std::string::npos || colon == at)
        return false;
    std::size_t size = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (in[i] < '0' || in[i] > '9')
            return false;
        size = size * 10 + static_cast<std::size_t>(in[i] - '0');
    }
    if (in.size() - colon - 1 < size)
        return false;
    field = in.substr(colon + 1, size);
    at = colon + 1 + size;
    return true;
}

// As root: gives `tree` and everything below it to the unprivileged user, then becomes that user for good.
inline std::string DropRoot(const std::filesystem::path& tree) {
    if (!tree.empty()) {
        std::error_code ec;
        if (::lchown(tree.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
            return "cannot hand " + tree.string() + " over: " + std::strerror(errno);
        for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (::lchown(it->path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
                return "cannot hand " + it->path().string() + " over: " + std::strerror(errno);
        }
        if (ec)
            return "cannot walk " + tree.string() + ": " + ec.message();
    }
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
        ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0)
        return std::string("cannot give up root: ") + std::strerror(errno);
    if (::geteuid() == 0 || ::setresuid(0, 0, 0) == 0)
        return "root could be taken back";
    return "";
}

} // namespace unprivileged_detail

// Runs `checks` (gtest expectations) in a forked child in which permission bits bind. Run as root, the child
// first gives `tree` (a scratch directory with the test's files) to the user nobody, so the owner's bits bind it
// as they bind a user in their own files (an empty `tree` hands nothing over), and then becomes nobody. The child's
// failures are reported here, each at its own file and line; a child that dies or cannot drop root fails the test too.
inline void RunUnprivileged(const std::filesystem::path& tree, const std::function<void()>& checks) {
    namespace detail = unprivileged_detail;
    const bool asRoot = ::geteuid() == 0;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0) << std::strerror(errno);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        ::close(pipeFds[0]);
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            const std::string dropFailure = asRoot ? detail::DropRoot(tree) : "";
            if (!dropFailure.empty()) {
                ADD_FAILURE() << dropFailure;
            } else {
                try {
                    checks();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the checks threw: " << e.what();
                } catch (...) {
                    ADD_FAILURE() << "the checks threw";
                }
            }
        }
        std::string report;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& result = results.GetTestPartResult(i);
            if (result.type() == ::testing::TestPartResult::kSuccess)
                continue;
            detail::Put(report, result.file_name() ? result.file_name() : "");
            detail::Put(report, std::to_string(result.line_number()));
            detail::Put(report, result.skipped() ? "skipped: " + std::string(result.message()) : result.message());
        }
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(pipeFds[1], report.data() + at, report.size() - at);
            if (n <= 0)
                ::_exit(2);
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no destructors or atexit handlers of the parent's copy
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    const std::string who = asRoot ? "as the user nobody (dropped from root)" : "in a child process";
    std::size_t at = 0;
    for (std::string file, line, message; at < report.size();) {
        if (!detail::Take(report, at, file) || !detail::Take(report, at, line) || !detail::Take(report, at, message))
            break;
        ADD_FAILURE_AT(file.empty() ? nullptr : file.c_str(), file.empty() ? -1 : std::stoi(line))
            << who << ": " << message;
    }
    EXPECT_EQ(at, report.size()) << "the child's report ends in the middle";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child " << who << " did not end normally (wait status " << status << ")";
}

} // namespace probe
