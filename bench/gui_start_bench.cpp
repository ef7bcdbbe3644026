// Start as the operator presses it: OnStart of a session page (controls into the record, the rotation
// rebuilt, the INI save, the command line shown, the launch) until the server process runs, each run
// paired with its floor (StartYardsticks.h) in the same iteration. Runs offscreen.

#include "BenchDirectory.h"
#include "BenchSession.h"
#include "PairedRun.h"
#include "StartYardsticks.h"
#include "maps/MapCatalog.h"
#include "pages/SessionPage.h"
#include "res/Resource.h"
#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"
#include "ui/MessageBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// Argument 1: a control changed since the last Start, so the INI file is replaced and flushed to disk,
// against a durable save of the same bytes plus a bare launch; 0: the same settings again, which leaves
// the file alone, against a bare launch. Stopping the server and changing the control are not counted.
void OnStart(benchmark::State& state) {
    const BenchDirectory dir;
    const ScopedCurrentDir cwd(dir.Path());
    std::ofstream(dir.Path() + "/tarnwick.ini", std::ios::binary)
        << "[SESSION2]\nAPP_FILENAME=" << TARNWICK_STANDIN_SERVER << "\nSESSION_NAME=BenchServer\nMAPS=cal1l nev1k \n";
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    s.SetAppName("tarnwick");
    s.SetCommandSwitches(&g_CommandSwitches);
    CSessionPage page(era1, era2);
    page.SetSettings(&s);
    page.EnsureCreated();
    BareLaunch launch;
    DurableSave save;

    const bool changed = state.range(0) != 0;
    int n = 0;
    const CMessageBox::Recorder boxes;
    const QuietChildren quiet;
    std::string error;
    auto start = [&] {
        page.OnStart();
        if (!s.HasProcess() || !boxes.Boxes().empty()) {
            state.SkipWithError("Start did not launch the stand-in");
            return false;
        }
        return true;
    };
    auto stop = [&] {
        s.StopApp();
        page.SetRunningState(false);
        if (changed)
            page.CheckDlgButton(IDC_LAN, ++n % 2 != 0);
    };
    auto floor = [&] {
        if (changed && !save.Run()) {
            state.SkipWithError("the durable save failed");
            return false;
        }
        if (!launch.Run(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        return true;
    };
    if (changed)
        page.CheckDlgButton(IDC_LAN, ++n % 2 != 0);
    RunPaired(state, start, stop, floor, [&] { launch.Stop(); });
}

} // namespace

BENCHMARK(OnStart)->ArgName("changed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(0.5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
