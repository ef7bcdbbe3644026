#include "daemon/Daemon.h"

#include "daemon/EventLog.h"
#include "platform/ControlChannel.h"
#include "platform/CurrentDirectory.h"
#include "platform/InputLimits.h"
#include "platform/ProcessTree.h"
#include "platform/ProfileFile.h"
#include "platform/TerminationSignals.h"
#include "session/CommandSwitches.h"
#include "session/TimeText.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The window's settings file, whatever this executable is called.
constexpr const char* kAppName = "tarnwick";
constexpr long long kStopCheckMs = 50;

// Why the settings file could not be read, after "tarnwick.ini ".
std::string UnreadableText(platform::ReadStatus status) {
    switch (status) {
    case platform::ReadStatus::Missing:
        return "is not in " + platform::CurrentDirectory();
    case platform::ReadStatus::TooLarge:
        return "is larger than " + std::to_string(platform::kMaxIniFileBytes >> 20) + " MiB, the most Tarnwick reads";
    case platform::ReadStatus::Failed:
        return "cannot be read (no permission, or not a regular file)";
    case platform::ReadStatus::Ok:
        break;
    }
    return {};
}

} // namespace

Daemon::Daemon(EventLog& log) : m_log(log) {
    for (int i = 0; i < 2; ++i) {
        m_slots[i] = std::make_unique<Slot>(i + 1, m_era1, m_era2, log);
        Slot& slot = *m_slots[i];
        slot.record.SetAppName(kAppName);
        slot.record.SetCommandSwitches(&g_CommandSwitches);
        slot.record.SetReadOnly(true);
        // Session 1 adds the add-on maps to the catalogues, before any rotation is read.
        slot.record.DiscoverAddOnMaps();
        slot.session.Bind(&slot.record);
        slot.session.SetView(&slot.view);
        slot.session.LoadRotation();
    }
    m_supervisor = std::make_unique<Supervisor>(m_slots[0]->session, m_slots[1]->session);
    LogSecretError();
    // The servers a killed or upgraded supervisor left running carry on under us: no second copy, players stay.
    m_supervisor->AdoptRecordedServers();
    for (auto& slot : m_slots) {
        if (slot->record.GetProcess().adopted) {
            slot->view.NoteRunning();
            slot->view.Log("took over process " + std::to_string(slot->record.GetProcess().pid) +
                           ", left running by an earlier supervisor");
        } else if (const std::string& left = slot->record.GetStatus().leftRunning; !left.empty()) {
            slot->view.Log(left);
        }
    }
}

// Both sessions read the one file: said once. The text names the file, never a password.
void Daemon::LogSecretError() {
    for (auto& slot : m_slots) {
        if (const std::string& error = slot->record.GetSecretError(); !error.empty()) {
            m_log.Write(error);
            return;
        }
    }
}

Daemon::~Daemon() = default;

void Daemon::LogAutoRestartChanges() {
    for (auto& slot : m_slots) {
        const int on = slot->record.m_nAutoRestart != 0 ? 1 : 0;
        if (on == slot->loggedAutoRestart)
            continue;
        // Said when it first matters and whenever a reload changes it, not at every tick.
        if (on == 0)
            slot->view.Log("automatic restart is off (AUTO_RESTART=0): left alone");
        else if (slot->loggedAutoRestart == 0)
            slot->view.Log("automatic restart is on");
        slot->loggedAutoRestart = on;
    }
}

void Daemon::NoteEnds() {
    for (auto& slot : m_slots) {
        slot->session.Refresh();
        slot->view.LogEnd();
    }
}

void Daemon::Tick() {
    // The tick looks at each session before any restart, and the view logs an end as the session is found
    // stopped: one look per server and tick.
    m_supervisor->Tick();
}

// Said at start-up and at every reload: a file that is not there or cannot be read, else what in it is not
// read as its writer may have meant.
void Daemon::LogIniFile() {
    const std::string file = std::string(kAppName) + ".ini";
    const platform::ReadStatus status = m_slots[0]->record.GetIniReadStatus();
    if (status == platform::ReadStatus::Missing) {
        m_log.Write("no " + file + " in " + platform::CurrentDirectory() +
                    ": nothing to supervise until it is written and tarnwickd is told to reload");
        // Two sessions "left alone" would hide that there are no settings at all.
        for (auto& slot : m_slots)
            slot->loggedAutoRestart = 0;
        return;
    }
    if (status != platform::ReadStatus::Ok) {
        m_log.Write(file + " " + UnreadableText(status) + ": every setting has its default");
        return;
    }
    const platform::ProfileFile ini = platform::ProfileFile::Load(m_slots[0]->record.GetIniPath());
    for (const std::string& problem : CSessionSettings::DescribeIniProblems(ini))
        m_log.Write(file + " " + problem);
}

