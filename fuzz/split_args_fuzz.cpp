// Random argument texts. The words, joined with single blanks, give back the text with every run of blanks
// folded to one and the blanks at both ends dropped; no word is empty or holds a blank.

#include "platform/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// Only the blank separates words; tabs and line breaks are part of them.
std::string FoldBlanks(std::string_view text) {
    std::string folded;
    bool pendingBlank = false;
    for (const char c : text) {
        if (c == ' ') {
            pendingBlank = !folded.empty();
            continue;
        }
        if (pendingBlank)
            folded += ' ';
        pendingBlank = false;
        folded += c;
    }
    return folded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = platform::SplitArguments(text);

    std::string joined;
    for (const std::string& word : words) {
        Require(!word.empty() && word.find(' ') == std::string::npos);
        if (!joined.empty())
            joined += ' ';
        joined += word;
    }
    Require(joined == FoldBlanks(text));
    return 0;
}
