// Runs programs in turn, round after round, and reports for each its wall time, processor time and peak
// resident memory (medians), and the median over the rounds of each one's ratio to the first program of
// that round. Taking turns spreads the machine's other load over all of them alike, and the paired ratio
// compares runs that were made seconds apart.
//
//   bench_alternate ROUNDS NAME=COMMAND [NAME=COMMAND ...]
//
// A command is a program and its arguments, split at blanks (no quoting). Each runs in the current
// directory and environment, its output discarded, and must exit with 0.
// Two rounds run first unrecorded. Output, one line per program:
//   NAME wall_ms cpu_ms peak_kib wall_ratio cpu_ratio peak_ratio runs

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double wallMs;
    double cpuMs;
    double peakKib;
};

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::vector<std::string> SplitAtBlanks(const std::string& command) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < command.size()) {
        const std::size_t end = std::min(command.find(' ', start), command.size());
        if (end > start)
            words.push_back(command.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool RunOnce(const std::vector<std::string>& command, Run& run) {
    const std::string& program = command.front();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const double start = Now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(error));
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.wallMs = Now() - start;
    auto ms = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKib = static_cast<double>(usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not exit cleanly (status %d)\n", program.c_str(), status);
        return false;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS NAME=COMMAND [NAME=COMMAND ...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    if (rounds < 1) {
        std::fprintf(stderr, "ROUNDS must be at least 1\n");
        return 2;
    }
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        std::vector<std::string> command = eq == std::string::npos ? std::vector<std::string>{} : SplitAtBlanks(arg.substr(eq + 1));
        if (eq == 0 || command.empty()) {
            std::fprintf(stderr, "not NAME=COMMAND: %s\n", argv[i]);
            return 2;
        }
        names.push_back(arg.substr(0, eq));
        commands.push_back(std::move(command));
    }
    const std::size_t n = commands.size();
    std::vector<std::vector<Run>> runs(n);
    constexpr int kWarmupRounds = 2;
    for (int round = 0; round < kWarmupRounds + rounds; ++round) {
        std::vector<Run> thisRound(n);
        // Each round starts with another program, so none always runs first (or right after another).
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(round)) % n;
            if (!RunOnce(commands[i], thisRound[i]))
                return 1;
        }
        if (round >= kWarmupRounds) {
            for (std::size_t i = 0; i < n; ++i)
                runs[i].push_back(thisRound[i]);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> wall, cpu, peak, wallRatio, cpuRatio, peakRatio;
        for (std::size_t r = 0; r < runs[i].size(); ++r) {
            const Run& a = runs[i][r];
            const Run& base = runs[0][r];
            wall.push_back(a.wallMs);
            cpu.push_back(a.cpuMs);
            peak.push_back(a.peakKib);
            wallRatio.push_back(a.wallMs / base.wallMs);
            cpuRatio.push_back(a.cpuMs / base.cpuMs);
            peakRatio.push_back(a.peakKib / base.peakKib);
        }
        std::printf("%s %.3f %.3f %.0f %.4f %.4f %.4f %zu\n", names[i].c_str(), Median(wall), Median(cpu), Median(peak),
                    Median(wallRatio), Median(cpuRatio), Median(peakRatio), runs[i].size());
    }
    return 0;
}