void Daemon::Reload() {
    const std::string file = std::string(kAppName) + ".ini";
    for (auto& slot : m_slots) {
        if (!slot->record.ReloadSettings()) {
            m_log.Write("cannot reload " + file + ": it " + UnreadableText(slot->record.GetIniReadStatus()) +
                        "; the settings in use are kept");
            return;
        }
        slot->session.LoadRotation();
        // The host may have mended what made the server end at once: it is tried again at the next tick.
        slot->session.ForgetQuickEnds();
    }
    m_log.Write("reloaded " + file + "; running servers keep their settings until their next start");
    LogIniFile();
    LogSecretError();
    LogAutoRestartChanges();
}

void Daemon::Shutdown() {
    m_log.Write("shutting down: ending the servers");
    std::array<long, 2> pids{};
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        pids[i] = m_slots[i]->record.HasProcess() ? m_slots[i]->record.GetProcess().pid : 0;
    // As quitting the window does: every server is asked to end at once and killed when its APP_STOP_TIME runs
    // out. Signals that come meanwhile wait in the pipe; the shutdown is under way already.
    m_supervisor->BeginShutdown();
    while (m_supervisor->IsStopping()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_supervisor->ContinueStops();
    }
    std::vector<long> refused;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = *m_slots[i];
        if (pids[i] == 0)
            continue;
        if (!slot.record.HasProcess()) {
            slot.view.LogEnd();
            continue;
        }
        slot.view.Log("process " + std::to_string(pids[i]) + " could not be ended");
        refused.push_back(pids[i]);
    }
    // Helpers that left their server's group and lost their parent came to us; none may outlive us.
    platform::KillOtherChildren(refused);
    m_log.Write("stopped");
}

void Daemon::ServeControl(platform::ControlListener& control) {
    control.Serve(
        [this](const std::string& request) {
            // What changes something is logged, as the window's buttons are seen on its pages.
            if (request.rfind("status", 0) != 0)
                m_log.Write("control request: " + request.substr(0, 40));
            return m_commands.Answer(request);
        },
        [this](const std::string& refusal) { m_log.Write(refusal); });
}

int Daemon::Run(int signalFd, platform::ControlListener* control) {
    using Clock = std::chrono::steady_clock;
    int periodMs = m_supervisor->GetPeriodMs();
    m_log.Write("supervising " + platform::CurrentDirectory() + ", checking every " +
                DurationText(std::chrono::milliseconds(periodMs)));
    LogIniFile();
    LogAutoRestartChanges();

    // Unlike the window, which shows itself first, the first tick comes at once: a service starts its
    // servers when it starts.
    auto next = Clock::now();
    for (;;) {
        // A delayed restart is made when it is due, not at the first tick after it.
        const std::optional<Clock::time_point> due = m_supervisor->NextRestartDue();
        const Clock::time_point wake = due && *due < next ? *due : next;
        // Rounded up: a wait cut down to 0 ms would spin until the tick is due.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
        // A stop asked for on the control channel is carried on often, as the window's stop timer does.
        if (m_supervisor->IsStopping())
            left = std::min<long long>(left, kStopCheckMs);
        const platform::SignalsReceived received = platform::WaitForSignals(
            signalFd, static_cast<int>(std::max<long long>(left, 0)), control != nullptr ? control->Handle() : -1);
        if (received.terminate) {
            Shutdown();
            return 0;
        }
        if (received.reload)
            Reload();
        // A server's end is noted (and logged) when it happens; its restart waits for the tick, as in the window.
        if (received.childEnded)
            NoteEnds();
        if (control != nullptr)
            ServeControl(*control);
        // A reload, by signal or by request, may change the check time: the next tick comes one new period after
        // the last one.
        if (const int reloaded = m_supervisor->GetPeriodMs(); reloaded != periodMs) {
            next += std::chrono::milliseconds(reloaded - periodMs);
            periodMs = reloaded;
            m_log.Write("checking every " + DurationText(std::chrono::milliseconds(periodMs)));
        }
        if (m_bQuitRequested) {
            Shutdown();
            return 0;
        }
        if (m_supervisor->IsStopping())
            m_supervisor->ContinueStops();
        m_commands.ContinueRestarts();
        if (Clock::now() < next) {
            if (due && Clock::now() >= *due)
                m_supervisor->StartDue();
            continue;
        }
        Tick();
        next += std::chrono::milliseconds(periodMs);
        // A tick that took longer than a period (a slow disk) does not make the next ones come in a burst.
        if (next < Clock::now())
            next = Clock::now() + std::chrono::milliseconds(periodMs);
    }
}
