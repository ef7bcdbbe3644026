#include "platform/Process.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>

using namespace std::chrono_literals;
using platform::ProcessRecord;

namespace {

// A server started with the stand-in's knobs; whatever is left of it is killed when the test ends.
struct StandIn {
    ScratchDir dir;
    std::vector<std::unique_ptr<probe::ScopedEnv>> env;
    ProcessRecord record;

    StandIn& Knob(const char* name, const std::string& value) {
        env.push_back(std::make_unique<probe::ScopedEnv>(name, value));
        return *this;
    }
    StandIn& Helper(const std::string& kind) {
        return Knob("SKIRMORA_FORK_CHILD", kind).Knob("SKIRMORA_PIDS_FILE", dir.Path("pids"));
    }
    bool Start() {
        Knob("SKIRMORA_EXIT_NOTE", dir.Path("note"));
        std::string error;
        const bool started = platform::SpawnProcess(TARNWICK_STANDIN_SERVER, {}, dir.Path(), record, error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    // The helpers' ids, once `count` of them have said they run.
    std::vector<long> Helpers(std::size_t count = 1) const {
        std::vector<long> pids;
        probe::WaitUntil([&] {
            pids.clear();
            for (const std::string& line : probe::ReadLines(dir.Path("pids")))
                pids.push_back(std::stol(line));
            return pids.size() >= count;
        });
        return pids;
    }
    std::string Note() const { return ReadFile(dir.Path("note")); }

    ~StandIn() {
        for (const std::string& line : probe::ReadLines(dir.Path("pids")))
            ::kill(static_cast<pid_t>(std::stol(line)), SIGKILL);
        platform::TerminateProcessTree(record, platform::Orphans::Claim);
        platform::ReapEndedChildren({});
    }
};

// Drives a stop to its end as a front end's timer would, without ever waiting inside the call.
platform::StopProgress StopToTheEnd(ProcessRecord& record, platform::Orphans orphans) {
    platform::StopProgress progress = platform::StopProgress::Stopping;
    probe::WaitUntil(
        [&] { return (progress = platform::ContinueStop(record, orphans)) != platform::StopProgress::Stopping; });
    return progress;
}

bool AllGone(const std::vector<long>& pids) {
    return probe::WaitUntil(
        [&] { return std::none_of(pids.begin(), pids.end(), [](long pid) { return probe::IsAlive(pid); }); });
}

} // namespace

// The helper kinds: one in the server's group, one in a session of its own, one whose parent has gone (so it is
// ours, and only claiming orphans finds it).
struct HelperCase {
    const char* kind;
    platform::Orphans orphans;
};
const HelperCase kHelperCases[] = {
    {"group", platform::Orphans::Leave},
    {"setsid", platform::Orphans::Leave},
    {"daemon", platform::Orphans::Claim},
};

TEST(ProcessStop, AsksFirstAndEndsTheServerWithEveryHelper) {
    ASSERT_TRUE(platform::BecomeChildSubreaper());
    for (const HelperCase& c : kHelperCases) {
        for (const auto grace : {0ms, 20000ms}) {
            SCOPED_TRACE(std::string(c.kind) + ", grace " + std::to_string(grace.count()) + " ms");
            StandIn server;
            server.Helper(c.kind);
            ASSERT_TRUE(server.Start());
            const long pid = server.record.pid;
            const std::vector<long> helpers = server.Helpers();
            ASSERT_EQ(helpers.size(), 1u);

            platform::BeginStop(server.record, grace, c.orphans);
            EXPECT_EQ(StopToTheEnd(server.record, c.orphans), platform::StopProgress::Stopped);
            EXPECT_EQ(server.record.pid, 0);
            EXPECT_FALSE(probe::ReadProcStat(pid)) << "the server is reaped";
            EXPECT_TRUE(AllGone(helpers));
            // Asked, the server ended by itself long before the deadline; with no grace it was killed.
            EXPECT_EQ(server.Note(), grace.count() > 0 ? "terminated\n" : "");
        }
    }
}

TEST(ProcessStop, WaitsForTheGraceThenKills) {
    const struct {
        const char* termDelay;
        std::chrono::milliseconds grace;
        const char* note;
    } cases[] = {
        {"never", 300ms, ""},             // ignores the request: killed at the deadline
        {"100", 20000ms, "terminated\n"}, // takes its time to shut down, and is given it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.termDelay);
        StandIn server;
        server.Knob("SKIRMORA_TERM_DELAY_MS", c.termDelay).Helper("group");
        ASSERT_TRUE(server.Start());
        const std::vector<long> helpers = server.Helpers();

        const auto begun = std::chrono::steady_clock::now();
        platform::BeginStop(server.record, c.grace);
        EXPECT_EQ(StopToTheEnd(server.record, platform::Orphans::Leave), platform::StopProgress::Stopped);
        const auto took = std::chrono::steady_clock::now() - begun;
        if (std::string(c.termDelay) == "never") {
            EXPECT_GE(took, c.grace) << "nothing ignoring the request may end before the deadline";
        }
        EXPECT_TRUE(AllGone(helpers));
        EXPECT_EQ(server.Note(), c.note);
    }
}

TEST(ProcessPoll, AnEndedServerTakesItsHelpersWithIt) {
    ASSERT_TRUE(platform::BecomeChildSubreaper());
    for (const HelperCase& c : kHelperCases) {
        SCOPED_TRACE(c.kind);
        StandIn server;
        server.Helper(c.kind);
        ASSERT_TRUE(server.Start());
        const std::vector<long> helpers = server.Helpers();
        // One look while it runs (as a tick would), then the server dies on its own, leaving its helper.
        ASSERT_EQ(platform::PollProcess(server.record, nullptr, c.orphans), platform::PollResult::Running);
        ASSERT_EQ(::kill(static_cast<pid_t>(server.record.pid), SIGKILL), 0);
        ASSERT_TRUE(probe::WaitUntil(
            [&] { return platform::PollProcess(server.record, nullptr, c.orphans) == platform::PollResult::Ended; }));
        EXPECT_EQ(server.record.pid, 0);
        EXPECT_TRUE(AllGone(helpers));
    }
}

TEST(ProcessTree, OrphansOfOursAreReapedOrKilled) {
    ASSERT_TRUE(platform::BecomeChildSubreaper());
    StandIn server;
    server.Helper("daemon").Knob("SKIRMORA_EXIT_AFTER_MS", "0:0");
    ASSERT_TRUE(server.Start());
    const long daemon = server.Helpers().front();
    ASSERT_TRUE(probe::WaitUntil([&] { return probe::IsOurZombie(server.record.pid); }));
    ASSERT_TRUE(probe::WaitUntil([&] { return probe::ReadProcStat(daemon)->ppid == ::getpid(); }));

    // A server not yet polled stays for its record to notice; the daemon is ours now, and runs on.
    platform::ReapEndedChildren({server.record.pid});
    EXPECT_TRUE(probe::IsOurZombie(server.record.pid));
    EXPECT_TRUE(probe::IsAlive(daemon));

    platform::KillOtherChildren({server.record.pid});
    EXPECT_FALSE(probe::ReadProcStat(daemon)) << "killed and reaped";
    EXPECT_TRUE(probe::IsOurZombie(server.record.pid));
}

namespace {

// A server left running by an earlier Tarnwick, as its record names it: a daemonised helper of a stand-in
// that has exited, so the helper is no child of ours.
void RecordOrphan(StandIn& launcher, long& daemon, ProcessRecord& record) {
    launcher.Helper("daemon").Knob("SKIRMORA_EXIT_AFTER_MS", "0:0");
    ASSERT_TRUE(launcher.Start());
    daemon = launcher.Helpers().front();
    const auto info = platform::ReadProcessInfo(daemon);
    ASSERT_TRUE(info);
    record.pid = daemon;
    record.group = info->group;
    record.session = info->session;
    record.startTime = info->identity.startTime;
    record.executable = platform::ReadProcessExecutable(daemon);
}

std::string BootId() {
    const std::vector<std::string> lines = probe::ReadLines("/proc/sys/kernel/random/boot_id");
    return lines.empty() ? std::string() : lines.front();
}

} // namespace

// A server left by an earlier Tarnwick: not our child, so it is watched and stopped without waitpid. It is taken
// over only while it is the recorded process and leads the recorded group: a record naming a group the process
// is not in would have us kill that group when the process ends.
TEST(ProcessAdoption, OnlyTheRecordedProcessIsAdoptedAndItCanBeWatchedAndStopped) {
    StandIn launcher;
    long daemon = 0;
    ProcessRecord recorded;
    ASSERT_NO_FATAL_FAILURE(RecordOrphan(launcher, daemon, recorded));
    ASSERT_EQ(recorded.group, daemon);
    ASSERT_FALSE(BootId().empty());
    StandIn other; // another group leader, in a session of its own
    long stranger = 0;
    ProcessRecord strangers;
    ASSERT_NO_FATAL_FAILURE(RecordOrphan(other, stranger, strangers));

    using platform::Adoption;
    const struct {
        const char* what;
        std::function<void(ProcessRecord&)> change;
        Adoption result;
    } cases[] = {
        {"as recorded", [](ProcessRecord&) {}, Adoption::Adopted},
        {"in this run of the system, its program since changed by a script's exec",
         [](ProcessRecord& r) {
             r.boot = BootId();
             r.executable = "/bin/sh";
         },
         Adoption::Adopted},
        {"another start time: the id was reused", [](ProcessRecord& r) { r.startTime += 1; }, Adoption::Gone},
        {"another program, the run of the system unknown", [](ProcessRecord& r) { r.executable = "/bin/sleep"; },
         Adoption::Gone},
        {"another run of the system", [](ProcessRecord& r) { r.boot = "0"; }, Adoption::Gone},
        {"no such process", [](ProcessRecord& r) { r.pid = 0x3ffffff; }, Adoption::Gone},
        {"our own group", [](ProcessRecord& r) { r.group = ::getpgrp(); }, Adoption::Mismatch},
        {"a group it is not in", [&](ProcessRecord& r) { r.group = stranger; }, Adoption::Mismatch},
        {"another session", [&](ProcessRecord& r) { r.session = strangers.session; }, Adoption::Mismatch},
        {"a session not recorded", [](ProcessRecord& r) { r.session = 0; }, Adoption::Mismatch},
    };
    for (const auto& c : cases) {
        ProcessRecord record = recorded;
        c.change(record);
        EXPECT_EQ(platform::AdoptProcess(record), c.result) << c.what;
        EXPECT_EQ(record.adopted, c.result == Adoption::Adopted) << c.what;
    }

    ProcessRecord adopted = recorded;
    ASSERT_EQ(platform::AdoptProcess(adopted), Adoption::Adopted);
    EXPECT_EQ(platform::PollProcess(adopted), platform::PollResult::Running);
    platform::BeginStop(adopted, 20000ms);
    EXPECT_EQ(StopToTheEnd(adopted, platform::Orphans::Leave), platform::StopProgress::Stopped);
    EXPECT_TRUE(AllGone({daemon}));
    EXPECT_TRUE(probe::IsAlive(stranger));
}

TEST(ProcessAdoption, AnAdoptedServerThatEndsIsSeenToEnd) {
    StandIn launcher;
    long daemon = 0;
    ProcessRecord adopted;
    ASSERT_NO_FATAL_FAILURE(RecordOrphan(launcher, daemon, adopted));
    ASSERT_EQ(platform::AdoptProcess(adopted), platform::Adoption::Adopted);

    ASSERT_EQ(::kill(static_cast<pid_t>(daemon), SIGKILL), 0);
    // Whoever its parent is, and whether or not it has reaped it yet.
    EXPECT_TRUE(probe::WaitUntil([&] { return platform::PollProcess(adopted) == platform::PollResult::Ended; }));
    EXPECT_EQ(adopted.pid, 0);
}

// Once a taken-over server has gone (reaped by whoever was its parent, its id free), what it was seen to start
// while it ran is ended too: each by what tells it from a later process with its id.
TEST(ProcessAdoption, AnAdoptedServerThatEndsTakesWhatItWasSeenToStart) {
    for (const char* kind : {"group", "setsid"}) {
        SCOPED_TRACE(kind);
        StandIn server;
        server.Helper(kind);
        ASSERT_TRUE(server.Start());
        const std::vector<long> helpers = server.Helpers();
        ProcessRecord adopted;
        adopted.pid = server.record.pid;
        adopted.group = server.record.group;
        adopted.session = server.record.session;
        adopted.startTime = server.record.startTime;
        adopted.boot = server.record.boot;
        ASSERT_EQ(platform::AdoptProcess(adopted), platform::Adoption::Adopted);

        ASSERT_EQ(::kill(static_cast<pid_t>(adopted.pid), SIGKILL), 0);
        ASSERT_EQ(::waitpid(static_cast<pid_t>(adopted.pid), nullptr, 0), adopted.pid);
        server.record = {};
        EXPECT_TRUE(probe::WaitUntil([&] { return platform::PollProcess(adopted) == platform::PollResult::Ended; }));
        EXPECT_TRUE(AllGone(helpers));
    }
}
