#include "support/ResourceUsage.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool ended = false;
    int status = 0;
    long peakKiB = 0;
};

// Runs the program in `dir` until it has painted its window once and ended by itself. wait4 gives the peak
// memory of that one process, whatever else the test process has run.
ChildRun RunUntilFirstPaint(const fs::path& dir) {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "TARNWICK_EXIT_AFTER_PAINT=1"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("TARNWICK_EXIT_AFTER_PAINT="))
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = TARNWICK_BINARY;
    const std::string cwd = dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    ChildRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(cwd.c_str()) == 0)
            ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    if (child < 0)
        return run;
    // Generous: this is not a speed test (that is in bench/), only a guard against a start-up that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(child, &run.status, WNOHANG, &usage);
        if (done == child) {
            run.ended = true;
            run.peakKiB = usage.ru_maxrss;
            return run;
        }
        if (done < 0 && errno != EINTR)
            return run;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &run.status, 0, &usage);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

// Sparse files of many gigabytes cost no disk: an add-on mapinfo.txt of 20 GB, a help document of 4 GB and an
// INI file of 200 MB. The window still comes up and the program stays within 100 MiB; the INI file is untouched.
TEST(HostileFiles, StartUpStaysBoundedInMemory) {
    ScratchDir dir;
    const fs::path mapInfo = dir.Write("AddOn/big/mapinfo.txt", "ODW,Big,big,a,b,1,2\r\n");
    fs::resize_file(mapInfo, std::uintmax_t{20} << 30);
    const fs::path help = dir.Write("PC RivOdoz Help.rtf", "{\\rtf1 Help\\par ");
    fs::resize_file(help, std::uintmax_t{4} << 30);
    const std::string head = "[SESSION1]\r\nSESSION_NAME=Kept\r\n";
    const fs::path ini = dir.Write("tarnwick.ini", head);
    fs::resize_file(ini, std::uintmax_t{200} << 20);

    const ChildRun run = RunUntilFirstPaint(dir.Path());
    ASSERT_TRUE(run.ended) << "start-up did not end";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
#ifndef TARNWICK_TEST_ASAN
    EXPECT_LT(run.peakKiB, 100 * 1024) << "peak memory in KiB";
#endif
    EXPECT_EQ(fs::file_size(ini), std::uintmax_t{200} << 20);
    std::string start(head.size(), '\0');
    std::ifstream(ini, std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
}
