#pragma once

#include "maps/MapCatalog.h"
#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <string>

// The program's wiring: objects that live for the whole run. Logic never reaches for these;
// it is handed what it works on.
extern MapCatalog g_catalogEra1;
extern MapCatalog g_catalogEra2;
extern CSessionSettings g_Session1Settings;
extern CSessionSettings g_Session2Settings;
// g_CommandSwitches is constant-initialised in session/CommandSwitches.h, ready before any record.
extern std::string g_strHelpFileName;
