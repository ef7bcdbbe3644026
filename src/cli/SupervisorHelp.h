#pragma once

// tarnwickd's --help. It tells how to reach the supervisor, and that is not the same on both systems: signals
// on Linux, the console's keys on Windows. The build picks the text of the system it builds for.
const char* SupervisorHelpText();

// What the help says in the words of one system: who answers a command, the help switches, and how the running
// supervisor is ended and reloaded, with the files it names. The build picks the system's own file.
struct SupervisorHelpPieces {
    const char* asked;
    const char* helpSwitches;
    const char* ending;
};
const SupervisorHelpPieces& SystemHelp();
