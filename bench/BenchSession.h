#pragma once

#include "support/ScratchDir.h" // ScopedCurrentDir, shared with the tests

#include <string>

class CSessionSettings;

// Sends what started servers print to /dev/null for the scope, so it stays out of the report.
class QuietChildren final {
public:
    QuietChildren();
    ~QuietChildren();
    QuietChildren(const QuietChildren&) = delete;
    QuietChildren& operator=(const QuietChildren&) = delete;

private:
    int m_savedOut;
    int m_savedErr;
};

// A record as a session page leaves it just before the launch of the stand-in: named, defaults, two maps.
void PrepareRecord(CSessionSettings& s, const std::string& workingDir);
