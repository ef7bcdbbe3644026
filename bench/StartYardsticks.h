#pragma once

// The floors a Start is set against, each in a scratch directory of its own on the same disk:
// - BareLaunch: a launch of the stand-in server with the same words, its output going to the session's
//   log as Start's launch does, through the process layer: what any launcher must do.
// - DurableSave: the same INI bytes a Start writes, put in place with plain system calls: a temporary
//   file written and flushed, renamed over the old file, the directory flushed: what any program that
//   keeps its settings safe must do.
// A Start with a changed setting is set against DurableSave then BareLaunch; with the same settings,
// against BareLaunch alone.

#include "BenchDirectory.h"
#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/SessionSettings.h"

#include <string>
#include <vector>

class BareLaunch final {
public:
    BareLaunch();
    bool Run(std::string& error); // launches; the server keeps running until Stop
    void Stop();                  // not part of the floor

private:
    const BenchDirectory m_dir;
    MapCatalog m_era1{MapEra::Era1};
    MapCatalog m_era2{MapEra::Era2};
    CSessionSettings m_record{2, m_era1, m_era2};
    std::string m_arguments;
    std::string m_logPath;
    platform::ProcessRecord m_process;
};

class DurableSave final {
public:
    DurableSave();
    bool Run();

private:
    const BenchDirectory m_dir;
    std::string m_path;
    std::string m_bytes;
};
