// The floor of an idle supervision tick: a process that wakes once a second and asks, without waiting,
// whether its two servers still run, as Tarnwick's tick does (three non-blocking waits: the visible
// page's refresh and one check per session), and does nothing else. Its two "servers" are children
// that only sleep. bench/run.sh measures its processor time beside Tarnwick's, over the same seconds.
// It runs until SIGTERM or SIGINT, and its children end with it.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

pid_t StartSleeper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
            ::pause();
    }
    return pid;
}

} // namespace

int main() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    const pid_t first = StartSleeper();
    const pid_t second = StartSleeper();
    if (first < 0 || second < 0)
        return 1;
    while (g_stop == 0) {
        ::poll(nullptr, 0, 1000);
        ::waitpid(first, nullptr, WNOHANG);
        ::waitpid(first, nullptr, WNOHANG);
        ::waitpid(second, nullptr, WNOHANG);
    }
    ::kill(first, SIGKILL);
    ::kill(second, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ::waitpid(second, nullptr, 0);
    return 0;
}
