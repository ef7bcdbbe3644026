/*
 * Supplies the Linux wording of the help pieces: requests may be answered by tarnwickd or by the
 * window, SIGTERM, SIGINT and SIGHUP end or reload the supervisor, and the control channel file is
 * listed.
 */
#include "cli/SupervisorHelp.h"

// Linux reaches the supervisor with signals, and the window serves the control channel too.
const SupervisorHelpPieces& SystemHelp() {
    // Built once on the first call and returned by reference, so the three pointers stay valid as
    // SupervisorHelpText joins them.
    static const SupervisorHelpPieces pieces{
        "Given a command, tarnwickd asks the supervisor (tarnwickd or the window) running in DIR instead:\n",
        "  -h, --help               show this help and exit\n",
        "Signals: SIGTERM or SIGINT (Ctrl+C) ends both servers and exits; SIGHUP re-reads tarnwick.ini and\n"
        "tarnwick.secret as reload does (a running server keeps its settings until its next start).\n"
        "Files: tarnwick.ini, tarnwick.secret, tarnwick.run, tarnwick.lock, tarnwick.ctl (the control channel),\n"
        "tarnwick-session1.log and tarnwick-session2.log in the working directory. See tarnwickd(8) and\n"
        "tarnwick(6).\n",
    };
    return pieces;
}
