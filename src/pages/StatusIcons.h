#pragma once

#include "session/StatusText.h"

#include <QIcon>

// The small state picture beside a session's tab title: a green, grey or red disc, drawn rather than stored,
// so it stays sharp at any scale.
QIcon LoadStatusIcon(StatusIcon icon);
