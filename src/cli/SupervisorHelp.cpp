/*
 * Builds tarnwickd's help text once and keeps it. The shared paragraphs are joined with the three
 * pieces that SystemHelp supplies for the system being built: who answers a command, the help
 * switches, and how a running supervisor is ended and reloaded. Callers receive a pointer into
 * that kept string.
 */
#include "cli/SupervisorHelp.h"

#include <string>

const char* SupervisorHelpText() {
    // A static local is built on the first call only. It starts as a std::string so that the
    // following + operators join strings rather than add pointers, and the system's pieces fall
    // after the opening paragraphs, among the switches, and at the end.
    static const std::string text =
        std::string(
            "Usage: tarnwickd [-C DIR]\n"
            "       tarnwickd --set-password N [-C DIR]\n"
            "       tarnwickd status [--json] | start N | stop N | restart N | reload | quit [-C DIR]\n"
            "Supervises the Skirmora dedicated servers set up in tarnwick.ini, without a display.\n"
            "\n"
            "Every session whose AUTO_RESTART is 1 is started at once and started again whenever a check finds\n"
            "its server ended; a session with 0 is left alone. While it runs, settings are read, never\n"
            "written: set them up with the Tarnwick window, or edit tarnwick.ini. Each server's output goes to\n"
            "tarnwick-session1.log or tarnwick-session2.log; every start, end and failure is logged to standard\n"
            "error.\n"
            "\n") +
        SystemHelp().asked +
        "  status     one line per session: session, state, pid, since, restarts, auto_restart, last_end,\n"
        "             last_end_at, quick_ends, next_start and name; with --json the same fields as JSON\n"
        "  start N    start session N (1 or 2) as its Start button does\n"
        "  stop N     stop it as its Stop button does, automatic restart off (AUTO_RESTART=0)\n"
        "  restart N  end its server and start it again, automatic restart left as it is\n"
        "  reload     re-read tarnwick.ini and tarnwick.secret\n"
        "  quit       end both servers and the supervisor\n"
        "It exits 0 when done, 1 when refused (the reason on standard error), 3 when nothing runs in DIR.\n"
        "\n"
        "  -C DIR, --directory=DIR  work in DIR (default: the current directory)\n"
        "  --set-password N         set session N's password (1 or 2) in tarnwick.secret and exit; it is read\n"
        "                           from the terminal without echo, or a line of standard input; an empty one\n"
        "                           removes it\n" +
        SystemHelp().helpSwitches +
        "      --version            show the version and exit\n"
        "\n" +
        SystemHelp().ending;
    // The pointer stays valid for the rest of the program, because the static string is never
    // changed after it is built.
    return text.c_str();
}
