/*
 * Checks that a server ended by a signal gets a status line with its end time, run length, signal
 * number and name, and restart count.
 */
#include "session/StatusText.h"
#include "session/TimeText.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Only Linux ends processes with signals, and names them.
TEST(StatusText, AnEndBySignalNamesTheSignal) {
    const auto at = std::chrono::system_clock::now();
    ServerStatus killed;
    killed.restartCount = 1;
    // 302 s reads as 5 min 02 s, and a restartCount of 1 reads as once.
    killed.lastEnd = ServerEnd{platform::ExitStatus::Signalled(9), false, at, 302s, ""};
    EXPECT_EQ(StatusText(killed, std::chrono::steady_clock::now()),
              "Ended at " + ClockTimeText(at) + " after 5 min 02 s, killed by signal 9 (SIGKILL), restarted once");
}
