#include "app/DisplayCheck.h"
#include "app/FirstPaintWatcher.h"
#include "app/Globals.h"
#include "app/TarnwickApp.h"
#include "app/TarnwickDlg.h"
#include "app/UserDirectory.h"
#include "platform/AtomicFile.h"
#include "platform/ControlChannel.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProcessTree.h"
#include "session/InstanceLock.h"

#include "cli/ProgramOptions.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "tarnwick";

constexpr const char* kHelp =
    "Usage: tarnwick [Qt options]\n"
    "Runs and supervises up to two Skirmora dedicated servers, with their settings in tarnwick.ini in the\n"
    "current directory. Needs a display; tarnwickd supervises the same settings without one.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --user-dir work in $XDG_DATA_HOME/tarnwick (~/.local/share/tarnwick), made if missing;\n"
    "                 the desktop's menu entry starts Tarnwick this way\n";

// --help and --version answer before the window system is touched, so they work without a display.
std::optional<int> AnswerOptions(const std::vector<std::string>& args) {
    return AnswerProgramOptions(ParseProgramOptions(args, false, true), kProgram, kHelp, TARNWICK_VERSION);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> allArgs(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const std::string& arg : allArgs) {
        if (arg == "--help" || arg == "-h" || arg == "--version")
            return *AnswerOptions({arg});
    }

    const std::string program = argc > 0 ? argv[0] : "";
    if (const std::string message =
            MissingDisplayMessage(Environment, HeadlessSupervisorInstalled(program, Environment("PATH")));
        !message.empty()) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // Qt has taken its own options (-platform, -style...) out of argv; anything left is ours.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto exitCode = AnswerOptions(args))
        return *exitCode;
    // The desktop's menu entry starts Tarnwick with --user-dir: its settings then live in the user's data
    // directory rather than wherever the desktop happened to start it. From a terminal it works where it stands.
    if (ParseProgramOptions(args, false, true).userDir) {
        const std::string dir = UserDataDirectory(Environment);
        std::string error = "neither XDG_DATA_HOME nor HOME is set";
        if (dir.empty() || !EnterDirectory(dir, error)) {
            std::fprintf(stderr, "tarnwick: cannot work in the user's data directory: %s\n", error.c_str());
            return 1;
        }
    }
    // The globals are built without touching a file; session 1 adds the add-on maps to the catalogues first.
    g_Session1Settings.DiscoverAddOnMaps();
    g_Session2Settings.DiscoverAddOnMaps();
    CTarnwickApp app;

    // One supervisor per directory: a second one would start every server twice. Nothing is read or touched
    // before this.
    InstanceLock lock;
    const InstanceLock::Outcome locked = lock.Acquire(platform::CurrentDirectory());
    if (locked == InstanceLock::Outcome::Refused) {
        app.ShowStartupError(lock.Message());
        return 1;
    }
    // A server's helper that leaves its group and outlives its parent becomes ours, so that Stop can end it.
    platform::BecomeChildSubreaper();

    const std::string name = CTarnwickApp::AppNameFromPath(program);
    for (CSessionSettings* settings : {&g_Session1Settings, &g_Session2Settings}) {
        settings->SetAppName(name);
        settings->SetCommandSwitches(&g_CommandSwitches);
    }

    // A save cut short by a kill leaves a hidden temporary beside the INI file; clear away those of dead writers.
    platform::RemoveStaleTemporaries(g_Session1Settings.GetIniPath());

    // `tarnwickd status` and the like reach the window as they would reach tarnwickd: under the lock only.
    platform::ControlListener control;
    std::string controlError;
    if (locked == InstanceLock::Outcome::Held && !control.Open(controlError))
        std::fprintf(stderr, "tarnwick: no control channel: %s\n", controlError.c_str());
    CTarnwickDlg dlg(g_Session1Settings, g_Session2Settings, g_catalogEra1, g_catalogEra2, g_strHelpFileName);
    if (control.IsOpen())
        dlg.ServeControl(control);
    // Only under the lock: what an earlier Tarnwick here left running is ours now, before a tick could start it
    // again. Unlocked, another Tarnwick may be watching the same servers.
    if (locked == InstanceLock::Outcome::Held)
        dlg.AdoptRecordedServers();
    // Start-up measurements quit as soon as the window has been painted once.
    std::optional<CFirstPaintWatcher> exitAfterPaint;
    if (qEnvironmentVariable("TARNWICK_EXIT_AFTER_PAINT") == QLatin1String("1"))
        exitAfterPaint.emplace(dlg, [&dlg] { CTarnwickApp::CloseLikeQuit(dlg); });
    app.RunModal(dlg);
    // The records are destroyed after main returns, session 2 first, and end their servers; whatever else of
    // theirs is left to us goes now.
    platform::KillOtherChildren({g_Session1Settings.GetProcess().pid, g_Session2Settings.GetProcess().pid});
    return 0;
}
