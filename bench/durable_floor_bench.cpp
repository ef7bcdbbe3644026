// The floor of a Start with a changed setting: what any program must do to keep the settings safe and
// then launch the server. The record's INI bytes are written to a temporary file, flushed, renamed over
// the old file and the directory flushed, with plain system calls; then the same stand-in is launched
// as in spawn_bench.cpp, its output going to the session's log. Linked into each benchmark program that
// compares with it.

#include "BenchDirectory.h"
#include "BenchSession.h"
#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/SessionSettings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

bool DurableReplace(const std::string& dir, const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
    if (dirFd >= 0)
        ::close(dirFd);
    return ok;
}

void DurableSaveAndSpawn(benchmark::State& state) {
    const BenchDirectory dir;
    const ScopedCurrentDir cwd(dir.Path());
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    s.SetAppName("tarnwick");
    s.LoadSettings(); // the [SYSTEM] key, as every start of Tarnwick writes it
    PrepareRecord(s, dir.Path());
    s.SaveSettings();
    const std::string path = dir.Path() + "/tarnwick.ini";
    std::ostringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();
    const std::string bytes = saved.str();
    if (bytes.empty()) {
        state.SkipWithError("the record was not saved");
        return;
    }
    const std::vector<std::string> words = platform::SplitArguments(s.BuildCommandLine(false));
    const std::string log = s.GetLogPath();
    const QuietChildren quiet;
    for (auto _ : state) {
        if (!DurableReplace(dir.Path(), path, bytes)) {
            state.SkipWithError("the durable write failed");
            break;
        }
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

BENCHMARK(DurableSaveAndSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
