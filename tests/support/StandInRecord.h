#pragma once

#include "session/SessionSettings.h"

#include <string>

// The switches that keep the stand-in server windowless and silent.
inline const std::string kStandInSwitches = "/win /norender /autonet dedicated /resolution 320 240 /nosound";

// A record that launches the stand-in server from `workingDir` under `name`, with a few players and bots; its
// log goes to `workingDir` too.
inline void PrepareStandInRecord(CSessionSettings& r, const std::string& workingDir, const std::string& name) {
    r.SetLogDirectory(workingDir);
    r.m_strAppFileName = TARNWICK_STANDIN_SERVER;
    r.m_strAppWorkingDir = workingDir;
    r.m_strAppCommandLineBasic = kStandInSwitches;
    r.m_strSessionName = name;
    r.m_nMaxPlayers = 8;
    r.m_nStartPlayers = 2;
    r.m_nAIUnits = 16;
    r.m_nTeamDamage = r.m_nShowPlayerName = r.m_nTeamSelect = 1;
    r.m_nAIDifficulty = 1;
}
