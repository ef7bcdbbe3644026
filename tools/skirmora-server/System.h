#pragma once

// What the Windows stand-in server needs from the system.

#include <optional>
#include <string>
#include <vector>

// The words the server received, its own name first. On Windows these are the command line split at runs of
// blanks, as the game reads it, since Tarnwick hands over its argument text as it stands.
std::vector<std::string> ReceivedWords(int argc, char** argv);
// The command line exactly as received (Windows); on Linux the words joined by single blanks.
std::string ReceivedCommandLine(int argc, char** argv);

// An environment variable's value in UTF-8; nothing when it is unset or empty.
std::optional<std::string> EnvironmentValue(const char* name);

std::string WorkingDirectory();

// Writes `text` beside `path` and renames it there, so a reader never sees half a file.
bool WriteFileWhole(const std::string& path, const std::string& text);

void SleepMilliseconds(long long ms);

// Starts a child process of its own that runs until it is killed; the server and the child then ignore
// polite requests to end (SIGTERM on Linux), so that only a forced end removes them.
bool StartStubbornChild();

[[noreturn]] void RunUntilKilled();

// Called first thing: true when this process is the child StartStubbornChild started, which then just runs.
bool IsStubbornChild();
