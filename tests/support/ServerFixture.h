#pragma once

#include "platform/ProfileFile.h"
#include "res/Resource.h"
#include "support/ChildProcessProbe.h"
#include "support/GuiTestSupport.h"
#include "ui/PropertyPage.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Both sessions' records as the program has them (sections SESSION1 and SESSION2) in a fresh current
// directory. Servers started from here write their words to args.txt in that directory. Write the INI file before a
// page or sheet binds the records.
struct ServerFixture {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    probe::ScopedEnv argsFile{"SKIRMORA_ARGS_FILE", (dir.Path() / "args.txt").string()};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings session1{1, era1, era2};
    CSessionSettings session2{2, era1, era2};

    std::filesystem::path IniPath() const { return dir.Path() / "tarnwick.ini"; }
    std::string ArgsPath() const { return (dir.Path() / "args.txt").string(); }
    static std::string Server() { return TARNWICK_STANDIN_SERVER; }

    void WriteIni(const std::string& text) const { WriteFile(IniPath(), text); }
    std::string IniValue(const char* section, const char* key) const {
        return platform::ProfileFile::Load(IniPath().string()).Find(section, key).value_or("<absent>");
    }

    // The words of the last server started, after it has written them; empty if none came.
    std::vector<std::string> WaitForServerWords() const { return probe::WaitForArgsFile(ArgsPath()); }
    void ForgetServerWords() const { std::filesystem::remove(ArgsPath()); }
};

// Running: Start disabled, Stop enabled. Stopped: the reverse. Anything else is neither.
enum class Buttons { Running, Stopped, Mixed };
inline Buttons ButtonState(const CPropertyPage& page) {
    const bool start = page.IsDlgItemEnabled(IDC_START);
    const bool stop = page.IsDlgItemEnabled(IDC_STOP);
    if (!start && stop)
        return Buttons::Running;
    if (start && !stop)
        return Buttons::Stopped;
    return Buttons::Mixed;
}
inline void PrintTo(Buttons b, std::ostream* os) {
    *os << (b == Buttons::Running ? "running" : b == Buttons::Stopped ? "stopped" : "mixed");
}
