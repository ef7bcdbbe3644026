#pragma once

#include "ui/DialogTemplate.h"

// The program's dialog layouts, by resource id.
const DialogTemplate& AboutBoxTemplate();    // IDD_ABOUTBOX
const DialogTemplate& SessionPageTemplate(); // IDD_SESSION_PAGE
const DialogTemplate& HelpPageTemplate();    // IDD_HELP_PAGE: no controls; the page makes its own view
