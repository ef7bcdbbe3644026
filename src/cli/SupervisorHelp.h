#pragma once

// tarnwickd's --help. It tells how to reach the supervisor, and that is not the same on both systems: signals
// on Linux, the console's keys on Windows. The build picks the text of the system it builds for.
const char* SupervisorHelpText();
