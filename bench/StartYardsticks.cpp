#include "StartYardsticks.h"

#include "BenchSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

BareLaunch::BareLaunch() {
    PrepareRecord(m_record, m_dir.Path());
    // The command line is built once here, so Run times only the spawn.
    m_arguments = m_record.BuildCommandLine(false);
    m_logPath = m_record.GetLogPath();
}

bool BareLaunch::Run(std::string& error) {
    return platform::SpawnProcess(TARNWICK_STANDIN_SERVER, m_arguments, m_dir.Path(), m_process, error, m_logPath);
}

void BareLaunch::Stop() {
    platform::TerminateProcessTree(m_process);
}

DurableSave::DurableSave() : m_path(m_dir.Path() + "/tarnwick.ini") {
    // The bytes of a saved record, as Tarnwick's file holds them after a Start: [SYSTEM] and the session.
    const ScopedCurrentDir cwd(m_dir.Path());
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(2, era1, era2);
    s.SetAppName("tarnwick");
    s.LoadSettings();
    PrepareRecord(s, m_dir.Path());
    s.SaveSettings();
    std::ostringstream saved;
    saved << std::ifstream(m_path, std::ios::binary).rdbuf();
    m_bytes = saved.str();
    // An empty read means the save did not land at m_path.
    if (m_bytes.empty())
        throw std::runtime_error("the record was not saved in " + m_dir.Path());
}

bool DurableSave::Run() {
    const std::string temp = m_path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Each step runs even after an earlier failure, so the descriptor is always closed, while ok
    // keeps any failure.
    bool ok = ::write(fd, m_bytes.data(), m_bytes.size()) == static_cast<ssize_t>(m_bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), m_path.c_str()) == 0;
    // Flushing the directory makes the rename itself durable.
    const int dirFd = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
    if (dirFd >= 0)
        ::close(dirFd);
    return ok;
}
