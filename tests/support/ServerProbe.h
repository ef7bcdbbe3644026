#pragma once

// What happens to a server from outside, in the terms every system has: killed by another program, ended and
// gone without a trace.

#include "platform/ExitStatus.h"

namespace probe {

// Ends the process at once, as a crash or another program would, and waits until it has ended. Its parent has
// not noticed yet: on Linux it waits as a zombie for its parent.
bool KillFromOutside(long pid);

// How the parent of a process that KillFromOutside ended sees it end.
platform::ExitStatus KilledFromOutside();

// The same, as seen by one that adopted the process after a restart, not being its parent: Linux tells only
// the parent how a process ended; Windows tells whoever holds a handle to it.
platform::ExitStatus KilledFromOutsideAsAdopterSees();

// Running, as far as anyone can tell.
bool Runs(long pid);

// Nothing is left of the process: it has ended and its parent has taken notice (no zombie on Linux).
bool LeftNothing(long pid);

// Takes notice of the end of a child of ours that nobody else waits for; nothing to do where no zombies exist.
void Reap(long pid);

// The id of a process that has ended; nothing runs under it now.
long IdOfEndedProcess();

// Why a file that is no program cannot be started, as the system says it.
const char* NotAProgramReason();

} // namespace probe
