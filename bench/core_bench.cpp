// In-process figures: add-on discovery, and the record's part of Start (save the INI file, then launch),
// each Start paired with its floor (StartYardsticks.h).

#include "BenchDirectory.h"
#include "BenchSession.h"
#include "PairedRun.h"
#include "StartYardsticks.h"
#include "maps/AddOnDiscovery.h"
#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAddOnDirectories = 1000;
constexpr int kRecordsPerFile = 10;

void AddOnDiscovery(benchmark::State& state) {
    const BenchDirectory dir;
    MakeAddOnTree(dir.Path(), kAddOnDirectories, kRecordsPerFile);
    for (auto _ : state) {
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        DiscoverAddOnMaps(dir.Path(), era1, era2);
        if (era1.GetCount() != MapCatalog::kMaxRows || era2.GetCount() != MapCatalog::kMaxRows) {
            state.SkipWithError("the add-on tree was not read");
            break;
        }
    }
}

// A prepared record of session 2 whose INI file goes to a scratch directory, the current one meanwhile.
struct SavedRecord {
    const BenchDirectory dir;
    const ScopedCurrentDir cwd{dir.Path()};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{2, era1, era2};

    SavedRecord() { PrepareRecord(s, dir.Path()); }
};

// What Start costs from the record's side: the INI save, then the launch, each run paired with its floor
// (StartYardsticks.h) in the same iteration; stopping is not counted. Argument 1: a setting changed since
// the last Start, so the file is replaced and flushed to disk, against a durable save of the same bytes
// plus a bare launch; 0: the same settings again, which leaves the file alone, against a bare launch.
void StartWithSave(benchmark::State& state) {
    SavedRecord record;
    CSessionSettings& s = record.s;
    BareLaunch launch;
    DurableSave save;
    const bool changed = state.range(0) != 0;
    int n = 0;
    const QuietChildren quiet;
    std::string error;
    auto start = [&] {
        s.SaveSettings();
        if (s.StartApp() != CSessionSettings::kStartLaunched) {
            state.SkipWithError("the stand-in did not start");
            return false;
        }
        return true;
    };
    auto stop = [&] {
        s.StopApp();
        if (changed)
            s.m_nSpawnInvincibility = ++n % 2;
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
        s.m_nSpawnInvincibility = ++n % 2;
    RunPaired(state, start, stop, floor, [&] { launch.Stop(); });
}

// The INI save alone, to show how Start's time divides.
void SaveOnly(benchmark::State& state) {
    SavedRecord record;
    CSessionSettings& s = record.s;
    int n = 0;
    for (auto _ : state) {
        s.m_nSpawnInvincibility = ++n % 2; // a changed value, so the file is rewritten every time
        s.SaveSettings();
    }
}

} // namespace

BENCHMARK(AddOnDiscovery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartWithSave)
    ->ArgName("changed")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(0.5);
BENCHMARK(SaveOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

BENCHMARK_MAIN();
