#pragma once

#include "platform/DirectoryLock.h"

#include <string>

// One supervisor per directory, window or not: held from start-up for the life of the process. While it is
// held, no other Tarnwick touches this directory's settings or servers.
class InstanceLock final {
public:
    enum class Outcome {
        Held,     // ours: go on
        Refused,  // another Tarnwick runs here: Message() says which; touch nothing and exit
        Unlocked, // the directory takes no new file (so nothing can be saved or recorded here either): go on
    };

    static constexpr const char* kFileName = "tarnwick.lock";

    Outcome Acquire(const std::string& directory);
    // "Tarnwick is already running in this directory (process N)."
    const std::string& Message() const { return m_strMessage; }

private:
    platform::DirectoryLock m_lock;
    std::string m_strMessage;
};
