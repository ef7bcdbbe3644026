// The help document that ships with Tarnwick reads as RTF and says what the program does where it is easy to
// get wrong.

#include "rtf/RtfReader.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string HelpText() {
    return rtf::ReadDocument(ReadFile(std::filesystem::path(TARNWICK_SOURCE_DIR) / "src/res/PC RivOdoz Help.rtf"))
        .PlainText();
}

} // namespace

TEST(HelpDocument, SaysWhatTheProgramDoes) {
    const std::string text = HelpText();
    ASSERT_EQ(text.rfind("Tarnwick Help\n", 0), 0u) << text.substr(0, 80);
    for (const char* fact : {
             // Stop leaves a server stopped; the old text said a check would start it again.
             "Stop ends the server and switches Automatic Restart off",
             "Stop switches Automatic Restart off, so the next check leaves the stopped server alone.",
             "APP_STOP_TIME",
             "tarnwick-session1.log",
             "choose About Tarnwick...",
             "tarnwickd --set-password 1",
             "SIGHUP",
             "Ctrl+Break",
         })
        EXPECT_NE(text.find(fact), std::string::npos) << fact;
    EXPECT_EQ(text.find("does not switch automatic restart off"), std::string::npos);
    EXPECT_EQ(text.find('\\'), std::string::npos) << "no markup shows as text";
}
