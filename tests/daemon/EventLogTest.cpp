#include "daemon/EventLog.h"
#include "session/TimeText.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(EventLog, OneStampedLinePerEvent) {
    const auto when = std::chrono::system_clock::now();
    const struct {
        bool withTime;
        std::string text;
        std::string written;
    } cases[] = {
        {true, "session 1: started", IsoTimeText(when) + " session 1: started\n"},
        {false, "session 1: started", "session 1: started\n"},
        {false, "ended: two\nlines\r", "ended: two lines \n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EventLog log(out, c.withTime, [when] { return when; });
        log.Write(c.text);
        EXPECT_EQ(out.str(), c.written);
    }
}
