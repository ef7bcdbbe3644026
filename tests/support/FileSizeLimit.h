#pragma once

#include <csignal>
#include <sys/resource.h>

// A full disk in miniature for the scope: a write past `bytes` fails with EFBIG instead of ending the
// process with SIGXFSZ. Unlike permission bits, the limit binds root too.
class ScopedFileSizeLimit final {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False when the limit could not be set, so the test would prove nothing.
    bool Active() const { return m_active; }

private:
    void (*m_previousHandler)(int);
    struct rlimit m_saved {};
    bool m_active = false;
};
