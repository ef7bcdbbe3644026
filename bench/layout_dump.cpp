// Prints Tarnwick's main window as it is first shown (bench/WidgetDump.h), for bench/run.sh to set
// against the start-up yardstick's. Run it in a directory without an INI file, as the start-up runs are.

#include "WidgetDump.h"
#include "app/TarnwickDlg.h"
#include "maps/MapCatalog.h"
#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings session1(1, era1, era2);
    CSessionSettings session2(2, era1, era2);
    for (CSessionSettings* s : {&session1, &session2}) {
        s->SetAppName("tarnwick");
        s->SetCommandSwitches(&g_CommandSwitches);
    }
    CTarnwickDlg dlg(session1, session2, era1, era2, "PC RivOdoz Help.rtf");
    dlg.show();
    QApplication::processEvents();
    QTextStream out(stdout);
    bench::DumpWindow(dlg, out);
    return 0;
}
