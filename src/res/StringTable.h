#pragma once

#include <QString>

// The text of a string resource; empty for an id the table does not hold.
QString LoadResourceString(int nID);
