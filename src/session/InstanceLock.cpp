/*
 * Takes the directory's lock file through platform::DirectoryLock and turns the result into an
 * Outcome and a message for the operator.
 */
#include "session/InstanceLock.h"

#include "platform/CurrentDirectory.h"

InstanceLock::Outcome InstanceLock::Acquire(const std::string& directory) {
    long holder = 0;
    std::string error;
    // Held clears any earlier message, and a holder id above zero is named in the refusal. A
    // failure to make the file reports the platform's error but returns Unlocked.
    switch (m_lock.Acquire(platform::JoinPath(directory, kFileName), holder, error)) {
    case platform::DirectoryLock::Result::Acquired:
        m_strMessage.clear();
        return Outcome::Held;
    case platform::DirectoryLock::Result::HeldByOther:
        m_strMessage = holder > 0
                           ? "Tarnwick is already running in this directory (process " + std::to_string(holder) + ")."
                           : std::string("Tarnwick is already running in this directory.");
        return Outcome::Refused;
    case platform::DirectoryLock::Result::Failed:
        break;
    }
    m_strMessage = "The lock file in \"" + directory + "\" cannot be made: " + error + ".";
    return Outcome::Unlocked;
}
