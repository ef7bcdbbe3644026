// In-process figures: add-on discovery, and Start (save the INI file, then launch) against a bare launch
// of the same stand-in server through the process layer.

#include "BenchDirectory.h"
#include "maps/AddOnDiscovery.h"
#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kAddOnDirectories = 1000;
constexpr int kRecordsPerFile = 10;

// The stand-in prints a line at every start; it goes to /dev/null, not into the report.
class QuietChildren final {
public:
    QuietChildren() : m_saved(::dup(STDOUT_FILENO)), m_savedErr(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietChildren() {
        ::dup2(m_saved, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_savedErr);
    }
    QuietChildren(const QuietChildren&) = delete;
    QuietChildren& operator=(const QuietChildren&) = delete;

private:
    int m_saved;
    int m_savedErr;
};

class ScopedCurrentDir final {
public:
    explicit ScopedCurrentDir(const std::string& dir) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDir() { std::filesystem::current_path(m_old); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_old;
};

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
    state.counters["files"] = kAddOnDirectories;
}

// A record as a session page leaves it just before the launch: named, defaults, two maps.
void PrepareRecord(CSessionSettings& s, const std::string& dir) {
    s.SetCommandSwitches(&g_CommandSwitches);
    s.m_strAppFileName = TARNWICK_STANDIN_SERVER;
    s.m_strAppWorkingDir = dir;
    s.m_strAppCommandLineBasic = "/win /norender /autonet dedicated /resolution 320 240 /nosound";
    s.m_strSessionName = "BenchServer";
    s.m_nMaxPlayers = 8;
    s.m_nStartPlayers = 2;
    s.m_nAIUnits = 16;
    s.m_nTeamDamage = s.m_nShowPlayerName = s.m_nTeamSelect = 1;
    s.m_nAIDifficulty = 1;
    s.m_strMaps = "cal1l nev1k ";
    s.m_strMapArgs = "cal1l 200 200 nev1k 200 220 ";
}

// What Start costs from the record's side: the INI save, then the launch; stopping is not counted.
// Argument 1: a setting changed since the last Start, so the file is rewritten and flushed to disk;
// 0: the same settings again, which leaves the file alone.
void StartWithSave(benchmark::State& state) {
    const BenchDirectory dir;
    const ScopedCurrentDir cwd(dir.Path());
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    PrepareRecord(s, dir.Path());
    const bool changed = state.range(0) != 0;
    int n = 0;
    const QuietChildren quiet;
    for (auto _ : state) {
        if (changed)
            s.m_nSpawnInvincibility = ++n % 2;
        s.SaveSettings();
        if (s.StartApp() != 1) {
            state.SkipWithError("the stand-in did not start");
            break;
        }
        state.PauseTiming();
        s.StopApp();
        state.ResumeTiming();
    }
}

// The INI save alone, to show how Start's time divides.
void SaveOnly(benchmark::State& state) {
    const BenchDirectory dir;
    const ScopedCurrentDir cwd(dir.Path());
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    PrepareRecord(s, dir.Path());
    int n = 0;
    for (auto _ : state) {
        s.m_nSpawnInvincibility = ++n % 2; // a changed value, so the file is rewritten every time
        s.SaveSettings();
    }
}

// The launch alone: the same program and words through the process layer.
void BareSpawn(benchmark::State& state) {
    const BenchDirectory dir;
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    PrepareRecord(s, dir.Path());
    const std::vector<std::string> words = platform::SplitArguments(s.BuildCommandLine(false));
    const QuietChildren quiet;
    for (auto _ : state) {
        platform::ProcessRecord record;
        std::string error;
        if (!platform::SpawnProcess(TARNWICK_STANDIN_SERVER, words, dir.Path(), record, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        platform::TerminateProcessTree(record);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(AddOnDiscovery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartWithSave)
    ->ArgName("changed")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(SaveOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
