#include "session/SessionSettings.h"

#include "maps/AddOnDiscovery.h"

// TEMPORARY STUB, replaced by the settings work.
CSessionSettings::CSessionSettings(int nSessionIndex, MapCatalog& era1, MapCatalog& era2)
    : m_nSessionIndex(nSessionIndex), m_era1(era1), m_era2(era2) {}
CSessionSettings::~CSessionSettings() { StopApp(); }
std::string CSessionSettings::GetIniPath() const { return {}; }
void CSessionSettings::LoadSettings() {}
void CSessionSettings::SaveSettings() {}
void CSessionSettings::DiscoverAddOnMaps() {}
