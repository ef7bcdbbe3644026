#include "session/SessionSettings.h"

// TEMPORARY STUB, replaced by the command-line work.
std::string CSessionSettings::BuildCommandLine(bool) const { return {}; }
