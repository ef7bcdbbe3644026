#include "pages/SessionPage.h"

// TEMPORARY STUBS (Start and Stop, supervision refresh).
void CSessionPage::OnStart() {}
void CSessionPage::OnStop() {}
void CSessionPage::OnAutoRestart() {}
void CSessionPage::RefreshStartStop() {}
