#pragma once

#include "app/TerminationWatcher.h"

#include <string>

class CTarnwickDlg;

// The application: its name, its icon, and running the main window until Quit, the close box
// or a termination signal ends it.
class CTarnwickApp final {
public:
    CTarnwickApp();

    // The executable's file name without directory and extension; "tarnwick" when that leaves nothing.
    static std::string AppNameFromPath(const std::string& path);

    // Runs the sheet modally; SIGINT, SIGTERM and SIGHUP close it as Quit does.
    void RunModal(CTarnwickDlg& dlg);

    // An error that ends the program before the main window exists: in the program's error box, and on standard
    // error for a host who started it from a terminal. A termination signal closes the box.
    void ShowStartupError(const std::string& text);

    // Closes whatever modal boxes and menus stand over the sheet, then the sheet, as Quit does.
    static void CloseLikeQuit(CTarnwickDlg& dlg);

private:
    CTerminationWatcher m_watcher;
};
