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

// What a session name or a server's last words hold reaches a terminal or the journal: no control character
// acts there, and the line stays valid UTF-8; letters of any script pass unchanged.
TEST(EventLog, ControlCharactersAndStrayBytesAreEscaped) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"\x1b[2Jname\a", "\\x1b[2Jname\\x07"},
        {"tab\there, del\x7f, nul" + std::string(1, '\0'), "tab\there, del\\x7f, nul\\x00"},
        {"csi \xc2\x9b"
         "31m, nel \xc2\x85, nbsp \xc2\xa0",
         "csi \\u009b31m, nel \\u0085, nbsp \xc2\xa0"},
        {"stray \x9b and \xc3( and \xe2\x82", "stray \\x9b and \\xc3( and \\xe2\\x82"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EventLog log(out, false);
        log.Write(c.text);
        EXPECT_EQ(out.str(), c.written + "\n");
    }
}

// A refused write (a full disk, the file-size limit) loses that line only.
TEST(EventLog, AFailedWriteDoesNotSilenceTheLog) {
    std::ostringstream out;
    EventLog log(out, false);
    out.setstate(std::ios::badbit);
    log.Write("lost");
    log.Write("kept");
    EXPECT_EQ(out.str(), "kept\n");
}
