#include "app/Globals.h"

// All globals live in this one file because C++ orders construction only within a file. Their constructors
// touch no file (main runs the add-on discovery), and destruction runs in reverse, so session 2's server is
// stopped first.
MapCatalog g_catalogEra1(MapEra::Era1);
MapCatalog g_catalogEra2(MapEra::Era2);
CSessionSettings g_Session1Settings(1, g_catalogEra1, g_catalogEra2);
CSessionSettings g_Session2Settings(2, g_catalogEra1, g_catalogEra2);
std::string g_strHelpFileName = "PC RivOdoz Help.rtf";
