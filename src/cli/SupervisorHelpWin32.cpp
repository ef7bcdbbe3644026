/*
 * Supplies the Windows wording of the help pieces: only tarnwickd answers requests, /? is listed
 * among the help switches, console events end the supervisor, and a reload is asked for with the
 * reload request.
 */
#include "cli/SupervisorHelp.h"

// Windows reaches the supervisor through its console's keys; Windows has no signal to reload with.
const SupervisorHelpPieces& SystemHelp() {
    // Built once on the first call and returned by reference, in the same field order as the
    // struct: asked, helpSwitches, ending.
    static const SupervisorHelpPieces pieces{
        "Given a command, tarnwickd asks the tarnwickd running in DIR instead:\n",
        "  -h, --help, /?           show this help and exit\n",
        "Ctrl+C, Ctrl+Break, closing the console, logging off or shutting down end both servers and then\n"
        "tarnwickd. To re-read tarnwick.ini or tarnwick.secret, run tarnwickd reload (a running server\n"
        "keeps its settings until its next start).\n"
        "Files: tarnwick.ini, tarnwick.secret, tarnwick.run, tarnwick.lock, tarnwick-session1.log and\n"
        "tarnwick-session2.log in the working directory; the help document, PC RivOdoz Help.rtf, beside\n"
        "tarnwickd.exe.\n",
    };
    return pieces;
}
