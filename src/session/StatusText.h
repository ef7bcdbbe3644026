#pragma once

#include "session/ServerStatus.h"

#include <chrono>
#include <string>

// The one status line of a session, for example
//   "Running for 2 h 05 min (process 4312), restarted 3 times"
//   "Ended at 14:01 after 0.3 s, exit code 2: unexpected word "pass" before /playerlimit"
std::string StatusText(const ServerStatus& status,
                       std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// How a run ended: "exit code 2", "killed by signal 9 (SIGKILL)", "exit status unknown".
std::string EndText(const platform::ExitStatus& status);

// Why a session whose password file cannot be read is not started: the file's error, then that.
std::string PasswordUnknownText(const std::string& secretError);

// The small picture beside a session's tab title.
enum class StatusIcon { Stopped, Running, Error };
StatusIcon StatusIconFor(const ServerStatus& status);
