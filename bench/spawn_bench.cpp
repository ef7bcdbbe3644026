// The yardstick for Start: a bare launch of the same stand-in, with the same words, its output going to
// the session's log file as Tarnwick's launches do, through the process layer. Linked into each benchmark
// program that compares with it, so the ratio comes from one run.

#include "BenchDirectory.h"
#include "BenchSession.h"
#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/SessionSettings.h"

#include <benchmark/benchmark.h>

namespace {

void BareSpawn(benchmark::State& state) {
    const BenchDirectory dir;
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    PrepareRecord(s, dir.Path());
    const std::vector<std::string> words = platform::SplitArguments(s.BuildCommandLine(false));
    const std::string log = s.GetLogPath();
    const QuietChildren quiet;
    for (auto _ : state) {
        platform::ProcessRecord record;
        std::string error;
        if (!platform::SpawnProcess(TARNWICK_STANDIN_SERVER, words, dir.Path(), record, error, log)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        platform::TerminateProcessTree(record);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BareSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
