#include "app/FirstPaintWatcher.h"
#include "app/Globals.h"
#include "app/TarnwickApp.h"
#include "app/TarnwickDlg.h"
#include "platform/AtomicFile.h"

#include <QApplication>

#include <optional>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    CTarnwickApp app;

    const std::string name = CTarnwickApp::AppNameFromPath(argc > 0 ? argv[0] : "");
    for (CSessionSettings* settings : {&g_Session1Settings, &g_Session2Settings}) {
        settings->SetAppName(name);
        settings->SetCommandSwitches(&g_CommandSwitches);
    }

    // A save cut short by a kill leaves a hidden temporary beside the INI file; clear away those of dead writers.
    platform::RemoveStaleTemporaries(g_Session1Settings.GetIniPath());

    CTarnwickDlg dlg(g_Session1Settings, g_Session2Settings, g_catalogEra1, g_catalogEra2, g_strHelpFileName);
    // Start-up measurements quit as soon as the window has been painted once.
    std::optional<CFirstPaintWatcher> exitAfterPaint;
    if (qEnvironmentVariable("TARNWICK_EXIT_AFTER_PAINT") == QLatin1String("1"))
        exitAfterPaint.emplace(dlg, [&dlg] { CTarnwickApp::CloseLikeQuit(dlg); });
    app.RunModal(dlg);
    // The records are destroyed after main returns, session 2 first, and end their servers.
    return 0;
}
