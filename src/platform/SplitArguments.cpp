/*
 * Splits text into words at runs of spaces; tabs and quotes are ordinary characters.
 */
#include "platform/Process.h"

namespace platform {

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> words;
    std::string::size_type pos = 0;
    for (;;) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return words;
        const std::string::size_type end = text.find(' ', pos);
        words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // At npos the next search also gives npos, ending the loop.
        pos = end;
    }
}

} // namespace platform
