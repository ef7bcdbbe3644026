#include "session/SessionSettings.h"

// TEMPORARY STUB, replaced by the process-control work.
int CSessionSettings::StartApp() { return 0; }
int CSessionSettings::CheckApp() { return 2; }
int CSessionSettings::StopApp() { return 1; }
void CSessionSettings::ResetProcessInfo() { m_pi = {}; }
